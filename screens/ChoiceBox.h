#pragma once

// The game's own modal question: a framed picture in the middle of the
// screen with the message and one to three picture buttons. Run shows it
// and waits, with the game loop held, until a button is clicked.
// (1) While it waits, the box's loop sleeps between messages (on the media's
//     wait, else on the window system); it takes pointer messages, paints,
//     close requests and the Return and Escape key presses, and leaves every
//     other message waiting in its place.
// (2) Return answers the first button, Escape the last; so does a wait that
//     says no input will ever come (a scripted run used up), as Escape.
// (3) The quit message ends the wait with kNoChoice and is posted again, so
//     the game loop ends after the box.
// (4) A box without its background or its first button shows nothing and
//     answers kNoChoice; WasShown tells that from a quit.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Color.h"
#include "core/Font.h"
#include "core/Rect.h"
#include "core/String.h"
#include "media/TextElement.h"
#include "screens/ScreenManager.h"

class DisplayElement;
class FillElement;

// Where a choice box takes its pictures and its click sound; either may be
// left empty (no pictures: the box answers kNoChoice; no sound).
struct ChoiceBoxMedia {
    // A new element that shows the asset reference of the id, or null.
    std::function<DisplayElement*(int32_t assetId)> fPicture;
    // Plays the interface sequence of the id to its end.
    std::function<void(int32_t assetId)> fPlaySequence;
    // Waits up to the milliseconds for input; false once none will ever
    // come. Empty: the window system's wait.
    std::function<bool(uint32_t milliseconds)> fWait;
};

class ChoiceBox : public ChoiceBoxParts {
public:
    // Button codes; kNoChoice stands for no button and for no answer.
    static constexpr int32_t kNoChoice = 5;
    static constexpr int32_t kBackgroundAssetId = 54200;
    static constexpr int32_t kClickSequenceId = 67518;
    static constexpr int32_t kTextWidth = 315;
    static constexpr int32_t kTextHeight = 85;
    static constexpr int32_t kButtonTop = 95;
    // How long the loop sleeps between redraws when no message comes.
    static constexpr uint32_t kRedrawWaitMs = 50;

    // Loads the background and centres the box; nothing is shown yet.
    explicit ChoiceBox(const String& message, ChoiceBoxMedia media = DefaultMedia());
    ~ChoiceBox() override;
    ChoiceBox(const ChoiceBox&) = delete;
    ChoiceBox& operator=(const ChoiceBox&) = delete;

    // Content lookup, the runtime's asset players and interface sequences,
    // and the runtime's modal wait.
    static ChoiceBoxMedia DefaultMedia();
    // The picture of a button code, 0 for a code outside 0 to 4.
    static int32_t ButtonAssetId(int32_t code);
    // The left offset of button index (0 to 2) in the box among count buttons.
    static int32_t ButtonOffset(int32_t index, int32_t count);

    // The code of the button clicked among a, b and c; b = kNoChoice asks for
    // one button, c = kNoChoice for two.
    int32_t Run(int32_t a, int32_t b, int32_t c);
    // Adds "?" to the message and asks with the buttons 0 and 1: true for 0.
    bool AskYesNo();
    // Whether Run showed the box (else it answered kNoChoice at once).
    bool WasShown() const { return fWasShown; }

    // --- What the screen manager shows.
    TextElement& Text() { return fText; }
    DisplayElement* Background() const { return fBackground.get(); }
    DisplayElement* Button(int32_t index) const { return fButtons[index].get(); }
    Point BoxPosition() const { return fBoxPosition; }
    int32_t IsShown() const { return fShown; }
    DisplayElement* FrameElement() override;
    Point FramePosition() const override { return fBoxPosition; }
    DisplayElement* TextElementOfBox() override { return &fText; }
    Point TextPosition() const override { return fTextPosition; }
    DisplayElement* ButtonElement(int32_t index) override { return Button(index); }
    Point ButtonPosition(int32_t index) const override { return fButtonPositions[index]; }
    int32_t Shown() const override { return fShown; }
    void SetShown(int32_t shown) override { fShown = shown; }
    const SafeString& Message() const { return fMessage; }

private:
    void LoadBackground();
    void PrepareText();
    void LayOutButtons(const std::array<int32_t, 3>& codes, int32_t count);
    // The index of the first button whose area holds the game point; -1 for none.
    int32_t ButtonAt(const Point& point) const;
    // The loop of Run: the index of the button clicked among count, or -1
    // for the quit.
    int32_t WaitForClick(int32_t count);
    // The index a waiting Return (0) or Escape (count - 1) answers, taking
    // that key press; -1 when neither waits first among the key presses.
    int32_t TakeAnswerKey(int32_t count);
    void DrawScreen();

    ChoiceBoxMedia fMedia;
    Font fFont;
    Color fTextColor;
    TextElement fText;
    SafeString fMessage;
    int32_t fShown = 0;
    bool fWasShown = false;
    std::unique_ptr<DisplayElement> fBackground;
    std::array<std::unique_ptr<DisplayElement>, 3> fButtons;
    Point fBoxPosition;
    std::array<Point, 3> fButtonPositions;
    std::array<Rect, 3> fButtonAreas;
    Point fTextPosition;
    std::unique_ptr<FillElement> fFrame;
};
