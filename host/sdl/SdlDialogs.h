#pragma once

#include <SDL.h>

#include "host/Dialogs.h"

namespace kestro::host {

// Message boxes through SDL. When SDL cannot show one (no display), the text goes
// to standard error and the first button is taken.
class SdlDialogs : public Dialogs {
public:
    explicit SdlDialogs(SDL_Window* parent) : fParent(parent) {}
    DialogResult ShowMessage(std::string_view caption, std::string_view text, DialogButtons buttons,
                             DialogIcon icon) override;
    std::optional<size_t> ShowChoice(std::string_view caption, std::string_view text,
                                     const std::vector<std::string>& buttons) override;

private:
    SDL_Window* fParent;
};

}  // namespace kestro::host
