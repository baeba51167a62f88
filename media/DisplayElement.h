#pragma once

// The one interface behind everything the game shows: pictures, text, shapes,
// movies, flip books and the composed screen. Every element answers all of
// these operations; each kind overrides what it supports and the defaults here
// make every other call safe (false, zero, an empty value, or nothing). A
// caller that wants an optional group of operations asks its yes/no query
// first (CanPlay, HasTimeLine, CanLoop, ...).
//
// Redraw contract with the owner: the owner asks IsDirty, collects each dirty
// child's area (AddDirtyArea, in the child's own coordinates, moved by the
// child's position), draws the children with Draw clipped to that area and
// then calls ClearDirty on each child it redrew. Every change to what an
// element shows is bracketed by Invalidate before and after, so that both the
// old and the new area are redrawn.

#include <cstdint>
#include <vector>

#include "core/EmptyBase.h"
#include "core/Milliseconds.h"
#include "core/Paint.h"
#include "core/PixelFormat.h"
#include "core/Rect.h"
#include "core/Region.h"
#include "core/SoundBalance.h"
#include "core/SoundVolume.h"
#include "core/String.h"
#include "core/SurfaceRef.h"
#include "media/BoundedValue.h"

class Window;
namespace kestro::host {
class DeviceContext;
}

// Called with its user word when an element's playing reaches its end.
using DoneCallback = void (*)(uintptr_t user);

class DisplayElement;

// A list that shows elements it does not own: a screen layer. Whoever owns an
// element may end it while a list still shows it; the element then tells the
// list, which lets go of it, so no list ever holds an element that is gone.
// Declared here, below the screens whose layers implement it.
class ShowingList {
public:
    // The element is ending: its entries go without the element being read
    // (its own parts are gone already), and the list is drawn again whole.
    virtual void ElementEnding(DisplayElement& element) = 0;

protected:
    ~ShowingList() = default;
};

class DisplayElement : public EmptyBase {
public:
    DisplayElement() = default;
    DisplayElement(const DisplayElement&) = delete;
    DisplayElement& operator=(const DisplayElement&) = delete;
    virtual ~DisplayElement();

    // Loading.
    virtual bool OpenResource(int32_t resourceId, int32_t resourceType);
    // The two words select a part of the file; by default they are ignored.
    virtual bool OpenRange(const String& path, uint32_t first, uint32_t last);
    virtual bool Open(const String& path) = 0;
    virtual bool CanOpenResource();
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    virtual int32_t TouchSurface();

    // Playing.
    virtual bool CanPlay();
    // With returnAtOnce 0 the call plays to the end before it returns.
    virtual void Play(int32_t returnAtOnce);
    virtual void Stop();
    virtual void Pause();
    virtual void Resume();
    virtual bool OpenAndPlay(const String& path, int32_t returnAtOnce);
    // A turn to advance playing. The compositor passes its composition time;
    // owners that call it directly pass 0.
    virtual void Task(Milliseconds now);
    virtual bool IsPlaying();
    virtual bool IsDone();

    // The dirty area, in the element's own coordinates.
    virtual bool TracksDirtyArea();
    virtual void InvalidateRegion(const Region& region);
    // An empty rectangle changes nothing.
    virtual void InvalidateRect(const Rect& rect);
    virtual void Invalidate();
    virtual bool IsDirty();
    virtual void ClearDirty();
    virtual Region DirtyRegion();
    // Unites the dirty area into accumulator and answers true when dirty; a
    // clean element leaves it untouched.
    virtual bool AddDirtyArea(RegionHolder& accumulator);

    // The time line.
    virtual bool HasTimeLine();
    virtual int32_t TimeScale();
    virtual ScaledTime CurrentTime();
    virtual ScaledTime Duration();
    virtual void SetTime(const ScaledTime& time);
    // origin 0 from the start, 1 from the current position, 2 from the end;
    // sign 0 forward, 1 backward. The target is clamped into the play range.
    virtual void Seek(const ScaledTime& offset, int32_t origin, int32_t sign);
    virtual void SeekForward(const ScaledTime& offset, int32_t origin);
    virtual void SeekBackward(const ScaledTime& offset, int32_t origin);
    virtual void GoToStart();
    virtual void GoToEnd();

    virtual bool CanStep();
    virtual void StepForward();
    virtual void StepBackward();

    virtual bool CanSelect();
    // Both counts become 0 and the answer is false when there is no selection.
    virtual bool GetSelection(ScaledTime& start, ScaledTime& end);
    virtual bool SetSelection(const ScaledTime& start, const ScaledTime& end);
    virtual bool HasSelection();
    virtual bool ClearSelection();

    virtual bool CanLoop();
    // Plays count times in all; 0 and -1 are ignored.
    virtual void SetLoopCount(int32_t count);
    virtual void LoopForever();
    virtual void NoLoop();
    virtual bool IsLooping();

    virtual bool CanDrawElsewhere();
    virtual bool SetTargetWindow(Window* window);
    virtual bool SetTargetElement(DisplayElement* element);

    virtual bool CanChangeDirection();
    // 0 forward, 1 backward, 2 stopped.
    virtual int32_t PlayDirection();
    virtual bool SetPlayDirection(int32_t direction);

    virtual bool HasVolume();
    virtual SoundVolume GetVolume();
    virtual bool SetVolume(const SoundVolume& volume);
    // The balance of the element's sound; false for an element without one.
    virtual bool SetSoundBalance(const SoundBalance& balance);

    virtual bool CanSetRate();
    virtual BoundedValue GetRate();
    virtual bool SetRate(const BoundedValue& rate);

    // Bounds: the content's rectangle in its own coordinates.
    virtual bool HasBounds();
    virtual Rect GetBounds();
    virtual bool SetBounds(const Rect& bounds);
    // What the element covers when drawn, before its owner adds the position
    // it placed the element at.
    virtual Rect GetDrawBounds();
    virtual bool Place(const Rect& rect);
    virtual bool IsCropped();
    virtual Rect GetCropRect();
    virtual Rect GetFullBounds();

    virtual bool HasDepth();
    virtual PixelDepth GetDepth();
    virtual bool SetDepth(const PixelDepth& depth);

    virtual bool HasSurface();
    // Never null: elements without a surface answer one program-wide empty
    // reference.
    virtual SurfaceRef* SurfaceOf();

    virtual bool HasFill();
    virtual Paint GetFill();
    virtual bool SetFill(const Paint& fill);
    // Whether drawing the whole element onto its draw bounds writes every
    // pixel there, whatever lay below: a compositor need not draw beneath it.
    virtual bool CoversDrawBounds() { return false; }

    virtual bool HasDoneCallback();
    virtual bool SetDoneCallback(DoneCallback callback, uintptr_t user);
    virtual bool ClearDoneCallback();
    // Clears the done callback only while it is this pair; false otherwise.
    virtual bool ClearDoneCallbackOf(DoneCallback callback, uintptr_t user);

    // 0 nothing visible, 1 the picture changes while the element runs, 2 a
    // still picture.
    virtual int32_t UpdateKind() = 0;
    // Memory held by the content, in units of 1,024 bytes.
    virtual int32_t MemoryKB() = 0;
    // Makes a fill element show a snapshot of this element at the time.
    virtual bool RenderInto(DisplayElement* target, const ScaledTime& time);
    virtual bool IsDeepSurface();

    virtual bool CanDraw();
    // Copies the part of the element inside source to destination on target,
    // stretched when the sizes differ, only inside clip. An empty source or
    // destination draws the whole element (GetBounds to GetDrawBounds). False
    // when nothing could be drawn.
    virtual bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
                      const RegionHolder& clip);
    virtual void SetActive(bool active);

    // Pause when playing, else Resume.
    void TogglePlay();
    bool SetTargetFromElement(DisplayElement* element);
    bool SetTargetDC(kestro::host::DeviceContext* dc);
    bool DrawIntoElement(DisplayElement* target, const Rect& source, const Rect& destination,
                         const RegionHolder& clip);
    bool DrawIntoWindow(Window& window, const Rect& source, const Rect& destination,
                        const RegionHolder& clip);
    bool DrawIntoDC(kestro::host::DeviceContext* dc, const Rect& source, const Rect& destination,
                    const RegionHolder& clip);
    Size GetSize();

    // The empty reference SurfaceOf answers by default.
    static SurfaceRef& EmptySurface();

    // The enabled word that ItemPart sets; nothing in the element reads it.
    int32_t EnabledWord() const { return fEnabledWord; }

    // --- The lists that show the element. A list notes itself once for each
    // entry it gives the element and forgets itself once for each entry it
    // takes out; the element's end takes it out of every list still showing
    // it.
    void NoteShownIn(ShowingList& list);
    void NoteNoLongerShownIn(ShowingList& list);
    // Whether any list shows the element.
    bool IsShownInAnyList() const { return !fShowingLists.empty(); }

private:
    friend struct ItemPart;
    int32_t fEnabledWord = 0;
    // One pointer per entry; a list appears as often as it has entries.
    std::vector<ShowingList*> fShowingLists;
};

// What the screens use of a display element that shows an item: its enabled
// word, set to the shown state of the item (a drawn pointer's stage gets the
// show value of its pointer).
struct ItemPart {
    static void SetEnabled(DisplayElement& element, int32_t flag) { element.fEnabledWord = flag; }
};

// An element with a time line: every timed kind plays, loops, turns and
// changes rate, and defines the operations below itself.
class TimedElement : public DisplayElement {
public:
    bool CanPlay() override { return true; }
    bool HasTimeLine() override { return true; }
    bool CanLoop() override { return true; }
    bool CanChangeDirection() override { return true; }
    bool HasVolume() override { return true; }
    bool CanSetRate() override { return true; }

    void Play(int32_t returnAtOnce) override = 0;
    void Stop() override = 0;
    void Task(Milliseconds now) override = 0;
    bool IsPlaying() override = 0;
    bool IsDone() override = 0;
    ScaledTime CurrentTime() override = 0;
    ScaledTime Duration() override = 0;
    void SetTime(const ScaledTime& time) override = 0;
    void SetLoopCount(int32_t count) override = 0;
    void LoopForever() override = 0;
    void NoLoop() override = 0;
    bool IsLooping() override = 0;
    int32_t PlayDirection() override = 0;
    bool SetPlayDirection(int32_t direction) override = 0;
    SoundVolume GetVolume() override = 0;
    bool SetVolume(const SoundVolume& volume) override = 0;
    BoundedValue GetRate() override = 0;
    bool SetRate(const BoundedValue& rate) override = 0;
};
