#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Paint.h"
#include "core/SurfaceRef.h"

// A drawing surface that records the calls made to it. Its kind, validity,
// bounds and answers are set by the test; deleted, when given, is set on
// destruction so that a test can see who deleted it.
class FakeSurface : public Surface {
public:
    struct Call {
        std::string name;
        const Surface* destination = nullptr;
        const CountedRef* target = nullptr;
        Rect source;
        Rect rect;
        const RegionHolder* clip = nullptr;
        uint32_t paintKind = 0xFFFFFFFF;
        bool hasColor = false;
        Color color;
    };

    explicit FakeSurface(uint32_t kind = 3, bool* deleted = nullptr)
        : fKind(kind), fDeleted(deleted) {}
    ~FakeSurface() override {
        if (fDeleted != nullptr) *fDeleted = true;
    }

    bool IsValid() const override { return fValid; }
    void GetBounds(Rect& bounds) const override { bounds = fBounds; }
    int32_t FlagQueryB() const override { return fFlagB; }
    uint32_t KindCode() const override { return fKind; }

    int32_t TransferToKind5(Surface& d, const Rect& s, const Rect& t, const RegionHolder& c,
                            const Paint& p) override {
        return Transfer("kind5", d, s, t, c, p);
    }
    int32_t TransferToKind4(Surface& d, const Rect& s, const Rect& t, const RegionHolder& c,
                            const Paint& p) override {
        return Transfer("kind4", d, s, t, c, p);
    }
    int32_t TransferToKind3(Surface& d, const Rect& s, const Rect& t, const RegionHolder& c,
                            const Paint& p) override {
        return Transfer("kind3", d, s, t, c, p);
    }
    int32_t DrawInto(const CountedRef& target, const Rect& s, const Rect& t, const RegionHolder& c,
                     const Paint& p) override {
        return Record("draw", nullptr, &target, s, t, c, p);
    }
    int32_t TransferToKind2(Surface& d, const Rect& s, const Rect& t, const RegionHolder& c,
                            const Paint& p) override {
        return Transfer("kind2", d, s, t, c, p);
    }
    int32_t TransferToKind0(Surface& d, const Rect& s, const Rect& t, const RegionHolder& c,
                            const Paint& p) override {
        return Transfer("kind0", d, s, t, c, p);
    }
    int32_t TransferToKind1(Surface& d, const Rect& s, const Rect& t, const RegionHolder& c,
                            const Paint& p) override {
        return Transfer("kind1", d, s, t, c, p);
    }

    int32_t PrepareMask(const Color* color) override {
        Call call;
        call.name = "mask";
        call.hasColor = color != nullptr;
        if (color != nullptr) call.color = *color;
        fCalls.push_back(call);
        return fResult;
    }

    uint32_t fKind;
    bool fValid = true;
    Rect fBounds;
    int32_t fFlagB = 0;
    int32_t fResult = 1;
    std::vector<Call> fCalls;

private:
    int32_t Transfer(const char* name, Surface& d, const Rect& s, const Rect& t,
                     const RegionHolder& c, const Paint& p) {
        return Record(name, &d, nullptr, s, t, c, p);
    }

    int32_t Record(const char* name, const Surface* d, const CountedRef* target, const Rect& s,
                   const Rect& t, const RegionHolder& c, const Paint& p) {
        Call call;
        call.name = name;
        call.destination = d;
        call.target = target;
        call.source = s;
        call.rect = t;
        call.clip = &c;
        call.paintKind = p.Kind();
        fCalls.push_back(call);
        return fResult;
    }

    bool* fDeleted;
};

// The clip region type belongs to the graphics layer and is not built here; the
// surfaces above only pass it on, so tests hand in the address of some storage.
inline const RegionHolder& TestClip() {
    alignas(16) static unsigned char storage[16];
    return *reinterpret_cast<const RegionHolder*>(storage);
}
