#pragma once

// The saved-game prompt drawn in the game window: a plain box in the middle
// of the screen, over the choice-box layer, with the prompt's title, the
// saved games one a line (the chosen one marked) and the name being typed.
// Run shows it and waits, with the game loop held, for the player's answer.
// (1) Keys: a printable character adds to the name, Backspace takes the last
//     one off, Up and Down choose a listed game and put its name in the line,
//     Return answers the name when there is one, Escape cancels.
// (2) A click on a listed game chooses it; a click on the chosen one answers it.
// (3) At most kVisibleNames games show at once, a window that follows the
//     chosen one; the typed name holds at most kLongestName characters.
// (4) The quit message cancels, once the keys and pointer messages before it
//     are taken, and is posted again, so the game loop ends after the prompt;
//     any other message outside the keys, the pointer, paints and close
//     requests waits in its place.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Font.h"
#include "core/Rect.h"
#include "host/Dialogs.h"
#include "media/TextElement.h"
#include "screens/ScreenManager.h"

class FillElement;

class SavedGamePromptBox : public ChoiceBoxParts {
public:
    enum class Step { kWaiting, kAnswered, kCancelled };

    static constexpr int32_t kBoxWidth = 400;
    static constexpr int32_t kBoxHeight = 300;
    static constexpr int32_t kMargin = 16;
    static constexpr size_t kVisibleNames = 10;
    static constexpr size_t kLongestName = 64;
    static constexpr uint32_t kRedrawWaitMs = 50;

    explicit SavedGamePromptBox(kestro::host::FilePrompt prompt);
    ~SavedGamePromptBox() override;
    SavedGamePromptBox(const SavedGamePromptBox&) = delete;
    SavedGamePromptBox& operator=(const SavedGamePromptBox&) = delete;

    // Shows the box on the installed screen and waits for the answer over
    // the window system; nullopt for a cancel or when there is no window
    // system to wait on.
    std::optional<std::string> Run();

    // --- What the player does, in game coordinates.
    Step Key(uint16_t virtualKey);
    Step Character(uint8_t character);
    Step Click(const Point& point);

    const std::string& Name() const { return fName; }
    // The index of the chosen game in the prompt's list; -1 for none.
    int32_t Chosen() const { return fChosen; }
    // The text the box shows, its lines separated by '\n'.
    std::string Lines() const;
    // The index of the listed game whose line holds the point; -1 for none.
    int32_t NameAt(const Point& point) const;
    Point BoxPosition() const { return fBoxPosition; }
    TextElement& Text() { return fText; }

    // --- ChoiceBoxParts: the frame and the text; no buttons.
    DisplayElement* FrameElement() override;
    Point FramePosition() const override { return fBoxPosition; }
    DisplayElement* TextElementOfBox() override { return &fText; }
    Point TextPosition() const override;
    DisplayElement* ButtonElement(int32_t) override { return nullptr; }
    Point ButtonPosition(int32_t) const override { return Point(); }
    int32_t Shown() const override { return fShown; }
    void SetShown(int32_t shown) override { fShown = shown; }

private:
    // The first listed game the box shows.
    size_t FirstVisible() const;
    // The line of the text where the list starts.
    static constexpr int32_t kFirstNameLine = 2;
    void Choose(int32_t index);
    void Refresh();
    Step WaitForAnswer();

    kestro::host::FilePrompt fPrompt;
    std::string fName;
    int32_t fChosen = -1;
    Font fFont;
    TextElement fText;
    std::unique_ptr<FillElement> fFrame;
    Point fBoxPosition;
    int32_t fShown = 0;
};
