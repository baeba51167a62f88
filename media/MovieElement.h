#pragma once

// The element that plays one movie file: video views, clips and sound-only
// movies alike. It keeps the movie's time base through QtMovie and draws the
// current frame like any other element.
// (1) Times are ScaledTime values in the movie's own scale; a time in another
//     scale is ignored by every operation that takes one.
// (2) One end-of-play call-back is armed at the end of the play range in the
//     play direction; when it fires the element loops (while loopsLeft allows)
//     or stops, and then calls the owner's done call-back.
// (3) Call-backs scheduled with ScheduleAt belong to the open movie: closing
//     or replacing the movie disposes them, so none fires on a movie that is
//     gone or on the next movie opened.
// (4) An owner may close or even delete the element from its done call-back:
//     nothing of the element is touched after a call-back that ended it.
// (5) Play(0) waits only while waiting can end: it returns at once when the
//     movie loops for ever, and as soon as the movie stops moving.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/SoundBalance.h"
#include "media/DisplayElement.h"
#include "platform/QuickTimeMovies.h"

class FillElement;
class GWorldSurface;
class PictureSurface;
class SurfaceRef;

// Draws a movie frame (0x00RRGGBB words, width x height) stretched over box in
// world, only inside clip when one is given.
void ShowMovieFrame(GWorldSurface& world, const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                    const MovieBox& box, const Region* clip);

// A movie file opened but not yet made a movie.
struct MovieFileReference {
    std::unique_ptr<MovieData> data;
};

// A movie time with the scale and time base it counts in.
struct MovieTimeRecord {
    int64_t value = 0;
    uint32_t scale = 0;
    const QtMovie* base = nullptr;
};

// A running volume fade of one track.
struct TrackFade {
    int32_t track = 0;
    Milliseconds length;
    Milliseconds started;
    bool fadeOut = false;

    // 0..100 at now.
    int32_t VolumeAt(const Milliseconds& now) const;
    bool IsFinished(const Milliseconds& now) const;
};

// A call-back scheduled at a movie time.
struct TimeCallback {
    QtCallBack* callBack = nullptr;
    uint32_t time = 0;
    uint32_t scale = 0;
    void (*proc)(void*) = nullptr;
    void* arg = nullptr;
};

class MovieElement : public TimedElement {
public:
    static constexpr int32_t kDefaultTimeScale = 600;

    MovieElement();
    ~MovieElement() override;

    bool Open(const String& path) override;
    void Close() override;
    bool IsOpen() override { return fMovie != nullptr; }

    void Play(int32_t returnAtOnce) override;
    void Stop() override;
    bool OpenAndPlay(const String& path, int32_t returnAtOnce) override;
    void Task(Milliseconds now) override;
    bool IsPlaying() override;
    bool IsDone() override;

    void InvalidateRegion(const Region& region) override;
    void InvalidateRect(const Rect& rect) override;
    void Invalidate() override;
    bool IsDirty() override { return false; }
    void ClearDirty() override {}
    Region DirtyRegion() override { return Region(); }

    int32_t TimeScale() override;
    ScaledTime CurrentTime() override;
    ScaledTime Duration() override;
    void SetTime(const ScaledTime& time) override;

    bool CanStep() override { return true; }
    void StepForward() override { Step(true); }
    void StepBackward() override { Step(false); }

    bool CanSelect() override { return true; }
    bool GetSelection(ScaledTime& start, ScaledTime& end) override;
    bool SetSelection(const ScaledTime& start, const ScaledTime& end) override;
    bool HasSelection() override;
    bool ClearSelection() override;

    void SetLoopCount(int32_t count) override;
    void LoopForever() override;
    void NoLoop() override;
    bool IsLooping() override { return fLoopsLeft != 0; }

    bool CanDrawElsewhere() override { return true; }
    bool SetTargetWindow(Window* window) override;
    bool SetTargetElement(DisplayElement* element) override;

    int32_t PlayDirection() override;
    bool SetPlayDirection(int32_t direction) override;
    SoundVolume GetVolume() override;
    bool SetVolume(const SoundVolume& volume) override;
    BoundedValue GetRate() override;
    bool SetRate(const BoundedValue& rate) override;

    bool HasBounds() override { return true; }
    Rect GetBounds() override;
    bool SetBounds(const Rect& bounds) override;
    bool HasDepth() override { return true; }
    PixelDepth GetDepth() override;
    bool SetDepth(const PixelDepth&) override { return false; }
    bool HasSurface() override;
    SurfaceRef* SurfaceOf() override { return &fSurface; }

    bool HasDoneCallback() override { return true; }
    bool SetDoneCallback(DoneCallback callback, uintptr_t user) override;
    bool ClearDoneCallback() override;
    bool ClearDoneCallbackOf(DoneCallback callback, uintptr_t user) override;

    int32_t UpdateKind() override;
    int32_t MemoryKB() override;
    bool RenderInto(DisplayElement* target, const ScaledTime& time) override;
    bool CanDraw() override { return true; }
    bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip) override;
    void SetActive(bool active) override;

    bool OpenInWindow(const String& path, Window* window);
    bool OpenOnElement(const String& path, DisplayElement* element);
    bool OpenOnElementAndPlay(const String& path, DisplayElement* element, int32_t returnAtOnce);
    bool OpenInWindowAndPlay(const String& path, Window* window, int32_t returnAtOnce);
    bool OpenOnSurfaceAndPlay(const String& path, const SurfaceRef& surface, int32_t returnAtOnce);
    // Opens the movie without attaching or activating it.
    bool OpenOnly(const String& path);
    // OpenOnly in its steps: the file, then the movie made from it (which
    // takes the file's data, leaving the reference empty), then the reference
    // let go. A reference that holds nothing makes no movie and leaves the
    // element as it was.
    bool OpenFileReference(const String& path, MovieFileReference& reference);
    bool NewMovieFromReference(MovieFileReference& reference);
    void CloseFileReference(MovieFileReference& reference);
    // Disposes the movie and nothing else.
    void ReleaseMovie();
    void SetScrubMode(bool on);
    // Frames show only inside the region (in bounds coordinates); an empty
    // region shows all of them. Closed: nothing is kept, and the clip is empty.
    void SetDisplayClip(const Region& region);
    Region DisplayClip();
    bool LoadRange(const ScaledTime& start, const ScaledTime& end, int32_t mode, int32_t index);
    // Null when the movie is closed or the call-back cannot be armed.
    QtCallBack* ScheduleAt(const ScaledTime& time, void (*proc)(void*), void* arg);
    void CancelScheduled(QtCallBack* callBack);
    void CancelAllScheduled();
    size_t ScheduledCount() const { return fTimeCallbacks.size(); }
    void ResetPlayState();
    QtMovie* Movie() const { return fMovie.get(); }
    // Puts movie in place of the element's own with no other step: it is not
    // attached, activated or started. The movie given back is the caller's;
    // it keeps nothing of the element (call-backs, where it drew).
    std::unique_ptr<QtMovie> SetMovie(std::unique_ptr<QtMovie> movie);
    // Back to the state of a new element; what it held is let go.
    void ClearFields();
    bool KeepInRam(bool on);
    bool IsKeptInRam() const { return fKeptInRam; }

    // Tracks, by 0-based index.
    int32_t TrackCount();
    int32_t TrackKind(int32_t index);
    bool TrackEnabled(int32_t index);
    SoundVolume TrackVolume(int32_t index);
    bool SetTrackVolume(int32_t index, const SoundVolume& volume);
    ScaledTime TrackOffset(int32_t index);
    bool SetTrackOffset(int32_t index, const ScaledTime& offset);
    ScaledTime TrackDuration(int32_t index);
    int32_t TrackLayer(int32_t index);
    bool SetTrackLayer(int32_t index, int32_t layer);
    Rect TrackBounds(int32_t index);
    bool SetTrackBounds(int32_t index, const Rect& bounds);
    uint16_t TrackQuality(int32_t index);
    bool SetTrackQuality(int32_t index, uint16_t bits);
    void SetTextHighQuality(bool on);
    void SetVideoHighQuality(bool on);
    bool SetTrackPlayHints(int32_t index, uint32_t bits);
    bool ClearTrackPlayHints(int32_t index, uint32_t bits);
    uint32_t TrackPlayHints(int32_t index);
    void SetLoopHint(bool on);
    SoundBalance GetSoundBalance();
    // Applied to the first sound track.
    bool SetSoundBalance(const SoundBalance& balance) override;
    int32_t FirstVideoTrack();
    void ShowTextTracks(bool on);
    bool FadeTrack(int32_t index, bool fadeIn, bool fade, const ScaledTime& length);
    void ServiceFades();
    bool LoadTextTracks();
    bool UnloadTextTracks();
    // The part of a track's frames shown, in the track's own pixels; an
    // empty region shows all of them.
    Region TrackClip(int32_t index);
    bool SetTrackClip(int32_t index, const Region& region);

    // Editing, on the selection. The new movie of a cut or copy replaces the
    // one of `into` (which may be this element), as SetMovie does.
    bool CutSelection(MovieElement& into);
    bool CopySelection(MovieElement& into);
    bool PasteFrom(MovieElement& other);
    bool InsertSegment(MovieElement& other, const ScaledTime& sourceStart, const ScaledTime& sourceDuration,
                       const ScaledTime& destinationStart);
    bool IsModified() const { return fModified; }
    // Write the movie as a self-contained QuickTime file at path (replacing
    // one that is there) and clear the modified flag. Both flattening forms
    // write the same file; the movie stays the element's.
    bool SaveAs(const String& path);
    bool Flatten(const String& path, bool inPlace);
    // The text the enabled text tracks show now, joined by line breaks.
    std::string Caption();
    // The frame at time (clamped to the movie) as a picture the size of the
    // movie box; null when closed, for a time in another scale, or without
    // pictures.
    std::unique_ptr<PictureSurface> PictureAt(const ScaledTime& time);
    // The movie's scale and time base put into record; its value stays the
    // caller's. False, and record untouched, when closed.
    bool MovieTime(MovieTimeRecord& record);

private:
    bool OpenInto(const String& path, Window* window, DisplayElement* element);
    // Takes the movie out with the call-backs the element put on it disposed
    // and its frames going nowhere.
    std::unique_ptr<QtMovie> DetachMovie();
    // After an edit moved the movie's end.
    void Edited();
    bool ArmEndCallback();
    void EndReached();
    void HandleEnd();
    void Step(bool forward);
    void SetVideoHints(uint32_t flags, uint32_t mask);
    // LoadRange over every text track with mode.
    bool LoadTextTracksWith(int32_t mode);
    bool InRange(const ScaledTime& time);
    uint32_t Clamp(const ScaledTime& time);
    // The frame at time drawn into snapshot, a new world the size of the box.
    bool SnapshotAt(uint32_t time, SurfaceRef& snapshot);
    static void EndFired(QtCallBack* callBack, uintptr_t refcon);
    static void ScheduledFired(QtCallBack* callBack, uintptr_t refcon);
    static int32_t DrawComplete(QtMovie* movie, uintptr_t refcon);

    class WorldSink;

    std::unique_ptr<QtMovie> fMovie;
    int32_t fLoopsLeft = 0;
    bool fStopped = false;
    bool fStarted = false;
    DisplayElement* fTargetElement = nullptr;
    bool fTargetPrepared = false;
    bool fModified = false;
    SurfaceRef fSurface;
    std::vector<TrackFade> fFades;
    bool fDone = false;
    QtCallBack* fEndCallback = nullptr;
    std::unique_ptr<std::pair<DoneCallback, uintptr_t>> fDoneCallback;
    std::vector<TimeCallback> fTimeCallbacks;
    bool fKeptInRam = false;
    std::unique_ptr<WorldSink> fSink;
    // The fill element a surface was wrapped in for OpenOnSurfaceAndPlay; it
    // lives as long as the movie draws into it.
    std::unique_ptr<FillElement> fSurfaceHolder;
    // Cleared by the destructor, so that code running below a call-back can
    // tell that the element is gone.
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};
