// The book viewer over recording services: what an open shows for books of
// no, one and several pages, and what each turn shows and which buttons it
// switches, as a table of turns from the first spread.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Font.h"
#include "gadgets/BookViewer.h"
#include "screens/EventQueue.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/runtime/RecordingTextEntryServices.h"

namespace KESTRO_UNITY_ID {

using text_entry_fixtures::Calls;
using text_entry_fixtures::RecordingServices;

// Any direction other than kBackward turns forward, so zero is just one such value, and one case
// uses 7 to prove it.
constexpr int32_t kForward = 0;
constexpr int32_t kBack = BookViewer::kBackward;

// The left page of a spread is drawn on item 80868 and the right one on 80869, with pages counted
// from zero.
std::string Left(int page) { return "asset 80868 p" + std::to_string(page); }
std::string Right(int page) { return "asset 80869 p" + std::to_string(page); }

// The viewer's state is static, so each test ends with Close. That call stands in the destructor
// body because the members, among them the recording services, are destroyed only after it.
class BookViewerTest : public testing::Test {
protected:
    BookViewerTest() { fServices.fEntriesItem = BookViewer::kPagesItem; }
    ~BookViewerTest() override { BookViewer::Close(); }

    // Sets the pages that the next Open will load. A book that is already open keeps its own, so
    // this has to be called before Open.
    void Pages(int count)
    {
        std::vector<std::string> names;
        for (int index = 0; index < count; ++index) names.push_back("p" + std::to_string(index));
        fServices.SetAssets(names);
    }

    FakeCoreEnvironment fEnvironment;
    EventQueue fQueue;
    RecordingServices fServices;
    TextEntryServicesScope fScope{fServices};
};

struct OpenCase {
    const char* name;
    int pages;
    Calls shown;
};

class BookOpenTest : public BookViewerTest, public testing::WithParamInterface<OpenCase> {};

// Spread gives the index of the left page, so the first spread is 0 whatever the number of pages,
// including none.
TEST_P(BookOpenTest, HidesPreviousShowsNextAndTheFirstSpread)
{
    const OpenCase& c = GetParam();
    Pages(c.pages);
    BookViewer::Open(fQueue);
    EXPECT_EQ(fServices.Take(), c.shown);
    EXPECT_EQ(BookViewer::Spread(), 0);
    EXPECT_EQ(BookViewer::PageCount(), static_cast<size_t>(c.pages));
}

// An empty book writes the empty text on both sides, but a book with one page draws the left side
// and makes no call for the right. The next button is shown in all three cases, even when there is
// no page to turn to.
INSTANTIATE_TEST_SUITE_P(
    Books, BookOpenTest,
    testing::Values(OpenCase{"NoPages", 0, {"hide 80870", "show 80871", "text 80868 ''", "text 80869 ''"}},
                    OpenCase{"OnePageLeavesTheRightAlone", 1, {"hide 80870", "show 80871", "asset 80868 p0"}},
                    OpenCase{"ThreePages", 3, {"hide 80870", "show 80871", "asset 80868 p0", "asset 80869 p1"}}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

struct FlipCase {
    const char* name;
    int pages;
    // Turns from the first spread; only the last one's calls are compared.
    std::vector<int32_t> turns;
    Calls last;
    // The left page's index after the last turn. It moves in steps of two, so the fifth spread is
    // 8.
    int32_t spread;
};

class BookFlipTest : public BookViewerTest, public testing::WithParamInterface<FlipCase> {};

TEST_P(BookFlipTest, ShowsTheSpreadTurnedToAndSwitchesTheButtons)
{
    const FlipCase& c = GetParam();
    Pages(c.pages);
    BookViewer::Open(fQueue);
    for (const int32_t turn : c.turns) {
        // Taken before each turn, so the calls made by Open are dropped as well and the last
        // turn's calls remain.
        fServices.Take();
        BookViewer::Flip(turn, fQueue);
    }
    EXPECT_EQ(fServices.Take(), c.last);
    EXPECT_EQ(BookViewer::Spread(), c.spread);
}

// Every turn starts by showing both buttons, even one that is refused, and hides one again only on
// arriving at an end. With three pages the first turn goes to spread 2 and draws p2 alone. The
// next goes to 4, where neither page exists, because the limit is the fifth spread and not the
// page count. With twelve pages four turns reach 8, and a fifth is refused although p10 and p11
// are left.
INSTANTIATE_TEST_SUITE_P(
    Turns, BookFlipTest,
    testing::Values(
        // The old right page stays when the new spread has none.
        FlipCase{"ThreePagesForwardKeepsTheRightPage", 3, {kForward}, {"show 80870", "show 80871", "asset 80868 p2"}, 2},
        FlipCase{"ThreePagesPastTheEndShowsNoPage", 3, {kForward, kForward}, {"show 80870", "show 80871"}, 4},
        FlipCase{"BackOnTheFirstSpreadOnlyShowsTheButtons", 3, {kBack}, {"show 80870", "show 80871"}, 0},
        FlipCase{"AnyDirectionButOneTurnsForward", 4, {7}, {"show 80870", "show 80871", Left(2), Right(3)}, 2},
        FlipCase{"BackToTheFirstSpreadHidesPrevious",
                 4,
                 {kForward, kBack},
                 {"show 80870", "show 80871", "hide 80870", Left(0), Right(1)},
                 0},
        FlipCase{"TheFifthSpreadIsTheLastAndHidesNext",
                 12,
                 {kForward, kForward, kForward, kForward},
                 {"show 80870", "show 80871", "hide 80871", Left(8), Right(9)},
                 8},
        FlipCase{"NothingTurnsPastTheFifthSpread",
                 12,
                 {kForward, kForward, kForward, kForward, kForward},
                 {"show 80870", "show 80871"},
                 8},
        FlipCase{"BackFromTheLastSpread",
                 12,
                 {kForward, kForward, kForward, kForward, kBack},
                 {"show 80870", "show 80871", Left(6), Right(7)},
                 6}),
    [](const testing::TestParamInfo<FlipCase>& info) { return std::string(info.param.name); });

TEST_F(BookViewerTest, OpensInAnArialFontAndStartsOverAtEachOpen)
{
    Pages(6);
    BookViewer::Open(fQueue);
    ASSERT_NE(BookViewer::BookFont(), nullptr);
    EXPECT_TRUE(BookViewer::BookFont()->IsValid());
    const Font arial = Font::FromKind(Font::kArialKind);
    String bookFace;
    String arialFace;
    BookViewer::BookFont()->FaceName(bookFace);
    arial.FaceName(arialFace);
    // A std::string may not be built from a null pointer, so both texts are checked before the
    // comparison below.
    ASSERT_NE(bookFace.Text(), nullptr);
    ASSERT_NE(arialFace.Text(), nullptr);
    EXPECT_EQ(BookViewer::BookFont()->Size(), arial.Size());
    EXPECT_EQ(std::string(bookFace.Text()), std::string(arialFace.Text()));

    BookViewer::Flip(kForward, fQueue);
    BookViewer::Flip(kForward, fQueue);
    // The two turns left the old book at spread 4. With new pages in place, the second Open has to
    // drop both that position and the six old pages.
    fServices.SetAssets({"q0", "q1", "q2"});
    fServices.Take();
    BookViewer::Open(fQueue);
    EXPECT_EQ(BookViewer::Spread(), 0);
    EXPECT_EQ(BookViewer::PageCount(), 3u);
    EXPECT_EQ(fServices.Take(), (Calls{"hide 80870", "show 80871", "asset 80868 q0", "asset 80869 q1"}));
}

TEST_F(BookViewerTest, CloseReleasesPagesAndFontButKeepsTheSpread)
{
    Pages(4);
    BookViewer::Open(fQueue);
    BookViewer::Flip(kForward, fQueue);
    BookViewer::Close();
    EXPECT_EQ(BookViewer::PageCount(), 0u);
    EXPECT_EQ(BookViewer::BookFont(), nullptr);
    EXPECT_EQ(BookViewer::Spread(), 2);

    // A turn of a closed book switches the buttons and shows no page.
    fServices.Take();
    BookViewer::Flip(kBack, fQueue);
    // The spread was left at 2, so this turn arrives at 0 and hides the previous button. Neither
    // side gets a call, not even the empty text that Open writes for an empty book.
    EXPECT_EQ(fServices.Take(), (Calls{"show 80870", "show 80871", "hide 80870"}));
}

}  // namespace
