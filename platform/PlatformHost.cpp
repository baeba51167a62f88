#include "platform/PlatformHost.h"

#include "host/CdAudioMci.h"
#include "host/FileSettingsStore.h"
#include "host/headless/HeadlessMachine.h"
#include "host/headless/HeadlessTimerService.h"
#include "host/headless/ManualClock.h"

namespace {

struct InertHost {
    kestro::host::ManualClock clock;
    // The timers are built on the clock, so the clock has to stay declared before them.
    kestro::host::HeadlessTimerService timers{clock};
    kestro::host::HeadlessMachine machine;
    kestro::host::FileSettingsStore settings;
    kestro::host::CdAudioMci mci{[](char) { return std::optional<std::filesystem::path>(); }};
};

InertHost& Inert() {
    // Built at the first request that needs it, so a fully installed host never creates it.
    static InertHost host;
    return host;
}

PlatformHost gInstalled;

}  // namespace

kestro::host::TimerService& PlatformTimers() {
    return gInstalled.timers != nullptr ? *gInstalled.timers : Inert().timers;
}

kestro::host::Machine& PlatformMachine() {
    return gInstalled.machine != nullptr ? *gInstalled.machine : Inert().machine;
}

kestro::host::SettingsStore& PlatformSettings() {
    return gInstalled.settings != nullptr ? *gInstalled.settings : Inert().settings;
}

kestro::host::MciService& PlatformMci() { return gInstalled.mci != nullptr ? *gInstalled.mci : Inert().mci; }

PlatformHost SetPlatformHost(const PlatformHost& host) {
    PlatformHost previous = gInstalled;
    gInstalled = host;
    return previous;
}
