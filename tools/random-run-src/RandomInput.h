#pragma once

// The input of a random run, drawn from a seed: events as a player's hand
// might give them to the 640 by 480 frame, each one or more script steps.
// (1) An event is a click on a point of a grid over the frame, a drag between
//     grid points, a pointer move, a key (a letter, Return, Escape, an arrow,
//     Alt with a letter, Backspace) or a wait of a few to a few hundred
//     milliseconds.
// (2) The same seed gives the same events with every compiler and standard
//     library: the draws are our own (splitmix64), since the standard leaves
//     what its distributions answer to each library.
// (3) Alt+X, the quit, is never drawn: a run ends when its events do, or when
//     a click asks the game to quit.
// (4) Every step is one that a script line gives (InputScript::Text writes
//     it), so the run can be played again from its file.

#include <cstdint>
#include <vector>

#include "host/headless/InputScript.h"

struct RandomScript {
    std::vector<kestro::host::InputStep> steps;
    // The event each step belongs to, by its index from 0.
    std::vector<uint32_t> eventOf;
};

class RandomInput {
public:
    // The grid's points lie this far apart, half of it from the frame's edges.
    static constexpr int32_t kGridStep = 16;
    static constexpr uint32_t kShortestWaitMs = 5;
    static constexpr uint32_t kLongestWaitMs = 400;

    explicit RandomInput(uint64_t seed) : fState(seed) {}

    // The next count events.
    RandomScript Events(uint32_t count);

private:
    enum class EventKind { Click, Drag, Move, Key, Wait };

    uint64_t Draw();
    // A number from 0 to bound - 1 (bound > 0).
    uint32_t Below(uint32_t bound);
    EventKind DrawKind();
    kestro::host::InputStep GridMove();
    kestro::host::InputStep Key();

    uint64_t fState;
};
