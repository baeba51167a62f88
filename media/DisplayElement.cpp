/*
 * Gives an element its behaviour until a kind overrides it: queries answer no, changes are
 * refused, and values come back zero or empty. Some operations are built from others, so a kind
 * that overrides the basic ones gets the rest to match. Seeking and going to the start or end work
 * out a target time and end in SetTime; Pause, Resume and TogglePlay end in Stop and Play;
 * Invalidate passes the draw bounds to InvalidateRect. The one thing kept here at run time for the
 * lists is fShowingLists, which lets the destructor tell them that the element is ending.
 */
#include "media/DisplayElement.h"

#include <algorithm>
#include <utility>

// Only the lists are told: by now the derived parts are gone, and nothing of
// the element may be read. The notes are taken first, so no list's answer
// reaches them; a list told twice finds nothing left the second time.
DisplayElement::~DisplayElement()
{
    for (ShowingList* const list : std::exchange(fShowingLists, {})) list->ElementEnding(*this);
}

void DisplayElement::NoteShownIn(ShowingList& list) { fShowingLists.push_back(&list); }

void DisplayElement::NoteNoLongerShownIn(ShowingList& list)
{
    // Takes out one note only, so a list that shows the element in two entries and drops one of
    // them is still told when the element ends. A list that was never noted changes nothing.
    const auto found = std::find(fShowingLists.begin(), fShowingLists.end(), &list);
    if (found != fShowingLists.end()) fShowingLists.erase(found);
}

bool DisplayElement::OpenResource(int32_t, int32_t) { return false; }
bool DisplayElement::OpenRange(const String& path, uint32_t, uint32_t) { return Open(path); }
bool DisplayElement::CanOpenResource() { return false; }
int32_t DisplayElement::TouchSurface() { return 0; }

bool DisplayElement::CanPlay() { return false; }
void DisplayElement::Play(int32_t) {}
void DisplayElement::Stop() {}
// A kind that can only start and stop gets pausing from these two: Pause stops it and Resume plays
// with 1, so the call does not wait for the end. A kind that must keep more than its position
// across a pause overrides both.
void DisplayElement::Pause() { Stop(); }
void DisplayElement::Resume() { Play(1); }

bool DisplayElement::OpenAndPlay(const String& path, int32_t returnAtOnce)
{
    // A failed open leaves before Play, so playing is never asked of an element that refused the
    // file.
    if (!Open(path)) return false;
    Play(returnAtOnce);
    return true;
}

void DisplayElement::Task(Milliseconds) {}
bool DisplayElement::IsPlaying() { return false; }
bool DisplayElement::IsDone() { return false; }

bool DisplayElement::TracksDirtyArea() { return false; }
void DisplayElement::InvalidateRegion(const Region&) {}
void DisplayElement::InvalidateRect(const Rect&) {}
// Goes through the virtual GetDrawBounds, so it marks what the element covers at the moment of the
// call. That is why a change needs one call before it and one after.
void DisplayElement::Invalidate() { InvalidateRect(GetDrawBounds()); }
bool DisplayElement::IsDirty() { return false; }
void DisplayElement::ClearDirty() {}
Region DisplayElement::DirtyRegion() { return Region(); }

bool DisplayElement::AddDirtyArea(RegionHolder& accumulator)
{
    // The answer tells the owner whether anything was added, so the test comes before the
    // accumulator is touched.
    if (!IsDirty()) return false;
    accumulator.GetRegion().Union(DirtyRegion());
    return true;
}

bool DisplayElement::HasTimeLine() { return false; }
// The scale agrees with the zero times answered below. Seek, GoToStart and GoToEnd build their own
// zero from TimeScale, so a kind with another scale overrides this along with its times.
int32_t DisplayElement::TimeScale() { return 1000; }
ScaledTime DisplayElement::CurrentTime() { return ScaledTime(1000, 0); }
ScaledTime DisplayElement::Duration() { return ScaledTime(1000, 0); }
void DisplayElement::SetTime(const ScaledTime&) {}

// Works in three steps: a target from origin and sign, a clamp into the range that may be played,
// and one SetTime. With a duration of 600 and the position at 500, going 250 forward from the
// current position gives 750, which is clamped to 600.
void DisplayElement::Seek(const ScaledTime& offset, int32_t origin, int32_t sign)
{
    const ScaledTime zero(static_cast<uint32_t>(TimeScale()), 0);
    ScaledTime target = zero;
    switch (origin) {
    case 0:
        // Going backward from the start has nowhere to go, so the target stays at zero. An unknown
        // origin ends there too.
        if (sign == 0) target.Assign(offset);
        break;
    case 1:
        target.Assign(CurrentTime());
        if (sign == 0) {
            target.Add(offset);
        } else if (sign == 1) {
            target.Subtract(offset);
        }
        break;
    case 2:
        target.Assign(Duration());
        // Only backward counts from the end; forward leaves the target at the duration. In a
        // duration of 600, 50 backward gives 550.
        if (sign == 1) target.Subtract(offset);
        break;
    default:
        break;
    }

    // A selection narrows the range, whatever the origin was. With 200 to 400 selected, a target
    // of 550 becomes 400 and a target of 0 becomes 200.
    if (CanSelect() && HasSelection()) {
        ScaledTime start = zero;
        ScaledTime end = zero;
        if (GetSelection(start, end)) target = ScaledTime::Clamp(target, start, end);
    } else {
        target = ScaledTime::Clamp(target, zero, Duration());
    }
    SetTime(target);
}

void DisplayElement::SeekForward(const ScaledTime& offset, int32_t origin) { Seek(offset, origin, 0); }
void DisplayElement::SeekBackward(const ScaledTime& offset, int32_t origin) { Seek(offset, origin, 1); }

void DisplayElement::GoToStart()
{
    ScaledTime position(static_cast<uint32_t>(TimeScale()), 0);
    // With a selection the start is its first time rather than zero. GetSelection writes both
    // times, so end is needed here only as a place for the second one.
    if (CanSelect() && HasSelection()) {
        ScaledTime end = position;
        GetSelection(position, end);
    }
    Seek(position, 0, 0);
}

void DisplayElement::GoToEnd()
{
    const ScaledTime zero(static_cast<uint32_t>(TimeScale()), 0);
    if (CanSelect() && HasSelection()) {
        ScaledTime start = zero;
        ScaledTime end = zero;
        GetSelection(start, end);
        Seek(end, 0, 0);
    } else {
        // Zero backward from the end is the duration itself, so Seek reads Duration and no second
        // copy of that step is needed here.
        Seek(zero, 2, 1);
    }
}

bool DisplayElement::CanStep() { return false; }
void DisplayElement::StepForward() {}
void DisplayElement::StepBackward() {}

bool DisplayElement::CanSelect() { return false; }

bool DisplayElement::GetSelection(ScaledTime& start, ScaledTime& end)
{
    // Only the counts are cleared. Whatever times the caller had put in are lost even though the
    // answer is false, so defaults must be set after the call.
    start.SetCount(0);
    end.SetCount(0);
    return false;
}

bool DisplayElement::SetSelection(const ScaledTime&, const ScaledTime&) { return false; }
bool DisplayElement::HasSelection() { return false; }
bool DisplayElement::ClearSelection() { return false; }

bool DisplayElement::CanLoop() { return false; }
void DisplayElement::SetLoopCount(int32_t) {}
void DisplayElement::LoopForever() {}
void DisplayElement::NoLoop() {}
bool DisplayElement::IsLooping() { return false; }

bool DisplayElement::CanDrawElsewhere() { return false; }
bool DisplayElement::SetTargetElement(DisplayElement*) { return false; }

bool DisplayElement::CanChangeDirection() { return false; }
int32_t DisplayElement::PlayDirection() { return 2; }
bool DisplayElement::SetPlayDirection(int32_t) { return false; }

bool DisplayElement::HasVolume() { return false; }
SoundVolume DisplayElement::GetVolume() { return SoundVolume(0); }
bool DisplayElement::SetVolume(const SoundVolume&) { return false; }
bool DisplayElement::SetSoundBalance(const SoundBalance&) { return false; }

bool DisplayElement::CanSetRate() { return false; }
BoundedValue DisplayElement::GetRate() { return BoundedValue(); }
bool DisplayElement::SetRate(const BoundedValue&) { return false; }

bool DisplayElement::HasBounds() { return false; }
Rect DisplayElement::GetBounds() { return Rect(); }
bool DisplayElement::SetBounds(const Rect&) { return false; }

// Moves the bounds to the origin and keeps their size: content at (40,30)-(60,50) covers
// (0,0)-(20,20) when drawn. The owner's position is added later, as ElementEntry::Bounds does.
Rect DisplayElement::GetDrawBounds()
{
    Rect bounds = GetBounds();
    bounds.MoveToOrigin();
    return bounds;
}

bool DisplayElement::Place(const Rect& rect) { return SetBounds(rect); }
bool DisplayElement::IsCropped() { return false; }
Rect DisplayElement::GetCropRect() { return Rect(); }
Rect DisplayElement::GetFullBounds() { return GetBounds(); }

bool DisplayElement::HasDepth() { return false; }
PixelDepth DisplayElement::GetDepth() { return PixelDepth(0); }
bool DisplayElement::SetDepth(const PixelDepth&) { return false; }

bool DisplayElement::HasSurface() { return false; }
SurfaceRef* DisplayElement::SurfaceOf() { return &EmptySurface(); }

// The reference is made on first use and then shared by the elements that have no surface. It must
// stay empty: a surface stored through it would show up in the others.
SurfaceRef& DisplayElement::EmptySurface()
{
    static SurfaceRef empty;
    return empty;
}

bool DisplayElement::HasFill() { return false; }
Paint DisplayElement::GetFill() { return Paint(); }
bool DisplayElement::SetFill(const Paint&) { return false; }

bool DisplayElement::HasDoneCallback() { return false; }
bool DisplayElement::SetDoneCallback(DoneCallback, uintptr_t) { return false; }
bool DisplayElement::ClearDoneCallback() { return false; }
bool DisplayElement::ClearDoneCallbackOf(DoneCallback, uintptr_t) { return false; }

bool DisplayElement::RenderInto(DisplayElement*, const ScaledTime&) { return false; }
bool DisplayElement::IsDeepSurface() { return false; }
bool DisplayElement::CanDraw() { return false; }
bool DisplayElement::Draw(SurfaceRef&, const Rect&, const Rect&, const RegionHolder&) { return false; }
void DisplayElement::SetActive(bool) {}

// Not virtual itself, but the three calls are, so a kind changes the outcome by overriding
// IsPlaying, Pause or Resume.
void DisplayElement::TogglePlay()
{
    if (IsPlaying()) {
        Pause();
    } else {
        Resume();
    }
}

bool DisplayElement::DrawIntoElement(DisplayElement* target, const Rect& source,
                                     const Rect& destination, const RegionHolder& clip)
{
    // Only a null target is refused here. A target without a surface hands on the shared empty
    // reference, and Draw decides what to answer.
    if (target == nullptr) return false;
    return Draw(*target->SurfaceOf(), source, destination, clip);
}

Size DisplayElement::GetSize() { return GetBounds().GetSize(); }
