/*
 * Builds the host in two steps, tying timers and events to one clock before mounting folders.
 */
#include "host/headless/HeadlessHost.h"

namespace kestro::host {

HeadlessHost::HeadlessHost() : fTimers(fClock), fEvents(fClock) {}

std::unique_ptr<HeadlessHost> HeadlessHost::Create(const HostPaths& paths, std::string* error) {
    std::unique_ptr<HeadlessHost> host(new HeadlessHost());
    if (!MountHostFolders(host->fFiles, paths, error)) return nullptr;
    // GetSettings dereferences this pointer, so a host must not leave Create without a store.
    host->fSettings = paths.settingsFile.empty() ? std::make_unique<FileSettingsStore>()
                                                 : std::make_unique<FileSettingsStore>(paths.settingsFile);
    return host;
}

}  // namespace kestro::host
