#pragma once

// What a random run watches between the steps it plays into the game.
// (1) The game goes on: a step that takes kHangMs of game time beyond its own
//     wait is a hang. Stalled answers it while the step is still being
//     played, so that a wait inside the game that never ends is caught too.
// (2) A black screen has a way out. Once the frame the player sees is nearly
//     black (IsBlack) and stays so for kGraceMs with no input (a fade or a
//     transition passes by itself), the run presses Escape, and when the
//     frame is still black kEscapeMs later, clicks the menu corner button.
//     The frame must show a picture again within kWayOutMs of game time of
//     the Escape; else the black screen is a fault.
// (3) The steps of the way out are played like any other, through the target,
//     which writes them into the run's script, so the script plays the run
//     again as it went.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/headless/InputScript.h"

// The game as a random run sees it.
class RunTarget {
public:
    // Plays a step of the run's own (not one of its events); note says why.
    virtual void PlayOwn(const kestro::host::InputStep& step, std::string_view note) = 0;
    // Whether the program has quit.
    virtual bool Ended() const = 0;
    // The game's clock.
    virtual uint64_t GameMs() const = 0;
    // The frame as the player sees it: kFrameWidth by kFrameHeight pixels,
    // 0xRRGGBB in the low bytes, rows from the top.
    virtual const uint32_t* Frame() const = 0;

protected:
    ~RunTarget() = default;
};

class RunChecks {
public:
    static constexpr uint64_t kHangMs = 30000;
    static constexpr uint32_t kGraceMs = 2000;
    static constexpr uint32_t kEscapeMs = 1000;
    static constexpr uint32_t kWayOutMs = 5000;
    // The way out waits in steps this long, looking at the frame after each.
    static constexpr uint32_t kLookMs = 10;
    // A pixel is dark when none of its channels is above kDarkLevel; a frame
    // is black when at most one sampled pixel in kLitShare is not dark. The
    // frame is sampled every kSampleStep pixels across and down.
    static constexpr uint32_t kDarkLevel = 24;
    static constexpr uint32_t kLitShare = 100;
    static constexpr int32_t kSampleStep = 4;

    // corner: where the corner button is clicked.
    RunChecks(RunTarget& target, int32_t cornerX, int32_t cornerY)
        : fTarget(target), fCornerX(cornerX), fCornerY(cornerY) {}

    // A step starts now; the hang check measures from here.
    void Starting(const kestro::host::InputStep& step);
    // The hang of the step started last, while it is played or after: its
    // text, or nothing.
    std::optional<std::string> Stalled() const;
    // After a step: a hang, then a black screen with its way out played (2);
    // the fault's text, or nothing.
    std::optional<std::string> Check();

    // Black screens left by themselves, by Escape and by the corner button.
    int PassedBlacks() const { return fPassed; }
    int EscapedBlacks() const { return fEscaped; }
    int CorneredBlacks() const { return fCornered; }

    static bool IsBlack(const uint32_t* frame);

private:
    enum class Look { Picture, Black, Ended, Hang };
    // Plays a step of the way out; a hang stops it.
    bool Own(const kestro::host::InputStep& step, std::string_view note);
    // Waits in kLookMs steps, for at most milliseconds, until the frame is a
    // picture again.
    Look WaitForPicture(uint32_t milliseconds, std::string_view note);

    RunTarget& fTarget;
    int32_t fCornerX;
    int32_t fCornerY;
    uint64_t fStepStartMs = 0;
    uint64_t fStepWaitMs = 0;
    int fPassed = 0;
    int fEscaped = 0;
    int fCornered = 0;
};
