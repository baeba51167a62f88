/*
 * Holds an area of pixels in up to two forms, GDI and QuickTime, and converts between them on
 * demand. fState tells which form is current: 0 for GDI, 1 for QuickTime, 2 when neither is out of
 * date. A change is made in one form, which fState then names; the other is stale until Hrgn,
 * QtRgn or BringIntoStep has it rebuilt. Operations on two regions first settle on a form that is
 * current in both. RegionHolder puts operators around a Region and hands it out as a clip.
 */
#include "core/Region.h"

#include "host/raster/PixelRegion.h"

using kestro::host::PixelRect;
using kestro::host::PixelRegion;
using kestro::host::RegionCombine;

namespace {

// Nonzero makes GDI the form for newly set regions and the one read in state 2. Regions in state 0
// or 1 keep to their current form.
int32_t gPreferGdiRegions = 0;

PixelRect ToPixelRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Read wherever a handle is null, so that a form without a region counts as empty.
const PixelRegion& EmptyPixelRegion() {
    static const PixelRegion empty;
    return empty;
}

}  // namespace

int32_t PreferGdiRegions() { return gPreferGdiRegions; }
void SetPreferGdiRegions(int32_t prefer) { gPreferGdiRegions = prefer; }

Region::Region() = default;

Region::Region(const Rect& rect) { SetToRect(rect); }

// With owns 0 the giver keeps the duty to delete the handle. Only the given form is current; the
// other is built when it is needed.
Region::Region(Form form, PixelRegion* handle, int32_t owns) {
    if (form == Form::kGdi) {
        fGdi = handle;
        fOwnsGdi = owns;
        fState = 0;
    } else {
        fQuickTime = handle;
        fOwnsQuickTime = owns;
        fState = 1;
    }
}

Region::Region(const Region& other) : Region() { Assign(other); }

Region::Region(std::span<const Rect> rects) { SetToRects(rects); }

Region::~Region() {
    DropGdi();
    if (fOwnsQuickTime) delete fQuickTime;
}

void Region::DropGdi() const {
    if (fOwnsGdi) delete fGdi;
    fGdi = nullptr;
    // What fGdi takes next is made here with new, so a 0 left over from a borrowed handle would
    // leak it.
    fOwnsGdi = 1;
}

PixelRegion& Region::Own(Form form) {
    // A reference to the member itself, so that a new region is stored in it. An existing handle
    // is used as it is, even a borrowed one, and writes then land in the giver's region.
    PixelRegion*& handle = form == Form::kGdi ? fGdi : fQuickTime;
    if (handle == nullptr) {
        handle = new PixelRegion;
        (form == Form::kGdi ? fOwnsGdi : fOwnsQuickTime) = 1;
    }
    return *handle;
}

const PixelRegion* Region::Handle(Form form) const { return form == Form::kGdi ? fGdi : fQuickTime; }

Region::Form Region::PreferredForm() const { return gPreferGdiRegions ? Form::kGdi : Form::kQuickTime; }

// May answer null, which the callers treat as an empty region.
const PixelRegion* Region::CurrentForm() const {
    if (fState == 1) return fQuickTime;
    if (fState == 0) return fGdi;
    return Handle(PreferredForm());
}

// The GDI form is made anew from the QuickTime one: a region that GDI was
// handed before may still be in use by it.
void Region::RebuildGdi() const {
    DropGdi();
    // Without a QuickTime region fGdi stays null; both forms then mean empty, so state 2 still
    // holds.
    if (fQuickTime != nullptr) fGdi = new PixelRegion(*fQuickTime);
    fState = 2;
}

void Region::RebuildQuickTime() const {
    const PixelRegion& from = fGdi != nullptr ? *fGdi : EmptyPixelRegion();
    // An existing QuickTime region is overwritten in place, so its address and ownership stay the
    // same, unlike on the GDI side.
    if (fQuickTime == nullptr) {
        fQuickTime = new PixelRegion(from);
        fOwnsQuickTime = 1;
    } else {
        *fQuickTime = from;
    }
    fState = 2;
}

PixelRegion* Region::Hrgn() {
    // In state 1 the GDI form is missing or stale. The pointer answered lasts only until the next
    // DropGdi if the region is owned, for example through Reset.
    if (fState == 1) RebuildGdi();
    return fGdi;
}

PixelRegion* Region::QtRgn() {
    if (fState == 0) RebuildQuickTime();
    return fQuickTime;
}

// Converts this region, never other, and only when the two have opposite current forms. Afterwards
// this one is in state 2 and can work in other's form.
void Region::BringIntoStep(const Region& other) const {
    if (fState == 1 && other.fState == 0)
        RebuildGdi();
    else if (fState == 0 && other.fState == 1)
        RebuildQuickTime();
}

Region::Form Region::ChooseForm(const Region& other) const {
    // A form is usable only if it is stale in neither region. State 1 on either side demands
    // QuickTime, state 0 on either side demands GDI, and two regions in state 2 follow the
    // preference. States 0 and 1 must not meet here, which is why BringIntoStep runs first.
    if (fState == 1 || other.fState == 1 || (fState != 0 && other.fState != 0 && !gPreferGdiRegions))
        return Form::kQuickTime;
    return Form::kGdi;
}

// Empties the region. The GDI form always goes, while the QuickTime region is kept for reuse
// unless dispose is set. The result is 0 only when dispose is 0 and there was no QuickTime region
// to empty.
int32_t Region::Reset(int32_t dispose) {
    DropGdi();
    int32_t result = 0;
    if (dispose) {
        if (fOwnsQuickTime) delete fQuickTime;
        fQuickTime = nullptr;
        fOwnsQuickTime = 1;
        result = 1;
    } else if (fQuickTime != nullptr) {
        // A region handed in with owns 0 is emptied but stays its giver's.
        fQuickTime->SetEmpty();
        result = 1;
    }
    // Both forms are now empty or missing, so neither is stale.
    fState = 2;
    return result;
}

int32_t Region::SetToRect(const Rect& rect) {
    Reset(0);
    const Form form = PreferredForm();
    Own(form).SetRect(ToPixelRect(rect));
    fState = form == Form::kGdi ? 0 : 1;
    return 1;
}

int32_t Region::SetToOval(const Rect& rect) {
    Reset(0);
    const Form form = PreferredForm();
    PixelRegion& region = Own(form);
    // Each form has its own routine for the shape, so the form has to be chosen first.
    const int32_t type = form == Form::kGdi ? region.SetGdiEllipse(ToPixelRect(rect)) : region.SetOval(ToPixelRect(rect));
    fState = form == Form::kGdi ? 0 : 1;
    return type == kestro::host::kRegionError ? 0 : 1;
}

void Region::SetToRects(std::span<const Rect> rects) {
    Reset(0);
    // Each rectangle is joined to the area so far; the first finds it empty and is simply copied
    // in.
    for (const Rect& rect : rects) Union(rect);
}

void Region::MakeEmpty() {
    Reset(0);
    const Form form = PreferredForm();
    Own(form).SetEmpty();
    fState = form == Form::kGdi ? 0 : 1;
}

Region& Region::Assign(const Region& other) {
    if (this == &other) return *this;
    Reset(0);
    if (other.IsEmpty()) return *this;
    MakeEmpty();
    // Suppose QuickTime is preferred and other is in state 0. MakeEmpty put this region in state
    // 1, so its GDI form is built and the state becomes 2; ChooseForm then picks GDI, and the
    // state ends as 0.
    BringIntoStep(other);
    const Form form = ChooseForm(other);
    const PixelRegion* from = other.Handle(form);
    // Copies the contents, so the two regions share no handle through this.
    Own(form) = from != nullptr ? *from : EmptyPixelRegion();
    fState = form == Form::kGdi ? 0 : 1;
    return *this;
}

// Works in place: this region is both the first operand and the target. The result is 1 for a
// simple or complex region and 0 for any other type.
int32_t Region::CombineWith(const Region& other, RegionCombine mode) {
    BringIntoStep(other);
    const Form form = ChooseForm(other);
    const PixelRegion* b = other.Handle(form);
    PixelRegion& a = Own(form);
    const int32_t type = a.Combine(a, b != nullptr ? *b : EmptyPixelRegion(), mode);
    // Only the combined form has the new area, so state 2 would be wrong here.
    fState = form == Form::kGdi ? 0 : 1;
    return type == kestro::host::kSimpleRegion || type == kestro::host::kComplexRegion ? 1 : 0;
}

int32_t Region::Union(const Region& other) {
    if (IsEmpty()) {
        Assign(other);
        return IsEmpty() ? 0 : 1;
    }
    if (other.IsEmpty()) return 1;
    return CombineWith(other, RegionCombine::kOr);
}

// An empty operand leaves an empty region, not none: as a clip, nothing
// intersected with something must let nothing through, as two disjoint
// regions do.
int32_t Region::Intersect(const Region& other) {
    if (IsEmpty() || other.IsEmpty()) {
        // MakeEmpty leaves a region in the current form, where Reset alone would leave no GDI one.
        // RegionHolder::IsEmpty relies on that difference.
        MakeEmpty();
        return 0;
    }
    return CombineWith(other, RegionCombine::kAnd);
}

void Region::Subtract(const Region& other) {
    if (IsEmpty() || other.IsEmpty()) return;
    CombineWith(other, RegionCombine::kDiff);
}

int32_t Region::Union(const Rect& rect) { return Union(Region(rect)); }
int32_t Region::Intersect(const Rect& rect) { return Intersect(Region(rect)); }
void Region::Subtract(const Rect& rect) { Subtract(Region(rect)); }

int32_t Region::Equals(const Region& other) const {
    const bool empty = IsEmpty();
    const bool otherEmpty = other.IsEmpty();
    // Two empty regions are equal whatever handles they have, and an empty one never equals a
    // filled one.
    if (empty || otherEmpty) return empty && otherEmpty ? 1 : 0;
    BringIntoStep(other);
    const Form form = ChooseForm(other);
    const PixelRegion* a = Handle(form);
    const PixelRegion* b = other.Handle(form);
    return *(a != nullptr ? a : &EmptyPixelRegion()) == *(b != nullptr ? b : &EmptyPixelRegion()) ? 1 : 0;
}

int32_t Region::ContainsPoint(const Point& point) const {
    const PixelRegion* region = CurrentForm();
    return region != nullptr && region->Contains(point.x, point.y) ? 1 : 0;
}

int32_t Region::IntersectsRect(const Rect& rect) const {
    const PixelRegion* region = CurrentForm();
    return region != nullptr && region->IntersectsRect(ToPixelRect(rect)) ? 1 : 0;
}

Rect Region::GetBounds() const {
    const PixelRegion* region = CurrentForm();
    if (region == nullptr) return Rect();
    const PixelRect b = region->Bounds();
    return Rect(b.left, b.top, b.right, b.bottom);
}

// Judges by area: a missing region and an existing one without extent both count as empty.
bool Region::IsEmpty() const {
    const Rect bounds = GetBounds();
    return bounds.Width() == 0 || bounds.Height() == 0;
}

void Region::Offset(int32_t dx, int32_t dy) {
    // The same choice as CurrentForm. From state 2 only this form moves, so the state must name it
    // and leave the other to be rebuilt.
    const Form form = fState == 1 || (fState == 2 && !gPreferGdiRegions) ? Form::kQuickTime : Form::kGdi;
    PixelRegion* region = form == Form::kGdi ? fGdi : fQuickTime;
    // Nothing to move: the state stays as it is rather than name a form that holds no region.
    if (region == nullptr) return;
    region->Offset(dx, dy);
    fState = form == Form::kGdi ? 0 : 1;
}

// Also true without a region, because GetBounds then answers all zeros.
bool Region::IsAtOrigin() const {
    const Rect bounds = GetBounds();
    return bounds.left == 0 && bounds.top == 0;
}

void Region::MoveToOrigin() {
    const Rect bounds = GetBounds();
    if (bounds.left != 0 || bounds.top != 0) Offset(-bounds.left, -bounds.top);
}

RegionHolder::~RegionHolder() = default;

RegionHolder& RegionHolder::operator=(const RegionHolder& other) {
    fRegion.Assign(other.fRegion);
    return *this;
}

RegionHolder& RegionHolder::operator=(const Rect& rect) {
    fRegion.SetToRect(rect);
    return *this;
}

RegionHolder& RegionHolder::operator=(std::span<const Rect> rects) {
    fRegion.SetToRects(rects);
    return *this;
}

RegionHolder& RegionHolder::operator=(const Region& region) {
    fRegion.Assign(region);
    return *this;
}

RegionHolder& RegionHolder::operator+=(const RegionHolder& other) {
    fRegion.Union(other.fRegion);
    return *this;
}

RegionHolder& RegionHolder::operator+=(const Rect& rect) {
    fRegion.Union(rect);
    return *this;
}

RegionHolder& RegionHolder::operator-=(const RegionHolder& other) {
    fRegion.Subtract(other.fRegion);
    return *this;
}

RegionHolder& RegionHolder::operator-=(const Rect& rect) {
    fRegion.Subtract(rect);
    return *this;
}

// Changes a local result and leaves both operands as they are. The operators below follow the same
// pattern.
RegionHolder operator+(const RegionHolder& a, const RegionHolder& b) {
    RegionHolder result(a);
    result += b;
    return result;
}

RegionHolder operator+(const RegionHolder& a, const Rect& b) {
    RegionHolder result(a);
    result += b;
    return result;
}

RegionHolder operator&(const RegionHolder& a, const RegionHolder& b) {
    RegionHolder result(a);
    result.Intersect(b);
    return result;
}

RegionHolder operator&(const RegionHolder& a, const Rect& b) {
    RegionHolder result(a);
    result.IntersectRect(b);
    return result;
}

RegionHolder operator-(const RegionHolder& a, const RegionHolder& b) {
    RegionHolder result(a);
    result -= b;
    return result;
}

RegionHolder operator-(const RegionHolder& a, const Rect& b) {
    RegionHolder result(a);
    result -= b;
    return result;
}

// Asks whether a region exists, not whether it covers pixels, and so differs from Region::IsEmpty.
// An intersection of disjoint areas is not empty in this sense.
bool RegionHolder::IsEmpty() const {
    return (fRegion.State() == 1 ? fRegion.QuickTimeHandle() : fRegion.GdiHandle()) == nullptr;
}

RegionHolder& RegionHolder::Intersect(const RegionHolder& other) {
    fRegion.Intersect(other.fRegion);
    return *this;
}

RegionHolder& RegionHolder::IntersectRect(const Rect& rect) {
    fRegion.Intersect(rect);
    return *this;
}

const PixelRegion* RegionHolder::ClipRegion() const {
    // Null means that there is no clip region, whereas an existing region without pixels is handed
    // out and lets nothing through.
    if (IsEmpty()) return nullptr;
    return fRegion.CurrentForm();
}
