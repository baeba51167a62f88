// The positional sound: the volume by distance at the table's edges, scaled
// by the player's volume for the sound's kind, the balance by the listener's
// facing (with a cosine that rounds past 1), the facing a side link gives,
// and what happens without 3D sound or without a view point.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/DefaultPreferences.h"
#include "content/AssetFormat.h"
#include "content/IdListClasses.h"
#include "content/KVNav.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "media/ShapeElement.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/Kind3Object.h"
#include "runtime/Kind4Object.h"
#include "runtime/PositionalSound.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using runtime_fixtures::RuntimeWorld;

// An element that keeps the last volume and balance it was given.
class SoundRecorder : public ShapeElement {
public:
    bool SetVolume(const SoundVolume& volume) override
    {
        fVolume = volume.Level();
        return true;
    }
    bool SetSoundBalance(const SoundBalance& balance) override
    {
        fBalance = balance.Get();
        return true;
    }
    std::optional<int32_t> fVolume;
    std::optional<int32_t> fBalance;
};

class SoundPreferences : public DefaultPreferences {
public:
    bool ThreeDSoundOn() const override { return fThreeD; }
    SoundVolume EffectVolume() const override { return SoundVolume(fEffect); }
    SoundVolume MusicVolume() const override { return SoundVolume(fMusic); }
    SoundVolume DialogVolume() const override { return SoundVolume(fDialog); }
    bool fThreeD = true;
    int32_t fEffect = 100;
    int32_t fMusic = 100;
    int32_t fDialog = 100;
};

// A listener at (100, 100) in a view with no neighbours; the facing is set
// by each test and put back afterwards.
class PositionalSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        fWorld.fContext.fPreferences = &fPreferences;
        fPlace->SetPosition(Point(100, 100));
        PositionalFacing() = Point();
    }
    void TearDown() override { PositionalFacing() = Point(); }

    void Listen()
    {
        fWorld.fTable.Add(new Kind3Object(fPlace.Get()));
        fWorld.fTable.Add(new Kind4Object(fView.Get(), nullptr, Rect(), Point()));
    }

    RuntimeWorld fWorld;
    SoundPreferences fPreferences;
    ObjectRef<KVViewPoint> fPlace{new KVViewPoint(), kAdoptRef};
    ObjectRef<KVView> fView{new KVView(), kAdoptRef};
    SoundRecorder fElement;
};

struct DistanceCase {
    double distance;
    int32_t volume;
};

TEST(PositionalVolumeTest, FallsByTheTableFromFullToFaint)
{
    const std::vector<DistanceCase> cases = {{0, 100},  {2.99, 100}, {3, 90},  {5, 90},   {5.01, 85}, {12, 55},
                                             {19.5, 15}, {20, 15},   {21, 10}, {21.5, 5}, {500, 5}};
    for (const DistanceCase& c : cases) EXPECT_EQ(PositionalVolume(c.distance), c.volume) << c.distance;
}

// A sound at an offset from the listener facing along facing; the volume
// and the balance (none when it keeps the one it had).
struct SoundCase {
    const char* name;
    Point offset;
    Point facing;
    uint32_t format;
    int32_t effect;
    int32_t dialog;
    int32_t music;
    int32_t volume;
    std::optional<int32_t> balance;
};

class PositionalSoundCaseTest : public PositionalSoundTest, public testing::WithParamInterface<SoundCase> {};

TEST_P(PositionalSoundCaseTest, SetsTheVolumeAndTheBalance)
{
    const SoundCase& c = GetParam();
    fPreferences.fEffect = c.effect;
    fPreferences.fDialog = c.dialog;
    fPreferences.fMusic = c.music;
    PositionalFacing() = c.facing;
    Listen();
    ApplyPositionalSoundAt(Point(100 + c.offset.x, 100 + c.offset.y), c.format, &fElement, 0);
    EXPECT_EQ(fElement.fVolume, c.volume);
    EXPECT_EQ(fElement.fBalance, c.balance);
}

constexpr uint32_t kAudio = AssetFormat::kQuickTimeAudio;
constexpr uint32_t kDialog = AssetFormat::kQuickTimeDialog;
constexpr uint32_t kMusic = AssetFormat::kQuickTimeMusic;
constexpr uint32_t kWave = AssetFormat::kWav;

INSTANTIATE_TEST_SUITE_P(
    PositionalSound, PositionalSoundCaseTest,
    testing::Values(
        // Facing towards smaller vertical coordinates, a sound at larger
        // horizontal ones turns the cross product positive: the negative side.
        SoundCase{"NegativeSide", Point(4, 0), Point(0, -10), kAudio, 100, 100, 100, 90, -85},
        SoundCase{"PositiveSide", Point(-4, 0), Point(0, -10), kAudio, 100, 100, 100, 90, 85},
        SoundCase{"StraightAhead", Point(0, -4), Point(0, -10), kAudio, 100, 100, 100, 90, 0},
        SoundCase{"StraightBehind", Point(0, 4), Point(0, -10), kAudio, 100, 100, 100, 90, 0},
        // Halfway to the side: 45 degrees gives half the reach.
        SoundCase{"HalfwayToTheSide", Point(3, -3), Point(0, -10), kAudio, 100, 100, 100, 90, -42},
        // The cosine of two parallel vectors rounds past 1 (and past -1).
        SoundCase{"AheadAlongARoundingFacing", Point(1, 5), Point(1, 5), kAudio, 100, 100, 100, 85, 0},
        SoundCase{"BehindAlongARoundingFacing", Point(-1, -5), Point(1, 5), kAudio, 100, 100, 100, 85, 0},
        SoundCase{"DialogAtHalf", Point(4, 0), Point(0, -10), kDialog, 100, 50, 100, 45, -85},
        SoundCase{"MusicAtHalf", Point(4, 0), Point(0, -10), kMusic, 100, 100, 50, 45, -85},
        SoundCase{"EffectAtHalf", Point(4, 0), Point(0, -10), kAudio, 50, 100, 100, 45, -85},
        SoundCase{"OtherFormatsKeepTheDistanceVolume", Point(4, 0), Point(0, -10), kWave, 10, 10, 10, 90, -85},
        // 15 * 0.5 is 7.5: 7, too quiet for the balance to change.
        SoundCase{"QuietKeepsItsBalance", Point(0, 20), Point(0, -10), kAudio, 50, 100, 100, 7, std::nullopt},
        SoundCase{"AtTwentyOneTenKeepsItsBalance", Point(21, 0), Point(0, -10), kAudio, 100, 100, 100, 10,
                  std::nullopt},
        SoundCase{"NoFacingYet", Point(4, 0), Point(0, 0), kAudio, 100, 100, 100, 90, std::nullopt},
        SoundCase{"AtTheListener", Point(0, 0), Point(0, -10), kAudio, 100, 100, 100, 100, std::nullopt}),
    [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

TEST_F(PositionalSoundTest, WithThreeDSoundOffNothingChangesEvenWhenForced)
{
    fPreferences.fThreeD = false;
    Listen();
    ApplyPositionalSoundAt(Point(150, 100), kAudio, &fElement, 1);
    EXPECT_EQ(fElement.fVolume, std::nullopt);
    EXPECT_EQ(fElement.fBalance, std::nullopt);
}

// Without a view point (or a view) only a forced call acts: it silences.
TEST_F(PositionalSoundTest, WithoutAViewPointOnlyAForcedCallSilences)
{
    fWorld.fTable.Add(new Kind4Object(fView.Get(), nullptr, Rect(), Point()));
    ApplyPositionalSoundAt(Point(101, 100), kAudio, &fElement, 0);
    EXPECT_EQ(fElement.fVolume, std::nullopt);
    ApplyPositionalSoundAt(Point(101, 100), kAudio, &fElement, 1);
    EXPECT_EQ(fElement.fVolume, 0);
    EXPECT_EQ(fElement.fBalance, std::nullopt);
}

TEST_F(PositionalSoundTest, WithoutAViewOnlyAForcedCallSilences)
{
    fWorld.fTable.Add(new Kind3Object(fPlace.Get()));
    ApplyPositionalSoundAt(Point(101, 100), kAudio, &fElement, 0);
    EXPECT_EQ(fElement.fVolume, std::nullopt);
    ApplyPositionalSoundAt(Point(101, 100), kAudio, &fElement, 1);
    EXPECT_EQ(fElement.fVolume, 0);
}

// A player that holds no media changes nothing, even when forced.
TEST_F(PositionalSoundTest, APlayerWithoutMediaChangesNothing)
{
    Listen();
    AssetPlayerObject player(nullptr, nullptr, 0, 1, Point(101, 100));
    ApplyPositionalSound(&player, &fElement, 1);
    ApplyPositionalSound(nullptr, &fElement, 1);
    EXPECT_EQ(fElement.fVolume, std::nullopt);
}

// A view whose one link turns to the left or the right; the view it turns to
// leads forward to the neighbour's place, at an offset from the listener. A
// sound at an offset gets the balance, negative on the left.
struct SideLinkCase {
    const char* name;
    uint32_t link;
    Point neighbour;
    Point sound;
    int32_t balance;
};

class SideLinkFacingTest : public WorldFixture, public testing::WithParamInterface<SideLinkCase> {
protected:
    SideLinkFacingTest()
    {
        fWorld.fContext.fPreferences = &fPreferences;
        PositionalFacing() = Point();
    }
    ~SideLinkFacingTest() override { PositionalFacing() = Point(); }

    // A stored view whose one link, by hotspot, leads to destination.
    ObjectRef<KVView> ViewWithLink(uint32_t hotspot, const KVView& destination)
    {
        ObjectRef<KVNav> link = Add(new KVNav());
        link->SetHotSpotId(hotspot);
        link->SetDestViewId(static_cast<uint32_t>(destination.fID));
        ObjectRef<KVNav_List> links = Add(new KVNav_List());
        links->Items().Add(*link.Get());
        ObjectRef<KVView> view = Add(new KVView());
        view->SetNavListId(static_cast<uint32_t>(links->fID));
        return view;
    }

    RuntimeWorld fWorld;
    SoundPreferences fPreferences;
};

TEST_P(SideLinkFacingTest, ASoundBesideTheListenerGetsTheBalanceOfItsSide)
{
    const SideLinkCase& c = GetParam();
    constexpr uint32_t kForwardLink = 286;
    const Point listener(100, 100);
    ObjectRef<KVViewPoint> here = Add(new KVViewPoint());
    here->SetPosition(listener);
    ObjectRef<KVViewPoint> there = Add(new KVViewPoint());
    there->SetPosition(Point(listener.x + c.neighbour.x, listener.y + c.neighbour.y));
    ObjectRef<KVView> ahead = Add(new KVView());
    ahead->SetViewPoint(there.Get());
    ObjectRef<KVView> turned = ViewWithLink(kForwardLink, *ahead.Get());
    ObjectRef<KVView> view = ViewWithLink(c.link, *turned.Get());
    fWorld.fTable.Add(new Kind3Object(here.Get()));
    fWorld.fTable.Add(new Kind4Object(view.Get(), nullptr, Rect(), Point()));

    SoundRecorder element;
    ApplyPositionalSoundAt(Point(listener.x + c.sound.x, listener.y + c.sound.y), AssetFormat::kQuickTimeAudio,
                           &element, 0);
    EXPECT_EQ(element.fVolume, 85);
    EXPECT_EQ(element.fBalance, c.balance);
}

constexpr uint32_t kLeftLink = 284;
constexpr uint32_t kRightLink = 285;

INSTANTIATE_TEST_SUITE_P(
    PositionalSound, SideLinkFacingTest,
    testing::Values(SideLinkCase{"LeftLinkSoundAtTheNeighbour", kLeftLink, Point(-6, 0), Point(-6, 0), -85},
                    SideLinkCase{"LeftLinkSoundOppositeTheNeighbour", kLeftLink, Point(-6, 0), Point(6, 0), 85},
                    SideLinkCase{"LeftLinkTurnedSoundAtTheNeighbour", kLeftLink, Point(0, 6), Point(0, 6), -85},
                    SideLinkCase{"RightLinkSoundAtTheNeighbour", kRightLink, Point(6, 0), Point(6, 0), 85},
                    SideLinkCase{"RightLinkSoundOppositeTheNeighbour", kRightLink, Point(6, 0), Point(-6, 0), -85},
                    SideLinkCase{"RightLinkTurnedSoundAtTheNeighbour", kRightLink, Point(0, -6), Point(0, -6), 85}),
    [](const testing::TestParamInfo<SideLinkCase>& info) { return std::string(info.param.name); });

}  // namespace
