// Leaving the options screen for the main menu: the depth advice by the
// depth preference and the display's depth, the preferences saved, the click
// sound let go and a new main menu posted.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/DefaultPreferences.h"
#include "media/FillElement.h"
#include "runtime/CalloutServices.h"
#include "runtime/GameControl.h"
#include "runtime/PreferenceCallouts.h"
#include "tests/platform/PlatformTestHost.h"
#include "tests/runtime/RecordingSession.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using game_control_fixtures::RecordingSession;
using runtime_fixtures::RuntimeWorld;

// Replaces the save of DefaultPreferences with a counter that reports success, so a test can tell
// how often the preferences were saved.
class SaveCountingPreferences : public DefaultPreferences {
public:
    bool SavePreferences() override {
        ++fSaves;
        return true;
    }
    int fSaves = 0;
};

struct DepthAdviceCase {
    char preference;
    int32_t displayBits;
    bool advised;
};

class ReturnMainMenuTest : public testing::TestWithParam<DepthAdviceCase> {
protected:
    // The context gets the counting preferences, and the recording session is installed while the
    // one before it is kept for the destructor to put back.
    ReturnMainMenuTest() {
        fWorld.fContext.fPreferences = &fPreferences;
        fPrevious = InstallGameSession(&fSession);
        CalloutServices services;
        // The menu is made but not activated here: it reaches the table once ReturnMainMenu has
        // posted it and the queue is pumped.
        services.fMakeMainMenu = [this]() -> RuntimeObject* {
            ++fMenusMade;
            return fWorld.Make(kMainMenuKind, 0);
        };
        fServices = std::make_unique<CalloutServicesScope>(services);
    }
    // The services go first because their lambda uses fWorld. The click sound is held outside the
    // fixture, so it is released here too in case a test stops before ReturnMainMenu has let it
    // go.
    ~ReturnMainMenuTest() override {
        fServices.reset();
        InstallGameSession(fPrevious);
        ReleaseOptionsClickSound();
    }

    static constexpr int32_t kMainMenuKind = 25;
    PlatformTestHost fHost;
    RuntimeWorld fWorld;
    SaveCountingPreferences fPreferences;
    RecordingSession fSession;
    GameSession* fPrevious = nullptr;
    std::unique_ptr<CalloutServicesScope> fServices;
    int fMenusMade = 0;
};

TEST_P(ReturnMainMenuTest, AdvisesOnADepthThatDoesNotSuitThenSavesAndPostsTheMenu) {
    const DepthAdviceCase& c = GetParam();
    fPreferences.SetAutoSetDepth(c.preference);
    fSession.fDepth = c.displayBits;
    SetOptionsClickSound(std::make_unique<FillElement>());
    ReturnMainMenu(fWorld.fQueue);
    EXPECT_EQ(OptionsClickSound(), nullptr);
    // The whole list is compared, so a second or different message fails as well: 'H' at 24 bits
    // expects exactly one advice, 'L' at 16 bits an empty list.
    EXPECT_EQ(fSession.fTold, c.advised ? std::vector<uint32_t>{kDepthAdviceMessage} : std::vector<uint32_t>{});
    EXPECT_EQ(fPreferences.fSaves, 1);
    EXPECT_EQ(fMenusMade, 1);
    // Until the pump the new menu is just the target of a queued event; delivering its activation
    // is what enters it in the table.
    fWorld.Pump();
    EXPECT_NE(fWorld.fTable.FirstOfKind(kMainMenuKind), nullptr);
}

// 'H' is advised at 16 and 24 bits but not at 32, and 'L' at 24 and 32 but not at 16. 'N', 'A' and
// an unset preference of 0 bring no advice at the depths tried here.
INSTANTIATE_TEST_SUITE_P(Depths, ReturnMainMenuTest,
                         testing::Values(DepthAdviceCase{'H', 16, true}, DepthAdviceCase{'H', 24, true},
                                         DepthAdviceCase{'H', 32, false}, DepthAdviceCase{'L', 16, false},
                                         DepthAdviceCase{'L', 24, true}, DepthAdviceCase{'L', 32, true},
                                         DepthAdviceCase{'N', 16, false}, DepthAdviceCase{'A', 24, false},
                                         DepthAdviceCase{0, 16, false}));

}  // namespace
