// Playing an input script into a headless run.
#include "program/ScriptPlayer.h"

#include <algorithm>

#include "app/Application.h"
#include "host/HostEvent.h"
#include "host/WindowSystem.h"
#include "host/headless/HeadlessHost.h"

using kestro::host::HostEvent;
using kestro::host::HostEventType;
using kestro::host::InputStep;

// A true answer from RunOnePass is the quit; fEnded keeps it, so the application is not run again.
void ScriptPlayer::Pass() {
    if (!fEnded && fApplication.RunOnePass()) fEnded = true;
}

// Without a window system no message counts as waiting, and Settle goes by the pending input and
// the idle wait alone.
bool ScriptPlayer::MessageWaits() {
    kestro::host::WindowSystem* const windows = fApplication.Windows();
    kestro::host::QueuedMessage message;
    return windows != nullptr && windows->PeekMessage(message, false);
}

void ScriptPlayer::Settle() {
    for (int pass = 0; pass < kSettlePasses && !fEnded; ++pass) {
        // An idle wait of 0 means work is due now, so passes go on even with no input and no
        // message left.
        if (fHost.Script().Pending() == 0 && !MessageWaits() && fApplication.IdleWaitMs() != 0) break;
        Pass();
    }
}

void ScriptPlayer::Input(const InputStep& step) {
    // The event starts at the last pointer position, as only a Move step changes it: after a move
    // to 40, 30 a press is sent at 40, 30.
    HostEvent event;
    event.x = fX;
    event.y = fY;
    switch (step.kind) {
        case InputStep::Kind::Move:
            fX = step.x;
            fY = step.y;
            event.type = HostEventType::MouseMove;
            event.x = fX;
            event.y = fY;
            event.modifiers = fButtonDown ? uint32_t{kestro::host::kModLeftButton} : 0u;
            fHost.Script().Push(event);
            break;
        case InputStep::Kind::Press:
        case InputStep::Kind::Release:
            // The button state outlives the step, so that a later move carries the left-button
            // flag until a release.
            fButtonDown = step.kind == InputStep::Kind::Press;
            event.type = fButtonDown ? HostEventType::MouseDown : HostEventType::MouseUp;
            event.button = kestro::host::MouseButton::Left;
            event.modifiers = fButtonDown ? uint32_t{kestro::host::kModLeftButton} : 0u;
            fHost.Script().Push(event);
            break;
        case InputStep::Kind::Key:
            event.type = HostEventType::KeyDown;
            event.virtualKey = step.virtualKey;
            if (step.alt) event.modifiers |= kestro::host::kModAlt;
            fHost.Script().Push(event);
            if (step.character != 0) {
                HostEvent typed;
                typed.type = HostEventType::Char;
                typed.character = step.character;
                fHost.Script().Push(typed);
            }
            // The press event is reused for the release, which so keeps its key code and Alt flag.
            event.type = HostEventType::KeyUp;
            fHost.Script().Push(event);
            break;
        case InputStep::Kind::Close:
            event.type = HostEventType::Close;
            fHost.Script().Push(event);
            break;
        case InputStep::Kind::CloseDuringBox:
            fHost.Answers().CloseDuringNextBox();
            break;
        default:
            break;
    }
}

bool ScriptPlayer::Shot(const InputStep& step, std::string* error) {
    const std::filesystem::path file = fShots / (step.name + ".png");
    std::string why;
    if (fHost.Screen().SavePng(file, &why)) return true;
    if (error != nullptr) *error = "line " + std::to_string(step.line) + ": " + why;
    return false;
}

bool ScriptPlayer::ModalWait(uint32_t milliseconds) {
    // Taken before any step is played: the call that plays the script's last steps still answers
    // true, the one after it false.
    const bool stepsLeft = fSteps != nullptr && fNext < fSteps->size() && fModalError.empty();
    while (fSteps != nullptr && fNext < fSteps->size() && fModalError.empty()) {
        const InputStep& step = (*fSteps)[fNext];
        if (step.kind == InputStep::Kind::Wait) {
            // A wait of 25 in a loop that waits 10 at a time goes in slices of 10, 10 and 5.
            // Should the loop end after two of them, fWaited is 20 and PlayNext plays the other 5.
            const uint32_t slice = std::min(step.milliseconds - fWaited, milliseconds);
            fHost.Advance(slice);
            fWaited += slice;
            if (fWaited >= step.milliseconds) {
                ++fNext;
                fWaited = 0;
            }
            return true;
        }
        if (step.kind == InputStep::Kind::Shot) {
            // This call has no way to hand out an error, so fModalError keeps it: no further step
            // is played here, and Play reports it when called.
            Shot(step, &fModalError);
        } else {
            Input(step);
        }
        ++fNext;
    }
    fHost.Advance(milliseconds);
    return stepsLeft;
}

void ScriptPlayer::Begin(const std::vector<InputStep>& steps) {
    fSteps = &steps;
    fNext = 0;
    fWaited = 0;
    // A close during a box gives the host nothing to take: at the start it
    // is made at once, for a box that start-up shows.
    while (fNext < steps.size() && steps[fNext].kind == InputStep::Kind::CloseDuringBox) Input(steps[fNext++]);
}

bool ScriptPlayer::Run(const InputStep& step, uint32_t waited, std::string* error) {
    if (fEnded) return true;
    if (step.kind == InputStep::Kind::Wait) {
        // The inner min keeps the unsigned subtraction from wrapping. With 25 to wait and 10
        // already played, left is 15: slices of 10 and 5, a pass after each.
        for (uint32_t left = step.milliseconds - std::min(waited, step.milliseconds); left > 0 && !fEnded;) {
            const uint32_t slice = std::min(left, kSliceMs);
            fHost.Advance(slice);
            left -= slice;
            Pass();
        }
        Settle();
    } else if (step.kind == InputStep::Kind::Shot) {
        // Input still pending must reach the game first, or the picture would lack its effect.
        Settle();
        if (!Shot(step, error)) return false;
    } else {
        Input(step);
        Settle();
    }
    return true;
}

bool ScriptPlayer::PlayNext(std::string* error) {
    if (Done()) return true;
    const InputStep& step = (*fSteps)[fNext];
    const uint32_t waited = fWaited;
    // Moved on before Run, because a pass inside it may enter a modal loop: ModalWait then plays
    // from fNext and must find the following step, not this one again.
    ++fNext;
    fWaited = 0;
    return Run(step, waited, error);
}

bool ScriptPlayer::PlayStep(const InputStep& step, std::string* error) { return Run(step, 0, error); }

bool ScriptPlayer::Play(const std::vector<InputStep>& steps, std::string* error) {
    if (!fModalError.empty()) {
        if (error != nullptr) *error = fModalError;
        return false;
    }
    // Start-up may have played the first steps of these.
    if (fSteps != &steps) Begin(steps);
    Settle();
    bool played = true;
    while (played && !Done()) played = PlayNext(error);
    // Later steps may be another list at the same place.
    fSteps = nullptr;
    // With fSteps null, Done answers true and ModalWait only moves the clock.
    fNext = 0;
    fWaited = 0;
    return played;
}
