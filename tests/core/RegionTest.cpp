/*
 * Checks Region, which can hold one set of pixels in a GDI form, a QuickTime form or both, and
 * RegionHolder, which uses a region as a clip. State() says which form is current: 0 for GDI, 1
 * for QuickTime, and 2 when a conversion has made both agree or the region is new or reset. A
 * program-wide preference picks the form for new shapes, and a partner held in only one form can
 * override it in a set operation. Both forms are PixelRegion objects here, so results are compared
 * as lists of rectangles.
 */
#include "core/Region.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/raster/PixelRegion.h"

namespace KESTRO_UNITY_ID {

using kestro::host::PixelRect;
using kestro::host::PixelRegion;
using Rects = std::vector<PixelRect>;

// Sets the program-wide form preference for one test and puts it back.
class PreferGdi {
public:
    // The initialiser reads the old preference before the body replaces it. The guard has to be a
    // named local; an unnamed temporary would put the old value back at once.
    explicit PreferGdi(int32_t prefer) : fSaved(PreferGdiRegions()) { SetPreferGdiRegions(prefer); }
    ~PreferGdi() { SetPreferGdiRegions(fSaved); }

private:
    int32_t fSaved;
};

// A region without a current form and one whose current form is empty both give an empty list, so
// tests that must tell them apart look at the handles or the state too.
Rects CurrentRects(const Region& region) {
    const PixelRegion* form = region.CurrentForm();
    return form == nullptr ? Rects{} : form->Rects();
}

struct StateCase {
    const char* name;
    // 0 prefers QuickTime, 1 prefers GDI.
    int32_t prefer;
    // Starts from a default-constructed region and may check return values along the way.
    std::function<void(Region&)> steps;
    int32_t state;
    Rects rects;
    bool gdi;        // a GDI form is held
    bool quickTime;  // a QuickTime form is held
};

class RegionStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(RegionStateTest, OperationLeavesItsStateAndForms) {
    const StateCase& c = GetParam();
    // Declared before the region, so it is destroyed after it and the preference holds for the
    // region's whole life.
    PreferGdi prefer(c.prefer);
    Region region;
    c.steps(region);
    EXPECT_EQ(region.State(), c.state);
    EXPECT_EQ(CurrentRects(region), c.rects);
    // Tests whether a form is held, not whether it is current: after an Offset the other form is
    // still there but out of step.
    EXPECT_EQ(region.GdiHandle() != nullptr, c.gdi);
    EXPECT_EQ(region.QuickTimeHandle() != nullptr, c.quickTime);
}

const Rect kSquare(1, 2, 5, 6);
const PixelRect kSquarePixels{1, 2, 5, 6};

// The two oval rows expect the same rectangles from different input: QuickTime fills the whole 4
// by 4 rectangle, while GDI leaves out the last row and column and so needs 5 by 5. An oval that
// is too large answers 0 and leaves an empty region.
INSTANTIATE_TEST_SUITE_P(
    States, RegionStateTest,
    ::testing::Values(
        StateCase{"default", 0, [](Region&) {}, 2, {}, false, false},
        StateCase{"rect_quicktime", 0, [](Region& r) { r.SetToRect(kSquare); }, 1, {kSquarePixels}, false, true},
        StateCase{"rect_gdi", 1, [](Region& r) { r.SetToRect(kSquare); }, 0, {kSquarePixels}, true, false},
        StateCase{"reversed_rect_is_swapped", 0, [](Region& r) { r.SetToRect(Rect(5, 6, 1, 2)); }, 1,
                  {kSquarePixels}, false, true},
        StateCase{"empty_rect_holds_empty_region", 0, [](Region& r) { r.SetToRect(Rect(3, 3, 3, 9)); }, 1, {}, false,
                  true},
        StateCase{"hrgn_converts", 0,
                  [](Region& r) {
                      // SetToRect builds only the QuickTime form. Hrgn then makes the GDI form
                      // from it, so both are held and agree, which is state 2.
                      r.SetToRect(kSquare);
                      r.Hrgn();
                  },
                  2, {kSquarePixels}, true, true},
        StateCase{"qtrgn_converts", 1,
                  [](Region& r) {
                      r.SetToRect(kSquare);
                      r.QtRgn();
                  },
                  2, {kSquarePixels}, true, true},
        StateCase{"offset_of_both_uses_quicktime", 0,
                  [](Region& r) {
                      // Hrgn brings the forms into step first, so only the preference decides
                      // which one Offset works in. The result is (1 + 10, 2 + 20, 5 + 10, 6 + 20),
                      // and the GDI form stays behind.
                      r.SetToRect(kSquare);
                      r.Hrgn();
                      r.Offset(Point(10, 20));
                  },
                  1, {{11, 22, 15, 26}}, true, true},
        StateCase{"offset_of_both_uses_gdi", 1,
                  [](Region& r) {
                      r.SetToRect(kSquare);
                      r.QtRgn();
                      r.Offset(-1, -2);
                  },
                  0, {{0, 0, 4, 4}}, true, true},
        StateCase{"reset_keeps_emptied_quicktime", 0,
                  [](Region& r) {
                      // Reset(0) drops the GDI form but keeps the QuickTime one, emptied, for
                      // reuse.
                      r.SetToRect(kSquare);
                      r.Hrgn();
                      EXPECT_EQ(r.Reset(0), 1);
                  },
                  2, {}, false, true},
        StateCase{"reset_disposing", 0,
                  [](Region& r) {
                      // A nonzero argument lets go of the QuickTime form as well; the answer is
                      // still 1 because there was one.
                      r.SetToRect(kSquare);
                      EXPECT_EQ(r.Reset(1), 1);
                  },
                  2, {}, false, false},
        StateCase{"reset_without_quicktime", 1,
                  [](Region& r) {
                      // With GDI preferred no QuickTime form was ever made, so Reset answers 0.
                      r.SetToRect(kSquare);
                      EXPECT_EQ(r.Reset(0), 0);
                  },
                  2, {}, false, false},
        StateCase{"make_empty_quicktime", 0,
                  [](Region& r) {
                      // Unlike Reset, MakeEmpty leaves an empty region as the current form, so the
                      // state is 1 and not 2.
                      r.SetToRect(kSquare);
                      r.Hrgn();
                      r.MakeEmpty();
                  },
                  1, {}, false, true},
        StateCase{"make_empty_gdi", 1, [](Region& r) { r.MakeEmpty(); }, 0, {}, true, false},
        StateCase{"assign_empty", 0,
                  [](Region& r) {
                      // Region() holds no form at all, and assigning it ends like Reset(0): state
                      // 2 with an emptied QuickTime form.
                      r.SetToRect(kSquare);
                      r.Assign(Region());
                  },
                  2, {}, false, true},
        StateCase{"union_of_quicktime_regions_makes_no_gdi", 0,
                  [](Region& r) {
                      // The squares meet at x = 5 over the same rows, so the union is the single
                      // rectangle (1, 2, 7, 6).
                      r.SetToRect(kSquare);
                      r.Union(Region(Rect(5, 2, 7, 6)));
                  },
                  1, {{1, 2, 7, 6}}, false, true},
        StateCase{"gdi_partner_brings_quicktime_region_into_step", 0,
                  [](Region& r) {
                      // The partner has only a GDI form, so r is converted and the work is done in
                      // GDI although QuickTime is preferred. The final 1 in the partner's
                      // constructor hands it ownership of the new PixelRegion.
                      r.SetToRect(kSquare);
                      Region gdi(Region::Form::kGdi, new PixelRegion(3, 2, 9, 6), 1);
                      r.Intersect(gdi);
                  },
                  0, {{3, 2, 5, 6}}, true, true},
        StateCase{"quicktime_partner_brings_gdi_region_into_step", 1,
                  [](Region& r) {
                      // The mirror case: the preference is GDI, but the partner has only a
                      // QuickTime form, so the state ends at 1.
                      r.SetToRect(kSquare);
                      Region qt(Region::Form::kQuickTime, new PixelRegion(3, 2, 9, 6), 1);
                      r.Union(qt);
                  },
                  1, {{1, 2, 9, 6}}, true, true},
        StateCase{"oval_quicktime_fills_rect", 0, [](Region& r) { EXPECT_EQ(r.SetToOval(Rect(0, 0, 4, 4)), 1); }, 1,
                  {{1, 0, 3, 1}, {0, 1, 4, 3}, {1, 3, 3, 4}}, false, true},
        StateCase{"oval_gdi_leaves_last_row_and_column", 1,
                  [](Region& r) { EXPECT_EQ(r.SetToOval(Rect(0, 0, 5, 5)), 1); }, 0,
                  {{1, 0, 3, 1}, {0, 1, 4, 3}, {1, 3, 3, 4}}, true, false},
        StateCase{"oval_too_large", 0,
                  [](Region& r) { EXPECT_EQ(r.SetToOval(Rect(0, 0, 100000, 100000)), 0); }, 1, {}, false, true},
        StateCase{"rects_union_in_order", 0,
                  [](Region& r) {
                      // The first two rectangles touch at x = 2 and merge into one; the third lies
                      // apart and stays separate.
                      const Rect rects[] = {Rect(0, 0, 2, 2), Rect(2, 0, 4, 2), Rect(0, 5, 1, 6)};
                      r.SetToRects(rects);
                  },
                  1, {{0, 0, 4, 2}, {0, 5, 1, 6}}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct SetOpCase {
    const char* name;
    Rects a;
    Rects b;
    char op;  // '+', '&' or '-'
    // 1 when the result holds pixels, 0 when it is empty. Not looked at for '-', where the rows
    // just carry 0.
    int32_t answer;
    Rects result;
};

class RegionSetOpTest : public ::testing::TestWithParam<std::tuple<SetOpCase, int32_t>> {};

// Converts each PixelRect to a Rect, since that is what the region constructor takes. The span
// only views the local list, which lasts until the region has been built.
Region Of(const Rects& rects) {
    std::vector<Rect> list;
    for (const PixelRect& r : rects) list.emplace_back(r.left, r.top, r.right, r.bottom);
    return Region(std::span<const Rect>(list));
}

TEST_P(RegionSetOpTest, GivesTheSetAndItsAnswerInEitherForm) {
    const auto& [c, prefer] = GetParam();
    // Comes before the operands, because the preference decides the form in which they are built.
    PreferGdi preferGdi(prefer);
    Region a = Of(c.a);
    const Region b = Of(c.b);
    // Neither of the two possible answers, so a value that was not set could not pass as one.
    int32_t answer = -1;
    switch (c.op) {
        case '+': answer = a.Union(b); break;
        case '&': answer = a.Intersect(b); break;
        default: a.Subtract(b); break;
    }
    if (c.op != '-') {
        EXPECT_EQ(answer, c.answer);
    }
    EXPECT_EQ(CurrentRects(a), c.result);
    EXPECT_EQ(a.IsEmpty(), c.result.empty());
    EXPECT_EQ(CurrentRects(b), c.b) << "the other operand is only read";
}

// Runs each row under both preferences, 22 tests from 11 rows. Expected rectangles are listed in
// horizontal bands from top to bottom: cutting the hole (2, 2, 4, 4) leaves a full band above, a
// left and a right piece beside it, and a full band below.
INSTANTIATE_TEST_SUITE_P(
    Operations, RegionSetOpTest,
    ::testing::Combine(
        ::testing::Values(
            SetOpCase{"union_overlap", {{0, 0, 4, 4}}, {{2, 2, 6, 6}}, '+', 1,
                      {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}}},
            SetOpCase{"union_into_empty_copies", {}, {{2, 2, 6, 6}}, '+', 1, {{2, 2, 6, 6}}},
            SetOpCase{"union_with_empty", {{0, 0, 4, 4}}, {}, '+', 1, {{0, 0, 4, 4}}},
            SetOpCase{"union_both_empty", {}, {}, '+', 0, {}},
            SetOpCase{"intersect_overlap", {{0, 0, 4, 4}}, {{2, 2, 6, 6}}, '&', 1, {{2, 2, 4, 4}}},
            SetOpCase{"intersect_disjoint", {{0, 0, 4, 4}}, {{4, 0, 6, 4}}, '&', 0, {}},
            SetOpCase{"intersect_with_empty", {{0, 0, 4, 4}}, {}, '&', 0, {}},
            SetOpCase{"intersect_empty", {}, {{0, 0, 4, 4}}, '&', 0, {}},
            SetOpCase{"subtract_hole", {{0, 0, 6, 6}}, {{2, 2, 4, 4}}, '-', 0,
                      {{0, 0, 6, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {0, 4, 6, 6}}},
            SetOpCase{"subtract_all", {{0, 0, 4, 4}}, {{0, 0, 4, 4}}, '-', 0, {}},
            SetOpCase{"subtract_empty", {{0, 0, 4, 4}}, {}, '-', 0, {{0, 0, 4, 4}}}),
        ::testing::Values(0, 1)),
    [](const auto& info) {
        // Each row runs twice, so the suffix is needed to keep the names unique.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_gdi" : "_quicktime");
    });

TEST(RegionTest, HrgnAnswersTheSameRegionUntilTheQuickTimeFormChanges) {
    // Sets no preference and so counts on QuickTime being the one in force; a test that changed it
    // without putting it back would upset this one.
    Region region(kSquare);
    PixelRegion* first = region.Hrgn();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Rects(), Rects{kSquarePixels});
    // The same pointer means that no second conversion took place while the forms agreed.
    EXPECT_EQ(region.Hrgn(), first);
    // Moves the QuickTime form only, which leaves the GDI form out of date; the next Hrgn has to
    // bring it up to (2, 2, 6, 6).
    region.Offset(1, 0);
    EXPECT_EQ(region.State(), 1);
    EXPECT_EQ(region.Hrgn()->Rects(), (Rects{{2, 2, 6, 6}}));
}

TEST(RegionTest, GdiRegionOfManyRectanglesConvertsWhole) {
    // More rectangles than four: beyond what a small fixed buffer would hold.
    auto* gdi = new PixelRegion;
    Rects stripes;
    // Stripe i is two pixels wide, starts at x = 3i and has row i to itself, for example (6, 2, 8,
    // 3) for i = 2. No two can merge, so nine rectangles must come back, in the same order.
    for (int32_t i = 0; i < 9; ++i) stripes.push_back({i * 3, i, i * 3 + 2, i + 1});
    *gdi = PixelRegion::FromRects(stripes);
    Region region(Region::Form::kGdi, gdi, 1);
    const PixelRegion* converted = region.QtRgn();
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->Rects(), stripes);
    EXPECT_EQ(region.State(), 2);
}

TEST(RegionTest, EqualityIsBySetOfPixelsAcrossForms) {
    const Region none;
    // Ends up holding an emptied form where none holds no form; both have no pixels, so they must
    // compare equal.
    Region emptied(kSquare);
    emptied.Hrgn();
    emptied.Reset(0);
    EXPECT_EQ(none.Equals(emptied), 1);
    EXPECT_EQ(Region(Rect(2, 2, 2, 9)).Equals(none), 1);
    EXPECT_EQ(none.Equals(Region(kSquare)), 0);
    EXPECT_EQ(Region(kSquare).Equals(none), 0);

    const Region gdi(Region::Form::kGdi, new PixelRegion(1, 2, 5, 6), 1);
    const Region quickTime(kSquare);
    EXPECT_EQ(quickTime.Equals(gdi), 1);
    EXPECT_EQ(gdi.Equals(quickTime), 1);
    EXPECT_EQ(quickTime.Equals(Region(Rect(1, 2, 5, 7))), 0);
    EXPECT_TRUE(quickTime != Region(Rect(1, 2, 5, 7)));
    EXPECT_TRUE(quickTime == gdi);
}

TEST(RegionTest, RegionsHandedInWithoutOwnershipStayTheirGivers) {
    PixelRegion gdi(0, 0, 3, 3);
    PixelRegion quickTime(0, 0, 8, 8);
    {
        // GDI operations work in the given region itself.
        PreferGdi prefer(1);
        // The 0 means the region borrows gdi: it may change it but must not delete it.
        Region region(Region::Form::kGdi, &gdi, 0);
        region.Union(Rect(3, 0, 6, 3));
        EXPECT_EQ(gdi.Rects(), (Rects{{0, 0, 6, 3}}));
    }
    {
        // Emptied for reuse, yet still the giver's: the region must not delete it.
        Region region(Region::Form::kQuickTime, &quickTime, 0);
        EXPECT_EQ(region.Reset(0), 1);
        EXPECT_EQ(region.OwnsQuickTime(), 0);
        // Reuses the emptied QuickTime region, so the new square appears in the giver's own
        // object.
        region.SetToRect(kSquare);
        EXPECT_EQ(quickTime.Rects(), Rects{kSquarePixels});
    }
    // The region is gone by now, and its destructor must have left the borrowed object alone.
    EXPECT_EQ(quickTime.Rects(), Rects{kSquarePixels});
    {
        // A GDI form made in place of a borrowed one is the region's own.
        PreferGdi prefer(1);
        Region region(Region::Form::kGdi, &gdi, 0);
        // Unlike Union above, Assign does not write into the borrowed region. It puts a new one in
        // its place, which is why gdi still holds (0, 0, 6, 3) at the end.
        region.Assign(Region(kSquare));
        EXPECT_EQ(region.OwnsGdi(), 1);
        EXPECT_NE(region.GdiHandle(), &gdi);
        EXPECT_EQ(CurrentRects(region), Rects{kSquarePixels});
    }
    EXPECT_EQ(gdi.Rects(), (Rects{{0, 0, 6, 3}}));
}

TEST(RegionTest, QueriesOfAnEmptyRegionAnswerNo) {
    // Covers both ways of being empty: no form at all, and a form made from a rectangle without
    // area.
    for (const Region& region : {Region(), Region(Rect(4, 4, 4, 4))}) {
        EXPECT_EQ(region.ContainsPoint(Point(0, 0)), 0);
        EXPECT_EQ(region.IntersectsRect(Rect(-100, -100, 100, 100)), 0);
        EXPECT_TRUE(region.GetBounds().IsEmpty());
        EXPECT_TRUE(region.IsEmpty());
    }
    const Region square(kSquare);
    EXPECT_EQ(square.ContainsPoint(Point(1, 2)), 1);
    EXPECT_EQ(square.ContainsPoint(Point(5, 2)), 0);
    // The two share only the pixel (4, 5), the last one in the square. In the next check the
    // rectangle starts at x = 5, the exclusive right edge, and shares nothing.
    EXPECT_EQ(square.IntersectsRect(Rect(4, 5, 9, 9)), 1);
    EXPECT_EQ(square.IntersectsRect(Rect(5, 2, 9, 9)), 0);
    EXPECT_EQ(square.GetBounds(), kSquare);
}

TEST(RegionTest, MoveToOriginOffsetsByTheTopLeftCorner) {
    Region region(Rect(10, 20, 30, 25));
    EXPECT_FALSE(region.IsAtOrigin());
    region.MoveToOrigin();
    EXPECT_TRUE(region.IsAtOrigin());
    EXPECT_EQ(region.GetBounds(), Rect(0, 0, 20, 5));

    // Already there: not touched, so both forms stay current.
    region.Hrgn();
    region.MoveToOrigin();
    EXPECT_EQ(region.State(), 2);
}

TEST(RegionTest, CopiesAreDeep) {
    Region original(kSquare);
    Region copy(original);
    copy.Offset(10, 10);
    EXPECT_EQ(original.GetBounds(), kSquare);
    EXPECT_NE(copy.QuickTimeHandle(), original.QuickTimeHandle());
    // Self-assignment must not empty the region before copying from it.
    Region& same = original;
    original = same;
    EXPECT_EQ(original.GetBounds(), kSquare);
}

// The holder as a clip: holding no region is no clip at all; holding an empty
// region lets nothing through.
TEST(RegionHolderTest, NoRegionIsNoClipAndAnEmptyRegionClipsEverything) {
    RegionHolder none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.ClipRegion(), nullptr);

    RegionHolder emptyRect(Rect(3, 3, 3, 3));
    EXPECT_FALSE(emptyRect.IsEmpty());
    EXPECT_TRUE(emptyRect.CoversNothing());
    ASSERT_NE(emptyRect.ClipRegion(), nullptr);
    EXPECT_TRUE(emptyRect.ClipRegion()->IsEmpty());

    RegionHolder square(kSquare);
    EXPECT_FALSE(square.IsEmpty());
    ASSERT_NE(square.ClipRegion(), nullptr);
    EXPECT_EQ(square.ClipRegion()->Rects(), Rects{kSquarePixels});

    // MakeEmpty lets go of the region, so drawing is no longer clipped; MakeEmptyRegion, further
    // down, keeps an empty region, which clips everything. Mixing them up turns one into its
    // opposite.
    square.MakeEmpty();
    EXPECT_TRUE(square.IsEmpty());
    EXPECT_EQ(square.ClipRegion(), nullptr);

    RegionHolder assigned(kSquare);
    // A region without any form counts as no region, so this assignment opens the clip as well.
    assigned = Region();
    EXPECT_TRUE(assigned.IsEmpty());

    RegionHolder preferred(kSquare);
    preferred.MakeEmptyRegion();
    EXPECT_FALSE(preferred.IsEmpty());
    ASSERT_NE(preferred.ClipRegion(), nullptr);
    EXPECT_TRUE(preferred.ClipRegion()->IsEmpty());

    // Clipped to nothing, a clip must stay closed, whichever operand was empty.
    RegionHolder clip(kSquare);
    clip.IntersectRect(Rect(7, 7, 7, 7));
    ASSERT_NE(clip.ClipRegion(), nullptr);
    EXPECT_TRUE(clip.ClipRegion()->IsEmpty());
    RegionHolder fromNone;
    // No clip does not act as the whole plane here: intersecting it with the square gives an empty
    // region, not the square.
    fromNone.Intersect(RegionHolder(kSquare));
    ASSERT_NE(fromNone.ClipRegion(), nullptr);
    EXPECT_TRUE(fromNone.ClipRegion()->IsEmpty());
}

TEST(RegionHolderTest, ClipRegionIsTheCurrentForm) {
    // QuickTime is preferred but the holder has only a GDI form, so ClipRegion has to go by the
    // state and not by the preference.
    PreferGdi prefer(0);
    RegionHolder holder(Region(Region::Form::kGdi, new PixelRegion(0, 0, 2, 2), 1));
    ASSERT_NE(holder.ClipRegion(), nullptr);
    EXPECT_EQ(holder.ClipRegion(), holder.GetRegion().GdiHandle());
    holder.Offset(1, 1);
    EXPECT_EQ(holder.ClipRegion()->Rects(), (Rects{{1, 1, 3, 3}}));
}

TEST(RegionHolderTest, OperatorsYieldNewHoldersAndLeaveOperands) {
    const RegionHolder a(Rect(0, 0, 4, 4));
    const RegionHolder b(Rect(2, 2, 6, 6));
    // Bounds only: the union itself does not fill the corners of (0, 0, 6, 6).
    EXPECT_EQ((a + b).GetBounds(), Rect(0, 0, 6, 6));
    EXPECT_EQ((a & b).GetBounds(), Rect(2, 2, 4, 4));
    EXPECT_EQ((a - b).ClipRegion()->Rects(), (Rects{{0, 0, 4, 2}, {0, 2, 2, 4}}));
    EXPECT_EQ((a + Rect(4, 0, 8, 4)).GetBounds(), Rect(0, 0, 8, 4));
    EXPECT_EQ((a & Rect(3, 3, 9, 9)).GetBounds(), Rect(3, 3, 4, 4));
    EXPECT_EQ((a - Rect(0, 0, 4, 3)).GetBounds(), Rect(0, 3, 4, 4));
    EXPECT_EQ(a.GetBounds(), Rect(0, 0, 4, 4));
    EXPECT_EQ(b.GetBounds(), Rect(2, 2, 6, 6));

    RegionHolder c(a);
    c += Rect(4, 0, 8, 4);
    c -= RegionHolder(Rect(0, 0, 8, 2));
    // Adding (4, 0, 8, 4) to a gives (0, 0, 8, 4), and taking away the top two rows leaves (0, 2,
    // 8, 4).
    EXPECT_TRUE(c == RegionHolder(Rect(0, 2, 8, 4)));
    EXPECT_TRUE(c != a);
    c = a;
    EXPECT_TRUE(c == a);
    c = Rect(9, 9, 10, 10);
    EXPECT_EQ(c.GetBounds(), Rect(9, 9, 10, 10));
    const Rect pair[] = {Rect(0, 0, 1, 1), Rect(1, 0, 2, 1)};
    // The two unit squares share the edge x = 1 and merge into one rectangle.
    c = std::span<const Rect>(pair);
    EXPECT_EQ(c.ClipRegion()->Rects(), (Rects{{0, 0, 2, 1}}));
}

}  // namespace
