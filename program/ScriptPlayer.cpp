// Playing an input script into a headless run.
#include "program/ScriptPlayer.h"

#include <algorithm>

#include "app/Application.h"
#include "host/HostEvent.h"
#include "host/headless/HeadlessHost.h"

using kestro::host::HostEvent;
using kestro::host::HostEventType;
using kestro::host::InputStep;

void ScriptPlayer::Pass() {
    if (!fEnded && fApplication.RunOnePass()) fEnded = true;
}

void ScriptPlayer::Settle() {
    for (int pass = 0; pass < kSettlePasses && !fEnded; ++pass) {
        if (fHost.Script().Pending() == 0 && fApplication.IdleWaitMs() != 0) break;
        Pass();
    }
}

void ScriptPlayer::Input(const InputStep& step) {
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
            event.type = HostEventType::KeyUp;
            fHost.Script().Push(event);
            break;
        default:
            break;
    }
}

bool ScriptPlayer::Play(const std::vector<InputStep>& steps, std::string* error) {
    Settle();
    for (const InputStep& step : steps) {
        if (fEnded) break;
        if (step.kind == InputStep::Kind::Wait) {
            for (uint32_t left = step.milliseconds; left > 0 && !fEnded;) {
                const uint32_t slice = std::min(left, kSliceMs);
                fHost.Advance(slice);
                left -= slice;
                Pass();
            }
            Settle();
        } else if (step.kind == InputStep::Kind::Shot) {
            Settle();
            const std::filesystem::path file = fShots / (step.name + ".png");
            std::string why;
            if (!fHost.Screen().SavePng(file, &why)) {
                if (error != nullptr) *error = "line " + std::to_string(step.line) + ": " + why;
                return false;
            }
        } else {
            Input(step);
            Settle();
        }
    }
    return true;
}
