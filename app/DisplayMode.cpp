// The display mode the game takes at start-up, from the player's two display
// preferences, and where the 640 by 480 game picture lies on the screen.
#include "app/Application.h"
#include "core/MessageBox.h"
#include "host/Host.h"
#include "host/Machine.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "screens/GameMessages.h"
#include "screens/MessageNumbers.h"

namespace {

constexpr int32_t kLowDepth = 16;
constexpr int32_t kHighDepth = 32;

}  // namespace

bool Application::SetUpDisplayMode() {
    const kestro::host::ScreenControl& screen = fHost.GetMachine().Screen();
    const Size game(static_cast<int32_t>(kGameWidth), static_cast<int32_t>(kGameHeight));
    const Size current(screen.Width(), screen.Height());
    // The depth as the display has it now, not as an earlier read kept it.
    ::Screen::ForgetDepth();
    const int32_t currentDepth = fScreen.GetDepth();
    const char resolution = fPreferences->AutoSetResolution();
    const char depthChoice = fPreferences->AutoSetDepth();

    bool askSize = false;
    bool forceSize = false;
    if (resolution == 'A') askSize = current.width != game.width || current.height != game.height;
    if (resolution == 'Y') forceSize = true;
    bool askDepth = false;
    bool setDepth = false;
    if (depthChoice == 'A') askDepth = currentDepth == kHighDepth;
    if (depthChoice == 'H' || depthChoice == 'L') setDepth = true;
    const int32_t wantedDepth = depthChoice == 'H' ? kHighDepth : kLowDepth;

    bool switchSize = forceSize;
    bool switchDepth = setDepth;
    if (askSize || askDepth) {
        const uint32_t question = askSize && askDepth ? kAskBothMessage : askSize ? kAskSizeMessage : kAskDepthMessage;
        const bool yes = AskGameQuestion(GameMessageText(Strings(), question));
        switchSize = forceSize || (askSize && yes);
        switchDepth = setDepth || (askDepth && yes);
    }
    // The restore flag: with the size left to the player, the display walks
    // down the depths before it tries the fallback size.
    const int32_t restore = forceSize ? 0 : 1;
    if (askSize || askDepth || forceSize || setDepth) {
        fScreen.SetDisplayMode(switchSize ? game : current, switchDepth ? wantedDepth : currentDepth, game, kLowDepth,
                               restore, ::Screen::kFullScreen);
    } else {
        // Nothing to switch: the desktop keeps its mode.
        fScreen.SetDisplayMode(current, currentDepth, game, kLowDepth, 0, ::Screen::kKeepDesktop);
    }

    const int32_t width = screen.Width();
    const int32_t height = screen.Height();
    if (MainWindow() != nullptr) MainWindow()->MoveTo(Rect(0, 0, width, height), true);
    fScreenOriginX = width > game.width ? static_cast<uint32_t>(width - game.width) >> 1 : 0;
    fScreenOriginY = height > game.height ? static_cast<uint32_t>(height - game.height) >> 1 : 0;
    // The one place the origin is applied: where the frame reaches the screen.
    fHost.GetDisplay().PlaceFrame(kestro::host::FramePlacement{width, height, static_cast<int32_t>(fScreenOriginX),
                                                               static_cast<int32_t>(fScreenOriginY)});

    ::Screen::ForgetDepth();
    const int32_t depth = fScreen.GetDepth();
    if (depth != 16 && depth != 24 && depth != 32) {
        ShowNumberedMessage(Strings(), kBadDepthMessage, MB_OK);
        return false;
    }
    if (width < game.width && height < game.height) {
        ShowNumberedMessage(Strings(), kTooSmallMessage, MB_OK);
        return false;
    }
    return true;
}
