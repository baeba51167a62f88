/*
 * Turns a MovieData into a QuickTime file by pulling from it and pushing to a host MovieWriter.
 * WriteMovieFile first surveys the tracks to fill the writer's spec, since the writer is created
 * from it. Then the frames, the sound and the captions go out one after another, each by its own
 * helper, and Finish closes the work. A helper answers false as soon as the writer refuses
 * something, and that ends the whole export.
 */
#include "platform/MovieFileWriter.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/MovieWriter.h"
#include "host/raster/PixelBuffer.h"

namespace {

constexpr int32_t kDefaultSampleRate = 22050;
// Sound is read and written this many seconds at a time.
constexpr uint32_t kSoundChunkSeconds = 10;

bool Fail(std::string* error, const std::string& message)
{
    // A message the writer already left is kept, because it says more about the cause than the
    // general line given here.
    if (error != nullptr && error->empty()) *error = message;
    return false;
}

// Each frame is held back one step, as its length is the distance to the next frame that decodes.
// With times 0, 40 and 80 and a duration of 100 the lengths are 40, 40 and 20; if the frame at 40
// cannot be decoded, the one at 0 lasts 80.
bool WriteFrames(MovieData& movie, int32_t width, int32_t height, kestro::host::MovieWriter& writer)
{
    const uint32_t duration = movie.Duration();
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    const std::vector<uint32_t>& times = movie.SampleTimes(true);
    std::vector<uint32_t> pixels;
    // A frame is written once the next one's time is known.
    bool pending = false;
    uint32_t pendingTime = 0;
    std::vector<uint32_t> pendingPixels;
    const auto writePending = [&](uint32_t length) {
        // The frame's words are the pixels of layout 17 as they lie in memory.
        kestro::host::PixelBuffer frame;
        frame.Borrow(reinterpret_cast<uint8_t*>(pendingPixels.data()), width, height, width * 4, 17);
        return writer.AddFrame(pendingTime, length, frame);
    };
    for (uint32_t time : times) {
        if (time >= duration) break;
        if (!movie.FrameAt(time, pixels) || pixels.size() < size) continue;
        if (pending && !writePending(time - pendingTime)) return false;
        std::swap(pendingPixels, pixels);
        pendingTime = time;
        pending = true;
    }
    return !pending || writePending(std::max<uint32_t>(1, duration - pendingTime));
}

bool WriteCaptions(MovieData& movie, const std::vector<int32_t>& textTracks, kestro::host::MovieWriter& writer)
{
    const uint32_t duration = movie.Duration();
    std::vector<uint32_t> times = movie.SampleTimes(true);
    // The movie's end is added as a last stop, where the text counts as empty, so that a caption
    // still showing is written out.
    times.push_back(duration);
    for (size_t k = 0; k < textTracks.size(); ++k) {
        std::string shown;
        uint32_t since = 0;
        for (uint32_t time : times) {
            if (time > duration) break;
            const std::string text = time < duration ? movie.TextAt(textTracks[k], time) : std::string();
            // Equal text runs on as one caption: "A" at 0 and 40, then "B" at 80, gives "A" for 0
            // to 80.
            if (text == shown && time < duration) continue;
            if (!shown.empty() && time > since && !writer.AddText(k, since, time - since, shown)) return false;
            shown = text;
            since = time;
        }
    }
    return true;
}

bool WriteSound(MovieData& movie, int32_t rate, kestro::host::MovieWriter& writer)
{
    const uint32_t scale = movie.TimeScale();
    const uint32_t duration = movie.Duration();
    const uint32_t chunk = std::max<uint32_t>(1, scale * kSoundChunkSeconds);
    std::vector<int16_t> sound;
    // The position is 64 bits wide so that adding a chunk near the top of the 32-bit range cannot
    // wrap and loop again.
    for (uint64_t at = 0; at < duration; at += chunk) {
        const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(chunk, duration - at));
        // Taking the difference of two running totals keeps rounding from adding up over the
        // chunks.
        const size_t frames = static_cast<size_t>(SoundFramesTo(at + length, rate, scale) - SoundFramesTo(at, rate, scale));
        sound.clear();
        if (!movie.ReadSound(static_cast<uint32_t>(at), length, rate, sound)) sound.clear();
        // A chunk that is short or cannot be read is filled with silence, two samples a frame, so
        // later sound stays in its place.
        sound.resize(frames * 2, 0);
        if (!writer.AddSound(sound)) return false;
    }
    return true;
}

}  // namespace

bool WriteMovieFile(MovieData& movie, const std::string& path, std::string* error)
{
    const std::vector<MovieTrackInfo> tracks = movie.Tracks();
    kestro::host::MovieWriterSpec spec;
    spec.timeScale = static_cast<int32_t>(movie.TimeScale() == 0 ? 600 : movie.TimeScale());
    std::vector<int32_t> textTracks;
    bool sound = false;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const MovieTrackInfo& track = tracks[i];
        // A width still 0 means no video track was chosen yet; tracks without a size are passed
        // over.
        if (track.kind == kTrackVideo && spec.width == 0 && track.width > 0 && track.height > 0) {
            spec.width = track.width;
            spec.height = track.height;
        } else if (track.kind == kTrackSound && !sound) {
            sound = true;
            spec.sampleRate = track.sampleRate > 0 ? track.sampleRate : kDefaultSampleRate;
        } else if (track.kind == kTrackText) {
            textTracks.push_back(static_cast<int32_t>(i));
        }
    }
    spec.textTracks = textTracks.size();
    std::unique_ptr<kestro::host::MovieWriter> writer =
        kestro::host::MovieWriter::Create(std::filesystem::path(path), spec, error);
    if (writer == nullptr) return Fail(error, "cannot write " + path);
    if (spec.width > 0 && !WriteFrames(movie, spec.width, spec.height, *writer)) {
        return Fail(error, "cannot write the frames of " + path);
    }
    if (sound && !WriteSound(movie, spec.sampleRate, *writer)) return Fail(error, "cannot write the sound of " + path);
    if (!WriteCaptions(movie, textTracks, *writer)) return Fail(error, "cannot write the captions of " + path);
    return writer->Finish(error);
}
