/*
 * Checks what a Paint answers for each kind it can take on, and how a pattern Paint shares its
 * surface. FakeSurface records each call in fCalls and answers with fResult, so the tests can see
 * what a Paint passes on without real drawing. A pattern Paint owns a SurfaceRef of its own, which
 * holds one count on the surface; copying, assigning and clearing are therefore checked by reading
 * that count.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/Paint.h"
#include "core/SurfaceRef.h"
#include "tests/core/FakeSurface.h"

namespace KESTRO_UNITY_ID {

// Works for any case struct with a name field. GoogleTest needs the names to be unique and free of
// blanks.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

const Color kRed(255, 0, 0);
const Color kTeal(0, 128, 128, 5);
const Color kBlack(0, 0, 0);

// --- Kinds and what each answers ---

struct KindCase {
    const char* name;
    // Changes the Paint it is given, so that constructors, assignment and setters can all be rows
    // of one table.
    std::function<void(Paint&)> make;
    uint32_t kind;
    Color solid;  // SolidColor
    Color blend;  // BlendColor
    Color first;  // Colors().first
};

// Each row asks all the colour questions, including those that its kind has no colour for.
class PaintKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(PaintKindTest, KindAndColourAnswers) {
    const KindCase& c = GetParam();
    // Every setter starts from a Paint of another kind, which it must clear.
    Paint paint(ColorPair(Color(1, 1, 1)));
    // The starting Paint has kind 2 and a colour that is not black, so anything a setter leaves
    // behind shows up below.
    c.make(paint);
    EXPECT_EQ(paint.Kind(), c.kind);
    EXPECT_EQ(paint.HasKind(), c.kind != Paint::kPlain);
    EXPECT_EQ(paint.Pattern(), nullptr);
    EXPECT_EQ(paint.SolidColor(), c.solid);
    EXPECT_EQ(paint.BlendColor(), c.blend);
    EXPECT_EQ(paint.Colors().first, c.first);
}

// A Paint answers a colour only to the question that suits its kind and black to the others. Kind
// 1 answers red to SolidColor but black to Colors, kind 2 answers to both, and kind 6 answers only
// to BlendColor. The level of kind 7 shows in none of the three answers, though it is stored as a
// colour.
INSTANTIATE_TEST_SUITE_P(
    Paint, PaintKindTest,
    ::testing::Values(
        KindCase{"Default", [](Paint& p) { p = Paint(); }, 0, kBlack, kBlack, kBlack},
        KindCase{"FromColor", [](Paint& p) { p = Paint(kRed); }, 1, kRed, kBlack, kBlack},
        KindCase{"FromColorPair", [](Paint& p) { p = Paint(ColorPair(kTeal)); }, 2, kTeal, kBlack,
                 kTeal},
        KindCase{"BlendFlagSet", [](Paint& p) { p = Paint(true); }, 3, kBlack, kBlack, kBlack},
        KindCase{"BlendFlagClear", [](Paint& p) { p = Paint(false); }, 0, kBlack, kBlack, kBlack},
        KindCase{"Automatic", [](Paint& p) { p = Paint::Automatic(); }, 8, kBlack, kBlack, kBlack},
        KindCase{"Clear", [](Paint& p) { p.Clear(); }, 0, kBlack, kBlack, kBlack},
        KindCase{"SetSolidColor", [](Paint& p) { p.SetSolidColor(kRed); }, 1, kRed, kBlack, kBlack},
        KindCase{"SetColorPair", [](Paint& p) { p.SetColorPair(ColorPair(kTeal)); }, 2, kTeal,
                 kBlack, kTeal},
        KindCase{"SetBlend", [](Paint& p) { p.SetBlend(); }, 3, kBlack, kBlack, kBlack},
        KindCase{"SetBlendColor", [](Paint& p) { p.SetBlendColor(kTeal); }, 6, kBlack, kTeal,
                 kBlack},
        KindCase{"SetBlendLevel", [](Paint& p) { p.SetBlendLevel(200); }, 7, kBlack, kBlack,
                 kBlack},
        KindCase{"SetKind8", [](Paint& p) { p.SetKind8(); }, 8, kBlack, kBlack, kBlack}),
    CaseName<KindCase>);

// Forget keeps the colours of a Paint while making it plain, which lets two
// Paints be compared on their colours alone.
Paint ColoursOnly(Paint paint) {
    // Works on a copy, so the caller's Paint keeps its kind. Meant for Paints without a pattern,
    // because Forget would drop the pattern's reference without freeing it.
    paint.Forget();
    return paint;
}

TEST(PaintTest, SettersStartFromBlackColours) {
    // Starts with white, so that a colour left over from before would differ from the black
    // expected later.
    Paint paint(ColorPair(Color(255, 255, 255)));
    paint.SetSolidColor(kRed);
    // The second colour went back to black: equal to a Paint built from red alone.
    EXPECT_TRUE(paint.Equals(Paint(kRed)));
    paint.SetBlend();
    // The kinds differ, 3 against 0, so the colours can be compared only after both are plain.
    EXPECT_TRUE(ColoursOnly(paint).Equals(Paint()));
}

// The level is kept as a grey: 200 becomes the colour (200, 200, 200). The second comparison, off
// by one in a single channel, proves that the colours are really looked at.
TEST(PaintTest, BlendLevelIsTheFirstColour) {
    Paint paint;
    paint.SetBlendLevel(200);
    EXPECT_TRUE(ColoursOnly(paint).Equals(ColoursOnly(Paint(Color(200, 200, 200)))));
    EXPECT_FALSE(ColoursOnly(paint).Equals(ColoursOnly(Paint(Color(200, 200, 201)))));
}

TEST(PaintTest, ClearLeavesAPlainPaintAlone) {
    // Forget is the way to get a plain Paint that still has a colour other than black.
    Paint paint = ColoursOnly(Paint(Color(255, 255, 255)));
    paint.Clear();
    EXPECT_EQ(paint.Kind(), 0u);
    // Still white, not reset to black.
    EXPECT_FALSE(paint.Equals(Paint()));
    EXPECT_TRUE(paint.Equals(ColoursOnly(Paint(Color(255, 255, 255)))));
}

TEST(PaintTest, EqualsComparesKindColoursAndPatternObject) {
    EXPECT_TRUE(Paint(kRed).Equals(Paint(kRed)));
    EXPECT_FALSE(Paint(kRed).Equals(Paint(kTeal)));
    // The same red, but kind 1 against kind 2.
    EXPECT_FALSE(Paint(kRed).Equals(Paint(ColorPair(kRed))));
    EXPECT_TRUE(Paint(true).Equals(Paint(true)));

    // Two pattern Paints over one surface each own their reference object, so
    // they are not equal; a Paint is equal to itself.
    SurfaceRef surface(new FakeSurface());
    Paint a(surface, false);
    Paint b(surface, false);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(a.Equals(a));
}

// --- Patterns ---

class PaintPatternTest : public ::testing::Test {
protected:
    PaintPatternTest() : fSurface(new FakeSurface(3, &fDeleted)), fRef(fSurface) {}

    // Read through the raw pointer, so it may be called only while someone still holds the
    // surface.
    uint32_t Count() const { return RefCounted::Count(fSurface); }

    // Comes before fRef so that it is destroyed after it: the last release of the surface sets
    // this flag through the pointer given above.
    bool fDeleted = false;
    // A plain pointer without a count of its own; fRef keeps the surface alive and is built from
    // it, so it must be declared later.
    FakeSurface* fSurface;
    SurfaceRef fRef;
};

TEST_F(PaintPatternTest, PatternSharesTheSurfaceByCount) {
    {
        Paint paint(fRef, false);
        EXPECT_EQ(paint.Kind(), static_cast<uint32_t>(Paint::kUnpreparedPattern));
        ASSERT_NE(paint.Pattern(), nullptr);
        EXPECT_EQ(paint.Pattern()->GetSurface(), fSurface);
        // The Paint has its own SurfaceRef and does not point at the caller's, which may go away
        // earlier.
        EXPECT_NE(paint.Pattern(), &fRef);
        // One count for fRef and one for the Paint. The copy below adds a third, since it gets a
        // SurfaceRef of its own.
        EXPECT_EQ(Count(), 2u);
        EXPECT_TRUE(fSurface->fCalls.empty());  // not prepared

        Paint copy(paint);
        EXPECT_EQ(Count(), 3u);
        EXPECT_NE(copy.Pattern(), paint.Pattern());
        EXPECT_EQ(copy.Pattern()->GetSurface(), fSurface);
    }
    EXPECT_EQ(Count(), 1u);
    // Both Paints are gone, so replacing the last reference with an empty one must delete the
    // surface.
    fRef.Assign(SurfaceRef());
    EXPECT_TRUE(fDeleted);
}

TEST_F(PaintPatternTest, AssigningAPatternPaintRaisesTheCountAndClearingLowersIt) {
    Paint pattern(fRef, false);
    Paint target(kRed);
    EXPECT_EQ(Count(), 2u);
    target.Assign(pattern);
    EXPECT_EQ(target.Kind(), pattern.Kind());
    EXPECT_EQ(Count(), 3u);

    // Assigning a Paint to itself must not drop the pattern before copying it, and must leave the
    // count as it was.
    target.Assign(target);
    EXPECT_EQ(Count(), 3u);

    target.Clear();
    EXPECT_EQ(target.Pattern(), nullptr);
    EXPECT_EQ(Count(), 2u);

    // The count goes up to 3 here and back to 2 on the next line; SetBlend then leaves only that
    // of fRef.
    target = pattern;
    pattern = Paint(kRed);  // a Paint without pattern drops the one it had
    EXPECT_EQ(pattern.Pattern(), nullptr);
    EXPECT_EQ(Count(), 2u);
    target.SetBlend();
    EXPECT_EQ(Count(), 1u);
    EXPECT_FALSE(fDeleted);
}

// Forget passes ownership of the SurfaceRef to whoever fetched the pointer before. The pointer has
// to be taken first, because Pattern() gives null afterwards.
TEST_F(PaintPatternTest, ForgetLetsGoWithoutReleasing) {
    SurfaceRef* handedOn = nullptr;
    {
        Paint paint(fRef, false);
        handedOn = paint.Pattern();
        paint.Forget();
        EXPECT_EQ(paint.Kind(), 0u);
        EXPECT_EQ(paint.Pattern(), nullptr);
    }
    // The Paint has been destroyed, but the reference it forgot still holds its count.
    EXPECT_EQ(Count(), 2u);
    delete handedOn;  // the new owner's job
    EXPECT_EQ(Count(), 1u);
}

TEST_F(PaintPatternTest, PreparingMakesTheMaskOfASharedSurface) {
    RefCounted::SetShared(fSurface, 1);
    // An arbitrary answer that is easy to recognise: SetPattern has to return what the surface
    // said about the mask.
    fSurface->fResult = 7;

    Paint paint;
    EXPECT_EQ(paint.SetPattern(fRef, true), 7);
    EXPECT_EQ(paint.Kind(), static_cast<uint32_t>(Paint::kPattern));
    ASSERT_EQ(fSurface->fCalls.size(), 1u);
    EXPECT_EQ(fSurface->fCalls[0].name, "mask");
    EXPECT_FALSE(fSurface->fCalls[0].hasColor);

    // This form passes a colour on to the mask, while the one above must report that there is
    // none.
    EXPECT_EQ(paint.SetPattern(fRef, kTeal, true), 7);
    ASSERT_EQ(fSurface->fCalls.size(), 2u);
    EXPECT_TRUE(fSurface->fCalls[1].hasColor);
    EXPECT_EQ(fSurface->fCalls[1].color, kTeal);
    // Checked separately, so that the test does not depend on whether comparing colours includes
    // this field.
    EXPECT_EQ(fSurface->fCalls[1].color.extra, kTeal.extra);

    Paint constructed(fRef, kRed, true);
    ASSERT_EQ(fSurface->fCalls.size(), 3u);
    EXPECT_EQ(fSurface->fCalls[2].color, kRed);
    // One count each for fRef, paint and constructed. The first pattern of paint was released when
    // the second replaced it.
    EXPECT_EQ(Count(), 3u);
}

// Without preparing, the surface is not asked for anything and the answer is a fixed 1.
TEST_F(PaintPatternTest, UnpreparedPatternAnswersOneWithoutMask) {
    Paint paint(kRed);
    EXPECT_EQ(paint.SetPattern(fRef, false), 1);
    EXPECT_EQ(paint.SetPattern(fRef, kTeal, false), 1);
    EXPECT_TRUE(fSurface->fCalls.empty());
    EXPECT_EQ(paint.Kind(), static_cast<uint32_t>(Paint::kUnpreparedPattern));
    EXPECT_EQ(Count(), 2u);  // the second SetPattern released the first reference
}

// The failure shows only in the returned 0. The Paint still takes the pattern kind, so the kind
// alone does not tell whether there is a surface, and the queries have to cope with an empty
// reference.
TEST(PaintTest, PatternWithoutSurfaceCannotBePrepared) {
    Paint paint;
    EXPECT_EQ(paint.SetPattern(SurfaceRef(), true), 0);
    EXPECT_EQ(paint.Kind(), static_cast<uint32_t>(Paint::kPattern));
    EXPECT_EQ(paint.PatternQuery(), 0);
    EXPECT_TRUE(paint.PatternBounds().Equals(Rect()));
}

TEST_F(PaintPatternTest, QueriesGoToThePatternSurface) {
    fSurface->fDepth = PixelDepth(32);
    fSurface->fBounds = Rect(0, 0, 32, 16);
    // Without a pattern there is no surface to ask, so the answers are 0 and a default Rect.
    Paint plain;
    EXPECT_EQ(plain.PatternQuery(), 0);
    EXPECT_TRUE(plain.PatternBounds().Equals(Rect()));

    Paint paint(fRef, false);
    EXPECT_EQ(paint.PatternQuery(), 1);
    EXPECT_TRUE(paint.PatternBounds().Equals(Rect(0, 0, 32, 16)));
}

TEST_F(PaintPatternTest, DrawPatternCopiesOntoTheTargetWithAPlainPaint) {
    FakeSurface* target = new FakeSurface(5);
    SurfaceRef targetRef(target);
    const Rect source(0, 0, 8, 8);
    const Rect destination(10, 10, 18, 18);

    // A Paint without a pattern answers 0 and leaves the surface alone.
    EXPECT_EQ(Paint(kRed).DrawPattern(targetRef, source, destination, TestClip()), 0);
    EXPECT_TRUE(fSurface->fCalls.empty());

    Paint paint(fRef, false);
    fSurface->fResult = 9;
    EXPECT_EQ(paint.DrawPattern(targetRef, source, destination, TestClip()), 9);
    ASSERT_EQ(fSurface->fCalls.size(), 1u);
    const FakeSurface::Call& call = fSurface->fCalls[0];
    EXPECT_EQ(call.name, "directdraw");
    EXPECT_EQ(call.destination, target);
    EXPECT_TRUE(call.source.Equals(source));
    EXPECT_TRUE(call.rect.Equals(destination));
    // Compared by address: the clip must be the caller's own object, passed straight through.
    EXPECT_EQ(call.clip, &TestClip());
    // The surface is drawn with a plain Paint of kind 0, not with the pattern Paint itself.
    EXPECT_EQ(call.paintKind, 0u);

    // An invalid target is turned away before the surface is called, so the number of recorded
    // calls stays at 1.
    target->fValid = false;
    EXPECT_EQ(paint.DrawPattern(targetRef, source, destination, TestClip()), 0);
    EXPECT_EQ(fSurface->fCalls.size(), 1u);
}

TEST_F(PaintPatternTest, DrawPatternImageDrawsIntoTheWindow) {
    const Rect source(0, 0, 4, 4);
    const Rect destination(1, 1, 5, 5);

    EXPECT_EQ(Paint().DrawPatternImage(TestWindow(), source, destination, TestClip()), 0);

    Paint paint(fRef, true);
    // Removes whatever preparing the pattern recorded, so that only drawing calls are counted from
    // here on.
    fSurface->fCalls.clear();
    // A null window gives 0 and must not reach the surface.
    EXPECT_EQ(paint.DrawPatternImage(nullptr, source, destination, TestClip()), 0);
    EXPECT_TRUE(fSurface->fCalls.empty());

    fSurface->fResult = 3;
    EXPECT_EQ(paint.DrawPatternImage(TestWindow(), source, destination, TestClip()), 3);
    ASSERT_EQ(fSurface->fCalls.size(), 1u);
    EXPECT_EQ(fSurface->fCalls[0].name, "window");
    EXPECT_EQ(fSurface->fCalls[0].destination, TestWindow());
    EXPECT_TRUE(fSurface->fCalls[0].rect.Equals(destination));
    EXPECT_EQ(fSurface->fCalls[0].paintKind, 0u);
}

}  // namespace
