#include "host/sdl/SdlAudioMixer.h"

#include <SDL.h>

#include <algorithm>

namespace kestro::host {

std::unique_ptr<SdlAudioMixer> SdlAudioMixer::Open() {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioMixer::Callback;
    std::unique_ptr<SdlAudioMixer> mixer(new SdlAudioMixer());
    want.userdata = mixer.get();
    SDL_AudioSpec have{};
    // Only the rate may differ from what is asked: SDL converts the rest.
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) return nullptr;
    mixer->fDevice = device;
    mixer->fSampleRate = have.freq;
    // A channel holds about half a second, many device buffers.
    mixer->fChannelFrames = size_t(std::max(have.freq / 2, int(have.samples) * 4));
    // The device stays paused until a channel opens: silence is not mixed.
    return mixer;
}

SdlAudioMixer::~SdlAudioMixer() {
    if (fDevice != 0) SDL_CloseAudioDevice(fDevice);
}

std::shared_ptr<AudioChannel> SdlAudioMixer::OpenChannel() {
    auto channel = std::make_shared<AudioChannel>(fChannelFrames);
    SDL_LockAudioDevice(fDevice);
    fChannels.push_back(channel);
    const bool first = fChannels.size() == 1;
    SDL_UnlockAudioDevice(fDevice);
    if (first) SDL_PauseAudioDevice(fDevice, 0);
    return channel;
}

void SdlAudioMixer::CloseChannel(const std::shared_ptr<AudioChannel>& channel) {
    SDL_LockAudioDevice(fDevice);
    std::erase(fChannels, channel);
    const bool none = fChannels.empty();
    SDL_UnlockAudioDevice(fDevice);
    if (none) SDL_PauseAudioDevice(fDevice, 1);
}

void SdlAudioMixer::Callback(void* user, uint8_t* stream, int length) {
    auto* mixer = static_cast<SdlAudioMixer*>(user);
    MixChannels(mixer->fChannels, reinterpret_cast<int16_t*>(stream), size_t(length) / 4, mixer->MasterLevel());
}

}  // namespace kestro::host
