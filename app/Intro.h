#pragma once

class Application;

// The intro sequence that start-up plays before the main menu.
class IntroSequence {
public:
    virtual ~IntroSequence() = default;
    // False when the player aborted it (Alt+X): the program then ends.
    virtual bool Play(Application& application) = 0;
};

// An intro of no movies: there is nothing to play or abort.
class NoIntro : public IntroSequence {
public:
    bool Play(Application&) override { return true; }
};
