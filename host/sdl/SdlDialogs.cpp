/*
 * Shows modal message boxes through SDL and turns the pressed button into a DialogResult or an
 * index. Both entry points number the buttons by position, pass SDL pointers into local strings,
 * and map the number it hands back to a choice. They differ when the box is closed without a
 * button: one answers its last choice, the other nothing. If SDL can't show the box, the text goes
 * to stderr and the first button is the answer.
 */
#include "host/sdl/SdlDialogs.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/TextEncoding.h"

namespace kestro::host {

namespace {

struct Button {
    DialogResult result;
    const char* label;
};

// The order carries meaning: ShowMessage gives the first button the Return key and the last one
// Escape, so a new set must end with the answer that closing the box should give.
std::vector<Button> ButtonsOf(DialogButtons buttons) {
    switch (buttons) {
        case DialogButtons::Ok: return {{DialogResult::Ok, "OK"}};
        case DialogButtons::OkCancel: return {{DialogResult::Ok, "OK"}, {DialogResult::Cancel, "Cancel"}};
        case DialogButtons::YesNo: return {{DialogResult::Yes, "Yes"}, {DialogResult::No, "No"}};
        case DialogButtons::YesNoCancel:
            return {{DialogResult::Yes, "Yes"}, {DialogResult::No, "No"}, {DialogResult::Cancel, "Cancel"}};
        case DialogButtons::RetryCancel:
            return {{DialogResult::Retry, "Retry"}, {DialogResult::Cancel, "Cancel"}};
        case DialogButtons::AbortRetryIgnore:
            return {{DialogResult::Abort, "Abort"}, {DialogResult::Retry, "Retry"},
                    {DialogResult::Ignore, "Ignore"}};
    }
    // A value outside the enumerators still gets one button, since ShowMessage calls front() and
    // back() on the list, which must not be empty.
    return {{DialogResult::Ok, "OK"}};
}

// A button text without its key marks: "&&" shows one '&', a lone '&' none.
std::string WithoutKeyMarks(std::string_view text) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and lets the next character through unexamined, so "A && &B" becomes "A &
        // B"; an '&' at the very end has nothing to mark and is dropped.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        else if (text[i] == '&') continue;
        shown.push_back(text[i]);
    }
    return shown;
}

}  // namespace

DialogResult SdlDialogs::ShowMessage(std::string_view caption, std::string_view text,
                                     DialogButtons buttons, DialogIcon icon) {
    std::vector<Button> choices = ButtonsOf(buttons);
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < choices.size(); ++i) {
        Uint32 flags = 0;
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // A lone button gets no Escape flag, but closing its box still answers it, as it is also
        // the last choice.
        if (i + 1 == choices.size() && choices.size() > 1) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(SDL_MessageBoxButtonData{flags, static_cast<int>(i), choices[i].label});
    }
    Uint32 flags = icon == DialogIcon::Error     ? SDL_MESSAGEBOX_ERROR
                   : icon == DialogIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                 : SDL_MESSAGEBOX_INFORMATION;
    std::string title = Windows1252ToUtf8(caption);
    std::string message = Windows1252ToUtf8(text);
    SDL_MessageBoxData box{flags, fParent, title.c_str(), message.c_str(), static_cast<int>(data.size()),
                           data.data(), nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        std::fprintf(stderr, "kestro: %s: %s\n", title.c_str(), message.c_str());
        return choices.front().result;
    }
    // Closing the box without a button counts as its escape button.
    if (chosen < 0 || chosen >= static_cast<int>(choices.size())) return choices.back().result;
    return choices[static_cast<size_t>(chosen)].result;
}

std::optional<size_t> SdlDialogs::ShowChoice(std::string_view caption, std::string_view text,
                                              const std::vector<std::string>& buttons) {
    if (buttons.empty()) return std::nullopt;
    std::vector<std::string> labels;
    // All labels are converted before any c_str() is taken: a growing vector may move its strings
    // and leave earlier pointers dangling.
    for (const std::string& button : buttons) labels.push_back(Windows1252ToUtf8(WithoutKeyMarks(button)));
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < labels.size(); ++i) {
        // No button takes Escape here, so dismissing the box reaches the range check below as no
        // choice.
        const Uint32 flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        data.push_back(SDL_MessageBoxButtonData{flags, static_cast<int>(i), labels[i].c_str()});
    }
    std::string title = Windows1252ToUtf8(caption);
    std::string message = Windows1252ToUtf8(text);
    SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, fParent, title.c_str(), message.c_str(),
                           static_cast<int>(data.size()), data.data(), nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        std::fprintf(stderr, "kestro: %s: %s\n", title.c_str(), message.c_str());
        return size_t{0};
    }
    if (chosen < 0 || chosen >= static_cast<int>(labels.size())) return std::nullopt;
    return static_cast<size_t>(chosen);
}

}  // namespace kestro::host
