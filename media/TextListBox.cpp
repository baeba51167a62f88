/*
 * Shows a scrolling column of text lines with arrows, a track and a thumb, and turns pointer
 * events into scrolling or line hits. Each line is an entry in fLines, with its data value at the
 * same index in fItems, so both lists must change together. Scrolling moves the lines' own
 * positions past the fixed fRowsRect; fPositionCount and the thumb are then worked out from where
 * the lines stand. Mouse presses scroll once and start the host's repeat, which goes on calling
 * the same scroll methods from IdleStep. Changes gather in fDirty and the entries until
 * ClearDirty.
 */
#include "media/TextListBox.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/SurfaceRef.h"
#include "media/DisplayElement.h"
#include "media/TextElement.h"

namespace {

constexpr uint32_t kBlackIndex = 18;
constexpr uint32_t kWhiteIndex = 0;

TextListBox* gMainScrollList = nullptr;

int32_t FrameHeight(DisplayElement* element)
{
    return element != nullptr ? static_cast<int32_t>(element->GetBounds().Height()) : 0;
}

int32_t HeightOf(const Rect& r) { return r.bottom - r.top; }

void ColorLine(TextElement* line, const Color& text, const Color& background)
{
    line->SetColor(text);
    line->SetSecondColor(background);
}

}  // namespace

TextListBox* MainScrollList() { return gMainScrollList; }

void SetMainScrollList(TextListBox* list) { gMainScrollList = list; }

// --- The host's repeat ---

TextListBoxHost::~TextListBoxHost() = default;

// Leaves fRepeatMode alone, so calling it again while a button is held does not start the wait
// over; only StopRepeat puts the mode back to 0.
void TextListBoxHost::StartRepeat() { fTimerRunning = true; }

bool TextListBoxHost::IsRepeating() const { return fTimerRunning; }

void TextListBoxHost::StopRepeat()
{
    fRepeatMode = 0;
    fTimerRunning = false;
}

void TextListBoxHost::ResetRepeatPeriod() {}

void TextListBoxHost::RepeatTimerFired()
{
    // Counts up to 2 and stays there. Starting from 0, two firings must pass before IdleStep
    // scrolls, which gives a short press its single step and a long one the repeat.
    if (IsRepeating() && fRepeatMode < 2) ++fRepeatMode;
}

void TextListBoxHost::IdleStep(TextListBox& current)
{
    // From mode 2 on, every idle step scrolls once, by whatever part the list still holds as
    // pressed. The thumb is absent here because it moves with the pointer in DragThumb.
    if (fRepeatMode != 2) return;
    switch (current.PressedPart()) {
        case TextListBox::kUpArrow: current.LineUp(); break;
        case TextListBox::kDownArrow: current.LineDown(); break;
        case TextListBox::kTrackAbove: current.PageUp(); break;
        case TextListBox::kTrackBelow: current.PageDown(); break;
        default: break;
    }
}

// --- Construction ---

TextListBox::TextListBox(const Rect& rows)
    : fTextColor(Color::FromStandard(kBlackIndex)),
      fBackgroundColor(Color::FromStandard(kWhiteIndex)),
      fHighlightTextColor(Color::FromStandard(kWhiteIndex)),
      fHighlightBackgroundColor(Color::FromStandard(kBlackIndex))
{
    fFont.SetSystemFont();
    TakeFontMeasures();
    if (!(rows == fRowsRect)) SetRowsRect(rows);
}

TextListBox::~TextListBox()
{
    // The list owns its line elements only. The background, arrow, track and thumb elements are
    // not deleted here, so whoever passed them in must keep them alive while the list uses them
    // and free them afterwards.
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p)) {
        delete fLines.RefAtPosition(p)->fElement;
    }
}

void TextListBox::TakeFontMeasures()
{
    // These two are the units of all scrolling: a row of text and the space between lines. A line
    // height of 16 gives a gap of 8. Call this after each change of fFont, before the lines are
    // laid out, or positions are counted in the old font's units.
    fLineStep = fFont.LineHeight();
    fGap = fLineStep / 2;
}

void TextListBox::Reset()
{
    fHighlightOnHover = 0;
    fAlignment = 1;
    fTextColor = Color::FromStandard(kBlackIndex);
    fBackgroundColor = Color::FromStandard(kWhiteIndex);
    fHighlightTextColor = Color::FromStandard(kWhiteIndex);
    fHighlightBackgroundColor = Color::FromStandard(kBlackIndex);
    fUpImage = fUpPressedImage = fDownImage = fDownPressedImage = nullptr;
    fButtonDown = 0;
    fScrollPosition = 0;
    fPositionCount = 0;
    fPressedPart = kNoPart;
    fFont.SetSystemFont();
    TakeFontMeasures();
    // Runs last because it needs the system font and its measures. The lines themselves survive a
    // reset; they are wrapped again and stacked from the top, which agrees with the scroll
    // position of 0 set above.
    Relayout(&fFont);
}

// --- Geometry and appearance ---

void TextListBox::SetRowsRect(const Rect& rows)
{
    if (rows == fRowsRect) return;
    // Marks the area being left; Relayout marks the new one once the lines stand in it.
    if (!fRowsRect.IsEmpty()) InvalidateRect(fRowsRect);
    fRowsRect = rows;
    Relayout();
}

// Lines are spaced by the gap, as insertion and removal space them, so that
// the lines stay on the unit grid the scroll arithmetic walks.
void TextListBox::Relayout(const Font* font)
{
    if (fLines.IsEmpty()) return;
    int32_t y = fRowsRect.top;
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p)) {
        ElementEntry* entry = fLines.RefAtPosition(p);
        entry->SetPosition(Point(fRowsRect.left, y));
        auto* line = static_cast<TextElement*>(entry->fElement);
        if (font != nullptr) {
            line->SetFontAndWrapWidth(*font, fRowsRect.Width());
        } else {
            line->SetWrapWidth(fRowsRect.Width());
        }
        // Read only after the line has been wrapped again, because the wrapping may have changed
        // its height.
        y = entry->Bounds().bottom + fGap;
    }
    InvalidateRect(fRowsRect);
    // Lines of a new height or width give another number of positions.
    UpdatePositionCount();
}

void TextListBox::SetFont(const Font& font)
{
    fFont = font;
    TakeFontMeasures();
    Relayout(&fFont);
}

void TextListBox::SetColors(const Color& text, const Color& background, const Color& highlightText,
                            const Color& highlightBackground)
{
    fTextColor = text;
    fBackgroundColor = background;
    fHighlightTextColor = highlightText;
    fHighlightBackgroundColor = highlightBackground;
    SetAllLineColors(fTextColor, fBackgroundColor);
}

void TextListBox::SetBackgroundColor(const Color& color)
{
    fBackgroundColor = color;
    SetAllLineColors(fTextColor, fBackgroundColor);
}

void TextListBox::SetTextColorAll(const Color& color)
{
    fTextColor = color;
    SetAllLineColors(fTextColor, fBackgroundColor);
}

void TextListBox::SetAllLineColors(const Color& text, const Color& background)
{
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p)) {
        ColorLine(static_cast<TextElement*>(fLines.RefAtPosition(p)->fElement), text, background);
    }
    InvalidateRect(fRowsRect);
}

void TextListBox::Recolor(int32_t index, const Color& text, const Color& background)
{
    const ElementEntry* entry = LineEntryAt(index);
    // An index without a line is ignored, so the hover code can pass the -1 that IndexAtPoint
    // gives when the pointer is over no line.
    if (entry == nullptr || entry->fElement == nullptr) return;
    ColorLine(static_cast<TextElement*>(entry->fElement), text, background);
    InvalidateRect(entry->Bounds());
}

void TextListBox::SetLineColors(int32_t index, const Color& text, const Color& background)
{
    Recolor(index, text, background);
}

void TextListBox::Highlight(int32_t index)
{
    if (fHighlightOnHover != 0) Recolor(index, fHighlightTextColor, fHighlightBackgroundColor);
}

void TextListBox::Unhighlight(int32_t index)
{
    if (fHighlightOnHover != 0) Recolor(index, fTextColor, fBackgroundColor);
}

void TextListBox::SetSortComparison(LineComparison comparison)
{
    if (comparison == fSortComparison) return;
    fSortComparison = comparison;
    InvalidateRect(fRowsRect);
}

void TextListBox::SetBackground(const ElementEntry& background)
{
    // The old bounds are marked before the entry is replaced, since afterwards they are no longer
    // known. SetArrows and SetScrollBar follow the same order.
    InvalidateRect(fBackground.Bounds());
    fBackground = background;
    fListRect = fBackground.Bounds();
    InvalidateRect(fListRect);
}

void TextListBox::SetArrows(DisplayElement* up, const Point& upPosition, DisplayElement* down,
                            const Point& downPosition, DisplayElement* upPressed, DisplayElement* downPressed)
{
    InvalidateRect(fUpArrow.Bounds());
    InvalidateRect(fDownArrow.Bounds());
    // Both images of each arrow are kept apart from the entries because ShowArrowImage swaps the
    // entry's element between them while the button is held.
    fUpImage = up;
    fDownImage = down;
    fUpPressedImage = upPressed;
    fDownPressedImage = downPressed;
    fUpArrow = ElementEntry(up, upPosition);
    fDownArrow = ElementEntry(down, downPosition);
    InvalidateRect(fUpArrow.Bounds());
    InvalidateRect(fDownArrow.Bounds());
}

void TextListBox::SetScrollBar(DisplayElement* track, const Point& position, DisplayElement* thumb)
{
    InvalidateRect(fTrack.Bounds());
    InvalidateRect(fThumb.Bounds());
    fTrack = ElementEntry(track, position);
    // The thumb starts at the track's own corner, which is where scroll position 0 puts it.
    fThumb = ElementEntry(thumb, position);
    InvalidateRect(fTrack.Bounds());
    InvalidateRect(fThumb.Bounds());
}

// --- Lines ---

TextElement* TextListBox::MakeLine(const String& text) const
{
    // Without rows there is no width to wrap at, so no line is made and the insertion fails.
    // Otherwise the caller owns the returned element until an entry for it is in fLines, and must
    // delete it if that fails.
    if (fRowsRect.IsEmpty()) return nullptr;
    auto* line = new TextElement();
    line->SetTextFontAndWidth(text, static_cast<int32_t>(fRowsRect.Width()), fFont);
    ColorLine(line, fTextColor, fBackgroundColor);
    line->SetAlignment(fAlignment);
    return line;
}

// Data values other than 0 must be unique, or IndexOfData and TextForData could not tell two lines
// apart. 0 means "no data" and may be given to many lines.
bool TextListBox::RefusesItem(uintptr_t item) { return item != 0 && ContainsData(item); }

int32_t TextListBox::AppendLine(const String& text, uintptr_t item)
{
    if (RefusesItem(item)) return 0;
    TextElement* line = MakeLine(text);
    if (line == nullptr) return 0;
    Point position = fRowsRect.TopLeft();
    if (!fLines.IsEmpty()) {
        // Taken from where the last line stands now, so a line appended to a scrolled list still
        // joins on below it. A last bottom of 50 with a gap of 8 puts the new line at 58.
        const Rect last = LastBounds();
        position = Point(last.left, last.bottom + fGap);
    }
    const ElementEntry entry(line, position);
    if (!fItems.AddTail(item)) {
        delete line;
        return 0;
    }
    if (!fLines.AddTail(entry)) {
        // Takes the value back out so that the two lists keep the same length and order. The
        // element is still owned here, since no entry for it was stored.
        fItems.RemoveLast();
        delete line;
        return 0;
    }
    InvalidateRect(entry.Bounds());
    UpdatePositionCount();
    return 1;
}

int32_t TextListBox::InsertFirst(const String& text, uintptr_t item)
{
    if (RefusesItem(item)) return 0;
    TextElement* line = MakeLine(text);
    if (line == nullptr) return 0;
    // The new line goes to the top of the rows, so the old first line has to stand there before
    // the shift opens a space of the new line's height plus one gap. This scrolling is not undone
    // if the insertion fails.
    ScrollToTop();
    const int32_t shift = FrameHeight(line) + fGap;
    ShiftLines(shift, 0);
    const ElementEntry entry(line, fRowsRect.TopLeft());
    const bool itemAdded = fItems.AddHead(item);
    if (!itemAdded || !fLines.AddHead(entry)) {
        if (itemAdded) fItems.RemoveFirst();
        ShiftLines(-shift, 0);
        delete line;
        return 0;
    }
    InvalidateRect(entry.Bounds());
    UpdatePositionCount();
    return 1;
}

int32_t TextListBox::InsertAt(int32_t index, const String& text, uintptr_t item)
{
    if (index < 0) return 0;
    if (index == 0) return InsertFirst(text, item);
    // An index at or past the end appends. The duplicate check comes after these two branches
    // because InsertFirst and AppendLine do their own.
    if (static_cast<uint32_t>(index) >= fLines.Count()) return AppendLine(text, item);
    if (RefusesItem(item)) return 0;
    TextElement* line = MakeLine(text);
    if (line == nullptr) return 0;
    // The position is copied before ShiftLines moves the line now at index; the new line takes its
    // place, and that line and those after it go down.
    const ElementEntry entry(line, LineEntryAt(index)->fPosition);
    const int32_t shift = FrameHeight(line) + fGap;
    ShiftLines(shift, index);
    const bool itemAdded = fItems.InsertAt(index, item);
    if (!itemAdded || !fLines.InsertAt(index, entry)) {
        if (itemAdded) fItems.RemoveAtIndex(index);
        ShiftLines(-shift, index);
        delete line;
        return 0;
    }
    InvalidateRect(entry.Bounds());
    UpdatePositionCount();
    return 1;
}

int32_t TextListBox::RemoveLine(int32_t index)
{
    const ElementEntry* found = LineEntryAt(index);
    if (found == nullptr || found->fElement == nullptr) return 0;
    // Copied because the entry in fLines is gone after the removal, while its element is still
    // needed for the height and the delete.
    const ElementEntry entry = *found;
    InvalidateRect(entry.Bounds());
    fItems.RemoveAtIndex(index);
    fLines.RemoveAtIndex(index);
    // Index now names the line that followed the removed one, so that line and the rest close the
    // space. If the last line was removed, ShiftLines finds nothing at index and returns.
    ShiftLines(-(FrameHeight(entry.fElement) + fGap), index);
    delete entry.fElement;
    UpdatePositionCount();
    return 1;
}

int32_t TextListBox::RemoveLineWithText(const String& text)
{
    const int32_t index = IndexOfText(text);
    return index < 0 ? 0 : RemoveLine(index);
}

int32_t TextListBox::DeleteAll()
{
    const bool hadLines = !fLines.IsEmpty();
    // The entries hold plain pointers, so the elements have to be deleted before the lists are
    // emptied.
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p)) {
        delete fLines.RefAtPosition(p)->fElement;
    }
    fItems.RemoveAll();
    fLines.RemoveAll();
    if (!hadLines) return 0;
    InvalidateRect(fRowsRect);
    MoveThumbTo(fTrack.fPosition);
    // The thumb is back at the top, and so is the list.
    fScrollPosition = 0;
    UpdatePositionCount();
    return 1;
}

// --- Queries ---

const ElementEntry* TextListBox::LineEntryAt(int32_t index)
{
    if (index < 0) return nullptr;
    return fLines.RefAtIndex(index);
}

Rect TextListBox::LineBounds(int32_t index)
{
    const ElementEntry* entry = LineEntryAt(index);
    return entry != nullptr ? entry->Bounds() : Rect();
}

Rect TextListBox::FirstBounds()
{
    const ElementEntry* entry = fLines.RefAtPosition(fLines.FirstPosition());
    return entry != nullptr ? entry->Bounds() : Rect();
}

Rect TextListBox::LastBounds()
{
    const ElementEntry* entry = fLines.RefAtPosition(fLines.LastPosition());
    return entry != nullptr ? entry->Bounds() : Rect();
}

TextElement* TextListBox::LineAt(int32_t index)
{
    const ElementEntry* entry = LineEntryAt(index);
    return entry != nullptr ? static_cast<TextElement*>(entry->fElement) : nullptr;
}

String TextListBox::TextAt(int32_t index)
{
    TextElement* line = LineAt(index);
    return line != nullptr ? String(line->GetText()) : String("");
}

// Gives the first match when several lines have the same text, so RemoveLineWithText removes and
// DataForText reports that first one.
int32_t TextListBox::IndexOfText(const String& text)
{
    int32_t index = 0;
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p), ++index) {
        auto* line = static_cast<TextElement*>(fLines.RefAtPosition(p)->fElement);
        if (line != nullptr && line->GetText().Equals(text)) return index;
    }
    return -1;
}

// An answer of 0 can mean either that no line has the text or that the line carries no data.
uintptr_t TextListBox::DataForText(const String& text)
{
    const int32_t index = IndexOfText(text);
    const uintptr_t* item = index < 0 ? nullptr : fItems.RefAtIndex(index);
    return item != nullptr ? *item : 0;
}

String TextListBox::TextForData(uintptr_t item)
{
    const int32_t index = fItems.IndexOf(item);
    return index < 0 ? String("") : TextAt(index);
}

bool TextListBox::ContainsData(uintptr_t item) { return item != 0 && fItems.Contains(item); }

int32_t TextListBox::IndexOfData(uintptr_t item) { return item != 0 ? fItems.IndexOf(item) : -1; }

int32_t TextListBox::IndexAtPoint(const Point& point)
{
    // Lines scrolled out of view keep their bounds, so without this test a point outside the rows
    // could hit a hidden line. A point in the gap between two lines is inside the rows but hits
    // none.
    if (!fRowsRect.Contains(point)) return -1;
    int32_t index = 0;
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p), ++index) {
        if (fLines.RefAtPosition(p)->Bounds().Contains(point)) return index;
    }
    return -1;
}

// On a miss the result is 0 and the caller's item is left as it was.
int32_t TextListBox::DataAtPoint(const Point& point, uintptr_t* item)
{
    const int32_t index = IndexAtPoint(point);
    if (index < 0) return 0;
    if (item != nullptr) {
        const uintptr_t* data = fItems.RefAtIndex(index);
        *item = data != nullptr ? *data : 0;
    }
    return 1;
}

// --- Scrolling ---

void TextListBox::ShiftLines(int32_t delta, int32_t first)
{
    if (delta == 0 || first < 0) return;
    if (!fLines.IsEmpty() && static_cast<uint32_t>(first) >= fLines.Count()) return;
    bool moved = false;
    int32_t index = 0;
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p), ++index) {
        if (index < first) continue;
        ElementEntry* entry = fLines.RefAtPosition(p);
        entry->SetPosition(Point(entry->fPosition.x, entry->fPosition.y + delta));
        moved = true;
    }
    if (moved && !fRowsRect.IsEmpty()) InvalidateRect(fRowsRect);
}

uint32_t TextListBox::PositionAbove(const Rect& r)
{
    if (fLineStep < 1) return fPositionCount;
    uint32_t count = 0;
    int32_t y = FirstBounds().top;
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p)) {
        if (y >= r.top) return count;
        const Rect line = fLines.RefAtPosition(p)->Bounds();
        if (y != line.top || HeightOf(line) % fLineStep != 0) return fPositionCount;
        while (y < r.top && y < line.bottom) {
            ++count;
            y += fLineStep;
        }
        if (y < r.top) {
            ++count;
            y += fGap;
        }
    }
    return count;
}

// Finds how far the lines must move so that r begins at a row or a gap; the last line starting
// above r decides. With r at 0 and rows of 16, a line ending at 25 gives -9, leaving one whole row
// of it in view. With a gap of 8, a line ending at -3 gives -5, which brings the next line's top
// to 0.
int32_t TextListBox::AlignOffset(const Rect& r)
{
    for (Position p = fLines.LastPosition(); p != fLines.EndPosition(); p = fLines.PreviousPosition(p)) {
        const Rect line = fLines.RefAtPosition(p)->Bounds();
        if (line.top >= r.top) continue;
        if (line.bottom == r.top) return 0;
        if (line.bottom > r.top) {
            if (fLineStep < 1) return 0;
            return -((line.bottom - r.top) % fLineStep);
        }
        return r.top - fGap - line.bottom;
    }
    return 0;
}

void TextListBox::Align() { ShiftLines(AlignOffset(fRowsRect), 0); }

void TextListBox::UpdatePositionCount()
{
    if (fLines.IsEmpty() || LastBounds().bottom <= fRowsRect.bottom) {
        // A single position means that everything fits; the scroll bar is then neither drawn nor
        // answers the mouse.
        fPositionCount = 1;
        return;
    }
    const int32_t lastBottom = LastBounds().bottom;
    Rect end(fRowsRect.left, lastBottom - HeightOf(fRowsRect), fRowsRect.right, lastBottom);
    // Builds the view as it would be at the end of the list and moves it down to the grid, as
    // Align would move the lines up. Take rows 60 high, text rows of 16, gaps of 8 and four
    // one-row lines ending at 88: the top goes from 28 to 40, three steps lie above it, and the
    // count is 4.
    end.top -= AlignOffset(end);
    fPositionCount = PositionAbove(end) + 1;
    SyncThumb();
}

void TextListBox::MoveThumbTo(const Point& position)
{
    InvalidateRect(fThumb.Bounds());
    fThumb.SetPosition(position);
    InvalidateRect(fThumb.Bounds());
}

void TextListBox::SetThumbPosition(uint32_t index)
{
    // The limit of 2 also protects the division by fPositionCount - 1 below.
    if (index >= fPositionCount || fPositionCount < 2) return;
    fScrollPosition = index;
    const int32_t travel = FrameHeight(fTrack.fElement) - FrameHeight(fThumb.fElement);
    // Spreads the positions evenly over the thumb's travel. A track of 100, a thumb of 20 and 5
    // positions put index 2 at 2 * 80 / 4 = 40 below the track's top.
    const double offset = static_cast<double>(index) * travel / static_cast<double>(fPositionCount - 1);
    MoveThumbTo(Point(fTrack.fPosition.x, fTrack.fPosition.y + static_cast<int32_t>(offset)));
}

void TextListBox::SyncThumb()
{
    if (!CanScroll()) return;
    const uint32_t g = PositionAbove(fRowsRect);
    // Recounts from the lines instead of adding to fScrollPosition, for moves that span an unknown
    // number of steps. When the lines are off the grid, the thumb stays where it is.
    if (g < fPositionCount) SetThumbPosition(g);
}

void TextListBox::LineUp()
{
    if (fLines.IsEmpty() || fPositionCount < 2 || FirstBounds().top >= fRowsRect.top) return;
    int32_t step = fLineStep;
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p)) {
        const Rect line = fLines.RefAtPosition(p)->Bounds();
        // A line starting exactly at the rows' top has a gap above it, so the step back is that
        // gap; otherwise it is a row of text. Either way this is one position, in step with
        // PositionAbove.
        if (line.left == fRowsRect.left && line.top == fRowsRect.top) step = fGap;
    }
    ShiftLines(step, 0);
    if (fScrollPosition != 0) SetThumbPosition(fScrollPosition - 1);
}

void TextListBox::LineDown()
{
    if (fLines.IsEmpty() || fPositionCount < 2 || LastBounds().bottom <= fRowsRect.bottom) return;
    int32_t step = fLineStep;
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p)) {
        const Rect line = fLines.RefAtPosition(p)->Bounds();
        // The mirror of LineUp: a line ending exactly at the rows' top leaves a gap as the next
        // thing to scroll away.
        if (line.left == fRowsRect.left && line.bottom == fRowsRect.top) step = fGap;
    }
    ShiftLines(-step, 0);
    if (fScrollPosition + 1 < fPositionCount) SetThumbPosition(fScrollPosition + 1);
}

void TextListBox::PageUp()
{
    if (fLines.IsEmpty() || fPositionCount < 2) return;
    const int32_t firstTop = FirstBounds().top;
    if (firstTop >= fRowsRect.top) return;
    const int32_t rowsHeight = HeightOf(fRowsRect);
    // When less than about a page lies above, going straight to the top avoids shifting the first
    // line below the rows' top.
    if (fRowsRect.top - firstTop <= rowsHeight - std::min(fLineStep, fGap)) {
        ScrollToTop();
        return;
    }
    if (fLineStep < 1) return;
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p)) {
        const Rect line = fLines.RefAtPosition(p)->Bounds();
        if (line.bottom < fRowsRect.top) continue;
        // The row or gap at the top of the view is kept and reappears at the bottom, so the reader
        // does not lose the place. With rows 60 high and text rows of 16, a line starting at the
        // top gives a shift of 44, which Align then brings onto the grid.
        const int32_t overlap = line.bottom == fRowsRect.top ? fGap : fLineStep;
        // Lines off the unit grid are not paged.
        if ((line.bottom - fRowsRect.top) % fLineStep != 0) return;
        ShiftLines(rowsHeight - overlap, 0);
        Align();
        SyncThumb();
        return;
    }
}

void TextListBox::PageDown()
{
    if (fLines.IsEmpty() || fPositionCount < 2) return;
    const int32_t lastBottom = LastBounds().bottom;
    const int32_t rowsBottom = fRowsRect.bottom;
    if (lastBottom <= rowsBottom) return;
    const int32_t rowsHeight = HeightOf(fRowsRect);
    // When less than a page is left below, going to the end keeps the last line from being carried
    // up past the place ScrollToEnd gives it.
    if (lastBottom - rowsBottom <= rowsHeight - fGap) {
        ScrollToEnd();
        return;
    }
    if (fLineStep < 1) return;
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p)) {
        const Rect line = fLines.RefAtPosition(p)->Bounds();
        if (line.bottom <= rowsBottom) continue;
        const int32_t t = line.top;
        int32_t shift = 0;
        if (t > rowsBottom) {
            // The rows end in or just before a gap: the last row of the line above that gap comes
            // to the top of the view, with the gap and this line below it.
            shift = t - fRowsRect.top - fGap - fLineStep;
        } else if (t == rowsBottom) {
            shift = rowsHeight - fGap;
        } else {
            // c is the part of a text row cut off at the rows' bottom. In rows from 0 to 60 with
            // text rows of 16, a line at 20 gives c = 8 and a shift of 36, bringing its last whole
            // visible row, 36 to 52, to the top. If only the cut row shows, as for a line at 48,
            // the gap before it is kept instead: 60 - 8 - 12 = 40.
            const int32_t c = (rowsBottom - t) % fLineStep;
            shift = rowsHeight - (rowsBottom - t == c ? fGap : fLineStep) - c;
        }
        ShiftLines(-shift, 0);
        SyncThumb();
        return;
    }
}

void TextListBox::ScrollToTop()
{
    if (fLines.IsEmpty() || fPositionCount < 2) return;
    const int32_t firstTop = FirstBounds().top;
    if (firstTop >= fRowsRect.top) return;
    ShiftLines(fRowsRect.top - firstTop, 0);
    MoveThumbTo(fTrack.fPosition);
    fScrollPosition = 0;
}

void TextListBox::ScrollToEnd()
{
    if (fLines.IsEmpty() || fPositionCount < 2) return;
    const int32_t lastBottom = LastBounds().bottom;
    if (lastBottom <= fRowsRect.bottom) return;
    ShiftLines(-(lastBottom - fRowsRect.bottom), 0);
    // Putting the last line at the rows' bottom can cut a row at the top. Align moves the lines up
    // to the next row or gap, so the last line may end a little above the bottom.
    Align();
    MoveThumbTo(Point(fTrack.fPosition.x, fTrack.Bounds().bottom - FrameHeight(fThumb.fElement)));
    fScrollPosition = fPositionCount - 1;
}

void TextListBox::ScrollCommand(int32_t code)
{
    // The command goes to the list last given to SetMainScrollList, whichever that is; without
    // one, or with a code outside 0 to 3, nothing happens.
    TextListBox* list = MainScrollList();
    if (list == nullptr) return;
    switch (code) {
        case 0: list->LineUp(); break;
        case 1: list->LineDown(); break;
        case 2: list->PageUp(); break;
        case 3: list->PageDown(); break;
        default: break;
    }
}

// --- Pointer ---

void TextListBox::ShowArrowImage(ElementEntry& arrow, DisplayElement* image)
{
    InvalidateRect(arrow.Bounds());
    arrow.fElement = image;
    InvalidateRect(arrow.Bounds());
}

int32_t TextListBox::MouseDown(const Point& point, TextListBoxHost& host, uintptr_t* item)
{
    fButtonDown = 1;
    const int32_t hit = IndexAtPoint(point);
    // Lines come before the scroll bar. The result is the line's index, and item is written only
    // on such a hit; a press on any other part returns -1.
    if (hit >= 0) {
        if (item != nullptr) *item = *fItems.RefAtIndex(hit);
        return hit;
    }
    if (fPositionCount <= 1) return -1;
    if (fUpArrow.Bounds().Contains(point)) {
        fPressedPart = kUpArrow;
        if (fUpPressedImage != nullptr) ShowArrowImage(fUpArrow, fUpPressedImage);
        // The first step is taken at once; the repeat adds further ones only if the button stays
        // down long enough.
        LineUp();
        host.StartRepeat();
    } else if (fDownArrow.Bounds().Contains(point)) {
        fPressedPart = kDownArrow;
        if (fDownPressedImage != nullptr) ShowArrowImage(fDownArrow, fDownPressedImage);
        LineDown();
        host.StartRepeat();
    } else if (fTrack.Bounds().Contains(point)) {
        const Rect thumb = fThumb.Bounds();
        if (thumb.Contains(point)) {
            fPressedPart = kThumb;
            // Remembers where on the thumb it was taken, so that DragThumb keeps that spot under
            // the pointer and the thumb does not jump to it.
            fGrabOffset = point.y - thumb.top;
        } else if (point.y < thumb.top) {
            fPressedPart = kTrackAbove;
            PageUp();
            host.StartRepeat();
        } else {
            fPressedPart = kTrackBelow;
            PageDown();
            host.StartRepeat();
        }
    } else {
        fPressedPart = kNoPart;
    }
    return -1;
}

void TextListBox::ScrollPressedArrow(ElementEntry& arrow, DisplayElement* normal, DisplayElement* pressed,
                                     const Point& point, TextListBoxHost& host, bool up)
{
    // Each move over the arrow scrolls one step of its own besides the host's repeat. Coming back
    // to the arrow after leaving it starts the repeat again and shows the pressed image once more.
    if (arrow.Bounds().Contains(point)) {
        if (up) {
            LineUp();
        } else {
            LineDown();
        }
        host.StartRepeat();
        if (pressed != nullptr && arrow.fElement == normal) ShowArrowImage(arrow, pressed);
        return;
    }
    if (pressed != nullptr && arrow.fElement == pressed) ShowArrowImage(arrow, normal);
    // A button held off its arrow must not go on scrolling, pressed image or not.
    host.StopRepeat();
}

// The thumb follows the pointer; the lines follow the thumb a whole number of
// steps at a time, a step being the thumb's travel per scroll position.
void TextListBox::DragThumb(const Point& point, bool& stop)
{
    const Rect thumb = fThumb.Bounds();
    const int32_t thumbX = fThumb.fPosition.x;
    if (point.x < thumbX - kDragSlack || point.x > thumbX + static_cast<int32_t>(thumb.Width()) + kDragSlack) {
        // Straying too far sideways suspends the drag: the thumb snaps to the place of the current
        // scroll position, and the lines stay put until the pointer returns.
        SetThumbPosition(fScrollPosition);
        return;
    }
    const Rect track = fTrack.Bounds();
    const int32_t trackTop = track.top;
    const int32_t lowestTop = track.bottom - HeightOf(thumb);
    const int32_t newTop = std::max(trackTop, std::min(point.y - fGrabOffset, lowestTop));
    // MouseMove calls this only with more than one position, which keeps the divisor above 0.
    const double step = static_cast<double>(lowestTop - trackTop) / static_cast<double>(fPositionCount - 1);
    // Measured from the scroll position, not from where the thumb was last drawn, so small moves
    // add up until they make a step. With a travel of 80 and 5 positions a step is 20; from
    // position 1 a thumb top of 65 is 45 away and scrolls 2 lines.
    const int32_t currentTop = trackTop + static_cast<int32_t>(fScrollPosition * step);
    const int64_t distance = std::abs(static_cast<int64_t>(newTop) - currentTop);
    // A track shorter than one pixel per position truncates the step to 0:
    // the whole distance is then divided by the fractional step, and a track
    // no taller than the thumb scrolls nothing.
    const int64_t wholeStep = static_cast<int64_t>(step);
    int64_t lines = 0;
    if (wholeStep > 0) {
        lines = distance / wholeStep;
    } else if (step > 0) {
        // A travel of 10 over 41 positions gives a step of 0.25, so a distance of 3 means 12
        // lines. The cap at fPositionCount bounds the loop below.
        lines = std::min<int64_t>(static_cast<int64_t>(distance / step), fPositionCount);
    }
    if (lines > 0) {
        for (int64_t i = 0; i < lines; ++i) {
            if (newTop < currentTop) {
                LineUp();
            } else {
                LineDown();
            }
        }
        const uint32_t p = PositionAbove(fRowsRect);
        // The lines have left the grid and their position cannot be told, so the drag ends here
        // and MouseMove returns -1.
        if (p >= fPositionCount) {
            stop = true;
            return;
        }
        SetThumbPosition(p);
    }
    // SetThumbPosition has just put the thumb at its exact place for p; this moves it back under
    // the pointer for the rest of the drag, while fScrollPosition keeps p.
    MoveThumbTo(Point(fThumb.fPosition.x, newTop));
}

void TextListBox::TrackZone(const Rect& zone, const Point& point, TextListBoxHost& host)
{
    const bool inside = zone.Contains(point);
    // Acts only when the pointer crosses the zone's edge, so moves within it leave the running
    // repeat undisturbed.
    if (inside && !host.IsRepeating()) {
        host.StartRepeat();
    } else if (!inside && host.IsRepeating()) {
        host.StopRepeat();
    }
}

int32_t TextListBox::MouseMove(const Point& point, TextListBoxHost& host, int32_t previousHover)
{
    if (fButtonDown != 0 && fPositionCount > 1) {
        switch (fPressedPart) {
            case kUpArrow: ScrollPressedArrow(fUpArrow, fUpImage, fUpPressedImage, point, host, true); break;
            case kDownArrow:
                ScrollPressedArrow(fDownArrow, fDownImage, fDownPressedImage, point, host, false);
                break;
            case kThumb: {
                bool stop = false;
                DragThumb(point, stop);
                if (stop) return -1;
                break;
            }
            case kTrackAbove: {
                const Rect thumb = fThumb.Bounds();
                // Worked out anew at each move, since paging brings the thumb nearer. Once the
                // thumb has passed the pointer, the next move finds the pointer outside the zone
                // and stops the repeat.
                TrackZone(Rect(fTrack.fPosition.x, fTrack.fPosition.y, thumb.right, thumb.top), point, host);
                break;
            }
            case kTrackBelow: {
                const Rect thumb = fThumb.Bounds();
                const Rect track = fTrack.Bounds();
                TrackZone(Rect(thumb.left, thumb.bottom, track.right, track.bottom), point, host);
                break;
            }
            default: break;
        }
    }
    const int32_t hover = IndexAtPoint(point);
    if (fHighlightOnHover != 0) {
        // The old line is reset first, so that when the pointer stays on one line, that line ends
        // up highlighted. The caller passes the returned index back as previousHover next time.
        Unhighlight(previousHover);
        Highlight(hover);
    }
    return hover;
}

int32_t TextListBox::MouseUp(const Point& point, TextListBoxHost& host, uintptr_t* item)
{
    fButtonDown = 0;
    const int32_t hit = IndexAtPoint(point);
    if (hit >= 0) {
        if (item != nullptr) *item = *fItems.RefAtIndex(hit);
        return hit;
    }
    if (fPositionCount > 1) {
        if (fUpPressedImage != nullptr && fUpArrow.fElement == fUpPressedImage) ShowArrowImage(fUpArrow, fUpImage);
        if (fDownPressedImage != nullptr && fDownArrow.fElement == fDownPressedImage) {
            ShowArrowImage(fDownArrow, fDownImage);
        }
        // Lets the thumb, left wherever the pointer had dragged it, settle at the exact place of
        // the scroll position reached.
        if (fPressedPart == kThumb) SetThumbPosition(fScrollPosition);
        host.StopRepeat();
        host.ResetRepeatPeriod();
    }
    return -1;
}

// --- Drawing and redraw bookkeeping ---

void TextListBox::Draw(SurfaceRef& surface, const RegionHolder& clip)
{
    fBackground.Draw(surface, clip);
    if (fPositionCount > 1) {
        fUpArrow.Draw(surface, clip);
        fDownArrow.Draw(surface, clip);
        fTrack.Draw(surface, clip);
        fThumb.Draw(surface, clip);
    }
    if (fRowsRect.IsEmpty()) return;
    // Lines scrolled partly out of view are cut at this edge and so do not run over the frame or
    // arrows around the rows.
    const RegionHolder rows(fRowsRect);
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p)) {
        // A line the rows leave wholly hidden would only be clipped away, after
        // a device context and font had been made for it.
        const ElementEntry* line = fLines.RefAtPosition(p);
        if (rows.IntersectsRect(line->Bounds()) != 0) line->Draw(surface, rows);
    }
}

std::array<const ElementEntry*, 5> TextListBox::Controls() const
{
    // The parts other than lines, for the redraw methods to walk. The pointers lead to this
    // object's own members and are valid only as long as it is.
    return {&fBackground, &fUpArrow, &fDownArrow, &fTrack, &fThumb};
}

void TextListBox::Tick() { fBackground.Task(Milliseconds(0)); }

bool TextListBox::NeedsRedraw()
{
    if (!fDirty.IsEmpty()) return true;
    for (const ElementEntry* control : Controls()) {
        if (control->NeedsRedraw()) return true;
    }
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p)) {
        if (fLines.RefAtPosition(p)->NeedsRedraw()) return true;
    }
    return false;
}

Region TextListBox::DirtyRegion()
{
    // The lines are not asked for their own areas; the methods here that add, move, remove or
    // recolour them have already marked fDirty.
    Region region;
    if (!fDirty.IsEmpty()) region.Union(fDirty);
    for (const ElementEntry* control : Controls()) {
        const Region dirty = control->DirtyRegion();
        if (!dirty.IsEmpty()) region.Union(dirty);
    }
    return region;
}

bool TextListBox::AddDirtyTo(RegionHolder& holder)
{
    bool added = false;
    if (!fDirty.IsEmpty()) {
        holder.Union(fDirty);
        added = true;
    }
    for (const ElementEntry* control : Controls()) {
        if (control->AddRedrawRegion(holder)) added = true;
    }
    return added;
}

// Reports what the list covers, whether or not it has changed. Any line at all counts as the whole
// rows area, and controls without an extent are left out.
bool TextListBox::AddContentTo(RegionHolder& holder)
{
    bool added = false;
    if (!fLines.IsEmpty()) {
        holder.Union(fRowsRect);
        added = true;
    }
    for (const ElementEntry* control : Controls()) {
        const Rect bounds = control->Bounds();
        if (bounds.IsEmpty()) continue;
        holder.Union(bounds);
        added = true;
    }
    return added;
}

void TextListBox::InvalidateAll()
{
    if (!fRowsRect.IsEmpty()) InvalidateRect(fRowsRect);
    for (const ElementEntry* control : Controls()) {
        control->Invalidate();
    }
}

void TextListBox::InvalidateRect(const Rect& rect)
{
    // fDirty is one rectangle that grows to enclose each area added: (0, 0, 10, 10) and (90, 90,
    // 100, 100) make (0, 0, 100, 100).
    if (!rect.IsEmpty()) fDirty.Union(rect);
}

void TextListBox::ClearDirty()
{
    fDirty = Rect();
    for (const ElementEntry* control : Controls()) {
        control->ClearDirty();
    }
    // The lines have to be cleared as well, because NeedsRedraw asks them too and would go on
    // answering true.
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p)) {
        fLines.RefAtPosition(p)->ClearDirty();
    }
}

int32_t TextListBox::SizeInKilobytes()
{
    int32_t total = 0;
    for (Position p = fLines.FirstPosition(); p != fLines.EndPosition(); p = fLines.NextPosition(p)) {
        total += fLines.RefAtPosition(p)->MemoryKB();
    }
    // The arrow images are taken from their own fields, not from the arrow entries, whose element
    // is one of these same images and would be counted twice. Each line's size is rounded down on
    // its own, so many short lines can add up to 0.
    for (DisplayElement* element : {fBackground.fElement, fUpImage, fUpPressedImage, fDownImage,
                                    fDownPressedImage, fTrack.fElement, fThumb.fElement}) {
        if (element != nullptr) total += element->MemoryKB();
    }
    return total;
}
