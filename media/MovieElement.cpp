/*
 * Plays one movie through a QtMovie and puts its frames into a graphics world: the element's own,
 * which Draw copies out, or the surface of another element, which is then told to redraw. Opening
 * closes the old movie, makes the new one with its box at the origin, attaches a target, resets
 * the play state and activates the movie. Play then starts it and Task drives it, while frame, end
 * and scheduled call-backs return through static functions with the element as refcon. Such a
 * call-back may close or delete the element, so code running above one tests the alive flag or
 * fMovie again.
 */
#include "media/MovieElement.h"

#include <algorithm>
#include <cmath>

#include "core/Color.h"
#include "graphics/GWorldSurface.h"
#include "graphics/PictureSurface.h"
#include "host/quickdraw/GraphicsWorld.h"
#include "host/raster/PixelCopy.h"
#include "media/FillElement.h"
#include "platform/MovieFileWriter.h"

namespace {

// QuickTime volumes and balances are 16-bit; ours are percentages.
int32_t RoundHalfAway(double value) { return static_cast<int32_t>(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5)); }

int32_t ToFixed(const BoundedValue& rate) { return RoundHalfAway(rate.Value() * 65536.0 * 0.01); }
BoundedValue FromFixed(int32_t fixed) { return BoundedValue(RoundHalfAway(fixed * 100.0 / 65536.0)); }

}  // namespace

int32_t TrackFade::VolumeAt(const Milliseconds& now) const
{
    // A fade of length 0 whose start has come is finished here, before the division below. Within
    // a fade of 2000 ms, 500 ms give 25 when fading in and 75 when fading out.
    if (IsFinished(now)) return fadeOut ? 0 : 100;
    const int64_t elapsed = (now - started).Value();
    const int32_t v = static_cast<int32_t>(100 * elapsed / length.Value());
    return fadeOut ? 100 - v : v;
}

bool TrackFade::IsFinished(const Milliseconds& now) const { return (now - started) >= length; }

void ShowMovieFrame(GWorldSurface& world, const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                    const MovieBox& box, const Region* clip)
{
    kestro::host::PixMap* map = world.Pixels().PixMapHandle();
    // A vector with fewer than width * height words would be read past its end by the copy, so
    // such a frame is dropped and the world keeps what it showed.
    if (world.IsValid() == 0 || map == nullptr || width <= 0 || height <= 0 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return;
    }
    // The frame's words are the pixels of layout 17 as they lie in memory.
    kestro::host::PixelBuffer frame;
    // The buffer borrows the words without copying them, so pixels must stay alive until Copy
    // returns. Rows are packed at four bytes a pixel: 320 pixels make 1280 bytes.
    frame.Borrow(reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(pixels.data())), width, height, width * 4, 17);
    // The region handle given to Copy comes from this local copy, which lives until the function
    // ends. Without a clip, Copy gets a null handle instead.
    Region held = clip != nullptr ? *clip : Region();
    kestro::host::PixelCopy::Copy(map->pixels, kestro::host::PixelRect{box.left, box.top, box.right, box.bottom}, frame,
                                  kestro::host::PixelRect{0, 0, width, height}, clip != nullptr ? held.QtRgn() : nullptr);
}

// Writes the movie's frames into a graphics world, scaled to the movie box.
class MovieElement::WorldSink final : public MovieFrameSink {
public:
    explicit WorldSink(SurfaceRef* target) : fTarget(target) {}

    void ShowFrame(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, int32_t boxLeft,
                   int32_t boxTop, int32_t boxRight, int32_t boxBottom, const Region* clip) override
    {
        // The surface is looked up again for each frame, so the sink follows whatever the
        // reference holds at that moment. A surface that is no GWorldSurface, or none at all, gets
        // no frame.
        if (auto* world = dynamic_cast<GWorldSurface*>(fTarget->GetSurface())) {
            ShowMovieFrame(*world, pixels, width, height, MovieBox{boxLeft, boxTop, boxRight, boxBottom}, clip);
        }
    }

    // Hands out the world's own pixel buffer, not a copy, under the same validity tests as
    // ShowMovieFrame; null when there is no usable world.
    kestro::host::PixelBuffer* FrameTarget() override
    {
        auto* world = dynamic_cast<GWorldSurface*>(fTarget->GetSurface());
        kestro::host::PixMap* map = world != nullptr ? world->Pixels().PixMapHandle() : nullptr;
        return world != nullptr && world->IsValid() != 0 && map != nullptr ? &map->pixels : nullptr;
    }

private:
    // Not owned: the SurfaceRef must outlive the sink. It is either the element's fSurface or the
    // local snapshot in SnapshotAt.
    SurfaceRef* fTarget;
};

MovieElement::MovieElement() = default;

MovieElement::~MovieElement()
{
    *fAlive = false;
    // The alive flag is already false and the done call-back goes first, so the teardown that
    // follows cannot call the owner. KeepInRam still needs the movie and therefore runs before
    // DetachMovie.
    fDoneCallback.reset();
    KeepInRam(false);
    DetachMovie();
}

bool MovieElement::Open(const String& path) { return OpenInto(path, nullptr, nullptr); }
bool MovieElement::OpenInWindow(const String& path, Window* window) { return OpenInto(path, window, nullptr); }
bool MovieElement::OpenOnElement(const String& path, DisplayElement* element)
{
    return element != nullptr && OpenInto(path, nullptr, element);
}

bool MovieElement::OpenOnElementAndPlay(const String& path, DisplayElement* element, int32_t returnAtOnce)
{
    if (!OpenOnElement(path, element)) return false;
    Play(returnAtOnce);
    return true;
}

bool MovieElement::OpenInWindowAndPlay(const String& path, Window* window, int32_t returnAtOnce)
{
    if (!OpenInWindow(path, window)) return false;
    Play(returnAtOnce);
    return true;
}

bool MovieElement::OpenOnSurfaceAndPlay(const String& path, const SurfaceRef& surface, int32_t returnAtOnce)
{
    // The holder stays local until the open succeeds: opening runs Close, which resets
    // fSurfaceHolder and would delete the fill element about to be drawn into. On failure it
    // simply goes out of scope.
    auto holder = std::make_unique<FillElement>(surface);
    if (!OpenOnElement(path, holder.get())) return false;
    fSurfaceHolder = std::move(holder);
    Play(returnAtOnce);
    return true;
}

bool MovieElement::OpenAndPlay(const String& path, int32_t returnAtOnce)
{
    if (!Open(path)) return false;
    Play(returnAtOnce);
    return true;
}

bool MovieElement::OpenOnly(const String& path)
{
    // The old movie is closed before the new file is tried, so a failed open leaves the element
    // closed rather than playing its former movie.
    Close();
    MovieFileReference reference;
    if (!OpenFileReference(path, reference)) return false;
    return NewMovieFromReference(reference);
}

bool MovieElement::OpenFileReference(const String& path, MovieFileReference& reference)
{
    reference.data = QtMovie::OpenFile(std::string(path.CharPtr(0), path.Length()));
    return reference.data != nullptr;
}

void MovieElement::CloseFileReference(MovieFileReference& reference) { reference.data.reset(); }

bool MovieElement::NewMovieFromReference(MovieFileReference& reference)
{
    if (reference.data == nullptr) return false;
    // OpenOnly has closed the element already, but a caller may also come here directly with a
    // reference of its own while a movie is open.
    Close();
    fMovie = std::make_unique<QtMovie>(std::move(reference.data));
    fMovie->SetActive(false);
    MovieBox box = fMovie->Box();
    // Moves the box to the origin and keeps its size: edges 40, 30, 360, 270 become 0, 0, 320,
    // 240. The far edges are reduced first because they need the old left and top.
    box.right -= box.left;
    box.bottom -= box.top;
    box.left = 0;
    box.top = 0;
    fMovie->SetBox(box);
    return true;
}

bool MovieElement::OpenInto(const String& path, Window* window, DisplayElement* element)
{
    if (!OpenOnly(path)) return false;
    // An element takes precedence over a window. With neither given, the window path still runs
    // and gives the movie an off-screen world of its own.
    const bool attached = element != nullptr ? SetTargetElement(element) : SetTargetWindow(window);
    if (!attached) {
        ReleaseMovie();
        return false;
    }
    ResetPlayState();
    fMovie->SetActive(true);
    return true;
}

void MovieElement::ResetPlayState()
{
    fStopped = false;
    // Clearing the selection also arms the end call-back for the whole movie. The time set below
    // is built in the movie's own scale, since SetTime ignores others.
    ClearSelection();
    NoLoop();
    SetTime(ScaledTime(static_cast<uint32_t>(TimeScale()), 0));
}

std::unique_ptr<QtMovie> MovieElement::DetachMovie()
{
    // Call-backs are disposed while the movie they were made on still exists. They carry this
    // element as refcon, so one left armed on a movie handed to a caller would reach into an
    // element that no longer owns it.
    CancelAllScheduled();
    if (fEndCallback != nullptr) QtMovie::DisposeCallBack(fEndCallback);
    fEndCallback = nullptr;
    if (fMovie != nullptr) {
        fMovie->SetGWorld(nullptr);
        fMovie->SetDrawComplete(nullptr, 0);
    }
    // The move leaves fMovie null, so the element counts as closed from here on. A caller that
    // ignores the result, as ReleaseMovie does, thereby deletes the movie.
    return std::move(fMovie);
}

void MovieElement::ReleaseMovie() { DetachMovie(); }

std::unique_ptr<QtMovie> MovieElement::SetMovie(std::unique_ptr<QtMovie> movie)
{
    std::unique_ptr<QtMovie> previous = DetachMovie();
    fMovie = std::move(movie);
    return previous;
}

// Goes further than Close, which leaves the loop count, the stopped and modified flags and the
// done call-back in place; a done call-back therefore carries over to the next file opened, but
// not past this. The kept-in-RAM mark is reset without flushing anything.
void MovieElement::ClearFields()
{
    DetachMovie();
    fLoopsLeft = 0;
    fStopped = false;
    fStarted = false;
    fTargetElement = nullptr;
    fTargetPrepared = false;
    fModified = false;
    fSurface.Release();
    fFades.clear();
    fDone = false;
    fDoneCallback.reset();
    fKeptInRam = false;
    fSink.reset();
    fSurfaceHolder.reset();
}

void MovieElement::Close()
{
    // Scheduled call-backs live on this movie's time base: they go with it,
    // so none can fire on a movie opened later.
    KeepInRam(false);
    DetachMovie();
    fFades.clear();
    fTargetElement = nullptr;
    // The movie held a plain pointer to this sink, so the sink may go only after DetachMovie has
    // taken it off the movie. The sink in turn points at fSurface.
    fSink.reset();
    fSurface.Release();
    fSurfaceHolder.reset();
    fDone = false;
    fStarted = false;
}

void MovieElement::Play(int32_t returnAtOnce)
{
    if (fMovie == nullptr) return;
    ArmEndCallback();
    fMovie->Update();
    fMovie->Start();
    // Cleared before the first Task, which may already reach the end and set it again; clearing it
    // afterwards would lose that end.
    fDone = false;
    fStarted = true;
    // This copy shares ownership of the flag, so it can still be read after a call-back has
    // deleted the element and its fAlive member.
    const std::shared_ptr<bool> alive = fAlive;
    fMovie->Task();
    if (!*alive || fMovie == nullptr) return;  // a call-back deleted or closed it
    fStopped = false;
    if (returnAtOnce != 0 || fLoopsLeft == -1) return;
    // Waiting ends when the movie is done or can no longer get there: it was
    // closed or stopped, or it came to rest without an end event.
    while (!IsDone() && fMovie != nullptr && !fStopped && fMovie->Rate() != 0) {
        // Runs the same path as an outside caller's Task, fades included; the time passed is not
        // used.
        Task(Milliseconds(0));
        if (!*alive) return;
    }
}

void MovieElement::Stop()
{
    if (fMovie == nullptr) return;
    fMovie->Stop();
    fStopped = true;
}

void MovieElement::Task(Milliseconds)
{
    if (fMovie == nullptr) return;
    const std::shared_ptr<bool> alive = fAlive;
    fMovie->Task();
    // The movie's Task may run a call-back that deletes the element, so the fades, which are
    // members, are reached only while the flag is still true.
    if (*alive) ServiceFades();
}

bool MovieElement::IsPlaying() { return fMovie != nullptr && !fStopped && fStarted && !IsDone(); }
// A closed element counts as done, which ends waits on it. With passes left, an end that has been
// reached does not count yet.
bool MovieElement::IsDone() { return fMovie == nullptr || (fLoopsLeft == 0 && fDone); }

void MovieElement::InvalidateRegion(const Region& region)
{
    if (fMovie != nullptr) fMovie->InvalidateRegion(region);
}

void MovieElement::InvalidateRect(const Rect& rect) { InvalidateRegion(Region(rect)); }

void MovieElement::Invalidate()
{
    if (fMovie != nullptr) fMovie->Update();
}

int32_t MovieElement::TimeScale()
{
    return fMovie != nullptr ? static_cast<int32_t>(fMovie->TimeScale()) : kDefaultTimeScale;
}

ScaledTime MovieElement::CurrentTime()
{
    return ScaledTime(static_cast<uint32_t>(TimeScale()), fMovie != nullptr ? fMovie->Time() : 0);
}

ScaledTime MovieElement::Duration()
{
    return ScaledTime(static_cast<uint32_t>(TimeScale()), fMovie != nullptr ? fMovie->Duration() : 0);
}

// Tests the scale, not the extent: 300 at scale 600 is refused by a movie of scale 30, though 15
// there is the same moment. It is also false when closed, so code that passes this test may use
// fMovie without a null check.
bool MovieElement::InRange(const ScaledTime& time)
{
    return fMovie != nullptr && time.Scale() == fMovie->TimeScale();
}

// Needs an open movie, so callers test InRange first. In a movie lasting 3000 units, 5000 becomes
// 3000.
uint32_t MovieElement::Clamp(const ScaledTime& time) { return std::min(time.Count(), fMovie->Duration()); }

void MovieElement::SetTime(const ScaledTime& time)
{
    if (!InRange(time)) return;
    fMovie->SetTime(Clamp(time));
    Invalidate();
}

void MovieElement::Step(bool forward)
{
    if (fMovie == nullptr) return;
    // The result is kept in 64 bits so that a negative answer, meaning no further time in that
    // direction, stays distinct from an unsigned movie time.
    const int64_t found = fMovie->NextInterestingTime(fMovie->Time(), forward, UpdateKind() != 0);
    if (found < 0) return;
    fMovie->SetTime(std::min(static_cast<uint32_t>(found), fMovie->Duration()));
    Invalidate();
}

bool MovieElement::GetSelection(ScaledTime& start, ScaledTime& end)
{
    // Both arguments are read as well as written: they must arrive in the movie's scale. Without a
    // selection they come back as 0 with a false result.
    if (!InRange(start) || !InRange(end)) return false;
    start.SetCount(0);
    end.SetCount(0);
    uint32_t from = 0;
    uint32_t length = 0;
    fMovie->GetSelection(from, length);
    if (length == 0) return false;
    start.SetCount(from);
    end.SetCount(from + length);
    return true;
}

bool MovieElement::SetSelection(const ScaledTime& start, const ScaledTime& end)
{
    if (!InRange(start) || !InRange(end) || start.Count() > end.Count()) return false;
    const uint32_t from = Clamp(start);
    const uint32_t to = Clamp(end);
    // The movie stores a start and a length. With a duration of 3000, a selection from 2400 to
    // 3600 is stored as 2400 and 600. Equal ends store length 0, which HasSelection reads as no
    // selection.
    fMovie->SetSelection(from, to - from);
    // The end of the selection is now the end of play, so the trigger has to move with it.
    ArmEndCallback();
    fMovie->SetTime(from);
    Invalidate();
    return true;
}

bool MovieElement::HasSelection()
{
    if (fMovie == nullptr) return false;
    uint32_t from = 0;
    uint32_t length = 0;
    fMovie->GetSelection(from, length);
    return length != 0;
}

bool MovieElement::ClearSelection()
{
    if (fMovie == nullptr) return false;
    fMovie->SetSelection(0, 0);
    ArmEndCallback();
    return true;
}

void MovieElement::SetVideoHints(uint32_t flags, uint32_t mask)
{
    for (int32_t i = 0; i < TrackCount(); ++i) {
        if (fMovie->TrackKind(i) == kTrackVideo) fMovie->SetTrackPlayHints(i, flags, mask);
    }
}

void MovieElement::SetLoopCount(int32_t count)
{
    // A count of 0 would be stored as -1, the mark for looping for ever. The count is of whole
    // passes: 3 stores 2, the rewinds that follow the first pass.
    if (count == 0 || count == -1) return;
    fLoopsLeft = count - 1;
    SetLoopHint(true);
    KeepInRam(true);
}

void MovieElement::LoopForever()
{
    fLoopsLeft = -1;
    SetLoopHint(true);
    KeepInRam(true);
}

void MovieElement::NoLoop()
{
    fLoopsLeft = 0;
    SetLoopHint(false);
    KeepInRam(false);
}

void MovieElement::SetLoopHint(bool on)
{
    // The mask names the loop bit in both cases, so switching off passes 0 for that bit and leaves
    // the other hints alone.
    if (fMovie != nullptr) SetVideoHints(on ? kHintLoop : 0, kHintLoop);
}

bool MovieElement::KeepInRam(bool on)
{
    if (fMovie == nullptr || on == fKeptInRam) return false;
    const Rect bounds = GetBounds();
    // A movie with a picture area is left alone; the load applies to movies whose box has no width
    // or no height, such as sound-only ones.
    if (bounds.right != bounds.left && bounds.bottom != bounds.top) return false;
    ScaledTime start(fMovie->TimeScale(), 0);
    ScaledTime end = Duration();
    // Covers the whole movie unless there is a selection, in which case GetSelection overwrites
    // both ends. The mode is 1 to keep and 2 to flush, as LoadRange reads it, and index -1 stands
    // for no single track.
    if (HasSelection()) GetSelection(start, end);
    LoadRange(start, end, on ? 1 : 2, -1);
    fKeptInRam = on;
    return true;
}

bool MovieElement::LoadRange(const ScaledTime& start, const ScaledTime& end, int32_t mode, int32_t index)
{
    if (!InRange(start) || !InRange(end) || start.Count() > end.Count()) return false;
    const uint32_t from = Clamp(start);
    const uint32_t to = Clamp(end);
    const int32_t flags = mode == 1 ? kLoadKeepInRam : (mode == 2 ? kLoadFlush : kLoadUnkeep);
    return fMovie->LoadIntoRam(index, from, to - from, flags) == 0;
}

bool MovieElement::ArmEndCallback()
{
    if (fMovie == nullptr) return false;
    if (fEndCallback == nullptr) {
        fEndCallback = fMovie->NewCallBack();
        if (fEndCallback == nullptr) return false;
    } else {
        // The one call-back is reused, so its former trigger is cancelled before it is armed at a
        // new time.
        QtMovie::CancelCallBack(fEndCallback);
    }
    // GetRate reads the preferred rate, which has a sign even while the movie rests, so the
    // direction is known before Start.
    const bool backward = GetRate().IsNegative();
    uint32_t trigger = 0;
    if (HasSelection()) {
        uint32_t from = 0;
        uint32_t length = 0;
        fMovie->GetSelection(from, length);
        // For a selection from 600 with length 300, forward play triggers at 900 and backward play
        // at 600. Without a selection the triggers are the duration and 0.
        trigger = backward ? from : from + length;
    } else {
        trigger = backward ? 0 : fMovie->Duration();
    }
    return QtMovie::CallMeWhen(fEndCallback, &MovieElement::EndFired, reinterpret_cast<uintptr_t>(this),
                               backward ? kTriggerBackward : kTriggerForward, trigger, fMovie->TimeScale());
}

void MovieElement::EndFired(QtCallBack*, uintptr_t refcon) { reinterpret_cast<MovieElement*>(refcon)->EndReached(); }

void MovieElement::EndReached()
{
    // Set before HandleEnd, which clears it again when another pass follows. The owner's call-back
    // thus runs after each pass and can tell the last one by IsDone. It is called as the final
    // step because it may delete the element.
    fDone = true;
    HandleEnd();
    if (fDoneCallback != nullptr && fDoneCallback->first != nullptr) fDoneCallback->first(fDoneCallback->second);
}

void MovieElement::HandleEnd()
{
    if (!fDone) return;
    if (fLoopsLeft == 0) {
        Stop();
        return;
    }
    const BoundedValue rate = GetRate();
    if (rate.IsPositive()) {
        GoToStart();
    } else if (rate.IsNegative()) {
        GoToEnd();
    } else {
        return;
    }
    // With SetLoopCount(3) the count goes from 2 to 1 to 0 over two rewinds, and the third end
    // stops the movie. The value -1 is left as it is and so never runs out.
    if (fLoopsLeft != -1) --fLoopsLeft;
    fDone = false;
    // A QuickTime call-back fires once for each arming, so the next pass needs a new one.
    ArmEndCallback();
    // A stopped movie is rewound but not set moving again.
    if (fStopped) return;
    fMovie->SetRate(fMovie->PreferredRate());
}

bool MovieElement::SetTargetWindow(Window*)
{
    if (fMovie == nullptr) return true;
    // The draw-complete call-back serves a target element alone; here the element keeps its frames
    // in its own world until Draw is called.
    fMovie->SetDrawComplete(nullptr, 0);
    fTargetElement = nullptr;
    // The movie draws into its own world, which Draw then copies out.
    fSurface.Release();
    const MovieBox box = fMovie->Box();
    // A movie with an empty box gets no world. Its sink then finds no surface and drops frames,
    // and Draw returns false.
    if (box.right > box.left && box.bottom > box.top) {
        fSurface.DrawWithMode(Rect(0, 0, box.right - box.left, box.bottom - box.top), 1, PixelDepth(32), PixelFormat(), 0,
                              0);
    }
    fSink = std::make_unique<WorldSink>(&fSurface);
    fMovie->SetGWorld(fSink.get());
    return true;
}

bool MovieElement::SetTargetElement(DisplayElement* element)
{
    if (element == nullptr) return false;
    SurfaceRef* surface = element->SurfaceOf();
    if (surface == nullptr || surface->Kind() != 1) return false;
    // Without a movie the target is accepted but not remembered; it must be set again once a movie
    // is open.
    if (fMovie == nullptr) return true;
    fSurface = *surface;
    fSink = std::make_unique<WorldSink>(&fSurface);
    fMovie->SetGWorld(fSink.get());
    fTargetElement = element;
    // Makes the next completed frame mark the new surface as having content.
    fTargetPrepared = false;
    fMovie->SetDrawComplete(&MovieElement::DrawComplete, reinterpret_cast<uintptr_t>(this));
    return true;
}

int32_t MovieElement::DrawComplete(QtMovie*, uintptr_t refcon)
{
    auto* self = reinterpret_cast<MovieElement*>(refcon);
    if (self->fTargetElement == nullptr) return 0;
    if (!self->fTargetPrepared) {
        // On the surface itself: marking through a reference would give the
        // target a private copy and leave the movie drawing into the old one.
        if (Surface* surface = self->fSurface.GetSurface()) surface->MarkHasContent();
        // One mark per attachment is enough; SetTargetElement clears this flag for the next
        // target.
        self->fTargetPrepared = true;
    }
    if (self->IsDone()) return 0;
    self->fTargetElement->InvalidateRect(self->GetBounds());
    return 0;
}

// Gives 0 for forward, 1 for backward and 2 for a movie at rest. It reads the running rate,
// whereas GetRate reports the preferred one.
int32_t MovieElement::PlayDirection()
{
    if (fMovie == nullptr || fMovie->Rate() == 0) return 2;
    return fMovie->Rate() > 0 ? 0 : 1;
}

bool MovieElement::SetPlayDirection(int32_t direction)
{
    if (direction == 2) Stop();
    if (direction == PlayDirection()) return true;
    SetRate(-GetRate());
    return true;
}

SoundVolume MovieElement::GetVolume()
{
    return fMovie != nullptr ? SoundVolume::FromQuickTimeVolume(fMovie->Volume()) : SoundVolume();
}

bool MovieElement::SetVolume(const SoundVolume& volume)
{
    if (fMovie == nullptr) return false;
    fMovie->SetVolume(volume.ToQuickTimeVolume());
    return true;
}

BoundedValue MovieElement::GetRate() { return fMovie != nullptr ? FromFixed(fMovie->PreferredRate()) : BoundedValue(); }

bool MovieElement::SetRate(const BoundedValue& rate)
{
    // Zero is refused because the sign of the preferred rate tells ArmEndCallback and HandleEnd
    // the direction; pausing goes through Stop.
    if (fMovie == nullptr || rate.IsZero()) return false;
    const int32_t current = fMovie->PreferredRate();
    const bool turned = (current > 0 && rate.IsNegative()) || (current < 0 && rate.Value() >= 1);
    fMovie->SetPreferredRate(ToFixed(rate));
    // A change of sign moves the end of play to the other side: going from 100 to -50 without a
    // selection moves the trigger from the duration to 0. The preferred rate is set first because
    // ArmEndCallback reads it.
    if (turned) ArmEndCallback();
    // The running rate changes only while the movie moves, so setting a rate on a resting movie
    // does not start it.
    if (fMovie->Rate() != 0) fMovie->SetRate(ToFixed(rate));
    return true;
}

Rect MovieElement::GetBounds()
{
    if (fMovie == nullptr) return Rect();
    const MovieBox box = fMovie->Box();
    return Rect(box.left, box.top, box.right, box.bottom);
}

bool MovieElement::SetBounds(const Rect& bounds)
{
    if (fMovie == nullptr) return false;
    // The box is kept in 16-bit QuickDraw edges.
    fMovie->SetBox(MovieBox{static_cast<int16_t>(bounds.left), static_cast<int16_t>(bounds.top),
                            static_cast<int16_t>(bounds.right), static_cast<int16_t>(bounds.bottom)});
    return true;
}

PixelDepth MovieElement::GetDepth()
{
    const int32_t video = FirstVideoTrack();
    if (video < 0) return PixelDepth();
    return PixelDepth(fMovie->TrackDepth(video));
}

bool MovieElement::HasSurface()
{
    Surface* surface = fSurface.GetSurface();
    return surface != nullptr && surface->HasContent() != 0;
}

bool MovieElement::SetDoneCallback(DoneCallback callback, uintptr_t user)
{
    if (fDoneCallback == nullptr) fDoneCallback = std::make_unique<std::pair<DoneCallback, uintptr_t>>();
    *fDoneCallback = {callback, user};
    return true;
}

bool MovieElement::ClearDoneCallback()
{
    fDoneCallback.reset();
    return true;
}

bool MovieElement::ClearDoneCallbackOf(DoneCallback callback, uintptr_t user)
{
    // Function and user value must both match, so one owner cannot remove a call-back that another
    // has set in the meantime.
    if (fDoneCallback == nullptr || fDoneCallback->first != callback || fDoneCallback->second != user) return false;
    fDoneCallback.reset();
    return true;
}

int32_t MovieElement::UpdateKind()
{
    const Rect bounds = GetBounds();
    // The edges are combined bit by bit, so one nonzero edge gives 1. A box of four zeros, as a
    // movie without pictures has, gives 0.
    return (bounds.left | bounds.top | bounds.right | bounds.bottom) != 0 ? 1 : 0;
}

int32_t MovieElement::MemoryKB()
{
    if (fMovie == nullptr) return 0;
    // Bytes to whole kilobytes, rounded down: 2500000 bytes give 2441.
    return static_cast<int32_t>(fMovie->DataSize(0, fMovie->Duration()) >> 10);
}

bool MovieElement::RenderInto(DisplayElement* target, const ScaledTime& time)
{
    auto* fill = dynamic_cast<FillElement*>(target);
    if (fill == nullptr || !InRange(time)) return false;
    SurfaceRef snapshot;
    if (!SnapshotAt(Clamp(time), snapshot)) return false;
    snapshot.MarkHasContent();
    return fill->SetSurface(snapshot);
}

bool MovieElement::SnapshotAt(uint32_t time, SurfaceRef& snapshot)
{
    const Rect bounds = GetBounds();
    // The snapshot world starts at the origin wherever the movie box lies, so the box is moved
    // there for the drawing: edges 100, 50, 420, 290 are drawn as 0, 0, 320, 240.
    const Rect atOrigin(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top);
    if (snapshot.DrawWithMode(atOrigin, 1, PixelDepth(32), PixelFormat(), 0, 0) == 0) return false;
    const uint32_t oldTime = fMovie->Time();
    const MovieBox oldBox = fMovie->Box();
    MovieFrameSink* oldSink = fMovie->GWorld();
    // This sink lives on the stack, so the movie has to be given its old sink back before the
    // function returns.
    WorldSink sink(&snapshot);
    fMovie->SetBox(MovieBox{0, 0, atOrigin.right, atOrigin.bottom});
    fMovie->SetGWorld(&sink);
    fMovie->SetTime(time);
    const int32_t rate = fMovie->Rate();
    fMovie->SetRate(0);  // the snapshot is of the asked time, not one moved on
    fMovie->Task();
    // A call-back run by Task may have closed the movie; then there is nothing left to restore,
    // and the snapshot is given up.
    if (fMovie == nullptr) return false;
    fMovie->SetRate(rate);
    fMovie->SetBox(oldBox);
    fMovie->SetTime(oldTime);
    fMovie->SetGWorld(oldSink);
    return true;
}

std::unique_ptr<PictureSurface> MovieElement::PictureAt(const ScaledTime& time)
{
    if (!InRange(time)) return nullptr;
    SurfaceRef snapshot;
    if (!SnapshotAt(Clamp(time), snapshot)) return nullptr;
    auto* world = dynamic_cast<GWorldSurface*>(snapshot.GetSurface());
    if (world == nullptr) return nullptr;
    auto picture = std::make_unique<PictureSurface>();
    if (!picture->CaptureCompressed(*world, Rect(), PictureSurface::kRawCodec, 1023)) return nullptr;
    return picture;
}

void MovieElement::SetDisplayClip(const Region& region)
{
    if (fMovie != nullptr) fMovie->SetDisplayClip(region);
}

Region MovieElement::DisplayClip() { return fMovie != nullptr ? fMovie->DisplayClip() : Region(); }

bool MovieElement::MovieTime(MovieTimeRecord& record)
{
    if (fMovie == nullptr) return false;
    record.scale = fMovie->TimeScale();
    // A borrowed pointer, good only as long as the element keeps this movie.
    record.base = fMovie.get();
    return true;
}

bool MovieElement::Draw(SurfaceRef& target, const Rect& source, const Rect& destination, const RegionHolder& clip)
{
    if (fMovie == nullptr || fSurface.GetSurface() == nullptr) return false;
    Rect from = source;
    Rect to = destination;
    const auto allZero = [](const Rect& r) { return (r.left | r.top | r.right | r.bottom) == 0; };
    // Two all-zero rectangles ask for the whole movie at its own bounds. If just one is zero, both
    // are used as given.
    if (allZero(from) && allZero(to)) {
        from = GetBounds();
        to = from;
    }
    return SurfaceRef::CopyBitsFrom(fSurface, target, from, to, clip, Paint()) != 0;
}

void MovieElement::SetActive(bool active)
{
    if (fMovie != nullptr) fMovie->SetActive(active);
}

void MovieElement::SetScrubMode(bool on)
{
    if (fMovie != nullptr) fMovie->SetPlayHints(on ? kHintScrub : 0, kHintScrub);
}

QtCallBack* MovieElement::ScheduleAt(const ScaledTime& time, void (*proc)(void*), void* arg)
{
    if (fMovie == nullptr) return nullptr;
    QtCallBack* callBack = fMovie->NewCallBack();
    if (callBack == nullptr) return nullptr;
    // Both trigger flags are passed, so the call-back fires whether play crosses the time forward
    // or backward.
    if (!QtMovie::CallMeWhen(callBack, &MovieElement::ScheduledFired, reinterpret_cast<uintptr_t>(this),
                             kTriggerForward | kTriggerBackward, time.Count(), time.Scale())) {
        QtMovie::DisposeCallBack(callBack);
        return nullptr;
    }
    // The record lets ScheduledFired find proc and arg by the call-back pointer. That pointer
    // stays the element's, and a caller may use it for CancelScheduled until it fires.
    fTimeCallbacks.push_back(TimeCallback{callBack, time.Count(), time.Scale(), proc, arg});
    return callBack;
}

void MovieElement::ScheduledFired(QtCallBack* callBack, uintptr_t refcon)
{
    auto* self = reinterpret_cast<MovieElement*>(refcon);
    auto it = std::find_if(self->fTimeCallbacks.begin(), self->fTimeCallbacks.end(),
                           [callBack](const TimeCallback& c) { return c.callBack == callBack; });
    if (it == self->fTimeCallbacks.end()) return;
    // The record is copied and erased before proc runs: proc may schedule again, which can move
    // the vector, or delete the element. After that call nothing but the copy would be valid.
    const TimeCallback record = *it;
    self->fTimeCallbacks.erase(it);
    QtMovie::DisposeCallBack(record.callBack);
    if (record.proc != nullptr) record.proc(record.arg);
}

void MovieElement::CancelScheduled(QtCallBack* callBack)
{
    auto it = std::find_if(fTimeCallbacks.begin(), fTimeCallbacks.end(),
                           [callBack](const TimeCallback& c) { return c.callBack == callBack; });
    // A call-back that has fired is no longer listed, so cancelling it late does nothing; its
    // pointer is compared but not followed.
    if (it == fTimeCallbacks.end()) return;
    QtMovie::DisposeCallBack(it->callBack);
    fTimeCallbacks.erase(it);
}

void MovieElement::CancelAllScheduled()
{
    for (TimeCallback& record : fTimeCallbacks) QtMovie::DisposeCallBack(record.callBack);
    fTimeCallbacks.clear();
}

Region MovieElement::TrackClip(int32_t index)
{
    return fMovie != nullptr ? fMovie->TrackClip(index) : Region();
}

bool MovieElement::SetTrackClip(int32_t index, const Region& region)
{
    if (fMovie == nullptr || !fMovie->HasTrack(index)) return false;
    fMovie->SetTrackClip(index, region);
    return true;
}

void MovieElement::Edited()
{
    fModified = true;
    // Recomputes the trigger from the new length: inserting 600 units into a movie of 3000 without
    // a selection moves the forward end to 3600. A call-back that is not armed stays so.
    if (fEndCallback != nullptr && fEndCallback->IsArmed()) ArmEndCallback();
}

bool MovieElement::CutSelection(MovieElement& into)
{
    if (fMovie == nullptr) return false;
    std::unique_ptr<QtMovie> cut = fMovie->CutSelection();
    // Runs while the source movie is still in place. When into is this same element, the SetMovie
    // below replaces that movie with the cut piece.
    Edited();
    into.SetMovie(std::move(cut));
    into.fModified = true;
    return true;
}

bool MovieElement::CopySelection(MovieElement& into)
{
    if (fMovie == nullptr) return false;
    into.SetMovie(fMovie->CopySelection());
    into.fModified = true;
    return true;
}

bool MovieElement::PasteFrom(MovieElement& other)
{
    if (fMovie == nullptr || other.fMovie == nullptr) return false;
    if (!fMovie->PasteFrom(*other.fMovie)) return false;
    Edited();
    return true;
}

bool MovieElement::InsertSegment(MovieElement& other, const ScaledTime& sourceStart, const ScaledTime& sourceDuration,
                                 const ScaledTime& destinationStart)
{
    if (fMovie == nullptr || other.fMovie == nullptr) return false;
    const uint32_t sourceScale = other.fMovie->TimeScale();
    // Two scales are at work: the source times count in the other movie's scale and the
    // destination in this one's, so they are compared separately instead of through InRange.
    if (sourceStart.Scale() != sourceScale || sourceDuration.Scale() != sourceScale ||
        destinationStart.Scale() != fMovie->TimeScale()) {
        return false;
    }
    if (!fMovie->InsertSegment(*other.fMovie, sourceStart.Count(), sourceDuration.Count(), destinationStart.Count())) {
        return false;
    }
    Edited();
    return true;
}

bool MovieElement::SaveAs(const String& path)
{
    if (fMovie == nullptr) return false;
    if (!WriteMovieFile(fMovie->Data(), std::string(path.CharPtr(0), path.Length()))) return false;
    // Reached only after a successful write, so a failed save leaves the movie marked as modified.
    fModified = false;
    return true;
}

bool MovieElement::Flatten(const String& path, bool inPlace)
{
    (void)inPlace;  // a copy made in memory would only be thrown away again
    return SaveAs(path);
}
