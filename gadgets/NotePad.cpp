// The organiser's notepad: its pages, the readable days, the key-note item,
// the selection text and the forwarding of a day's messages.
#include "gadgets/NotePad.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVGameState.h"
#include "content/KVInterfaceItem.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVVariable.h"
#include "core/Color.h"
#include "core/Font.h"
#include "core/ObjectRef.h"
#include "core/String.h"
#include "media/TextListBox.h"
#include "runtime/ActionRunner.h"
#include "runtime/GameStateHolder.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/TextEntry.h"
#include "runtime/Triggers.h"
#include "screens/EventQueue.h"

namespace {

constexpr int32_t kNoteFontSize = 12;

// A picked entry's picture and readout text on one page.
struct EntryTexts {
    // The zero-based position of the page in the notepad, compared with fCurrentPage. It is not a
    // day index, which can differ once Init has reordered the days.
    int32_t fPage;
    int32_t fEntry;
    int32_t fPicture;
    int32_t fText;
};
// Entry 45298 stands on several pages and page 6 has two rows, so neither number is enough alone:
// a row is chosen by page and entry together. The pairs are unique, so the order of the rows does
// not affect the result.
constexpr std::array<EntryTexts, 7> kEntryTexts = {{
    {5, 45298, 67075, 61766},
    {6, 45300, 67083, 61770},
    {6, 45298, 67077, 61767},
    {10, 45284, 67085, 61771},
    {16, 45298, 67091, 61774},
    {19, 45298, 67087, 61772},
    {21, 45298, 67089, 61773},
}};
// The second page's entry 45290 while the Cook variable is clear.
constexpr int32_t kCookPage = 1;
constexpr int32_t kCookEntry = 45290;
constexpr int32_t kCookPicture = 67073;
constexpr int32_t kCookText = 61776;
// The fifth page's entry 45298: one text before note 63288 is collected and
// another after.
constexpr int32_t kFifthPage = 4;
constexpr int32_t kFifthPageEntry = 45298;
constexpr int32_t kFifthPagePicture = 67079;
constexpr int32_t kFifthPageNote = 63288;
constexpr int32_t kFifthPageTextBefore = 61768;
constexpr int32_t kFifthPageTextAfter = 61769;
// The second message of this forward list goes out only while the Cook
// variable is clear, with its action list and one more message.
constexpr int32_t kCookForwardList = 63664;
constexpr int32_t kCookForwardIndex = 1;
constexpr int32_t kCookForwardTrigger = 44089;
constexpr int32_t kCookForwardActionList = 44085;
constexpr int32_t kCookForwardExtra = 64526;

// Builds the identity order, in which position 5 holds day 5. Init starts from it each time, so
// that its rotations are not applied on top of earlier ones.
std::array<int32_t, NotePad::kDayCount> PlainDayOrder()
{
    std::array<int32_t, NotePad::kDayCount> order{};
    for (int32_t day = 0; day < NotePad::kDayCount; ++day) order[static_cast<size_t>(day)] = day;
    return order;
}

Color NoteColour() { return Color::FromStandard(Color::kBlack); }

ObjectRef<KVVariable> Variable(int32_t id) { return FindContent<KVVariable>(id); }

// The ids of the collected notes in their record's order; none without a
// game state or its notes record.
std::optional<std::vector<int32_t>> CollectedNotes()
{
    // An absent record and an empty one give different answers. With nullopt, Init keeps the page
    // count it had; with an empty list it counts the readable days afresh and finds none.
    GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    KVGameState* const state = holder != nullptr ? holder->Definition() : nullptr;
    if (state == nullptr) return std::nullopt;
    ObjectRef<KVPDANotes> notes = state->GetPDANotes();
    if (notes.IsNull()) return std::nullopt;
    std::vector<int32_t> ids;
    IdList& items = notes->Items();
    for (Position p = items.FirstPosition(); p != items.EndPosition(); p = items.NextPosition(p)) {
        ids.push_back(*items.RefAtPosition(p));
    }
    return ids;
}

bool IsCollected(const std::vector<int32_t>& notes, int32_t noteId)
{
    return std::find(notes.begin(), notes.end(), noteId) != notes.end();
}

// The ids in the asset list of the day's item; none when the item or its
// list is missing.
std::optional<std::vector<int32_t>> DayNotes(int32_t day)
{
    // The range test must precede the lookup, because the day indexes kDayItems directly.
    if (day < 0 || day >= NotePad::kDayCount) return std::nullopt;
    ObjectRef<KVInterfaceItem> item = FindContent<KVInterfaceItem>(NotePad::kDayItems[static_cast<size_t>(day)]);
    if (item.IsNull()) return std::nullopt;
    ObjectRef<KVAssetRefList> list = item->GetAssetRefList();
    if (list.IsNull()) return std::nullopt;
    std::vector<int32_t> ids;
    list->Items().CollectIds(ids);
    return ids;
}

// Finds the table row by day index, not by page position, so callers translate through fDayOrder
// first. The pointer refers to the constant table and is not to be freed.
const NotePad::DayRow* RowOf(int32_t day)
{
    if (day < 0 || day >= static_cast<int32_t>(NotePad::kDayRows.size())) return nullptr;
    return &NotePad::kDayRows[static_cast<size_t>(day)];
}

void PostEnable(int32_t itemId, bool flag)
{
    // The change goes to the context's run queue and not to a queue of the caller's. Without a run
    // queue it is dropped.
    if (EventQueue* const run = CurrentRuntimeContext().fRunQueue) PostInterfaceItemEnable(itemId, flag, *run);
}

void ShowEntry(int32_t picture, int32_t text, EventQueue& queue)
{
    ShowAssetInNamedObject(NotePad::kPictureObject, picture, queue, NoteColour(), NotePad::NoteFont(), 0, 1, 0);
    // A text of 0 means that the entry has a picture only, and the scroll panel keeps what it
    // shows.
    if (text != 0) ShowAssetTextInScrollPanel(text, queue, NoteColour(), NotePad::NoteFont());
}

}  // namespace

struct NotePad::State {
    // Maps a page position to a day index. Code that starts from a page must go through it to
    // reach kDayItems or kDayRows.
    std::array<int32_t, kDayCount> fDayOrder = PlainDayOrder();
    // Zero-based; the page number on screen is this plus one.
    int32_t fCurrentPage = 0;
    // The first fPageCount positions of fDayOrder are readable, so the same number is also the
    // position of the next day to unlock. It can be 0 when Init finds the first day's content
    // missing.
    int32_t fPageCount = 1;
    std::unique_ptr<Font> fNoteFont;
    int32_t fPickedItem = 0;
    // Decides which day ForwardDayMessages works on. FillPage and SetPickedItem both write it, and
    // the later call wins.
    int32_t fPdaPageWord = 0;
};

NotePad::State& NotePad::Pad()
{
    static State pad;
    return pad;
}

const Font& NotePad::NoteFont()
{
    State& pad = Pad();
    if (pad.fNoteFont == nullptr) {
        pad.fNoteFont = std::make_unique<Font>();
        pad.fNoteFont->SetKind(Font::kCourierNewKind, kNoteFontSize, false, false, 0);
    }
    return *pad.fNoteFont;
}

void NotePad::Init(EventQueue& queue)
{
    ObjectRef<KVVariable> fiveAndSix = Variable(kFiveAndSixVariable);
    ObjectRef<KVVariable> fiveToSeven = Variable(kFiveToSevenVariable);
    ObjectRef<KVVariable> fiveToEight = Variable(kFiveToEightVariable);
    ObjectRef<KVVariable> thirteenAndFourteen = Variable(kThirteenAndFourteenVariable);
    // All four variables are needed before anything changes. If one is missing, the order, page
    // count and display stay as they were.
    if (fiveAndSix.IsNull() || fiveToSeven.IsNull() || fiveToEight.IsNull() || thirteenAndFourteen.IsNull()) return;

    State& pad = Pad();
    pad.fDayOrder = PlainDayOrder();
    auto& order = pad.fDayOrder;
    // The widest reordering is tested first and at most one of the three applies. Positions 5 to 8
    // hold 5, 6, 7, 8 and become 6, 7, 8, 5 here; the next case turns 5, 6, 7 into 6, 7, 5, and
    // the last turns 5, 6 into 6, 5.
    if (fiveToEight->GetBoolean() != 0) {
        std::rotate(order.begin() + 5, order.begin() + 6, order.begin() + 9);
    } else if (fiveToSeven->GetBoolean() != 0) {
        std::rotate(order.begin() + 5, order.begin() + 6, order.begin() + 8);
    } else if (fiveAndSix->GetBoolean() != 0) {
        std::swap(order[5], order[6]);
    }
    // Independent of the choice above, since it touches only positions 13 and 14.
    if (thirteenAndFourteen->GetBoolean() != 0) std::swap(order[13], order[14]);

    // The readable pages are counted before the page shows, so that a game
    // with fewer readable days than the one before opens on its own last
    // readable page, not on a day the player has not reached.
    bool dayMissing = false;
    const std::optional<std::vector<int32_t>> notes = CollectedNotes();
    if (notes.has_value()) {
        // Counts the unbroken run of readable days from the first position. If the days at
        // positions 0, 1 and 3 have collected notes but position 2 has none, the count is 2 and
        // position 3 stays out of reach.
        pad.fPageCount = 0;
        for (const int32_t day : order) {
            const std::optional<std::vector<int32_t>> dayNotes = DayNotes(day);
            // A day the content lacks ends the count as it stands.
            if (!dayNotes.has_value()) {
                dayMissing = true;
                break;
            }
            const bool readable = std::any_of(dayNotes->begin(), dayNotes->end(),
                                              [&](int32_t note) { return IsCollected(*notes, note); });
            if (!readable) break;
            ++pad.fPageCount;
        }
    }
    // With no readable day, the first page still opens. A count of 0 caused by missing content is
    // kept apart from that case and stays 0.
    if (pad.fPageCount == 0 && !dayMissing) pad.fPageCount = 1;
    // For example, page position 6 with three readable pages becomes 2. The test for a positive
    // count keeps the position from becoming -1, which would index outside fDayOrder.
    if (pad.fPageCount > 0 && pad.fCurrentPage >= pad.fPageCount) pad.fCurrentPage = pad.fPageCount - 1;

    ShowAssetTextInItemArea(kListItem, 0, queue, NoteColour(), NoteFont());
    // This and the two updates after it read fCurrentPage, so they must follow the clamp.
    FillPage();
    UpdateKeyNoteItem();
    if (EventQueue* const run = CurrentRuntimeContext().fRunQueue) {
        ShowAssetInObject(kPageNumberObject, String::FromULong(static_cast<uint32_t>(pad.fCurrentPage + 1)), *run,
                          NoteColour(), NoteFont(), 0, 1, 0);
    }
}

void NotePad::FlipDay(int32_t direction)
{
    State& pad = Pad();
    bool changed = false;
    // The upper limit is the readable count, not kDayCount, so flipping forward stops at the last
    // readable page. At either end the position stays, yet the page number and key-note item are
    // still refreshed.
    if (direction == kForward && pad.fCurrentPage < pad.fPageCount - 1) {
        ++pad.fCurrentPage;
        changed = true;
    } else if (direction == kBackward && pad.fCurrentPage > 0) {
        --pad.fCurrentPage;
        changed = true;
    }
    const RuntimeContext& context = CurrentRuntimeContext();
    EventQueue* const run = context.fRunQueue;
    if (changed) {
        RuntimeObject* const readout =
            context.fRuntimeObjects != nullptr ? context.fRuntimeObjects->FirstOfKind32() : nullptr;
        // The readout gets show state 0 before the refill and 1 after it, and only when the page
        // changed. Without a readout or a run queue the list is refilled all the same.
        if (readout != nullptr && run != nullptr) run->PostShowState(0, readout);
        FillPage();
        if (readout != nullptr && run != nullptr) run->PostShowState(1, readout);
    }
    if (run != nullptr) {
        ShowAssetInObject(kPageNumberObject, String::FromULong(static_cast<uint32_t>(pad.fCurrentPage + 1)), *run,
                          NoteColour(), NoteFont(), 0, 1, 0);
    }
    UpdateKeyNoteItem();
}

void NotePad::FillPage()
{
    State& pad = Pad();
    TextListBox* const list = MainScrollList();
    if (list == nullptr) return;
    // Clearing comes before the lookups, so a day or notes record that cannot be found leaves an
    // empty list and not the former page's lines. In that case fPdaPageWord also keeps its old
    // value.
    list->DeleteAll();
    list->SetFont(NoteFont());
    const int32_t day = pad.fDayOrder[static_cast<size_t>(pad.fCurrentPage)];
    const std::optional<std::vector<int32_t>> dayNotes = DayNotes(day);
    const std::optional<std::vector<int32_t>> notes = CollectedNotes();
    if (!dayNotes.has_value() || !notes.has_value()) return;
    pad.fPdaPageWord = kDayItems[static_cast<size_t>(day)];
    // Walking the collected notes, not the day's list, puts the lines in the record's order: with
    // notes 30, 10 collected and a day listing 10, 20, 30, the page shows 30 and then 10.
    for (const int32_t note : *notes) {
        if (!IsCollected(*dayNotes, note)) continue;
        // The list takes a note once: a note collected twice shows once.
        list->AppendLine(AssetTextOrSpace(note), static_cast<uintptr_t>(static_cast<uint32_t>(note)));
    }
}

void NotePad::UpdateKeyNoteItem()
{
    State& pad = Pad();
    // Starts false, so without a notes record or a table row the item is disabled, not left in its
    // former state.
    bool flag = false;
    const std::optional<std::vector<int32_t>> notes = CollectedNotes();
    const DayRow* const row = RowOf(pad.fDayOrder[static_cast<size_t>(pad.fCurrentPage)]);
    if (notes.has_value() && row != nullptr) {
        flag = IsCollected(*notes, row->fKeyNote);
        // This page is recognised by its position. It needs the row's key note and all the notes
        // of kThirdPageKeyNotes; a single missing one clears the flag.
        if (pad.fCurrentPage == kThirdPage) {
            for (const int32_t note : kThirdPageKeyNotes) flag = flag && IsCollected(*notes, note);
        }
    }
    PostEnable(kKeyNoteItem, flag);
}

void NotePad::EnableNote(int32_t noteId)
{
    State& pad = Pad();
    // The note is recorded before the page checks, so it is collected even when it unlocks
    // nothing.
    if (GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder) holder->AddPDANote(noteId);
    // With all pages readable there is no next day, and the lookup below would run past the end of
    // fDayOrder.
    if (pad.fPageCount >= kDayCount) return;
    std::vector<ObjectRef<KVAssetRef>> assets;
    // Only the next locked day is examined. With four readable pages that is position 4; a note
    // belonging to position 6 is collected but opens no page now, and one call opens at most one
    // page. Init's recount can later take in several days.
    CollectItemAssets(assets, kDayItems[static_cast<size_t>(pad.fDayOrder[static_cast<size_t>(pad.fPageCount)])]);
    for (const ObjectRef<KVAssetRef>& asset : assets) {
        // A day that lists the note twice still makes one page readable.
        if (!asset.IsNull() && asset->fID == noteId) {
            ++pad.fPageCount;
            break;
        }
    }
}

void NotePad::EnableAllNotes()
{
    State& pad = Pad();
    GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    for (const int32_t day : pad.fDayOrder) {
        const std::optional<std::vector<int32_t>> dayNotes = DayNotes(day);
        // A missing day stops the whole run before the count is raised. Notes already added for
        // the earlier days remain collected.
        if (!dayNotes.has_value()) return;
        for (const int32_t note : *dayNotes) {
            // A member whose asset is gone ends the day's list.
            if (FindContent<KVAssetRef>(note).IsNull()) break;
            if (holder != nullptr) holder->AddPDANote(note);
        }
    }
    pad.fPageCount = kDayCount;
}

void NotePad::ShowSelectionText(int32_t entryAssetId, EventQueue* queue)
{
    if (queue == nullptr) return;
    // The choice below depends on the page position as well as the entry, because the same entry
    // id can stand for different texts on different pages.
    const int32_t page = Pad().fCurrentPage;
    bool handled = false;
    // This branch takes the whole page, so its other entries do not reach the table and end in the
    // plain display, as does the Cook entry once the variable is set.
    if (page == kCookPage) {
        if (entryAssetId == kCookEntry) {
            ObjectRef<KVVariable> cook = Variable(kCookVariable);
            // Leaves at once: nothing is shown, and the flag and counter further down are not
            // touched.
            if (cook.IsNull()) return;
            if (cook->GetBoolean() == 0) {
                ShowEntry(kCookPicture, kCookText, *queue);
                handled = true;
            }
        }
    } else if (page == kFifthPage && entryAssetId == kFifthPageEntry) {
        const std::optional<std::vector<int32_t>> notes = CollectedNotes();
        // Without a notes record the note counts as not collected, so the earlier text is shown.
        const bool after = notes.has_value() && IsCollected(*notes, kFifthPageNote);
        ShowEntry(kFifthPagePicture, after ? kFifthPageTextAfter : kFifthPageTextBefore, *queue);
        handled = true;
    } else {
        for (const EntryTexts& row : kEntryTexts) {
            if (row.fPage != page || row.fEntry != entryAssetId) continue;
            ShowEntry(row.fPicture, row.fText, *queue);
            handled = true;
            break;
        }
    }
    // Runs whether or not a text was shown. The counter steps for this entry on any page, while
    // the flag is set only on the Cook page.
    if (entryAssetId == kCookEntry) {
        RegisteredVariables& registered = TheRegisteredVariables();
        if (page == kCookPage) {
            if (KVVariable* const flag = registered.Get(RegisteredVariables::kCookEmail + 1)) {
                if (flag->GetBoolean() != 1) flag->SetBoolean(1);
            }
        }
        if (KVVariable* const counter = registered.Get(RegisteredVariables::kCookEmail)) counter->Increment(nullptr);
    }
    if (!handled) {
        // An entry without a text of its own gets the plain picture. As ShowEntry is given no
        // text, FillPage puts the day's notes back in the list, and this also points fPdaPageWord
        // at the current page's day again when that day and the notes can be read.
        ShowEntry(kPlainPicture, 0, *queue);
        FillPage();
    }
}

void NotePad::ForwardDayMessages(const std::vector<int32_t>& recipientIndexes, EventQueue* queue)
{
    if (queue == nullptr) return;
    const State& pad = Pad();
    int32_t forwardList = 0;
    // Looks for the row whose day item equals fPdaPageWord. Any other id, such as a picked item
    // that is no day item, leaves forwardList at 0 and nothing is sent.
    for (size_t position = 0; position < kDayRows.size(); ++position) {
        const DayRow* const row = RowOf(pad.fDayOrder[position]);
        if (row != nullptr && row->fDayItem == pad.fPdaPageWord) {
            forwardList = row->fForwardList;
            break;
        }
    }
    if (forwardList == 0) return;
    GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    std::vector<ObjectRef<KVAssetRef>> messages;
    CollectItemAssets(messages, forwardList);
    // Recipient indexes are used as positions in the message list, so one outside it is skipped
    // without stopping the others.
    const auto addMessage = [&](int32_t index) {
        if (holder == nullptr || index < 0 || static_cast<size_t>(index) >= messages.size()) return;
        holder->AddEmailPendingObject(messages[static_cast<size_t>(index)].Get());
    };
    for (const int32_t index : recipientIndexes) {
        if (forwardList == kCookForwardList && index == kCookForwardIndex) {
            ObjectRef<KVVariable> cook = Variable(kCookVariable);
            // A missing variable ends the whole loop, while a set one skips just this message. For
            // recipients 0, 1, 2 the first case queues message 0 alone and the second queues 0 and
            // 2.
            if (cook.IsNull()) break;
            if (cook->GetBoolean() != 0) continue;
            RunActionList(kCookForwardTrigger, kCookForwardActionList, *queue);
            addMessage(index);
            // The extra message goes in by id, independent of the list, so it is added even if the
            // list is too short to hold the message at this index.
            if (holder != nullptr) holder->AddEmailPending(kCookForwardExtra);
            continue;
        }
        addMessage(index);
    }
}

void NotePad::SetPickedItem(int32_t itemId)
{
    State& pad = Pad();
    pad.fPickedItem = itemId;
    // A later FillPage may replace this word with the shown day's item, but GetPickedItem still
    // answers the picked one.
    pad.fPdaPageWord = itemId;
}

int32_t NotePad::GetPickedItem() { return Pad().fPickedItem; }

int32_t NotePad::PdaPageWord() { return Pad().fPdaPageWord; }

// Assigning a fresh State frees the font and restores the first page, a count of one and the plain
// order. References from NoteFont are dead afterwards, and the next call to it builds a new font.
void NotePad::Release() { Pad() = State(); }

int32_t NotePad::CurrentPage() { return Pad().fCurrentPage; }

int32_t NotePad::PageCount() { return Pad().fPageCount; }

// Returns the live array, not a copy, so a reference kept by a caller shows the new order after
// Init or Release.
const std::array<int32_t, NotePad::kDayCount>& NotePad::DayOrder() { return Pad().fDayOrder; }
