#pragma once

// Message boxes and choices drawn inside the program's window, over its frame,
// with the program's own fonts; nothing here needs the desktop's dialogs, its
// fonts or its window manager.
// (1) A box is modal: while it is up it alone takes the window's events, waits
//     for them (never spins) and answers only through its buttons, its keys or
//     a request to end the program.
// (2) A box lies inside the frame: its text is wrapped to the widest box the
//     frame allows, a word too long for a line is broken, and lines that do
//     not fit end in an ellipsis.
// (3) When the box closes, the frame's pixels it changed are put back and
//     presented again, and the screen's tint and the pointer's visibility are
//     as before, so the game's picture comes back exactly.
// (4) A close request or a quit taken while a box is up answers its escape
//     button and is put back in front of the window's events, so the program
//     still ends; the key that answers a box leaves no typed character behind.
// (5) With no font to draw with, the message goes to standard error as one
//     line and the first button is taken.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Dialogs.h"
#include "host/Display.h"
#include "host/EventSource.h"
#include "host/FontService.h"

namespace kestro::host {

// Where a box's parts lie on the frame.
struct DialogLayout {
    PixelRect box;     // the whole box, its border included
    PixelRect title;   // the title bar
    PixelRect icon;    // empty for a box without an icon
    PixelRect text;    // the message's lines
    std::vector<PixelRect> buttons;  // left to right, in the order given
    std::vector<std::string> lines;  // the message as wrapped, Windows-1252
};

// A button text split at its key mark: "&&" shows one '&', the character after
// a lone '&' is the one that presses the button and is drawn underlined.
struct ButtonLabel {
    std::string shown;
    std::optional<size_t> marked;  // index in shown of the underlined character
    uint8_t key = 0;               // the marked character in upper case; 0 for none

    static ButtonLabel Parse(std::string_view text);
};

// The button of a set that Escape and a close request answer: Cancel where the
// set has one, OK alone, No for Yes and No, Abort for Abort, Retry and Ignore.
DialogResult EscapeResult(DialogButtons buttons);

// Keys: Enter and Space press the focused button (the first until the focus
// moves), Escape the escape button; Tab, Shift+Tab, Left and Right move the
// focus round the buttons; a marked letter, with Alt or without, presses its
// button. A left press and release on the same button presses it.
class WindowDialogs : public Dialogs {
public:
    WindowDialogs(Display& display, EventSource& events, FontService& fonts);
    ~WindowDialogs() override;
    WindowDialogs(const WindowDialogs&) = delete;
    WindowDialogs& operator=(const WindowDialogs&) = delete;

    // The buttons are marked "&OK", "&Cancel", "&Yes", "&No", "&Abort",
    // "&Retry" and "&Ignore"; the first has the focus.
    DialogResult ShowMessage(std::string_view caption, std::string_view text, DialogButtons buttons,
                             DialogIcon icon) override;
    // Escape and a close request close the box without a button.
    std::optional<size_t> ShowChoice(std::string_view caption, std::string_view text,
                                     const std::vector<std::string>& buttons) override;
    bool CloseRequested() const override { return fCloseRequested; }

    // The layout of the box showing, or else of the last one shown.
    const DialogLayout& LastLayout() const { return fLayout; }

private:
    struct Typeface;
    struct Request {
        std::string_view caption;
        std::string_view text;
        DialogIcon icon = DialogIcon::None;
        std::vector<std::string> buttons;  // with their key marks
        std::optional<size_t> escape;      // nullopt: Escape answers no button
    };

    std::optional<size_t> Run(const Request& request);
    bool MakeFonts();
    DialogLayout LayOut(const Request& request, const std::vector<ButtonLabel>& labels) const;
    void Draw(const Request& request, const std::vector<ButtonLabel>& labels, size_t focus,
              std::optional<size_t> pressed);
    void DrawIcon(DialogIcon icon);
    // The event that follows a key's press, when it is that key's typed
    // character, is taken too, so that it never reaches the program.
    void TakeTypedCharacter();

    Display& fDisplay;
    EventSource& fEvents;
    FontService& fFonts;
    std::unique_ptr<Typeface> fText;
    std::unique_ptr<Typeface> fTitle;
    bool fFontsTried = false;
    bool fCloseRequested = false;
    DialogLayout fLayout;
};

}  // namespace kestro::host
