/*
 * Holds pointers to several text lists, one of them current, and acts as a single display layer
 * for them. Keys, scrolling and the mouse go to the current list alone, while ticks and the
 * collecting of areas run over the lists together. A change of members or of the current list adds
 * the current list's area to fDirty before and after, and CollectDirty passes that on until
 * ClearDirty empties it. The tracking value links a mouse press to the moves that follow it.
 * Repeating a held scroll part is driven from Tick, through a due flag and a repeat mode.
 */
#include "screens/ScrollListGroup.h"

#include "core/DebugCheck.h"
#include "host/VirtualKeys.h"
#include "media/DisplayElement.h"

namespace {

// One step of the pressed part; the thumb and elsewhere do nothing.
void StepPressedPart(TextListBox& list)
{
    switch (list.PressedPart()) {
        case TextListBox::kUpArrow: list.LineUp(); break;
        case TextListBox::kDownArrow: list.LineDown(); break;
        case TextListBox::kTrackAbove: list.PageUp(); break;
        case TextListBox::kTrackBelow: list.PageDown(); break;
        default: break;
    }
}

}  // namespace

ScrollListGroup::RepeatTimer::RepeatTimer(ScrollListGroup& group)
    : Timer(Milliseconds(kFirstDelay), true), fGroup(group)
{
    SetResolution(Milliseconds(kLineRepeat));
}

// Killed here, while Tick is still this class's: the base destructor's kill
// would come too late for an expiry under way.
ScrollListGroup::RepeatTimer::~RepeatTimer() { Kill(); }

void ScrollListGroup::RepeatTimer::Tick(int32_t) { fGroup.RepeatTimerExpired(); }

// Goes through AddAt, so a null first list simply leaves the group empty.
ScrollListGroup::ScrollListGroup(TextListBox* first) : fRepeatTimer(*this) { AddAt(first, kAddHead); }

// The timer calls back into this group, so it is stopped before any member is destroyed.
ScrollListGroup::~ScrollListGroup() { fRepeatTimer.Kill(); }

template <typename Fn>
void ScrollListGroup::ForEachList(Fn fn)
{
    for (uint32_t i = 0; i < fLists.Count(); ++i) {
        TextListBox* const* list = fLists.At(static_cast<int32_t>(i));
        // A null entry ends the walk, so lists behind it would not be visited.
        if (list == nullptr || *list == nullptr) return;
        fn(**list);
    }
}

void ScrollListGroup::AddCurrentArea()
{
    if (TextListBox* current = CurrentList()) current->AddContentTo(fDirty);
}

bool ScrollListGroup::AddAt(TextListBox* list, int32_t mode, int32_t index)
{
    if (list == nullptr) return false;
    // Adding can change which list is current, so the area is taken both before and after, and
    // both the old and the new list are redrawn.
    AddCurrentArea();
    bool added = false;
    switch (mode) {
        case kAddHead: added = fLists.AddHead(list); break;
        case kAddTail: added = fLists.AddTail(list); break;
        case kAddBeforeCurrent: added = fLists.InsertBeforeCurrent(list); break;
        case kAddAfterCurrent: added = fLists.InsertAfterCurrent(list); break;
        case kAddAt: added = fLists.InsertAt(index, list); break;
        default: return false;
    }
    // The tracking value belongs to a press in the former arrangement; -1 means nothing is
    // tracked.
    if (added) fTrackingValue = -1;
    AddCurrentArea();
    return added;
}

bool ScrollListGroup::InsertBeforeCurrent(TextListBox* list)
{
    // The position is relative to the current list, so without one the call is refused and not
    // turned into a plain add.
    return CurrentList() != nullptr && AddAt(list, kAddBeforeCurrent);
}

bool ScrollListGroup::InsertAfterCurrent(TextListBox* list)
{
    return CurrentList() != nullptr && AddAt(list, kAddAfterCurrent);
}

bool ScrollListGroup::RemoveCurrent()
{
    if (!fLists.HasCurrent()) return false;
    AddCurrentArea();
    if (!fLists.RemoveCurrent()) return false;
    // The first list becomes current after a removal, whichever was current before.
    fLists.ToFirst();
    fTrackingValue = -1;
    AddCurrentArea();
    return true;
}

bool ScrollListGroup::RemoveAt(int32_t index)
{
    // The sign is tested first, since a negative index would turn into a huge number in the
    // unsigned comparison.
    if (index < 0 || static_cast<uint32_t>(index) >= fLists.Count()) return false;
    AddCurrentArea();
    if (!fLists.RemoveAtIndex(index)) return false;
    // With index 2 current out of three lists, removing index 0 leaves the new index 0 current,
    // not the list that was showing.
    fLists.ToFirst();
    fTrackingValue = -1;
    AddCurrentArea();
    return true;
}

// The answer is 1 after a change and -1 without a current list. When there is nowhere to go it
// tells the end: 1 at the last list, 0 at the first or in an empty group. Choosing the current
// index again returns that index, so with index 2 current, kIndex with 2 gives 2.
int32_t ScrollListGroup::Select(int32_t mode, int32_t index)
{
    if (fLists.IsEmpty()) return 0;
    if (!fLists.HasCurrent()) return -1;
    const int32_t current = fLists.CurrentIndex();
    const int32_t last = static_cast<int32_t>(fLists.Count()) - 1;
    if ((mode == kLast || mode == kNext) && current == last) return 1;
    if ((mode == kFirst || mode == kPrevious) && current == 0) return 0;
    if (mode == kIndex && current == index) return index;
    if (mode < kFirst || mode > kIndex) return 0;
    // Reached only when a move is due, so the early returns above cause no redraw and keep the
    // tracking value.
    AddCurrentArea();
    switch (mode) {
        case kFirst: fLists.ToFirst(); break;
        case kLast: fLists.ToLast(); break;
        case kPrevious: fLists.ToPrevious(); break;
        case kNext: fLists.ToNext(); break;
        default: fLists.ToIndex(index); break;
    }
    AddCurrentArea();
    fTrackingValue = -1;
    return 1;
}

TextListBox* ScrollListGroup::CurrentList()
{
    // The container gives a pointer to its slot, which is null when there is no current entry.
    TextListBox* const* list = fLists.CurrentValue();
    return list != nullptr ? *list : nullptr;
}

int32_t ScrollListGroup::IndexOf(TextListBox* list)
{
    if (list == nullptr) return -1;
    for (uint32_t i = 0; i < fLists.Count(); ++i) {
        TextListBox* const* at = fLists.At(static_cast<int32_t>(i));
        if (at != nullptr && *at == list) return static_cast<int32_t>(i);
    }
    return -1;
}

TextListBox* ScrollListGroup::ListAt(int32_t index)
{
    // An index out of range counts as a caller's mistake here, unlike in RemoveAt, which just
    // answers false.
    if (KESTRO_NEVER(index < 0 || static_cast<uint32_t>(index) >= fLists.Count())) return nullptr;
    TextListBox* const* list = fLists.At(index);
    return list != nullptr ? *list : nullptr;
}

uint32_t ScrollListGroup::CurrentItemCount()
{
    TextListBox* current = CurrentList();
    return current != nullptr ? current->LineCount() : 0;
}

bool ScrollListGroup::InvalidateCurrent()
{
    TextListBox* current = CurrentList();
    return current != nullptr && current->AddContentTo(fDirty);
}

void ScrollListGroup::LineUp()
{
    if (TextListBox* current = CurrentList()) current->LineUp();
}

void ScrollListGroup::LineDown()
{
    if (TextListBox* current = CurrentList()) current->LineDown();
}

void ScrollListGroup::PageUp()
{
    if (TextListBox* current = CurrentList()) current->PageUp();
}

void ScrollListGroup::PageDown()
{
    if (TextListBox* current = CurrentList()) current->PageDown();
}

void ScrollListGroup::ScrollHome()
{
    if (TextListBox* current = CurrentList()) current->ScrollToTop();
}

void ScrollListGroup::ScrollEnd()
{
    if (TextListBox* current = CurrentList()) current->ScrollToEnd();
}

int32_t ScrollListGroup::HandleKey(bool pressed, int32_t keyCode)
{
    // Only presses are handled. A known key answers 1 even when no list is current and nothing
    // scrolls.
    if (!pressed) return 0;
    switch (keyCode) {
        case kestro::host::vk::kPrior: PageUp(); return 1;
        case kestro::host::vk::kNext: PageDown(); return 1;
        case kestro::host::vk::kEnd: ScrollEnd(); return 1;
        case kestro::host::vk::kHome: ScrollHome(); return 1;
        case kestro::host::vk::kUp: LineUp(); return 1;
        case kestro::host::vk::kDown: LineDown(); return 1;
        default: return 0;
    }
}

int32_t ScrollListGroup::MouseDown(const Point& point, uintptr_t* item)
{
    TextListBox* current = CurrentList();
    if (current == nullptr) return -1;
    const int32_t answer = current->MouseDown(point, *this, item);
    // An answer of -1 leaves the tracking value as it was; any other is kept and handed to the
    // list again by MouseMove.
    if (answer != -1) fTrackingValue = answer;
    return answer;
}

int32_t ScrollListGroup::MouseMove(const Point& point)
{
    TextListBox* current = CurrentList();
    if (current == nullptr) return -1;
    const int32_t answer = current->MouseMove(point, *this, fTrackingValue);
    if (answer != -1) fTrackingValue = answer;
    return answer;
}

int32_t ScrollListGroup::MouseUp(const Point& point, uintptr_t* item)
{
    TextListBox* current = CurrentList();
    if (current == nullptr) return -1;
    const int32_t answer = current->MouseUp(point, *this, item);
    if (answer != -1) fTrackingValue = answer;
    return answer;
}

void ScrollListGroup::StartRepeat()
{
    // Cleared before the start so that Tick does not act on an expiry from an earlier run.
    fRepeatDue.store(0, std::memory_order_relaxed);
    fRepeatTimer.Start();
}

bool ScrollListGroup::IsRepeating() const { return fRepeatTimer.IsRunning(); }

void ScrollListGroup::StopRepeat()
{
    SetRepeatMode(0);
    fRepeatTimer.Kill();
    // Cleared after the timer is killed, so that an expiry from just before leaves nothing for the
    // next Tick.
    fRepeatDue.store(0, std::memory_order_relaxed);
}

void ScrollListGroup::ResetRepeatPeriod() { fRepeatTimer.SetPeriod(Milliseconds(kFirstDelay)); }

// Makes the first step at once, then sets the timer going at the pace of the part that is pressed.
void ScrollListGroup::BeginRepeat()
{
    TextListBox* current = CurrentList();
    if (current == nullptr) return;
    StepPressedPart(*current);
    // The list and its pressed part are read again after the step, so the period fits the state
    // the step left behind.
    current = CurrentList();
    if (current == nullptr) return;
    // Arrows repeat at kLineRepeat and the track at kPageRepeat; for any other part the period
    // stays 0.
    uint32_t period = 0;
    switch (current->PressedPart()) {
        case TextListBox::kUpArrow:
        case TextListBox::kDownArrow: period = kLineRepeat; break;
        case TextListBox::kTrackAbove:
        case TextListBox::kTrackBelow: period = kPageRepeat; break;
        default: break;
    }
    fRepeatTimer.SetPeriod(Milliseconds(period));
    // Killing and starting again makes the running timer count from now with the new period.
    fRepeatTimer.Kill();
    fRepeatTimer.Start();
    // Tick calls BeginRepeat only in mode 1, so mode 2 keeps it from starting over on each tick.
    SetRepeatMode(2);
}

void ScrollListGroup::ResetRepeat()
{
    // Puts back the first delay and forgets the tracked part, but does not stop a running timer;
    // StopRepeat does that.
    fTrackingValue = -1;
    fRepeatTimer.SetPeriod(Milliseconds(kFirstDelay));
    fRepeatTimer.SetResolution(Milliseconds(kLineRepeat));
    SetRepeatMode(0);
}

int32_t ScrollListGroup::AddDirtyRect(const Rect& rect)
{
    // An empty rectangle is dropped, yet the answer is still 1.
    if (!rect.IsEmpty()) fDirty += rect;
    return 1;
}

void ScrollListGroup::ClearDirty()
{
    ForEachList([](TextListBox& list) { list.ClearDirty(); });
    fDirty.MakeEmpty();
}

int32_t ScrollListGroup::CollectDirty(RegionHolder& region)
{
    bool added = false;
    if (!fDirty.CoversNothing()) {
        region += fDirty;
        added = true;
    }
    // The call stands before the "or" on purpose: with added first, the lists after the first hit
    // would be skipped and their dirty areas lost.
    ForEachList([&](TextListBox& list) { added = list.AddDirtyTo(region) || added; });
    return added ? 1 : 0;
}

int32_t ScrollListGroup::CollectBounds(RegionHolder& region)
{
    bool added = false;
    // Takes in the lists that are not current too, with the same order of call and flag as in
    // CollectDirty.
    ForEachList([&](TextListBox& list) { added = list.AddContentTo(region) || added; });
    return added ? 1 : 0;
}

uint32_t ScrollListGroup::ElementCount()
{
    uint32_t count = 0;
    // Each line counts as one element and so does a background. Two lists of 5 and 3 lines, both
    // with backgrounds, give 10.
    ForEachList([&](TextListBox& list) {
        count += list.LineCount();
        if (list.Background().fElement != nullptr) ++count;
    });
    return count;
}

uint32_t ScrollListGroup::SizeInKilobytes()
{
    uint32_t total = 0;
    ForEachList([&](TextListBox& list) {
        const int32_t size = list.SizeInKilobytes();
        // A negative size is left out, as the cast would turn it into a huge total.
        if (size > 0) total += static_cast<uint32_t>(size);
    });
    return total;
}

void ScrollListGroup::Tick(Milliseconds)
{
    // The exchange reads and clears the flag in one step, so an expiry is acted on once even if
    // the timer sets the flag again meanwhile.
    if (fRepeatDue.exchange(0, std::memory_order_acquire) != 0) RepeatTimerFired();
    ForEachList([](TextListBox& list) { list.Tick(); });
    // In mode 1 the repeat begins on this tick; in other modes the current list gets its idle
    // step.
    if (RepeatMode() == 1) {
        BeginRepeat();
    } else if (TextListBox* current = CurrentList()) {
        IdleStep(*current);
    }
}

int32_t ScrollListGroup::DrawAll(SurfaceRef& target, const RegionHolder& clip)
{
    TextListBox* current = CurrentList();
    if (current == nullptr) return 1;
    // The other lists show only their backgrounds, drawn first so that the current list lies on
    // top of them.
    ForEachList([&](TextListBox& list) {
        if (&list != current) list.Background().Draw(target, clip);
    });
    current->Draw(target, clip);
    return 1;
}
