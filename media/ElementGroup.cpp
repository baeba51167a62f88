/*
 * Shows one of several child entries at a time and moves through them by time, like frames.
 * fChildren and fDurations run in parallel, and fCurrent is the index of the shown entry, or -1
 * for none. An owner adds entries, calls Play and then gives turns through Task, where Advance
 * waits out the current duration, scaled by fRate, and moves one entry on or back. Dirty areas,
 * surface and drawing come from the current entry; its areas are moved by its own position and
 * then by fOffset.
 */
#include "media/ElementGroup.h"

#include <algorithm>
#include <utility>

#include "media/FillElement.h"
#include "platform/Cursor.h"

namespace {

// Kept inside a function so that it exists at its first use, even when that comes while other
// static objects are still being built.
PointerSource& InstalledPointerSource()
{
    static PointerSource source;
    return source;
}

}  // namespace

void SetPointerSource(PointerSource source) { InstalledPointerSource() = std::move(source); }

Point PointerPosition()
{
    const PointerSource& source = InstalledPointerSource();
    // With no source installed the real cursor position is answered, so installing an empty source
    // goes back to the cursor.
    return source ? source() : CursorPosition();
}

ElementGroup::ElementGroup(uint32_t timeScale) : fTimeScale(timeScale)
{
    NoLoop();
    // 100 is the plain rate: Advance then uses the durations as they are, and the positive sign
    // means forward.
    SetRate(BoundedValue(100));
}

ElementGroup::~ElementGroup() = default;

bool ElementGroup::OpenResource(int32_t, int32_t) { return false; }

bool ElementGroup::OpenRange(const String&, uint32_t, uint32_t) { return false; }

bool ElementGroup::Open(const String&) { return false; }

void ElementGroup::Close()
{
    // RemoveAll has to find the entries still in place, because it marks the area of the current
    // one before dropping them. The elements themselves are not closed or deleted.
    RemoveAll();
    Reset(1000, 1000);
}

bool ElementGroup::IsOpen()
{
    return std::any_of(fChildren.begin(), fChildren.end(),
                       [](const ElementEntry& entry) { return entry.fElement != nullptr && entry.fElement->IsOpen(); });
}

void ElementGroup::Play(int32_t)
{
    // Only the flag is set, and the call returns at once; the entries move in later Task calls.
    fPlaying = 1;
    Invalidate();
}

void ElementGroup::Stop() { fPlaying = 0; }

void ElementGroup::Task(Milliseconds now)
{
    const bool follows = FollowsPointer();
    // The pointer is looked up only when something needs it, and once for both steps, so Follow
    // and Advance see the same position. With fewer than two entries there is nothing to advance
    // to.
    if (!follows && fChildren.size() < 2) return;
    const Point pointer = PointerPosition();
    if (follows) Follow(now, pointer);
    if (fChildren.size() >= 2) Advance(now, pointer);
}

bool ElementGroup::IsPlaying() { return fPlaying != 0; }

bool ElementGroup::IsDone()
{
    // Loops still to run mean not done. Otherwise the group is done as soon as the final entry in
    // the playing direction becomes current, without waiting out its duration.
    if (fLoopCount != 0) return false;
    if (fRate.IsPositive()) return fCurrent >= 0 && fCurrent == LastIndex();
    return fCurrent == 0;
}

void ElementGroup::InvalidateRegion(const Region& region) { fDirtyRegion.GetRegion().Union(region); }

void ElementGroup::InvalidateRect(const Rect& rect)
{
    if (rect.IsEmpty()) return;
    fDirtyRegion.Union(rect);
}

bool ElementGroup::IsDirty()
{
    // Only the current entry counts beside the group's own region. Changes in hidden entries stay
    // with them until they are shown.
    if (!fDirtyRegion.CoversNothing()) return true;
    const ElementEntry* entry = CurrentEntry();
    return entry != nullptr && entry->NeedsRedraw();
}

void ElementGroup::ClearDirty()
{
    fDirtyRegion.MakeEmpty();
    if (const ElementEntry* entry = CurrentEntry()) entry->ClearDirty();
}

Region ElementGroup::DirtyRegion()
{
    Region area = fDirtyRegion.GetRegion();
    if (const ElementEntry* entry = CurrentEntry()) {
        Region child = entry->DirtyRegion();
        // The entry's area already contains its position, so only the group's offset is missing.
        // The group's own region is not moved, as Invalidate fills it from draw bounds that
        // contain both.
        child.Offset(fOffset);
        area.Union(child);
    }
    return area;
}

bool ElementGroup::AddDirtyArea(RegionHolder& accumulator)
{
    bool added = false;
    if (!fDirtyRegion.CoversNothing()) {
        accumulator.Union(fDirtyRegion);
        added = true;
    }
    const ElementEntry* entry = CurrentEntry();
    if (entry == nullptr || !entry->NeedsRedraw()) return added;
    // The entry is asked before added is looked at; the other way round, a dirty group would skip
    // the entry's area. Without an offset the entry can unite its area directly, which saves a
    // copy.
    if (fOffset.x == 0 && fOffset.y == 0) return entry->AddRedrawRegion(accumulator) || added;
    Region child = entry->DirtyRegion();
    child.Offset(fOffset);
    accumulator.GetRegion().Union(child);
    return true;
}

int32_t ElementGroup::TimeScale() { return static_cast<int32_t>(fTimeScale); }

// The current entry's own duration is included, so the time is where that entry ends. With
// durations 100, 200 and 300 and index 1 current, the answer is 300; with no current entry it is
// 0.
ScaledTime ElementGroup::CurrentTime()
{
    uint32_t sum = 0;
    for (int32_t i = 0; i <= fCurrent; ++i) sum += fDurations[i];
    return ScaledTime(fTimeScale, sum);
}

ScaledTime ElementGroup::Duration()
{
    uint32_t sum = 0;
    for (uint32_t duration : fDurations) sum += duration;
    return ScaledTime(fTimeScale, sum);
}

void ElementGroup::SetTime(const ScaledTime& time)
{
    // Only the count of time is read, so it must be in the group's own time scale.
    if (fDurations.empty()) return;
    // An entry is current from the sum up to and including it to just before
    // the sum up to and including the next one, so SetTime(CurrentTime())
    // keeps the current entry.
    int32_t chosen = LastIndex();
    uint64_t sum = 0;
    for (int32_t i = 0; i <= LastIndex(); ++i) {
        sum += fDurations[i];
        // With durations 100, 200 and 300, a count of 300 first falls below the sum at index 2,
        // which is 600, so index 1 is chosen. A count of 50 is already below the first sum and
        // gives index 0, and 600 or more keeps the last index.
        if (sum > time.Count()) {
            chosen = i > 0 ? i - 1 : 0;
            break;
        }
    }
    Invalidate();
    fCurrent = chosen;
    Invalidate();
}

void ElementGroup::StepForward()
{
    // Stepping stops at either end and never uses up a loop; AdvanceFrame and StepBackwardLooping
    // are the ones that wrap.
    if (fCurrent < 0 || fCurrent == LastIndex()) return;
    MoveToIndex(fCurrent + 1);
}

void ElementGroup::StepBackward()
{
    if (fCurrent <= 0) return;
    MoveToIndex(fCurrent - 1);
}

void ElementGroup::SetLoopCount(int32_t count)
{
    // fLoopCount holds the wraps still to come after the first pass, so 3 is kept as 2. A count of
    // 0 would turn into -1, which means forever.
    if (count != 0 && count != -1) fLoopCount = count - 1;
}

void ElementGroup::LoopForever() { fLoopCount = -1; }

void ElementGroup::NoLoop() { fLoopCount = 0; }

bool ElementGroup::IsLooping() { return fLoopCount != 0; }

int32_t ElementGroup::PlayDirection()
{
    if (fRate.IsPositive()) return 0;
    if (fRate.IsNegative()) return 1;
    return 2;
}

bool ElementGroup::SetPlayDirection(int32_t direction)
{
    // Only the sign changes, so the speed is kept. A direction other than 0 or 1 leaves the rate
    // alone and is still answered with true.
    if (direction == 0) fRate = fRate.Abs();
    if (direction == 1) fRate = -fRate.Abs();
    return true;
}

// Volume is left to the defaults of DisplayElement: it reads as 0 and a change is refused. Nothing
// is passed on to the entries.
SoundVolume ElementGroup::GetVolume() { return DisplayElement::GetVolume(); }

bool ElementGroup::SetVolume(const SoundVolume& volume) { return DisplayElement::SetVolume(volume); }

BoundedValue ElementGroup::GetRate() { return fRate; }

bool ElementGroup::SetRate(const BoundedValue& rate)
{
    fRate = rate;
    return true;
}

// These are the current element's own coordinates, without position or offset, and they serve as
// the source when drawing. GetDrawBounds is the matching destination: a 20 by 20 element at
// position (10,5) in a group moved to (100,50) covers (110,55)-(130,75).
Rect ElementGroup::GetBounds()
{
    DisplayElement* element = CurrentElement();
    return element != nullptr ? element->GetBounds() : Rect();
}

Rect ElementGroup::GetDrawBounds()
{
    const ElementEntry* entry = CurrentEntry();
    if (entry == nullptr || entry->fElement == nullptr) return Rect();
    Rect bounds = entry->Bounds();
    bounds.Offset(fOffset);
    return bounds;
}

bool ElementGroup::Place(const Rect& rect)
{
    // Only the corner is used. The size of rect is ignored and the entries are never stretched to
    // it.
    MoveTo(rect.TopLeft());
    return true;
}

PixelDepth ElementGroup::GetDepth()
{
    const ElementEntry* entry = CurrentEntry();
    return entry != nullptr ? entry->GetDepth() : PixelDepth(0);
}

bool ElementGroup::HasSurface()
{
    DisplayElement* element = CurrentElement();
    return element != nullptr && element->HasSurface();
}

SurfaceRef* ElementGroup::SurfaceOf()
{
    DisplayElement* element = CurrentElement();
    return element != nullptr ? element->SurfaceOf() : &EmptySurface();
}

bool ElementGroup::HasFill()
{
    DisplayElement* element = CurrentElement();
    return element != nullptr && element->HasFill();
}

Paint ElementGroup::GetFill()
{
    DisplayElement* element = CurrentElement();
    return element != nullptr ? element->GetFill() : Paint();
}

bool ElementGroup::SetFill(const Paint& fill)
{
    bool all = true;
    for (const ElementEntry& entry : fChildren) {
        // A refusal does not end the loop, so the remaining entries still get the fill. An empty
        // group answers true.
        if (entry.fElement != nullptr && !entry.fElement->SetFill(fill)) all = false;
    }
    return all;
}

int32_t ElementGroup::UpdateKind() { return fChildren.size() < 2 ? 2 : 1; }

int32_t ElementGroup::MemoryKB()
{
    int32_t sum = 0;
    for (const ElementEntry& entry : fChildren) sum += entry.MemoryKB();
    return sum;
}

bool ElementGroup::RenderInto(DisplayElement* target, const ScaledTime& time)
{
    auto* fill = dynamic_cast<FillElement*>(target);
    if (fChildren.empty() || fill == nullptr) return false;
    // The group is moved to the wanted time only for the snapshot, so the time is kept here and
    // set again before returning.
    const ScaledTime remembered = CurrentTime();
    SetTime(time);
    bool given = false;
    if (DisplayElement* child = CurrentElement()) {
        if (child->HasSurface()) {
            // An element with a surface hands it over directly, and no drawing is needed.
            given = fill->SetSurface(*child->SurfaceOf());
            if (child->HasFill()) fill->SetFill(child->GetFill());
        } else {
            const Paint saved = child->GetFill();
            // The element is drawn with an empty fill, and its real fill goes to the target
            // afterwards. It must be put back on the element as well, whether or not the drawing
            // worked.
            child->SetFill(Paint());
            const Rect bounds = child->GetBounds();
            PixelDepth depth = child->GetDepth();
            // A depth of 0 means the element names none, so the snapshot is made with 32.
            if (depth == PixelDepth(0)) depth = PixelDepth(32);
            SurfaceRef snapshot;
            if (snapshot.DrawWithMode(bounds, 1, depth, PixelFormat(), 0, 0) != 0 &&
                child->Draw(snapshot, bounds, bounds, RegionHolder())) {
                given = fill->SetSurface(snapshot);
            }
            child->SetFill(saved);
            fill->SetFill(saved);
        }
    }
    SetTime(remembered);
    return given;
}

bool ElementGroup::Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
                        const RegionHolder& clip)
{
    const ElementEntry* entry = CurrentEntry();
    if (entry == nullptr) return false;
    if (source.IsEmpty() || destination.IsEmpty()) {
        // The bounds are passed explicitly because the entry's shorter Draw knows only its own
        // position and would leave out fOffset. A destination given by the caller is used as it
        // is.
        entry->Draw(target, GetBounds(), GetDrawBounds(), clip);
    } else {
        entry->Draw(target, source, destination, clip);
    }
    return true;
}

// While this answers false, Task does not call Follow. A kind that tracks the pointer overrides
// it.
bool ElementGroup::FollowsPointer() { return false; }

bool ElementGroup::Advance(Milliseconds now, const Point&)
{
    if (fChildren.size() < 2 || fCurrent < 0 || fPlaying == 0) return false;
    const int32_t direction = PlayDirection();
    // A rate that is neither positive nor negative leaves here, before the division by it below.
    if (direction == 2) return false;

    // The wait is worked out in 64 bits: a long duration at a slow rate, or at
    // a fine time scale, must not wrap into a short one.
    const ScaledTime duration(fTimeScale, fDurations[fCurrent]);
    uint64_t count = duration.Count();
    const int32_t rate = fRate.Abs().Value();
    // A rate of 200 halves the wait and 50 doubles it. A duration of 60 at scale 60 and rate 200
    // becomes 30, which is 500 milliseconds.
    if (rate != 100) count = count * 100 / static_cast<uint64_t>(rate);
    const uint64_t scale = duration.Scale();
    // Adding half the scale rounds to the nearest millisecond: a duration of 1 at scale 60 waits
    // 17. The cap keeps the wait within what the 32-bit elapsed time can reach.
    const uint64_t wait = std::min<uint64_t>((count * 1000 + scale / 2) / scale, UINT32_MAX);
    // A time earlier than the last advance counts as nothing elapsed; the unsigned subtraction
    // would otherwise wrap to a huge value.
    const uint32_t elapsed = now.Value() > fLastAdvance.Value() ? now.Value() - fLastAdvance.Value() : 0;
    if (elapsed < wait) return false;

    if (direction == 0) {
        AdvanceFrame();
    } else {
        StepBackwardLooping();
    }
    // One call moves at most one entry however much time has passed, and the next wait starts from
    // now, so a late turn does not make the group race to catch up.
    fLastAdvance = now;
    return true;
}

bool ElementGroup::Follow(Milliseconds, const Point&)
{
    FollowsPointer();
    return false;
}

void ElementGroup::AddElement(DisplayElement* element, uint32_t duration, const Point& position)
{
    if (element == nullptr) return;
    Insert(Count(), ElementEntry(element, position), duration);
}

void ElementGroup::AddElementFirst(DisplayElement* element, uint32_t duration, const Point& position)
{
    if (element == nullptr) return;
    Insert(0, ElementEntry(element, position), duration);
}

void ElementGroup::InsertElement(int32_t index, DisplayElement* element, uint32_t duration, const Point& position)
{
    if (element == nullptr) return;
    Insert(index, ElementEntry(element, position), duration);
}

void ElementGroup::AddEntry(const ElementEntry& entry, uint32_t duration) { Insert(Count(), entry, duration); }

void ElementGroup::AddEntryFirst(const ElementEntry& entry, uint32_t duration) { Insert(0, entry, duration); }

void ElementGroup::InsertEntry(int32_t index, const ElementEntry& entry, uint32_t duration)
{
    Insert(index, entry, duration);
}

bool ElementGroup::RemoveElement(DisplayElement* element)
{
    bool removed = false;
    // Runs from the back because Erase shifts the later entries down; the indexes still to be
    // visited stay right. The same element may stand in several entries, and they all go.
    for (int32_t i = LastIndex(); i >= 0; --i) {
        if (fChildren[i].fElement != element) continue;
        Erase(i);
        removed = true;
    }
    KeepCurrent();
    return removed;
}

bool ElementGroup::RemoveEntry(DisplayElement* element, const Point& position)
{
    const ElementEntry wanted(element, position);
    bool removed = false;
    for (int32_t i = LastIndex(); i >= 0; --i) {
        if (fChildren[i] != wanted) continue;
        Erase(i);
        removed = true;
    }
    // Called once after the loop, so the first remaining entry becomes current only if the current
    // one was among those removed.
    KeepCurrent();
    return removed;
}

bool ElementGroup::RemoveAt(int32_t index)
{
    if (index < 0 || index > LastIndex()) return false;
    if (index == fCurrent && index < LastIndex()) {
        // Moving on first keeps the following entry shown. Removing index 1 while it is current
        // makes 2 current, and Erase then counts it down to 1. A current last entry has no
        // follower, so KeepCurrent goes back to the first.
        MoveToIndex(index + 1);
    }
    Erase(index);
    KeepCurrent();
    return true;
}

bool ElementGroup::RemoveLast()
{
    if (fChildren.empty()) return false;
    // Here the entry before takes over, where RemoveAt would fall back to the first.
    if (fCurrent == LastIndex() && fCurrent > 0) MoveToIndex(fCurrent - 1);
    Erase(LastIndex());
    KeepCurrent();
    return true;
}

void ElementGroup::RemoveAll()
{
    // Must come before the clearing, since the area to redraw is read from the current entry.
    Invalidate();
    fChildren.clear();
    fDurations.clear();
    fCurrent = -1;
}

void ElementGroup::ToFirst()
{
    if (fCurrent != 0) ToFirstAlways();
}

void ElementGroup::ToLast()
{
    if (fCurrent != LastIndex()) ToLastAlways();
}

// Moves even when the first entry is already current, which marks it for redrawing; ToFirst skips
// that case.
void ElementGroup::ToFirstAlways()
{
    if (!fChildren.empty()) MoveToIndex(0);
}

void ElementGroup::ToLastAlways()
{
    if (!fChildren.empty()) MoveToIndex(LastIndex());
}

void ElementGroup::ToNext()
{
    if (fCurrent >= 0 && fCurrent < LastIndex()) MoveToIndex(fCurrent + 1);
}

void ElementGroup::ToPrevious()
{
    if (fCurrent > 0) MoveToIndex(fCurrent - 1);
}

void ElementGroup::ToIndex(int32_t index)
{
    if (index >= 0 && index <= LastIndex()) MoveToIndex(index);
}

int32_t ElementGroup::StepBackwardLooping()
{
    if (fCurrent > 0) {
        MoveToIndex(fCurrent - 1);
    } else if (fCurrent == 0 && fLoopCount != 0) {
        // Wrapping from the first entry to the last uses up one loop unless the count is -1. The
        // answer is the number of loops left, or -1 for endless looping.
        MoveToIndex(LastIndex());
        if (fLoopCount != -1) --fLoopCount;
    }
    return fLoopCount;
}

void ElementGroup::AdvanceFrame()
{
    if (fCurrent < 0) return;
    if (fCurrent < LastIndex()) {
        MoveToIndex(fCurrent + 1);
    } else if (fLoopCount != 0) {
        // A single entry has nowhere to wrap to, but the loop is still counted, so a finite count
        // runs out.
        if (LastIndex() != 0) MoveToIndex(0);
        if (fLoopCount != -1) --fLoopCount;
    }
}

void ElementGroup::SetCurrentDuration(uint32_t duration)
{
    // Advance reads the duration at each call, so a new value also applies to the wait already
    // under way.
    if (fCurrent >= 0) fDurations[fCurrent] = duration;
}

void ElementGroup::SetAllDurations(uint32_t duration) { std::fill(fDurations.begin(), fDurations.end(), duration); }

const ElementEntry* ElementGroup::EntryAt(int32_t index) const
{
    // The pointer leads into the vector, so it is good only until the next insertion or removal.
    return index >= 0 && index <= LastIndex() ? &fChildren[index] : nullptr;
}

uint32_t ElementGroup::DurationAt(int32_t index) const
{
    return index >= 0 && index <= LastIndex() ? fDurations[index] : 0;
}

Size ElementGroup::MaxExtent()
{
    Size extent;
    for (const ElementEntry& entry : fChildren) {
        if (entry.fElement == nullptr) continue;
        const Rect bounds = entry.fElement->GetBounds();
        // Takes the largest right and bottom edge over the entries, with their positions but
        // without fOffset. An entry 20 wide at x 10 and one 50 wide at x 0 give a width of 50.
        extent.width = std::max(extent.width, entry.fPosition.x + static_cast<int32_t>(bounds.Width()));
        extent.height = std::max(extent.height, entry.fPosition.y + static_cast<int32_t>(bounds.Height()));
    }
    return extent;
}

void ElementGroup::MoveTo(const Point& point)
{
    Invalidate();
    fOffset = point;
    Invalidate();
}

// Resets the playing state only; entries, current index and offset stay as they are. The last
// advance goes back to 0, so the next wait is measured from time 0.
void ElementGroup::Reset(uint32_t timeScale, uint32_t spareScale)
{
    fTimeScale = timeScale;
    fSpareScale = spareScale;
    NoLoop();
    fRate = 100;
    fPlaying = 0;
    fLastAdvance = Milliseconds(0);
}

// Makes no range check, so callers pass the index of an existing entry; CurrentTime reads
// fDurations up to fCurrent without a check of its own.
void ElementGroup::MoveToIndex(int32_t index)
{
    Invalidate();
    fCurrent = index;
    Invalidate();
}

void ElementGroup::Insert(int32_t index, const ElementEntry& entry, uint32_t duration)
{
    // An index out of range is pulled to the nearer end, so -5 inserts at the front and a large
    // one appends.
    index = std::clamp(index, 0, Count());
    Invalidate();
    // The entry holds a plain pointer and nothing is noted with the element, so the element has to
    // outlive its entry. Both vectors must grow at the same index to stay in step.
    fChildren.insert(fChildren.begin() + index, entry);
    fDurations.insert(fDurations.begin() + index, duration);
    // The new entry becomes the current one wherever it goes in, so after several additions the
    // last one added is shown.
    fCurrent = index;
    Invalidate();
}

void ElementGroup::Erase(int32_t index)
{
    const bool wasCurrent = index == fCurrent;
    // Marks the area while the entry can still be read. Removing a hidden entry changes nothing on
    // the screen.
    if (wasCurrent) Invalidate();
    fChildren.erase(fChildren.begin() + index);
    fDurations.erase(fDurations.begin() + index);
    if (wasCurrent) {
        fCurrent = -1;
    } else if (index < fCurrent) {
        // The current entry has moved down by one, so the index follows it and the same picture
        // stays shown. After a removal of the current entry itself, the -1 stays until KeepCurrent
        // runs.
        --fCurrent;
    }
}

void ElementGroup::KeepCurrent()
{
    if (fChildren.empty()) {
        fCurrent = -1;
        return;
    }
    // Only a lost current entry is replaced, by the first one; a valid index is left alone and
    // causes no redraw.
    if (fCurrent < 0) MoveToIndex(0);
}
