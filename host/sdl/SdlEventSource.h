#pragma once

#include <SDL.h>

#include <deque>

#include "host/EventSource.h"
#include "host/InputState.h"

namespace kestro::host {

// Turns SDL's events into ours. One SDL event may give several of ours (typed
// text gives a character event each), so they wait in a queue.
class SdlDisplay;

// (1) A wake (Wake, from any thread) ends the Wait under way, or the next
//     one when none is under way: a wake is never lost, though it may end
//     one wait more than needed.
// (2) At most one wake waits in SDL's queue at a time, however often timers
//     fire while the main thread is busy.
// (3) Pointer positions beside the frame (in the black around it, or outside
//     the window) arrive outside the frame, never moved onto its edge. A
//     press beside the frame and its release arrive not at all: they are on
//     nothing the game draws.
class SdlEventSource : public EventSource {
public:
    // Pointer positions are mapped into the frame through the display that
    // shows it; without one, window and frame are taken to coincide. A
    // press gives the display's window the keyboard.
    explicit SdlEventSource(SdlDisplay* display = nullptr);

    bool Poll(HostEvent& event) override;
    bool Wait(HostEvent& event, uint32_t timeoutMs) override;
    void PutBack(const HostEvent& event) override { fQueue.push_front(event); }
    void PointerPosition(int32_t& x, int32_t& y) const override;
    bool IsKeyDown(uint16_t virtualKey) const override { return fInput.IsKeyDown(virtualKey); }
    // What SDL holds joins the queue first: the system's close or quit (a
    // SIGTERM becomes SDL's quit) counts from the moment it arrives.
    bool EndRequested() override;

    // Appends what one SDL event means to the queue; public so tests can feed
    // SDL events without a window.
    void Translate(const SDL_Event& event);
    // Appends an event of the program's own making, taken after those already
    // waiting.
    void Queue(const HostEvent& event) { fQueue.push_back(event); }

    // Any thread: ends the main thread's wait for input (a timer stored a
    // word the game loop must pick up). Needs SDL's events started.
    void Wake();
    // The same as a ThreadTimerService fired hook; user is the source.
    static void WakeSource(void* user) { static_cast<SdlEventSource*>(user)->Wake(); }
    // The SDL event type of a wake.
    uint32_t WakeEventType() const { return fWakeType; }
    // What the last key pressed lets through of the text that follows it:
    // all of it, none (a command key), or only a character the key composed.
    enum class TextAfterKey { All, None, Composed };

private:
    bool Take(HostEvent& event);
    // Translates the events SDL holds: all of them, or until one waits here.
    void TranslateWaiting(bool all);
    // The frame's point under a point of the window.
    void ToFrame(int32_t windowX, int32_t windowY, int32_t& x, int32_t& y) const;

    SdlDisplay* fDisplay = nullptr;
    std::deque<HostEvent> fQueue;
    InputState fInput;
    uint32_t fButtons = 0;        // kModLeftButton etc. pressed on the frame and not yet released
    uint32_t fPressesBeside = 0;  // the buttons whose last press was beside the frame
    uint32_t fWakeType;           // (uint32_t)-1 when SDL had no event type left
    bool fWoken = false;          // a wake was taken since the last Wait ended
    bool fEndRequested = false;   // a close or quit came from the system
    TextAfterKey fTextAfterKey = TextAfterKey::All;
    SDL_Keycode fLastKey = SDLK_UNKNOWN;
};

}  // namespace kestro::host
