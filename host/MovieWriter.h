#pragma once

// Writes a self-contained QuickTime movie: pictures stored losslessly
// (QuickTime Animation), sound as big-endian 16-bit stereo, captions as text
// tracks. Rules the writer keeps:
// (1) Until Finish succeeds nothing at the path changes; what is written goes
//     to a temporary file beside it, which is removed on any failure and when
//     the writer is destroyed unfinished.
// (2) Finish makes the file durable (synced) before it replaces the path, and
//     syncs the folder after, so a crash leaves the old file or the new one.
// (3) Every time is a count in spec.timeScale, which is also the movie
//     header's scale, so the file opens with that TimeScale() and its
//     Duration() is where the longest track ends, in that scale.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "host/raster/PixelBuffer.h"

namespace kestro::host {

struct MovieWriterSpec {
    int32_t timeScale = 600;  // of the movie and its video and text tracks
    int32_t width = 0;        // 0 x 0: no video track
    int32_t height = 0;
    int32_t sampleRate = 0;  // 0: no sound track; sound is stereo, signed 16-bit
    size_t textTracks = 0;
};

class MovieWriter {
public:
    // Sides of a picture and text tracks a movie may have; a larger spec is refused.
    static constexpr int32_t kMaxSide = 8192;  // as much as the movie reader shows
    static constexpr size_t kMaxTextTracks = 64;
    static constexpr int32_t kMaxSampleRate = 192000;

    // Starts a QuickTime file that will replace path (a link is followed to
    // the file it names). nullptr with a one-line *error for a bad spec (no
    // track at all, a negative or too large size, one side 0 but not the
    // other, a scale <= 0, a rate outside 0 to 192000), a folder that is
    // missing or not writable, or a path that names something not a file.
    static std::unique_ptr<MovieWriter> Create(const std::filesystem::path& path, const MovieWriterSpec& spec,
                                               std::string* error = nullptr);
    // Without Finish the temporary is removed and path is left as it was.
    virtual ~MovieWriter() = default;

    // A frame (spec width x height; layout 17, blue, green, red, spare, is
    // taken as it stands, other layouts by their colours) shown from time for
    // duration. A track stores only where each frame starts, so a frame lasts
    // until the next one starts: a gap lengthens the frame before it (the
    // last keeps its duration). Nothing is shown before a late first frame.
    // False, nothing written, for a movie without pictures, a frame of another
    // size, a time not after the last frame's or a duration <= 0.
    virtual bool AddFrame(int64_t time, int64_t duration, const PixelBuffer& frame) = 0;
    // Sound frames appended in order (stereo interleaved, so an even count of
    // samples). False for a movie without sound or an odd count.
    virtual bool AddSound(std::span<const int16_t> stereo) = 0;
    // A caption on text track `track` (0-based) from start for duration;
    // gaps between captions read back as samples of empty text.
    // False for a bad track, a start not after the track's last, a duration
    // <= 0 or a text longer than 65535 bytes (a sample's length is 16-bit).
    virtual bool AddText(size_t track, int64_t start, int64_t duration, const std::string& text) = 0;
    // Writes the rest, syncs the file, renames it over path, syncs the folder.
    // A track that was given nothing is left out of the file (the muxer
    // writes no empty tracks), so the file's tracks are those that got samples,
    // in the order pictures, sound, text tracks.
    // False with *error, path left as it was, on any failure (also one met by
    // an Add call before). A second call answers false.
    virtual bool Finish(std::string* error = nullptr) = 0;
};

}  // namespace kestro::host
