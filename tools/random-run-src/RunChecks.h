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
// (3) A screen has a way out even when it is not black: once the frame has
//     not changed in any sampled pixel through kStillEvents events, the run
//     presses Escape and then clicks the corner button as in (2), and the
//     frame must change within kWayOutMs of the Escape. (A live screen
//     changes under that many clicks, moves and keys: a button lights, a
//     letter is typed, the corner button opens the menu.)
// (4) The steps of the way out are played like any other, through the target,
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
    static constexpr uint32_t kStillEvents = 300;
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
    // After an event: a hang, then a black screen (2) or a still one (3)
    // with its way out played; the fault's text, or nothing.
    std::optional<std::string> Check();

    // Black screens left by themselves, by Escape and by the corner button.
    int PassedBlacks() const { return fPassed; }
    int EscapedBlacks() const { return fEscaped; }
    int CorneredBlacks() const { return fCornered; }
    // Still screens that the way out left.
    int LeftStills() const { return fLeftStills; }

    static bool IsBlack(const uint32_t* frame);
    // A digest of the sampled pixels, which tells two frames apart.
    static uint64_t Fingerprint(const uint32_t* frame);

private:
    enum class Look { Picture, Black, Ended, Hang };
    // Plays a step of the way out; a hang stops it.
    bool Own(const kestro::host::InputStep& step, std::string_view note);
    // Waits in kLookMs steps, for at most milliseconds, until the frame is a
    // picture again (Picture), or with stillFrom, until it differs from that
    // fingerprint.
    Look WaitForPicture(uint32_t milliseconds, std::string_view note, std::optional<uint64_t> stillFrom = {});
    // Escape, then the corner button, as (2) and (3) say; what the frame came to.
    Look WayOut(std::optional<uint64_t> stillFrom, int** leftBy);
    std::optional<std::string> StillCheck();

    RunTarget& fTarget;
    int32_t fCornerX;
    int32_t fCornerY;
    uint64_t fStepStartMs = 0;
    uint64_t fStepWaitMs = 0;
    int fPassed = 0;
    int fEscaped = 0;
    int fCornered = 0;
    int fLeftStills = 0;
    // The fingerprint of the frame after the last event, and through how many
    // events since it stayed the same.
    std::optional<uint64_t> fLastFingerprint;
    uint32_t fStillEvents = 0;
};
