/*
 * Plays movies over a MovieData, which supplies frames, captions, sample times and sound.
 * SourceMovieData adapts a decoded host movie to that interface, and QtMovie adds time, rate,
 * selection, tracks, call-backs and drawing on top. Play moves only when Task is called: it
 * advances the time by the sound or the host clock, fires the call-backs passed on the way and
 * draws if the picture changed. Editing swaps the movie's data for a MovieEditList around the old
 * data, after which Reload brings the movie's own state back in line. The opener and the mixer are
 * process-wide and have to be set before movies can be opened by QtMovie or heard.
 */
#include "platform/QuickTimeMovies.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/CoreEnvironment.h"
#include "host/AudioMixer.h"
#include "host/FileSystem.h"
#include "host/MovieSource.h"
#include "host/raster/PixelBuffer.h"
#include "host/raster/PixelRegion.h"
#include "platform/MovieEditList.h"

namespace {

MovieOpener sOpener = nullptr;
kestro::host::AudioMixer* sMixer = nullptr;

// The host's decoded movie seen as movie data: frames turned into 0x00RRGGBB
// words, captions looked up by time, sample times gathered once.
class SourceMovieData final : public MovieData {
public:
    // The source must not be null, as the methods use it unchecked; MovieDataFromSource turns null
    // away first.
    explicit SourceMovieData(std::unique_ptr<kestro::host::MovieSource> source) : fSource(std::move(source)) {}
    ~SourceMovieData() override { StopSound(); }
    SourceMovieData(const SourceMovieData&) = delete;
    SourceMovieData& operator=(const SourceMovieData&) = delete;

    uint32_t TimeScale() const override { return static_cast<uint32_t>(fSource->TimeScale()); }
    uint32_t Duration() const override { return Narrow(fSource->Duration()); }

    std::vector<MovieTrackInfo> Tracks() const override
    {
        std::vector<MovieTrackInfo> tracks;
        for (const kestro::host::MovieTrack& track : fSource->Tracks()) {
            MovieTrackInfo info;
            switch (track.kind) {
            case kestro::host::MovieTrackKind::Video: info.kind = kTrackVideo; break;
            case kestro::host::MovieTrackKind::Sound: info.kind = kTrackSound; break;
            case kestro::host::MovieTrackKind::Text: info.kind = kTrackText; break;
            case kestro::host::MovieTrackKind::Other: info.kind = kTrackOther; break;
            }
            info.width = track.width;
            info.height = track.height;
            info.duration = Narrow(track.duration);
            info.depth = static_cast<int16_t>(track.depth);
            info.sampleRate = track.sampleRate;
            tracks.push_back(info);
        }
        return tracks;
    }

    // Tries to let the source write straight into the caller's words, and falls back to decoding
    // into fBuffer and copying from there. On false the caller's words may already have been
    // resized or cleared, so they are not to be shown.
    bool FrameAt(uint32_t time, std::vector<uint32_t>& pixels) override
    {
        // The words are the frame's rows one after another: the frame is
        // converted straight into them where the source can do that.
        const int32_t sourceWidth = fSource->Width();
        const int32_t sourceHeight = fSource->Height();
        if (sourceWidth > 0 && sourceHeight > 0) {
            const size_t count = static_cast<size_t>(sourceWidth) * static_cast<size_t>(sourceHeight);
            // A buffer of the right size is reused as it is, which spares clearing it for each
            // frame.
            if (pixels.size() != count) pixels.assign(count, 0);
            kestro::host::PixelBuffer rows;
            rows.Borrow(reinterpret_cast<uint8_t*>(pixels.data()), sourceWidth, sourceHeight, sourceWidth * 4, 17);
            if (fSource->FrameInto(time, rows, 0, 0)) return true;
        }
        if (!fSource->FrameAt(time, fBuffer)) return false;
        const int32_t width = fBuffer.Width();
        const int32_t height = fBuffer.Height();
        if (width <= 0 || height <= 0 || fBuffer.Depth() != 32) return false;
        // Layout 17 is the words' own bytes in memory; the spare byte is kept out.
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y) {
            // Each row's address is asked for separately, so nothing is assumed about the spacing
            // of rows in fBuffer.
            std::memcpy(&pixels[static_cast<size_t>(y) * width], fBuffer.Row(y), static_cast<size_t>(width) * 4);
        }
        // For example 0xFF123456 becomes 0x00123456.
        for (uint32_t& word : pixels) word &= 0x00FFFFFF;
        return true;
    }

    bool FrameInto(uint32_t time, int32_t width, int32_t height, kestro::host::PixelBuffer& target, int32_t left,
                   int32_t top, const kestro::host::PixelRect& part) override
    {
        // No stretching is done on this path: another size is refused, and the caller has to go
        // through FrameAt instead.
        if (fSource->Width() != width || fSource->Height() != height) return false;
        return fSource->FrameInto(time, target, left, top, part);
    }

    std::string TextAt(int32_t track, uint32_t time) override
    {
        if (track < 0 || static_cast<size_t>(track) >= fSource->Tracks().size()) return {};
        for (const kestro::host::MovieTextSample& sample : fSource->TextSamples(static_cast<size_t>(track))) {
            // The end is not part of the sample: one starting at 100 with duration 50 shows from
            // 100 to 149, and at 150 the next may take over. If samples overlap, the first in the
            // list wins.
            if (sample.start <= time && time < sample.start + sample.duration) return sample.text;
        }
        return {};
    }

    // Gathers the times on the first call and keeps them. Time 0 is put in whatever the movie
    // holds, so an empty list can only mean "not gathered yet". The reference stays tied to the
    // cached list, and SetTrackEnabled empties the visual one, so callers should not hold it
    // across that call.
    const std::vector<uint32_t>& SampleTimes(bool visual) override
    {
        std::vector<uint32_t>& times = visual ? fVisualTimes : fSoundTimes;
        if (!times.empty()) return times;
        const int64_t duration = fSource->Duration();
        times.push_back(0);
        if (visual) {
            // The walk ends when the source gives no later time, be it a negative answer or a
            // repeat. This also keeps the list ascending, which the binary searches in QtMovie
            // rely on.
            for (int64_t t = fSource->NextInterestingTime(0); t > times.back() && t < duration;
                 t = fSource->NextInterestingTime(t)) {
                times.push_back(Narrow(t));
            }
        } else {
            // Sound has no frames to stop on: a tenth of a second is a step.
            const int64_t step = std::max<int64_t>(1, fSource->TimeScale() / 10);
            for (int64_t t = step; t < duration; t += step) times.push_back(Narrow(t));
        }
        return times;
    }

    void SetTrackEnabled(int32_t track, bool enabled) override
    {
        if (track < 0) return;
        fSource->SetTrackEnabled(static_cast<size_t>(track), enabled);
        // The visual samples are those of the enabled tracks.
        fVisualTimes.clear();
    }

    // Any sound still running is closed first. On success fChannel is set, and the other sound
    // methods take that as the sign that sound is running; each failure leaves it null.
    bool StartSound(uint32_t time) override
    {
        StopSound();
        if (sMixer == nullptr) return false;
        // The mixer is remembered so that the channel is later closed on the one that opened it,
        // even if UseMovieAudio has installed another since.
        fMixer = sMixer;
        fChannel = fMixer->OpenChannel();
        if (fChannel == nullptr) return false;
        // The levels go in before the audio starts, so its first samples are already heard at the
        // right volume.
        fChannel->SetVolume(fVolume);
        fChannel->SetBalance(fBalance);
        if (!fSource->StartAudio(time, *fMixer, fChannel)) {
            fMixer->CloseChannel(fChannel);
            fChannel.reset();
            return false;
        }
        return true;
    }
    void StopSound() override
    {
        if (fChannel == nullptr) return;
        fSource->StopAudio();
        fMixer->CloseChannel(fChannel);
        fChannel.reset();
    }
    void ServiceSound() override
    {
        if (fChannel == nullptr) return;
        fSource->ServiceAudio();
    }
    int64_t SoundTime() const override { return fChannel != nullptr ? fSource->AudioTime() : -1; }
    bool SoundFinished() const override
    {
        // A source that has run out is not enough: what still waits in the channel has yet to be
        // heard.
        return fChannel == nullptr || (fSource->AudioFinished() && fChannel->Queued() == 0);
    }
    bool ReadSound(uint32_t start, uint32_t duration, int32_t rate, std::vector<int16_t>& stereo) override
    {
        return fSource->ReadSound(start, duration, rate, stereo);
    }
    // The levels are stored even when nothing sounds, and StartSound hands them to the next
    // channel.
    void SetSoundLevels(int32_t volume, int32_t balance) override
    {
        fVolume = volume;
        fBalance = balance;
        if (fChannel == nullptr) return;
        fChannel->SetVolume(volume);
        fChannel->SetBalance(balance);
    }

private:
    // Limits a 64-bit time to what 32 bits can hold instead of wrapping it: -5 becomes 0, and
    // 0x100000000 becomes 0xFFFFFFFF.
    static uint32_t Narrow(int64_t value) { return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, 0xFFFFFFFF)); }

    std::unique_ptr<kestro::host::MovieSource> fSource;
    kestro::host::PixelBuffer fBuffer;
    std::vector<uint32_t> fVisualTimes;
    std::vector<uint32_t> fSoundTimes;
    kestro::host::AudioMixer* fMixer = nullptr;
    std::shared_ptr<kestro::host::AudioChannel> fChannel;
    int32_t fVolume = 256;
    int32_t fBalance = 0;
};

}  // namespace

std::unique_ptr<MovieData> MovieDataFromSource(std::unique_ptr<kestro::host::MovieSource> source)
{
    if (source == nullptr) return nullptr;
    return std::make_unique<SourceMovieData>(std::move(source));
}

std::unique_ptr<MovieData> OpenHostMovie(const std::string& path)
{
    return MovieDataFromSource(kestro::host::OpenMovieSource(std::filesystem::path(path)));
}

// The path is first resolved through the core environment's file system; an error or an empty
// result means no movie, and nothing is opened.
std::unique_ptr<MovieData> OpenGameMovie(const std::string& path)
{
    kestro::host::FileError error = kestro::host::FileError::None;
    const std::filesystem::path file = GetCoreEnvironment().Files().Resolve(path, true, &error);
    if (error != kestro::host::FileError::None || file.empty()) return nullptr;
    return OpenHostMovie(file.string());
}

// Affects only sound started from now on. A movie already sounding keeps using the previous mixer,
// which therefore has to live until that sound stops.
kestro::host::AudioMixer* UseMovieAudio(kestro::host::AudioMixer* mixer)
{
    kestro::host::AudioMixer* previous = sMixer;
    sMixer = mixer;
    return previous;
}

void SetWaveOutVolume(const SoundVolume& volume)
{
    if (sMixer == nullptr) return;
    // Scales the level from 0..kMax to 0..kFullLevel; the product is formed in 64 bits so that it
    // cannot overflow before the division.
    const int64_t level = int64_t{volume.Level()} * kestro::host::AudioMixer::kFullLevel / SoundVolume::kMax;
    sMixer->SetMasterLevel(static_cast<uint16_t>(level));
}

MovieOpener UseMovieOpener(MovieOpener opener)
{
    MovieOpener previous = sOpener;
    sOpener = opener;
    return previous;
}

std::unique_ptr<MovieData> QtMovie::OpenFile(const std::string& path)
{
    return sOpener != nullptr ? sOpener(path) : nullptr;
}

std::unique_ptr<QtMovie> QtMovie::NewFromFile(const std::string& path)
{
    std::unique_ptr<MovieData> data = OpenFile(path);
    if (data == nullptr) return nullptr;
    return std::make_unique<QtMovie>(std::move(data));
}

// The data must not be null. A scale of 0 is replaced by 600, so the time sums here have a usable
// scale.
QtMovie::QtMovie(std::unique_ptr<MovieData> data) : fData(std::move(data))
{
    fScale = fData->TimeScale() == 0 ? 600 : fData->TimeScale();
    fDuration = fData->Duration();
    for (const MovieTrackInfo& info : fData->Tracks()) AddTrack(info);
    PushSoundLevels();
}

void QtMovie::AddTrack(const MovieTrackInfo& info)
{
    TrackState track;
    track.info = info;
    // Track dimensions are 16.16 fixed point: a width of 320 is stored as 320 * 65536 = 20971520.
    // The frame size below stays in whole pixels.
    track.width = info.width << 16;
    track.height = info.height << 16;
    fTracks.push_back(track);
    if (info.kind != kTrackVideo || fFrameWidth != 0) return;
    // The first video track's frames size the movie, and an empty box.
    fFrameWidth = info.width;
    fFrameHeight = info.height;
    if (fBox.right == fBox.left && fBox.bottom == fBox.top) {
        fBox = MovieBox{fBox.left, fBox.top, fBox.left + fFrameWidth, fBox.top + fFrameHeight};
    }
}

void QtMovie::SetVolume(int16_t volume)
{
    fVolume = volume;
    PushSoundLevels();
}

void QtMovie::PushSoundLevels()
{
    // The first enabled sound track is the one heard: its volume scales the
    // movie's, and its balance places it.
    for (const TrackState& track : fTracks) {
        if (track.info.kind != kTrackSound) continue;
        // 256 is full level for both factors: movie volume 128 with track volume 128 gives 64.
        // Negative products become silence, and the next line caps loud ones, so 256 with 512
        // gives 256 and not 512.
        const int32_t volume = track.enabled ? std::max(0, fVolume * track.volume / 256) : 0;
        fData->SetSoundLevels(std::min(volume, 256), track.balance);
        return;
    }
}

void QtMovie::StopSound()
{
    if (!fSounding) return;
    fData->StopSound();
    fSounding = false;
    fLastSoundTime = -1;
}

// Called after each jump in time or change of rate, since running sound would go on from the old
// place. Sound is started only at normal speed, 0x10000; at other rates the movie is silent and
// the host clock drives it. Resetting the progress time gives new sound its full kSoundStall to
// get going.
void QtMovie::RestartSound()
{
    StopSound();
    if (fRate == 0x10000) fSounding = fData->StartSound(fTime);
    fLastSoundProgress = Milliseconds::Now();
}

QtMovie::~QtMovie()
{
    *fAlive = false;
    // Call-backs are not deleted here, only cut loose: whoever made them still has to pass them to
    // DisposeCallBack, which then finds no movie to unlink from.
    StopSound();
    for (QtCallBack* callBack : fCallBacks) {
        callBack->fMovie = nullptr;
        callBack->fArmed = false;
    }
}

void QtMovie::SetTime(uint32_t time)
{
    fTime = std::min(time, fDuration);
    fFraction = 0;
    fNeedsDraw = true;
    if (fRate != 0) RestartSound();
}

// Starting from rest takes the present as the base of the clock, so the time spent standing still
// is not played in one leap. Setting the rate it already has leaves running sound alone.
void QtMovie::SetRate(int32_t rate)
{
    if (rate != 0 && fRate == 0) {
        fTicking = true;
        fLastTick = Milliseconds::Now();
    }
    if (rate == 0) {
        fTicking = false;
        fFraction = 0;
    }
    const bool changed = rate != fRate;
    // The rate is stored before RestartSound, which reads it to decide whether there is to be
    // sound.
    fRate = rate;
    if (changed) RestartSound();
}

// Starting a movie makes it active again: a movie made inactive while it was
// still keeps its last picture until it is started.
void QtMovie::Start()
{
    fActive = true;
    SetRate(fPreferredRate);
}

void QtMovie::GetSelection(uint32_t& start, uint32_t& duration) const
{
    start = fSelectionStart;
    duration = fSelectionDuration;
}

void QtMovie::SetSelection(uint32_t start, uint32_t duration)
{
    // The start is limited first and the length to what remains: in a movie of 1000, start 800
    // with duration 500 becomes 800 and 200. The sum of both therefore never passes fDuration.
    fSelectionStart = std::min(start, fDuration);
    fSelectionDuration = std::min(duration, fDuration - fSelectionStart);
}

void QtMovie::SetBox(const MovieBox& box)
{
    fBox = box;
    fNeedsDraw = true;
}

// An empty selection stands for the whole movie, so play is limited to a part only while something
// is selected.
void QtMovie::RangeOf(uint32_t& start, uint32_t& end) const
{
    if (fSelectionDuration != 0) {
        start = fSelectionStart;
        end = fSelectionStart + fSelectionDuration;
    } else {
        start = 0;
        end = fDuration;
    }
}

// The given time itself is never the answer. With samples at 0, 100 and 200, time 100 gives 200
// forward and 0 backward; -1 says there is nothing further that way.
int64_t QtMovie::NextInterestingTime(uint32_t time, bool forward, bool visual)
{
    const std::vector<uint32_t>& times = fData->SampleTimes(visual);
    if (forward) {
        auto it = std::upper_bound(times.begin(), times.end(), time);
        return it == times.end() ? -1 : static_cast<int64_t>(*it);
    }
    auto it = std::lower_bound(times.begin(), times.end(), time);
    return it == times.begin() ? -1 : static_cast<int64_t>(*(it - 1));
}

void QtMovie::SetGWorld(MovieFrameSink* sink)
{
    fSink = sink;
    fNeedsDraw = true;
}

void QtMovie::SetDrawComplete(DrawCompleteProc proc, uintptr_t refcon)
{
    fDrawComplete = proc;
    fDrawRefcon = refcon;
}

// One step of play, to be called again and again. It works out how far to move, keeps the result
// inside RangeOf, stops at the edge, fires call-backs and draws last, so that changes made by the
// call-backs are already in the picture.
void QtMovie::Task()
{
    // A call-back may delete this movie. The shared flag outlives it and can still be read
    // afterwards, when no member can.
    const std::shared_ptr<bool> alive = fAlive;
    if (fRate != 0) {
        const Milliseconds now = Milliseconds::Now();
        if (!fTicking) {
            fTicking = true;
            fLastTick = now;
        }
        const Milliseconds elapsed = now - fLastTick;
        fLastTick = now;
        uint32_t start = 0;
        uint32_t end = 0;
        RangeOf(start, end);
        // Elapsed milliseconds become movie units plus the part left over last time. 33 ms at
        // scale 600 and normal rate is 19.8: the time moves by 19 and 0.8 is carried over, so slow
        // drift does not build up.
        double delta = static_cast<double>(elapsed.Value()) * fScale * (fRate / 65536.0) / 1000.0 + fFraction;
        if (fSounding) {
            // What is heard is the clock: pictures wait for the sound, and
            // only once the sound has all been heard does the host clock
            // carry the rest of the movie.
            fData->ServiceSound();
            const int64_t heard = fData->SoundTime();
            if (heard > fLastSoundTime) {
                fLastSoundTime = heard;
                fLastSoundProgress = now;
                // The step becomes the distance to what is heard. If the movie is ahead of its
                // sound it waits at 0 rather than going back.
                delta = std::max(0.0, static_cast<double>(heard) - fTime);
            } else if (!fData->SoundFinished() && now - fLastSoundProgress < kSoundStall) {
                delta = 0;
            }
            // An output that stopped taking sound must not hold the movie for
            // ever: past kSoundStall the host clock carries it.
        }
        // A time outside the range (set before the range was) starts from its edge.
        if (fTime < start) fTime = start;
        if (fTime > end) fTime = end;
        const uint32_t from = fTime;
        int64_t target = from;
        bool pinned = false;
        if (fRate > 0) {
            // Forward play rounds down and backward play rounds up, both towards zero, so the
            // remainder keeps the sign of the movement: -19.8 moves by -19 and carries -0.8.
            const double whole = std::floor(delta);
            fFraction = delta - whole;
            // The sum is made in 64 bits so that a step past either end of the 32-bit range is
            // still seen as past the edge and pinned there.
            target = static_cast<int64_t>(from) + static_cast<int64_t>(whole);
            if (target >= end) {
                target = end;
                pinned = true;
            }
        } else {
            const double whole = std::ceil(delta);
            fFraction = delta - whole;
            target = static_cast<int64_t>(from) + static_cast<int64_t>(whole);
            if (target <= start) {
                target = start;
                pinned = true;
            }
        }
        fTime = static_cast<uint32_t>(target);
        // The picture changes only where a sample starts: time moving within
        // one frame draws nothing again.
        if (fTime != from && !ShowsOneFrame(from, fTime)) fNeedsDraw = true;
        // The direction is noted before SetRate(0) wipes it out, because Fire still needs it.
        const bool forward = fRate > 0;
        // The movie is stopped before the call-backs run, so one that rewinds and starts it again,
        // as a loop does, is not undone by this stop.
        if (pinned) SetRate(0);
        Fire(from, fTime, forward, pinned);
        if (!*alive) return;
    }
    if ((fNeedsDraw || !fInvalid.IsEmpty()) && fActive) Draw();
}

// Works in two passes: the due call-backs are collected and sorted first, then called. The
// procedures may add, cancel or dispose call-backs, which would upset a walk over fCallBacks
// itself. Forward from 100 to 130 makes armed times 100, 115 and 130 due, but not 131.
void QtMovie::Fire(uint32_t from, uint32_t to, bool forward, bool pinned)
{
    const bool backward = !forward;
    std::vector<QtCallBack*> due;
    for (QtCallBack* callBack : fCallBacks) {
        if (!callBack->fArmed) continue;
        const uint32_t t = callBack->fTime;
        const bool wantsForward = (callBack->fFlags & kTriggerForward) != 0;
        const bool wantsBackward = (callBack->fFlags & kTriggerBackward) != 0;
        bool hit = false;
        // The time play stands on counts as reached: play that starts exactly
        // at a call-back's time (0, the selection start) must not skip it.
        // Firing disarms, so a time reached in one task is not reached again
        // in the next.
        if (forward && wantsForward && t >= from && t <= to) hit = true;
        if (backward && wantsBackward && t <= from && t >= to) hit = true;
        // Coming to rest on a range end counts as reaching it, also when the
        // movie started there: a call-back at the end must not be missed.
        if (pinned && t == to && from == to) hit = true;
        if (hit) due.push_back(callBack);
    }
    // They run in the order play met them, descending when it goes backward; equal times keep the
    // order in which the call-backs were made.
    std::stable_sort(due.begin(), due.end(), [backward](const QtCallBack* a, const QtCallBack* b) {
        return backward ? a->fTime > b->fTime : a->fTime < b->fTime;
    });
    const std::shared_ptr<bool> alive = fAlive;
    for (QtCallBack* callBack : due) {
        // An earlier procedure may have disposed this one, so the pointer is looked up in the list
        // before anything behind it is read.
        if (std::find(fCallBacks.begin(), fCallBacks.end(), callBack) == fCallBacks.end()) continue;
        if (!callBack->fArmed) continue;
        // Disarmed before the call, so that the procedure can arm it again with CallMeWhen and
        // have that last.
        callBack->fArmed = false;
        callBack->fProc(callBack, callBack->fRefcon);
        if (!*alive) return;
    }
}

// Two times show the same frame when the same sample start comes next after both. With samples at
// 0, 40 and 80, times 41 and 79 match while 39 and 40 do not. Without samples the answer is false,
// which makes Task redraw.
bool QtMovie::ShowsOneFrame(uint32_t a, uint32_t b)
{
    const std::vector<uint32_t>& times = fData->SampleTimes(true);
    if (times.empty()) return false;
    return std::upper_bound(times.begin(), times.end(), a) == std::upper_bound(times.begin(), times.end(), b);
}

void QtMovie::InvalidateRegion(const Region& region)
{
    // When the whole picture is due anyway, a part of it adds nothing.
    if (!fNeedsDraw) fInvalid.Union(region);
}

void QtMovie::SetDisplayClip(const Region& clip)
{
    fDisplayClip = clip;
    fNeedsDraw = true;
}

// Narrows the area to draw by the display clip and the track clip, then tries the direct path and,
// failing that, fetches the frame for the sink. The requests are cleared before the attempt, so a
// frame that cannot be had is not tried again until something asks anew. The completion procedure
// is called only when a picture went out.
void QtMovie::Draw()
{
    bool whole = fNeedsDraw;
    Region clip = fInvalid;
    for (const Region& limit : {fDisplayClip, TrackClipInBox()}) {
        // An empty limit means no limit, unlike an empty result after intersecting, which means
        // there is nothing to draw.
        if (limit.IsEmpty()) continue;
        // With the whole picture due there is no area to intersect yet, so the first limit becomes
        // the area itself.
        if (whole) clip = limit;
        else clip.Intersect(limit);
        whole = false;
        if (clip.IsEmpty()) {
            fNeedsDraw = false;
            fInvalid.MakeEmpty();
            return;
        }
    }
    fNeedsDraw = false;
    fInvalid.MakeEmpty();
    if (fFrameWidth <= 0 || fFrameHeight <= 0) return;
    if (DrawFrameInPlace(whole, clip)) {
        if (fDrawComplete != nullptr) fDrawComplete(this, fDrawRefcon);
        return;
    }
    if (!fData->FrameAt(fTime, fFrame)) return;
    if (fFrame.size() < static_cast<size_t>(fFrameWidth) * static_cast<size_t>(fFrameHeight)) return;
    if (fSink == nullptr) return;
    fSink->ShowFrame(fFrame, fFrameWidth, fFrameHeight, fBox.left, fBox.top, fBox.right, fBox.bottom,
                     whole ? nullptr : &clip);
    if (fDrawComplete != nullptr) fDrawComplete(this, fDrawRefcon);
}

// Draws directly into the sink's buffer, sparing the copy through fFrame. False sends Draw on to
// FrameAt and ShowFrame, which also cover stretching and clips of several rectangles.
bool QtMovie::DrawFrameInPlace(bool whole, Region& clip)
{
    // One pixel of the box to one of the frame only.
    if (fSink == nullptr || fBox.right - fBox.left != fFrameWidth || fBox.bottom - fBox.top != fFrameHeight) {
        return false;
    }
    kestro::host::PixelBuffer* target = fSink->FrameTarget();
    if (target == nullptr) return false;
    // What is drawn: the box, within the target, within a clip of one rectangle.
    kestro::host::PixelRect shown = kestro::host::PixelRect{fBox.left, fBox.top, fBox.right, fBox.bottom}.Intersect(
        kestro::host::PixelRect{0, 0, target->Width(), target->Height()});
    if (!whole) {
        const kestro::host::PixelRegion* shape = clip.QtRgn();
        // FrameInto takes a single rectangle, so a clip of any other shape is left to the general
        // path.
        if (shape == nullptr || shape->RectCount() != 1) return false;
        shown = shown.Intersect(shape->Bounds());
    }
    if (shown.IsEmpty()) return false;
    // The part is counted from the frame's corner: with the box at left 100, a shown area from 120
    // starts at 20.
    const kestro::host::PixelRect part{shown.left - fBox.left, shown.top - fBox.top, shown.right - fBox.left,
                                       shown.bottom - fBox.top};
    return fData->FrameInto(fTime, fFrameWidth, fFrameHeight, *target, fBox.left, fBox.top, part);
}

// The movie keeps only a pointer for firing and unlinking. The caller owns the call-back and ends
// it with DisposeCallBack, before or after the movie goes.
QtCallBack* QtMovie::NewCallBack()
{
    auto* callBack = new QtCallBack;
    callBack->fMovie = this;
    fCallBacks.push_back(callBack);
    return callBack;
}

// Arms the call-back on the movie it was made for, replacing any earlier arrangement. It is
// refused, with nothing changed, when the movie is gone, the procedure is null or the scale is 0.
bool QtMovie::CallMeWhen(QtCallBack* callBack, QtCallBackProc proc, uintptr_t refcon, int32_t flags,
                         uint32_t time, uint32_t scale)
{
    if (callBack == nullptr || callBack->fMovie == nullptr || proc == nullptr || scale == 0) return false;
    QtMovie* movie = callBack->fMovie;
    callBack->fProc = proc;
    callBack->fRefcon = refcon;
    callBack->fFlags = flags;
    // Times are kept in the movie's scale, so 1000 at scale 1000 becomes 600 in a movie of scale
    // 600. Equal scales skip the conversion and stay exact.
    callBack->fTime = scale == movie->fScale
                          ? time
                          : static_cast<uint32_t>(std::llround(static_cast<double>(time) * movie->fScale / scale));
    callBack->fArmed = true;
    return true;
}

void QtMovie::CancelCallBack(QtCallBack* callBack)
{
    // It stays in the movie's list, so CallMeWhen can arm it again.
    if (callBack != nullptr) callBack->fArmed = false;
}

void QtMovie::DisposeCallBack(QtCallBack* callBack)
{
    if (callBack == nullptr) return;
    if (QtMovie* movie = callBack->fMovie) {
        auto& list = movie->fCallBacks;
        list.erase(std::remove(list.begin(), list.end(), callBack), list.end());
    }
    delete callBack;
}

// The track calls from here on accept any index: without such a track the getters answer a neutral
// value and the setters do nothing.
int32_t QtMovie::TrackKind(int32_t index) const { return HasTrack(index) ? fTracks[index].info.kind : kTrackOther; }
bool QtMovie::TrackEnabled(int32_t index) const { return HasTrack(index) && fTracks[index].enabled; }
void QtMovie::SetTrackEnabled(int32_t index, bool enabled)
{
    if (!HasTrack(index)) return;
    fTracks[index].enabled = enabled;
    // The data needs to know as well, since its frames and sample times may depend on which tracks
    // are enabled.
    fData->SetTrackEnabled(index, enabled);
    fNeedsDraw = true;
    PushSoundLevels();
}
int16_t QtMovie::TrackVolume(int32_t index) const { return HasTrack(index) ? fTracks[index].volume : 0; }
void QtMovie::SetTrackVolume(int32_t index, int16_t volume)
{
    if (!HasTrack(index)) return;
    fTracks[index].volume = volume;
    PushSoundLevels();
}
uint32_t QtMovie::TrackOffset(int32_t index) const { return HasTrack(index) ? fTracks[index].info.offset : 0; }
void QtMovie::SetTrackOffset(int32_t index, uint32_t offset)
{
    if (HasTrack(index)) fTracks[index].info.offset = offset;
}
uint32_t QtMovie::TrackDuration(int32_t index) const { return HasTrack(index) ? fTracks[index].info.duration : 0; }
int16_t QtMovie::TrackLayer(int32_t index) const { return HasTrack(index) ? fTracks[index].layer : 0; }
void QtMovie::SetTrackLayer(int32_t index, int16_t layer)
{
    if (HasTrack(index)) fTracks[index].layer = layer;
}
void QtMovie::TrackDimensions(int32_t index, int32_t& width, int32_t& height) const
{
    width = HasTrack(index) ? fTracks[index].width : 0;
    height = HasTrack(index) ? fTracks[index].height : 0;
}
void QtMovie::SetTrackDimensions(int32_t index, int32_t width, int32_t height)
{
    if (!HasTrack(index)) return;
    fTracks[index].width = width;
    fTracks[index].height = height;
}
uint16_t QtMovie::TrackQuality(int32_t index) const { return HasTrack(index) ? fTracks[index].quality : 0; }
void QtMovie::SetTrackQuality(int32_t index, uint16_t quality)
{
    if (HasTrack(index)) fTracks[index].quality = quality;
}
uint32_t QtMovie::TrackPlayHints(int32_t index) const { return HasTrack(index) ? fTracks[index].hints : 0; }
void QtMovie::SetTrackPlayHints(int32_t index, uint32_t flags, uint32_t mask)
{
    // Only bits in the mask change: hints 0101 with flags 0010 and mask 0011 become 0110.
    if (HasTrack(index)) fTracks[index].hints = (fTracks[index].hints & ~mask) | (flags & mask);
}
int16_t QtMovie::TrackDepth(int32_t index) const { return HasTrack(index) ? fTracks[index].info.depth : 0; }
int16_t QtMovie::SoundBalance(int32_t index) const { return HasTrack(index) ? fTracks[index].balance : 0; }
void QtMovie::SetSoundBalance(int32_t index, int16_t balance)
{
    if (!HasTrack(index)) return;
    fTracks[index].balance = balance;
    PushSoundLevels();
}
Region QtMovie::TrackClip(int32_t index) const { return HasTrack(index) ? fTracks[index].clip : Region(); }

void QtMovie::SetTrackClip(int32_t index, const Region& clip)
{
    if (!HasTrack(index)) return;
    fTracks[index].clip = clip;
    fNeedsDraw = true;
}

// Carries the clip of the first enabled video track from frame pixels to box coordinates. An empty
// region is returned when there is no such clip, which Draw reads as unlimited.
Region QtMovie::TrackClipInBox() const
{
    const auto video = std::find_if(fTracks.begin(), fTracks.end(),
                                    [](const TrackState& track) { return track.info.kind == kTrackVideo && track.enabled; });
    if (video == fTracks.end() || video->clip.IsEmpty() || fFrameWidth <= 0 || fFrameHeight <= 0) return Region();
    // The frame is stretched over the box, and so is its clip.
    const int64_t boxWidth = int64_t{fBox.right} - fBox.left;
    const int64_t boxHeight = int64_t{fBox.bottom} - fBox.top;
    Region source = video->clip;
    std::vector<Rect> rects;
    if (const kestro::host::PixelRegion* pixels = source.Hrgn()) {
        for (const kestro::host::PixelRect& part : pixels->Rects()) {
            // With a frame 320 wide and a box at left 10 that is 640 wide, 80 maps to 10 + 80 *
            // 640 / 320 = 170. The box sizes are 64-bit, so the product is too.
            const auto x = [&](int32_t v) { return static_cast<int32_t>(fBox.left + v * boxWidth / fFrameWidth); };
            const auto y = [&](int32_t v) { return static_cast<int32_t>(fBox.top + v * boxHeight / fFrameHeight); };
            const Rect mapped(x(part.left), y(part.top), x(part.right), y(part.bottom));
            if (mapped.right > mapped.left && mapped.bottom > mapped.top) rects.push_back(mapped);
        }
    }
    if (rects.empty()) {
        // A clip that shrinks to nothing in the box still hides the frame:
        // a point outside it keeps the region from meaning "no clip".
        rects.push_back(Rect(fBox.left - 2, fBox.top - 2, fBox.left - 1, fBox.top - 1));
    }
    return Region(std::span<const Rect>(rects));
}

std::string QtMovie::TrackText(int32_t index, uint32_t time)
{
    if (!HasTrack(index) || fTracks[index].info.kind != kTrackText) return {};
    return fData->TextAt(index, time);
}

// Nothing is loaded here; the request is only recorded in fLoads. An index of -1 is accepted
// without naming a track.
int32_t QtMovie::LoadIntoRam(int32_t index, uint32_t start, uint32_t duration, int32_t flags)
{
    if (index != -1 && !HasTrack(index)) return -1;
    fLoads.push_back(LoadCall{index, start, duration, flags});
    return 0;
}

uint32_t QtMovie::DataSize(uint32_t start, uint32_t duration) const
{
    (void)start;
    // Uncompressed frames at the rate the scale gives, a generous bound that
    // is all callers use it for.
    const uint64_t perSecond = static_cast<uint64_t>(fFrameWidth) * fFrameHeight * 4 * 15;
    const uint64_t bytes = perSecond * duration / (fScale == 0 ? 1 : fScale);
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
}

// Makes the movie editable at the first need and returns the same list afterwards. The old data
// becomes the list's single segment and is held by shared pointer, as copies may go on using it
// after this movie is gone.
MovieEditList& QtMovie::Edits()
{
    if (auto* edits = dynamic_cast<MovieEditList*>(fData.get())) return *edits;
    const bool sounding = fSounding;
    // Sound has to end while fData still points at the object playing it; the flag was saved above
    // because StopSound clears it.
    StopSound();
    auto edits = std::make_unique<MovieEditList>(std::shared_ptr<MovieData>(std::move(fData)));
    MovieEditList& list = *edits;
    fData = std::move(edits);
    // The new list knows nothing of earlier settings, so disabled tracks and sound levels are
    // passed to it again.
    for (int32_t i = 0; i < TrackCount(); ++i) {
        if (!fTracks[i].enabled) fData->SetTrackEnabled(i, false);
    }
    PushSoundLevels();
    if (sounding) RestartSound();
    return list;
}

// To be called after each change to the edit list. Tracks already known keep their volume, clip
// and other settings and take over only offset and duration; added ones start fresh. Time and
// selection are then fitted into the new length, and sound restarts if the movie is running.
void QtMovie::Reload()
{
    fDuration = fData->Duration();
    const std::vector<MovieTrackInfo> tracks = fData->Tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (i < fTracks.size()) {
            fTracks[i].info.offset = tracks[i].offset;
            fTracks[i].info.duration = tracks[i].duration;
            continue;
        }
        AddTrack(tracks[i]);
    }
    fTime = std::min(fTime, fDuration);
    SetSelection(fSelectionStart, fSelectionDuration);
    fNeedsDraw = true;
    PushSoundLevels();
    if (fRate != 0) RestartSound();
}

std::unique_ptr<QtMovie> QtMovie::CopySelection()
{
    auto copy = std::make_unique<QtMovie>(Edits().Copy(fSelectionStart, fSelectionDuration));
    copy->fPreferredRate = fPreferredRate;
    copy->fVolume = fVolume;
    copy->fPlayHints = fPlayHints;
    for (int32_t i = 0; i < copy->TrackCount() && i < TrackCount(); ++i) {
        // The track settings come from this movie, but the info must remain the copy's own, since
        // it describes the copied part.
        const MovieTrackInfo info = copy->fTracks[i].info;
        copy->fTracks[i] = fTracks[i];
        copy->fTracks[i].info = info;
    }
    copy->PushSoundLevels();
    return copy;
}

std::unique_ptr<QtMovie> QtMovie::CutSelection()
{
    // The copy is taken first, as the next step removes that material from this movie.
    std::unique_ptr<QtMovie> cut = CopySelection();
    Edits().Remove(fSelectionStart, fSelectionDuration);
    fSelectionDuration = 0;
    Reload();
    return cut;
}

// Replaces the selection with all of other and selects what was put in. Reload runs even when the
// insert fails, because the removal may already have changed the length.
bool QtMovie::PasteFrom(QtMovie& other)
{
    MovieEditList& source = other.Edits();
    MovieEditList& edits = Edits();
    // Copied before the selection goes: other may be this movie.
    std::unique_ptr<MovieEditList> pasted = source.Copy(0, source.Duration());
    edits.Remove(fSelectionStart, fSelectionDuration);
    const uint32_t start = std::min(fSelectionStart, edits.Duration());
    const uint32_t before = edits.Duration();
    const bool pastedAll = edits.Insert(*pasted, 0, pasted->Duration(), start);
    fSelectionStart = start;
    // The growth is measured here instead of using the pasted duration, which may be in another
    // scale: 1000 units at scale 1000 add 600 at scale 600.
    fSelectionDuration = pastedAll ? edits.Duration() - before : 0;
    Reload();
    return pastedAll;
}

bool QtMovie::InsertSegment(QtMovie& source, uint32_t start, uint32_t duration, uint32_t at)
{
    MovieEditList& from = source.Edits();
    // A refused range leaves the edits as they were, so there is nothing to reload.
    if (!Edits().Insert(from, start, duration, at)) return false;
    Reload();
    return true;
}
