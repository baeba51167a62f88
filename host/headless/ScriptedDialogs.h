#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/Dialogs.h"

namespace kestro::host {

class ScriptedEventSource;

// Answers message boxes, choices and file prompts from three scripts and keeps
// a log of every one shown. With its script used up, a box or a choice is
// answered with its first button and a file prompt with the name it starts
// with (cancelled when that is empty), as pressing Enter would.
// (1) Once CloseDuringNextBox is asked, the next box, choice or prompt is
//     closed by a close request to the window, as the windowed backend closes
//     it: a box answers its escape button, a choice no button, a prompt no
//     name, the queued answers stay for later ones, CloseRequested holds
//     until the next one is shown, and the close request is put in front of
//     the events given, for the program to take.
class ScriptedDialogs : public Dialogs {
public:
    // events: where a close request goes; none, and it goes nowhere.
    explicit ScriptedDialogs(ScriptedEventSource* events = nullptr) : fEvents(events) {}

    struct Shown {
        std::string caption;
        std::string text;
        DialogButtons buttons;
        DialogIcon icon;
        DialogResult answer;
        bool closed = false;  // by a close request (1)
    };

    DialogResult ShowMessage(std::string_view caption, std::string_view text, DialogButtons buttons,
                             DialogIcon icon) override;

    struct PromptShown {
        FilePrompt prompt;
        std::optional<std::string> answer;
        bool closed = false;
    };

    struct ChoiceShown {
        std::string caption;
        std::string text;
        std::vector<std::string> buttons;
        std::optional<size_t> answer;
        bool closed = false;
    };

    std::optional<size_t> ShowChoice(std::string_view caption, std::string_view text,
                                     const std::vector<std::string>& buttons) override;
    // The button index the next choice answers; nullopt closes it without one
    // (Escape).
    void QueueChoice(std::optional<size_t> answer) { fChoices.push_back(answer); }
    const std::vector<ChoiceShown>& ChoiceLog() const { return fChoiceLog; }

    // Stands for the player closing the window while a box was up.
    void SetCloseRequested(bool requested) { fCloseRequested = requested; }
    bool CloseRequested() const override { return fCloseRequested || fLastClosed; }
    // The player closes the window while the next box is up (1).
    void CloseDuringNextBox() { fCloseAtNext = true; }
    // Whether a close asked for waits for its box.
    bool CloseWaitsForABox() const { return fCloseAtNext; }

    bool AnswersFilePrompts() const override { return true; }
    std::optional<std::string> AskFileName(const FilePrompt& prompt) override;

    void QueueAnswer(DialogResult answer) { fAnswers.push_back(answer); }
    const std::vector<Shown>& Log() const { return fLog; }
    // A name typed into the next file prompt, or a cancel (nullopt).
    void QueueFileName(std::optional<std::string> name) { fFileNames.push_back(std::move(name)); }
    const std::vector<PromptShown>& PromptLog() const { return fPromptLog; }

    static DialogResult FirstButton(DialogButtons buttons);

private:
    // Whether the box being shown is closed by a close request (1); gives the
    // request to the events when it is.
    bool TakeClose();

    ScriptedEventSource* fEvents;
    std::deque<DialogResult> fAnswers;
    std::deque<std::optional<size_t>> fChoices;
    std::vector<ChoiceShown> fChoiceLog;
    std::vector<Shown> fLog;
    std::deque<std::optional<std::string>> fFileNames;
    std::vector<PromptShown> fPromptLog;
    bool fCloseRequested = false;
    bool fCloseAtNext = false;
    // The last box shown was closed by a close request.
    bool fLastClosed = false;
};

}  // namespace kestro::host
