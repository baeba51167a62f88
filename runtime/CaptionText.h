#pragma once

// The caption texts of the game screen: a numbered series of strings of a
// string library, the next one due every tick period, each taken away again
// after the show period. The application owns two: the typing captions under
// the view (TypingCaptions) and the subliminal messages
// (runtime/SubliminalMessages.h).
// (1) The two timers' callbacks only store 1 into the caption's own atomic
//     words; they find the caption by the 32-bit handle in the timer's user
//     value. Everything else runs on the main thread in Update, which clears
//     the words again.
// (2) A caption's handle resolves only while the caption lives; its timers
//     are ended before its handle is let go, so no callback runs after it.
// (3) The first string comes one tick period after activation; activating an
//     active caption changes nothing.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/Font.h"
#include "core/ResourceModule.h"
#include "core/String.h"
#include "platform/Timer.h"

class EventQueue;
class KVAction;

class CaptionText {
public:
    CaptionText();
    // Switches the caption off, then ends its timers and its library.
    virtual ~CaptionText();
    CaptionText(const CaptionText&) = delete;
    CaptionText& operator=(const CaptionText&) = delete;

    // --- What each kind of caption says of itself.
    virtual void SetArmed(int32_t armed) { fArmed = armed; }
    // Only an armed caption is started by the script's roll of captions.
    virtual int32_t IsArmed() const { return fArmed; }
    virtual void LibraryName(String& out) const = 0;
    virtual void TickPeriod(Milliseconds& out) const = 0;
    // 0: no show timer runs; a string stays until the next one.
    virtual void ShowPeriod(Milliseconds& out) const = 0;
    virtual int32_t FirstId() = 0;
    virtual int32_t NextId() { return fCurrentId == -1 ? FirstId() : fCurrentId + 1; }
    // Takes the shown string away.
    virtual void HideText(EventQueue& queue) = 0;
    virtual void ShowText(const String& text, EventQueue& queue) = 0;

    // --- The series.
    // 1 opens the library and starts the tick timer, the series starting
    // again from FirstId; 0 stops both timers and closes the library. The
    // string on screen stays until an update after a later activation.
    void SetActive(int32_t flag);
    // The idle turn's step: takes a string whose time is up away and shows
    // the next one when it is due. 0 when that string cannot be loaded.
    int32_t Update(EventQueue& queue);
    // Stops both timers; with a queue, the shown string goes at once.
    void Stop(EventQueue* queue);
    // Ends the shown string's time; with a queue, it goes at once.
    void Cancel(EventQueue* queue);
    // Stops both timers of an active caption; in every case the series starts
    // again from FirstId.
    void ResetTimers();
    // Starts the tick timer of an active caption again.
    void Resume();
    // One string back, so that the next tick shows the same one again.
    void StepBack();

    bool IsShowing() const { return fActive != 0; }
    bool IsPending() const { return TickPending() || ShowEnded(); }
    int32_t GetCurrentId() const { return fCurrentId; }
    void SetCurrentId(int32_t id) { fCurrentId = id; }
    // The handle the timers carry as their user value.
    int32_t Handle() const { return fHandle; }
    // What the timers run and what they would answer to.
    Timer& TickTimer() { return fTickTimer; }
    Timer& ShowTimer() { return fShowTimer; }
    const ResourceModule& Library() const { return fLibrary; }

    // --- The timer thread: the callbacks, by the caption's handle; a handle
    // that names no caption does nothing.
    static void TickCallback(int32_t handle);
    static void ShowEndCallback(int32_t handle);

protected:
    bool TickPending() const { return fTickPending.load(std::memory_order_acquire) != 0; }
    bool ShowEnded() const { return fShowEnded.load(std::memory_order_acquire) != 0; }
    // Both timers stopped, no tick pending and the shown string due to go.
    void StopTimers();

    int32_t fActive = 0;
    int32_t fArmed = 0;
    ResourceModule fLibrary;
    int32_t fCurrentId = -1;
    Timer fTickTimer{Milliseconds(0), true};
    Timer fShowTimer{Milliseconds(0), false};
    std::atomic<int32_t> fTickPending{0};
    std::atomic<int32_t> fShowEnded{0};

private:
    int32_t fHandle = 0;
};

// The captions under the view: the strings of "KestroC.dll" in the "Typist"
// font, a new one every 4.5 s, each shown for 3 s.
class TypingCaptions : public CaptionText {
public:
    static constexpr uint32_t kTickPeriod = 4500;
    static constexpr uint32_t kShowPeriod = 3000;
    // The caption's bottom edge lies this far above the view area's bottom.
    static constexpr int32_t kBottomMargin = 5;

    TypingCaptions();

    void LibraryName(String& out) const override { out = "KestroC.dll"; }
    void TickPeriod(Milliseconds& out) const override { out = Milliseconds(kTickPeriod); }
    void ShowPeriod(Milliseconds& out) const override { out = Milliseconds(kShowPeriod); }
    // The restored start, else 1 once a string was shown or when the intro
    // is skipped, else 4.
    int32_t FirstId() override;
    // Ends the first live caption text object.
    void HideText(EventQueue& queue) override;
    // A caption text object with the text, centred under the view.
    void ShowText(const String& text, EventQueue& queue) override;

    void SetStartId(int32_t id) { fStartId = id; }
    int32_t StartId() const { return fStartId; }
    bool FirstShown() const { return fFirstShown != 0; }
    const Font& CaptionFont() const { return fFont; }

private:
    int32_t fFirstShown = 0;
    Font fFont;
    int32_t fStartId = -1;
};

// Whether the caption may be drawn now: the application's caption runs and
// nothing else holds the screen (an open conversation box, a text object, a
// dialog graphic, a visible or plain movie, a pending game or disc request).
bool IsInterfaceQuiet();

// The script's roll of captions: with an action, an armed caption that does
// not run yet is started.
void RollCaptions(EventQueue& queue, KVAction* action);
