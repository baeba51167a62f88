#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestro::host {

// One voice of the mixer: interleaved stereo 16-bit frames at the mixer's
// rate, written on the main thread and taken by the output (the audio device's
// callback, or the headless sink). Only the ring's positions and the settings
// are shared, as atomic words: nothing is locked.
class AudioChannel {
public:
    // capacityFrames is rounded up to a power of two.
    explicit AudioChannel(size_t capacityFrames);

    // Main thread. Writes as many frames as there is room for and returns how
    // many that was.
    size_t Write(const int16_t* stereoFrames, size_t frameCount);
    size_t Space() const;
    size_t Queued() const;
    // Forgets what is queued but not yet played; FramesPlayed keeps its count.
    void Flush();

    // 0 (silent) .. 256 (full), as a QuickTime volume.
    void SetVolume(int32_t volume);
    int32_t Volume() const { return fVolume.load(std::memory_order_relaxed); }
    // -128 (left only) .. 0 (centre) .. 128 (right only), as a QuickTime balance.
    void SetBalance(int32_t balance);
    int32_t Balance() const { return fBalance.load(std::memory_order_relaxed); }
    // A paused channel is skipped by the output: its frames wait.
    void SetPaused(bool paused) { fPaused.store(paused, std::memory_order_relaxed); }
    bool Paused() const { return fPaused.load(std::memory_order_relaxed); }

    // Frames the output has taken since the channel was made. This is the
    // clock of a playing sound.
    uint64_t FramesPlayed() const { return fPlayed.load(std::memory_order_acquire); }

    // Output side. Adds up to frameCount frames, volume and balance applied,
    // into mix (interleaved stereo, 32-bit sums); returns how many it had.
    size_t MixInto(int32_t* mix, size_t frameCount);

private:
    std::vector<int16_t> fRing;  // 2 samples a frame
    size_t fMask;
    std::atomic<uint64_t> fWritten{0};
    std::atomic<uint64_t> fRead{0};
    std::atomic<uint64_t> fPlayed{0};
    std::atomic<int32_t> fVolume{256};
    std::atomic<int32_t> fBalance{0};
    std::atomic<bool> fPaused{false};
};

// Where sound goes. Channels are opened and closed on the main thread.
class AudioMixer {
public:
    virtual ~AudioMixer() = default;
    // Output frames a second; every channel is written at this rate.
    virtual int32_t SampleRate() const = 0;
    // A new channel, already mixed in (empty channels are silent).
    virtual std::shared_ptr<AudioChannel> OpenChannel() = 0;
    virtual void CloseChannel(const std::shared_ptr<AudioChannel>& channel) = 0;
    // Main thread, called while media play: the headless sink takes here the
    // frames that the clock's progress has made due; a device needs nothing.
    virtual void Service() {}

    // The level the whole mix is heard at, left and right alike: 0 (silent)
    // .. kFullLevel. Set on the main thread, read by the output.
    static constexpr uint16_t kFullLevel = 0xFFFF;
    void SetMasterLevel(uint16_t level) { fMasterLevel.store(level, std::memory_order_relaxed); }
    uint16_t MasterLevel() const { return fMasterLevel.load(std::memory_order_relaxed); }

private:
    std::atomic<uint16_t> fMasterLevel{kFullLevel};
};

// Sums frameCount stereo frames of every unpaused channel into out, scaled by
// masterLevel (of AudioMixer::kFullLevel) and clipped to 16 bits; silence
// where no channel has sound. The outputs' common part.
void MixChannels(const std::vector<std::shared_ptr<AudioChannel>>& channels, int16_t* out,
                 size_t frameCount, uint16_t masterLevel = AudioMixer::kFullLevel);

}  // namespace kestro::host
