/*
 * Presents a movie as a list of segments, each showing a stretch of some source movie, so that
 * cutting and pasting change only the list and not the media. A request for a frame, text or sound
 * finds the segment at the movie time, converts the time to the source's scale and passes the
 * request to that source. Segments share their sources, and each has a trackMap giving, for every
 * track of this movie, the source's track number or -1. Edits split segments at the edges of the
 * range, then erase or insert whole ones. Sound plays one segment at a time, and ServiceSound must
 * be called repeatedly to move on to the next.
 */
#include "platform/MovieEditList.h"

#include <algorithm>
#include <cmath>

namespace {

// Converts a time between scales, rounding to the nearest unit and stopping at the largest 32-bit
// value. One unit at scale 600 becomes (1 * 1000 + 300) / 600 = 2 at scale 1000. The product
// cannot overflow 64 bits while value fits in 32.
uint32_t Rescale(uint64_t value, uint32_t from, uint32_t to)
{
    // A source scale of 0 cannot be divided by, so the value is then taken as it is.
    if (from == to || from == 0) return static_cast<uint32_t>(std::min<uint64_t>(value, 0xFFFFFFFFu));
    const uint64_t scaled = (value * to + from / 2) / from;
    return static_cast<uint32_t>(std::min<uint64_t>(scaled, 0xFFFFFFFFu));
}

int32_t FirstOfKind(const std::vector<MovieTrackInfo>& tracks, int32_t kind)
{
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].kind == kind) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

// Wraps a whole movie as one segment and takes over its time scale, or 600 when it has none. The
// base must not be null, as its scale is read at once. A movie of no length still gives its
// tracks, but no segment.
MovieEditList::MovieEditList(std::shared_ptr<MovieData> base)
    : fScale(base->TimeScale() == 0 ? 600 : base->TimeScale())
{
    Segment segment;
    segment.source = std::move(base);
    segment.sourceDuration = segment.source->Duration();
    segment.duration = Rescale(segment.sourceDuration, segment.source->TimeScale(), fScale);
    MapTracks(segment);
    // No segment of zero length is ever stored, here or by the edits; FrameAt relies on this when
    // it subtracts 1 from the duration.
    if (segment.duration != 0) fSegments.push_back(std::move(segment));
}

MovieEditList::MovieEditList(uint32_t scale, std::vector<MovieTrackInfo> tracks)
    : fScale(scale == 0 ? 600 : scale), fTracks(std::move(tracks)), fDisabled(fTracks.size(), false)
{
}

uint32_t MovieEditList::Duration() const
{
    uint64_t total = 0;
    for (const Segment& segment : fSegments) total += segment.duration;
    return static_cast<uint32_t>(std::min<uint64_t>(total, 0xFFFFFFFFu));
}

// Works out each track's offset and duration anew from the segments. With segments of 100, 50 and
// 200 units, a track shown only in the second gets offset 100 and duration 50; one shown in the
// first and third gets offset 0 and duration 350, the gap included.
std::vector<MovieTrackInfo> MovieEditList::Tracks() const
{
    std::vector<MovieTrackInfo> tracks = fTracks;
    for (size_t i = 0; i < tracks.size(); ++i) {
        // A track spans the segments that show it.
        uint64_t at = 0;
        int64_t first = -1;
        uint64_t last = 0;
        for (const Segment& segment : fSegments) {
            if (segment.trackMap[i] >= 0) {
                if (first < 0) first = static_cast<int64_t>(at);
                last = at + segment.duration;
            }
            at += segment.duration;
        }
        tracks[i].offset = first < 0 ? 0 : static_cast<uint32_t>(first);
        tracks[i].duration = first < 0 ? 0 : static_cast<uint32_t>(std::min<uint64_t>(last - first, 0xFFFFFFFFu));
    }
    return tracks;
}

// Pairs the source's tracks with this movie's by kind and rank: its second sound track goes to the
// second sound track here. A track without a partner is added to the movie. For a source of video,
// sound, sound and a movie of video, sound, the third becomes the movie's track 2 and the map is
// 0, 1, 2.
void MovieEditList::MapTracks(Segment& segment)
{
    const std::vector<MovieTrackInfo> sourceTracks = segment.source->Tracks();
    std::vector<int32_t> map(fTracks.size(), -1);
    for (size_t j = 0; j < sourceTracks.size(); ++j) {
        const int32_t kind = sourceTracks[j].kind;
        size_t rank = 0;
        // Counts the earlier source tracks of the same kind, which is the rank to look for among
        // the movie's tracks.
        for (size_t k = 0; k < j; ++k) rank += sourceTracks[k].kind == kind ? 1 : 0;
        int32_t ours = -1;
        for (size_t i = 0, seen = 0; i < fTracks.size(); ++i) {
            if (fTracks[i].kind != kind) continue;
            if (seen++ == rank) {
                ours = static_cast<int32_t>(i);
                break;
            }
        }
        if (ours < 0) {
            ours = static_cast<int32_t>(fTracks.size());
            fTracks.push_back(sourceTracks[j]);
            fDisabled.push_back(false);
            map.push_back(-1);
            // Each stored trackMap must be as long as fTracks, since it is indexed by movie track
            // without a check. The segment being mapped is not in the list yet, so its own map
            // grows separately.
            for (Segment& other : fSegments) other.trackMap.push_back(-1);
        }
        map[static_cast<size_t>(ours)] = static_cast<int32_t>(j);
    }
    const int32_t video = FirstOfKind(sourceTracks, kTrackVideo);
    segment.sourceWidth = video < 0 ? 0 : sourceTracks[static_cast<size_t>(video)].width;
    segment.sourceHeight = video < 0 ? 0 : sourceTracks[static_cast<size_t>(video)].height;
    segment.trackMap = std::move(map);
}

// Finds the segment showing a time and where it starts. A time on a border belongs to the later
// segment, and a time past the end gets the last one: with segments of 100 and 50 units, both 100
// and 500 answer index 1 and start 100. Callers that must not answer past the end compare with
// Duration themselves; -1 means there are no segments.
int32_t MovieEditList::SegmentAt(uint32_t time, uint32_t& segmentStart) const
{
    uint64_t at = 0;
    for (size_t i = 0; i < fSegments.size(); ++i) {
        const uint64_t end = at + fSegments[i].duration;
        if (time < end || i + 1 == fSegments.size()) {
            segmentStart = static_cast<uint32_t>(at);
            return static_cast<int32_t>(i);
        }
        at = end;
    }
    return -1;
}

// Turns an offset into the segment into an offset from its sourceStart. The end maps straight to
// sourceDuration, so rounding cannot leave a remainder of the source unused or run beyond it.
// FromSource does the same the other way.
uint32_t MovieEditList::ToSource(const Segment& segment, uint32_t offset) const
{
    if (offset >= segment.duration) return segment.sourceDuration;
    return std::min(Rescale(offset, fScale, segment.source->TimeScale()), segment.sourceDuration);
}

uint32_t MovieEditList::FromSource(const Segment& segment, uint32_t sourceOffset) const
{
    if (sourceOffset >= segment.sourceDuration) return segment.duration;
    return std::min(Rescale(sourceOffset, segment.source->TimeScale(), fScale), segment.duration);
}

// Makes a segment border at the given time and answers the index of the segment starting there, or
// the segment count for the end of the movie. A time already on a border changes nothing.
size_t MovieEditList::SplitAt(uint32_t time)
{
    uint64_t at = 0;
    for (size_t i = 0; i < fSegments.size(); ++i) {
        if (time == at) return i;
        const uint64_t end = at + fSegments[i].duration;
        if (time < end) {
            Segment& first = fSegments[i];
            const uint32_t offset = static_cast<uint32_t>(time - at);
            Segment second = first;
            // For a segment of 600 units at scale 600 over 1000 source units at scale 1000, a
            // split at 150 gives a source offset of 250. The first half then keeps 150 units over
            // 250, the second 450 over 750.
            const uint32_t sourceOffset = ToSource(first, offset);
            second.sourceStart = first.sourceStart + sourceOffset;
            second.sourceDuration = first.sourceDuration - sourceOffset;
            second.duration = first.duration - offset;
            first.sourceDuration = sourceOffset;
            first.duration = offset;
            // The insertion can move the vector's storage and leave the reference first dangling,
            // so both halves are finished before it.
            fSegments.insert(fSegments.begin() + static_cast<ptrdiff_t>(i) + 1, std::move(second));
            return i + 1;
        }
        at = end;
    }
    return fSegments.size();
}

std::unique_ptr<MovieEditList> MovieEditList::Copy(uint32_t start, uint32_t duration) const
{
    // The copy gets all tracks, even those that none of its segments show, so the copied trackMaps
    // still fit.
    auto copy = std::make_unique<MovieEditList>(fScale, fTracks);
    copy->fDisabled = fDisabled;
    const uint64_t end = std::min<uint64_t>(uint64_t{start} + duration, Duration());
    uint64_t at = 0;
    for (const Segment& segment : fSegments) {
        const uint64_t segmentEnd = at + segment.duration;
        const uint64_t from = std::max<uint64_t>(at, start);
        const uint64_t to = std::min(segmentEnd, end);
        if (from < to) {
            Segment piece = segment;
            const uint32_t sourceFrom = ToSource(segment, static_cast<uint32_t>(from - at));
            // Both ends are converted from the same segment start and then subtracted, so two
            // copies that meet at a time also meet in the source, without gap or overlap.
            const uint32_t sourceTo = ToSource(segment, static_cast<uint32_t>(to - at));
            piece.sourceStart = segment.sourceStart + sourceFrom;
            piece.sourceDuration = sourceTo - sourceFrom;
            piece.duration = static_cast<uint32_t>(to - from);
            copy->fSegments.push_back(std::move(piece));
        }
        at = segmentEnd;
    }
    return copy;
}

void MovieEditList::Remove(uint32_t start, uint32_t duration)
{
    const uint32_t total = Duration();
    if (start >= total || duration == 0) return;
    const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{start} + duration, total));
    // The start is split first: the split at end then inserts behind this index and leaves it
    // valid. In the other order the split at start would shift the index of the end.
    const size_t first = SplitAt(start);
    const size_t last = SplitAt(end);
    fSegments.erase(fSegments.begin() + static_cast<ptrdiff_t>(first), fSegments.begin() + static_cast<ptrdiff_t>(last));
    Changed();
}

// Pastes a stretch of another movie at a time of this one, adding tracks where needed. It refuses
// a stretch that runs beyond the other movie or a place beyond the end of this one, before
// anything has changed; a duration of 0 succeeds without an edit.
bool MovieEditList::Insert(const MovieEditList& other, uint32_t start, uint32_t duration, uint32_t at)
{
    if (uint64_t{start} + duration > other.Duration() || at > Duration()) return false;
    if (duration == 0) return true;
    // Copied first: other may be this movie.
    std::unique_ptr<MovieEditList> part = other.Copy(start, duration);
    std::vector<Segment> pieces;
    uint64_t otherAt = 0;
    for (Segment& piece : part->fSegments) {
        const uint64_t otherEnd = otherAt + piece.duration;
        // The length is the difference of two converted positions, so rounding does not add up.
        // Three pieces of 1 unit going from scale 600 to 1000 end at 2, 3 and 5 and get lengths 2,
        // 1 and 2; converted singly they would take 6.
        piece.duration = Rescale(otherEnd, other.fScale, fScale) - Rescale(otherAt, other.fScale, fScale);
        otherAt = otherEnd;
        if (piece.duration == 0) continue;
        MapTracks(piece);
        // A track switched off in this movie is switched off in the new source as well, so pasted
        // material follows the setting.
        for (size_t i = 0; i < fDisabled.size(); ++i) {
            if (fDisabled[i] && piece.trackMap[i] >= 0) piece.source->SetTrackEnabled(piece.trackMap[i], false);
        }
        pieces.push_back(std::move(piece));
    }
    // Tracks added by later pieces reach the earlier ones too.
    for (Segment& piece : pieces) piece.trackMap.resize(fTracks.size(), -1);
    const size_t index = SplitAt(at);
    fSegments.insert(fSegments.begin() + static_cast<ptrdiff_t>(index), std::make_move_iterator(pieces.begin()),
                     std::make_move_iterator(pieces.end()));
    Changed();
    return true;
}

void MovieEditList::Changed()
{
    // An empty list means not worked out yet, so SampleTimes builds both again from the edited
    // segments.
    fVisualTimes.clear();
    fSoundTimes.clear();
    StopSound();
}

bool MovieEditList::FrameAt(uint32_t time, std::vector<uint32_t>& pixels)
{
    const int32_t video = FirstOfKind(fTracks, kTrackVideo);
    uint32_t segmentStart = 0;
    const int32_t index = SegmentAt(time, segmentStart);
    if (video < 0 || index < 0) return false;
    const Segment& segment = fSegments[static_cast<size_t>(index)];
    // The movie has a video track, but this segment's source gave none for it, so there is no
    // picture here.
    if (segment.trackMap[static_cast<size_t>(video)] < 0) return false;
    // Past the end the last frame stays.
    const uint32_t offset = std::min(time - segmentStart, segment.duration - 1);
    // Kept below the end of the segment's stretch, because the source unit at the end already
    // belongs to what was cut away.
    const uint32_t sourceTime = segment.sourceStart + std::min(ToSource(segment, offset), segment.sourceDuration - 1);
    if (!segment.source->FrameAt(sourceTime, fSourcePixels)) return false;
    const int32_t width = fTracks[static_cast<size_t>(video)].width;
    const int32_t height = fTracks[static_cast<size_t>(video)].height;
    const int32_t sourceWidth = segment.sourceWidth;
    const int32_t sourceHeight = segment.sourceHeight;
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0 ||
        fSourcePixels.size() < static_cast<size_t>(sourceWidth) * static_cast<size_t>(sourceHeight)) {
        return false;
    }
    if (sourceWidth == width && sourceHeight == height) {
        // The swap hands over the picture without copying it and keeps the caller's old buffer as
        // room for the next one.
        pixels.swap(fSourcePixels);
        return true;
    }
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        // Scales by taking the nearest source pixel at or before the position: with 4 source rows
        // and 8 wanted, row 5 reads row 5 * 4 / 8 = 2. The index stays below the source size
        // because y is below height.
        const size_t sourceRow = static_cast<size_t>(int64_t{y} * sourceHeight / height) * sourceWidth;
        for (int32_t x = 0; x < width; ++x) {
            pixels[static_cast<size_t>(y) * width + x] =
                fSourcePixels[sourceRow + static_cast<size_t>(int64_t{x} * sourceWidth / width)];
        }
    }
    return true;
}

std::string MovieEditList::TextAt(int32_t track, uint32_t time)
{
    uint32_t segmentStart = 0;
    const int32_t index = SegmentAt(time, segmentStart);
    // SegmentAt answers the last segment for times past the end, so Duration is checked here;
    // text, unlike the picture, does not stay.
    if (index < 0 || track < 0 || static_cast<size_t>(track) >= fTracks.size() || time >= Duration()) return {};
    const Segment& segment = fSegments[static_cast<size_t>(index)];
    const int32_t sourceTrack = segment.trackMap[static_cast<size_t>(track)];
    if (sourceTrack < 0) return {};
    return segment.source->TextAt(sourceTrack, segment.sourceStart + ToSource(segment, time - segmentStart));
}

// Gives the times where the picture or sound changes, in movie time, and keeps the list until an
// edit clears it. The answer refers to the kept list itself, so its contents change with a later
// edit.
const std::vector<uint32_t>& MovieEditList::SampleTimes(bool visual)
{
    std::vector<uint32_t>& times = visual ? fVisualTimes : fSoundTimes;
    if (!times.empty() || fSegments.empty()) return times;
    uint64_t at = 0;
    for (const Segment& segment : fSegments) {
        // A segment's start counts as a sample time even when the source has no sample there,
        // since the cut itself can change what is shown.
        times.push_back(static_cast<uint32_t>(at));
        for (uint32_t sourceTime : segment.source->SampleTimes(visual)) {
            // With sourceStart 50 and sourceDuration 200, a sample at 60 is kept as offset 10,
            // while those at 40 and 250 fall outside.
            if (sourceTime < segment.sourceStart || sourceTime - segment.sourceStart >= segment.sourceDuration) continue;
            times.push_back(static_cast<uint32_t>(at + FromSource(segment, sourceTime - segment.sourceStart)));
        }
        at += segment.duration;
    }
    std::sort(times.begin(), times.end());
    // Rounding to this movie's scale can bring two samples together, and a segment's first sample
    // can match its start, so doubles are removed.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

void MovieEditList::SetTrackEnabled(int32_t track, bool enabled)
{
    if (track < 0 || static_cast<size_t>(track) >= fTracks.size()) return;
    // Remembered here as well as passed to the sources, because Insert needs it for segments added
    // later.
    fDisabled[static_cast<size_t>(track)] = !enabled;
    for (Segment& segment : fSegments) {
        const int32_t sourceTrack = segment.trackMap[static_cast<size_t>(track)];
        if (sourceTrack >= 0) segment.source->SetTrackEnabled(sourceTrack, enabled);
    }
    // The segments' visual samples are those of their enabled tracks.
    fVisualTimes.clear();
}

// Gives the source's number for the first enabled sound track that the segment has, or -1 when it
// is to be silent.
int32_t MovieEditList::SoundTrackOf(const Segment& segment) const
{
    for (size_t i = 0; i < fTracks.size(); ++i) {
        if (fTracks[i].kind == kTrackSound && !fDisabled[i] && segment.trackMap[i] >= 0) return segment.trackMap[i];
    }
    return -1;
}

// Here sourceTime counts from the start of the source, not of the segment. fSoundSegment changes
// only on success; both callers have set it to -1 before, so a failure leaves no segment playing.
bool MovieEditList::StartSegmentSound(size_t index, uint32_t sourceTime)
{
    Segment& segment = fSegments[index];
    if (SoundTrackOf(segment) < 0) return false;
    // Set before the start, so that a source that has not played yet begins at the movie's current
    // levels.
    segment.source->SetSoundLevels(fVolume, fBalance);
    if (!segment.source->StartSound(sourceTime)) return false;
    fSoundSegment = static_cast<int32_t>(index);
    return true;
}

bool MovieEditList::StartSound(uint32_t time)
{
    StopSound();
    uint32_t segmentStart = 0;
    const int32_t index = SegmentAt(time, segmentStart);
    if (index < 0 || time >= Duration()) return false;
    const Segment& segment = fSegments[static_cast<size_t>(index)];
    if (!StartSegmentSound(static_cast<size_t>(index), segment.sourceStart + ToSource(segment, time - segmentStart))) {
        return false;
    }
    fSoundSegmentStart = segmentStart;
    fLastHeard = time;
    return true;
}

void MovieEditList::StopSound()
{
    if (fSoundSegment < 0) return;
    fSegments[static_cast<size_t>(fSoundSegment)].source->StopSound();
    fSoundSegment = -1;
}

void MovieEditList::ServiceSound()
{
    if (fSoundSegment < 0) return;
    Segment& segment = fSegments[static_cast<size_t>(fSoundSegment)];
    segment.source->ServiceSound();
    const int64_t heard = segment.source->SoundTime();
    const int64_t end = int64_t{segment.sourceStart} + segment.sourceDuration;
    // The source knows nothing of the cut and would play on past it, so the segment's end is
    // tested here besides the source's own end.
    if (heard < end && !segment.source->SoundFinished()) return;
    // This segment has been heard: the next one goes on from its start.
    segment.source->StopSound();
    const size_t next = static_cast<size_t>(fSoundSegment) + 1;
    const uint32_t nextStart = fSoundSegmentStart + segment.duration;
    fSoundSegment = -1;
    fLastHeard = nextStart;
    // When there is no next segment, or it cannot start, fSoundSegment stays -1 and SoundFinished
    // answers true.
    if (next < fSegments.size() && StartSegmentSound(next, fSegments[next].sourceStart)) fSoundSegmentStart = nextStart;
}

int64_t MovieEditList::SoundTime() const
{
    if (fSoundSegment < 0) return fLastHeard;
    const Segment& segment = fSegments[static_cast<size_t>(fSoundSegment)];
    const int64_t heard = segment.source->SoundTime();
    if (heard < 0) return fLastHeard;
    // The source may have run past the segment's end before ServiceSound notices; the clamp keeps
    // the answer within the segment.
    const int64_t into = std::clamp<int64_t>(heard - segment.sourceStart, 0, segment.sourceDuration);
    return fSoundSegmentStart + FromSource(segment, static_cast<uint32_t>(into));
}

bool MovieEditList::SoundFinished() const { return fSoundSegment < 0; }

void MovieEditList::SetSoundLevels(int32_t volume, int32_t balance)
{
    // Kept even when nothing plays, because StartSegmentSound hands the levels to each segment it
    // starts.
    fVolume = volume;
    fBalance = balance;
    if (fSoundSegment >= 0) fSegments[static_cast<size_t>(fSoundSegment)].source->SetSoundLevels(volume, balance);
}

// Appends the movie's sound for a stretch as pairs of samples, with silence for segments that have
// none. When no segment gives sound, or the rate is not positive, it answers false and leaves
// stereo untouched.
bool MovieEditList::ReadSound(uint32_t start, uint32_t duration, int32_t rate, std::vector<int16_t>& stereo)
{
    if (rate <= 0) return false;
    std::vector<int16_t> sound;
    std::vector<int16_t> piece;
    bool heard = false;
    // Counted from the movie's start, not from 0, so that the frame counts of neighbouring
    // stretches fit together.
    uint64_t at = start;
    const std::unique_ptr<MovieEditList> part = Copy(start, duration);
    for (const Segment& segment : part->fSegments) {
        const uint64_t end = at + segment.duration;
        // Taken as the difference of two running totals, so the pieces add up to the frames of the
        // whole stretch however many cuts it has.
        const size_t frames = static_cast<size_t>(SoundFramesTo(end, rate, fScale) - SoundFramesTo(at, rate, fScale));
        at = end;
        piece.clear();
        if (SoundTrackOf(segment) >= 0 &&
            segment.source->ReadSound(segment.sourceStart, segment.sourceDuration, rate, piece)) {
            heard = true;
        }
        // A piece of another length from rounding in its own scale is fitted,
        // so that later pieces stay at their times.
        piece.resize(frames * 2, 0);
        sound.insert(sound.end(), piece.begin(), piece.end());
    }
    if (!heard) return false;
    stereo.insert(stereo.end(), sound.begin(), sound.end());
    return true;
}
