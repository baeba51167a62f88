// The checks of a random run: hangs, black screens without a way out, busy
// pointers that stay, screens that take keys unseen, ends that do not come.
#include "tools/random-run-src/RunChecks.h"

#include "host/Display.h"

using kestro::host::InputScript;
using kestro::host::InputStep;

// Has to run before a step is played, as Stalled measures from these two values. Own calls it for
// the run's own steps; BeforeStep does not call it for the events' steps.
void RunChecks::Starting(const InputStep& step) {
    fStepStartMs = fTarget.GameMs();
    fStepWaitMs = step.kind == InputStep::Kind::Wait ? step.milliseconds : 0;
}

std::optional<std::string> RunChecks::Stalled() const {
    const uint64_t taken = fTarget.GameMs() - fStepStartMs;
    // A wait of 400 ms becomes a hang only past 30400 ms.
    if (taken <= fStepWaitMs + kHangMs) return std::nullopt;
    return "a hang: a step that waits " + std::to_string(fStepWaitMs) + " ms has taken " + std::to_string(taken) +
           " ms of game time";
}

// Looks at 160 by 120 points of the 640 by 480 frame, 19200 samples, starting half a step in from
// the edges.
bool RunChecks::IsBlack(const uint32_t* frame) {
    uint32_t samples = 0;
    uint32_t lit = 0;
    for (int32_t y = kSampleStep / 2; y < kestro::host::kFrameHeight; y += kSampleStep) {
        const uint32_t* row = frame + static_cast<size_t>(y) * kestro::host::kFrameWidth;
        for (int32_t x = kSampleStep / 2; x < kestro::host::kFrameWidth; x += kSampleStep) {
            const uint32_t pixel = row[x];
            ++samples;
            if ((pixel >> 16 & 0xFF) > kDarkLevel || (pixel >> 8 & 0xFF) > kDarkLevel || (pixel & 0xFF) > kDarkLevel) {
                ++lit;
            }
        }
    }
    // Multiplying avoids the rounding of a division: 192 lit samples of 19200 still count as
    // black, 193 do not.
    return lit * kLitShare <= samples;
}

// Changes that fall wholly between the sampled points go unseen, and equal digests are taken as
// equal frames. The mask leaves out the top byte, which holds no colour.
uint64_t RunChecks::Fingerprint(const uint32_t* frame) {
    // FNV-1a over the colour of each sampled pixel.
    uint64_t digest = 0xCBF29CE484222325ull;
    for (int32_t y = kSampleStep / 2; y < kestro::host::kFrameHeight; y += kSampleStep) {
        const uint32_t* row = frame + static_cast<size_t>(y) * kestro::host::kFrameWidth;
        for (int32_t x = kSampleStep / 2; x < kestro::host::kFrameWidth; x += kSampleStep) {
            digest = (digest ^ (row[x] & 0xFFFFFFu)) * 0x100000001B3ull;
        }
    }
    return digest;
}

// False means a hang only. A program that ended during the step still gives true, and WaitUntil
// finds that out after its next look.
bool RunChecks::Own(const InputStep& step, std::string_view note) {
    Starting(step);
    fTarget.PlayOwn(step, note);
    return !Stalled();
}

// Time is counted in steps played, so 2000 ms are 200 looks. done is first asked after one wait,
// and not at all once a hang or the program's end is seen. Only the first step carries the note.
RunChecks::Look RunChecks::WaitUntil(uint32_t milliseconds, std::string_view note, const std::function<bool()>& done) {
    InputStep look;
    look.kind = InputStep::Kind::Wait;
    look.milliseconds = kLookMs;
    for (uint32_t waited = 0; waited < milliseconds; waited += kLookMs) {
        if (!Own(look, waited == 0 ? note : std::string_view())) return Look::Hang;
        if (fTarget.Ended()) return Look::Ended;
        if (done()) return Look::Picture;
    }
    return Look::Black;
}

RunChecks::Look RunChecks::WaitForPicture(uint32_t milliseconds, std::string_view note,
                                           std::optional<uint64_t> stillFrom) {
    return WaitUntil(milliseconds, note, [&] {
        // With stillFrom any change counts, even one to black; the next Check then takes that up
        // as a black screen.
        return stillFrom ? Fingerprint(fTarget.Frame()) != *stillFrom : !IsBlack(fTarget.Frame());
    });
}

// Plays Escape first and the click only if that brought no change. leftBy is pointed at the
// counter of the latest means tried, so that the caller can credit it; Verdict counts only when
// the picture came.
RunChecks::Look RunChecks::WayOut(std::optional<uint64_t> stillFrom, int** leftBy) {
    const char* const what = stillFrom ? "still the same" : "still black";
    InputStep escape;
    escape.kind = InputStep::Kind::Key;
    InputScript::KeyByName("Escape", escape.virtualKey, escape.character);
    Look look = Own(escape, std::string(what) + ": Escape") ? WaitForPicture(kEscapeMs, {}, stillFrom) : Look::Hang;
    *leftBy = &fEscaped;
    if (look != Look::Black) return look;
    InputStep corner;
    corner.kind = InputStep::Kind::Move;
    corner.x = fCornerX;
    corner.y = fCornerY;
    InputStep press;
    press.kind = InputStep::Kind::Press;
    InputStep release;
    release.kind = InputStep::Kind::Release;
    // The chain stops at the first step that hangs. No later step then overwrites its start time,
    // from which Stalled words the fault.
    const bool clicked = Own(corner, std::string(what) + ": a click on the corner button") && Own(press, {}) &&
                         Own(release, {});
    *leftBy = &fCornered;
    // Escape has used 1000 of the 5000 ms, so 4000 remain for the click to work.
    return clicked ? WaitForPicture(kWayOutMs - kEscapeMs, {}, stillFrom) : Look::Hang;
}

std::optional<std::string> RunChecks::StillCheck() {
    const uint64_t fingerprint = Fingerprint(fTarget.Frame());
    // Kept for the next step: before a move or a wait BeforeStep makes do with this frame and does
    // not sample again.
    fFrameBeforeStep = fingerprint;
    // An empty fLastFingerprint differs from any value, so the first frame, and the first one
    // after a black screen, start a new count.
    if (fingerprint != fLastFingerprint) {
        fLastFingerprint = fingerprint;
        fStillEvents = 0;
        return std::nullopt;
    }
    // The event that brought the frame is not counted; the way out is played at the 300th event
    // after it that leaves the frame the same.
    if (++fStillEvents < kStillEvents) return std::nullopt;
    fStillEvents = 0;
    const uint64_t stillSince = fTarget.GameMs();
    int* leftBy = nullptr;
    const Look look = WayOut(fingerprint, &leftBy);
    // The next event is compared with the frame the way out led to, not with the one that was
    // stuck.
    fLastFingerprint = Fingerprint(fTarget.Frame());
    return Verdict(look, fLeftStills,
                   "a screen that no input changed through " + std::to_string(kStillEvents) + " events (at " +
                       std::to_string(stillSince) + " ms of game time), which neither Escape nor a click on the " +
                       "corner button left within " + std::to_string(kWayOutMs) + " ms");
}

// The hang comes first because the later checks play steps of their own, which restart the measure
// it depends on. Those steps may also end the program, so Ended is asked again before the pointer
// is looked at.
std::optional<std::string> RunChecks::Check() {
    if (std::optional<std::string> hang = Stalled()) return hang;
    if (fTarget.Ended()) return std::nullopt;
    if (std::optional<std::string> overdue = EndOverdue()) return overdue;
    if (std::optional<std::string> screen = ScreenCheck()) return screen;
    if (fTarget.Ended()) return std::nullopt;
    return BusyCheck();
}

std::optional<std::string> RunChecks::ScreenCheck() {
    if (!IsBlack(fTarget.Frame())) return StillCheck();
    const uint64_t blackSince = fTarget.GameMs();
    Look look = WaitForPicture(kGraceMs, "the screen is black: does it pass by itself?");
    // Credits the grace wait unless WayOut points it at another counter.
    int* leftBy = &fPassed;
    if (look == Look::Black) look = WayOut(std::nullopt, &leftBy);
    // A black screen breaks the run of still events, so counting starts afresh with the next
    // picture.
    fLastFingerprint.reset();
    fStillEvents = 0;
    return Verdict(look, *leftBy,
                   "a black screen since " + std::to_string(blackSince) + " ms of game time, which neither Escape " +
                       "nor a click on the corner button left within " + std::to_string(kWayOutMs) + " ms");
}

// The caller passes the counter to raise and the finished fault text, which is used only for
// Look::Black.
std::optional<std::string> RunChecks::Verdict(Look look, int& passed, std::string fault) const {
    switch (look) {
        case Look::Picture:
            ++passed;
            return std::nullopt;
        case Look::Ended:
            return std::nullopt;
        case Look::Hang:
            // No step has started since the one that hung, so Stalled still describes that one.
            return Stalled();
        case Look::Black:
            break;
    }
    return fault;
}

std::optional<std::string> RunChecks::BusyCheck() {
    if (!fTarget.BusyPointer()) return std::nullopt;
    const uint64_t since = fTarget.GameMs();
    const Look look =
        WaitUntil(kBusyMs, "a busy pointer with no work in hand: does it go?", [this] { return !fTarget.BusyPointer(); });
    // The wait is over before this text is built, so the second GameMs gives the time the pointer
    // really stayed busy.
    return Verdict(look, fPassedBusy,
                   "a busy pointer shown at " + std::to_string(since) + " ms of game time, with no work in hand, " +
                       "stays " + std::to_string(fTarget.GameMs() - since) + " ms");
}

void RunChecks::BeforeStep(const InputStep& step) {
    // An ended program counts as one whose keys are taken, which leaves AfterStep nothing to
    // judge.
    fKeysTaken = fTarget.Ended() || fTarget.TakesKeys();
    // Keys and buttons open screens. Before a move or a wait the frame the
    // step is judged against may be an older one, which can only hide a
    // screen, never find one that is drawn.
    const bool opens = step.kind == InputStep::Kind::Key || step.kind == InputStep::Kind::Press ||
                       step.kind == InputStep::Kind::Release;
    // Whenever fKeysTaken is false, fFrameBeforeStep holds a value after this line; AfterStep
    // relies on that when it reads it unasked.
    if (!fKeysTaken && (opens || !fFrameBeforeStep)) fFrameBeforeStep = Fingerprint(fTarget.Frame());
}

std::optional<std::string> RunChecks::AfterStep() {
    if (std::optional<std::string> hang = Stalled()) return hang;
    if (fTarget.Ended()) return std::nullopt;
    if (std::optional<std::string> overdue = EndOverdue()) return overdue;
    // Only a step that turns the keys from untaken to taken is judged.
    if (fKeysTaken || !fTarget.TakesKeys()) return std::nullopt;
    const uint64_t since = fTarget.GameMs();
    // A frame that already differs counts as shown at once, with no wait played.
    Look look = Look::Picture;
    if (Fingerprint(fTarget.Frame()) == *fFrameBeforeStep) {
        look = WaitForPicture(kShownMs, "a screen took the keys: does it show?", *fFrameBeforeStep);
    }
    return Verdict(look, fShownKeyScreens,
                   "a screen took the keys at " + std::to_string(since) + " ms of game time, and the frame stayed " +
                       "as it was before for " + std::to_string(kShownMs) + " ms: keys go to a screen that is not " +
                       "drawn");
}

void RunChecks::EndAsked(uint64_t at) {
    // Only the first request counts, so asking again does not give the program more time.
    if (!fEndAskedAt) fEndAskedAt = at;
}

// Judges a program that still runs; Ending judges one that has ended. Asked at 12000 ms, it may
// run until 13000 and is overdue at 13001.
std::optional<std::string> RunChecks::EndOverdue() const {
    if (!fEndAskedAt || fTarget.Ended()) return std::nullopt;
    const uint64_t now = fTarget.GameMs();
    if (now - *fEndAskedAt <= kEndMs) return std::nullopt;
    return "the program, asked to end at " + std::to_string(*fEndAskedAt) + " ms of game time, still runs " +
           std::to_string(now - *fEndAskedAt) + " ms later";
}

std::optional<std::string> RunChecks::Ending(uint64_t at) const {
    // A program that ended without being asked gives nothing. at must not lie before the request,
    // since the difference is unsigned.
    if (!fEndAskedAt || at - *fEndAskedAt <= kEndMs) return std::nullopt;
    return "the program, asked to end at " + std::to_string(*fEndAskedAt) + " ms of game time, ended only " +
           std::to_string(at - *fEndAskedAt) + " ms later";
}
