#include "host/AudioMixer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "host/headless/ClockAudioSink.h"
#include "host/sdl/SdlAudioMixer.h"
#include "host/headless/ManualClock.h"

namespace KESTRO_UNITY_ID {

using namespace kestro::host;

// A channel holding frames of (1000, -2000), mixed once at a volume and balance.
struct LevelCase {
    int32_t volume;
    int32_t balance;
    int16_t left;
    int16_t right;
};

class AudioLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(AudioLevelTest, VolumeScalesAndBalanceTurnsTheFarSideDown) {
    const LevelCase& c = GetParam();
    AudioChannel channel(64);
    const std::vector<int16_t> frames = {1000, -2000, 1000, -2000};
    ASSERT_EQ(channel.Write(frames.data(), 2), 2u);
    channel.SetVolume(c.volume);
    channel.SetBalance(c.balance);
    int16_t out[8];
    MixChannels({std::make_shared<AudioChannel>(1)}, out, 4);  // an empty channel is silence
    EXPECT_EQ(std::vector<int16_t>(out, out + 8), std::vector<int16_t>(8, 0));
    std::vector<std::shared_ptr<AudioChannel>> channels = {std::shared_ptr<AudioChannel>(&channel, [](auto*) {})};
    MixChannels(channels, out, 4);
    EXPECT_EQ(out[0], c.left);
    EXPECT_EQ(out[1], c.right);
    EXPECT_EQ(out[4], 0);  // past what the channel held
    EXPECT_EQ(channel.FramesPlayed(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Levels, AudioLevelTest,
                         testing::Values(LevelCase{256, 0, 1000, -2000}, LevelCase{128, 0, 500, -1000},
                                         LevelCase{0, 0, 0, 0}, LevelCase{400, 0, 1000, -2000},  // clamped to 256
                                         LevelCase{256, 128, 0, -2000}, LevelCase{256, -128, 1000, 0},
                                         LevelCase{256, 64, 500, -2000}, LevelCase{256, -64, 1000, -1000},
                                         LevelCase{128, 64, 250, -1000}));

TEST(AudioChannelTest, RingKeepsOrderAcrossItsEndAndRefusesWhatDoesNotFit) {
    AudioChannel channel(4);
    std::vector<int16_t> frames;
    for (int16_t i = 1; i <= 12; ++i) frames.push_back(i);
    EXPECT_EQ(channel.Write(frames.data(), 6), 4u);  // room for four frames
    EXPECT_EQ(channel.Space(), 0u);
    int32_t mix[16] = {};
    EXPECT_EQ(channel.MixInto(mix, 3), 3u);
    EXPECT_EQ(channel.Write(frames.data() + 8, 2), 2u);  // wraps round
    std::fill(std::begin(mix), std::end(mix), 0);
    EXPECT_EQ(channel.MixInto(mix, 8), 3u);
    EXPECT_EQ(std::vector<int32_t>(mix, mix + 6), (std::vector<int32_t>{7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(channel.FramesPlayed(), 6u);

    // Paused frames wait; flushed ones are gone but the count of played stays.
    channel.Write(frames.data(), 2);
    channel.SetPaused(true);
    EXPECT_EQ(channel.MixInto(mix, 8), 0u);
    channel.SetPaused(false);
    channel.Flush();
    EXPECT_EQ(channel.Queued(), 0u);
    EXPECT_EQ(channel.MixInto(mix, 8), 0u);
    EXPECT_EQ(channel.FramesPlayed(), 6u);
}

TEST(ClockAudioSinkTest, TakesExactlyTheFramesTheClockMadeDue) {
    ManualClock clock;
    ClockAudioSink sink(clock, 44100);
    auto channel = sink.OpenChannel();
    std::vector<int16_t> frames(2 * 30000, 7);
    ASSERT_EQ(channel->Write(frames.data(), 30000), 30000u);
    // Steps of a third of a millisecond would each round; the sum must not.
    uint64_t us = 0;
    for (int i = 0; i < 1500; ++i) {
        us += 333;
        clock.SetMicroseconds(us);
        sink.Service();
    }
    EXPECT_EQ(sink.FramesTaken(), 22027u);  // 0.4995 s at 44.1 kHz, rounded down once
    EXPECT_EQ(channel->FramesPlayed(), 22027u);
    EXPECT_EQ(sink.LastMix()[0], 7);
    sink.CloseChannel(channel);
    clock.SetMicroseconds(2000000);
    sink.Service();
    EXPECT_EQ(channel->FramesPlayed(), 22027u);  // no longer mixed
    EXPECT_EQ(sink.FramesTaken(), 88200u);
}

// The sink hears the whole mix at its master level, the two sides alike.
TEST(ClockAudioSinkTest, TheMasterLevelScalesTheWholeMix) {
    const struct {
        uint16_t level;
        int16_t left;
        int16_t right;
    } cases[] = {{AudioMixer::kFullLevel, 1000, -2000}, {32767, 499, -999}, {655, 9, -19}, {0, 0, 0}};
    for (const auto& c : cases) {
        ManualClock clock;
        ClockAudioSink sink(clock, 1000);
        EXPECT_EQ(sink.MasterLevel(), AudioMixer::kFullLevel);
        sink.SetMasterLevel(c.level);
        auto channel = sink.OpenChannel();
        const std::vector<int16_t> frames = {1000, -2000, 1000, -2000};
        ASSERT_EQ(channel->Write(frames.data(), 2), 2u);
        clock.SetMicroseconds(1000);
        sink.Service();
        ASSERT_GE(sink.LastMix().size(), 2u);
        EXPECT_EQ(sink.LastMix()[0], c.left) << c.level;
        EXPECT_EQ(sink.LastMix()[1], c.right) << c.level;
        sink.CloseChannel(channel);
    }
}

// The device opens under SDL's silent driver, at the rate asked for or the
// one the device has, and its channels come and go while it runs.
TEST(SdlAudioMixerTest, OpensTheDeviceAndTakesChannelsWhileItRuns) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    {
        auto mixer = SdlAudioMixer::Open();
        ASSERT_NE(mixer, nullptr) << SDL_GetError();
        EXPECT_GT(mixer->SampleRate(), 0);
        auto first = mixer->OpenChannel();
        auto second = mixer->OpenChannel();
        std::vector<int16_t> frames(2 * 256, 100);
        EXPECT_EQ(first->Write(frames.data(), 256), 256u);
        EXPECT_GE(second->Space(), size_t(mixer->SampleRate() / 2));
        mixer->CloseChannel(first);
        mixer->CloseChannel(second);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
