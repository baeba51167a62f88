#pragma once

#include <string>
#include <string_view>

namespace kestro::host {

enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class DialogIcon { None, Information, Warning, Error, Question };

// The values are the Windows dialog-result numbers, which callers store and compare.
enum class DialogResult : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a modal message and returns the button chosen. Texts are Windows-1252.
    virtual DialogResult ShowMessage(std::string_view caption, std::string_view text,
                                     DialogButtons buttons, DialogIcon icon) = 0;
    bool AskYesNo(std::string_view caption, std::string_view question) {
        return ShowMessage(caption, question, DialogButtons::YesNo, DialogIcon::Question) ==
               DialogResult::Yes;
    }
};

}  // namespace kestro::host
