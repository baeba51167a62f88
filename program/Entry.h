#pragma once

// The program's entry as a function, so that tests run the program as a user
// would: the command line in, the exit code out.
// A headless run as a function too, for drivers that play their own input
// into the game as the program's --script does.

#include <cstdint>
#include <functional>
#include <string>

#include "host/Display.h"
#include "host/Host.h"

class Application;

namespace kestro::host {
class HeadlessHost;
}

int KestroMain(int argc, char** argv);

// What a headless run does besides starting the game and shutting it down.
struct HeadlessRun {
    // The size of the screen the game finds.
    int32_t screenWidth = kestro::host::kFrameWidth;
    int32_t screenHeight = kestro::host::kFrameHeight;
    // Before start-up, on the application as made (to give it a modal wait).
    std::function<void(Application&, kestro::host::HeadlessHost&)> beforeStart;
    // Between start-up and the game loop: plays the run's input; false ends
    // the program with a failure. The loop ends once the host's input is used
    // up; without beforeLoop that is at once.
    std::function<bool(Application&, kestro::host::HeadlessHost&)> beforeLoop;
    // Whether each box and saved-game prompt shown is told on stderr at the
    // end, since no one saw it.
    bool reportBoxes = true;
    // Once the application is gone, on the host before it goes (to read what
    // it recorded).
    std::function<void(kestro::host::HeadlessHost&)> afterRun;
};

// Runs the game headless over paths; the exit code as the program gives it.
// When the host cannot be made or the install folder holds no title, nothing
// starts: the answer is 1, with *error saying why.
int RunHeadless(const kestro::host::HostPaths& paths, const HeadlessRun& run, std::string* error);
