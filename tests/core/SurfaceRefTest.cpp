/*
 * Checks how SurfaceRef, a counted handle, passes drawing calls to its surface and when it swaps
 * that surface for another. The fakes record the calls made on them, so a test acts through a
 * reference and then reads what the old surface, the newly made ones and the picture routines were
 * asked to do. A FakeSurfaceKinds object has to be alive wherever a new surface is expected, since
 * without one nothing can be made. Whether a write happens in place depends on two things set up
 * beforehand: the number of holders and the shared flag.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/CoreEnvironment.h"
#include "core/Paint.h"
#include "core/SurfaceRef.h"
#include "tests/core/FakeSurface.h"

namespace KESTRO_UNITY_ID {

// --- The copy routed by the destination's kind ---

struct BlitCase {
    const char* name;
    // Goes straight into the fake's constructor, so values that match no kind, such as 6 and -1,
    // can be tried too.
    int32_t destinationKind;
    const char* copy;  // the source's copy called, or null for none
};

class BlitSurfaceTest : public ::testing::TestWithParam<BlitCase> {};

// The source stays at kind 2 while the destination varies, so the choice of copy can depend only
// on the destination.
TEST_P(BlitSurfaceTest, TakesTheSourcesCopyForTheDestinationKind) {
    const BlitCase& c = GetParam();
    FakeSurface source(2);
    FakeSurface destination(c.destinationKind);
    // An unusual result, so the 5 expected below can only have come from the source's own copy and
    // not from a plain success value of 1.
    source.fResult = 5;
    const Paint paint(true);
    const int32_t result =
        BlitSurface(source, destination, Rect(0, 0, 2, 2), Rect(4, 4, 6, 6), TestClip(), paint);
    // Kinds outside 0 to 5 have no copy: the result is 0 and the source is not called.
    if (c.copy == nullptr) {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(source.fCalls.empty());
        return;
    }
    EXPECT_EQ(result, 5);
    ASSERT_EQ(source.fCalls.size(), 1u);
    EXPECT_EQ(source.fCalls[0].name, c.copy);
    EXPECT_EQ(source.fCalls[0].destination, &destination);
    // The two rectangles passed in differ, so swapping them would show here.
    EXPECT_TRUE(source.fCalls[0].rect.Equals(Rect(4, 4, 6, 6)));
    EXPECT_EQ(source.fCalls[0].paintKind, static_cast<uint32_t>(Paint::kBlend));
    // A blit is recorded by the surface it is read from; the destination is only handed over as an
    // argument.
    EXPECT_TRUE(destination.fCalls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    SurfaceRef, BlitSurfaceTest,
    ::testing::Values(BlitCase{"Picture", 0, "picture"}, BlitCase{"GWorld", 1, "gworld"},
                      BlitCase{"Dc", 2, "dc"}, BlitCase{"Dib", 3, "dib"},
                      BlitCase{"Bitmap", 4, "bitmap"}, BlitCase{"DirectDraw", 5, "directdraw"},
                      BlitCase{"KindAboveFive", 6, nullptr}, BlitCase{"NegativeKind", -1, nullptr}),
    [](const ::testing::TestParamInfo<BlitCase>& info) { return std::string(info.param.name); });

// Kind 3 takes the dib copy in the table above, so only the invalid destination can explain the 0.
// The suite name can be used again because the parameterised tests register under the SurfaceRef/
// prefix.
TEST(BlitSurfaceTest, InvalidDestinationGetsNothing) {
    FakeSurface source(2);
    FakeSurface destination(3);
    destination.fValid = false;
    EXPECT_EQ(BlitSurface(source, destination, Rect(), Rect(), TestClip(), Paint()), 0);
    EXPECT_TRUE(source.fCalls.empty());
}

// --- The reference ---

TEST(SurfaceRefTest, WithoutSurfaceEverythingAnswersNothing) {
    SurfaceRef empty;
    SurfaceRef other(new FakeSurface());
    // Starts non-empty, so the empty rectangle expected from GetBounds cannot just be the value
    // passed in.
    Rect bounds(1, 2, 3, 4);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_TRUE(empty.GetBounds(bounds).Equals(Rect()));
    EXPECT_EQ(empty.HasAlpha(), 0);
    EXPECT_EQ(empty.Kind(), Surface::kNone);
    // Nothing held means nothing shared, so this counts as success, although no surface exists
    // afterwards.
    EXPECT_TRUE(empty.MakeUnique(true));
    EXPECT_EQ(empty.PrepareMask(), 0);
    EXPECT_EQ(empty.PrepareMask(Color(1, 2, 3)), 0);
    // The missing surface is tried on each side in turn, because either one alone must stop the
    // copy.
    EXPECT_EQ(SurfaceRef::CopyBitsFrom(empty, other, Rect(), Rect(), TestClip(), Paint()), 0);
    EXPECT_EQ(SurfaceRef::CopyBitsFrom(other, empty, Rect(), Rect(), TestClip(), Paint()), 0);
    EXPECT_EQ(empty.DrawImage(TestWindow(), Rect(), Rect(), TestClip(), Paint()), 0);
}

// MakeUnique succeeds without a swap in two cases: a single holder, and a surface flagged as
// shared. No FakeSurfaceKinds is set up here, so a private copy could not have been made.
TEST(SurfaceRefTest, OwnSurfaceIsAlreadyUnique) {
    FakeSurface* surface = new FakeSurface();
    SurfaceRef ref(surface);
    EXPECT_TRUE(ref.MakeUnique(true));
    EXPECT_EQ(ref.GetSurface(), surface);

    SurfaceRef second(ref);
    // The flag turns copy-on-write off. With two holders and no flag, MakeUnique would go for a
    // private copy instead.
    RefCounted::SetShared(surface, 1);
    EXPECT_TRUE(ref.MakeUnique(true));  // shared: both keep the one surface
    EXPECT_EQ(ref.GetSurface(), surface);
    EXPECT_EQ(RefCounted::Count(surface), 2u);
}

TEST(SurfaceRefTest, CopyBitsNeedsTwoValidSurfaces) {
    FakeSurface* source = new FakeSurface(2);
    FakeSurface* destination = new FakeSurface(0);
    SurfaceRef sourceRef(source);
    SurfaceRef destinationRef(destination);

    // Only this flag changes between the two calls, so it alone explains the 0 and then the 1.
    source->fValid = false;
    EXPECT_EQ(
        SurfaceRef::CopyBitsFrom(sourceRef, destinationRef, Rect(), Rect(), TestClip(), Paint()),
        0);
    source->fValid = true;
    EXPECT_EQ(
        SurfaceRef::CopyBitsFrom(sourceRef, destinationRef, Rect(), Rect(), TestClip(), Paint()),
        1);
    // One call in total: the refused attempt did not reach the source. The destination's kind 0
    // then picks the picture copy, although the source is of kind 2.
    ASSERT_EQ(source->fCalls.size(), 1u);
    EXPECT_EQ(source->fCalls[0].name, "picture");
}

// --- Copy-on-write ---

// A reference's writes, each through the reference.
struct WriteCase {
    const char* name;
    // Takes the reference and not the surface, because the call may swap the surface held before
    // it writes.
    std::function<int32_t(SurfaceRef&)> write;
    const char* call;     // what the written surface records
    bool copiesContents;  // a private copy takes the old pixels along
};

// FillAll overwrites everything, so a private copy can start without the old pixels. FillRect
// changes only 1, 1 to 4, 4 and the rest of the picture must survive, so there the pixels go
// along.
const WriteCase kWrites[] = {
    {"FillAll", [](SurfaceRef& r) { return r.FillAll(Color(1, 2, 3)); }, "fill", false},
    {"FillRect",
     [](SurfaceRef& r) { return r.FillRect(Color(1, 2, 3), Rect(1, 1, 4, 4), TestClip()); },
     "fill", true},
    {"PrepareMask", [](SurfaceRef& r) { return r.PrepareMask(); }, "mask", true},
    {"PrepareMaskKeyed", [](SurfaceRef& r) { return r.PrepareMask(Color(9, 9, 9)); }, "mask", true},
    {"MarkHasContent", [](SurfaceRef& r) { return r.MarkHasContent(); }, "mark", true},
};

class SurfaceRefWriteTest : public ::testing::TestWithParam<WriteCase> {
protected:
    SurfaceRefWriteTest() : fOld(new FakeSurface(Surface::kDib)), fRef(fOld) {
        fOld->fBounds = Rect(0, 0, 40, 30);
        fOld->fDepth = PixelDepth(16);
    }

    // Members are built in this order and destroyed in reverse: the kinds exist before the first
    // surface and outlast the reference, and fOld is set before fRef takes it.
    FakeSurfaceKinds fKinds;
    // Not deleted here, since the references own it through its count. A test that reads it after
    // a swap needs a second reference to keep it alive.
    FakeSurface* fOld;
    SurfaceRef fRef;
};

TEST_P(SurfaceRefWriteTest, SoleHolderWritesInPlace) {
    EXPECT_EQ(GetParam().write(fRef), 1);
    EXPECT_EQ(fRef.GetSurface(), fOld);
    EXPECT_EQ(fOld->Names(), std::vector<std::string>{GetParam().call});
    // No request at all, so not even a copy that was made and then dropped.
    EXPECT_TRUE(fKinds.fAsked.empty());
}

TEST_P(SurfaceRefWriteTest, SharedSurfaceIsWrittenForEveryHolder) {
    SurfaceRef other(fRef);
    // Set once there are two holders, so the flag alone keeps the write from making a private
    // copy.
    RefCounted::SetShared(fOld, 1);
    EXPECT_EQ(GetParam().write(fRef), 1);
    EXPECT_EQ(fRef.GetSurface(), fOld);
    EXPECT_EQ(other.GetSurface(), fOld);
    EXPECT_EQ(fOld->Names(), std::vector<std::string>{GetParam().call});
    EXPECT_TRUE(fKinds.fAsked.empty());
}

// The write first makes a surface of the same kind with the old bounds and depth, copies the old
// pixels if this write needs them, and then writes there. The other holder keeps the old surface
// and sees no change.
TEST_P(SurfaceRefWriteTest, WriterOfAnUnsharedSurfaceGetsAPrivateCopy) {
    SurfaceRef other(fRef);
    EXPECT_EQ(GetParam().write(fRef), 1);

    EXPECT_EQ(other.GetSurface(), fOld);
    // Down from 2, as the writer has given up its hold.
    EXPECT_EQ(RefCounted::Count(fOld), 1u);
    ASSERT_EQ(fKinds.fMade.size(), 1u);
    FakeSurface* const copy = fKinds.fMade[0];
    EXPECT_EQ(fRef.GetSurface(), copy);
    EXPECT_EQ(copy->Kind(), Surface::kDib);
    // A copy that carried the flag would be written in place for later holders too, and
    // copy-on-write would end with the first copy.
    EXPECT_EQ(RefCounted::IsShared(copy), 0u);
    // Ends the test if nothing was recorded, because the indexing and back() below need an entry.
    ASSERT_GE(copy->fCalls.size(), 1u);
    EXPECT_EQ(copy->fCalls[0].name, "create");
    EXPECT_TRUE(copy->fCalls[0].rect.Equals(Rect(0, 0, 40, 30)));
    EXPECT_EQ(copy->fCalls[0].depth, PixelDepth(16));
    EXPECT_EQ(copy->fCalls.back().name, GetParam().call);

    // The old surface is only read, and only when its pixels go along.
    if (GetParam().copiesContents) {
        ASSERT_EQ(fOld->fCalls.size(), 1u);
        // Routed by the destination's kind again, and the private copy is a DIB like the old
        // surface.
        EXPECT_EQ(fOld->fCalls[0].name, "dib");
        EXPECT_EQ(fOld->fCalls[0].destination, copy);
        EXPECT_TRUE(fOld->fCalls[0].source.Equals(Rect(0, 0, 40, 30)));
        EXPECT_TRUE(fOld->fCalls[0].rect.Equals(Rect(0, 0, 40, 30)));
        EXPECT_EQ(fOld->fCalls[0].paintKind, 0u);
    } else {
        EXPECT_TRUE(fOld->fCalls.empty());
    }
}

// If the private copy cannot be created, the write is dropped. Falling back to the old surface
// would change the other holder's picture.
TEST_P(SurfaceRefWriteTest, FailedPrivateCopyWritesNothing) {
    SurfaceRef other(fRef);
    fKinds.fCreateResult = 0;
    EXPECT_EQ(GetParam().write(fRef), 0);
    EXPECT_EQ(fRef.GetSurface(), fOld);
    // Still 2: the failed attempt neither lost a hold nor left an extra one behind.
    EXPECT_EQ(RefCounted::Count(fOld), 2u);
    EXPECT_TRUE(fOld->fCalls.empty());

    // A write does not make a surface for a reference that holds none.
    SurfaceRef none;
    EXPECT_EQ(GetParam().write(none), 0);
    EXPECT_TRUE(none.IsNull());
}

INSTANTIATE_TEST_SUITE_P(SurfaceRef, SurfaceRefWriteTest, ::testing::ValuesIn(kWrites),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                             // Test names allow only letters, digits and underscores and must
                             // differ within a suite, so each row's name is a single word.
                             return std::string(info.param.name);
                         });

// The later way to fail: the new surface is made, but the pixels do not get into it. Swapping now
// would lose the picture, so the reference stays where it is.
TEST(SurfaceRefTest, FailedCopyOfThePixelsKeepsTheSharedSurface) {
    FakeSurfaceKinds kinds;
    FakeSurface* old = new FakeSurface(Surface::kGWorld);
    old->fBounds = Rect(0, 0, 8, 8);
    SurfaceRef ref(old);
    SurfaceRef other(ref);
    old->fResult = 0;  // its copy into the new surface fails
    EXPECT_FALSE(ref.MakeUnique(true));
    EXPECT_EQ(ref.GetSurface(), old);
    EXPECT_EQ(RefCounted::Count(old), 2u);
    EXPECT_EQ(kinds.fMade.size(), 1u);  // made, and let go again
}

// Two holders of a surface without an image still have to part, or an image put into it later by
// one would appear to the other.
TEST(SurfaceRefTest, SurfaceWithoutImageHeldTwiceIsSwappedForAnEmptyOne) {
    FakeSurfaceKinds kinds;
    FakeSurface* old = new FakeSurface(Surface::kBitmap);
    old->fValid = false;
    SurfaceRef ref(old);
    SurfaceRef other(ref);
    EXPECT_TRUE(ref.MakeUnique(true));
    ASSERT_EQ(kinds.fMade.size(), 1u);
    EXPECT_EQ(ref.GetSurface(), kinds.fMade[0]);
    EXPECT_EQ(ref.Kind(), Surface::kBitmap);
    EXPECT_TRUE(kinds.fMade[0]->fCalls.empty());  // not created: it stays empty
    EXPECT_EQ(other.GetSurface(), old);
}

// --- Making surfaces by kind ---

struct KindCase {
    const char* name;
    // May be out of range; made is the kind it resolves to, so 6 and -3 both end as 1.
    int32_t code;
    int32_t made;
};

class SurfaceRefCreateTest : public ::testing::TestWithParam<KindCase> {};

// Create makes a surface of the kind and stores the flag but gives it no image, so the reference
// is not yet valid. DrawWithMode makes one and sets it up with bounds, so it is.
TEST_P(SurfaceRefCreateTest, MakesTheKindOfTheCode) {
    FakeSurfaceKinds kinds;
    SurfaceRef ref;
    ref.Create(GetParam().code, 1);
    // Compared as a whole list, so a second request would fail here as well as a wrong kind.
    ASSERT_EQ(kinds.fAsked, std::vector<int32_t>{GetParam().made});
    EXPECT_EQ(ref.Kind(), GetParam().made);
    EXPECT_EQ(RefCounted::IsShared(ref.GetSurface()), 1u);
    EXPECT_FALSE(ref.IsValid());

    SurfaceRef drawn;
    EXPECT_EQ(drawn.DrawWithMode(Rect(0, 0, 5, 6), GetParam().code, PixelDepth(8), PixelFormat(4),
                                 0, 0),
              1);
    EXPECT_EQ(drawn.Kind(), GetParam().made);
    EXPECT_TRUE(drawn.IsValid());
    Rect bounds;
    EXPECT_TRUE(drawn.GetBounds(bounds).Equals(Rect(0, 0, 5, 6)));
}

// Codes 0 to 5 stand for themselves; 6 to 9 and -3 fall back to 1, the graphics world. BlitSurface
// differs: kind 6 or -1 there leads to no copy at all.
INSTANTIATE_TEST_SUITE_P(
    SurfaceRef, SurfaceRefCreateTest,
    ::testing::Values(KindCase{"Picture", 0, 0}, KindCase{"GWorld", 1, 1}, KindCase{"Dc", 2, 2},
                      KindCase{"Dib", 3, 3}, KindCase{"Bitmap", 4, 4},
                      KindCase{"DirectDraw", 5, 5}, KindCase{"Six", 6, 1},
                      KindCase{"Seven", 7, 1}, KindCase{"Eight", 8, 1},
                      KindCase{"Nine", 9, 1}, KindCase{"Negative", -3, 1}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// The kDc request does not replace the graphics world already held. Changing the kind of a held
// surface is what SetKind does.
TEST(SurfaceRefTest, CreateOverAHeldSurfaceOnlyStoresTheSharedFlag) {
    FakeSurfaceKinds kinds;
    FakeSurface* held = new FakeSurface(Surface::kGWorld);
    SurfaceRef ref(held);
    ref.Create(Surface::kDc, 1);
    EXPECT_TRUE(kinds.fAsked.empty());
    EXPECT_EQ(ref.GetSurface(), held);
    EXPECT_EQ(RefCounted::IsShared(held), 1u);
}

TEST(SurfaceRefTest, WithoutKindsOrWithAFailedKindNothingIsHeld) {
    SurfaceRef ref;
    ref.Create(Surface::kGWorld, 1);  // no kinds installed
    EXPECT_TRUE(ref.IsNull());
    // From here kinds are installed but refuse to make anything, and the reference stays null
    // instead of being half set up.
    FakeSurfaceKinds kinds;
    kinds.fCanMake = false;
    EXPECT_EQ(ref.DrawWithMode(Rect(0, 0, 1, 1), 1, PixelDepth(32), PixelFormat(), 0, 0), 0);
    EXPECT_TRUE(ref.IsNull());
}

// Release gives up one hold: the count goes from 2 to 1 and the surface lives, then the second
// call deletes it. After that only the flag outside the surface may be read.
TEST(SurfaceRefTest, ReleaseLetsGoWhateverTheCount) {
    bool deleted = false;
    FakeSurface* surface = new FakeSurface(Surface::kDib, &deleted);
    SurfaceRef ref(surface);
    SurfaceRef other(ref);
    ref.Release();
    EXPECT_TRUE(ref.IsNull());
    EXPECT_EQ(RefCounted::Count(surface), 1u);
    other.Release();
    EXPECT_TRUE(deleted);
}

// --- Changing bounds, kind and depth ---

struct BoundsCase {
    const char* name;
    Rect next;
    Rect copied;  // empty: nothing copied
};

class SurfaceRefSetBoundsTest : public ::testing::TestWithParam<BoundsCase> {};

// The new surface holds the new bounds and the old one the old: only their
// overlap can go from one to the other.
TEST_P(SurfaceRefSetBoundsTest, CopiesOnlyWhatBothSurfacesHold) {
    FakeSurfaceKinds kinds;
    FakeSurface* old = new FakeSurface(Surface::kDib);
    old->fBounds = Rect(0, 0, 100, 50);
    old->fDepth = PixelDepth(24);
    RefCounted::SetShared(old, 1);  // no private copy first
    SurfaceRef ref(old);
    SurfaceRef keep(ref);  // the old surface stays alive to be looked at

    EXPECT_EQ(ref.SetBounds(GetParam().next), 1);
    ASSERT_EQ(kinds.fMade.size(), 1u);
    FakeSurface* const made = kinds.fMade[0];
    EXPECT_EQ(ref.GetSurface(), made);
    EXPECT_EQ(made->Kind(), Surface::kDib);
    // Only the bounds were asked to change, so the depth is carried over.
    EXPECT_EQ(made->fDepth, PixelDepth(24));
    EXPECT_TRUE(made->fBounds.Equals(GetParam().next));
    // Bounds that lie apart still succeed: the new surface is put in place with nothing copied
    // into it.
    if (GetParam().copied.IsEmpty()) {
        EXPECT_TRUE(old->fCalls.empty());
        return;
    }
    ASSERT_EQ(old->fCalls.size(), 1u);
    EXPECT_EQ(old->fCalls[0].destination, made);
    // Source and destination are the same rectangle, so the pixels keep their coordinates and are
    // not moved to the new corner.
    EXPECT_TRUE(old->fCalls[0].source.Equals(GetParam().copied));
    EXPECT_TRUE(old->fCalls[0].rect.Equals(GetParam().copied));
}

// The overlap takes the larger left and top and the smaller right and bottom. For Moved that is
// max(0, 20), max(0, 10), min(100, 200) and min(50, 30), which gives 20, 10, 100, 30.
INSTANTIATE_TEST_SUITE_P(
    SurfaceRef, SurfaceRefSetBoundsTest,
    ::testing::Values(BoundsCase{"Narrower", Rect(0, 0, 60, 80), Rect(0, 0, 60, 50)},
                      BoundsCase{"Wider", Rect(0, 0, 200, 90), Rect(0, 0, 100, 50)},
                      BoundsCase{"Moved", Rect(20, 10, 200, 30), Rect(20, 10, 100, 30)},
                      BoundsCase{"Apart", Rect(300, 300, 310, 310), Rect()}),
    [](const ::testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

// A new surface is the last resort: equal bounds return 1 without a call, and a surface that can
// resize itself is kept.
TEST(SurfaceRefTest, SetBoundsKeepsEqualBoundsAndResizesInPlaceWhereItCan) {
    FakeSurfaceKinds kinds;
    FakeSurface* surface = new FakeSurface(Surface::kGWorld);
    surface->fBounds = Rect(0, 0, 10, 10);
    SurfaceRef ref(surface);
    EXPECT_EQ(ref.SetBounds(Rect(0, 0, 10, 10)), 1);
    EXPECT_TRUE(surface->fCalls.empty());

    surface->fCanResize = true;
    // Distinct from 1, to show that the surface's own resize result is what the caller gets.
    surface->fResult = 7;
    EXPECT_EQ(ref.SetBounds(Rect(0, 0, 20, 5)), 7);
    EXPECT_EQ(surface->Names(), std::vector<std::string>{"resize"});
    EXPECT_TRUE(kinds.fAsked.empty());
    EXPECT_EQ(SurfaceRef().SetBounds(Rect(0, 0, 1, 1)), 0);
}

// A change of kind means a new surface, which gets the old bounds and depth before the old one is
// copied into it.
TEST(SurfaceRefTest, SetKindCopiesIntoTheNewKind) {
    FakeSurfaceKinds kinds;
    FakeSurface* surface = new FakeSurface(Surface::kGWorld);
    surface->fBounds = Rect(0, 0, 16, 8);
    surface->fDepth = PixelDepth(32);
    RefCounted::SetShared(surface, 1);
    SurfaceRef ref(surface);
    SurfaceRef keep(ref);

    // The code is resolved before it is compared: 7 becomes 1, the kind already held.
    EXPECT_EQ(ref.SetKind(7), 1);  // a graphics world already
    EXPECT_EQ(ref.GetSurface(), surface);
    EXPECT_TRUE(surface->fCalls.empty());

    EXPECT_EQ(ref.SetKind(Surface::kDib), 1);
    EXPECT_EQ(ref.Kind(), Surface::kDib);
    EXPECT_EQ(keep.GetSurface(), surface);
    const FakeSurface* made = kinds.fMade.back();
    EXPECT_TRUE(made->fBounds.Equals(Rect(0, 0, 16, 8)));
    EXPECT_EQ(made->fDepth, PixelDepth(32));
    EXPECT_EQ(surface->fCalls.back().name, "dib");
    EXPECT_EQ(surface->fCalls.back().destination, made);

    FakeSurface* empty = new FakeSurface(Surface::kDib);
    empty->fValid = false;
    SurfaceRef emptyRef(empty);
    EXPECT_EQ(emptyRef.SetKind(Surface::kPicture), 1);  // nothing to carry over
    // Success does not mean that a surface is held: one without an image is let go and not
    // replaced.
    EXPECT_TRUE(emptyRef.IsNull());
    EXPECT_EQ(SurfaceRef().SetKind(1), 0);
}

// The request is turned into a real depth before the comparison, so a special value can end as no
// change. Otherwise the surface converts itself if it can, and a new surface takes its place if
// not.
TEST(SurfaceRefTest, SetDepthResolvesTheRequestFirst) {
    FakeSurfaceKinds kinds;
    FakeSurface* surface = new FakeSurface(Surface::kDib);
    surface->fBounds = Rect(0, 0, 4, 4);
    surface->fDepth = PixelDepth(8);
    SurfaceRef ref(surface);

    EXPECT_EQ(ref.SetDepth(PixelDepth(PixelDepth::kCallerDefault)), 1);  // the current depth
    EXPECT_EQ(ref.SetDepth(PixelDepth(8)), 1);
    EXPECT_TRUE(surface->fCalls.empty());

    surface->fCanConvertDepth = true;
    EXPECT_EQ(ref.SetDepth(PixelDepth(16)), 1);
    ASSERT_EQ(surface->Names(), std::vector<std::string>{"convert"});
    EXPECT_EQ(surface->fCalls[0].depth, PixelDepth(16));

    surface->fCanConvertDepth = false;
    EXPECT_EQ(ref.SetDepth(PixelDepth(PixelDepth::kScreen)), 1);
    ASSERT_EQ(kinds.fMade.size(), 1u);
    // kScreen has become the environment's depth by the time it reaches the new surface. The test
    // relies on that depth differing from the one held, or nothing would be made.
    EXPECT_EQ(kinds.fMade[0]->fDepth, PixelDepth(GetCoreEnvironment().ScreenDepth()));
    EXPECT_EQ(ref.GetSurface(), kinds.fMade[0]);
}

// --- Pictures taken from a graphics world ---

TEST(SurfaceRefTest, TakePictureGivesTheDestinationTheSourcesKind) {
    FakeSurfaceKinds kinds;
    FakeSurface* world = new FakeSurface(Surface::kGWorld);
    SurfaceRef source(world);
    FakeSurface* dib = new FakeSurface(Surface::kDib);
    RefCounted::SetShared(dib, 1);
    SurfaceRef destination(dib);

    EXPECT_EQ(destination.TakePicture(source, PixelDepth(8)), 1);
    ASSERT_EQ(kinds.fMade.size(), 1u);
    EXPECT_EQ(destination.GetSurface(), kinds.fMade[0]);
    EXPECT_EQ(destination.Kind(), Surface::kGWorld);
    EXPECT_EQ(RefCounted::IsShared(destination.GetSurface()), 1u);  // kept from the DIB
    ASSERT_EQ(kinds.fCopies.size(), 1u);
    // TakePicture is recorded as alpha and passes its depth on; TakePictureFrom below is recorded
    // as grey.
    EXPECT_EQ(kinds.fCopies[0].name, "alpha");
    EXPECT_EQ(kinds.fCopies[0].source, world);
    EXPECT_EQ(kinds.fCopies[0].destination, kinds.fMade[0]);
    EXPECT_EQ(kinds.fCopies[0].depth, PixelDepth(8));

    EXPECT_EQ(destination.TakePictureFrom(source), 1);  // same kind: kept
    EXPECT_EQ(kinds.fMade.size(), 1u);
    EXPECT_EQ(kinds.fCopies.back().name, "grey");
}

TEST(SurfaceRefTest, TakePictureNeedsAValidGraphicsWorld) {
    FakeSurfaceKinds kinds;
    FakeSurface* dib = new FakeSurface(Surface::kDib);
    SurfaceRef source(dib);
    SurfaceRef destination;
    EXPECT_EQ(destination.TakePicture(source, PixelDepth(32)), 0);
    // The refusal comes after the destination was given a surface of the source's kind, so a
    // result of 0 does not mean that the destination is unchanged.
    EXPECT_EQ(destination.Kind(), Surface::kDib);
    EXPECT_TRUE(kinds.fCopies.empty());

    dib->fValid = false;
    SurfaceRef other;
    EXPECT_EQ(other.TakePictureFrom(source), 0);
    // An invalid source is refused earlier, before the destination gets a surface.
    EXPECT_TRUE(other.IsNull());
    EXPECT_EQ(other.TakePictureFrom(SurfaceRef()), 0);
}

// Writing the picture into the surface it is read from, or into a surface of
// another kind that merely is not valid, would hand the routine the wrong
// object: the destination gets a graphics world of its own.
TEST(SurfaceRefTest, TakePictureNeverWritesIntoTheSourceOrAnotherKind) {
    FakeSurfaceKinds kinds;
    FakeSurface* world = new FakeSurface(Surface::kGWorld);
    SurfaceRef source(world);
    SurfaceRef same(source);
    EXPECT_EQ(same.TakePictureFrom(source), 1);
    EXPECT_NE(same.GetSurface(), world);
    EXPECT_EQ(kinds.fCopies.back().destination, same.GetSurface());
    // With one reference on both sides, a new surface for the destination would replace the source
    // as well, so the call gives 0.
    EXPECT_EQ(source.TakePictureFrom(source), 0);

    FakeSurface* emptyDib = new FakeSurface(Surface::kDib);
    emptyDib->fValid = false;
    SurfaceRef destination(emptyDib);
    EXPECT_EQ(destination.TakePicture(source, PixelDepth(32)), 1);
    EXPECT_EQ(destination.Kind(), Surface::kGWorld);
    EXPECT_EQ(kinds.fCopies.back().destination, destination.GetSurface());
}

// Drawing to a window only reads the surface, so two holders without the shared flag do not lead
// to a private copy.
TEST(SurfaceRefTest, DrawImageReadsWithoutCopying) {
    FakeSurfaceKinds kinds;
    FakeSurface* surface = new FakeSurface(Surface::kDib);
    SurfaceRef ref(surface);
    SurfaceRef other(ref);
    surface->fResult = 4;
    // Not passed on to the surface, as the single call counted below confirms.
    EXPECT_EQ(ref.DrawImage(nullptr, Rect(), Rect(), TestClip(), Paint()), 0);
    EXPECT_EQ(ref.DrawImage(TestWindow(), Rect(0, 0, 2, 2), Rect(3, 3, 5, 5), TestClip(),
                            Paint(true)),
              4);
    ASSERT_EQ(surface->fCalls.size(), 1u);
    EXPECT_EQ(surface->fCalls[0].name, "window");
    EXPECT_EQ(surface->fCalls[0].destination, TestWindow());
    EXPECT_EQ(surface->fCalls[0].paintKind, static_cast<uint32_t>(Paint::kBlend));
    EXPECT_TRUE(kinds.fAsked.empty());
}

}  // namespace
