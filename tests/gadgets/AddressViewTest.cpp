// The address book over recording services: what each display mode draws
// and scrolls, which marks a row switches, what collecting the marks and
// choosing a PDA entry leave in the lists, and the recipient indexes the
// chosen entries give.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content/KVAssetRef.h"
#include "core/Color.h"
#include "gadgets/AddressView.h"
#include "screens/EventQueue.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/runtime/RecordingTextEntryServices.h"

namespace KESTRO_UNITY_ID {

using text_entry_fixtures::Calls;
using text_entry_fixtures::RecordingServices;

using Step = std::function<void(EventQueue&)>;

// The helpers from here to Choose wrap one call each in a function that takes its queue later. A
// case table can then list whole sequences before any fixture or queue exists, and the arguments
// are captured by value so they outlive the helper.
Step Display(char mode)
{
    return [mode](EventQueue& queue) { AddressView::Display(mode, queue); };
}
Step Scroll(char mode, int32_t direction)
{
    return [mode, direction](EventQueue& queue) { AddressView::Scroll(mode, direction, queue); };
}
Step Toggle(int32_t row)
{
    return [row](EventQueue& queue) { AddressView::ToggleMark(row, queue); };
}
Step Collect(char mode)
{
    return [mode](EventQueue& queue) { AddressView::CollectMarked(mode, queue); };
}
Step Choose(int32_t index)
{
    return [index](EventQueue& queue) { AddressView::SelectForPda(index, queue); };
}

// Displaying or scrolling a T page first switches off all five mark boxes, and then shows again
// those whose rows hold marked entries. These five calls therefore open each T page that is drawn
// in full through those two operations.
const Calls kHideTMarks{"hide 40416", "hide 40417", "hide 40418", "hide 40419", "hide 40420"};

// The first list is taken by value, so a shared constant such as kHideTMarks can be passed without
// being changed.
Calls Then(Calls first, const Calls& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The T rows showing entries from first on.
Calls TRows(int first, int shown)
{
    // Always gives five calls, one per row. TRows(0, 2) yields e0 on 40423, e1 on 40424 and the
    // empty text on 40425 to 40427, while TRows(0, 0) yields five empty texts.
    Calls calls;
    for (int row = 0; row < 5; ++row) {
        const std::string item = std::to_string(40423 + row);
        calls.push_back(row < shown ? "asset " + item + " e" + std::to_string(first + row) : "text " + item + " ''");
    }
    return calls;
}

// Looks up each entry's name by the address of its asset, so the result keeps the order of the
// list and two entries that share an asset give the same name twice.
std::vector<std::string> Names(const AddressEntryList& list, RecordingServices& services)
{
    std::vector<std::string> names;
    for (const AddressEntry& entry : list) names.push_back(services.fAssetNames[entry.fAsset.Get()]);
    return names;
}

// The view keeps its lists, font and forwarding mode in static state that would carry over into
// the next test. The destructor clears them, and its body runs before the members are destroyed,
// so the recording services are still in place for those calls.
class AddressViewTest : public testing::Test {
protected:
    AddressViewTest()
    {
        fServices.fEntriesItem = AddressView::kEntriesItem;
        fServices.fAssetColour = Color::FromStandard(Color::kBlack);
        fServices.fAssetWord3 = 0;
    }
    ~AddressViewTest() override
    {
        AddressView::ReleaseAll();
        AddressView::ReleaseFont();
        AddressView::SetForwardingMode(0);
    }

    // A book of the text entries e0, e1 ... built for mode 'T'; the entries
    // listed in notText are pictures.
    void Book(int count, const std::set<int>& notText = {})
    {
        std::vector<std::string> names;
        for (int index = 0; index < count; ++index) names.push_back("e" + std::to_string(index));
        fServices.SetAssets(names);
        for (int index = 0; index < count; ++index) {
            // Kind 4 makes an entry a text entry and kind 2 makes it a picture. A picture still
            // counts as an entry and takes up a row, but that row is not drawn.
            fServices.fAssets[static_cast<size_t>(index)]->SetKind(notText.count(index) != 0 ? 2 : 4);
        }
        AddressView::Build('T');
    }
    // Empties the recorder before each step, not after it, so that the calls of the last step
    // alone are left for the test to take. Calls made by Book are dropped in the same way as soon
    // as there is one step.
    void Run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            fServices.Take();
            step(fQueue);
        }
    }

    FakeCoreEnvironment fEnvironment;
    EventQueue fQueue;
    RecordingServices fServices;
    // Must stay below fServices, to which it refers: members are built in this order and destroyed
    // in reverse, so the scope ends while the services still exist.
    TextEntryServicesScope fScope{fServices};
};

struct ViewCase {
    const char* name;
    int entries;
    std::set<int> notText;
    std::vector<Step> steps;
    // What the last step draws and switches.
    Calls last;
    // The index of the entry on the first row after the last step, not the number of scroll steps
    // made.
    uint32_t scroll;
};

class AddressPageTest : public AddressViewTest, public testing::WithParamInterface<ViewCase> {};

TEST_P(AddressPageTest, DrawsTheVisibleListFromTheScrollPosition)
{
    const ViewCase& c = GetParam();
    Book(c.entries, c.notText);
    Run(c.steps);
    EXPECT_EQ(fServices.Take(), c.last);
    // Checked apart from the calls, because a scroll that is refused and one that moves without
    // drawing would otherwise look the same.
    EXPECT_EQ(AddressView::ScrollPosition(), c.scroll);
}

// With seven entries and five rows the last position is 7 - 5 = 2, so a third scroll down draws
// nothing. Direction 1 goes down, while 0 and 2 both go up. A mark belongs to the entry: row 1
// marks e1, and after one scroll e1 stands on row 0, so box 40416 is shown instead of 40417. In
// mode P a choice of entry 10 draws that one row and sets the scroll position back to 0, whereas
// index 12 of twelve entries is out of range and leaves the position at 1.
INSTANTIATE_TEST_SUITE_P(
    Pages, AddressPageTest,
    testing::Values(
        ViewCase{"RowsPastTheEndShowTheEmptyText", 2, {}, {Display('T')}, Then(kHideTMarks, TRows(0, 2)), 0},
        ViewCase{"APictureLeavesItsRowAsItWas",
                 3,
                 {1},
                 {Display('T')},
                 Then(kHideTMarks, {"asset 40423 e0", "asset 40425 e2", "text 40426 ''", "text 40427 ''"}),
                 0},
        ViewCase{"AListThatFitsNeitherScrollsNorDraws", 5, {}, {Display('T'), Scroll('T', 1)}, {}, 0},
        ViewCase{"DownOneEntry", 7, {}, {Display('T'), Scroll('T', 1)}, Then(kHideTMarks, TRows(1, 5)), 1},
        ViewCase{"DirectionTwoScrollsUp",
                 7,
                 {},
                 {Display('T'), Scroll('T', 1), Scroll('T', 1), Scroll('T', 2)},
                 Then(kHideTMarks, TRows(1, 5)),
                 1},
        ViewCase{"DownStopsAtTheLastPage",
                 7,
                 {},
                 {Display('T'), Scroll('T', 1), Scroll('T', 1), Scroll('T', 1)},
                 {},
                 2},
        ViewCase{"UpStopsAtTheTop", 7, {}, {Display('T'), Scroll('T', 0)}, {}, 0},
        ViewCase{"AMarkFollowsItsEntryWhenScrolled",
                 7,
                 {},
                 {Display('T'), Toggle(1), Scroll('T', 1)},
                 Then(kHideTMarks,
                      {"show 40416", "asset 40423 e1", "asset 40424 e2", "asset 40425 e3", "asset 40426 e4",
                       "asset 40427 e5"}),
                 1},
        ViewCase{"ModeAShowsTheCollectedTList",
                 4,
                 {},
                 {Display('T'), Toggle(0), Toggle(2), Collect('T'), Display('A')},
                 {"asset 40430 e0", "asset 40431 e2", "text 40432 ''"},
                 0},
        ViewCase{"ModeBShowsTheCollectedCList",
                 4,
                 {},
                 {Display('C'), Toggle(3), Collect('C'), Display('B')},
                 {"asset 40433 e3", "text 40434 ''", "text 40435 ''"},
                 0},
        ViewCase{"APdaChoiceShowsOneRow", 12, {}, {Display('P'), Scroll('P', 1), Choose(10)}, {"asset 40516 e10"}, 0},
        ViewCase{"APdaIndexAtTheCountDoesNothing", 12, {}, {Display('P'), Scroll('P', 1), Choose(12)}, {}, 1},
        ViewCase{"AnUnknownModeBeforeAnyDrawsNothing", 4, {}, {Display('Z')}, {}, 0}),
    [](const testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

// One toggle on a freshly displayed page. The switched calls are those of the toggle alone, and
// the marked names come from the master list, so a case can tell a box that was drawn from a mark
// that was stored.
struct MarkCase {
    const char* name;
    int entries;
    char mode;
    int32_t row;
    Calls switched;
    std::vector<std::string> marked;
};

class AddressMarkTest : public AddressViewTest, public testing::WithParamInterface<MarkCase> {};

TEST_P(AddressMarkTest, SwitchesOnlyARowOfAModeWithMarkBoxes)
{
    const MarkCase& c = GetParam();
    Book(c.entries);
    // The row is read against the mode displayed last, so Display has to come before Toggle.
    Run({Display(c.mode), Toggle(c.row)});
    EXPECT_EQ(fServices.Take(), c.switched);
    std::vector<std::string> marked;
    // Walks the whole master list, so a mark set on a wrong entry shows up as well as a missing
    // one.
    for (const AddressEntry& entry : AddressView::Master()) {
        if (entry.fMarked != 0) marked.push_back(fServices.fAssetNames[entry.fAsset.Get()]);
    }
    EXPECT_EQ(marked, c.marked);
}

// Both limits on a row are covered. Row 5 of a ten-entry book has an entry, e5, but T has only
// five boxes, 0 to 4. Row 3 of a three-entry book has a box but no entry. In either case nothing
// is drawn and nothing is marked. Modes A, B, D and P ignore even row 0.
INSTANTIATE_TEST_SUITE_P(
    Marks, AddressMarkTest,
    testing::Values(MarkCase{"T", 10, 'T', 0, {"show 40416"}, {"e0"}},
                    MarkCase{"CLastRow", 10, 'C', 4, {"show 40452"}, {"e4"}},
                    MarkCase{"A", 10, 'A', 0, {}, {}},
                    MarkCase{"B", 10, 'B', 0, {}, {}},
                    MarkCase{"D", 10, 'D', 0, {}, {}},
                    MarkCase{"P", 10, 'P', 0, {}, {}},
                    // Rows beyond the mode's mark boxes have none to switch.
                    MarkCase{"RowAtTheModesRows", 10, 'T', 5, {}, {}},
                    MarkCase{"NegativeRow", 10, 'T', -1, {}, {}},
                    MarkCase{"RowPastTheBook", 3, 'T', 3, {}, {}}),
    [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST_F(AddressViewTest, ASecondToggleClearsTheMark)
{
    Book(3);
    Run({Display('T'), Toggle(1), Toggle(1)});
    // Only the box of row 1 is switched, 40416 + 1, and the page is not drawn again.
    EXPECT_EQ(fServices.Take(), (Calls{"hide 40417"}));
    EXPECT_EQ(AddressView::Master()[1].fMarked, 0);
}

TEST_F(AddressViewTest, CollectingTAndCSwitchesTheForwardButtonByWhatTheyHold)
{
    Book(4);
    // The rows may be marked in any order, since collecting walks the book: rows 0 and 2 give e0
    // and e2.
    Run({Display('T'), Toggle(0), Toggle(2), Collect('T')});
    EXPECT_EQ(fServices.Take(), (Calls{"show 40502"}));
    EXPECT_EQ(Names(AddressView::TList(), fServices), (std::vector<std::string>{"e0", "e2"}));
    // Marks stay after a collection.
    EXPECT_EQ(AddressView::Master()[2].fMarked, 1);

    // Nothing marked: T empties, and with C empty too the button goes off.
    Run({Display('T'), Collect('T')});
    // Displaying T again cleared the marks on e0 and e2, which scrolling would have kept. The
    // collection therefore finds nothing and replaces the earlier T list with an empty one.
    EXPECT_EQ(fServices.Take(), (Calls{"hide 40502"}));
    EXPECT_TRUE(AddressView::TList().empty());

    // T is still empty here, so one filled list, T or C, is enough to show the button.
    Run({Display('C'), Toggle(3), Collect('C')});
    EXPECT_EQ(fServices.Take(), (Calls{"show 40502"}));
    EXPECT_EQ(Names(AddressView::CList(), fServices), (std::vector<std::string>{"e3"}));
}

TEST_F(AddressViewTest, CollectingForModeDRefillsTheTargetButLeavesTheForwardButton)
{
    Book(4);
    // Choosing puts e1 straight into the P list and sets no mark, so the list and the marks
    // disagree from here on.
    Run({Display('P'), Choose(1)});
    EXPECT_EQ(Names(AddressView::PList(), fServices), (std::vector<std::string>{"e1"}));
    EXPECT_EQ(AddressView::Master()[1].fMarked, 0);
    // Collecting for D fills the same P list from the marks. As no entry is marked, the chosen e1
    // is dropped, and the forward button gets no call.
    Run({Collect('D')});
    EXPECT_EQ(fServices.Take(), Calls{});
    EXPECT_TRUE(AddressView::PList().empty());
}

TEST_F(AddressViewTest, ReleaseEmptiesTheListsAndKeepsTheScrollPosition)
{
    Book(7);
    // The scroll comes last and moves the position from 0 to 1, which is possible because seven
    // entries do not fit on five rows.
    Run({Display('T'), Toggle(0), Collect('T'), Scroll('T', 1)});
    AddressView::ReleaseAll();
    EXPECT_TRUE(AddressView::Master().empty());
    EXPECT_TRUE(AddressView::TList().empty());
    EXPECT_EQ(AddressView::ScrollPosition(), 1u);
    // The mode stays too: its page now shows only empty rows.
    Run({Scroll('T', 0)});
    // An empty book fits on the page, so the scroll is refused and the position stays where it
    // was.
    EXPECT_EQ(fServices.Take(), Calls{});
    AddressView::ShowPage(fQueue);
    // ShowPage draws the rows without first hiding the mark boxes, so the five hide calls that
    // Display makes are absent here.
    EXPECT_EQ(fServices.Take(), TRows(0, 0));
}

// Books whose entries are the nine recipients in table order, then one
// entry that is no recipient (e9).
struct RecipientCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<int32_t> indexes;
};

class RecipientTest : public AddressViewTest, public testing::WithParamInterface<RecipientCase> {
protected:
    void RecipientBook()
    {
        Book(10);
        // Entry n gets the n-th recipient id, so the recipient index a case lists is the same
        // number as the entry it picks.
        for (size_t index = 0; index < AddressView::kRecipientTable.size(); ++index) {
            fServices.fAssets[index]->fID = AddressView::kRecipientTable[index];
        }
        fServices.fAssets[9]->fID = 45000;
        // Book has already built the view once with the old ids, so it is built again now that the
        // ids have been replaced.
        AddressView::Build('T');
    }
};

TEST_P(RecipientTest, ListsTheChosenRecipientsOnce)
{
    RecipientBook();
    Run(GetParam().steps);
    EXPECT_EQ(AddressView::RecipientIndexes(), GetParam().indexes);
}

// In the first case T is marked 3 then 1 but gives 1, 3, in book order. C then holds 3 and 4, and
// 3 is skipped because T has it, which leaves 1, 3, 4. In the second case a P choice overrides
// both other lists. In the third, five scrolls bring the position to 10 - 5 = 5, so row 4 is entry
// 5 + 4 = 9, which is no recipient. The mark on entry 0 survives the scrolling, and the result is
// 0 alone.
INSTANTIATE_TEST_SUITE_P(
    Recipients, RecipientTest,
    testing::Values(
        RecipientCase{"TThenTheCEntriesNotInT",
                      {Display('T'), Toggle(3), Toggle(1), Collect('T'), Display('C'), Toggle(3), Toggle(4),
                       Collect('C')},
                      {1, 3, 4}},
        RecipientCase{"APdaChoiceAloneWhateverTAndCHold",
                      {Display('T'), Toggle(0), Collect('T'), Display('C'), Toggle(2), Collect('C'), Display('P'),
                       Choose(5)},
                      {5}},
        RecipientCase{"AnEntryOutsideTheTableAddsNothing",
                      {Display('T'), Toggle(0), Scroll('T', 1), Scroll('T', 1), Scroll('T', 1), Scroll('T', 1),
                       Scroll('T', 1), Toggle(4), Collect('T')},
                      {0}},
        RecipientCase{"NothingChosen", {Display('T')}, {}}),
    [](const testing::TestParamInfo<RecipientCase>& info) { return std::string(info.param.name); });

TEST_F(AddressViewTest, TwoEntriesOfOneAssetInCAreBothRecipients)
{
    Book(3);
    fServices.fAssets[0]->fID = AddressView::kRecipientTable[0];
    fServices.fAssets[1]->fID = AddressView::kRecipientTable[2];
    // The same asset enters the book twice, as entries 1 and 3, and both carry the id at table
    // index 2.
    fServices.fAssets.push_back(fServices.fAssets[1]);
    AddressView::Build('T');
    Run({Display('T'), Toggle(0), Collect('T'), Display('C'), Toggle(1), Toggle(3), Collect('C')});
    // C entries are compared with the T list and not with one another. Index 0 comes from T, and
    // both C entries add index 2.
    EXPECT_EQ(AddressView::RecipientIndexes(), (std::vector<int32_t>{0, 2, 2}));
}

}  // namespace
