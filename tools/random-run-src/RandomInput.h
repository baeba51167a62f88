#pragma once

// The input of a random run, drawn from a seed: events as a player's hand
// might give them to the 640 by 480 frame, each one or more script steps.
// (1) An event is a click on a point of a grid over the frame, a drag between
//     grid points, a pointer move, a key (a letter, Return, Escape, an arrow,
//     Alt with a letter, half of the time Alt+S, the save in place,
//     Backspace), a wait of a few to a few hundred
//     milliseconds, a burst of clicks and keys with no wait between them, a
//     chord over the menu (Escape, a wait, then Alt+S, Alt+L or Alt+X), a
//     close request to the window, the same request while the next box is
//     up, or a burst and then the end of the input.
// (2) The same seed gives the same events with every compiler and standard
//     library: the draws are our own (splitmix64), since the standard leaves
//     what its distributions answer to each library.
// (3) Alt+X, the quit, comes only in a chord over the menu. A launch of the
//     game ends when its input ends, when it takes a close request, or when
//     the game quits; the next launch takes the events after it.
// (4) Every step is one that a script line gives (InputScript::Text writes
//     it), so the run can be played again from its file; the end of the
//     input is no step, but where a launch's script ends.

#include <cstdint>
#include <vector>

#include "host/headless/InputScript.h"

struct RandomScript {
    std::vector<kestro::host::InputStep> steps;
    // The event each step belongs to, by its index from 0.
    std::vector<uint32_t> eventOf;
    // Where the input ends: the index of the step before which it ends, in
    // order (two ends may fall at one step).
    std::vector<size_t> inputEnds;
};

class RandomInput {
public:
    // The grid's points lie this far apart, half of it from the frame's edges.
    static constexpr int32_t kGridStep = 16;
    static constexpr uint32_t kShortestWaitMs = 5;
    static constexpr uint32_t kLongestWaitMs = 400;
    // A burst holds this many clicks and keys.
    static constexpr uint32_t kShortestBurst = 2;
    static constexpr uint32_t kLongestBurst = 8;

    explicit RandomInput(uint64_t seed) : fState(seed) {}

    // The next count events.
    RandomScript Events(uint32_t count);

private:
    enum class EventKind { Click, Drag, Move, Key, Wait, Burst, MenuChord, Close, CloseDuringBox, InputEnds };

    uint64_t Draw();
    // A number from 0 to bound - 1 (bound > 0).
    uint32_t Below(uint32_t bound);
    // A number from least to most.
    uint32_t Between(uint32_t least, uint32_t most);
    EventKind DrawKind();
    kestro::host::InputStep GridMove();
    kestro::host::InputStep Key();
    kestro::host::InputStep Wait();
    void Click(std::vector<kestro::host::InputStep>& steps);
    void Burst(std::vector<kestro::host::InputStep>& steps);

    uint64_t fState;
};
