// The saved-game prompt drawn in the game window and its loop over the
// window system.
#include "screens/SavedGamePromptBox.h"

#include <algorithm>
#include <utility>

#include "core/SurfaceRef.h"
#include "host/VirtualKeys.h"
#include "host/WindowMessages.h"
#include "host/WindowSystem.h"
#include "media/FillElement.h"
#include "platform/Window.h"
#include "runtime/RuntimeContext.h"

namespace {

namespace wm = kestro::host::wm;
namespace vk = kestro::host::vk;

constexpr int32_t kPromptScreenWidth = 640;
constexpr int32_t kPromptScreenHeight = 480;
constexpr int32_t kPromptFontSize = 15;
const Color kPromptBoxColour(32, 32, 48);
const Color kPromptTextColour(232, 232, 208);

ScreenManager* PromptScreen() { return CurrentRuntimeContext().fScreenManager; }

// Takes the first waiting message numbered first to last. The quit, which a
// ranged look answers whenever the range is empty, is left for the turn that
// has taken every key and pointer message before it.
bool TakePromptInput(kestro::host::WindowSystem& system, kestro::host::QueuedMessage& message, uint32_t first,
                     uint32_t last) {
    // The first look leaves the message in the queue, so a quit can be recognised without being
    // taken out. Only the second call removes it.
    if (!system.PeekMessage(message, false, first, last) || message.message == wm::kQuit) return false;
    return system.PeekMessage(message, true, first, last);
}

}  // namespace

SavedGamePromptBox::SavedGamePromptBox(kestro::host::FilePrompt prompt)
    : fPrompt(std::move(prompt)),
      fName(fPrompt.proposedName.substr(0, kLongestName)),
      fBoxPosition((kPromptScreenWidth - kBoxWidth) / 2, (kPromptScreenHeight - kBoxHeight) / 2) {
    fFont.SetKind(Font::kCourierNewKind, kPromptFontSize, true, false, 0);
    fText.SetColor(kPromptTextColour);
    // The comparison uses the name already cut to kLongestName, and the loop runs to the end, so
    // the last of several equal names is marked.
    for (size_t index = 0; index < fPrompt.names.size(); ++index) {
        if (fPrompt.names[index] == fName) fChosen = static_cast<int32_t>(index);
    }
    SurfaceRef surface;
    // If the surface cannot be made, fFrame stays null and FrameElement returns null.
    if (surface.DrawWithMode(Rect(0, 0, kBoxWidth, kBoxHeight), 1, PixelDepth(32), PixelFormat(), 0, 0) == 1) {
        surface.FillAll(kPromptBoxColour);
        fFrame = std::make_unique<FillElement>(surface);
    }
    // The text is built from the name, the chosen index and the font, so this has to follow all of
    // them.
    Refresh();
}

// Covers a box destroyed while still on the screen, which would otherwise keep a reference to it.
SavedGamePromptBox::~SavedGamePromptBox() {
    if (fShown != 0) {
        if (ScreenManager* const screen = PromptScreen()) screen->ShowChoiceBox(*this, 0);
    }
}

DisplayElement* SavedGamePromptBox::FrameElement() { return fFrame.get(); }

Point SavedGamePromptBox::TextPosition() const { return Point(fBoxPosition.x + kMargin, fBoxPosition.y + kMargin); }

// Scrolls just far enough to put the chosen name on the last visible line. If eight names fit and
// index 10 is chosen, the first is 10 + 1 - 8 = 3, showing 3 to 10. The negative test comes first
// because -1 would turn into a huge unsigned number.
size_t SavedGamePromptBox::FirstVisible() const {
    if (fChosen < 0 || static_cast<size_t>(fChosen) < kVisibleNames) return 0;
    return static_cast<size_t>(fChosen) + 1 - kVisibleNames;
}

std::string SavedGamePromptBox::Lines() const {
    std::string lines = fPrompt.title + "\n";
    const size_t first = FirstVisible();
    const size_t last = std::min(fPrompt.names.size(), first + kVisibleNames);
    for (size_t index = first; index < last; ++index) {
        lines += "\n";
        lines += static_cast<int32_t>(index) == fChosen ? "> " : "  ";
        lines += fPrompt.names[index];
    }
    lines += "\n\nName: " + fName + "_";
    return lines;
}

// Has to be called after every change of fName or fChosen, or the box goes on showing the old
// text.
void SavedGamePromptBox::Refresh() {
    fText.SetTextFontAndWidth(String(Lines().c_str()), kBoxWidth - 2 * kMargin, fFont);
}

int32_t SavedGamePromptBox::NameAt(const Point& point) const {
    const Rect frame = fText.Frame();
    const std::string lines = Lines();
    const int32_t lineCount = static_cast<int32_t>(std::count(lines.begin(), lines.end(), '\n')) + 1;
    const Point text = TextPosition();
    // The height test prevents a division by zero. A point below the text needs no test here, as
    // its line falls past the last name.
    if (frame.Height() <= 0 || point.x < text.x || point.x >= text.x + kBoxWidth - 2 * kMargin || point.y < text.y) {
        return -1;
    }
    const int32_t line = (point.y - text.y) * lineCount / frame.Height();
    const int32_t index = line - kFirstNameLine + static_cast<int32_t>(FirstVisible());
    const size_t last = std::min(fPrompt.names.size(), FirstVisible() + kVisibleNames);
    // The line is tested as well as the index, because in a scrolled list a click on the title
    // could otherwise give the index of a name above the visible ones.
    if (line < kFirstNameLine || index < 0 || static_cast<size_t>(index) >= last) return -1;
    return index;
}

// The index must be valid, as it is not checked here. The list keeps the full name; only the copy
// in fName is cut.
void SavedGamePromptBox::Choose(int32_t index) {
    fChosen = index;
    fName = fPrompt.names[static_cast<size_t>(index)].substr(0, kLongestName);
    Refresh();
}

// Return with an empty name goes on waiting, so an answer by key always carries a name. Backspace
// also drops the mark, since the edited name is no longer the chosen entry.
SavedGamePromptBox::Step SavedGamePromptBox::Key(uint16_t virtualKey) {
    const int32_t count = static_cast<int32_t>(fPrompt.names.size());
    switch (virtualKey) {
        case vk::kReturn:
            return fName.empty() ? Step::kWaiting : Step::kAnswered;
        case vk::kEscape:
            return Step::kCancelled;
        case vk::kBack:
            if (!fName.empty()) {
                fName.pop_back();
                fChosen = -1;
                Refresh();
            }
            return Step::kWaiting;
        case vk::kUp:
            // The choice stops at either end and does not wrap round. With nothing chosen, both Up
            // and Down go to the first name.
            if (count > 0) Choose(fChosen <= 0 ? 0 : fChosen - 1);
            return Step::kWaiting;
        case vk::kDown:
            if (count > 0) Choose(fChosen < 0 ? 0 : std::min(fChosen + 1, count - 1));
            return Step::kWaiting;
        default:
            return Step::kWaiting;
    }
}

// Bytes from 128 up are accepted. Typing clears the mark even if the result equals a listed name.
SavedGamePromptBox::Step SavedGamePromptBox::Character(uint8_t character) {
    // Control characters (Return, Escape, Backspace among them) come as keys.
    if (character < 32 || character == 127 || fName.size() >= kLongestName) return Step::kWaiting;
    fName.push_back(static_cast<char>(character));
    fChosen = -1;
    Refresh();
    return Step::kWaiting;
}

SavedGamePromptBox::Step SavedGamePromptBox::Click(const Point& point) {
    const int32_t index = NameAt(point);
    if (index < 0) return Step::kWaiting;
    // Clicking the marked name answers, so the first press of a double click on another name
    // chooses it and the second confirms it.
    if (index == fChosen) return Step::kAnswered;
    Choose(index);
    return Step::kWaiting;
}

// The box is taken down and the screen redrawn whatever the outcome. An empty result stands for
// Escape, a quit and a missing window system alike.
std::optional<std::string> SavedGamePromptBox::Run() {
    ScreenManager* const screen = PromptScreen();
    if (screen != nullptr) screen->ShowChoiceBox(*this, 1);
    const Step step = WaitForAnswer();
    if (screen != nullptr) {
        screen->ShowChoiceBox(*this, 0);
        screen->RedrawAll();
    }
    if (step != Step::kAnswered) return std::nullopt;
    return fName;
}

// Each turn handles at most one message: keys first, then the pointer, then paint, close and quit,
// and it waits only when none is there. Without a window system it cancels at once, as no answer
// could ever arrive.
SavedGamePromptBox::Step SavedGamePromptBox::WaitForAnswer() {
    kestro::host::WindowSystem* const system = WindowSystemInUse();
    if (system == nullptr) return Step::kCancelled;
    ScreenManager* const screen = PromptScreen();
    for (;;) {
        kestro::host::QueuedMessage message;
        Step step = Step::kWaiting;
        // Other messages within the range, such as a key's release, are taken out and dropped.
        if (TakePromptInput(*system, message, wm::kKeyDown, wm::kChar)) {
            if (message.message == wm::kKeyDown) step = Key(static_cast<uint16_t>(message.wParam));
            if (message.message == wm::kChar) step = Character(static_cast<uint8_t>(message.wParam));
        } else if (TakePromptInput(*system, message, wm::kMouseMove, wm::kMButtonDblClk)) {
            if (message.message == wm::kLButtonDown || message.message == wm::kLButtonDblClk) {
                const uintptr_t packed = static_cast<uintptr_t>(message.lParam);
                // The halves are read as signed, so a packed 0xFFFF becomes -1 and not 65535 for a
                // point left of or above the window.
                step = Click(Point(static_cast<int16_t>(kestro::host::LowWord(packed)),
                                   static_cast<int16_t>(kestro::host::HighWord(packed))));
            }
        } else if (system->PeekMessage(message, true, wm::kPaint, wm::kClose)) {
            if (message.message == wm::kQuit) {
                // The quit has been taken from the queue here, so it is posted again with its exit
                // code for the loop outside the prompt.
                system->PostQuitMessage(static_cast<int32_t>(static_cast<uint32_t>(message.wParam)));
                return Step::kCancelled;
            }
            // A paint draws the window again; a close request ends the game,
            // whose quit then ends the prompt.
            system->DispatchMessage(message);
        } else {
            // Keys do not wake this wait: they are read at the next turn.
            system->WaitMessage(kRedrawWaitMs, wm::kMouseMove, wm::kMButtonDblClk);
        }
        if (step != Step::kWaiting) return step;
        if (screen != nullptr) {
            // Every turn without an answer redraws, also after a wait that brought nothing, which
            // is how text changed by Refresh reaches the window.
            screen->RootElement().Invalidate();
            screen->DrawArea(Rect(0, 0, kPromptScreenWidth, kPromptScreenHeight),
                             Rect(0, 0, kPromptScreenWidth, kPromptScreenHeight), true);
            screen->RedrawAll();
        }
    }
}
