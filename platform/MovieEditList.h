#pragma once

// A movie made of segments of other movies, as cutting, copying and pasting
// leave it. Segments share the decoded movies they come from rather than copy
// them: the file stays open while any edited movie shows part of it.
// (1) Segments follow each other without gaps; the movie's duration is the
//     sum of their durations, in the edited movie's own scale.
// (2) Tracks are matched by kind and rank: the second video track of the
//     edited movie shows the second video track of each segment's movie. A
//     pasted movie with more tracks of a kind adds them.
// (3) Frames of a segment whose movie has another frame size are stretched to
//     the edited movie's size.
// (4) Sound is heard segment after segment while the segments have sound;
//     a segment without any ends it until play starts again.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/QuickTimeMovies.h"

class MovieEditList final : public MovieData {
public:
    struct Segment {
        std::shared_ptr<MovieData> source;
        uint32_t sourceStart = 0;     // in the source's scale
        uint32_t sourceDuration = 0;
        uint32_t duration = 0;        // in the edited movie's scale
        std::vector<int32_t> trackMap;  // edited track index -> source track index, -1 for none
        int32_t sourceWidth = 0;  // of the source's frames
        int32_t sourceHeight = 0;
    };

    // The whole of base, as one segment.
    explicit MovieEditList(std::shared_ptr<MovieData> base);
    // No segments yet, in scale, with these tracks.
    MovieEditList(uint32_t scale, std::vector<MovieTrackInfo> tracks);

    // The part [start, start + duration) as a new edited movie in this scale
    // with these tracks; clamped to the movie.
    std::unique_ptr<MovieEditList> Copy(uint32_t start, uint32_t duration) const;
    // Takes [start, start + duration) out; later segments move up.
    void Remove(uint32_t start, uint32_t duration);
    // Puts [start, start + duration) of other (in other's scale) in at `at`
    // (this scale). False, nothing changed, when a range lies outside its movie.
    bool Insert(const MovieEditList& other, uint32_t start, uint32_t duration, uint32_t at);

    uint32_t TimeScale() const override { return fScale; }
    uint32_t Duration() const override;
    std::vector<MovieTrackInfo> Tracks() const override;
    bool FrameAt(uint32_t time, std::vector<uint32_t>& pixels) override;
    std::string TextAt(int32_t track, uint32_t time) override;
    const std::vector<uint32_t>& SampleTimes(bool visual) override;
    void SetTrackEnabled(int32_t track, bool enabled) override;
    bool StartSound(uint32_t time) override;
    void StopSound() override;
    void ServiceSound() override;
    int64_t SoundTime() const override;
    bool SoundFinished() const override;
    void SetSoundLevels(int32_t volume, int32_t balance) override;
    bool ReadSound(uint32_t start, uint32_t duration, int32_t rate, std::vector<int16_t>& stereo) override;

private:
    // The segment that shows time (the last one for times at or past the end),
    // and where it starts; -1 when there are none.
    int32_t SegmentAt(uint32_t time, uint32_t& segmentStart) const;
    uint32_t ToSource(const Segment& segment, uint32_t offset) const;
    uint32_t FromSource(const Segment& segment, uint32_t sourceOffset) const;
    // Splits the segment at time so that a segment starts there; its index.
    size_t SplitAt(uint32_t time);
    // Matches source's tracks to ours, adding tracks we lack.
    void MapTracks(Segment& segment);
    int32_t SoundTrackOf(const Segment& segment) const;
    bool StartSegmentSound(size_t index, uint32_t sourceTime);
    void Changed();

    uint32_t fScale = 600;
    std::vector<MovieTrackInfo> fTracks;
    std::vector<Segment> fSegments;
    std::vector<bool> fDisabled;  // by edited track
    std::vector<uint32_t> fVisualTimes;
    std::vector<uint32_t> fSoundTimes;
    std::vector<uint32_t> fSourcePixels;
    // Sound: the segment heard now, -1 for none.
    int32_t fSoundSegment = -1;
    uint32_t fSoundSegmentStart = 0;
    int64_t fLastHeard = -1;
    int32_t fVolume = 256;
    int32_t fBalance = 0;
};
