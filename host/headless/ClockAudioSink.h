#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/AudioMixer.h"
#include "host/Clock.h"

namespace kestro::host {

// An output that hears nothing: it takes frames at the pace of a clock, so
// playback under a clock a test moves is exact, and a machine without a sound
// device still plays movies at their speed. The mix of the last Service stays
// readable.
class ClockAudioSink : public AudioMixer {
public:
    explicit ClockAudioSink(const Clock& clock, int32_t sampleRate = 44100);

    int32_t SampleRate() const override { return fSampleRate; }
    std::shared_ptr<AudioChannel> OpenChannel() override;
    void CloseChannel(const std::shared_ptr<AudioChannel>& channel) override;
    // Takes the frames due since the last call (or since the sink was made).
    void Service() override;

    uint64_t FramesTaken() const { return fTaken; }
    const std::vector<int16_t>& LastMix() const { return fLastMix; }
    // The channels open now, in the order they were opened.
    const std::vector<std::shared_ptr<AudioChannel>>& Channels() const { return fChannels; }

private:
    const Clock& fClock;
    int32_t fSampleRate;
    uint64_t fOrigin;  // microseconds
    uint64_t fTaken = 0;
    std::vector<std::shared_ptr<AudioChannel>> fChannels;
    std::vector<int16_t> fLastMix;
};

}  // namespace kestro::host
