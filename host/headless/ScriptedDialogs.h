#pragma once

#include <deque>
#include <string>
#include <vector>

#include "host/Dialogs.h"

namespace kestro::host {

// Answers message boxes from a script and keeps a log of every one shown. With
// the script used up, a box is answered with its first button, as pressing Enter
// on its default button would.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        std::string caption;
        std::string text;
        DialogButtons buttons;
        DialogIcon icon;
        DialogResult answer;
    };

    DialogResult ShowMessage(std::string_view caption, std::string_view text, DialogButtons buttons,
                             DialogIcon icon) override;

    void QueueAnswer(DialogResult answer) { fAnswers.push_back(answer); }
    const std::vector<Shown>& Log() const { return fLog; }

    static DialogResult FirstButton(DialogButtons buttons);

private:
    std::deque<DialogResult> fAnswers;
    std::vector<Shown> fLog;
};

}  // namespace kestro::host
