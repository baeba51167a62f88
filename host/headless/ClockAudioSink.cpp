#include "host/headless/ClockAudioSink.h"

#include <algorithm>

namespace kestro::host {

namespace {
// Room for about three quarters of a second at 44.1 kHz: the main loop fills
// channels far more often than that.
constexpr size_t kChannelFrames = 32768;
}  // namespace

ClockAudioSink::ClockAudioSink(const Clock& clock, int32_t sampleRate)
    : fClock(clock), fSampleRate(sampleRate), fOrigin(clock.Microseconds()) {}

std::shared_ptr<AudioChannel> ClockAudioSink::OpenChannel() {
    fChannels.push_back(std::make_shared<AudioChannel>(kChannelFrames));
    return fChannels.back();
}

void ClockAudioSink::CloseChannel(const std::shared_ptr<AudioChannel>& channel) {
    std::erase(fChannels, channel);
}

void ClockAudioSink::Service() {
    // Frames due from the origin, computed whole each time so that no
    // rounding piles up across calls.
    const uint64_t elapsed = fClock.Microseconds() - fOrigin;
    const uint64_t due = elapsed / 1000000 * uint64_t(fSampleRate) +
                         elapsed % 1000000 * uint64_t(fSampleRate) / 1000000;
    if (due <= fTaken) return;
    // Long gaps (nothing played for a while) are taken a second at a time and
    // stop as soon as every channel ran dry; what is kept is the last piece.
    uint64_t remaining = due - fTaken;
    fTaken = due;
    while (remaining > 0) {
        const size_t count = size_t(std::min<uint64_t>(remaining, uint64_t(fSampleRate)));
        fLastMix.assign(2 * count, 0);
        MixChannels(fChannels, fLastMix.data(), count, MasterLevel());
        remaining -= count;
        if (std::none_of(fChannels.begin(), fChannels.end(),
                         [](const auto& c) { return c->Queued() > 0 && !c->Paused(); })) {
            break;
        }
    }
}

}  // namespace kestro::host
