// The preferences taking effect on the running game: the game volume as the
// level of the whole mix, the text smoothing of our renderer, and the
// inventory panel shown or hidden by its presentation code.

#include <gtest/gtest.h>

#include <vector>

#include "app/DefaultPreferences.h"
#include "host/gdi/DeviceContext.h"
#include "host/headless/ClockAudioSink.h"
#include "host/headless/ManualClock.h"
#include "platform/QuickTimeMovies.h"
#include "runtime/GadgetServices.h"
#include "runtime/PreferenceEffects.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using runtime_fixtures::RuntimeWorld;

struct WaveOutCase {
    // The level is the volume's share of 65535 with the fraction dropped: 50 gives 32767.5 and so
    // 32767, and 1 gives 655.35 and so 655.
    int32_t gameVolume;
    uint16_t level;
};

class WaveOutVolumeTest : public testing::TestWithParam<WaveOutCase> {};

TEST_P(WaveOutVolumeTest, TheGameVolumeIsTheLevelOfTheWholeMix) {
    kestro::host::ManualClock clock;
    kestro::host::ClockAudioSink sink(clock);
    // The mixer in use is shared by the whole process and the sink is a local, so the previous
    // mixer goes back before the sink is destroyed.
    kestro::host::AudioMixer* const previous = UseMovieAudio(&sink);
    DefaultPreferences preferences;
    preferences.SetGameVolume(SoundVolume(GetParam().gameVolume));
    ApplyVolumes(preferences);
    UseMovieAudio(previous);
    EXPECT_EQ(sink.MasterLevel(), GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Volumes, WaveOutVolumeTest,
                         testing::Values(WaveOutCase{50, 32767}, WaveOutCase{100, 65535}, WaveOutCase{1, 655},
                                         WaveOutCase{0, 0}));

TEST(TextSmoothingTest, TheSmoothTextPreferenceSwitchesOurRenderersSmoothing) {
    RuntimeWorld world;
    DefaultPreferences preferences;
    // Smoothing is read without a device context at hand, so it outlasts the test. Going from off
    // to on proves that both values are carried over, whatever an earlier test left.
    for (const bool on : {false, true}) {
        preferences.SetSmoothText(on);
        ApplyPreferences(preferences, world.fQueue);
        EXPECT_EQ(kestro::host::DeviceContext::TextSmoothing(), on);
    }
}

class RecordingHeldObjects : public GadgetServices {
public:
    void ShowHeldObjects(RuntimeObject&, bool shown, EventQueue&) override { fShown.push_back(shown); }
    std::vector<bool> fShown;
};

struct InventoryCase {
    char code;
    // 0 is hidden and 1 is shown: code V posts an event only from 0, code H only from 1.
    int32_t state;           // the panel's before
    size_t posted;           // show or hide events
    std::vector<bool> held;  // what the held objects were told
};

class InventoryPresentationTest : public testing::TestWithParam<InventoryCase> {};

TEST_P(InventoryPresentationTest, ThePanelFollowsTheInventoryCode) {
    const InventoryCase& c = GetParam();
    RuntimeWorld world;
    RecordingHeldObjects services;
    GadgetServices* const previous = InstallGadgetServices(&services);
    RuntimeObject* const panel = world.Live(kLowerGadgetPanelKind, 1);
    panel->SetState(c.state);
    DefaultPreferences preferences;
    preferences.SetInventory(c.code);
    // Only the difference is compared, so events queued while the panel was being set up do not
    // count.
    const size_t before = world.fQueue.Count();
    ApplyInventoryPresentation(preferences, world.fQueue);
    EXPECT_EQ(world.fQueue.Count() - before, c.posted);
    EXPECT_EQ(services.fShown, c.held);
    InstallGadgetServices(previous);
}

// With V the held objects are told to show even when the panel is already shown and nothing is
// posted; with H they are told nothing. A code of 0 hides a shown panel just as H does.
INSTANTIATE_TEST_SUITE_P(Codes, InventoryPresentationTest,
                         testing::Values(InventoryCase{'V', 0, 1, {true}}, InventoryCase{'V', 1, 0, {true}},
                                         InventoryCase{'H', 1, 1, {}}, InventoryCase{'H', 0, 0, {}},
                                         InventoryCase{0, 1, 1, {}}));

// Without a panel in the world even V, which would show a hidden one, leaves the queue empty.
TEST(InventoryPresentationWithoutPanelTest, NothingIsPosted) {
    RuntimeWorld world;
    DefaultPreferences preferences;
    preferences.SetInventory('V');
    ApplyInventoryPresentation(preferences, world.fQueue);
    EXPECT_EQ(world.fQueue.Count(), 0u);
}

}  // namespace
