#pragma once

#include <atomic>
#include <cstdint>

#include "core/Milliseconds.h"

// Timers of the host's timer service, and the process-wide timer resolution.
// (1) A Timer holds at most one event: every start, kill, reset and the
//     destructor end the event it holds before anything else.
// (2) Expiries run on the timer thread. There TimerProc reads only the timer's
//     periodic flag, callback and user value, and stores only the expiry word;
//     callbacks store only words the main loop polls, atomically.
// (3) A one-shot event whose callback has returned is never killed again: its
//     id may already belong to a newer event. Until the callback has returned,
//     Kill goes to the service, which waits for it.

// The process-wide timer resolution of the host's timer service, read once.
Milliseconds TimerDeviceMinPeriod();
Milliseconds TimerDeviceMaxPeriod();
void ReadTimerDeviceCaps();
Milliseconds DefaultTimerPeriod();
Milliseconds DefaultTimerResolution();
// Both raise the period to the device minimum.
void BeginTimerPeriod(const Milliseconds& period);
void EndTimerPeriod(const Milliseconds& period);

class Timer;
using TimerFunction = void (*)(int32_t userValue);

// Handed to the timer service with the Timer as its value.
void TimerProc(uintptr_t user);

class Timer {
public:
    enum State : int32_t { kIdle = 0, kOneShotStarted = 1, kPeriodicStarted = 2 };

    Timer();
    Timer(const Milliseconds& period, bool periodic);
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Calls the callback with value, when one is set.
    virtual void Tick(int32_t value);

    void SetCallback(TimerFunction callback) { fCallback.store(callback, std::memory_order_relaxed); }
    void ClearCallback() { SetCallback(nullptr); }
    void SetUserData(int32_t value) { fUserData.store(value, std::memory_order_relaxed); }
    int32_t UserData() const { return fUserData.load(std::memory_order_relaxed); }

    bool SetPeriod(const Milliseconds& period);
    Milliseconds Period() const { return fPeriod; }
    // 0 asks for the device minimum.
    void SetResolution(const Milliseconds& resolution);
    Milliseconds Resolution() const { return fResolution; }

    bool Start();
    bool StartWithPeriod(const Milliseconds& period);
    // As Start, keeping the start time of the last start.
    bool Restart();
    // Ends the event; the state keeps its value.
    void Kill();
    // True while an event id is held, which a fired one-shot event still does
    // until it is killed or started again.
    bool IsRunning() const { return fTimerId != 0; }
    // Time left until the first expiry after the last start; 0 once it is past.
    Milliseconds Remaining() const;
    // Ends the event, then forgets it and every setting but the period and the
    // start time.
    void Reset();

    bool Equals(const Timer& other) const;
    bool IsLonger(const Timer& other) const { return fPeriod > other.fPeriod; }

    uint32_t TimerId() const { return fTimerId; }
    bool IsPeriodic() const { return fPeriodic != 0; }
    int32_t GetState() const { return fState; }
    Milliseconds StartTime() const { return fStartTime; }
    // A one-shot event has fired since its start and its callback has returned:
    // the main loop's side of the hand-over from the timer thread.
    bool HasExpired() const { return fExpired.load(std::memory_order_acquire); }

private:
    friend void TimerProc(uintptr_t user);
    bool StartEvent(bool newStartTime);

    uint32_t fTimerId = 0;
    std::atomic<int32_t> fUserData{0};
    int32_t fPeriodic = 0;
    Milliseconds fPeriod;
    std::atomic<TimerFunction> fCallback{nullptr};
    Milliseconds fResolution;
    Milliseconds fStartTime;
    int32_t fState = kIdle;
    std::atomic<bool> fExpired{false};
};
