// The notepad driven through its callouts and its list view's two calls:
// which days are readable and in which order, what a page lists, turning
// pages, the key-note item, the text of a picked entry and the forwarding of
// a day's messages. The content has all 23 days, each with its key note and
// one note of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVEnabled.h"
#include "content/KVGameState.h"
#include "content/KVInterfaceItem.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVTrigger.h"
#include "gadgets/NotePad.h"
#include "media/TextListBox.h"
#include "runtime/ActionRunner.h"
#include "runtime/GameStateHolder.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/RuntimeKinds.h"
#include "screens/EnabledTable.h"
#include "screens/HeldListObject.h"
#include "tests/game/CalloutFixture.h"

namespace KESTRO_UNITY_ID {

using Ids = std::vector<int32_t>;

// A day's own note (beside its key note).
int32_t OwnNote(int32_t day) { return 70000 + 10 * day; }
// Valid just for days that have a row in kDayRows. The last day has none, so callers that run over
// all 23 days must check the table's size first, as MakeContent does.
int32_t KeyNote(int32_t day) { return NotePad::kDayRows[static_cast<size_t>(day)].fKeyNote; }
// The messages of the first day's forward list and of the Cook list.
constexpr int32_t kFirstDayForwardList = 63620;
// The pages' messages are picked out of these lists by index. No other day gets a forward list in
// MakeContent, which the ForwardListMissing case relies on.
constexpr int32_t kCookForwardList = 63664;
const Ids kFirstDayMessages = {80001, 80002, 80003};
const Ids kCookMessages = {80011, 80012, 80013};
// Follows 80012, the Cook list's message at index 1, into the pending mail while variable 1980 is
// clear.
constexpr int32_t kCookExtraMessage = 64526;
// Decides which text entry 45298 shows on page 4: 61768 without this note, 61769 once it is
// collected.
constexpr int32_t kFifthPageNote = 63288;

// Builds the smallest world the notepad runs in: content, story variables, a game state with its
// two records, the key-note item's switch and a scroll list. Tests act through callouts and the
// static NotePad calls, then read the results back from the list, the records and the two event
// queues.
class NotePadTest : public callout_fixtures::CalloutFixture {
protected:
    NotePadTest()
    {
        MakeContent();
        // 1980 is the Cook variable; the other four move days in the page order. All start at 0,
        // so a test sets just those it is about.
        for (const int32_t id : {1980, 5325, 5328, 5329, 5330}) {
            ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
            variable->fID = id;
            variable->SetBoolean(0);
            fDatabase->StateStore().AddObject(variable.Get(), 1, 0);
            fVariables[id] = variable;
        }
        // The callouts reach the notes and the pending mail through the holder in the context,
        // while the tests keep references to the same two records and read them directly.
        fState = ObjectRef<KVGameState>(new KVGameState(), kAdoptRef);
        fDatabase->StateStore().AddObject(fState.Get(), 1, 0);
        fNotes = ObjectRef<KVPDANotes>(new KVPDANotes(), kAdoptRef);
        EXPECT_TRUE(AttachRecord(fDatabase.get(), fNotes.Get(), fState.Get()));
        fPending = ObjectRef<KVEmailPending>(new KVEmailPending(), kAdoptRef);
        EXPECT_TRUE(AttachRecord(fDatabase.get(), fPending.Get(), fState.Get()));
        fHolder.SetDefinition(fState.Get(), 0);
        fWorld.fContext.fGameStateHolder = &fHolder;

        // The record that switches the key-note item, off to begin with. Its target is filled in
        // before the table loads it, and its id is read after AddObject because the store assigns
        // it.
        ObjectRef<KVEnabled> keyNoteItem(new KVEnabled(), kAdoptRef);
        fDatabase->StateStore().AddObject(keyNoteItem.Get(), 1, 0);
        keyNoteItem->fTargetClass = static_cast<uint8_t>(KVInterfaceItem::kClassId);
        keyNoteItem->fTargetId = NotePad::kKeyNoteItem;
        keyNoteItem->SetEnabled(false);
        fKeyNoteRecord = keyNoteItem->fID;
        EXPECT_TRUE(fEnabled.Load(fDatabase.get()));
        fWorld.fContext.fEnabledTable = &fEnabled;
        fWorld.fContext.fRunQueue = &fRunQueue;

        // The main scroll list is shared by the whole process, so the one found here is kept and
        // put back in the destructor.
        fPreviousList = MainScrollList();
        SetMainScrollList(&fList);
    }
    // NotePad, the registered variables and the main scroll list outlive a fixture, so whatever a
    // test left in them is dropped here before the next one starts. Runners still on the run queue
    // are destroyed while the enabled table is still loaded.
    ~NotePadTest() override
    {
        SetMainScrollList(fPreviousList);
        NotePad::Release();
        TheRegisteredVariables().Release();
        TakeKeyNoteSwitches();
        fHolder.Release();
        fEnabled.Unload();
    }

    // Every object with a fixed id goes in first, in ascending order, so that
    // no id the store hands out meets one given later; the asset lists come
    // last and are tied to their items.
    void MakeContent()
    {
        // Ids map to the calls that make their objects. The map's key order gives the ascending
        // order, and asking for one id twice still makes one object.
        std::map<int32_t, std::function<void()>> fixed;
        std::map<int32_t, Ids> lists;
        // The outer lambda just schedules the work. The inner one runs after the outer has
        // returned, so it must hold the id by value.
        const auto asset = [&](int32_t id) {
            fixed[id] = [this, id] {
                auto* const note = new KVAssetRef();
                note->fID = id;
                note->SetTextContent(String(("note " + std::to_string(id)).c_str()), AssetColor(), AssetRect());
                Add(note);
            };
        };
        // Schedules an interface item and every asset it lists, and remembers the members until
        // the item's asset list can be made.
        const auto item = [&](int32_t id, const Ids& members) {
            fixed[id] = [this, id] {
                auto* const made = new KVInterfaceItem();
                made->fID = id;
                fItems[id] = Add(made);
            };
            lists[id] = members;
            for (const int32_t member : members) asset(member);
        };
        for (int32_t day = 0; day < NotePad::kDayCount; ++day) {
            Ids notes;
            // The last day has no row in the table and gets its own note alone.
            if (day < static_cast<int32_t>(NotePad::kDayRows.size())) notes.push_back(KeyNote(day));
            notes.push_back(OwnNote(day));
            // The third page's key-note item needs these two notes as well. They go in behind the
            // day's own note, so a page that followed the item's list would show 70020 ahead of
            // 63282; the tests expect it last.
            if (day == NotePad::kThirdPage) notes.insert(notes.end(), {63282, 63284});
            item(NotePad::kDayItems[static_cast<size_t>(day)], notes);
        }
        item(kFirstDayForwardList, kFirstDayMessages);
        item(kCookForwardList, kCookMessages);
        asset(kCookExtraMessage);
        asset(kFifthPageNote);
        // Trigger 44089 runs this list. A forward from the Cook page with variable 1980 clear is
        // expected to post one runner.
        fixed[44085] = [this] {
            auto* const list = new KVActionList();
            list->fID = 44085;
            fCookList = Add(list);
        };
        fixed[44089] = [this] {
            auto* const trigger = new KVTrigger();
            trigger->fID = 44089;
            trigger->SetActionListId(44085);
            Add(trigger);
        };
        // Makes everything with a fixed id. The lists below need this done, since they look their
        // members up with Find.
        for (auto& [id, make] : fixed) make();
        for (const auto& [id, members] : lists) {
            ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
            for (const int32_t member : members) list->Items().Add(*Find<KVAssetRef>(member).Get());
            // The store chose the list's id when it was added, so the item can be tied to it only
            // now.
            fItems[id]->SetAssetListId(static_cast<uint32_t>(list->fID));
        }
        // Gives the Cook list one action to hold. Its id comes from the store too, so it waits
        // until the fixed ids are in.
        ObjectRef<KVAction> inner = Add(new KVAction());
        fCookList->Items().Add(*inner.Get());
    }

    // Runs a callout by name at once, as the game's scripts would, with fWorld.fQueue taking
    // whatever it posts.
    void Run(const char* name, std::initializer_list<Operand> arguments = {})
    {
        ObjectRef<KVAction> action = Callout(name, arguments);
        DispatchCallout(action.Get(), &fWorld.fQueue);
    }
    void Open() { Run("NotePadInit"); }
    // The direction goes through unchecked, which lets a test pass a value that is neither forward
    // nor backward.
    void Flip(int32_t direction) { Run("NoteFlipDay", {Int(direction)}); }
    void Collect(int32_t note) { Run("EnablePDANote", {Int(note)}); }
    void SetVariable(int32_t id, int32_t value) { fVariables[id]->SetBoolean(value); }

    // The note of each line of the page, top to bottom.
    Ids Page()
    {
        // The list can only be asked where a given id stands, so each possible id is tried: 0
        // first, then 60000 to 99999. Every note, message and text id used here lies in that
        // range; one outside it would go unseen.
        std::vector<std::pair<int32_t, int32_t>> lines;
        for (int32_t id = 0; id < 100000; id += (id < 60000 ? 60000 : 1)) {
            const int32_t index = fList.IndexOfData(static_cast<uintptr_t>(id));
            if (index >= 0) lines.emplace_back(index, id);
        }
        // The ids were found in numeric order; sorting by line index restores the order on the
        // page.
        std::sort(lines.begin(), lines.end());
        Ids page;
        for (const auto& line : lines) page.push_back(line.second);
        return page;
    }
    // Reads the notes record itself, in its own order and with repeated notes kept, unlike the
    // page.
    Ids Collected()
    {
        Ids ids;
        IdList& items = fNotes->Items();
        for (Position p = items.FirstPosition(); p != items.EndPosition(); p = items.NextPosition(p)) {
            ids.push_back(*items.RefAtPosition(p));
        }
        return ids;
    }
    Ids Pending()
    {
        // Pending messages in the order the record holds them, which is the order they were
        // forwarded in.
        Ids ids;
        IdList& items = fPending->Items();
        for (Position p = items.FirstPosition(); p != items.EndPosition(); p = items.NextPosition(p)) {
            ids.push_back(*items.RefAtPosition(p));
        }
        return ids;
    }
    // The key-note item's switches posted on the run queue (1 on, 0 off),
    // which goes with the queue.
    Ids TakeKeyNoteSwitches()
    {
        Ids switches;
        for (uint32_t index = 0; index < fRunQueue.Count(); ++index) {
            RuntimeObject* const target = fRunQueue.EventAt(static_cast<int32_t>(index))->GetTarget();
            // Only the runners are the queue's own; the readout is the table's.
            if (target == nullptr || target->GetKind() != kActionRunnerKind) continue;
            const KVAction* const action = static_cast<ActionRunner*>(target)->GetAction();
            // Opening and turning may post other runners, so only enable actions aimed at the
            // key-note item's record are counted.
            if (action != nullptr && action->GetActionKind() == KVAction::kEnable
                && action->GetEnableRecordId() == fKeyNoteRecord) {
                switches.push_back(action->IsEnable() ? 1 : 0);
            }
            // Destroyed whether it matched or not, since deleting the events does not free their
            // runners.
            target->Destroy();
        }
        // Emptied after the loop, so the indexes stay valid while the events are walked.
        fRunQueue.DeleteAll();
        return switches;
    }
    // The runners posted on the callouts' queue, which is emptied.
    size_t TakeRunners()
    {
        // Counts runners whatever their action is. Tests call it once before the step under test
        // to clear leftovers, then again to count.
        size_t runners = 0;
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            RuntimeObject* const target = fWorld.fQueue.EventAt(static_cast<int32_t>(index))->GetTarget();
            if (target == nullptr || target->GetKind() != kActionRunnerKind) continue;
            ++runners;
            target->Destroy();
        }
        fWorld.fQueue.DeleteAll();
        return runners;
    }
    // The readout the picked entry's text goes to.
    void ShowReadout() { fWorld.fTable.Add(new HeldListObject(NotePad::kListItem, 0)); }
    // Opens on every day readable and turns to the page.
    void OpenAtPage(int32_t page)
    {
        // Every note is collected first, otherwise the turns would stop at the first unreadable
        // day. The turns are counted from page 0, so this must be the test's first opening.
        Run("EnableAllNotes");
        Open();
        for (int32_t turn = 0; turn < page; ++turn) Flip(NotePad::kForward);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(NotePad::CurrentPage(), page);
    }

    // The day items and the two forward items by id, so that a test can reach an item's asset list
    // and change it.
    std::map<int32_t, ObjectRef<KVInterfaceItem>> fItems;
    std::map<int32_t, ObjectRef<KVVariable>> fVariables;
    ObjectRef<KVActionList> fCookList;
    ObjectRef<KVGameState> fState;
    ObjectRef<KVPDANotes> fNotes;
    ObjectRef<KVEmailPending> fPending;
    GameStateHolder fHolder;
    EnabledTable fEnabled;
    // Id of the key-note item's enabled record, by which its switches are told apart on the run
    // queue.
    int32_t fKeyNoteRecord = 0;
    // Takes the key-note switches, apart from fWorld.fQueue, which takes the runners the callouts
    // and NotePad calls post.
    EventQueue fRunQueue;
    TextListBox fList{Rect(0, 0, 400, 300)};
    TextListBox* fPreviousList = nullptr;
};

TEST_F(NotePadTest, WithNoNoteCollectedOneEmptyPageIsReadable)
{
    // The first day is readable without any note, so the count is 1 rather than 0 and a forward
    // turn has nowhere to go.
    Open();
    EXPECT_EQ(NotePad::PageCount(), 1);
    EXPECT_EQ(NotePad::CurrentPage(), 0);
    EXPECT_EQ(fList.LineCount(), 0U);
    EXPECT_EQ(NotePad::PdaPageWord(), NotePad::kDayItems[0]);
    Flip(NotePad::kForward);
    EXPECT_EQ(NotePad::CurrentPage(), 0);
}

TEST_F(NotePadTest, ANoteOfTheFirstUnreadableDayMakesThatDayReadableAndNoLaterOne)
{
    // Day 0 is readable already, so its note leaves the count at 1. Collecting compares with the
    // next unreadable day alone: the note of day 2 changes nothing while day 1 is closed, and the
    // key note of day 1 then raises the count by just one.
    Collect(OwnNote(0));
    Open();
    EXPECT_EQ(NotePad::PageCount(), 1);
    Collect(OwnNote(2));
    EXPECT_EQ(NotePad::PageCount(), 1) << "day 1 comes first";
    Collect(KeyNote(1));
    EXPECT_EQ(NotePad::PageCount(), 2);
    Open();
    EXPECT_EQ(NotePad::PageCount(), 3) << "counted again, day 2 follows day 1";
    // Collected as 70000, 70020, 63273 but held as 63273, 70000, 70020: the record keeps its notes
    // in ascending order of id.
    EXPECT_EQ(Collected(), (Ids{KeyNote(1), OwnNote(0), OwnNote(2)}));
}

TEST_F(NotePadTest, APageListsItsDaysCollectedNotesInTheRecordsOrder)
{
    // Collected out of order on purpose; key notes have the lower ids, so they head their pages.
    for (const int32_t note : {OwnNote(1), OwnNote(0), KeyNote(1), KeyNote(0)}) Collect(note);
    Open();
    EXPECT_EQ(Page(), (Ids{KeyNote(0), OwnNote(0)}));
    Flip(NotePad::kForward);
    EXPECT_EQ(Page(), (Ids{KeyNote(1), OwnNote(1)}));
    EXPECT_EQ(NotePad::PdaPageWord(), NotePad::kDayItems[1]);
}

// One set of story variables and the order it should give. Variables not named stay 0.
struct OrderCase {
    const char* fLabel;
    std::map<int32_t, int32_t> fVariables;
    Ids fMiddle;       // the days on pages 5 to 8
    Ids fThirteenOn;   // the days on pages 13 and 14
};

class NotePadOrderTest : public NotePadTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(NotePadOrderTest, TheStoryVariablesMoveDaysInThePageOrder)
{
    const OrderCase& c = GetParam();
    // Must come before Open, which is where the order is laid out.
    for (const auto& [id, value] : c.fVariables) SetVariable(id, value);
    Open();
    const auto& order = NotePad::DayOrder();
    EXPECT_EQ(Ids(order.begin() + 5, order.begin() + 9), c.fMiddle);
    EXPECT_EQ(Ids(order.begin() + 13, order.begin() + 15), c.fThirteenOn);
    // The 17 pages outside the two moving ranges, 5 + 4 + 8 of them, must hold their own day
    // whatever the variables say.
    Ids rest(order.begin(), order.begin() + 5);
    rest.insert(rest.end(), order.begin() + 9, order.begin() + 13);
    rest.insert(rest.end(), order.begin() + 15, order.end());
    EXPECT_EQ(rest, (Ids{0, 1, 2, 3, 4, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22}));
}

// Day 5 moves one, two or three places back for 5328, 5329 and 5330. The furthest move wins when
// several are set, and 5330 alone is enough for all three places. 5325 swaps days 13 and 14
// independently.
INSTANTIATE_TEST_SUITE_P(
    Variables, NotePadOrderTest,
    testing::Values(OrderCase{"None", {}, {5, 6, 7, 8}, {13, 14}},
                    OrderCase{"FiveToEight", {{5330, 1}, {5329, 1}, {5328, 1}}, {6, 7, 8, 5}, {13, 14}},
                    OrderCase{"FiveToSeven", {{5329, 1}, {5328, 1}}, {6, 7, 5, 8}, {13, 14}},
                    OrderCase{"FiveAndSix", {{5328, 1}}, {6, 5, 7, 8}, {13, 14}},
                    OrderCase{"ThirteenAndFourteen", {{5325, 1}, {5330, 1}}, {6, 7, 8, 5}, {14, 13}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.fLabel); });

// Each opening lays the order out from the plain days: an earlier game
// opened after a later one lists every day once.
TEST_F(NotePadTest, AnEarlierGameAfterALaterOneHasItsOwnOrder)
{
    SetVariable(5330, 1);
    SetVariable(5325, 1);
    Open();
    SetVariable(5330, 0);
    SetVariable(5325, 0);
    SetVariable(5328, 1);
    Open();
    const auto& order = NotePad::DayOrder();
    EXPECT_EQ(Ids(order.begin(), order.end()),
              (Ids{0, 1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}));
}

TEST_F(NotePadTest, WithVariable5330TheMovedDaysAreReadInTheirNewOrder)
{
    // Pages 5 to 8 now hold days 6, 7, 8 and 5. With days 0 to 6 collected, pages 0 to 5 are
    // readable; day 5 is collected too but waits on page 8, behind days 7 and 8.
    SetVariable(5330, 1);
    for (int32_t day = 0; day <= 6; ++day) Collect(OwnNote(day));
    Open();
    EXPECT_EQ(NotePad::PageCount(), 6) << "page 6 holds day 7, not collected";
    Collect(OwnNote(7));
    EXPECT_EQ(NotePad::PageCount(), 7);
    Open();
    EXPECT_EQ(NotePad::PageCount(), 7) << "page 7 holds day 8, not collected";
    for (int turn = 0; turn < 5; ++turn) Flip(NotePad::kForward);
    EXPECT_EQ(Page(), (Ids{OwnNote(6)}));
}

TEST_F(NotePadTest, TurningStopsAtTheLastReadablePageAndAtTheFirst)
{
    for (int32_t day = 0; day <= 2; ++day) Collect(OwnNote(day));
    Open();
    ASSERT_EQ(NotePad::PageCount(), 3);
    Flip(NotePad::kBackward);
    EXPECT_EQ(NotePad::CurrentPage(), 0);
    // Two turns reach page 2, the other two must change nothing.
    for (int turn = 0; turn < 4; ++turn) Flip(NotePad::kForward);
    EXPECT_EQ(NotePad::CurrentPage(), 2);
    EXPECT_EQ(Page(), (Ids{OwnNote(2)}));
    Flip(7);
    EXPECT_EQ(NotePad::CurrentPage(), 2) << "no direction";
    Flip(NotePad::kBackward);
    EXPECT_EQ(NotePad::CurrentPage(), 1);
    EXPECT_EQ(Page(), (Ids{OwnNote(1)}));
}

TEST_F(NotePadTest, EnableAllNotesMakesEveryPageReadableAndListsEachNoteOnce)
{
    Run("EnableAllNotes");
    // The callout raises the count itself; the opening that follows counts from the record and
    // must agree.
    EXPECT_EQ(NotePad::PageCount(), NotePad::kDayCount);
    Open();
    EXPECT_EQ(NotePad::PageCount(), NotePad::kDayCount);
    Flip(NotePad::kForward);
    Flip(NotePad::kForward);
    // Ascending ids again, as in the record, although the item lists 70020 second.
    EXPECT_EQ(Page(), (Ids{63280, 63282, 63284, OwnNote(2)}));
    // A second call collects every note again; the page still lists it once.
    Run("EnableAllNotes");
    const Ids collected = Collected();
    EXPECT_EQ(std::count(collected.begin(), collected.end(), OwnNote(2)), 2);
    // Leaving the page and coming back fills it anew from the record, which now holds each note
    // twice.
    Flip(NotePad::kBackward);
    Flip(NotePad::kForward);
    EXPECT_EQ(Page(), (Ids{63280, 63282, 63284, OwnNote(2)}));
    // More turns than there are days, so the last page has to stop them.
    for (int turn = 0; turn < 30; ++turn) Flip(NotePad::kForward);
    EXPECT_EQ(NotePad::CurrentPage(), NotePad::kDayCount - 1);
    EXPECT_EQ(Page(), (Ids{OwnNote(22)}));
}

// The count never passes the days there are, so no turn reaches past the
// last day.
TEST_F(NotePadTest, ALastDayListingItsNoteTwiceMakesOnePageReadable)
{
    const int32_t last = NotePad::kDayCount - 1;
    ObjectRef<KVAssetRefList> list = fItems[NotePad::kDayItems[static_cast<size_t>(last)]]->GetAssetRefList();
    list->Items().Add(*Find<KVAssetRef>(OwnNote(last)).Get());
    // Starts at day 1 because day 0 needs no note. Days 1 to 21 make 22 pages readable, leaving
    // only the last day closed.
    for (int32_t day = 1; day < last; ++day) Collect(OwnNote(day));
    ASSERT_EQ(NotePad::PageCount(), last);
    Collect(OwnNote(last));
    EXPECT_EQ(NotePad::PageCount(), NotePad::kDayCount);
    for (int turn = 0; turn < 30; ++turn) Flip(NotePad::kForward);
    EXPECT_EQ(NotePad::CurrentPage(), last);
}

TEST_F(NotePadTest, ADayListingItsNoteTwiceMakesOnlyThatDayReadable)
{
    // The note now matches twice in day 3's list, and the count must still go from 3 to 4, not to
    // 5.
    ObjectRef<KVAssetRefList> list = fItems[NotePad::kDayItems[3]]->GetAssetRefList();
    list->Items().Add(*Find<KVAssetRef>(OwnNote(3)).Get());
    for (int32_t day = 1; day <= 2; ++day) Collect(OwnNote(day));
    ASSERT_EQ(NotePad::PageCount(), 3);
    Collect(OwnNote(3));
    EXPECT_EQ(NotePad::PageCount(), 4) << "day 4 has none of its notes collected";
}

// A game with fewer readable days than the one the pad showed before opens
// on its own last readable page.
TEST_F(NotePadTest, AGameWithFewerReadableDaysOpensOnItsLastReadablePage)
{
    OpenAtPage(10);
    // Empties the record behind the pad's back, as another game would. The pad still stands on
    // page 10 until Open counts two readable days and brings it back to page 1.
    fNotes->Items().RemoveAll();
    for (int32_t day = 0; day <= 1; ++day) Collect(OwnNote(day));
    Open();
    EXPECT_EQ(NotePad::PageCount(), 2);
    EXPECT_EQ(NotePad::CurrentPage(), 1);
    EXPECT_EQ(Page(), (Ids{OwnNote(1)}));
}

// A page, the notes collected while it is shown, and the switch expected: 1 on, 0 off.
struct KeyNoteCase {
    const char* fLabel;
    int32_t fPage;
    Ids fCollected;
    int32_t fShown;
};

class NotePadKeyNoteTest : public NotePadTest, public testing::WithParamInterface<KeyNoteCase> {};

TEST_P(NotePadKeyNoteTest, TheItemShowsWhileThePagesKeyNotesAreCollected)
{
    const KeyNoteCase& c = GetParam();
    OpenAtPage(c.fPage);
    fNotes->Items().RemoveAll();
    // Added through the holder rather than the callout, so that only the record changes and the
    // page stays where it is.
    for (const int32_t note : c.fCollected) fHolder.AddPDANote(note);
    // Drops the switches posted while opening and turning. What is left afterwards is the single
    // one from UpdateKeyNoteItem.
    TakeKeyNoteSwitches();
    NotePad::UpdateKeyNoteItem();
    EXPECT_EQ(TakeKeyNoteSwitches(), (Ids{c.fShown}));
}

// Page 2 needs 63280 and both extras, and any one missing hides the item. 63379 is the key note of
// page 21, so it does nothing for page 22, which has no key note to show.
INSTANTIATE_TEST_SUITE_P(
    Pages, NotePadKeyNoteTest,
    testing::Values(KeyNoteCase{"FirstPageCollected", 0, {63249}, 1},
                    KeyNoteCase{"FirstPageOtherNote", 0, {70000}, 0},
                    KeyNoteCase{"ThirdPageKeyNoteAlone", 2, {63280}, 0},
                    KeyNoteCase{"ThirdPageWithBothExtras", 2, {63280, 63282, 63284}, 1},
                    KeyNoteCase{"ThirdPageWithOneExtra", 2, {63280, 63284}, 0},
                    KeyNoteCase{"LastPageHasNone", 22, {70220, 63379}, 0},
                    KeyNoteCase{"PageBeforeLast", 21, {63379}, 1}),
    [](const testing::TestParamInfo<KeyNoteCase>& info) { return std::string(info.param.fLabel); });

struct SelectionCase {
    const char* fLabel;
    int32_t fPage;
    int32_t fEntry;
    bool fFifthPageNote;
    int32_t fText;  // the readout's text, 0 when the page was filled again
};

class NotePadSelectionTest : public NotePadTest, public testing::WithParamInterface<SelectionCase> {};

TEST_P(NotePadSelectionTest, ThePickedEntryShowsItsTextOrThePageAgain)
{
    const SelectionCase& c = GetParam();
    OpenAtPage(c.fPage);
    // Collecting all notes does not bring in 63288, so the cases that want it add it here.
    if (c.fFifthPageNote) fHolder.AddPDANote(kFifthPageNote);
    ShowReadout();
    NotePad::ShowSelectionText(c.fEntry, &fWorld.fQueue);
    // A text takes the place of the whole page as a single line with the text's id. Otherwise the
    // page is filled again with its key note and own note; a new case with text 0 needs a day with
    // exactly those two, so not page 2 or 22.
    if (c.fText != 0) {
        EXPECT_EQ(Page(), (Ids{c.fText}));
    } else {
        EXPECT_EQ(Page().size(), 2U);
    }
}

// The same entry means different texts on different pages: 45298 gives 61766 on page 5, 61767 on
// page 6 and 61773 on page 21, and nothing on page 1.
INSTANTIATE_TEST_SUITE_P(
    Entries, NotePadSelectionTest,
    testing::Values(SelectionCase{"FifthPageWithout63288", 4, 45298, false, 61768},
                    SelectionCase{"FifthPageWith63288", 4, 45298, true, 61769},
                    SelectionCase{"FifthPageOtherEntry", 4, 45300, false, 0},
                    SelectionCase{"SixthPage45298", 5, 45298, false, 61766},
                    SelectionCase{"SeventhPage45300", 6, 45300, false, 61770},
                    SelectionCase{"SeventhPage45298", 6, 45298, false, 61767},
                    SelectionCase{"SeventhPageOtherEntry", 6, 45284, false, 0},
                    SelectionCase{"LastListedPage", 21, 45298, false, 61773},
                    SelectionCase{"SecondPageOtherEntry", 1, 45298, false, 0},
                    SelectionCase{"FirstPageUnlisted", 0, 45284, false, 0}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.fLabel); });

// Entry 45290 counts the Cook counter up on every page and sets the Cook
// flag on the second page; there it shows its own text while variable 1980
// is clear.
TEST_F(NotePadTest, Entry45290OnTheSecondPageCountsAndFlags)
{
    // Starts at 3 so that the expected 4, 5 and 6 show counting up rather than a fixed value being
    // stored.
    ObjectRef<KVVariable> counter = Variable(3);
    ObjectRef<KVVariable> flag = Variable(0);
    Run("RegCookEmail", {Var(counter), Var(flag)});
    OpenAtPage(1);
    ShowReadout();

    NotePad::ShowSelectionText(45290, &fWorld.fQueue);
    EXPECT_EQ(Page(), (Ids{61776}));
    EXPECT_EQ(counter->GetInteger(), 4);
    EXPECT_EQ(flag->GetBoolean(), 1);

    SetVariable(1980, 1);
    NotePad::ShowSelectionText(45290, &fWorld.fQueue);
    EXPECT_EQ(Page(), (Ids{63273, OwnNote(1)})) << "the page again";
    EXPECT_EQ(counter->GetInteger(), 5);

    // Cleared so that a flag set from the third page would show.
    flag->SetBoolean(0);
    Flip(NotePad::kForward);
    NotePad::ShowSelectionText(45290, &fWorld.fQueue);
    EXPECT_EQ(counter->GetInteger(), 6);
    EXPECT_EQ(flag->GetBoolean(), 0) << "only the second page sets the flag";
}

TEST_F(NotePadTest, Entry45290WithoutCookVariablesRegisteredChangesNoVariable)
{
    // The previous fixture released the registered variables, so none are in place here. The
    // entry's text must appear all the same.
    OpenAtPage(1);
    ShowReadout();
    NotePad::ShowSelectionText(45290, &fWorld.fQueue);
    EXPECT_EQ(Page(), (Ids{61776}));
    EXPECT_EQ(fVariables[1980]->GetBoolean(), 0);
}

// The page, the value of variable 1980, the indexes asked for, and the mail and number of runners
// expected.
struct ForwardCase {
    const char* fLabel;
    int32_t fPage;
    int32_t fCookValue;
    Ids fIndexes;
    Ids fPending;
    size_t fRunners;
};

class NotePadForwardTest : public NotePadTest, public testing::WithParamInterface<ForwardCase> {};

TEST_P(NotePadForwardTest, ThePagesMessagesAtTheIndexesBecomePendingMail)
{
    const ForwardCase& c = GetParam();
    OpenAtPage(c.fPage);
    SetVariable(1980, c.fCookValue);
    TakeRunners();
    NotePad::ForwardDayMessages(c.fIndexes, &fWorld.fQueue);
    EXPECT_EQ(Pending(), c.fPending);
    EXPECT_EQ(TakeRunners(), c.fRunners);
}

// Mail follows the order of the indexes, so {2, 0} gives 80003 before 80001. The lists hold three
// messages, which leaves only 1 valid in {3, 9, -1, 1}. With variable 1980 set, index 1 of the
// Cook list adds neither 80012 nor 64526 and posts no runner.
INSTANTIATE_TEST_SUITE_P(
    Indexes, NotePadForwardTest,
    testing::Values(ForwardCase{"InOrder", 0, 0, {2, 0}, {80003, 80001}, 0},
                    ForwardCase{"PastTheListAddsNothing", 0, 0, {3, 9, -1, 1}, {80002}, 0},
                    ForwardCase{"CookClear", 1, 0, {0, 1, 2}, {80011, 80012, 64526, 80013}, 1},
                    ForwardCase{"CookSet", 1, 1, {1, 2}, {80013}, 0},
                    ForwardCase{"ForwardListMissing", 2, 0, {0}, {}, 0}),
    [](const testing::TestParamInfo<ForwardCase>& info) { return std::string(info.param.fLabel); });

TEST_F(NotePadTest, APickedItemBecomesThePdaPageWord)
{
    // The pad is never opened here: the picked item alone sets the page word and leads the
    // forwarding to the Cook list, where index 1 brings the extra message along.
    NotePad::SetPickedItem(45345);
    EXPECT_EQ(NotePad::GetPickedItem(), 45345);
    EXPECT_EQ(NotePad::PdaPageWord(), 45345);
    NotePad::ForwardDayMessages({1}, &fWorld.fQueue);
    EXPECT_EQ(Pending(), (Ids{80012, 64526}));
    // Destroys the runner the Cook message posted, which the test does not count.
    TakeRunners();
}

}  // namespace KESTRO_UNITY_ID
