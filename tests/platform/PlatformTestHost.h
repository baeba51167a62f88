#pragma once

#include "host/FileSettingsStore.h"
#include "host/headless/HeadlessMachine.h"
#include "host/headless/HeadlessTimerService.h"
#include "platform/PlatformHost.h"
#include "platform/Timer.h"
#include "tests/core/FakeCoreEnvironment.h"

// The platform classes over a headless machine and headless timers, both on
// the core environment's manual clock, with settings kept in memory; installed for the object's lifetime.
class PlatformTestHost {
public:
    PlatformTestHost() : fTimers(fEnvironment.Manual()) {
        fPrevious = SetPlatformHost(PlatformHost{&fTimers, &fMachine, &fSettings});
        ReadTimerDeviceCaps();
    }
    ~PlatformTestHost() {
        SetPlatformHost(fPrevious);
        ReadTimerDeviceCaps();
    }
    PlatformTestHost(const PlatformTestHost&) = delete;
    PlatformTestHost& operator=(const PlatformTestHost&) = delete;

    kestro::host::HeadlessMachine& Machine() { return fMachine; }
    kestro::host::HeadlessTimerService& Timers() { return fTimers; }
    kestro::host::ManualClock& Clock() { return fEnvironment.Manual(); }
    FakeCoreEnvironment& Environment() { return fEnvironment; }
    kestro::host::FileSettingsStore& SettingsStore() { return fSettings; }

private:
    FakeCoreEnvironment fEnvironment;
    kestro::host::HeadlessTimerService fTimers;
    kestro::host::HeadlessMachine fMachine;
    kestro::host::FileSettingsStore fSettings;
    PlatformHost fPrevious;
};
