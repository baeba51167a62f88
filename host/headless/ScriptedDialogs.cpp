/*
 * Stands in for a player answering boxes. Each of the three kinds first asks TakeClose whether a
 * close request ends it; otherwise it works out a default answer, lets the front of its own queue
 * replace that, logs the result and returns it. The queues are separate, so an answer queued for a
 * message box is never used up by a choice or a file prompt.
 */
#include "host/headless/ScriptedDialogs.h"

#include "host/HostEvent.h"
#include "host/WindowDialogs.h"
#include "host/headless/ScriptedEventSource.h"

namespace kestro::host {

bool ScriptedDialogs::TakeClose() {
    // Set anew for each box, so a close reported for the previous box lapses here, and clearing
    // fCloseAtNext makes one request close one box only.
    fLastClosed = fCloseAtNext;
    fCloseAtNext = false;
    if (fLastClosed && fEvents != nullptr) {
        HostEvent close;
        close.type = HostEventType::Close;
        fEvents->PutBack(close);
    }
    return fLastClosed;
}

DialogResult ScriptedDialogs::FirstButton(DialogButtons buttons) {
    switch (buttons) {
        case DialogButtons::Ok:
        case DialogButtons::OkCancel:
            return DialogResult::Ok;
        case DialogButtons::YesNo:
        case DialogButtons::YesNoCancel:
            return DialogResult::Yes;
        case DialogButtons::RetryCancel:
            return DialogResult::Retry;
        case DialogButtons::AbortRetryIgnore:
            return DialogResult::Abort;
    }
    return DialogResult::Ok;
}

DialogResult ScriptedDialogs::ShowMessage(std::string_view caption, std::string_view text,
                                          DialogButtons buttons, DialogIcon icon) {
    if (TakeClose()) {
        // Returns before fAnswers is looked at, so a queued answer waits for the next box.
        fLog.push_back(Shown{std::string(caption), std::string(text), buttons, icon, EscapeResult(buttons), true});
        return fLog.back().answer;
    }
    DialogResult answer = FirstButton(buttons);
    if (!fAnswers.empty()) {
        answer = fAnswers.front();
        fAnswers.pop_front();
    }
    fLog.push_back(Shown{std::string(caption), std::string(text), buttons, icon, answer});
    return answer;
}

std::optional<size_t> ScriptedDialogs::ShowChoice(std::string_view caption, std::string_view text,
                                                  const std::vector<std::string>& buttons) {
    if (TakeClose()) {
        fChoiceLog.push_back(ChoiceShown{std::string(caption), std::string(text), buttons, std::nullopt, true});
        return std::nullopt;
    }
    std::optional<size_t> answer;
    // A choice without buttons has no first one to press, so its default stays nullopt.
    if (!buttons.empty()) answer = 0;
    if (!fChoices.empty()) {
        // A queued nullopt counts as an answer too: it replaces the default 0 and closes the
        // choice without a button.
        answer = fChoices.front();
        fChoices.pop_front();
    }
    fChoiceLog.push_back(ChoiceShown{std::string(caption), std::string(text), buttons, answer});
    return answer;
}

std::optional<std::string> ScriptedDialogs::AskFileName(const FilePrompt& prompt) {
    if (TakeClose()) {
        fPromptLog.push_back(PromptShown{prompt, std::nullopt, true});
        return std::nullopt;
    }
    std::optional<std::string> answer;
    if (!prompt.proposedName.empty()) answer = prompt.proposedName;
    if (!fFileNames.empty()) {
        answer = std::move(fFileNames.front());
        fFileNames.pop_front();
    }
    fPromptLog.push_back(PromptShown{prompt, answer});
    return answer;
}

}  // namespace kestro::host
