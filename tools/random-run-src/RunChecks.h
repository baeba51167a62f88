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
// (4) The steps of the way out, and the waits of (5) and (6), are played
//     like any other, through the target, which writes them into the run's
//     script, so the script plays the run again as it went.
// (5) A busy pointer ends with the work it stands for. Between events the
//     game has no work in hand, so a busy pointer seen there has outlived
//     its work: the run waits there, with no input, and one that is still
//     busy kBusyMs of game time later is a fault.
// (6) A screen that takes the keys is drawn: when a step gives the keyboard
//     to a screen while none took it before, the frame must differ from the
//     frame before that step within kShownMs of game time. The run waits for
//     it there and then, so later input cannot hide a screen that never
//     showed.
// (7) A request to end the program ends it: after a close request (one
//     given as a step, or one that closed a box) or the end of the input,
//     the program ends within kEndMs of game time, shut-down included.

#include <cstdint>
#include <functional>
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
    // Whether the pointer shows as busy.
    virtual bool BusyPointer() const = 0;
    // Whether a screen takes the keys typed (a name typed into it, the keys
    // handed to one of its items).
    virtual bool TakesKeys() const = 0;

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
    static constexpr uint64_t kBusyMs = 5000;
    static constexpr uint32_t kShownMs = 2000;
    static constexpr uint64_t kEndMs = 1000;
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
    // with its way out played, then a lasting busy pointer (5); the fault's
    // text, or nothing.
    std::optional<std::string> Check();
    // Around each step of the events: before it, and after it a hang or a
    // screen that took the keys without showing (6).
    void BeforeStep(const kestro::host::InputStep& step);
    std::optional<std::string> AfterStep();
    // A request to end the program was given, or the input ended, at the
    // game time at (7); Ending is the game time when the program ended.
    void EndAsked(uint64_t at);
    bool EndWasAsked() const { return fEndAskedAt.has_value(); }
    std::optional<std::string> Ending(uint64_t at) const;

    // Black screens left by themselves, by Escape and by the corner button.
    int PassedBlacks() const { return fPassed; }
    int EscapedBlacks() const { return fEscaped; }
    int CorneredBlacks() const { return fCornered; }
    // Still screens that the way out left.
    int LeftStills() const { return fLeftStills; }
    // Screens that took the keys and showed (6), and busy pointers that went
    // by themselves (5).
    int ShownKeyScreens() const { return fShownKeyScreens; }
    int PassedBusyPointers() const { return fPassedBusy; }

    static bool IsBlack(const uint32_t* frame);
    // A digest of the sampled pixels, which tells two frames apart.
    static uint64_t Fingerprint(const uint32_t* frame);

private:
    // What waiting came to: the awaited (a picture), not it, the end of the
    // program, a hang.
    enum class Look { Picture, Black, Ended, Hang };
    // Plays a step of the way out; a hang stops it.
    bool Own(const kestro::host::InputStep& step, std::string_view note);
    // Waits in kLookMs steps, for at most milliseconds, until done.
    Look WaitUntil(uint32_t milliseconds, std::string_view note, const std::function<bool()>& done);
    // What a check answers to what a wait came to: nothing when the awaited
    // came (counted in passed) or the program ended, the hang, or fault.
    std::optional<std::string> Verdict(Look look, int& passed, std::string fault) const;
    // Waits in kLookMs steps, for at most milliseconds, until the frame is a
    // picture again (Picture), or with stillFrom, until it differs from that
    // fingerprint.
    Look WaitForPicture(uint32_t milliseconds, std::string_view note, std::optional<uint64_t> stillFrom = {});
    // Escape, then the corner button, as (2) and (3) say; what the frame came to.
    Look WayOut(std::optional<uint64_t> stillFrom, int** leftBy);
    std::optional<std::string> ScreenCheck();
    std::optional<std::string> StillCheck();
    std::optional<std::string> BusyCheck();
    // An end asked for (7) that has not come in time.
    std::optional<std::string> EndOverdue() const;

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
    // Whether a screen took the keys before the step, and the frame then.
    bool fKeysTaken = false;
    std::optional<uint64_t> fFrameBeforeStep;
    int fShownKeyScreens = 0;
    int fPassedBusy = 0;
    // When the end of the program was first asked for.
    std::optional<uint64_t> fEndAskedAt;
};
