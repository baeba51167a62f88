/*
 * Checks the arithmetic, geometry and binary forms of Point and Rect. Much of it is table-driven:
 * a list of named cases feeds one test body, and adding a row adds a test. Coordinates wrap at 32
 * bits, so several tables go to the ends of the int32_t range. The later tests cover three outside
 * forms: Win32 structures that alias the object itself, QuickDraw structures that are 16-bit
 * copies, and big-endian records that go through a MemoryRecordStream. A stream has to be rewound
 * between writing and reading.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

#include "core/MemoryRecordStream.h"
#include "core/Rect.h"

// Readable failure messages; found by argument-dependent lookup.
static void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
// Prints the edges in the order of the four-argument constructor, so a failing value can be pasted
// back into a table.
static void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace KESTRO_UNITY_ID {

// Has no positive counterpart in 32 bits: negating it, or dividing it by -1, gives the same value
// again when the arithmetic wraps.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Must differ from kPositionTag, so that the read-back test can tell which record was read first.
constexpr uint32_t kFrameTag = 0x66726D31;     // kFrameTag
constexpr uint32_t kPositionTag = 0x706F7331;  // kPositionTag

// Works for a case struct whose name member converts to std::string. GoogleTest accepts only
// letters, digits and underscores here and wants the names unique within one instantiation, so a
// new row needs a fresh name without spaces.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// --- Point arithmetic ---

struct PointCase {
    const char* name;
    Point start;
    // Takes the point by value, so compound operators such as -= change a copy and the start value
    // in the shared table stays as listed.
    std::function<Point(Point)> apply;
    Point expected;
};

class PointArithmeticTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointArithmeticTest, GivesExpectedPoint) {
    const PointCase& c = GetParam();
    EXPECT_EQ(c.apply(c.start), c.expected);
}

// Signed overflow is undefined in C++, so the wrapping rows hold only while the operators avoid
// plain int32_t overflow. ScaleWraps: 0x40000000 * 2 is 0x80000000, which reads as kMin.
// DifferenceWraps: kMin - 1 is kMax, and 0 - kMin is kMin again. Division drops the fraction: -7 /
// 2 is -3, where flooring would give -4.
INSTANTIATE_TEST_SUITE_P(
    Point, PointArithmeticTest,
    ::testing::Values(
        PointCase{"Sum", Point(1, -2), [](Point p) { return p.Sum(Point(10, 20)); }, Point(11, 18)},
        PointCase{"SumWraps", Point(kMax, kMin), [](Point p) { return p + Point(1, -1); },
                  Point(kMin, kMax)},
        PointCase{"Difference", Point(1, -2), [](Point p) { return p.Difference(Point(10, 20)); },
                  Point(-9, -22)},
        PointCase{"DifferenceWraps", Point(kMin, 0), [](Point p) { return p - Point(1, kMin); },
                  Point(kMax, kMin)},
        PointCase{"Negation", Point(5, -6), [](Point p) { return -p; }, Point(-5, 6)},
        PointCase{"NegationOfMinimumWraps", Point(kMin, 0), [](Point p) { return -p; },
                  Point(kMin, 0)},
        PointCase{"SubtractInPlace", Point(5, 5), [](Point p) { return p -= Point(2, 7); },
                  Point(3, -2)},
        PointCase{"AddPoint", Point(5, 5), [](Point p) { return p += Point(2, 7); }, Point(7, 12)},
        PointCase{"AddSize", Point(5, 5), [](Point p) { return p += Size(640, 60); },
                  Point(645, 65)},
        PointCase{"AddDeltas", Point(5, 5), [](Point p) { return p.Add(-5, 1); }, Point(0, 6)},
        PointCase{"AddToBoth", Point(5, -5), [](Point p) { return p += 3; }, Point(8, -2)},
        PointCase{"AddWraps", Point(kMax, 0), [](Point p) { return p += 1; }, Point(kMin, 1)},
        PointCase{"Scale", Point(3, -4), [](Point p) { return p *= 5; }, Point(15, -20)},
        PointCase{"ScaleWraps", Point(0x40000000, -1), [](Point p) { return p *= 2; },
                  Point(kMin, -2)},
        PointCase{"DivideTruncatesTowardZero", Point(7, -7), [](Point p) { return p /= 2; },
                  Point(3, -3)},
        PointCase{"DivideByNegative", Point(7, -7), [](Point p) { return p /= -2; }, Point(-3, 3)},
        PointCase{"DivideByZeroChangesNothing", Point(7, -7), [](Point p) { return p /= 0; },
                  Point(7, -7)},
        // The one quotient that does not fit in 32 bits wraps instead of trapping.
        PointCase{"DivideMinimumByMinusOneWraps", Point(kMin, 8), [](Point p) { return p /= -1; },
                  Point(kMin, -8)}),
    CaseName<PointCase>);

TEST(PointTest, ConstructionsAndAssignments) {
    EXPECT_EQ(Point(), Point(0, 0));
    EXPECT_EQ(Point(Size(160, 120)), Point(160, 120));
    // The pair form holds x first, then y, for the constructor, FromPair and ToPair alike.
    const int32_t pair[2] = {-3, 4};
    EXPECT_EQ(Point(pair), Point(-3, 4));

    Point p(1, 2);
    p = Size(7, 8);
    EXPECT_EQ(p, Point(7, 8));
    p.FromPair(pair);
    EXPECT_EQ(p, Point(-3, 4));
    // Assigning a point to itself must leave both coordinates as they were.
    p.Assign(p);
    EXPECT_EQ(p, Point(-3, 4));
    // Differs in y alone, so a comparison that looked only at x would fail here.
    EXPECT_NE(p, Point(-3, 5));

    int32_t out[2] = {0, 0};
    Point(9, -9).ToPair(out);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[1], -9);

    *p.XRef() = 11;
    *p.YRef() = 12;
    // XRef and YRef give pointers into the point itself, so the two writes above have to show
    // through the getters.
    EXPECT_EQ(p.GetX(), 11);
    EXPECT_EQ(p.GetY(), 12);
}

// --- Rect queries ---

struct RectQueryCase {
    const char* name;
    Rect rect;
    // Unsigned, because two int32_t edges can lie up to 0xFFFFFFFF apart, which does not fit in
    // int32_t.
    uint32_t width;
    uint32_t height;
    bool empty;
    Point center;
};

class RectQueryTest : public ::testing::TestWithParam<RectQueryCase> {};

TEST_P(RectQueryTest, AnswersSizeEmptinessAndCentre) {
    const RectQueryCase& c = GetParam();
    EXPECT_EQ(c.rect.Width(), c.width);
    EXPECT_EQ(c.rect.Height(), c.height);
    EXPECT_EQ(c.rect.IsEmpty(), c.empty);
    EXPECT_EQ(c.rect.Center(), c.center);
    // Size has signed fields, so a width above kMax comes back negative: 0xFFFFFFFF in the
    // full-range case becomes -1.
    EXPECT_EQ(c.rect.GetSize(),
              Size(static_cast<int32_t>(c.width), static_cast<int32_t>(c.height)));
    EXPECT_EQ(c.rect.TopLeft(), Point(c.rect.left, c.rect.top));
}

// The centres follow left + width / 2, with the width halved as an unsigned number and the sum
// wrapping. Odd size: -5 + 5 / 2 is -3, and 10 + 3 / 2 is 11. Reversed: 5 - 10 is 4294967291
// unsigned, half of that is 2147483645, and adding 10 passes kMax by 8, which lands on kMin + 7.
// Full range: kMin + 0x7FFFFFFF is -1.
INSTANTIATE_TEST_SUITE_P(
    Rect, RectQueryTest,
    ::testing::Values(
        RectQueryCase{"Screen", Rect(0, 0, 640, 480), 640, 480, false, Point(320, 240)},
        RectQueryCase{"OddSizeRoundsCentreDown", Rect(-5, 10, 0, 13), 5, 3, false, Point(-3, 11)},
        RectQueryCase{"AllZero", Rect(), 0, 0, true, Point(0, 0)},
        RectQueryCase{"ZeroWidthIsEmpty", Rect(10, 10, 10, 50), 0, 40, true, Point(10, 30)},
        RectQueryCase{"ZeroHeightIsEmpty", Rect(10, 10, 50, 10), 40, 0, true, Point(30, 10)},
        // A reversed rectangle is not empty: only equal edges are.
        RectQueryCase{"ReversedIsNotEmpty", Rect(10, 10, 5, 50), 4294967291u, 40, false,
                      Point(kMin + 7, 30)},
        // The full signed range: the width does not fit in 31 bits, the centre is
        // still found by halving it unsigned.
        RectQueryCase{"FullRange", Rect(kMin, kMin, kMax, kMax), 0xFFFFFFFFu, 0xFFFFFFFFu, false,
                      Point(-1, -1)}),
    CaseName<RectQueryCase>);

// --- Contains: right and bottom exclusive ---

struct ContainsCase {
    const char* name;
    Rect rect;
    Point point;
    bool inside;
};

class RectContainsTest : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(RectContainsTest, LeftAndTopInsideRightAndBottomOutside) {
    const ContainsCase& c = GetParam();
    EXPECT_EQ(c.rect.Contains(c.point), c.inside);
}

// With exclusive right and bottom edges, rectangles that touch share no pixel. A reversed
// rectangle holds no point, since x would have to be at least 10 and below 5 at once; this needs
// no separate test for reversed edges.
INSTANTIATE_TEST_SUITE_P(
    Rect, RectContainsTest,
    ::testing::Values(
        ContainsCase{"TopLeftCorner", Rect(10, 20, 30, 40), Point(10, 20), true},
        ContainsCase{"LastPixel", Rect(10, 20, 30, 40), Point(29, 39), true},
        ContainsCase{"RightEdge", Rect(10, 20, 30, 40), Point(30, 25), false},
        ContainsCase{"BottomEdge", Rect(10, 20, 30, 40), Point(15, 40), false},
        ContainsCase{"LeftOfLeft", Rect(10, 20, 30, 40), Point(9, 25), false},
        ContainsCase{"AboveTop", Rect(10, 20, 30, 40), Point(15, 19), false},
        ContainsCase{"NegativeCoordinates", Rect(-10, -10, 0, 0), Point(-1, -10), true},
        ContainsCase{"EmptyHoldsNothing", Rect(10, 10, 10, 50), Point(10, 10), false},
        ContainsCase{"ReversedHoldsNothing", Rect(10, 10, 5, 50), Point(7, 20), false},
        ContainsCase{"ReversedAtItsLeft", Rect(10, 10, 5, 50), Point(10, 20), false}),
    CaseName<ContainsCase>);

// --- Union ---

struct UnionCase {
    const char* name;
    Rect self;
    // May be empty, in which case its position must not count.
    Rect other;
    Rect expected;
};

class RectUnionTest : public ::testing::TestWithParam<UnionCase> {};

TEST_P(RectUnionTest, EnclosesBoth) {
    const UnionCase& c = GetParam();
    Rect r = c.self;
    // Union works in place and returns its own rectangle, so calls can be chained; comparing
    // addresses proves it is the same object.
    EXPECT_EQ(&r.Union(c.other), &r);
    EXPECT_EQ(r, c.expected);
}

// Emptiness has to be settled before the edges are compared. For the empty self at (100, 100, 100,
// 200), plain minimum and maximum would give (1, 2, 100, 200) instead of (1, 2, 3, 4). In the
// signed case an unsigned comparison would rank the right edge -10 above 1 and the top edge 0
// below -20.
INSTANTIATE_TEST_SUITE_P(
    Rect, RectUnionTest,
    ::testing::Values(
        UnionCase{"EmptySelfBecomesOther", Rect(), Rect(1, 2, 3, 4), Rect(1, 2, 3, 4)},
        UnionCase{"EmptyOtherChangesNothing", Rect(0, 0, 10, 10), Rect(5, 5, 5, 90),
                  Rect(0, 0, 10, 10)},
        // An empty rectangle away from the origin does not stretch the union.
        UnionCase{"EmptySelfAwayFromOrigin", Rect(100, 100, 100, 200), Rect(1, 2, 3, 4),
                  Rect(1, 2, 3, 4)},
        UnionCase{"Overlapping", Rect(0, 0, 10, 10), Rect(5, -5, 20, 8), Rect(0, -5, 20, 10)},
        UnionCase{"Disjoint", Rect(0, 0, 10, 10), Rect(50, 60, 70, 80), Rect(0, 0, 70, 80)},
        UnionCase{"Inside", Rect(0, 0, 10, 10), Rect(2, 2, 3, 3), Rect(0, 0, 10, 10)},
        UnionCase{"SignedComparisons", Rect(-20, -20, -10, -10), Rect(kMin, 0, 1, kMax),
                  Rect(kMin, -20, 1, kMax)}),
    CaseName<UnionCase>);

// --- Overlap ---

struct OverlapCase {
    const char* name;
    Rect a;
    Rect b;
    Rect expected;
};

class RectOverlapTest : public ::testing::TestWithParam<OverlapCase> {};

// Runs each pair both ways round, because the overlap must not depend on the order of its
// arguments.
TEST_P(RectOverlapTest, IsTheAreaBothCover) {
    const OverlapCase& c = GetParam();
    EXPECT_EQ(Rect::Overlap(c.a, c.b), c.expected);
    EXPECT_EQ(Rect::Overlap(c.b, c.a), c.expected);
}

// The overlap runs from the larger left and top to the smaller right and bottom: for the crossing
// pair, 5 of (0, 5), 0 of (0, -5), 10 of (10, 20) and 8 of (10, 8). With a shared edge this gives
// left 10 and right 10, no width, and the answer is then the all-zero rectangle, not (10, 2, 10,
// 8).
INSTANTIATE_TEST_SUITE_P(
    Rect, RectOverlapTest,
    ::testing::Values(
        OverlapCase{"Crossing", Rect(0, 0, 10, 10), Rect(5, -5, 20, 8), Rect(5, 0, 10, 8)},
        OverlapCase{"Inside", Rect(0, 0, 10, 10), Rect(2, 3, 4, 5), Rect(2, 3, 4, 5)},
        // Touching rectangles share no pixel, so nothing of their edges is kept.
        OverlapCase{"SharedEdge", Rect(0, 0, 10, 10), Rect(10, 2, 20, 8), Rect()},
        OverlapCase{"Disjoint", Rect(0, 0, 10, 10), Rect(50, 60, 70, 80), Rect()},
        OverlapCase{"Reversed", Rect(10, 10, 0, 0), Rect(0, 0, 10, 10), Rect()}),
    CaseName<OverlapCase>);

// --- Moving ---

struct MoveCase {
    const char* name;
    Rect start;
    // The lambdas spell out "-> Rect&" because a deduced return type would drop the reference and
    // yield a copy, and the test needs the address of what the method returned.
    std::function<Rect&(Rect&)> apply;
    Rect expected;
};

class RectMoveTest : public ::testing::TestWithParam<MoveCase> {};

// ClearEdges is in this table for the in-place and returned-reference checks; it is the one case
// here that gives up the size.
TEST_P(RectMoveTest, MovesKeepingTheSize) {
    const MoveCase& c = GetParam();
    Rect r = c.start;
    EXPECT_EQ(&c.apply(r), &r);
    EXPECT_EQ(r, c.expected);
}

// CenterOn shifts by half the difference of the sizes. A width of 3 in 10 gives (10 - 3) / 2 = 3,
// so the edges become 3 and 6. A width of 10 on 3 gives -7 / 2 = -3, so they become -3 and 7.
// MoveTo keeps the signed size: the 30 by 40 rectangle moved to (-5, 5) ends at (25, 45), and a
// reversed width of -5 stays -5.
INSTANTIATE_TEST_SUITE_P(
    Rect, RectMoveTest,
    ::testing::Values(
        MoveCase{"Offset", Rect(1, 2, 3, 4),
                 [](Rect& r) -> Rect& { return r.Offset(Point(10, -20)); }, Rect(11, -18, 13, -16)},
        MoveCase{"OffsetWraps", Rect(0, 0, kMax, 1),
                 [](Rect& r) -> Rect& { return r.Offset(Point(1, 0)); }, Rect(1, 0, kMin, 1)},
        MoveCase{"MoveTo", Rect(10, 20, 40, 60),
                 [](Rect& r) -> Rect& { return r.MoveTo(Point(-5, 5)); }, Rect(-5, 5, 25, 45)},
        MoveCase{"MoveToOrigin", Rect(10, 20, 40, 60),
                 [](Rect& r) -> Rect& { return r.MoveToOrigin(); }, Rect(0, 0, 30, 40)},
        MoveCase{"MoveToOriginKeepsReversedSize", Rect(10, 20, 5, 60),
                 [](Rect& r) -> Rect& { return r.MoveToOrigin(); }, Rect(0, 0, -5, 40)},
        MoveCase{"CenterOnRoundsTheShiftDown", Rect(0, 0, 3, 10),
                 [](Rect& r) -> Rect& { return r.CenterOn(Rect(0, 0, 10, 10)); },
                 Rect(3, 0, 6, 10)},
        // A negative odd shift is truncated toward zero, not floored.
        MoveCase{"CenterOnTruncatesNegativeShift", Rect(0, 0, 10, 10),
                 [](Rect& r) -> Rect& { return r.CenterOn(Rect(0, 0, 3, 3)); }, Rect(-3, -3, 7, 7)},
        MoveCase{"CenterOnScreen", Rect(0, 0, 160, 120),
                 [](Rect& r) -> Rect& { return r.CenterOn(Rect(0, 0, 640, 480)); },
                 Rect(240, 180, 400, 300)},
        MoveCase{"ClearEdges", Rect(1, 2, 3, 4), [](Rect& r) -> Rect& { return r.ClearEdges(); },
                 Rect()},
        MoveCase{"AssignSelf", Rect(1, 2, 3, 4), [](Rect& r) -> Rect& { return r.Assign(r); },
                 Rect(1, 2, 3, 4)}),
    CaseName<MoveCase>);

TEST(RectTest, ConstructionsFromPointsAndSizes) {
    EXPECT_EQ(Rect::FromOriginSize(Point(10, 20), Size(640, 60)), Rect(10, 20, 650, 80));
    EXPECT_EQ(Rect::FromSize(Size(160, 120)), Rect(0, 0, 160, 120));
    // The far edge is origin plus size and wraps as well: kMax + 1 is kMin, which leaves a
    // reversed rectangle.
    EXPECT_EQ(Rect::FromOriginSize(Point(kMax, 0), Size(1, 1)), Rect(kMax, 0, kMin, 1));

    const Rect r(1, 2, 3, 4);
    EXPECT_TRUE(r.Equals(Rect(1, 2, 3, 4)));
    // Each rectangle differs from r in exactly one edge, so a comparison that left out an edge
    // would be caught, and the message shows which one.
    for (const Rect& other :
         {Rect(0, 2, 3, 4), Rect(1, 0, 3, 4), Rect(1, 2, 0, 4), Rect(1, 2, 3, 0)}) {
        EXPECT_NE(r, other) << ::testing::PrintToString(other);
    }

    // Starts with four zero edges, so the final comparison also shows that the two writes touched
    // only right and bottom.
    Rect edges;
    *edges.RightRef() = 7;
    *edges.BottomRef() = 8;
    EXPECT_EQ(edges, Rect(0, 0, 7, 8));
}

// --- ShortRect ---

TEST(ShortRectTest, EdgesAreUnsignedSixteenBitsBehindTheFirstWord) {
    // The lead word takes bytes 0 to 3 and the four 16-bit edges follow without padding: 4 + 4 * 2
    // = 12. These are compile-time checks, so a changed layout stops the build.
    static_assert(sizeof(ShortRect) == 12);
    static_assert(offsetof(ShortRect, left) == 4);
    static_assert(offsetof(ShortRect, top) == 6);
    static_assert(offsetof(ShortRect, right) == 8);
    static_assert(offsetof(ShortRect, bottom) == 10);

    // The last two edges have bit 15 set. Read as signed they would be -1 and -32768; widening
    // must give 65535 and 32768.
    ShortRect s(1, 2, 0xFFFF, 0x8000);
    // A nonzero lead word would show up in an edge if a conversion started reading at the wrong
    // offset.
    s.fLeadWord = 0xDEADBEEF;
    EXPECT_EQ(Rect(s), Rect(1, 2, 65535, 32768));
    // Filled with nines, so that an edge ToRect failed to write would stand out.
    Rect target(9, 9, 9, 9);
    EXPECT_EQ(&s.ToRect(target), &target);
    EXPECT_EQ(target, Rect(1, 2, 65535, 32768));
    EXPECT_EQ(s.ToRect(), target);
}

// --- Windows form ---

TEST(GeometryWindowsFormTest, PointAndRectAreWin32Layouts) {
    // AsPOINT and AsRECT reinterpret the object's own fields, which works only while the sizes and
    // offsets agree exactly; these checks hold at compile time.
    static_assert(sizeof(Win32Point) == 8 && offsetof(Win32Point, y) == 4);
    static_assert(sizeof(Win32Rect) == 16);
    // Size has the layout of Win32's SIZE: width, then height.
    static_assert(sizeof(Size) == 8 && offsetof(Size, width) == 0 && offsetof(Size, height) == 4);
    static_assert(offsetof(Win32Rect, top) == 4 && offsetof(Win32Rect, right) == 8 &&
                  offsetof(Win32Rect, bottom) == 12);

    Rect r(1, -2, 3, -4);
    Win32Rect* win = r.AsRECT();
    // Compares with the address of left and not of r, because Rect derives from Streamable and its
    // edges need not lie at the start of the object.
    EXPECT_EQ(static_cast<void*>(win), static_cast<void*>(&r.left));
    EXPECT_EQ(win->left, 1);
    EXPECT_EQ(win->top, -2);
    EXPECT_EQ(win->right, 3);
    EXPECT_EQ(win->bottom, -4);
    win->right = 30;  // callers fill rectangles through the Win32 form
    EXPECT_EQ(r, Rect(1, -2, 30, -4));

    Point p(5, -6);
    Win32Point* wp = p.AsPOINT();
    EXPECT_EQ(static_cast<void*>(wp), static_cast<void*>(&p.x));
    EXPECT_EQ(wp->x, 5);
    EXPECT_EQ(wp->y, -6);
    // Writes through the view, and the point itself must change, as the rectangle did above.
    wp->y = 60;
    EXPECT_EQ(p, Point(5, 60));
}

// --- QuickDraw form ---

struct QDPointCase {
    const char* name;
    Point point;
    int16_t h;
    int16_t v;
    Point back;  // the point read back from the QuickDraw form
};

class QDPointFormTest : public ::testing::TestWithParam<QDPointCase> {};

TEST_P(QDPointFormTest, KeepsLowSixteenBitsVerticalFirst) {
    const QDPointCase& c = GetParam();
    // Left uninitialised, so ToQDPoint has to fill both fields.
    QDPoint qd;
    c.point.ToQDPoint(&qd);
    EXPECT_EQ(qd.h, c.h);
    EXPECT_EQ(qd.v, c.v);
    EXPECT_EQ(Point(qd), c.back);
    // Starts away from every expected value, so assignment from the QuickDraw form must replace
    // both coordinates.
    Point assigned(99, 99);
    assigned = qd;
    EXPECT_EQ(assigned, c.back);

    uint32_t word = 0;
    static_assert(sizeof(QDPoint) == sizeof(word));
    std::memcpy(&word, &qd, sizeof(word));
    // The vertical field comes first in memory, so on a little-endian machine it lands in the low
    // half of the word: (2, -1) gives 0x0002FFFF. Without the casts to uint16_t, a negative v
    // would be sign-extended over the half that belongs to h.
    if constexpr (std::endian::native == std::endian::little) {
        EXPECT_EQ(word, static_cast<uint32_t>(static_cast<uint16_t>(c.h)) << 16 |
                            static_cast<uint16_t>(c.v));
    }
}

// Narrowing keeps the low 16 bits and reads them as signed: 70000 - 65536 is 4464, and 0x8000
// becomes -32768. Points therefore survive the round trip only with coordinates from -32768 to
// 32767.
INSTANTIATE_TEST_SUITE_P(Point, QDPointFormTest,
                         ::testing::Values(QDPointCase{"Small", Point(2, -1), 2, -1, Point(2, -1)},
                                           QDPointCase{"Screen", Point(640, 480), 640, 480,
                                                       Point(640, 480)},
                                           QDPointCase{"HighBitsDropped", Point(70000, -70000),
                                                       4464, -4464, Point(4464, -4464)},
                                           QDPointCase{"SignFromBit15", Point(0x8000, 0xFFFF),
                                                       -32768, -1, Point(-32768, -1)}),
                         CaseName<QDPointCase>);

struct QDRectCase {
    const char* name;
    Rect rect;
    int16_t words[4];  // as they lie in memory: top, left, bottom, right
};

class QDRectFormTest : public ::testing::TestWithParam<QDRectCase> {};

TEST_P(QDRectFormTest, TopLeftBottomRightInSixteenBits) {
    const QDRectCase& c = GetParam();
    QDRect qd;
    c.rect.ToQDRect(&qd);
    int16_t words[4];
    static_assert(sizeof(QDRect) == sizeof(words));
    // Copies the raw bytes, so the order of the fields in memory is tested and not just their
    // names.
    std::memcpy(words, &qd, sizeof(words));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(words[i], c.words[i]) << "word " << i;
}

// In the last row left is 65541 and keeps 5, right 65535 turns into -1, and bottom kMin has only
// its top bit set, so its low half is 0.
INSTANTIATE_TEST_SUITE_P(
    Rect, QDRectFormTest,
    ::testing::Values(QDRectCase{"Ordered", Rect(1, 2, 3, 4), {2, 1, 4, 3}},
                      QDRectCase{"Screen", Rect(0, 0, 640, 480), {0, 0, 480, 640}},
                      QDRectCase{"Negative", Rect(-1, -2, 0, 0), {-2, -1, 0, 0}},
                      QDRectCase{
                          "HighBitsDropped", Rect(65536 + 5, 0, 65535, kMin), {0, 5, 0, -1}}),
    CaseName<QDRectCase>);

// --- Stored form ---

const Rect kStoredRect(1, 2, 3, 4);
// The edges are unlike under byte reversal, apart from -1: kMin has just the top bit set, kMax has
// it clear, and -256 has a zero only in its last byte. A wrong byte order cannot pass unnoticed.
const Rect kStoredNegativeRect(-1, kMin, kMax, -256);
const Point kStoredPoint(640, -2);

struct StoredCase {
    const char* name;
    // Points at one of the constants above and owns nothing. The base type lets one table and one
    // test body serve both Rect and Point.
    const Streamable* value;
    std::vector<uint8_t> bytes;
};

class GeometryStoredFormTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(GeometryStoredFormTest, WritesBigEndianFieldsInOrder) {
    const StoredCase& c = GetParam();
    MemoryRecordStream stream;
    c.value->WriteTo(&stream, kFrameTag);
    // Asserts, since the next line indexes the first record and must not run without one.
    ASSERT_EQ(stream.Written().size(), 1u);
    EXPECT_EQ(stream.Written()[0].tag, kFrameTag);
    EXPECT_EQ(stream.Data(), c.bytes);
    EXPECT_EQ(c.value->StoredSize(nullptr), c.bytes.size());
}

// Each field takes four bytes, highest first: 640 is 0x00000280, hence 0, 0, 0x02, 0x80, and -2 is
// 0xFFFFFFFE. A Rect fills 16 bytes and a Point 8.
INSTANTIATE_TEST_SUITE_P(
    Geometry, GeometryStoredFormTest,
    ::testing::Values(
        StoredCase{"Rect", &kStoredRect, {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}},
        StoredCase{"RectNegativeAndExtremes",
                   &kStoredNegativeRect,
                   {0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                    0x00}},
        StoredCase{"Point", &kStoredPoint, {0, 0, 0x02, 0x80, 0xFF, 0xFF, 0xFF, 0xFE}}),
    CaseName<StoredCase>);

TEST(GeometryStoredTest, ReadsBackWhatWasWritten) {
    MemoryRecordStream stream;
    kStoredNegativeRect.WriteTo(&stream, kFrameTag);
    kStoredPoint.WriteTo(&stream, kPositionTag);
    // Goes back to the first record; the reads below then follow the order of the writes.
    stream.Rewind();

    Rect r(9, 9, 9, 9);
    Point p(9, 9);
    r.ReadFrom(&stream, kFrameTag, nullptr);
    p.ReadFrom(&stream, kPositionTag, nullptr);
    EXPECT_EQ(r, kStoredNegativeRect);
    EXPECT_EQ(p, kStoredPoint);
    ASSERT_EQ(stream.Read().size(), 2u);
    EXPECT_EQ(stream.Read()[0].tag, kFrameTag);
    EXPECT_EQ(stream.Read()[1].bytes.size(), 8u);
}

// A null stream must leave the old values in place on reading, not clear them to zero.
TEST(GeometryStoredTest, NullStreamDoesNothing) {
    Rect r(1, 2, 3, 4);
    r.WriteTo(nullptr, kFrameTag);
    r.ReadFrom(nullptr, kFrameTag, nullptr);
    EXPECT_EQ(r, Rect(1, 2, 3, 4));
    Point p(5, 6);
    p.WriteTo(nullptr, kPositionTag);
    p.ReadFrom(nullptr, kPositionTag, nullptr);
    EXPECT_EQ(p, Point(5, 6));
}

TEST(GeometryStoredTest, ShortRecordKeepsTheFirstFieldsAndReadsZeroForTheRest) {
    MemoryRecordStream stream;
    // Eight bytes hold two of the four edges, so the record is cut off after top.
    stream.SetRecordLimit(8);
    Rect(1, 2, 3, 4).WriteTo(&stream, kFrameTag);
    EXPECT_EQ(stream.Data(), (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 2}));

    stream.Rewind();
    // The nines tell missing fields that are read as zero from fields that are skipped, which
    // would stay 9.
    Rect r(9, 9, 9, 9);
    r.ReadFrom(&stream, kFrameTag, nullptr);
    EXPECT_EQ(r, Rect(1, 2, 0, 0));
}

}  // namespace
