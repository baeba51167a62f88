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
    if (error != nullptr && error->empty()) *error = message;
    return false;
}

bool ToBuffer(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, kestro::host::PixelBuffer& buffer)
{
    if (pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return false;
    if (buffer.Width() != width || buffer.Height() != height) {
        if (!buffer.Allocate(width, height, 17)) return false;
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = buffer.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t word = pixels[static_cast<size_t>(y) * width + x];
            uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;  // blue, green, red, spare
            p[0] = static_cast<uint8_t>(word);
            p[1] = static_cast<uint8_t>(word >> 8);
            p[2] = static_cast<uint8_t>(word >> 16);
            p[3] = 0;
        }
    }
    return true;
}

bool WriteFrames(MovieData& movie, int32_t width, int32_t height, kestro::host::MovieWriter& writer)
{
    const uint32_t duration = movie.Duration();
    std::vector<uint32_t> times = movie.SampleTimes(true);
    std::vector<uint32_t> pixels;
    kestro::host::PixelBuffer frame;
    // A frame is written once the next one's time is known.
    bool pending = false;
    uint32_t pendingTime = 0;
    kestro::host::PixelBuffer pendingFrame;
    for (uint32_t time : times) {
        if (time >= duration) break;
        if (!movie.FrameAt(time, pixels) || !ToBuffer(pixels, width, height, frame)) continue;
        if (pending && !writer.AddFrame(pendingTime, time - pendingTime, pendingFrame)) return false;
        std::swap(pendingFrame, frame);
        pendingTime = time;
        pending = true;
    }
    return !pending || writer.AddFrame(pendingTime, std::max<uint32_t>(1, duration - pendingTime), pendingFrame);
}

bool WriteCaptions(MovieData& movie, const std::vector<int32_t>& textTracks, kestro::host::MovieWriter& writer)
{
    const uint32_t duration = movie.Duration();
    std::vector<uint32_t> times = movie.SampleTimes(true);
    times.push_back(duration);
    for (size_t k = 0; k < textTracks.size(); ++k) {
        std::string shown;
        uint32_t since = 0;
        for (uint32_t time : times) {
            if (time > duration) break;
            const std::string text = time < duration ? movie.TextAt(textTracks[k], time) : std::string();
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
    for (uint64_t at = 0; at < duration; at += chunk) {
        const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(chunk, duration - at));
        // Counted from the start, so that the chunks add up to the whole.
        const auto framesTo = [&](uint64_t t) { return (t * static_cast<uint64_t>(rate) + scale / 2) / scale; };
        const size_t frames = static_cast<size_t>(framesTo(at + length) - framesTo(at));
        sound.clear();
        if (!movie.ReadSound(static_cast<uint32_t>(at), length, rate, sound)) sound.clear();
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
