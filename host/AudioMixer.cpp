#include "host/AudioMixer.h"

#include <algorithm>
#include <bit>

namespace kestro::host {

AudioChannel::AudioChannel(size_t capacityFrames)
    : fRing(2 * std::bit_ceil(std::max<size_t>(capacityFrames, 2))),
      fMask(std::bit_ceil(std::max<size_t>(capacityFrames, 2)) - 1) {}

size_t AudioChannel::Queued() const {
    return size_t(fWritten.load(std::memory_order_acquire) - fRead.load(std::memory_order_acquire));
}

size_t AudioChannel::Space() const { return fMask + 1 - Queued(); }

size_t AudioChannel::Write(const int16_t* stereoFrames, size_t frameCount) {
    const uint64_t written = fWritten.load(std::memory_order_relaxed);
    const size_t count = std::min(frameCount, Space());
    for (size_t i = 0; i < count; ++i) {
        const size_t slot = size_t((written + i) & fMask);
        fRing[2 * slot] = stereoFrames[2 * i];
        fRing[2 * slot + 1] = stereoFrames[2 * i + 1];
    }
    fWritten.store(written + count, std::memory_order_release);
    return count;
}

void AudioChannel::Flush() {
    // The output only moves the read position forward up to the written one,
    // so taking back the written position would race with it; skipping the
    // read position ahead instead is the output's own kind of move.
    fRead.store(fWritten.load(std::memory_order_relaxed), std::memory_order_release);
}

void AudioChannel::SetVolume(int32_t volume) {
    fVolume.store(std::clamp(volume, 0, 256), std::memory_order_relaxed);
}

void AudioChannel::SetBalance(int32_t balance) {
    fBalance.store(std::clamp(balance, -128, 128), std::memory_order_relaxed);
}

size_t AudioChannel::MixInto(int32_t* mix, size_t frameCount) {
    if (Paused()) return 0;
    uint64_t read = fRead.load(std::memory_order_acquire);
    const uint64_t written = fWritten.load(std::memory_order_acquire);
    const size_t count = size_t(std::min<uint64_t>(frameCount, written - read));
    const int32_t volume = Volume();
    const int32_t balance = Balance();
    // Balance turns the far side down; the near side keeps the full volume.
    const int32_t left = volume * (balance > 0 ? 128 - balance : 128) / 128;
    const int32_t right = volume * (balance < 0 ? 128 + balance : 128) / 128;
    for (size_t i = 0; i < count; ++i) {
        const size_t slot = size_t((read + i) & fMask);
        mix[2 * i] += fRing[2 * slot] * left / 256;
        mix[2 * i + 1] += fRing[2 * slot + 1] * right / 256;
    }
    // A flush between the two loads moved the read position past ours; keep its.
    uint64_t expected = read;
    fRead.compare_exchange_strong(expected, read + count, std::memory_order_acq_rel);
    fPlayed.fetch_add(count, std::memory_order_release);
    return count;
}

void MixChannels(const std::vector<std::shared_ptr<AudioChannel>>& channels, int16_t* out,
                 size_t frameCount, uint16_t masterLevel) {
    constexpr size_t kChunk = 512;
    int32_t mix[2 * kChunk];
    for (size_t done = 0; done < frameCount; done += kChunk) {
        const size_t n = std::min(kChunk, frameCount - done);
        std::fill(mix, mix + 2 * n, 0);
        for (const auto& channel : channels) channel->MixInto(mix, n);
        if (masterLevel != AudioMixer::kFullLevel) {
            for (size_t i = 0; i < 2 * n; ++i) {
                mix[i] = int32_t(int64_t(mix[i]) * masterLevel / AudioMixer::kFullLevel);
            }
        }
        for (size_t i = 0; i < 2 * n; ++i) out[2 * done + i] = int16_t(std::clamp(mix[i], -32768, 32767));
    }
}

}  // namespace kestro::host
