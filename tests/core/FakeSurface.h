/*
 * Stands in for real drawing surfaces in tests: nothing is drawn, and the calls of interest are
 * kept for the test to read back. Drawing and copying calls on FakeSurface go through the private
 * Log, which appends one Call to fCalls; the caller then fills in what matters and answers the
 * result the test has set. FakeSurfaceKinds installs itself as the maker of surfaces while it
 * lives, so code that asks for a surface by kind receives a fake that the test finds again in
 * fMade. The two functions at the end supply a clip and a window that serve only as addresses to
 * pass along.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Paint.h"
#include "core/Region.h"
#include "core/Surface.h"
#include "core/SurfaceRef.h"

// A drawing surface that records the calls made to it. Its kind, validity,
// bounds, depth and answers are set by the test; Create makes it valid over the
// bounds and depth it is given. deleted, when given, is set on destruction so
// that a test can see who deleted it.
class FakeSurface : public Surface {
public:
    // Fields that a call does not set keep their defaults. After a "fill", for example,
    // destination is still null and paintKind still 0xFFFFFFFF.
    struct Call {
        std::string name;
        const void* destination = nullptr;
        Rect source;
        Rect rect;
        // Only the address is kept: compare it, but do not follow it once the caller's holder may
        // be gone.
        const RegionHolder* clip = nullptr;
        uint32_t paintKind = 0xFFFFFFFF;
        bool hasColor = false;
        Color color;
        PixelDepth depth;
    };

    // The flag behind deleted must outlive the surface, because the destructor writes through it.
    explicit FakeSurface(int32_t kind = kDib, bool* deleted = nullptr)
        : fKind(kind), fDeleted(deleted) {}
    ~FakeSurface() override {
        if (fDeleted != nullptr) *fDeleted = true;
    }

    int32_t IsValid() const override { return fValid ? 1 : 0; }
    int32_t CanCreate() const override { return 1; }
    // Logged before the result is decided, so a refused Create shows up in fCalls too. With
    // fCreateResult 0, validity, bounds and depth stay as they were.
    int32_t Create(const Rect& bounds, const PixelDepth& depth, const PixelFormat& /*format*/,
                   uintptr_t /*option*/) override {
        Log("create").rect = bounds;
        // Still the entry logged just above, since nothing has been appended in between.
        fCalls.back().depth = depth;
        if (fCreateResult == 0) return 0;
        fValid = true;
        fBounds = bounds;
        fDepth = depth;
        return fCreateResult;
    }
    // Not logged. The bounds and depth stay stored, but GetBounds answers a default Rect while the
    // surface is invalid.
    int32_t Dispose() override {
        fValid = false;
        return 1;
    }
    int32_t HasContent() const override { return fValid ? 1 : 0; }
    // The loading calls and MarkHasContent record only their name; they leave validity alone,
    // whatever they answer.
    int32_t LoadResource(uintptr_t /*id*/, uintptr_t /*type*/) override { return Note("resource"); }
    int32_t LoadOpenFile(FileAccess& /*file*/, int32_t /*word*/) override { return Note("open file"); }
    int32_t LoadFile(const String& /*path*/) override { return Note("file"); }
    int32_t MarkHasContent() override { return Note("mark"); }
    int32_t FillRect(const Color& color, const Rect& rect, const RegionHolder& clip) override {
        Call& call = Log("fill");
        call.rect = rect;
        call.clip = &clip;
        call.hasColor = true;
        call.color = color;
        return fResult;
    }
    PixelDepth& GetDepth(PixelDepth& depth) const override {
        depth = fDepth;
        return depth;
    }
    int32_t CanConvertDepth() const override { return fCanConvertDepth ? 1 : 0; }
    // The new depth is stored even when fResult is 0, so a test of a failing conversion must not
    // expect the old one. Resize treats the bounds the same way.
    int32_t ConvertDepth(const PixelDepth& depth) override {
        Log("convert").depth = depth;
        fDepth = depth;
        return fResult;
    }
    Rect& GetBounds(Rect& bounds) const override {
        bounds = fValid ? fBounds : Rect();
        return bounds;
    }
    int32_t CanResize() const override { return fCanResize ? 1 : 0; }
    int32_t Resize(const Rect& bounds) override {
        Log("resize").rect = bounds;
        fBounds = bounds;
        return fResult;
    }
    uint32_t SizeInKilobytes() const override { return 0; }
    int32_t Kind() const override { return fKind; }

    // One method per destination type. The name logged tells which of them the code under test
    // reached.
    int32_t CopyToPort(kestro::host::GraphicsPort* d, const Rect& s, const Rect& t,
                       const RegionHolder& c, const Paint& p) override {
        return Copy("port", d, s, t, c, p);
    }
    int32_t CopyToDirectDraw(DirectDrawSurface& d, const Rect& s, const Rect& t,
                             const RegionHolder& c, const Paint& p) override {
        return Copy("directdraw", &d, s, t, c, p);
    }
    int32_t CopyToBitmap(BitmapSurface& d, const Rect& s, const Rect& t, const RegionHolder& c,
                         const Paint& p) override {
        return Copy("bitmap", &d, s, t, c, p);
    }
    int32_t CopyToDib(DibSurface& d, const Rect& s, const Rect& t, const RegionHolder& c,
                      const Paint& p) override {
        return Copy("dib", &d, s, t, c, p);
    }
    int32_t CopyToWindow(Window& d, const Rect& s, const Rect& t, const RegionHolder& c,
                         const Paint& p) override {
        return Copy("window", &d, s, t, c, p);
    }
    int32_t CopyToDc(DcSurface& d, const Rect& s, const Rect& t, const RegionHolder& c,
                     const Paint& p) override {
        return Copy("dc", &d, s, t, c, p);
    }
    int32_t CopyToPictureSurface(PictureSurface& d, const Rect& s, const Rect& t,
                                 const RegionHolder& c, const Paint& p) override {
        return Copy("picture", &d, s, t, c, p);
    }
    int32_t CopyToGWorld(GWorldSurface& d, const Rect& s, const Rect& t, const RegionHolder& c,
                         const Paint& p) override {
        return Copy("gworld", &d, s, t, c, p);
    }

    // A null key is valid input: hasColor then stays false and color keeps its default.
    int32_t MakeMask(const Color* key) override {
        Call& call = Log("mask");
        call.hasColor = key != nullptr;
        if (key != nullptr) call.color = *key;
        return fResult;
    }

    // The names of the calls made, in order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Call& call : fCalls) names.push_back(call.name);
        return names;
    }

    int32_t fKind;
    bool fValid = true;
    bool fCanResize = false;
    bool fCanConvertDepth = false;
    Rect fBounds;
    PixelDepth fDepth;
    // Answered by the recording calls except Create, which has its own result below, so a test can
    // let creation succeed and a later copy fail.
    int32_t fResult = 1;
    int32_t fCreateResult = 1;
    std::vector<Call> fCalls;

private:
    // The reference points into fCalls and holds only until the next Log, since push_back may move
    // the entries.
    Call& Log(const char* name) {
        fCalls.push_back(Call());
        fCalls.back().name = name;
        return fCalls.back();
    }

    int32_t Note(const char* name) {
        Log(name);
        return fResult;
    }

    // The target rectangle lands in rect, the field that fill, create and resize use as well. Of
    // the paint only its kind is kept.
    int32_t Copy(const char* name, const void* d, const Rect& s, const Rect& t,
                 const RegionHolder& c, const Paint& p) {
        Call& call = Log(name);
        call.destination = d;
        call.source = s;
        call.rect = t;
        call.clip = &c;
        call.paintKind = p.Kind();
        return fResult;
    }

    bool* fDeleted;
};

// Makes FakeSurfaces for SurfaceRef while it lives, remembering each one, and
// puts back the kinds installed before it when it goes.
class FakeSurfaceKinds : public SurfaceKinds {
public:
    // Installing returns the maker that was in place, kept for the destructor. Nested instances
    // must end in reverse order of their making, or one that is already gone could be put back.
    FakeSurfaceKinds() : fPrevious(InstallSurfaceKinds(this)) {}
    ~FakeSurfaceKinds() override { InstallSurfaceKinds(fPrevious); }
    FakeSurfaceKinds(const FakeSurfaceKinds&) = delete;
    FakeSurfaceKinds& operator=(const FakeSurfaceKinds&) = delete;

    // The kind is noted before a refusal, so fAsked can be longer than fMade. The surface starts
    // invalid, unlike a FakeSurface built directly, and becomes valid only through a Create that
    // succeeds.
    Surface* MakeSurface(int32_t kind) override {
        fAsked.push_back(kind);
        if (!fCanMake) return nullptr;
        FakeSurface* const surface = new FakeSurface(kind);
        surface->fValid = false;
        surface->fCreateResult = fCreateResult;
        fMade.push_back(surface);
        return surface;
    }
    // Only the request is recorded; neither surface is changed or gets an entry in its own fCalls.
    int32_t CopyAlpha(Surface& source, Surface& destination, const PixelDepth& depth) override {
        fCopies.push_back({"alpha", &source, &destination, depth});
        return 1;
    }
    int32_t ConvertToGrey(Surface& source, Surface& destination) override {
        fCopies.push_back({"grey", &source, &destination, PixelDepth()});
        return 1;
    }

    struct PictureCopy {
        std::string name;
        const Surface* source;
        const Surface* destination;
        PixelDepth depth;
    };

    bool fCanMake = true;
    // What Create answers on the surfaces made from now on.
    int32_t fCreateResult = 1;
    std::vector<int32_t> fAsked;
    // Not owned: the references that hold them delete them.
    std::vector<FakeSurface*> fMade;
    std::vector<PictureCopy> fCopies;

private:
    SurfaceKinds* fPrevious;
};

// The clip the tests pass on: a holder of no region.
inline const RegionHolder& TestClip() {
    // Static, so each call returns the same address and a test can compare it with the clip
    // recorded in a Call.
    static const RegionHolder clip;
    return clip;
}

// A window the surfaces only pass on; it is never looked into.
inline Window* TestWindow() {
    // Plain bytes, with no Window ever constructed in them. The address is the same on each call
    // and can be compared with a recorded destination.
    alignas(16) static unsigned char storage[16];
    return reinterpret_cast<Window*>(storage);
}
