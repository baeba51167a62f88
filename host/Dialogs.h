#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::host {

enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class DialogIcon { None, Information, Warning, Error, Question };

// The values are the Windows dialog-result numbers, which callers store and compare.
enum class DialogResult : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// What a saved-game prompt shows: its title, whether a new name may be typed
// (saving) or one of the listed names is to be picked (loading), the saved
// games it lists and the name it starts with. Texts are Windows-1252.
struct FilePrompt {
    std::string title;
    bool saving = false;
    std::vector<std::string> names;
    std::string proposedName;
};

// A message as one line of standard error, in UTF-8: "kestro: caption: text",
// its line breaks shown as spaces. For a box that cannot be shown.
std::string DialogMessageLine(std::string_view caption, std::string_view text);

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a modal message and returns the button chosen. Texts are Windows-1252.
    virtual DialogResult ShowMessage(std::string_view caption, std::string_view text,
                                     DialogButtons buttons, DialogIcon icon) = 0;
    // Whether this backend answers saved-game prompts itself; when not, the
    // program draws its own in the game window.
    virtual bool AnswersFilePrompts() const { return false; }
    // Asks for a saved game's name; the name picked or typed, nullopt when the
    // player cancelled. The answer is the player's text, unchecked. A backend
    // that does not answer file prompts cancels.
    virtual std::optional<std::string> AskFileName(const FilePrompt& prompt) {
        static_cast<void>(prompt);
        return std::nullopt;
    }
    // Shows a modal question whose buttons carry the given texts, the first
    // the default; an '&' marks the letter that presses a button ("&&" shows
    // one '&'). Answers the index of the button chosen, or nullopt when the
    // box was closed without one. A backend that shows no such box takes the
    // first button, as pressing Enter would.
    virtual std::optional<size_t> ShowChoice(std::string_view caption, std::string_view text,
                                             const std::vector<std::string>& buttons) {
        static_cast<void>(caption);
        static_cast<void>(text);
        if (buttons.empty()) return std::nullopt;
        return size_t{0};
    }
    // True once the player asked to end the program (closed its window) while
    // a box of this backend was up, until a later box finds that request
    // taken by the program. The request itself still reaches the program's
    // events; a question that would otherwise be asked again stops on it.
    virtual bool CloseRequested() const { return false; }
    bool AskYesNo(std::string_view caption, std::string_view question) {
        return ShowMessage(caption, question, DialogButtons::YesNo, DialogIcon::Question) ==
               DialogResult::Yes;
    }
};

}  // namespace kestro::host
