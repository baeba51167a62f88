// Opens the fuzzer's bytes as a movie through the host's movie service, reads
// its tracks and captions, shows a few frames and plays some of its sound into
// the clock-paced sink. Whatever the bytes, this must end without a crash, a
// leak or undefined behaviour, and what was accepted must hold:
//   - every frame handed out has the movie's size and 32-bit pixels;
//   - next interesting times move forward;
//   - sound never plays more frames than the sink took;
//   - sound read on its own (while other sound plays) has exactly the frames
//     asked for.
// A broken rule aborts, so that the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/FfmpegMovieSource.h"
#include "host/MovieSource.h"
#include "host/headless/ClockAudioSink.h"
#include "host/headless/ManualClock.h"

using namespace kestro::host;

namespace {

void Check(bool rule) {
    if (!rule) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    (void)ReadMovieHeader(std::span<const uint8_t>(bytes));
    auto movie = OpenMovieSource(std::move(bytes));
    if (movie == nullptr) return 0;

    Check(movie->TimeScale() > 0);
    for (size_t i = 0; i < movie->Tracks().size(); ++i) {
        int64_t last = INT64_MIN;
        for (const MovieTextSample& sample : movie->TextSamples(i)) {
            Check(sample.start >= last && sample.duration >= 0);
            last = sample.start;
        }
    }
    const int64_t duration = movie->Duration();
    int64_t time = 0;
    for (int frame = 0; frame < 4; ++frame) {
        PixelBuffer picture;
        if (movie->FrameAt(time, picture)) {
            Check(picture.Width() == movie->Width() && picture.Height() == movie->Height() &&
                  picture.Layout() == 17);
        }
        const int64_t next = movie->NextInterestingTime(time);
        Check(next > time || next == duration);
        time = next > time ? next : time + 1;
    }
    PixelBuffer picture;
    (void)movie->FrameAt(duration / 2, picture);  // a seek back

    // A tenth of a second and a bit, from a third of the way in.
    auto readSound = [&] {
        const int64_t scale = movie->TimeScale();
        const int64_t stretch = scale / 10 + 1;
        const int64_t frames = (stretch * 22050 * 2 + scale) / (scale * 2);
        std::vector<int16_t> sound;
        if (movie->ReadSound(duration > 0 ? duration / 3 : 0, stretch, 22050, sound)) {
            Check(sound.size() == size_t(frames) * 2);
        }
    };
    ManualClock clock;
    ClockAudioSink sink(clock);
    auto channel = sink.OpenChannel();
    if (movie->StartAudio(0, sink, channel)) {
        for (uint64_t ms = 20; ms <= 200; ms += 20) {
            clock.SetMicroseconds(ms * 1000);
            movie->ServiceAudio();
            if (ms == 100) readSound();
        }
        Check(channel->FramesPlayed() <= sink.FramesTaken());
        movie->StopAudio();
    } else {
        readSound();
    }
    return 0;
}
