// The checks of a random run: hangs, and black screens without a way out.
#include "tools/random-run-src/RunChecks.h"

#include "host/Display.h"

using kestro::host::InputScript;
using kestro::host::InputStep;

void RunChecks::Starting(const InputStep& step) {
    fStepStartMs = fTarget.GameMs();
    fStepWaitMs = step.kind == InputStep::Kind::Wait ? step.milliseconds : 0;
}

std::optional<std::string> RunChecks::Stalled() const {
    const uint64_t taken = fTarget.GameMs() - fStepStartMs;
    if (taken <= fStepWaitMs + kHangMs) return std::nullopt;
    return "a hang: a step that waits " + std::to_string(fStepWaitMs) + " ms has taken " + std::to_string(taken) +
           " ms of game time";
}

bool RunChecks::IsBlack(const uint32_t* frame) {
    uint32_t samples = 0;
    uint32_t lit = 0;
    for (int32_t y = kSampleStep / 2; y < kestro::host::kFrameHeight; y += kSampleStep) {
        const uint32_t* row = frame + static_cast<size_t>(y) * kestro::host::kFrameWidth;
        for (int32_t x = kSampleStep / 2; x < kestro::host::kFrameWidth; x += kSampleStep) {
            const uint32_t pixel = row[x];
            ++samples;
            if ((pixel >> 16 & 0xFF) > kDarkLevel || (pixel >> 8 & 0xFF) > kDarkLevel || (pixel & 0xFF) > kDarkLevel) {
                ++lit;
            }
        }
    }
    return lit * kLitShare <= samples;
}

bool RunChecks::Own(const InputStep& step, std::string_view note) {
    Starting(step);
    fTarget.PlayOwn(step, note);
    return !Stalled();
}

RunChecks::Look RunChecks::WaitForPicture(uint32_t milliseconds, std::string_view note) {
    InputStep look;
    look.kind = InputStep::Kind::Wait;
    look.milliseconds = kLookMs;
    for (uint32_t waited = 0; waited < milliseconds; waited += kLookMs) {
        if (!Own(look, waited == 0 ? note : std::string_view())) return Look::Hang;
        if (fTarget.Ended()) return Look::Ended;
        if (!IsBlack(fTarget.Frame())) return Look::Picture;
    }
    return Look::Black;
}

std::optional<std::string> RunChecks::Check() {
    if (std::optional<std::string> hang = Stalled()) return hang;
    if (fTarget.Ended() || !IsBlack(fTarget.Frame())) return std::nullopt;
    const uint64_t blackSince = fTarget.GameMs();
    Look look = WaitForPicture(kGraceMs, "the screen is black: does it pass by itself?");
    int* leftBy = &fPassed;
    if (look == Look::Black) {
        InputStep escape;
        escape.kind = InputStep::Kind::Key;
        InputScript::KeyByName("Escape", escape.virtualKey, escape.character);
        look = Own(escape, "still black: Escape") ? WaitForPicture(kEscapeMs, {}) : Look::Hang;
        leftBy = &fEscaped;
    }
    if (look == Look::Black) {
        InputStep corner;
        corner.kind = InputStep::Kind::Move;
        corner.x = fCornerX;
        corner.y = fCornerY;
        InputStep press;
        press.kind = InputStep::Kind::Press;
        InputStep release;
        release.kind = InputStep::Kind::Release;
        const bool clicked = Own(corner, "still black: a click on the corner button") && Own(press, {}) &&
                             Own(release, {});
        look = clicked ? WaitForPicture(kWayOutMs - kEscapeMs, {}) : Look::Hang;
        leftBy = &fCornered;
    }
    switch (look) {
        case Look::Picture:
            ++*leftBy;
            return std::nullopt;
        case Look::Ended:
            return std::nullopt;
        case Look::Hang:
            return Stalled();
        case Look::Black:
            break;
    }
    return "a black screen since " + std::to_string(blackSince) + " ms of game time, which neither Escape nor a " +
           "click on the corner button left within " + std::to_string(kWayOutMs) + " ms";
}
