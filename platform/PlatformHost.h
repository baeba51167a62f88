#pragma once

// The host services the platform classes reach the machine through. The
// application installs its host's at start-up, before any timer starts; tests
// install their own. Until then an inert set answers: timers that never fire,
// the default headless machine, settings kept in memory and a media control
// interface that knows no drive.
namespace kestro::host {
class Machine;
class MciService;
class SettingsStore;
class TimerService;
}  // namespace kestro::host

struct PlatformHost {
    kestro::host::TimerService* timers = nullptr;
    kestro::host::Machine* machine = nullptr;
    kestro::host::SettingsStore* settings = nullptr;
    kestro::host::MciService* mci = nullptr;
};

kestro::host::TimerService& PlatformTimers();
kestro::host::Machine& PlatformMachine();
kestro::host::SettingsStore& PlatformSettings();
kestro::host::MciService& PlatformMci();

// Installs host (a null member brings back the inert service); returns what was
// installed before. Main thread only, while no timer runs.
PlatformHost SetPlatformHost(const PlatformHost& host);
