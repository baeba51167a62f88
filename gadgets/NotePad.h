#pragma once

// The organiser's notepad: one page per day of the story, each page listing,
// in the order of the open game's notes record, the collected notes that
// belong to its day. A day's notes are the assets of the day's interface
// item; a note is collected when its id is in the game state's notes record.
// (1) Days become readable strictly in the page order: the readable pages are
//     the first PageCount() of it, and PageCount() is at most kDayCount.
// (2) Every Init lays the page order out anew from the plain day order before
//     the story variables move its days, so that what one game set never
//     carries into the next.
// (3) The state (page order, page shown, readable pages, font, the PDA page
//     word and the picked item) lasts the run; Release puts it back to its
//     start at the end of a run. It holds nothing of a store.
// (4) The selection text and the forwarding of a day's messages belong to
//     the organiser's list view, which calls them with its queue.

#include <array>
#include <cstdint>
#include <vector>

class EventQueue;
class Font;

class NotePad {
public:
    static constexpr int32_t kDayCount = 23;
    // The interface item of each day, by day number.
    static constexpr std::array<int32_t, kDayCount> kDayItems = {
        45344, 45345, 45346, 45348, 45347, 45349, 45350, 50378, 63395, 63389, 63393, 63397,
        63399, 63401, 63403, 63405, 63409, 63411, 63413, 63415, 63417, 63419, 63421};

    // What a day offers beyond its notes: the item listing the messages it can
    // forward and the note that completes the day. The last day has none.
    struct DayRow {
        int32_t fDayItem;
        int32_t fForwardList;
        int32_t fKeyNote;
    };
    static constexpr std::array<DayRow, kDayCount - 1> kDayRows = {{
        {45344, 63620, 63249}, {45345, 63664, 63273}, {45346, 63628, 63280}, {45348, 63636, 63292},
        {45347, 63658, 63290}, {45349, 63638, 63300}, {45350, 63634, 63312}, {50378, 63656, 63324},
        {63395, 63622, 63332}, {63389, 63632, 63336}, {63393, 63614, 63338}, {63397, 63660, 63340},
        {63399, 63618, 63346}, {63401, 63626, 63348}, {63403, 63646, 63352}, {63405, 63642, 63354},
        {63409, 63654, 63358}, {63411, 63598, 63362}, {63413, 63620, 63364}, {63415, 63648, 63366},
        {63417, 63650, 63370}, {63419, 63644, 63379},
    }};
    // The third page needs these two as well as its day's key note.
    static constexpr int32_t kThirdPage = 2;
    static constexpr std::array<int32_t, 2> kThirdPageKeyNotes = {63282, 63284};

    // The item cleared when the notepad opens (its area holds the page's
    // list), the object showing the page number, the item shown while the
    // page's key notes are collected, and the object showing a picked
    // entry's picture.
    static constexpr int32_t kListItem = 51444;
    static constexpr int32_t kPageNumberObject = 67486;
    static constexpr int32_t kKeyNoteItem = 63423;
    static constexpr int32_t kPictureObject = 40873;
    static constexpr int32_t kPlainPicture = 67431;

    // The story variables that move days in the page order.
    static constexpr int32_t kFiveToEightVariable = 5330;
    static constexpr int32_t kFiveToSevenVariable = 5329;
    static constexpr int32_t kFiveAndSixVariable = 5328;
    static constexpr int32_t kThirteenAndFourteenVariable = 5325;
    // The Boolean that the entries 45290 and the second message of the
    // forward list 63664 ask.
    static constexpr int32_t kCookVariable = 1980;

    static constexpr int32_t kForward = 0;
    static constexpr int32_t kBackward = 1;

    // Lays the page order out, shows the page and counts the readable pages.
    static void Init(EventQueue& queue);
    // Turns a page forward (kForward) or back (kBackward) within the readable
    // pages, and shows the page number again in every case.
    static void FlipDay(int32_t direction);
    // Collects the note; it makes the first unreadable day readable when it
    // is one of that day's notes.
    static void EnableNote(int32_t noteId);
    // Collects every note of every day, in day order; all pages are readable
    // afterwards.
    static void EnableAllNotes();
    // Fills the main scrolling list with the page shown.
    static void FillPage();
    // Shows the key-note item while the page's key notes are collected.
    static void UpdateKeyNoteItem();

    // What the list view shows for its entry picked on the page shown.
    static void ShowSelectionText(int32_t entryAssetId, EventQueue* queue);
    // Adds the messages of the page's forward list at the recipients' indexes
    // to the pending e-mail; an index that lists no message adds nothing.
    static void ForwardDayMessages(const std::vector<int32_t>& recipientIndexes, EventQueue* queue);

    // The item last picked on a PDA screen; it also becomes the PDA page word.
    static void SetPickedItem(int32_t itemId);
    static int32_t GetPickedItem();
    // The day item of the page last filled, or the item last picked.
    static int32_t PdaPageWord();

    // The end of a run: the font goes and the state is as at the start.
    static void Release();

    // What the notepad holds, for its callers' checks.
    static int32_t CurrentPage();
    static int32_t PageCount();
    static const std::array<int32_t, kDayCount>& DayOrder();
    static const Font& NoteFont();

private:
    struct State;
    static State& Pad();
};
