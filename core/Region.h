#pragma once

#include <cstdint>
#include <span>

#include "core/Rect.h"

namespace kestro::host {
class PixelRegion;
enum class RegionCombine : int32_t;
}

// Clip, dirty, hotspot and movie clip areas. The device-context drawing code
// and the movie code each take regions of their own form, so a Region keeps
// one area in two forms, GDI and QuickTime (both are host PixelRegions), and
// converts lazily: each operation works in one form and marks it current; the
// other form is rebuilt only when someone asks for it.
// (1) State 0: only the GDI form is current; 1: only the QuickTime form; 2: both
//     hold the same pixels (also the state of a region holding no form at all).
// (2) A form the region made itself is its own and is deleted with it; a form
//     handed in with owns 0 is never deleted, even when the region empties it
//     and keeps it for reuse.
// (3) Rectangles keep their 32-bit edges in both forms, and a rectangle with a
//     reversed edge pair is taken with that pair swapped, as GDI takes it.

// The program-wide choice of the GDI form for new regions and for operations
// where both forms are current; 0 (the QuickTime form) unless set.
int32_t PreferGdiRegions();
void SetPreferGdiRegions(int32_t prefer);

class Region {
public:
    enum class Form { kGdi, kQuickTime };

    Region();
    explicit Region(const Rect& rect);
    // Takes a region of the given form (state 0 for GDI, 1 for QuickTime); it
    // is deleted with this region only when owns is non-zero.
    Region(Form form, kestro::host::PixelRegion* handle, int32_t owns);
    Region(const Region& other);
    // The union of the rectangles.
    explicit Region(std::span<const Rect> rects);
    Region& operator=(const Region& other) { return Assign(other); }
    ~Region();

    // The form on demand, rebuilt from the other one when that alone is
    // current; the region keeps it (null when the region holds none).
    kestro::host::PixelRegion* Hrgn();
    kestro::host::PixelRegion* QtRgn();

    // 1, or 0 (and an empty region) when the shape cannot be made.
    int32_t SetToRect(const Rect& rect);
    int32_t SetToOval(const Rect& rect);
    void SetToRects(std::span<const Rect> rects);
    // An empty region in the preferred form: as a clip it clips everything away.
    void MakeEmpty();
    // Drops the GDI form; with dispose also the QuickTime form, else that form
    // is emptied and kept (answering 1, or 0 when there is none). State 2.
    int32_t Reset(int32_t dispose);
    Region& Assign(const Region& other);

    // Union and Intersect answer 1 when the result is not empty. An empty
    // operand of Intersect leaves an empty region in the preferred form.
    int32_t Union(const Region& other);
    int32_t Union(const Rect& rect);
    int32_t Intersect(const Region& other);
    int32_t Intersect(const Rect& rect);
    void Subtract(const Region& other);
    void Subtract(const Rect& rect);

    // Same set of pixels; two empty regions are equal however they were made.
    int32_t Equals(const Region& other) const;
    bool operator==(const Region& other) const { return Equals(other) != 0; }
    int32_t ContainsPoint(const Point& point) const;
    int32_t IntersectsRect(const Rect& rect) const;
    // The bounding box of the current form; empty when it holds no region.
    Rect GetBounds() const;
    bool IsEmpty() const;
    void Offset(int32_t dx, int32_t dy);
    void Offset(const Point& delta) { Offset(delta.x, delta.y); }
    bool IsAtOrigin() const;
    void MoveToOrigin();

    int32_t State() const { return fState; }
    // The forms as held, without any conversion.
    const kestro::host::PixelRegion* GdiHandle() const { return fGdi; }
    const kestro::host::PixelRegion* QuickTimeHandle() const { return fQuickTime; }
    int32_t OwnsGdi() const { return fOwnsGdi; }
    int32_t OwnsQuickTime() const { return fOwnsQuickTime; }
    // The form a surface clips with: null when the current form holds no region.
    const kestro::host::PixelRegion* CurrentForm() const;

private:
    // Which form an operation with the other region works in, after
    // BringIntoStep has made the forms it needs current.
    Form ChooseForm(const Region& other) const;
    // Union, intersection or difference with a non-empty region; 1 when the result is not empty.
    int32_t CombineWith(const Region& other, kestro::host::RegionCombine mode);
    Form PreferredForm() const;
    void BringIntoStep(const Region& other) const;
    void RebuildGdi() const;
    void RebuildQuickTime() const;
    void DropGdi() const;
    // The region of a form, made empty and owned when none is held.
    kestro::host::PixelRegion& Own(Form form);
    const kestro::host::PixelRegion* Handle(Form form) const;

    // The conversions only fill in the other form of the same pixels, so
    // comparing two regions may convert them.
    mutable int32_t fOwnsGdi = 1;
    mutable int32_t fOwnsQuickTime = 1;
    mutable kestro::host::PixelRegion* fGdi = nullptr;
    mutable kestro::host::PixelRegion* fQuickTime = nullptr;
    mutable int32_t fState = 2;
};

// The region value passed as clip and dirty area: an embedded Region, copied
// deeply, never shared. A holder whose current form holds no region is "no
// clip at all"; a holder holding an empty region clips everything away.
class RegionHolder {
public:
    RegionHolder() = default;
    explicit RegionHolder(const Rect& rect) : fRegion(rect) {}
    explicit RegionHolder(const Region& region) : fRegion(region) {}
    explicit RegionHolder(std::span<const Rect> rects) : fRegion(rects) {}
    RegionHolder(const RegionHolder& other) = default;
    virtual ~RegionHolder();

    RegionHolder& operator=(const RegionHolder& other);
    RegionHolder& operator=(const Rect& rect);
    RegionHolder& operator=(std::span<const Rect> rects);
    RegionHolder& operator=(const Region& region);

    RegionHolder& operator+=(const RegionHolder& other);
    RegionHolder& operator+=(const Rect& rect);
    RegionHolder& operator-=(const RegionHolder& other);
    RegionHolder& operator-=(const Rect& rect);
    friend RegionHolder operator+(const RegionHolder& a, const RegionHolder& b);
    friend RegionHolder operator+(const RegionHolder& a, const Rect& b);
    friend RegionHolder operator&(const RegionHolder& a, const RegionHolder& b);
    friend RegionHolder operator&(const RegionHolder& a, const Rect& b);
    friend RegionHolder operator-(const RegionHolder& a, const RegionHolder& b);
    friend RegionHolder operator-(const RegionHolder& a, const Rect& b);
    bool operator==(const RegionHolder& other) const { return fRegion.Equals(other.fRegion) != 0; }

    // Whether the current form holds no region at all, which as a clip means no
    // clip; CoversNothing is whether the area is empty.
    bool IsEmpty() const;
    bool CoversNothing() const { return fRegion.IsEmpty(); }
    // Back to holding no region (state 2): no clip.
    void MakeEmpty() { fRegion.Reset(0); }
    // An empty region in the preferred form: a clip that lets nothing through.
    void MakeEmptyRegion() { fRegion.MakeEmpty(); }
    RegionHolder& Intersect(const RegionHolder& other);
    RegionHolder& IntersectRect(const Rect& rect);
    int32_t Union(const RegionHolder& other) { return fRegion.Union(other.fRegion); }
    int32_t Union(const Rect& rect) { return fRegion.Union(rect); }
    void Subtract(const RegionHolder& other) { fRegion.Subtract(other.fRegion); }
    void Subtract(const Rect& rect) { fRegion.Subtract(rect); }
    int32_t SetToRect(const Rect& rect) { return fRegion.SetToRect(rect); }
    int32_t SetToOval(const Rect& rect) { return fRegion.SetToOval(rect); }
    int32_t ContainsPoint(const Point& point) const { return fRegion.ContainsPoint(point); }
    int32_t IntersectsRect(const Rect& rect) const { return fRegion.IntersectsRect(rect); }
    Rect GetBounds() const { return fRegion.GetBounds(); }
    void Offset(int32_t dx, int32_t dy) { fRegion.Offset(dx, dy); }
    void Offset(const Point& delta) { fRegion.Offset(delta); }
    bool IsAtOrigin() const { return fRegion.IsAtOrigin(); }
    void MoveToOrigin() { fRegion.MoveToOrigin(); }
    kestro::host::PixelRegion* Hrgn() { return fRegion.Hrgn(); }
    kestro::host::PixelRegion* QtRgn() { return fRegion.QtRgn(); }

    // The pixels a drawing is held to; null when the holder holds no region,
    // which means no clip.
    const kestro::host::PixelRegion* ClipRegion() const;

    Region& GetRegion() { return fRegion; }
    const Region& GetRegion() const { return fRegion; }

private:
    Region fRegion;
};
