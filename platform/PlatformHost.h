#pragma once

// The host services the platform classes reach the machine through. The
// application installs its host's at start-up, before any timer starts; tests
// install their own. Until then an inert set answers: timers that never fire
// and the default headless machine.
namespace kestro::host {
class Machine;
class TimerService;
}  // namespace kestro::host

struct PlatformHost {
    kestro::host::TimerService* timers = nullptr;
    kestro::host::Machine* machine = nullptr;
};

kestro::host::TimerService& PlatformTimers();
kestro::host::Machine& PlatformMachine();

// Installs host (a null member brings back the inert service); returns what was
// installed before. Main thread only, while no timer runs.
PlatformHost SetPlatformHost(const PlatformHost& host);
