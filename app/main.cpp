// Entry point. For now it brings up the host and runs a bare event loop until the
// window is closed; the application's start-up replaces the loop.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "content/EngineClasses.h"
#include "host/headless/HeadlessHost.h"
#include "host/sdl/SdlHost.h"

namespace {

using namespace kestro::host;

int RunLoop(Host& host, bool waitForEvents) {
    Display& display = host.GetDisplay();
    display.SetCaption("Kestro");
    Frame& frame = display.GetFrame();
    for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) frame.At(x, y) = 0x00101018;
    }
    display.Present(frame.Bounds());

    HostEvent event;
    for (;;) {
        bool got = waitForEvents ? host.GetEvents().Wait(event, 50) : host.GetEvents().Poll(event);
        if (!got) continue;
        switch (event.type) {
            case HostEventType::Close:
                return 0;
            case HostEventType::Quit:
                return event.exitCode;
            case HostEventType::Paint:
                display.Present(frame.Bounds());
                break;
            default:
                break;
        }
    }
}

void Usage() { std::fprintf(stderr, "usage: kestro [--headless]\n"); }

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else {
            Usage();
            return 2;
        }
    }

    std::string error;
    if (!RegisterPersistentClasses(&error)) {
        std::fprintf(stderr, "kestro: %s\n", error.c_str());
        return 1;
    }

    HostPaths paths = HostPaths::Defaults();
    if (headless) {
        auto host = HeadlessHost::Create(paths, &error);
        if (host == nullptr) {
            std::fprintf(stderr, "kestro: %s\n", error.c_str());
            return 1;
        }
        host->Script().SetQuitWhenEmpty(true);
        return RunLoop(*host, false);
    }
    auto host = SdlHost::Create(paths, &error);
    if (host == nullptr) {
        std::fprintf(stderr, "kestro: %s\n", error.c_str());
        return 1;
    }
    return RunLoop(*host, true);
}
