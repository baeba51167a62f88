#include "media/TextListBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "media/FillElement.h"
#include "media/TextElement.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/host/gdi/BlockFonts.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelAt;

const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);
const Color kBlue(0, 0, 255);
const Color kWhite(255, 255, 255);
const Color kBlack(0, 0, 0);

std::string TextOf(const String& s) { return s.Text() != nullptr ? std::string(s.Text(), s.Length()) : ""; }

// A host that counts what the list asks of its repeat.
class CountingHost : public TextListBoxHost {
public:
    void StartRepeat() override
    {
        ++fStarts;
        TextListBoxHost::StartRepeat();
    }
    void StopRepeat() override
    {
        ++fStops;
        TextListBoxHost::StopRepeat();
    }
    void ResetRepeatPeriod() override { ++fPeriodResets; }

    int32_t fStarts = 0;
    int32_t fStops = 0;
    int32_t fPeriodResets = 0;
};

// Lists in block-letter fonts: one text row is 8 pixels (the line step), lines
// are 4 pixels apart (the gap), every character is 5 pixels wide. The default
// list below has six one-row lines in a rows rectangle 20 pixels high, so line
// i starts at 12 i, the last ends at 68 and the list has nine scroll positions.
// Its track (50 high, at (200, 0)) and thumb (10 high) give the thumb 5 pixels
// of travel per position.
class TextListBoxTest : public media_test::MediaTest {
protected:
    static constexpr int32_t kStep = 8;
    static constexpr int32_t kGap = 4;
    const Rect kRows{0, 0, 100, 20};
    const Point kTrackAt{200, 0};

    TextListBoxTest()
    {
        fEnvironment.UseFonts(&fFonts);
        Element::FillRectColor(fTrack, kGreen, Rect(0, 0, 10, 50), PixelDepth(32));
        Element::FillRectColor(fThumb, kBlue, Rect(0, 0, 10, 10), PixelDepth(32));
        for (FillElement* image : {&fUp, &fUpPressed, &fDown, &fDownPressed}) {
            Element::FillRectColor(*image, kRed, Rect(0, 0, 10, 10), PixelDepth(32));
        }
    }

    // Six lines "line 0" ... "line 5", items 1 to 6, arrows above and below the track.
    std::unique_ptr<TextListBox> MakeList(int32_t lines = 6)
    {
        auto list = std::make_unique<TextListBox>(kRows);
        list->SetArrows(&fUp, Point(200, -10), &fDown, Point(200, 50), &fUpPressed, &fDownPressed);
        list->SetScrollBar(&fTrack, kTrackAt, &fThumb);
        for (int32_t i = 0; i < lines; ++i) {
            EXPECT_EQ(list->AppendLine(String(("line " + std::to_string(i)).c_str()), uintptr_t(i + 1)), 1);
        }
        return list;
    }

    static int32_t FirstTop(TextListBox& list) { return list.LineEntryAt(0)->Bounds().top; }
    static int32_t Top(TextListBox& list, int32_t index) { return list.LineEntryAt(index)->Bounds().top; }

    FakeCoreEnvironment fEnvironment;
    kestro::host::BlockFonts fFonts;
    FillElement fTrack;
    FillElement fThumb;
    FillElement fUp;
    FillElement fUpPressed;
    FillElement fDown;
    FillElement fDownPressed;
    CountingHost fHost;
};

TEST_F(TextListBoxTest, LinesStackByTheGapAndCountScrollPositions)
{
    auto list = MakeList();
    ASSERT_EQ(list->LineStep(), kStep);
    ASSERT_EQ(list->Gap(), kGap);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list->LineEntryAt(i)->Bounds(), Rect(0, 12 * i, 30, 12 * i + kStep)) << "line " << i;
    }
    EXPECT_EQ(list->PositionCount(), 9u);
    EXPECT_EQ(list->ScrollPosition(), 0u);
    EXPECT_EQ(list->PositionAbove(Rect(0, 48, 100, 68)), 8u);
    EXPECT_EQ(list->PositionAbove(Rect(0, 12, 100, 30)), 2u);
    EXPECT_EQ(TextOf(list->TextAt(2)), "line 2");
    EXPECT_EQ(TextOf(list->TextAt(6)), "");
    EXPECT_EQ(list->IndexOfText(String("line 4")), 4);
    EXPECT_EQ(list->DataForText(String("line 4")), 5u);
    EXPECT_EQ(TextOf(list->TextForData(3)), "line 2");
    EXPECT_EQ(list->IndexAtPoint(Point(1, 13)), 1);
    // Between two lines, and outside the rows rectangle over a line.
    EXPECT_EQ(list->IndexAtPoint(Point(1, 10)), -1);
    EXPECT_EQ(list->IndexAtPoint(Point(1, 25)), -1);
}

// --- Scroll tables ---

using ListOperation = std::function<void(TextListBox&)>;

struct ScrollCase {
    const char* name;
    std::vector<ListOperation> operations;
    int32_t firstTop;
    uint32_t position;
    int32_t thumbY;
};

const ListOperation kDown = [](TextListBox& list) { list.LineDown(); };
const ListOperation kUp = [](TextListBox& list) { list.LineUp(); };
const ListOperation kPageDown = [](TextListBox& list) { list.PageDown(); };
const ListOperation kPageUp = [](TextListBox& list) { list.PageUp(); };
const ListOperation kEnd = [](TextListBox& list) { list.ScrollToEnd(); };
const ListOperation kTop = [](TextListBox& list) { list.ScrollToTop(); };

std::vector<ListOperation> Repeat(const ListOperation& operation, int count)
{
    return std::vector<ListOperation>(count, operation);
}

class ScrollTableTest : public TextListBoxTest, public testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollTableTest, LinesAndThumbMoveByWholeUnits)
{
    auto list = MakeList();
    for (const ListOperation& operation : GetParam().operations) operation(*list);
    EXPECT_EQ(FirstTop(*list), GetParam().firstTop);
    EXPECT_EQ(list->ScrollPosition(), GetParam().position);
    EXPECT_EQ(list->ThumbPosition().y, GetParam().thumbY);
    // Every line keeps its place relative to the first.
    for (int32_t i = 1; i < 6; ++i) EXPECT_EQ(Top(*list, i), GetParam().firstTop + 12 * i);
}

INSTANTIATE_TEST_SUITE_P(
    Scrolls, ScrollTableTest,
    testing::Values(
        // A row, then the gap once a line's bottom reaches the rows top, then a row again.
        ScrollCase{"OneLineDown", {kDown}, -8, 1, 5},
        ScrollCase{"LineDownCrossesTheGap", Repeat(kDown, 2), -12, 2, 10},
        ScrollCase{"LineDownAfterTheGap", Repeat(kDown, 3), -20, 3, 15},
        ScrollCase{"LineDownStopsAtTheEnd", Repeat(kDown, 12), -48, 8, 40},
        ScrollCase{"LineUpAtTheTopDoesNothing", {kUp}, 0, 0, 0},
        ScrollCase{"LineUpFromTheEndCrossesTheGap", {kEnd, kUp}, -44, 7, 35},
        ScrollCase{"LineUpFromTheEndThenARow", {kEnd, kUp, kUp}, -36, 6, 30},
        ScrollCase{"LineUpRetracesLineDown", {kDown, kDown, kDown, kUp, kUp}, -8, 1, 5},
        ScrollCase{"PageDown", {kPageDown}, -12, 2, 10},
        ScrollCase{"PageDownTwice", Repeat(kPageDown, 2), -24, 4, 20},
        ScrollCase{"PageDownNearTheEndGoesToTheEnd", Repeat(kPageDown, 4), -48, 8, 40},
        ScrollCase{"PageUp", {kPageDown, kPageDown, kPageUp}, -12, 2, 10},
        ScrollCase{"PageUpNearTheTopGoesToTheTop", {kPageDown, kPageUp}, 0, 0, 0},
        ScrollCase{"PageUpFromHalfARowAlignsToTheGrid", {kEnd, kUp, kPageUp}, -32, 5, 25},
        ScrollCase{"ToTheEnd", {kEnd}, -48, 8, 40},
        ScrollCase{"ToTheEndTwice", {kEnd, kEnd}, -48, 8, 40},
        ScrollCase{"BackToTheTop", {kEnd, kTop}, 0, 0, 0}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return info.param.name; });

struct AlignCase {
    const char* name;
    int32_t top;
    int32_t offset;
};

class AlignTableTest : public TextListBoxTest, public testing::WithParamInterface<AlignCase> {};

TEST_P(AlignTableTest, AlignOffsetPutsATopOnTheUnitGrid)
{
    auto list = MakeList();
    EXPECT_EQ(list->AlignOffset(Rect(0, GetParam().top, 100, GetParam().top + 20)), GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(Alignments, AlignTableTest,
                         testing::Values(AlignCase{"AtTheFirstTop", 0, 0},
                                         AlignCase{"AtALineBottom", 8, 0},
                                         AlignCase{"InsideTheGap", 10, -2},
                                         AlignCase{"AtTheNextTop", 12, 0},
                                         AlignCase{"CuttingALine", 15, -5},
                                         AlignCase{"AboveEveryLine", -5, 0}),
                         [](const testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

TEST_F(TextListBoxTest, LinesOffTheGridAreNotPagedAndCountAsTheEnd)
{
    auto spaced = MakeList();
    // Line 2 three pixels further from line 1 than the gap: off the grid, a
    // position is the position count.
    spaced->ShiftLines(3, 2);
    EXPECT_EQ(spaced->PositionAbove(Rect(0, 30, 100, 50)), spaced->PositionCount());

    // Lines 11 pixels below the rows top: a page up would land off the rows.
    auto shifted = MakeList();
    shifted->ShiftLines(-33, 0);
    shifted->PageUp();
    EXPECT_EQ(FirstTop(*shifted), -33);
}

TEST_F(TextListBoxTest, AListThatFitsDoesNotScrollNorShowItsControls)
{
    auto list = MakeList(2);
    EXPECT_EQ(list->PositionCount(), 1u);
    EXPECT_FALSE(list->CanScroll());
    list->LineDown();
    list->PageDown();
    list->ScrollToEnd();
    EXPECT_EQ(FirstTop(*list), 0);

    // The down arrow is not hit: nothing pressed, nothing repeated.
    EXPECT_EQ(list->MouseDown(Point(205, 55), fHost, nullptr), -1);
    EXPECT_EQ(fHost.fStarts, 0);
    EXPECT_EQ(list->UpArrow().fElement, &fUp);

    SurfaceRef screen = MakeWorld(Rect(0, 0, 220, 70), kWhite);
    list->Draw(screen, RegionHolder());
    EXPECT_EQ(PixelAt(screen, Point(205, 5)), kWhite) << "the track is not drawn";
    EXPECT_EQ(PixelAt(screen, Point(205, 55)), kWhite) << "the down arrow is not drawn";
}

TEST_F(TextListBoxTest, ThumbDragFollowsThePointerByWholeSteps)
{
    auto list = MakeList();
    // Grab the thumb 2 pixels below its top, then pull it down 12 pixels: two
    // and a bit steps of 5 pixels.
    EXPECT_EQ(list->MouseDown(Point(205, 2), fHost, nullptr), -1);
    EXPECT_EQ(list->PressedPart(), TextListBox::kThumb);
    list->MouseMove(Point(205, 14), fHost, -1);
    EXPECT_EQ(list->ScrollPosition(), 2u);
    EXPECT_EQ(FirstTop(*list), -12);
    EXPECT_EQ(list->ThumbPosition().y, 12);
    // Released, the thumb snaps to its position.
    list->MouseUp(Point(205, 14), fHost, nullptr);
    EXPECT_EQ(list->ThumbPosition().y, 10);
}

TEST_F(TextListBoxTest, ThumbDraggedTooFarSidewaysSnapsBack)
{
    auto list = MakeList();
    list->MouseDown(Point(205, 2), fHost, nullptr);
    list->MouseMove(Point(205, 14), fHost, -1);
    ASSERT_EQ(list->ThumbPosition().y, 12);
    // 30 pixels beside the thumb's column still drags; 31 snaps back.
    list->MouseMove(Point(240, 24), fHost, -1);
    EXPECT_EQ(list->ThumbPosition().y, 22);
    list->MouseMove(Point(241, 30), fHost, -1);
    EXPECT_EQ(list->ThumbPosition().y, 5 * static_cast<int32_t>(list->ScrollPosition()));
    EXPECT_EQ(list->ScrollPosition(), 4u);
}

struct ShortTrackCase {
    const char* name;
    int32_t trackHeight;
    int32_t dragBy;
    uint32_t position;
};

class ShortTrackTest : public TextListBoxTest, public testing::WithParamInterface<ShortTrackCase> {};

// A track shorter than one pixel per position gives a step below one pixel;
// dragging must scroll by the fractional step, never divide by a step of 0.
TEST_P(ShortTrackTest, DragOnAShortTrackScrollsWithoutDividingByZero)
{
    FillElement track;
    Element::FillRectColor(track, kGreen, Rect(0, 0, 10, GetParam().trackHeight), PixelDepth(32));
    auto list = MakeList();
    list->SetScrollBar(&track, kTrackAt, &fThumb);
    list->MouseDown(Point(205, 0), fHost, nullptr);
    ASSERT_EQ(list->PressedPart(), TextListBox::kThumb);
    list->MouseMove(Point(205, GetParam().dragBy), fHost, -1);
    EXPECT_EQ(list->ScrollPosition(), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, ShortTrackTest,
    testing::Values(ShortTrackCase{"QuarterPixelSteps", 12, 1, 4}, ShortTrackCase{"ToTheBottom", 12, 2, 8},
                    ShortTrackCase{"TrackNoTallerThanTheThumb", 10, 3, 0}),
    [](const testing::TestParamInfo<ShortTrackCase>& info) { return info.param.name; });

TEST_F(TextListBoxTest, HeldArrowsScrollAndRepeatThroughTheHost)
{
    auto list = MakeList();
    EXPECT_EQ(list->MouseDown(Point(205, 55), fHost, nullptr), -1);
    EXPECT_EQ(list->PressedPart(), TextListBox::kDownArrow);
    EXPECT_EQ(list->DownArrow().fElement, &fDownPressed);
    EXPECT_EQ(list->ScrollPosition(), 1u);
    EXPECT_TRUE(fHost.IsRepeating());

    // The first tick only arms the repeat; from the second on each idle step scrolls.
    fHost.RepeatTimerFired();
    fHost.IdleStep(*list);
    EXPECT_EQ(list->ScrollPosition(), 1u);
    fHost.RepeatTimerFired();
    fHost.IdleStep(*list);
    fHost.IdleStep(*list);
    EXPECT_EQ(list->ScrollPosition(), 3u);

    // Off the arrow the normal image comes back and the repeat stops.
    list->MouseMove(Point(150, 55), fHost, -1);
    EXPECT_EQ(list->DownArrow().fElement, &fDown);
    EXPECT_FALSE(fHost.IsRepeating());
    fHost.IdleStep(*list);
    EXPECT_EQ(list->ScrollPosition(), 3u);
    // Back on it, it scrolls and repeats again.
    list->MouseMove(Point(205, 55), fHost, -1);
    EXPECT_EQ(list->DownArrow().fElement, &fDownPressed);
    EXPECT_EQ(list->ScrollPosition(), 4u);
    EXPECT_TRUE(fHost.IsRepeating());
}

TEST_F(TextListBoxTest, ReleaseAnswersTheLineOrRestoresTheArrows)
{
    auto list = MakeList();
    // At the top there is nothing to scroll up to, but the press shows.
    list->MouseDown(Point(205, -5), fHost, nullptr);
    EXPECT_EQ(list->UpArrow().fElement, &fUpPressed);
    list->MouseDown(Point(205, 55), fHost, nullptr);
    ASSERT_EQ(list->DownArrow().fElement, &fDownPressed);

    uintptr_t item = 0;
    EXPECT_EQ(list->MouseUp(Point(150, 30), fHost, &item), -1);
    EXPECT_EQ(list->DownArrow().fElement, &fDown);
    EXPECT_EQ(list->UpArrow().fElement, &fUp);
    EXPECT_FALSE(fHost.IsRepeating());
    EXPECT_EQ(fHost.fPeriodResets, 1);
    EXPECT_EQ(item, 0u);

    // After one line down, line 1 (item 2) stands from 4 to 12.
    EXPECT_EQ(list->MouseUp(Point(3, 8), fHost, &item), 1);
    EXPECT_EQ(item, 2u);
    EXPECT_FALSE(list->IsButtonDown());
}

TEST_F(TextListBoxTest, TrackPressesPageAndRepeatOnlyInTheirZone)
{
    auto list = MakeList();
    EXPECT_EQ(list->MouseDown(Point(205, 30), fHost, nullptr), -1);
    EXPECT_EQ(list->PressedPart(), TextListBox::kTrackBelow);
    EXPECT_EQ(list->ScrollPosition(), 2u);
    EXPECT_TRUE(fHost.IsRepeating());
    // The thumb moved to 10; above it is no longer the zone of this press.
    list->MouseMove(Point(205, 5), fHost, -1);
    EXPECT_FALSE(fHost.IsRepeating());
    list->MouseMove(Point(205, 40), fHost, -1);
    EXPECT_TRUE(fHost.IsRepeating());
}

TEST_F(TextListBoxTest, HoverHighlightMovesFromLineToLine)
{
    auto list = MakeList();
    list->ScrollToEnd();
    list->SetColors(kBlack, kWhite, kWhite, kRed);
    list->SetHighlightOnHover(true);
    // Lines 4 and 5 are showing, at 0 and 12.
    int32_t hover = list->MouseMove(Point(3, 2), fHost, -1);
    EXPECT_EQ(hover, 4);
    list->ClearDirty();
    hover = list->MouseMove(Point(3, 14), fHost, hover);
    EXPECT_EQ(hover, 5);
    EXPECT_EQ(list->LineAt(4)->GetBackgroundColor(), kWhite);
    EXPECT_EQ(list->LineAt(5)->GetBackgroundColor(), kRed);
    EXPECT_EQ(list->LineAt(5)->GetTextColor(), kWhite);
    EXPECT_EQ(list->DirtyRect(), Rect(0, 0, 30, 20));

    // Without the flag nothing is highlighted.
    list->SetHighlightOnHover(false);
    list->MouseMove(Point(3, 2), fHost, hover);
    EXPECT_EQ(list->LineAt(4)->GetBackgroundColor(), kWhite);
    EXPECT_EQ(list->LineAt(5)->GetBackgroundColor(), kRed);
}

// --- Lines ---

TEST_F(TextListBoxTest, DataItemsAreUniqueButNullMayRepeat)
{
    TextListBox list(kRows);
    int payload = 0;
    const auto item = reinterpret_cast<uintptr_t>(&payload);
    EXPECT_EQ(list.AppendLine(String("a"), item), 1);
    EXPECT_EQ(list.AppendLine(String("b"), item), 0);
    EXPECT_EQ(list.InsertFirst(String("c"), item), 0);
    EXPECT_EQ(list.InsertAt(1, String("d"), item), 0);
    EXPECT_EQ(list.AppendLine(String("e"), 0), 1);
    EXPECT_EQ(list.AppendLine(String("f"), 0), 1);
    EXPECT_EQ(list.LineCount(), 3u);
    EXPECT_TRUE(list.ContainsData(item));
    EXPECT_FALSE(list.ContainsData(0));

    uintptr_t found = 0;
    EXPECT_EQ(list.DataAtPoint(Point(1, 1), &found), 1);
    EXPECT_EQ(found, item);
    EXPECT_EQ(list.DataAtPoint(Point(1, 10), &found), 0);

    // Without a rows rectangle no line can be made.
    TextListBox none{Rect()};
    EXPECT_EQ(none.AppendLine(String("a"), 0), 0);
    EXPECT_EQ(none.InsertFirst(String("a"), 0), 0);
    EXPECT_EQ(none.MakeLine(String("a")), nullptr);
    EXPECT_EQ(none.LineCount(), 0u);
}

TEST_F(TextListBoxTest, InsertFirstScrollsToTheTopAndPushesEveryLineDown)
{
    auto list = MakeList();
    list->ScrollToEnd();
    EXPECT_EQ(list->InsertFirst(String("two\nrows"), 99), 1);
    EXPECT_EQ(list->ScrollPosition(), 0u);
    EXPECT_EQ(list->LineEntryAt(0)->Bounds(), Rect(0, 0, 20, 16));
    // Every old line went down by the new line's 16 rows plus the gap.
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(Top(*list, i), 20 + 12 * (i - 1)) << "line " << i;
    EXPECT_EQ(list->PositionCount(), 12u);
    EXPECT_EQ(list->DataForText(String("two\nrows")), 99u);
}

TEST_F(TextListBoxTest, InsertAtTakesThePlaceOfTheLineThere)
{
    auto list = MakeList(3);
    EXPECT_EQ(list->InsertAt(1, String("new"), 0), 1);
    EXPECT_EQ(TextOf(list->TextAt(1)), "new");
    EXPECT_EQ(Top(*list, 1), 12);
    EXPECT_EQ(Top(*list, 2), 24);
    EXPECT_EQ(Top(*list, 3), 36);
    EXPECT_EQ(list->DataForText(String("line 1")), 2u);
    // Past the end appends; before the start nothing happens.
    EXPECT_EQ(list->InsertAt(9, String("last"), 0), 1);
    EXPECT_EQ(TextOf(list->TextAt(4)), "last");
    EXPECT_EQ(list->InsertAt(-1, String("never"), 0), 0);
    EXPECT_EQ(list->LineCount(), 5u);
}

TEST_F(TextListBoxTest, RemovingAMiddleLineMovesTheRestUpByItsHeightAndTheGap)
{
    TextListBox list(kRows);
    list.AppendLine(String("one"), 1);
    list.AppendLine(String("two\nrows"), 2);
    list.AppendLine(String("three"), 3);
    ASSERT_EQ(Top(list, 2), 32);
    EXPECT_EQ(list.RemoveLine(1), 1);
    EXPECT_EQ(list.LineCount(), 2u);
    EXPECT_EQ(Top(list, 1), 12);
    EXPECT_EQ(list.DataForText(String("three")), 3u);
    EXPECT_FALSE(list.ContainsData(2));
    EXPECT_EQ(list.RemoveLine(2), 0);
    EXPECT_EQ(list.RemoveLine(-1), 0);
    EXPECT_EQ(list.RemoveLineWithText(String("nothing")), 0);
    EXPECT_EQ(list.RemoveLineWithText(String("one")), 1);
    EXPECT_EQ(Top(list, 0), 0);
    EXPECT_EQ(list.PositionCount(), 1u);
}

TEST_F(TextListBoxTest, DeleteAllEmptiesTheListAndReturnsTheThumb)
{
    auto list = MakeList();
    list->ScrollToEnd();
    list->ClearDirty();
    EXPECT_EQ(list->DeleteAll(), 1);
    EXPECT_EQ(list->LineCount(), 0u);
    EXPECT_EQ(list->ThumbPosition(), kTrackAt);
    EXPECT_EQ(list->PositionCount(), 1u);
    EXPECT_EQ(list->ScrollPosition(), 0u);
    EXPECT_FALSE(list->ContainsData(1));
    EXPECT_EQ(list->DeleteAll(), 0);
}

// Another comparison draws the rows again; the same one, or none kept as
// none, changes nothing. The lines keep the order they were put in.
TEST_F(TextListBoxTest, AnotherSortComparisonRedrawsTheRowsOnly)
{
    auto list = MakeList(3);
    const TextListBox::LineComparison byText = [](const String& a, const String& b) {
        return std::string(a.Text()) < std::string(b.Text()) ? 1 : -1;
    };
    for (const auto& [comparison, redrawn] : {std::pair{TextListBox::LineComparison{nullptr}, false},
                                              std::pair{byText, true}, std::pair{byText, false},
                                              std::pair{TextListBox::LineComparison{nullptr}, true}}) {
        list->ClearDirty();
        list->SetSortComparison(comparison);
        EXPECT_EQ(list->SortComparison(), comparison);
        EXPECT_EQ(list->DirtyRect(), redrawn ? kRows : Rect()) << redrawn;
    }
    list->SetSortComparison(byText);
    EXPECT_EQ(list->AppendLine(String("a line"), 0), 1);
    EXPECT_EQ(list->IndexOfText(String("a line")), 3);
}

TEST_F(TextListBoxTest, NewRowsLayTheLinesOutAgainAndRecountPositions)
{
    auto list = MakeList(2);
    ASSERT_EQ(list->PositionCount(), 1u);
    list->ClearDirty();
    list->SetRowsRect(Rect(10, 5, 35, 30));
    // "line 0" is 30 pixels wide and wraps at 25: "line" and "0" on rows of
    // their own, and the next line one gap below.
    EXPECT_EQ(list->LineEntryAt(0)->Bounds(), Rect(10, 5, 30, 21));
    EXPECT_EQ(Top(*list, 1), 25);
    // The old rows and the new, and the thumb put back at the top.
    EXPECT_EQ(list->DirtyRect(), Rect(0, 0, 210, 30));
    // The taller lines no longer fit: the list scrolls.
    EXPECT_EQ(list->PositionCount(), 3u);
    list->ScrollToEnd();
    EXPECT_EQ(FirstTop(*list), -11);
    EXPECT_EQ(list->ScrollPosition(), 2u);
}

TEST_F(TextListBoxTest, ANewFontMeasuresTheStepAndRestacksTheLines)
{
    auto list = MakeList(3);
    fEnvironment.UseFonts(nullptr);
    Font face;
    ASSERT_TRUE(face.Create(String("DejaVu Sans"), 16, false, false, 0));
    const int32_t step = face.LineHeight();
    ASSERT_NE(step, kStep);
    list->SetFont(face);
    EXPECT_EQ(list->LineStep(), step);
    EXPECT_EQ(list->Gap(), step / 2);
    for (int32_t i = 1; i < 3; ++i) {
        EXPECT_EQ(Top(*list, i), list->LineEntryAt(i - 1)->Bounds().bottom + step / 2) << "line " << i;
    }

    // Reset brings back the system font and the first colours.
    list->SetColors(kRed, kGreen, kBlue, kRed);
    fEnvironment.UseFonts(&fFonts);
    list->Reset();
    EXPECT_EQ(list->LineStep(), kStep);
    EXPECT_EQ(Top(*list, 2), 24);
    EXPECT_EQ(list->TextColor(), kBlack);
    EXPECT_EQ(list->BackgroundColor(), kWhite);
    EXPECT_EQ(list->UpImage(), nullptr);
}

// A font without measures gives a line step of 0 and one-pixel lines with
// no gap between them: nothing may divide by the step.
TEST_F(TextListBoxTest, AFontWithoutMeasuresNeverDividesByItsStep)
{
    TextListBox list(kRows);
    list.SetFont(Font());
    ASSERT_EQ(list.LineStep(), 0);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(list.AppendLine(String("x"), 0), 1);
    ASSERT_TRUE(list.CanScroll());
    // The rows top 25 lines below the first: a page up would need the rest of
    // a division by the step, and stays put; a line up has no step to go by.
    list.ShiftLines(-25, 0);
    ASSERT_EQ(list.LineEntryAt(25)->Bounds().top, 0);
    list.PageUp();
    list.LineUp();
    EXPECT_EQ(FirstTop(list), -25);
}

struct RecolorCase {
    const char* name;
    std::function<void(TextListBox&)> change;
    Color storedText;
    Color storedBackground;
    Color line0Background;
    Color line1Background;
};

class RecolorTest : public TextListBoxTest, public testing::WithParamInterface<RecolorCase> {};

// Setters of the list's colours store them and recolour every line; line
// colour setters only paint.
TEST_P(RecolorTest, ColoursAreStoredOrOnlyPainted)
{
    auto list = MakeList(2);
    list->ClearDirty();
    GetParam().change(*list);
    EXPECT_EQ(list->TextColor(), GetParam().storedText);
    EXPECT_EQ(list->BackgroundColor(), GetParam().storedBackground);
    EXPECT_EQ(list->LineAt(0)->GetBackgroundColor(), GetParam().line0Background);
    EXPECT_EQ(list->LineAt(1)->GetBackgroundColor(), GetParam().line1Background);
    EXPECT_FALSE(list->DirtyRect().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Setters, RecolorTest,
    testing::Values(
        RecolorCase{"Colors", [](TextListBox& l) { l.SetColors(kRed, kGreen, kWhite, kBlack); }, kRed, kGreen, kGreen,
                    kGreen},
        RecolorCase{"BackgroundColor", [](TextListBox& l) { l.SetBackgroundColor(kBlue); }, kBlack, kBlue, kBlue,
                    kBlue},
        RecolorCase{"TextColorAll", [](TextListBox& l) { l.SetTextColorAll(kRed); }, kRed, kWhite, kWhite, kWhite},
        RecolorCase{"AllLineColors", [](TextListBox& l) { l.SetAllLineColors(kRed, kBlue); }, kBlack, kWhite, kBlue,
                    kBlue},
        RecolorCase{"OneLine", [](TextListBox& l) { l.SetLineColors(1, kRed, kBlue); }, kBlack, kWhite, kWhite,
                    kBlue}),
    [](const testing::TestParamInfo<RecolorCase>& info) { return info.param.name; });

TEST_F(TextListBoxTest, TheBackgroundIsDrawnFirstAndTicked)
{
    class TickedFill : public FillElement {
    public:
        void Task(Milliseconds now) override { fTicks.push_back(now.Value()); }
        std::vector<uint32_t> fTicks;
    } backdrop;
    Element::FillRectColor(backdrop, kBlue, Rect(0, 0, 120, 30), PixelDepth(32));
    auto list = MakeList(1);
    list->ClearDirty();
    list->SetBackground(ElementEntry(&backdrop, Point(-5, -5)));
    EXPECT_EQ(list->ListRect(), Rect(-5, -5, 115, 25));
    EXPECT_EQ(list->DirtyRect(), Rect(-5, -5, 115, 25));
    list->Tick();
    EXPECT_EQ(backdrop.fTicks, std::vector<uint32_t>{0});

    list->SetColors(kRed, kWhite, kWhite, kBlack);
    SurfaceRef screen = MakeWorld(Rect(0, 0, 130, 40), kGreen);
    list->Draw(screen, RegionHolder());
    EXPECT_EQ(PixelAt(screen, Point(50, 10)), kBlue);
    EXPECT_EQ(PixelAt(screen, Point(2, 3)), kRed);
    EXPECT_EQ(PixelAt(screen, Point(116, 10)), kGreen);
}

// --- Commands and redraw ---

struct CommandCase {
    const char* name;
    bool fromTheEnd;
    int32_t code;
    int32_t firstTop;
};

class ScrollCommandTest : public TextListBoxTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(ScrollCommandTest, CommandsScrollTheMainList)
{
    auto list = MakeList();
    if (GetParam().fromTheEnd) list->ScrollToEnd();
    SetMainScrollList(list.get());
    TextListBox::ScrollCommand(GetParam().code);
    SetMainScrollList(nullptr);
    EXPECT_EQ(FirstTop(*list), GetParam().firstTop);
    TextListBox::ScrollCommand(GetParam().code);  // no main list: nothing
    EXPECT_EQ(FirstTop(*list), GetParam().firstTop);
}

INSTANTIATE_TEST_SUITE_P(Codes, ScrollCommandTest,
                         testing::Values(CommandCase{"LineUp", true, 0, -44}, CommandCase{"LineDown", false, 1, -8},
                                         CommandCase{"PageUp", true, 2, -36},
                                         CommandCase{"PageDown", false, 3, -12},
                                         CommandCase{"Unknown", false, 4, 0}),
                         [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST_F(TextListBoxTest, LinesAreDrawnOnlyInsideTheRows)
{
    auto list = MakeList();
    list->SetColors(kRed, kWhite, kWhite, kBlack);
    list->LineDown();
    SurfaceRef screen = MakeWorld(Rect(0, 0, 220, 70), kGreen);
    list->Draw(screen, RegionHolder(Rect(0, 0, 1, 1)));
    // A line's first block covers x 1 to 3 and the five rows below its top
    // row; line 1 stands from 4 to 12.
    EXPECT_EQ(PixelAt(screen, Point(2, 8)), kRed);
    // Line 2, from 16 to 24, is cut at the rows bottom.
    EXPECT_EQ(PixelAt(screen, Point(2, 19)), kRed);
    EXPECT_EQ(PixelAt(screen, Point(2, 21)), kGreen);
    // The scroll controls keep to the caller's clip.
    EXPECT_EQ(PixelAt(screen, Point(205, 5)), kGreen);
    list->Draw(screen, RegionHolder());
    EXPECT_EQ(PixelAt(screen, Point(205, 5)), kBlue);
}

TEST_F(TextListBoxTest, ChangesAreRecordedForTheHost)
{
    auto list = MakeList();
    EXPECT_TRUE(list->NeedsRedraw());
    list->ClearDirty();
    EXPECT_FALSE(list->NeedsRedraw());
    RegionHolder dirty;
    EXPECT_FALSE(list->AddDirtyTo(dirty));

    list->LineDown();
    EXPECT_TRUE(list->NeedsRedraw());
    // The rows, and the thumb's old and new places.
    EXPECT_EQ(list->DirtyRect(), Rect(0, 0, 210, 20));
    EXPECT_TRUE(list->AddDirtyTo(dirty));
    EXPECT_EQ(dirty.GetBounds(), Rect(0, 0, 210, 20));
    list->ClearDirty();

    // An element of the scroll bar changing on its own is the host's business too.
    fThumb.Invalidate();
    EXPECT_TRUE(list->NeedsRedraw());
    EXPECT_EQ(list->DirtyRegion().GetBounds(), Rect(200, 5, 210, 15));

    RegionHolder content;
    EXPECT_TRUE(list->AddContentTo(content));
    EXPECT_EQ(content.GetBounds(), Rect(0, -10, 210, 60));
}

}  // namespace
