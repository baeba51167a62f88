// The first run's question as the program shows it: its caption, explanation
// and button texts come from the game's message library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DefaultPreferences.h"
#include "runtime/GameConfiguration.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

class GameConfigurationTextsTest : public AppFixture {};

TEST_F(GameConfigurationTextsTest, TheQuestionShowsTheLibrarysTextsAndItsButtonsPickThePresets) {
    Install();
    Start();
    // The texts are loaded from Strings(), so start-up has to get as far as the string library
    // first.
    ASSERT_TRUE(StartUntil("OpenStringLibrary"));
    const GameConfigurationTexts texts = LoadGameConfigurationTexts(fApplication->Strings());
    const struct {
        std::optional<size_t> answer;
        // The answer is the index of the button picked: 0, the quality button, must give depth
        // 'H', and 1, the performance button, 'L'.
        char depth;
    } cases[] = {{0, 'H'}, {1, 'L'}};
    for (const auto& c : cases) {
        // Queued before the dialog runs, since its choice is already in the preferences when the
        // call returns. Each round has new preferences, so no depth carries over from the one
        // before.
        fHost->Answers().QueueChoice(c.answer);
        DefaultPreferences preferences;
        GameConfigurationDialog(preferences, Application::kEnglish, texts);
        ASSERT_FALSE(fHost->Answers().ChoiceLog().empty());
        const auto& shown = fHost->Answers().ChoiceLog().back();
        EXPECT_EQ(shown.caption, "Game Configuration");
        EXPECT_NE(shown.text.find("Best Quality"), std::string::npos);
        EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Best &Quality", "Best &Performance"}));
        EXPECT_EQ(preferences.AutoSetDepth(), c.depth);
    }
    Finish();
}

}  // namespace
