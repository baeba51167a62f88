// The game's own modal question and its loop over the window system.
#include "screens/ChoiceBox.h"

#include <algorithm>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "host/WindowMessages.h"
#include "host/VirtualKeys.h"
#include "host/WindowSystem.h"
#include "media/AssetPlaying.h"
#include "media/FillElement.h"
#include "platform/Window.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/RuntimeContext.h"
#include "screens/ScreenManager.h"

namespace {

namespace wm = kestro::host::wm;

constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
const Rect kFullScreen(0, 0, kScreenWidth, kScreenHeight);

// The text's colour and font.
constexpr uint32_t kChoiceTextColour = 18;
constexpr int32_t kChoiceFontSize = 15;

// Where a side of the box starts so that it stands centred; never left of
// or above the screen's corner.
int32_t CentredStart(int32_t screen, int32_t size) { return std::max(0, (screen - size) / 2); }

ScreenManager* ChoiceScreen() { return CurrentRuntimeContext().fScreenManager; }

}  // namespace

ChoiceBox::ChoiceBox(const String& message, ChoiceBoxMedia media) : fMedia(std::move(media)), fMessage(message) {
    fFont.SetKind(Font::kCourierNewKind, kChoiceFontSize, true, false, 0);
    Color::FromStandardIndex(fTextColor, kChoiceTextColour);
    // Comes last because it calls fMedia.fPicture. Without a picture fBackground stays null, which
    // Run takes as the sign to answer at once.
    LoadBackground();
}

DisplayElement* ChoiceBox::FrameElement() { return fFrame.get(); }

ChoiceBox::~ChoiceBox() {
    // The screen manager reaches the box's elements through ChoiceBoxParts, so a box still marked
    // as shown is taken off before those elements are destroyed.
    if (fShown != 0) {
        if (ScreenManager* const screen = ChoiceScreen()) screen->ShowChoiceBox(*this, 0);
    }
}

ChoiceBoxMedia ChoiceBox::DefaultMedia() {
    ChoiceBoxMedia media;
    // The caller owns the element returned: LoadBackground and LayOutButtons put it straight into
    // a unique_ptr. Null means no picture, and both accept it.
    media.fPicture = [](int32_t assetId) -> DisplayElement* {
        const RuntimeContext& context = CurrentRuntimeContext();
        if (assetId == 0 || context.fMediaSettings == nullptr || context.fAssetPlayers == nullptr) return nullptr;
        const ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
        if (asset.Get() == nullptr) return nullptr;
        return PlayAssetSimple(*context.fMediaSettings, *context.fAssetPlayers, asset.Get(), false);
    };
    media.fPlaySequence = PlayInterfaceSequence;
    // Set only when the runtime has a modal wait now; left empty, it sends WaitForClick to the
    // window system's wait. The lambda looks the wait up again at each call and answers true if it
    // has gone since, so that this does not count as the end of input.
    if (CurrentRuntimeContext().fModalWait) {
        media.fWait = [](uint32_t milliseconds) {
            const auto& wait = CurrentRuntimeContext().fModalWait;
            return !wait || wait(milliseconds);
        };
    }
    return media;
}

int32_t ChoiceBox::ButtonAssetId(int32_t code) {
    static constexpr std::array<int32_t, 5> kPictures{72700, 72698, 72702, 72696, 72704};
    // The code is the index: 0 gives 72700 and 4 gives 72704. kNoChoice is 5, just past the table,
    // so it gives 0 and no button.
    return code >= 0 && code < static_cast<int32_t>(kPictures.size()) ? kPictures[static_cast<size_t>(code)] : 0;
}

int32_t ChoiceBox::ButtonOffset(int32_t index, int32_t count) {
    // One row for each button count. Neighbours stand 92 apart and each row is centred on 134: two
    // buttons at 88 and 180, three at 42, 134 and 226.
    static constexpr int32_t kOffsets[3][3] = {{134, 0, 0}, {88, 180, 0}, {42, 134, 226}};
    if (count < 1 || count > 3 || index < 0 || index >= count) return 0;
    return kOffsets[count - 1][index];
}

void ChoiceBox::LoadBackground() {
    if (!fMedia.fPicture) return;
    fBackground.reset(fMedia.fPicture(kBackgroundAssetId));
    if (fBackground == nullptr) return;
    const Rect frame = fBackground->GetBounds();
    // The frame layer shows a still copy of the background.
    fFrame = std::make_unique<FillElement>();
    fBackground->RenderInto(fFrame.get(), ScaledTime(1000, 0));
    // A background of 320 by 200 puts the box at (160, 140). Text and buttons are placed from this
    // point, so it must be set before Run lays them out.
    fBoxPosition = Point(CentredStart(kScreenWidth, frame.Width()), CentredStart(kScreenHeight, frame.Height()));
}

// Needs a background, which Run has checked before calling.
void ChoiceBox::PrepareText() {
    fText.SetColor(fTextColor);
    fText.SetTextFontAndWidth(fMessage, kTextWidth, fFont);
    const Rect background = fBackground->GetBounds();
    // Measured only after the text, font and width are set, since the centring below depends on
    // the resulting size.
    const Rect text = fText.Frame();
    // Centred across the background, and down within the text band plus 10. With the box at y 140,
    // a text 25 high starts at 140 + 30 + 10 = 180; one 105 high starts at 140, level with the top
    // of the box.
    fTextPosition = Point(fBoxPosition.x + (background.Width() - text.Width()) / 2,
                          fBoxPosition.y + (kTextHeight - text.Height()) / 2 + 10);
}

void ChoiceBox::LayOutButtons(const std::array<int32_t, 3>& codes, int32_t count) {
    for (int32_t index = 0; index < 3; ++index) {
        const size_t at = static_cast<size_t>(index);
        // All three slots are cleared first, so a second Run with fewer buttons keeps no picture
        // or clickable area from the one before.
        fButtons[at].reset();
        fButtonAreas[at] = Rect();
        if (index >= count || !fMedia.fPicture) continue;
        const int32_t assetId = ButtonAssetId(codes[at]);
        if (assetId != 0) fButtons[at].reset(fMedia.fPicture(assetId));
        // With the box at (160, 140), two buttons stand at (248, 235) and (340, 235).
        fButtonPositions[at] = Point(fBoxPosition.x + ButtonOffset(index, count), fBoxPosition.y + kButtonTop);
        // A button without a picture keeps its empty area, which ButtonAt passes over, so it
        // cannot be clicked.
        if (fButtons[at] == nullptr) continue;
        const Rect frame = fButtons[at]->GetBounds();
        fButtonAreas[at] = Rect(fButtonPositions[at].x, fButtonPositions[at].y,
                                fButtonPositions[at].x + frame.Width(), fButtonPositions[at].y + frame.Height());
    }
}

int32_t ChoiceBox::ButtonAt(const Point& point) const {
    for (int32_t index = 0; index < 3; ++index) {
        const Rect& area = fButtonAreas[static_cast<size_t>(index)];
        if (!area.IsEmpty() && area.Contains(point)) return index;
    }
    return -1;
}

int32_t ChoiceBox::Run(int32_t a, int32_t b, int32_t c) {
    if (fBackground == nullptr) return kNoChoice;
    // The first kNoChoice ends the list: Run(0, 1, kNoChoice) has two buttons, and when b is
    // kNoChoice, c is not looked at.
    const int32_t count = b == kNoChoice ? 1 : c == kNoChoice ? 2 : 3;
    const std::array<int32_t, 3> codes{a, b, c};
    PrepareText();
    LayOutButtons(codes, count);
    // Only the first button is required. A later one without a picture still counts, so Escape can
    // answer it.
    if (fButtons[0] == nullptr) return kNoChoice;
    ScreenManager* const screen = ChoiceScreen();
    // Text and buttons are laid out before this, because the screen manager takes the elements and
    // their places from the box.
    if (screen != nullptr) screen->ShowChoiceBox(*this, 1);
    fWasShown = true;
    if (fBackground->HasTimeLine()) {
        fBackground->GoToStart();
        fBackground->Play(1);
    }
    const int32_t chosen = WaitForClick(count);
    // Return and Escape come back as an index too and play the same sound as a click; a quit gives
    // -1 and plays none.
    if (chosen >= 0 && fMedia.fPlaySequence) fMedia.fPlaySequence(kClickSequenceId);
    if (screen != nullptr) {
        screen->ShowChoiceBox(*this, 0);
        screen->RedrawAll();
    }
    // Turns the index into the caller's code: after Run(3, 4, kNoChoice), Escape gives index 1 and
    // so the answer 4.
    return chosen >= 0 ? codes[static_cast<size_t>(chosen)] : kNoChoice;
}

int32_t ChoiceBox::TakeAnswerKey(int32_t count) {
    kestro::host::WindowSystem* const system = WindowSystemInUse();
    kestro::host::QueuedMessage message;
    // Only looks, without removing, so that a key press the box does not answer stays in the
    // queue.
    if (system == nullptr || !system->PeekMessage(message, false, wm::kKeyDown, wm::kKeyDown)) return -1;
    // A quit message can come through a filter, as WaitForClick also allows for, so the message is
    // checked before its key is read.
    if (message.message != wm::kKeyDown) return -1;
    const int32_t answer = message.wParam == kestro::host::vk::kReturn   ? 0
                           : message.wParam == kestro::host::vk::kEscape ? count - 1
                                                                         : -1;
    // The answering key press is now taken out, so the game does not see it after the box has
    // gone.
    if (answer >= 0) system->PeekMessage(message, true, wm::kKeyDown, wm::kKeyDown);
    return answer;
}

int32_t ChoiceBox::WaitForClick(int32_t count) {
    kestro::host::WindowSystem* const system = WindowSystemInUse();
    if (system == nullptr) return -1;
    for (;;) {
        kestro::host::QueuedMessage message;
        if (const int32_t key = TakeAnswerKey(count); key >= 0) return key;
        // Each pass handles at most one message: an answer key first, then the pointer, then
        // paints and close requests. Only when none of these waits does the loop sleep. Pointer
        // messages that hit no button are taken and dropped, which keeps them from the game behind
        // the box.
        if (system->PeekMessage(message, true, wm::kMouseMove, wm::kMButtonDblClk)) {
            if (message.message == wm::kQuit) {
                system->PostQuitMessage(static_cast<int32_t>(static_cast<uint32_t>(message.wParam)));
                return -1;
            }
            if (message.message == wm::kLButtonDown) {
                const uintptr_t packed = static_cast<uintptr_t>(message.lParam);
                // The low word is x and the high word y. The signed 16-bit cast keeps points left
                // of or above the window negative: 0xFFFF becomes -1, not 65535.
                const Point point(static_cast<int16_t>(kestro::host::LowWord(packed)),
                                  static_cast<int16_t>(kestro::host::HighWord(packed)));
                if (const int32_t hit = ButtonAt(point); hit >= 0) return hit;
            }
        } else if (system->PeekMessage(message, true, wm::kPaint, wm::kClose)) {
            // A paint draws the window again; a close request ends the game,
            // whose quit then ends the box.
            system->DispatchMessage(message);
        } else if (fMedia.fWait) {
            // No input will come: the box goes as Escape would take it.
            if (!fMedia.fWait(kRedrawWaitMs)) return count - 1;
        } else {
            system->WaitMessage(kRedrawWaitMs, wm::kMouseMove, wm::kMButtonDblClk);
        }
        // The game loop is held meanwhile, so the box itself must keep the screen drawn, after a
        // message as well as after a sleep.
        DrawScreen();
    }
}

void ChoiceBox::DrawScreen() {
    ScreenManager* const screen = ChoiceScreen();
    if (screen == nullptr) return;
    screen->RootElement().Invalidate();
    screen->DrawArea(kFullScreen, kFullScreen, true);
    screen->RedrawAll();
}

bool ChoiceBox::AskYesNo() {
    // The mark is added to the stored message itself, so ask only once per box.
    fMessage.AppendText("?");
    // A quit and a box that could not be shown both give kNoChoice and so come back as false;
    // WasShown tells the second case.
    return Run(0, 1, kNoChoice) == 0;
}
