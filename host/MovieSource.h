#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/AudioMixer.h"
#include "host/raster/PixelBuffer.h"

namespace kestro::host {

enum class MovieTrackKind { Video, Sound, Text, Other };

struct MovieTrack {
    MovieTrackKind kind = MovieTrackKind::Other;
    std::string codec;       // the decoder's short name, e.g. "cinepak", "adpcm_ima_qt"
    int32_t width = 0;       // video only
    int32_t height = 0;
    int32_t depth = 0;       // video only: bits a pixel of the stored frames, 0 when unknown
    int32_t sampleRate = 0;  // sound only
    int32_t channels = 0;    // sound only
    int64_t duration = 0;    // in the movie's time scale
    bool enabled = true;
};

// One caption of a text track, times in the movie's time scale.
struct MovieTextSample {
    int64_t start = 0;
    int64_t duration = 0;
    std::string text;  // as stored (UTF-8 for mov_text)
};

// One open movie file. All times are counts in TimeScale(). Everything is
// called on the main thread; sound reaches the output through an AudioChannel.
class MovieSource {
public:
    static constexpr int32_t kDefaultTimeScale = 600;

    virtual ~MovieSource() = default;

    // The movie header's own scale for QuickTime files; else kDefaultTimeScale.
    virtual int32_t TimeScale() const = 0;
    virtual int64_t Duration() const = 0;
    virtual const std::vector<MovieTrack>& Tracks() const = 0;
    // A disabled track is not drawn, or heard from the next StartAudio on;
    // false for a bad index or a picture track that has no pictures.
    virtual bool SetTrackEnabled(size_t track, bool enabled) = 0;
    // The size of the first video track; 0 x 0 for a movie without pictures.
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;

    // The frame of the first enabled video track shown at time (the last frame
    // starting at or before it; times past the end show the last frame), into
    // out as Width() x Height() pixels of layout 17 (blue, green, red, spare).
    // False, out untouched, when there is no enabled video or it cannot be decoded.
    virtual bool FrameAt(int64_t time, PixelBuffer& out) = 0;
    // The same frame converted straight into target's rows with its top left
    // corner at (left, top): blue, green, red and a spare byte of 0, the
    // pixels of layout 17. Only for a top-down target of layout 17 that holds
    // the whole Width() x Height() frame there; false, target untouched,
    // otherwise and when FrameAt would give false.
    bool FrameInto(int64_t time, PixelBuffer& target, int32_t left, int32_t top) {
        return FrameInto(time, target, left, top, PixelRect{0, 0, Width(), Height()});
    }
    // The same for the part of the frame (in the frame's own coordinates, a
    // non-empty rectangle inside it) alone: the target must hold that part at
    // (left + part.left, top + part.top), and no pixel outside it is written.
    virtual bool FrameInto(int64_t /*time*/, PixelBuffer& /*target*/, int32_t /*left*/, int32_t /*top*/,
                           const PixelRect& /*part*/) {
        return false;
    }
    // The first time after time at which a frame starts (any enabled video
    // track) or a caption starts or ends; Duration() when nothing follows.
    virtual int64_t NextInterestingTime(int64_t time) const = 0;
    // All samples of a text track, in time order, as stored: samples of empty
    // text fill the gaps between captions. Empty for other tracks.
    virtual const std::vector<MovieTextSample>& TextSamples(size_t track) const = 0;

    // Sound: from time on, the first enabled sound track is decoded into
    // channel (converted to the mixer's rate, stereo). ServiceAudio keeps the
    // channel filled and must be called often while playing; StopAudio stops
    // decoding and flushes what was queued. False when there is no enabled
    // sound track.
    virtual bool StartAudio(int64_t time, AudioMixer& mixer, std::shared_ptr<AudioChannel> channel) = 0;
    virtual void ServiceAudio() = 0;
    virtual void StopAudio() = 0;
    // The movie time the listener hears now (the start time plus what the
    // output has taken); -1 when no sound was started. Playing movies follow
    // this clock.
    virtual int64_t AudioTime() const = 0;
    // True once every frame of the sound from the start time has been queued.
    virtual bool AudioFinished() const = 0;

    // The sound of the first enabled sound track from start for duration,
    // converted to rate, stereo, interleaved signed 16-bit, appended to out:
    // exactly round(duration * rate / TimeScale()) frames, padded with silence
    // where the track holds less (past Duration() all is silence). Read on its
    // own, so sound that plays is not disturbed. False, out untouched, when
    // there is no enabled sound track or it cannot be decoded, for a rate
    // outside 1 to 192000, a negative start or duration, or more than an hour
    // of sound at 48 kHz.
    virtual bool ReadSound(int64_t /*start*/, int64_t /*duration*/, int32_t /*rate*/, std::vector<int16_t>& /*out*/) {
        return false;
    }
};

// Opens a movie through FFmpeg. nullptr with a one-line *error for a path that
// is no readable file with bytes (host/PathProblems.h says why) or a file that
// is not a movie that can be played.
std::unique_ptr<MovieSource> OpenMovieSource(const std::filesystem::path& path, std::string* error = nullptr);
// The same from bytes in memory (kept by the source).
std::unique_ptr<MovieSource> OpenMovieSource(std::vector<uint8_t> bytes, std::string* error = nullptr);

}  // namespace kestro::host
