#pragma once

// A flip book: an ordered sequence of child elements of which exactly one, the
// current child, shows. Each child has a duration; while playing, the group
// steps from child to child at its rate, forward or backward, with a loop
// count. Its time line is the sum of the durations. Every child sits at a
// position inside the group and the group at an offset in its owner.
// (1) Entries and durations have one length and share one current index,
//     which is -1 only when there is no current entry; a group that still has
//     entries after a removal always has a current one.
// (2) Every added entry becomes the current one, so a group filled by
//     AddElement shows its last picture until it is moved.
// (3) The group never owns its children; their owner deletes them.
// (4) Every change of the current entry, of the sequence or of the offset is
//     bracketed by Invalidate, so both the old and the new area get redrawn.

#include <cstdint>
#include <functional>
#include <vector>

#include "media/DisplayElement.h"
#include "media/ElementEntry.h"

// Where the pointer stands, as groups read it in their task turn. By default
// the platform's cursor position in the main window's client coordinates; the
// game window installs its own tracking in game coordinates, the ones of the
// composed screen that holds the drawn pointer's stage, and a test may script
// it. An empty function restores the default.
using PointerSource = std::function<Point()>;
void SetPointerSource(PointerSource source);
Point PointerPosition();

class ElementGroup : public TimedElement {
public:
    explicit ElementGroup(uint32_t timeScale = 1000);
    ~ElementGroup() override;

    // A group is filled with AddElement, never opened.
    bool OpenResource(int32_t resourceId, int32_t resourceType) override;
    bool OpenRange(const String& path, uint32_t first, uint32_t last) override;
    bool Open(const String& path) override;
    void Close() override;
    bool IsOpen() override;

    void Play(int32_t returnAtOnce) override;
    void Stop() override;
    // Follows the pointer when the group does, and flips pictures when it has
    // at least two.
    void Task(Milliseconds now) override;
    bool IsPlaying() override;
    bool IsDone() override;

    bool TracksDirtyArea() override { return true; }
    void InvalidateRegion(const Region& region) override;
    void InvalidateRect(const Rect& rect) override;
    bool IsDirty() override;
    void ClearDirty() override;
    Region DirtyRegion() override;
    bool AddDirtyArea(RegionHolder& accumulator) override;

    int32_t TimeScale() override;
    // The durations up to and including the current entry's.
    ScaledTime CurrentTime() override;
    ScaledTime Duration() override;
    // The count is compared with the durations as it stands, unconverted.
    void SetTime(const ScaledTime& time) override;

    bool CanStep() override { return true; }
    void StepForward() override;
    void StepBackward() override;

    void SetLoopCount(int32_t count) override;
    void LoopForever() override;
    void NoLoop() override;
    bool IsLooping() override;

    int32_t PlayDirection() override;
    bool SetPlayDirection(int32_t direction) override;

    bool HasVolume() override { return false; }
    SoundVolume GetVolume() override;
    bool SetVolume(const SoundVolume& volume) override;

    BoundedValue GetRate() override;
    bool SetRate(const BoundedValue& rate) override;

    bool HasBounds() override { return true; }
    Rect GetBounds() override;
    // The current child's draw bounds moved by its position and the offset.
    Rect GetDrawBounds() override;
    // Moves the offset to the rectangle's top-left corner.
    bool Place(const Rect& rect) override;

    bool HasDepth() override { return true; }
    PixelDepth GetDepth() override;
    bool HasSurface() override;
    SurfaceRef* SurfaceOf() override;
    bool HasFill() override;
    Paint GetFill() override;
    // Every child's; true only when all agree.
    bool SetFill(const Paint& fill) override;

    int32_t UpdateKind() override;
    int32_t MemoryKB() override;
    // The child current at the time, given to target (a fill element) as a
    // surface; the group's own time is restored afterwards.
    bool RenderInto(DisplayElement* target, const ScaledTime& time) override;

    bool CanDraw() override { return true; }
    // Draws the current child with the caller's rectangles, which already hold
    // the positions; empty rectangles draw it whole at the group's draw bounds.
    bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip) override;

    virtual bool FollowsPointer();
    // One flip-book step when the current child's time is up; true when it acted.
    virtual bool Advance(Milliseconds now, const Point& pointer);
    virtual bool Follow(Milliseconds now, const Point& pointer);

    // Building the sequence. A null element is ignored.
    void AddElement(DisplayElement* element, uint32_t duration, const Point& position);
    void AddElementFirst(DisplayElement* element, uint32_t duration, const Point& position);
    void InsertElement(int32_t index, DisplayElement* element, uint32_t duration, const Point& position);
    void AddEntry(const ElementEntry& entry, uint32_t duration);
    void AddEntryFirst(const ElementEntry& entry, uint32_t duration);
    // An index past the end appends.
    void InsertEntry(int32_t index, const ElementEntry& entry, uint32_t duration);
    // Every entry of the element; true when any was removed.
    bool RemoveElement(DisplayElement* element);
    // Every entry equal in element and position.
    bool RemoveEntry(DisplayElement* element, const Point& position);
    // Removing the current entry makes the next one current.
    bool RemoveAt(int32_t index);
    // Removing the current last entry makes the one before it current.
    bool RemoveLast();
    void RemoveAll();

    // Moving the current entry. ToFirst and ToLast do nothing when that entry
    // already is current; the Always forms move and invalidate regardless.
    // Moves past either end, or to an index outside the sequence, do nothing.
    void ToFirst();
    void ToLast();
    void ToFirstAlways();
    void ToLastAlways();
    void ToNext();
    void ToPrevious();
    void ToIndex(int32_t index);
    // As StepBackward, but at the first entry with repeats left it wraps to the
    // last one and uses up a repeat (none when looping forever); answers the
    // loop count.
    int32_t StepBackwardLooping();
    // One frame on: to the next entry, or past the last one, while repeats
    // are left, back to the first, using up a repeat (none when looping
    // forever). With no repeat left the group stays on its last entry. A
    // group of one entry is not invalidated by the wrap, its repeat is still
    // used up. Nothing without a current entry.
    void AdvanceFrame();

    bool HasCurrent() const { return fCurrent >= 0; }
    int32_t CurrentIndex() const { return fCurrent >= 0 ? fCurrent : 0; }
    int32_t LastIndex() const { return static_cast<int32_t>(fChildren.size()) - 1; }
    int32_t Count() const { return static_cast<int32_t>(fChildren.size()); }
    uint32_t CurrentDuration() const { return fCurrent >= 0 ? fDurations[fCurrent] : 0; }
    void SetCurrentDuration(uint32_t duration);
    void SetAllDurations(uint32_t duration);
    // The current entry, or null.
    const ElementEntry* CurrentEntry() const { return fCurrent >= 0 ? &fChildren[fCurrent] : nullptr; }
    // The entry at an index, or null.
    const ElementEntry* EntryAt(int32_t index) const;
    uint32_t DurationAt(int32_t index) const;
    // The largest position plus bounds size over all children.
    Size MaxExtent();
    Point Position() const { return fOffset; }
    void MoveTo(const Point& point);
    void Reset(uint32_t timeScale, uint32_t spareScale);
    int32_t LoopCount() const { return fLoopCount; }
    Milliseconds LastAdvance() const { return fLastAdvance; }

protected:
    // Makes index current, bracketed by Invalidate.
    void MoveToIndex(int32_t index);
    void Insert(int32_t index, const ElementEntry& entry, uint32_t duration);
    void Erase(int32_t index);
    // After a removal: a sequence with entries but no current one goes to its first.
    void KeepCurrent();
    DisplayElement* CurrentElement() const { return fCurrent >= 0 ? fChildren[fCurrent].fElement : nullptr; }

    std::vector<ElementEntry> fChildren;
    std::vector<uint32_t> fDurations;
    int32_t fCurrent = -1;
    // Kept for those who set it; nothing here reads it.
    uint32_t fSpareScale = 1000;
    uint32_t fTimeScale = 1000;
    Point fOffset;
    int32_t fPlaying = 0;
    BoundedValue fRate;
    Milliseconds fLastAdvance;
    // 0 plays once, -1 repeats forever, n repeats n more times.
    int32_t fLoopCount = 0;
    RegionHolder fDirtyRegion;
};
