/*
 * Checks what the display element base classes do on their own, using small subclasses that supply
 * only the required overrides. The first tests read the defaults and follow how pausing, resuming
 * and opening end up in Play and Stop. The seek tests run the base class arithmetic on a time line
 * with an optional selection, which narrows the range a seek may land in. The last test follows
 * the dirty area of a framed element from empty, through growth and clearing, to a full
 * invalidation.
 */
#include <gtest/gtest.h>

#include "media/DisplayElement.h"
#include "media/FramedElement.h"

namespace KESTRO_UNITY_ID {

// The least element: everything optional left at its default.
class BareElement : public DisplayElement {
public:
    bool Open(const String&) override { return opens; }
    void Close() override {}
    bool IsOpen() override { return false; }
    int32_t UpdateKind() override { return 0; }
    int32_t MemoryKB() override { return 0; }
    // The argument is recorded on each call, so a test can check both how often play was started
    // and with which value.
    void Play(int32_t returnAtOnce) override { played.push_back(returnAtOnce); }
    void Stop() override { ++stops; }

    bool opens = false;
    std::vector<int32_t> played;
    int stops = 0;
};

// A time line at a chosen scale with an optional selection, recording SetTime.
class TimeLineElement : public BareElement {
public:
    bool HasTimeLine() override { return true; }
    int32_t TimeScale() override { return 600; }
    ScaledTime CurrentTime() override { return current; }
    ScaledTime Duration() override { return ScaledTime(600, 6000); }
    void SetTime(const ScaledTime& time) override { current = time; }
    bool CanSelect() override { return true; }
    bool HasSelection() override { return selected; }
    // The range is filled in even when the answer is false. A caller that ignored the answer would
    // clamp unselected seeks to 600..1200, and the cases without a selection would fail.
    bool GetSelection(ScaledTime& start, ScaledTime& end) override
    {
        start = ScaledTime(600, 600);
        end = ScaledTime(600, 1200);
        return selected;
    }

    // The position starts at 3000 of 6000 units, 5 seconds into 10, which leaves room to seek both
    // ways.
    ScaledTime current{600, 3000};
    bool selected = false;
};

// Supplies the required overrides with answers that do nothing, so the dirty-area behaviour under
// test comes from FramedElement. The bounds start at (5, 5) and not at the origin, so that a shift
// to the origin shows.
class PlainFramed : public FramedElement {
public:
    bool OpenResource(int32_t, int32_t) override { return false; }
    bool Open(const String&) override { return false; }
    void Close() override {}
    bool IsOpen() override { return false; }
    Rect GetBounds() override { return Rect(5, 5, 105, 55); }
    bool SetBounds(const Rect&) override { return false; }
    PixelDepth GetDepth() override { return PixelDepth(32); }
    bool SetDepth(const PixelDepth&) override { return false; }
    int32_t MemoryKB() override { return 0; }
    bool RenderInto(DisplayElement*, const ScaledTime&) override { return false; }
    bool Draw(SurfaceRef&, const Rect&, const Rect&, const RegionHolder&) override { return false; }
    bool OpenData(FileAccess&, uint32_t, int32_t) override { return false; }
    bool OpenFile(const String&, int32_t) override { return false; }
};

TEST(DisplayElementTest, DefaultsAreSafeAndEmpty)
{
    BareElement element;
    EXPECT_FALSE(element.CanPlay());
    EXPECT_FALSE(element.HasTimeLine());
    EXPECT_EQ(element.TimeScale(), 1000);
    EXPECT_EQ(element.CurrentTime().Count(), 0u);
    EXPECT_EQ(element.Duration().Scale(), 1000u);
    EXPECT_EQ(element.PlayDirection(), 2);
    EXPECT_TRUE(element.GetBounds().IsEmpty());
    EXPECT_TRUE(element.GetDrawBounds().IsEmpty());
    EXPECT_EQ(element.GetDepth().Value(), 0);
    EXPECT_EQ(element.GetVolume().Level(), 0);
    EXPECT_EQ(element.GetRate().Value(), 0);
    EXPECT_FALSE(element.IsDirty());
    EXPECT_TRUE(element.DirtyRegion().IsEmpty());
    EXPECT_FALSE(element.SurfaceOf()->IsValid());
    // Without a picture the answer is one shared empty surface, not null, so callers may follow
    // the pointer and ask IsValid.
    EXPECT_EQ(element.SurfaceOf(), &DisplayElement::EmptySurface());
    EXPECT_FALSE(element.SetTargetWindow(nullptr));

    // The counts start non-zero to show that a failed GetSelection resets both times to 0 and does
    // not leave the caller's values in place.
    ScaledTime start(600, 7);
    ScaledTime end(600, 9);
    EXPECT_FALSE(element.GetSelection(start, end));
    EXPECT_EQ(start.Count(), 0u);
    EXPECT_EQ(end.Count(), 0u);

    RegionHolder holder(Rect(0, 0, 4, 4));
    // With nothing dirty, the area already collected by the caller must stay untouched.
    EXPECT_FALSE(element.AddDirtyArea(holder));
    EXPECT_EQ(holder.GetBounds(), Rect(0, 0, 4, 4));

    SurfaceRef target;
    EXPECT_FALSE(element.Draw(target, Rect(), Rect(), RegionHolder()));
}

TEST(DisplayElementTest, PauseResumeAndOpenAndPlayGoThroughPlayAndStop)
{
    BareElement element;
    element.Pause();
    element.Resume();
    element.TogglePlay();
    // Pause accounts for the single stop. Resume and TogglePlay each start play with 1, which
    // gives the two recorded calls.
    EXPECT_EQ(element.stops, 1);
    EXPECT_EQ(element.played, (std::vector<int32_t>{1, 1}));

    EXPECT_FALSE(element.OpenAndPlay(String("missing"), 0));
    // A failed open must not start play, so the list still holds the two earlier calls. After a
    // successful open the caller's own argument, 0, is passed on.
    EXPECT_EQ(element.played.size(), 2u);
    element.opens = true;
    EXPECT_TRUE(element.OpenAndPlay(String("there"), 0));
    EXPECT_EQ(element.played.back(), 0);
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end; any other origin
// goes to the start. Sign 1 moves backward and 0 forward.
struct SeekCase {
    const char* name;
    uint32_t offsetScale, offset;
    int32_t origin, sign;
    bool selected;
    uint32_t expected;  // at scale 600
};

class DisplayElementSeekTest : public testing::TestWithParam<SeekCase> {};

TEST_P(DisplayElementSeekTest, LandsInsideThePlayRange)
{
    const SeekCase& c = GetParam();
    TimeLineElement element;
    element.selected = c.selected;
    element.Seek(ScaledTime(c.offsetScale, c.offset), c.origin, c.sign);
    EXPECT_EQ(element.current.Scale(), 600u);
    EXPECT_EQ(element.current.Count(), c.expected);
}

// From the start, an offset in another scale is converted: 1500 at scale 1000 is 1.5 seconds, or
// 900 at 600. From the current position such an offset is ignored. Going back 4000 from 3000 would
// fall below zero, so the position stays put, while going past the end stops at 6000. With a
// selection of 600..1200, a target of 3100 becomes 1200 and a target of 0 becomes 600.
INSTANTIATE_TEST_SUITE_P(
    Origins, DisplayElementSeekTest,
    testing::Values(SeekCase{"FromStart", 600, 900, 0, 0, false, 900},
                    SeekCase{"FromStartConvertsMilliseconds", 1000, 1500, 0, 0, false, 900},
                    SeekCase{"FromStartBackwardIsTheStart", 600, 900, 0, 1, false, 0},
                    SeekCase{"FromCurrentForward", 600, 100, 1, 0, false, 3100},
                    SeekCase{"FromCurrentBackward", 600, 100, 1, 1, false, 2900},
                    SeekCase{"ForeignScaleIsIgnored", 1000, 100, 1, 0, false, 3000},
                    SeekCase{"BelowZeroStaysPut", 600, 4000, 1, 1, false, 3000},
                    SeekCase{"PastTheEndClamps", 600, 9000, 1, 0, false, 6000},
                    SeekCase{"FromEndForwardIsTheEnd", 600, 100, 2, 0, false, 6000},
                    SeekCase{"FromEndBackward", 600, 100, 2, 1, false, 5900},
                    SeekCase{"UnknownOriginIsTheStart", 600, 100, 7, 0, false, 0},
                    SeekCase{"SelectionClampsHigh", 600, 100, 1, 0, true, 1200},
                    SeekCase{"SelectionClampsLow", 600, 0, 0, 0, true, 600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayElementTest, GoToStartAndEndFollowTheSelection)
{
    TimeLineElement element;
    element.GoToEnd();
    EXPECT_EQ(element.current.Count(), 6000u);
    element.GoToStart();
    EXPECT_EQ(element.current.Count(), 0u);
    // From here the ends of the selection, 600 and 1200, replace the ends of the whole time line,
    // 0 and 6000.
    element.selected = true;
    element.GoToEnd();
    EXPECT_EQ(element.current.Count(), 1200u);
    element.GoToStart();
    EXPECT_EQ(element.current.Count(), 600u);
}

TEST(FramedElementTest, DirtyAreaIsOneGrowingRectangle)
{
    PlainFramed element;
    EXPECT_TRUE(element.TracksDirtyArea());
    EXPECT_EQ(element.UpdateKind(), 2);
    RegionHolder holder;
    EXPECT_FALSE(element.AddDirtyArea(holder));

    element.InvalidateRect(Rect(10, 10, 20, 20));
    // The two areas do not touch, yet one rectangle covers both, including the gap between 20 and
    // 30 that was never invalidated.
    element.InvalidateRect(Rect(30, 30, 40, 40));
    // Joining the edges of this empty rectangle would stretch the area to (10, 0, 50, 90), so it
    // has to be dropped before the union.
    element.InvalidateRect(Rect(50, 0, 50, 90));  // right == left: nothing
    EXPECT_EQ(element.DirtyRect(), Rect(10, 10, 40, 40));
    EXPECT_TRUE(element.AddDirtyArea(holder));
    EXPECT_EQ(holder.GetBounds(), Rect(10, 10, 40, 40));

    element.ClearDirty();
    EXPECT_FALSE(element.IsDirty());
    EXPECT_TRUE(element.DirtyRegion().IsEmpty());

    // Invalidate covers the draw bounds: the bounds moved to the origin.
    element.Invalidate();
    EXPECT_EQ(element.DirtyRect(), Rect(0, 0, 100, 50));
}

}  // namespace
