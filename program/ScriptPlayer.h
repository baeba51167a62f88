#pragma once

// Plays a headless run's input script into a started application: each step
// goes to the host's scripted input, the clock moves only by the waits, and
// each shot writes the frame as the player would see it into a PNG file.
// (1) Between steps the application runs passes until the input given is
//     taken and nothing more is due (at most kSettlePasses of them).
// (2) A wait moves the manual clock in slices of at most kSliceMs, one pass
//     after each, so timers fall due in order.
// (3) Once the program has taken a quit, later steps are skipped.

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

    // Plays every step; false, with *error, when a shot cannot be written.
    bool Play(const std::vector<kestro::host::InputStep>& steps, std::string* error);
    // Runs passes as (1) says.
    void Settle();
    // Whether the program has taken its quit.
    bool Ended() const { return fEnded; }

private:
    void Pass();
    void Input(const kestro::host::InputStep& step);

    Application& fApplication;
    kestro::host::HeadlessHost& fHost;
    std::filesystem::path fShots;
    int32_t fX = 0;
    int32_t fY = 0;
    bool fButtonDown = false;
    bool fEnded = false;
};
