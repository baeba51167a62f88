#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/AudioMixer.h"

namespace kestro::host {

// Channels mixed into the SDL audio device, stereo 16-bit. The device's
// callback only reads the channels' rings; the channel list changes with the
// device locked. The device runs only while a channel is open, so a game
// that plays nothing mixes nothing.
class SdlAudioMixer : public AudioMixer {
public:
    // nullptr when no device can be opened (the caller then plays into a
    // ClockAudioSink). The audio subsystem must be started.
    static std::unique_ptr<SdlAudioMixer> Open();
    ~SdlAudioMixer() override;

    int32_t SampleRate() const override { return fSampleRate; }
    std::shared_ptr<AudioChannel> OpenChannel() override;
    void CloseChannel(const std::shared_ptr<AudioChannel>& channel) override;

private:
    SdlAudioMixer() = default;
    static void Callback(void* user, uint8_t* stream, int length);

    uint32_t fDevice = 0;
    int32_t fSampleRate = 0;
    size_t fChannelFrames = 0;
    std::vector<std::shared_ptr<AudioChannel>> fChannels;
};

}  // namespace kestro::host
