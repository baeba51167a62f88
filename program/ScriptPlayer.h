#pragma once

// Plays a headless run's input script into a started application: each step
// goes to the host's scripted input, the clock moves only by the waits, and
// each shot writes the frame as the player would see it into a PNG file.
// (1) Between steps the application runs passes until the input given is
//     taken, every message it became is handled (a pass takes one message,
//     and a key becomes three: its press, its character and its release)
//     and nothing more is due (at most kSettlePasses of them).
// (2) A wait moves the manual clock in slices of at most kSliceMs, one pass
//     after each, so timers fall due in order.
// (3) Once the program has taken a quit, later steps are skipped.
// (4) While the game waits in a modal loop (the intro movies, the choice
//     box), ModalWait plays the steps in its place: input goes to the host, a
//     wait moves the clock by at most what the loop waits for, and no pass
//     runs. Play then goes on from the step (and the part of a wait) where
//     the loop left the script.
// (5) A driver that watches the game between steps plays them one at a time
//     (PlayNext), and steps of its own among them (PlayStep), each played as
//     Play plays it.
// (6) A close step gives the window a close request; a close during a box
//     has the host close the next box shown with one (ScriptedDialogs). The
//     latter asks for no pass: those that begin the steps are made at once,
//     so that a box start-up shows is closed too.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/headless/InputScript.h"

class Application;

namespace kestro::host {
class HeadlessHost;
}

class ScriptPlayer {
public:
    static constexpr int kSettlePasses = 1000;
    static constexpr uint32_t kSliceMs = 10;

    ScriptPlayer(Application& application, kestro::host::HeadlessHost& host, std::filesystem::path shots)
        : fApplication(application), fHost(host), fShots(std::move(shots)) {}

    // Plays every step not yet played; false, with *error, when a shot cannot
    // be written.
    bool Play(const std::vector<kestro::host::InputStep>& steps, std::string* error);
    // The steps that ModalWait and PlayNext play from, from the first; they
    // must outlive the player, or the next Begin.
    void Begin(const std::vector<kestro::host::InputStep>& steps);
    // Plays the next step of those begun (the rest of it, when start-up
    // played a part of its wait); false, with *error, when a shot cannot be
    // written.
    bool PlayNext(std::string* error);
    // Plays a step that is not one of those begun.
    bool PlayStep(const kestro::host::InputStep& step, std::string* error);
    // Whether every step begun is played, or the program has ended.
    bool Done() const { return fEnded || fSteps == nullptr || fNext >= fSteps->size(); }
    // The index of the next step of those begun.
    size_t Next() const { return fNext; }
    // Plays steps as (4) says, or moves the clock once the script is used up;
    // false when no step was left to play.
    bool ModalWait(uint32_t milliseconds);
    // Runs passes as (1) says.
    void Settle();
    // Whether the program has taken its quit.
    bool Ended() const { return fEnded; }

private:
    void Pass();
    // Whether a message waits in the window system for a pass to take.
    bool MessageWaits();
    void Input(const kestro::host::InputStep& step);
    bool Shot(const kestro::host::InputStep& step, std::string* error);
    // Plays a step as Play does, the first waited milliseconds of a wait
    // already played.
    bool Run(const kestro::host::InputStep& step, uint32_t waited, std::string* error);

    Application& fApplication;
    kestro::host::HeadlessHost& fHost;
    std::filesystem::path fShots;
    int32_t fX = 0;
    int32_t fY = 0;
    bool fButtonDown = false;
    bool fEnded = false;
    const std::vector<kestro::host::InputStep>* fSteps = nullptr;
    // The next step to play, and how much of it (a wait) is played.
    size_t fNext = 0;
    uint32_t fWaited = 0;
    std::string fModalError;
};
