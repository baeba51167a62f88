#pragma once

// Movies made up at test time for elements that play them: a few frames of
// solid colour, a sound track and captions, opened by name through the movie
// opener while a FakeMovies is alive. Times are in the movie's scale.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/QuickTimeMovies.h"

namespace media_test {

// What a fake movie's sound output was told, and what it answers: the test
// moves heard to stand for the output taking samples.
struct FakeSound {
    std::vector<uint32_t> starts;  // the time of each start
    int stops = 0;
    bool playing = false;
    int64_t heard = -1;
    bool finished = false;
    int32_t volume = -1;
    int32_t balance = 0;
};

struct FakeMovieSpec {
    uint32_t scale = 600;
    uint32_t duration = 600;
    int32_t width = 4;   // 0: a sound-only movie
    int32_t height = 2;
    uint32_t frameLength = 150;  // each frame shows for this long
    bool sound = true;
    // Captions: (start, text), each shown until the next.
    std::vector<std::pair<uint32_t, std::string>> captions;
    FakeSound* output = nullptr;  // null: the sound is never heard
};

// The colour of frame n: red n * 40, green 0x80, blue 0x10.
inline uint32_t FakeFrameColor(uint32_t frame) { return ((frame * 40u) & 0xFFu) << 16 | 0x8010u; }

class FakeMovieData : public MovieData {
public:
    explicit FakeMovieData(FakeMovieSpec spec) : fSpec(std::move(spec)) {}

    uint32_t TimeScale() const override { return fSpec.scale; }
    uint32_t Duration() const override { return fSpec.duration; }
    std::vector<MovieTrackInfo> Tracks() const override
    {
        std::vector<MovieTrackInfo> tracks;
        if (fSpec.width > 0) tracks.push_back({kTrackVideo, fSpec.width, fSpec.height, 0, fSpec.duration, 32});
        if (fSpec.sound) tracks.push_back({kTrackSound, 0, 0, 0, fSpec.duration, 0});
        if (!fSpec.captions.empty()) tracks.push_back({kTrackText, 0, 0, 0, fSpec.duration, 0});
        return tracks;
    }
    bool FrameAt(uint32_t time, std::vector<uint32_t>& pixels) override
    {
        if (fSpec.width <= 0) return false;
        const uint32_t frame = std::min(time, fSpec.duration == 0 ? 0 : fSpec.duration - 1) / fSpec.frameLength;
        pixels.assign(static_cast<size_t>(fSpec.width) * fSpec.height, FakeFrameColor(frame));
        return true;
    }
    std::string TextAt(int32_t, uint32_t time) override
    {
        std::string shown;
        for (const auto& [start, text] : fSpec.captions) {
            if (start <= time) shown = text;
        }
        return shown;
    }
    const std::vector<uint32_t>& SampleTimes(bool visual) override
    {
        std::vector<uint32_t>& times = visual ? fVisualTimes : fSoundTimes;
        times.clear();
        const uint32_t step = visual ? fSpec.frameLength : fSpec.scale / 10;
        for (uint32_t t = 0; t < fSpec.duration; t += step) times.push_back(t);
        return times;
    }

    bool StartSound(uint32_t time) override
    {
        if (fSpec.output == nullptr || !fSpec.sound) return false;
        fSpec.output->starts.push_back(time);
        fSpec.output->playing = true;
        fSpec.output->heard = time;
        return true;
    }
    void StopSound() override
    {
        if (fSpec.output == nullptr) return;
        ++fSpec.output->stops;
        fSpec.output->playing = false;
    }
    int64_t SoundTime() const override { return fSpec.output != nullptr && fSpec.output->playing ? fSpec.output->heard : -1; }
    bool SoundFinished() const override { return fSpec.output == nullptr || fSpec.output->finished; }
    // Each sound frame holds its own number counted from the movie's start,
    // on both sides.
    bool ReadSound(uint32_t start, uint32_t duration, int32_t rate, std::vector<int16_t>& stereo) override
    {
        if (!fSpec.sound) return false;
        const uint64_t first = uint64_t{start} * rate / fSpec.scale;
        const uint64_t frames = uint64_t{duration} * rate / fSpec.scale;
        for (uint64_t f = first; f < first + frames; ++f) stereo.insert(stereo.end(), 2, static_cast<int16_t>(f));
        return true;
    }
    void SetSoundLevels(int32_t volume, int32_t balance) override
    {
        if (fSpec.output == nullptr) return;
        fSpec.output->volume = volume;
        fSpec.output->balance = balance;
    }

private:
    FakeMovieSpec fSpec;
    std::vector<uint32_t> fVisualTimes;
    std::vector<uint32_t> fSoundTimes;
};

// Installs the opener; movies are added by name and open under that path.
class FakeMovies {
public:
    FakeMovies() { fPrevious = UseMovieOpener(&Open); }
    ~FakeMovies()
    {
        UseMovieOpener(fPrevious);
        Specs().clear();
    }
    FakeMovies(const FakeMovies&) = delete;
    FakeMovies& operator=(const FakeMovies&) = delete;

    void Add(const std::string& path, const FakeMovieSpec& spec) { Specs()[path] = spec; }

private:
    static std::map<std::string, FakeMovieSpec>& Specs()
    {
        static std::map<std::string, FakeMovieSpec> specs;
        return specs;
    }
    static std::unique_ptr<MovieData> Open(const std::string& path)
    {
        auto it = Specs().find(path);
        if (it == Specs().end()) return nullptr;
        return std::make_unique<FakeMovieData>(it->second);
    }

    MovieOpener fPrevious = nullptr;
};

}  // namespace media_test
