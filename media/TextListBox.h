#pragma once

// The scrolling list of text lines shown in the game's scrolling text windows.
// Every line is a text element the list makes and owns, placed by an element
// entry in the host's coordinates; each line may carry the caller's data item,
// handed back when the line is clicked. Optional scroll controls (arrows with
// normal and pressed images, a track and a thumb) are elements the caller
// supplies and keeps.
//
// The list is not a display element: it records every change in its own dirty
// rectangle and a host (TextListBoxHost) owning a set of lists draws them,
// routes the pointer to them and repeats held scroll buttons.
//
// Scrolling moves every line together by whole units: one text row (the line
// step) or one gap (half a line step), the gap being the space between lines.
// (1) Lines are stacked from the top of the rows rectangle, each line's top the
//     previous line's bottom plus the gap.
// (2) Scroll positions count units from the first line's top; with fewer than
//     two positions the list does not scroll and its scroll controls are
//     neither drawn nor hit.
// (3) Lines are never drawn outside the rows rectangle.

#include <array>
#include <cstdint>

#include "collections/List.h"
#include "core/Color.h"
#include "core/Font.h"
#include "core/Milliseconds.h"
#include "core/Rect.h"
#include "core/Region.h"
#include "core/String.h"
#include "media/ElementEntry.h"

class DisplayElement;
class SurfaceRef;
class TextElement;
class TextListBox;

// What a list asks of the object that owns it: the auto-repeat of a held
// scroll button. The timer only marks the repeat as due; the scrolling runs in
// the host's idle step. A host built on a real timer overrides the four timer
// operations; this base keeps only the state, which is what tests drive.
class TextListBoxHost {
public:
    TextListBoxHost() = default;
    virtual ~TextListBoxHost();

    // Starts (or restarts) the repeat timer.
    virtual void StartRepeat();
    virtual bool IsRepeating() const;
    // Repeat mode back to 0 and the timer killed.
    virtual void StopRepeat();
    virtual void ResetRepeatPeriod();

    // The timer's tick: the repeat mode goes 0, 1, 2 and stays at 2, so the
    // first tick after a press does not repeat yet.
    void RepeatTimerFired();
    // The idle step for the current list: while the repeat is due, the pressed
    // part's scroll once.
    void IdleStep(TextListBox& current);
    int32_t RepeatMode() const { return fRepeatMode; }

protected:
    void SetRepeatMode(int32_t mode) { fRepeatMode = mode; }

private:
    bool fTimerRunning = false;
    int32_t fRepeatMode = 0;
};

class TextListBox {
public:
    // How the owner orders two lines by their texts: negative, 0 or positive.
    using LineComparison = int32_t (*)(const String& first, const String& second);
    // The parts of the scroll controls a press can hold.
    enum PressedPart : int32_t {
        kUpArrow = 0,
        kDownArrow = 1,
        kThumb = 2,
        kTrackAbove = 3,
        kTrackBelow = 4,
        kNoPart = 5,
    };
    // How far a drag may stray sideways from the thumb's column before the
    // thumb snaps back.
    static constexpr int32_t kDragSlack = 30;

    explicit TextListBox(const Rect& rows);
    TextListBox(const TextListBox&) = delete;
    TextListBox& operator=(const TextListBox&) = delete;
    // Deletes the line elements; data items, background and scroll controls
    // belong to the caller.
    virtual ~TextListBox();

    void Reset();

    // --- Geometry and appearance ---
    void SetRowsRect(const Rect& rows);
    Rect RowsRect() const { return fRowsRect; }
    Rect ListRect() const { return fListRect; }
    void SetFont(const Font& font);
    Font GetFont() const { return fFont; }
    void SetColors(const Color& text, const Color& background, const Color& highlightText,
                   const Color& highlightBackground);
    void SetBackgroundColor(const Color& color);
    void SetTextColorAll(const Color& color);
    void SetHighlightBackground(const Color& color) { fHighlightBackgroundColor = color; }
    // Recolours lines without storing the colours.
    void SetAllLineColors(const Color& text, const Color& background);
    void SetLineColors(int32_t index, const Color& text, const Color& background);
    // Only with highlight on hover set and a valid index.
    void Highlight(int32_t index);
    void Unhighlight(int32_t index);
    void SetHighlightOnHover(bool on) { fHighlightOnHover = on ? 1 : 0; }
    // Given to lines made from now on.
    void SetAlignment(int32_t alignment) { fAlignment = alignment; }

    Color TextColor() const { return fTextColor; }
    Color BackgroundColor() const { return fBackgroundColor; }
    Color HighlightTextColor() const { return fHighlightTextColor; }
    Color HighlightBackgroundColor() const { return fHighlightBackgroundColor; }
    int32_t Alignment() const { return fAlignment; }
    bool HighlightsOnHover() const { return fHighlightOnHover != 0; }
    DisplayElement* UpImage() const { return fUpImage; }
    DisplayElement* UpPressedImage() const { return fUpPressedImage; }
    DisplayElement* DownImage() const { return fDownImage; }
    DisplayElement* DownPressedImage() const { return fDownPressedImage; }
    Point UpArrowPosition() const { return fUpArrow.fPosition; }
    Point DownArrowPosition() const { return fDownArrow.fPosition; }
    Point TrackPosition() const { return fTrack.fPosition; }
    Point ThumbPosition() const { return fThumb.fPosition; }
    DisplayElement* Track() const { return fTrack.fElement; }
    DisplayElement* Thumb() const { return fThumb.fElement; }
    const ElementEntry& UpArrow() const { return fUpArrow; }
    const ElementEntry& DownArrow() const { return fDownArrow; }

    void SetBackground(const ElementEntry& background);
    const ElementEntry& Background() const { return fBackground; }
    void SetArrows(DisplayElement* up, const Point& upPosition, DisplayElement* down,
                   const Point& downPosition, DisplayElement* upPressed, DisplayElement* downPressed);
    // The thumb starts at the top of the track.
    void SetScrollBar(DisplayElement* track, const Point& position, DisplayElement* thumb);
    // The tab that picks this list among the lists of one window, in the
    // host's coordinates; the list only keeps it for its owner.
    void SetTabRect(const Rect& tab) { fTabRect = tab; }
    Rect TabRect() const { return fTabRect; }
    // A comparison other than the one kept (null for none) is kept and the
    // rows are drawn again. Lines stay in the order they were put in.
    void SetSortComparison(LineComparison comparison);
    LineComparison SortComparison() const { return fSortComparison; }
    // A word the owner keeps with the list; the list never reads it.
    void SetFlagWord(int32_t value) { fFlagWord = value; }
    int32_t FlagWord() const { return fFlagWord; }

    // --- Lines; each answers 1 on success and 0 otherwise ---
    // A non-null item already in the list is refused; null items never are.
    int32_t AppendLine(const String& text, uintptr_t item);
    // Scrolls to the top first, then pushes every line down.
    int32_t InsertFirst(const String& text, uintptr_t item);
    int32_t InsertAt(int32_t index, const String& text, uintptr_t item);
    // A new line in the list's font, colours, alignment and rows width; null
    // when the rows rectangle is empty.
    TextElement* MakeLine(const String& text) const;
    int32_t RemoveLine(int32_t index);
    int32_t RemoveLineWithText(const String& text);
    int32_t DeleteAll();

    // --- Queries ---
    uint32_t LineCount() const { return fLines.Count(); }
    int32_t IndexOfText(const String& text);
    String TextAt(int32_t index);
    TextElement* LineAt(int32_t index);
    // The line's entry, in the host's coordinates; null when out of range.
    const ElementEntry* LineEntryAt(int32_t index);
    uintptr_t DataForText(const String& text);
    String TextForData(uintptr_t item);
    bool ContainsData(uintptr_t item);
    // The index of the line that carries the item; -1 for none.
    int32_t IndexOfData(uintptr_t item);
    // -1 outside the rows rectangle or on no line.
    int32_t IndexAtPoint(const Point& point);
    int32_t DataAtPoint(const Point& point, uintptr_t* item);

    // --- Scrolling ---
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    void ScrollToTop();
    void ScrollToEnd();
    // Moves the lines from first on down by delta (up when negative).
    void ShiftLines(int32_t delta, int32_t first);
    // The shift that puts r's top on a unit boundary of the lines.
    int32_t AlignOffset(const Rect& r);
    void Align();
    // The units between the first line's top and r's top; the position count
    // when the lines are off the unit grid.
    uint32_t PositionAbove(const Rect& r);
    void UpdatePositionCount();
    void SetThumbPosition(uint32_t index);
    void SyncThumb();
    bool CanScroll() const { return fPositionCount > 1; }
    uint32_t ScrollPosition() const { return fScrollPosition; }
    uint32_t PositionCount() const { return fPositionCount; }
    int32_t LineStep() const { return fLineStep; }
    int32_t Gap() const { return fGap; }

    // Scrolls the main list (MainScrollList): 0 line up, 1 line down, 2 page
    // up, 3 page down; other codes and no main list do nothing.
    static void ScrollCommand(int32_t code);

    // --- Pointer; each answers a line index or -1 ---
    int32_t MouseDown(const Point& point, TextListBoxHost& host, uintptr_t* item);
    // previousHover is what the last move answered.
    int32_t MouseMove(const Point& point, TextListBoxHost& host, int32_t previousHover);
    int32_t MouseUp(const Point& point, TextListBoxHost& host, uintptr_t* item);
    int32_t PressedPart() const { return fPressedPart; }
    bool IsButtonDown() const { return fButtonDown != 0; }

    // --- Drawing and redraw bookkeeping, for the host ---
    // The background and scroll controls within clip; the lines within the
    // rows rectangle, whatever clip says.
    void Draw(SurfaceRef& surface, const RegionHolder& clip);
    void Tick();
    bool NeedsRedraw();
    Region DirtyRegion();
    bool AddDirtyTo(RegionHolder& holder);
    bool AddContentTo(RegionHolder& holder);
    void InvalidateAll();
    void InvalidateRect(const Rect& rect);
    // The host has drawn every change.
    // The host has drawn every change: the dirty rectangle and the dirt of
    // everything the list draws are cleared.
    void ClearDirty();
    Rect DirtyRect() const { return fDirty; }
    int32_t SizeInKilobytes();

private:
    // The line's bounds in the host's coordinates (empty when out of range).
    Rect LineBounds(int32_t index);
    Rect FirstBounds();
    Rect LastBounds();
    // The background and the scroll controls.
    std::array<const ElementEntry*, 5> Controls() const;
    bool RefusesItem(uintptr_t item);
    void Recolor(int32_t index, const Color& text, const Color& background);
    // Every line placed again and wrapped at the rows' width; with a font,
    // the lines take it first (each measured once).
    void Relayout(const Font* font = nullptr);
    void TakeFontMeasures();
    // Both move the entry with its old and new bounds dirty.
    void MoveThumbTo(const Point& position);
    void ShowArrowImage(ElementEntry& arrow, DisplayElement* image);
    void ScrollPressedArrow(ElementEntry& arrow, DisplayElement* normal, DisplayElement* pressed,
                            const Point& point, TextListBoxHost& host, bool up);
    // stop: the lines ended off the unit grid; the move answers at once.
    void DragThumb(const Point& point, bool& stop);
    void TrackZone(const Rect& zone, const Point& point, TextListBoxHost& host);

    List<ElementEntry> fLines;
    // The caller's data items, one a line, compared as whole pointer-wide words.
    List<uintptr_t> fItems;
    Font fFont;
    int32_t fHighlightOnHover = 0;
    int32_t fAlignment = 1;
    Color fTextColor;
    Color fBackgroundColor;
    Color fHighlightTextColor;
    Color fHighlightBackgroundColor;
    int32_t fLineStep = 0;
    int32_t fGap = 0;
    ElementEntry fBackground;
    Rect fRowsRect;
    Rect fListRect;
    Rect fDirty;
    DisplayElement* fUpImage = nullptr;
    DisplayElement* fUpPressedImage = nullptr;
    DisplayElement* fDownImage = nullptr;
    DisplayElement* fDownPressedImage = nullptr;
    ElementEntry fUpArrow;
    ElementEntry fDownArrow;
    ElementEntry fTrack;
    ElementEntry fThumb;
    uint32_t fScrollPosition = 0;
    uint32_t fPositionCount = 0;
    int32_t fButtonDown = 0;
    int32_t fPressedPart = kNoPart;
    int32_t fGrabOffset = 0;
    Rect fTabRect;
    LineComparison fSortComparison = nullptr;
    int32_t fFlagWord = 0;
};

// The single main list that scroll commands act on; null until the interface
// runtime names one.
TextListBox* MainScrollList();
void SetMainScrollList(TextListBox* list);
