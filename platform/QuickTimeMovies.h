#pragma once

// The movie family of the media library, in our own terms: a movie is decoded
// data (MovieData, supplied by whoever can open the file) under a time base
// that this code keeps itself: the current time in the movie's scale, the
// current and preferred rates (16.16 fixed point), the selection, call-backs
// at times, per-track state and the box the frames are drawn in.
// (1) Time moves only inside MoviesTask, by the clock time passed since the
//     previous task times the rate, and never leaves the play range (the
//     selection when there is one, else the whole movie). Reaching an end of
//     that range stops the movie (rate 0), as the library did.
// (2) A call-back armed at a time fires once, inside MoviesTask, when play in
//     an armed direction reaches it: passes it, starts on it, or comes to rest
//     on it at a range end.
//     Firing disarms it; it stays allocated until DisposeCallBack.
// (3) A call-back never outlives its movie's reach: disposing the movie
//     detaches every call-back still allocated on it, so none can fire or
//     touch the movie afterwards.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Milliseconds.h"
#include "core/Region.h"
#include "core/SoundVolume.h"
#include "host/PixelRect.h"

namespace kestro::host {
class PixelBuffer;
}

// Track kinds as the element reports them.
constexpr int32_t kTrackSound = 0;
constexpr int32_t kTrackVideo = 1;
constexpr int32_t kTrackText = 3;
constexpr int32_t kTrackOther = 4;

// Media play hints and quality bits.
constexpr uint32_t kHintScrub = 1;
constexpr uint32_t kHintLoop = 2;
constexpr uint32_t kHintHighQuality = 256;
constexpr uint16_t kQualityNormal = 64;
constexpr uint16_t kQualityBest = 192;

// Call-back trigger directions.
constexpr int32_t kTriggerForward = 1;
constexpr int32_t kTriggerBackward = 2;

// Load flags of LoadIntoRam.
constexpr int32_t kLoadKeepInRam = 1;
constexpr int32_t kLoadUnkeep = 2;
constexpr int32_t kLoadFlush = 4;

struct MovieTrackInfo {
    int32_t kind = kTrackOther;
    int32_t width = 0;   // pixels; 0 for tracks that show nothing
    int32_t height = 0;
    uint32_t offset = 0;  // in the movie scale
    uint32_t duration = 0;
    int16_t depth = 0;    // bits per pixel of the first sample description
    int32_t sampleRate = 0;  // sound tracks: frames a second
};

// What an opened movie file is made of. Times are counts in TimeScale.
class MovieData {
public:
    virtual ~MovieData() = default;
    virtual uint32_t TimeScale() const = 0;
    virtual uint32_t Duration() const = 0;
    virtual std::vector<MovieTrackInfo> Tracks() const = 0;
    // The picture shown at time, 0x00RRGGBB words row by row, width x height of
    // the first video track. False when there is no picture.
    virtual bool FrameAt(uint32_t time, std::vector<uint32_t>& pixels) = 0;
    // The part of the same picture (a non-empty rectangle inside it), when it
    // is width x height, converted straight into target's rows as its words
    // would be copied there with the picture's top left at (left, top); no
    // pixel outside the part is written. False, target untouched, when that
    // cannot be done (then FrameAt and a copy do).
    virtual bool FrameInto(uint32_t /*time*/, int32_t /*width*/, int32_t /*height*/,
                           kestro::host::PixelBuffer& /*target*/, int32_t /*left*/, int32_t /*top*/,
                           const kestro::host::PixelRect& /*part*/)
    {
        return false;
    }
    // The text a text track shows at time; empty for none.
    virtual std::string TextAt(int32_t track, uint32_t time) = 0;
    // The start times of the samples of the tracks of the wanted kinds (visual:
    // video and text, else sound), ascending.
    virtual const std::vector<uint32_t>& SampleTimes(bool visual) = 0;
    // A disabled track is neither drawn nor heard.
    virtual void SetTrackEnabled(int32_t track, bool enabled)
    {
        (void)track;
        (void)enabled;
    }

    // Sound, heard from time on; false when the movie has none to play.
    virtual bool StartSound(uint32_t time)
    {
        (void)time;
        return false;
    }
    virtual void StopSound() {}
    // Keeps the output fed; called at every task while sound plays.
    virtual void ServiceSound() {}
    // The movie time being heard now; -1 when no sound plays.
    virtual int64_t SoundTime() const { return -1; }
    // Whether all of the sound from the start time has been heard.
    virtual bool SoundFinished() const { return true; }
    // 0..256 and -128..128, as the library's volumes and balances.
    virtual void SetSoundLevels(int32_t volume, int32_t balance)
    {
        (void)volume;
        (void)balance;
    }
    // The sound over [start, start + duration) converted to rate, stereo
    // interleaved 16-bit, appended to stereo; false, nothing appended, when
    // the movie has no sound to give.
    virtual bool ReadSound(uint32_t start, uint32_t duration, int32_t rate, std::vector<int16_t>& stereo)
    {
        (void)start;
        (void)duration;
        (void)rate;
        (void)stereo;
        return false;
    }
};

// Sound frames at rate from a movie's start to time (in scale), rounded.
// Counting pieces from the start keeps consecutive ones summing to the whole.
inline int64_t SoundFramesTo(uint64_t time, int32_t rate, uint32_t scale)
{
    return static_cast<int64_t>((time * static_cast<uint64_t>(rate) + scale / 2) / scale);
}

namespace kestro::host {
class AudioMixer;
class MovieSource;
}  // namespace kestro::host
// A movie decoded by the host's media service; null for a null source. Its
// sound goes to the mixer given to UseMovieAudio; without one it is not heard.
std::unique_ptr<MovieData> MovieDataFromSource(std::unique_ptr<kestro::host::MovieSource> source);
// The opener over the host's movie service: path is a host file path.
std::unique_ptr<MovieData> OpenHostMovie(const std::string& path);
// The game's opener over the host's movie service: path is a game path (a
// drive of the environment's file system), resolved to the host file it
// names; null when it names none.
std::unique_ptr<MovieData> OpenGameMovie(const std::string& path);
// Where movie sound goes (not owned; null for nowhere); returns the previous one.
kestro::host::AudioMixer* UseMovieAudio(kestro::host::AudioMixer* mixer);
// The game volume: the level of the whole mix that movie sound goes to is
// volume x 0.01 x AudioMixer::kFullLevel, truncated; nothing without a mixer.
void SetWaveOutVolume(const SoundVolume& volume);

// Opens a movie file; null when it cannot. The program installs the decoder's
// opener at start-up; until then no movie opens.
using MovieOpener = std::unique_ptr<MovieData> (*)(const std::string& path);
MovieOpener UseMovieOpener(MovieOpener opener);

class QtMovie;
class QtCallBack;
class MovieEditList;

// Called with the call-back and its reference word.
using QtCallBackProc = void (*)(QtCallBack* callBack, uintptr_t refcon);

class QtCallBack {
public:
    QtMovie* Movie() const { return fMovie; }
    bool IsArmed() const { return fArmed; }
    uint32_t Time() const { return fTime; }

private:
    friend class QtMovie;
    QtMovie* fMovie = nullptr;
    QtCallBackProc fProc = nullptr;
    uintptr_t fRefcon = 0;
    int32_t fFlags = 0;
    uint32_t fTime = 0;  // in the movie scale
    bool fArmed = false;
};

// Where a movie shows its frames: the pixels of the current frame, its size,
// and the movie box to place them in.
class MovieFrameSink {
public:
    // Only the points inside clip are drawn; null draws the whole box.
    virtual void ShowFrame(const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                           int32_t boxLeft, int32_t boxTop, int32_t boxRight, int32_t boxBottom,
                           const Region* clip) = 0;
    // The pixels a whole frame placed one to one in the box may be converted
    // into directly, instead of through ShowFrame; null for none.
    virtual kestro::host::PixelBuffer* FrameTarget() { return nullptr; }

protected:
    ~MovieFrameSink() = default;
};

// Called after each frame was drawn; the answer is ignored.
using DrawCompleteProc = int32_t (*)(QtMovie* movie, uintptr_t refcon);

struct MovieBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class QtMovie {
public:
    // Null when no opener is installed or it refuses the file.
    static std::unique_ptr<QtMovie> NewFromFile(const std::string& path);
    // The file opened but not yet made a movie; null as for NewFromFile.
    static std::unique_ptr<MovieData> OpenFile(const std::string& path);
    explicit QtMovie(std::unique_ptr<MovieData> data);
    ~QtMovie();
    QtMovie(const QtMovie&) = delete;
    QtMovie& operator=(const QtMovie&) = delete;

    uint32_t TimeScale() const { return fScale; }
    uint32_t Duration() const { return fDuration; }
    uint32_t Time() const { return fTime; }
    void SetTime(uint32_t time);

    int32_t Rate() const { return fRate; }
    void SetRate(int32_t rate);
    int32_t PreferredRate() const { return fPreferredRate; }
    void SetPreferredRate(int32_t rate) { fPreferredRate = rate; }
    void Start();
    void Stop() { SetRate(0); }

    void GetSelection(uint32_t& start, uint32_t& duration) const;
    void SetSelection(uint32_t start, uint32_t duration);

    bool IsActive() const { return fActive; }
    void SetActive(bool active) { fActive = active; }
    MovieBox Box() const { return fBox; }
    void SetBox(const MovieBox& box);
    int16_t Volume() const { return fVolume; }
    void SetVolume(int16_t volume);
    // Whether sound is being heard, so that time follows it.
    bool IsSounding() const { return fSounding; }
    uint32_t PlayHints() const { return fPlayHints; }
    void SetPlayHints(uint32_t flags, uint32_t mask) { fPlayHints = (fPlayHints & ~mask) | (flags & mask); }

    // Next sample start after (forward) or before time; -1 when none.
    int64_t NextInterestingTime(uint32_t time, bool forward, bool visual);

    // Frames go to the sink (not owned); null for none.
    void SetGWorld(MovieFrameSink* sink);
    MovieFrameSink* GWorld() const { return fSink; }
    void SetDrawComplete(DrawCompleteProc proc, uintptr_t refcon);
    // Draws the current frame again at the next task.
    void Update() { fNeedsDraw = true; }
    // Draws the current frame again inside region only (in the coordinates of
    // the movie box), at the next task.
    void InvalidateRegion(const Region& region);
    // Frames are drawn only inside the display clip (box coordinates); an
    // empty region clips nothing.
    void SetDisplayClip(const Region& clip);
    const Region& DisplayClip() const { return fDisplayClip; }
    // Advances the time base by the clock, fires call-backs, draws.
    void Task();

    QtCallBack* NewCallBack();
    // Arms the call-back; false when it belongs to no movie.
    static bool CallMeWhen(QtCallBack* callBack, QtCallBackProc proc, uintptr_t refcon, int32_t flags,
                           uint32_t time, uint32_t scale);
    static void CancelCallBack(QtCallBack* callBack);
    static void DisposeCallBack(QtCallBack* callBack);

    // Tracks, by 0-based index.
    int32_t TrackCount() const { return static_cast<int32_t>(fTracks.size()); }
    bool HasTrack(int32_t index) const { return index >= 0 && index < TrackCount(); }
    int32_t TrackKind(int32_t index) const;
    bool TrackEnabled(int32_t index) const;
    void SetTrackEnabled(int32_t index, bool enabled);
    int16_t TrackVolume(int32_t index) const;
    void SetTrackVolume(int32_t index, int16_t volume);
    uint32_t TrackOffset(int32_t index) const;
    void SetTrackOffset(int32_t index, uint32_t offset);
    uint32_t TrackDuration(int32_t index) const;
    int16_t TrackLayer(int32_t index) const;
    void SetTrackLayer(int32_t index, int16_t layer);
    // 16.16 fixed point.
    void TrackDimensions(int32_t index, int32_t& width, int32_t& height) const;
    void SetTrackDimensions(int32_t index, int32_t width, int32_t height);
    uint16_t TrackQuality(int32_t index) const;
    void SetTrackQuality(int32_t index, uint16_t quality);
    uint32_t TrackPlayHints(int32_t index) const;
    void SetTrackPlayHints(int32_t index, uint32_t flags, uint32_t mask);
    int16_t TrackDepth(int32_t index) const;
    int16_t SoundBalance(int32_t index) const;
    void SetSoundBalance(int32_t index, int16_t balance);
    std::string TrackText(int32_t index, uint32_t time);
    // The part of a track's frame it shows, in the track's own pixels; empty
    // for all of it. Only the frames of the first enabled video track are drawn.
    Region TrackClip(int32_t index) const;
    void SetTrackClip(int32_t index, const Region& clip);

    // Editing. Movies share what they are made of: an edited movie is a list
    // of segments of the decoded files (see MovieEditList).
    // The selection as a new movie; the whole movie's tracks and settings come along.
    std::unique_ptr<QtMovie> CopySelection();
    // The same, and the selection is taken out; the selection is then empty
    // at its start.
    std::unique_ptr<QtMovie> CutSelection();
    // Replaces the selection with the whole of other (which may be this
    // movie); the selection then covers what was pasted.
    bool PasteFrom(QtMovie& other);
    // Puts [start, start + duration) of source (its scale) in at `at`; false,
    // nothing changed, when a range lies outside its movie.
    bool InsertSegment(QtMovie& source, uint32_t start, uint32_t duration, uint32_t at);
    MovieData& Data() { return *fData; }

    // Ranges held in memory: flags as the load flags; index -1 for the movie.
    // The last call is remembered for whoever needs to know what is kept.
    struct LoadCall {
        int32_t index = 0;
        uint32_t start = 0;
        uint32_t duration = 0;
        int32_t flags = 0;
    };
    int32_t LoadIntoRam(int32_t index, uint32_t start, uint32_t duration, int32_t flags);
    const std::vector<LoadCall>& LoadCalls() const { return fLoads; }
    // Bytes of the movie's data over a range; an estimate from the frame size.
    uint32_t DataSize(uint32_t start, uint32_t duration) const;

private:
    struct TrackState {
        MovieTrackInfo info;
        bool enabled = true;
        int16_t volume = 256;
        int16_t layer = 0;
        int16_t balance = 0;
        int32_t width = 0;  // 16.16
        int32_t height = 0;
        uint16_t quality = kQualityNormal;
        uint32_t hints = 0;
        Region clip;
    };

    // Takes in a track of the data: its state, and the movie's frame size
    // when it is the first video track.
    void AddTrack(const MovieTrackInfo& info);
    MovieEditList& Edits();
    // Takes in what an edit changed: length, new tracks, times outside the movie.
    void Reload();
    // The first enabled video track's clip in box coordinates; empty for none.
    Region TrackClipInBox() const;

    void RangeOf(uint32_t& start, uint32_t& end) const;
    // Sound plays only at the normal rate forward; any other change of rate or
    // time stops it and, when still playing so, starts it again from the time.
    void RestartSound();
    void StopSound();
    void PushSoundLevels();
    void Fire(uint32_t from, uint32_t to, bool forward, bool pinned);
    // Whether the two times fall on one frame: no visual sample starts after
    // the earlier one and at or before the later one.
    bool ShowsOneFrame(uint32_t a, uint32_t b);
    void Draw();
    // Draw's way for a frame placed one to one in the box, whole or behind a
    // clip of one rectangle, into the sink's own pixels; false when the frame
    // goes through ShowFrame instead.
    bool DrawFrameInPlace(bool whole, Region& clip);

    std::unique_ptr<MovieData> fData;
    uint32_t fScale = 600;
    uint32_t fDuration = 0;
    uint32_t fTime = 0;
    double fFraction = 0;  // of a time unit, carried between tasks
    int32_t fRate = 0;
    int32_t fPreferredRate = 0x10000;
    uint32_t fSelectionStart = 0;
    uint32_t fSelectionDuration = 0;
    bool fActive = true;
    MovieBox fBox;
    int16_t fVolume = 256;
    uint32_t fPlayHints = 0;
    std::vector<TrackState> fTracks;
    std::vector<QtCallBack*> fCallBacks;
    MovieFrameSink* fSink = nullptr;
    DrawCompleteProc fDrawComplete = nullptr;
    uintptr_t fDrawRefcon = 0;
    bool fNeedsDraw = true;
    Region fInvalid;  // to draw again when the whole frame is not
    Region fDisplayClip;
    bool fTicking = false;
    bool fSounding = false;
    int64_t fLastSoundTime = -1;
    Milliseconds fLastSoundProgress;  // when what is heard last moved
    static constexpr uint32_t kSoundStall = 500;
    Milliseconds fLastTick;
    std::vector<uint32_t> fFrame;
    int32_t fFrameWidth = 0;
    int32_t fFrameHeight = 0;
    std::vector<LoadCall> fLoads;
    // Cleared when the movie goes, so that a call-back that closed it stops the firing.
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};
