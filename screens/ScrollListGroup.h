#pragma once

// A screen layer of scrolling text lists, of which one, the current list, is
// drawn whole and the others only by their frames. It routes the keyboard and
// the pointer to the current list and repeats a held scroll arrow or track:
// one scroll at the press, the first repeat 500 ms later, then a step every
// idle turn until the press ends.
// (1) The group never owns its lists.
// (2) The repeat timer's expiry only stores one atomic word; the repeat state
//     moves, and lists scroll, only in the idle turn (Tick) on the main thread.
// (3) Every change of membership or of the current list marks the areas of
//     the current list before and after it to be drawn again.

#include <atomic>
#include <cstdint>

#include "collections/MediaInstances.h"
#include "core/Milliseconds.h"
#include "core/Rect.h"
#include "core/Region.h"
#include "graphics/SurfacePeer.h"
#include "media/TextListBox.h"
#include "platform/Timer.h"

class ScrollListGroup : public SurfacePeer, public TextListBoxHost {
public:
    static constexpr uint32_t kFirstDelay = 500;
    static constexpr uint32_t kLineRepeat = 75;
    static constexpr uint32_t kPageRepeat = 125;

    // How a list is added or the cursor moved.
    enum AddMode : int32_t { kAddHead = 0, kAddTail = 1, kAddBeforeCurrent = 2, kAddAfterCurrent = 3, kAddAt = 4 };
    enum SelectMode : int32_t { kFirst = 0, kLast = 1, kPrevious = 2, kNext = 3, kIndex = 4 };

    // A null first list adds nothing.
    explicit ScrollListGroup(TextListBox* first = nullptr);
    ~ScrollListGroup() override;
    ScrollListGroup(const ScrollListGroup&) = delete;
    ScrollListGroup& operator=(const ScrollListGroup&) = delete;

    // The added list becomes current. Null lists, unknown modes and, for the
    // insertions at the cursor, a group without a current list add nothing.
    bool AddAt(TextListBox* list, int32_t mode, int32_t index = 0);
    bool AddAtHead(TextListBox* list) { return AddAt(list, kAddHead); }
    bool InsertBeforeCurrent(TextListBox* list);
    bool InsertAfterCurrent(TextListBox* list);
    // Adds the list as the last entry.
    bool AddGroup(TextListBox* list) { return AddAt(list, kAddTail); }
    // After a removal the first list is current. RemoveGroup is false when
    // the list is not in the group.
    bool RemoveGroup(TextListBox* list) { return RemoveAt(IndexOf(list)); }
    bool RemoveCurrent();
    bool RemoveAt(int32_t index);
    // 0 for an empty group, -1 without a current list; no move when already
    // there (first or previous at the first list answers 0, last or next at
    // the last answers 1, an index already current answers itself);
    // otherwise the cursor moves and the answer is nonzero.
    int32_t Select(int32_t mode, int32_t index = 0);
    int32_t SelectFirst() { return Select(kFirst); }
    int32_t SelectLast() { return Select(kLast); }
    int32_t SelectPrevious() { return Select(kPrevious); }
    int32_t SelectNext() { return Select(kNext); }

    TextListBox* CurrentList();
    // -1 for a null list, an empty group or no match.
    int32_t IndexOf(TextListBox* list);
    TextListBox* ListAt(int32_t index);
    uint32_t ListCount() const { return fLists.Count(); }
    uint32_t CurrentItemCount();
    // The current list's areas are to be drawn; false without any.
    bool InvalidateCurrent();

    // Each scrolls the current list; nothing without one.
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    void ScrollHome();
    void ScrollEnd();
    // Page up and down, end, home, up and down (virtual-key codes) scroll the
    // current list and answer 1, also without one; other keys and a release
    // answer 0.
    int32_t HandleKey(bool pressed, int32_t keyCode);

    // The pointer, for the current list: -1 without one; otherwise the
    // list's answer, which is kept as the tracking value unless it is -1.
    int32_t MouseDown(const Point& point, uintptr_t* item);
    int32_t MouseMove(const Point& point);
    int32_t MouseUp(const Point& point, uintptr_t* item);
    int32_t TrackingValue() const { return fTrackingValue; }

    // The repeat. StartRepeat, IsRepeating and StopRepeat act on the timer.
    void StartRepeat() override;
    bool IsRepeating() const override;
    void StopRepeat() override;
    // The first delay again, for the next press.
    void ResetRepeatPeriod() override;
    // The timer's expiry, as the timer thread runs it: stores the word only.
    void RepeatTimerExpired() { fRepeatDue.store(1, std::memory_order_release); }
    // The first repeat: one step of the pressed part, then the timer runs at
    // the part's repeat period (0 for a part that does not repeat).
    void BeginRepeat();
    // The timer's settings and the state back to those of a new group; a
    // running timer event goes on.
    void ResetRepeat();
    Milliseconds RepeatPeriod() const { return fRepeatTimer.Period(); }

    // The layer.
    int32_t AddDirtyRect(const Rect& rect) override;
    void ClearDirty() override;
    int32_t CollectDirty(RegionHolder& region) override;
    int32_t CollectBounds(RegionHolder& region) override;
    uint32_t ElementCount() override;
    uint32_t SizeInKilobytes() override;
    // The idle turn: a stored expiry moves the repeat state, every list takes
    // its idle step, then the repeat acts on the current list.
    void Tick(Milliseconds now) override;
    int32_t DrawAll(SurfaceRef& target, const RegionHolder& clip) override;

private:
    class RepeatTimer : public Timer {
    public:
        explicit RepeatTimer(ScrollListGroup& group);
        ~RepeatTimer() override;
        void Tick(int32_t value) override;

    private:
        ScrollListGroup& fGroup;
    };

    void AddCurrentArea();
    // The lists in order, stopping at a null one.
    template <typename Fn>
    void ForEachList(Fn fn);

    ScrollListArray fLists;
    int32_t fTrackingValue = -1;
    RegionHolder fDirty;
    std::atomic<int32_t> fRepeatDue{0};
    RepeatTimer fRepeatTimer;
};
