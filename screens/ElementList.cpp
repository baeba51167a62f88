/*
 * Keeps the elements shown on a screen layer, each with a position and an optional graphic that
 * draws in its place, and tracks what must be drawn again. Adding, moving and removing entries put
 * the places touched into fDirty; CollectDirty joins these with the entries' own redraw regions,
 * DrawAll draws within a clip, and ClearDirty forgets the changes. fScreenCovered follows the same
 * changes and tells whether an entry fills the screen. Each entry also leaves a note with its
 * element, and ElementEnding drops the entries of an element that is ending.
 */
#include "screens/ElementList.h"

#include "graphics/GraphicBase.h"
#include "media/DisplayElement.h"

ElementList::~ElementList() { ForgetNotes(); }

// Add leaves one note per entry, so one is taken back per entry, twice for an element that stands
// here twice. It must run before the entries are removed, because the elements are found through
// them.
void ElementList::ForgetNotes()
{
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        const ElementEntry* entry = fEntries.RefAtPosition(p);
        if (entry != nullptr && entry->fElement != nullptr) entry->fElement->NoteNoLongerShownIn(*this);
    }
}

bool ElementList::IsFullScreen(const ElementEntry& entry)
{
    // With a graphic set, the element's own bounds and fill do not tell what is drawn, so such an
    // entry does not count as covering the screen.
    if (entry.fElement == nullptr || entry.fGraphic != nullptr) return false;
    if (entry.fPosition.x != 0 || entry.fPosition.y != 0) return false;
    const Rect bounds = entry.Bounds();
    return bounds.left <= 0 && bounds.top <= 0 && bounds.right >= kScreenWidth &&
           bounds.bottom >= kScreenHeight && entry.fElement->GetFill().Kind() == Paint::kPlain;
}

int32_t ElementList::AddDirtyRect(const Rect& rect)
{
    if (!rect.IsEmpty()) fDirty += rect;
    return 1;
}

void ElementList::ClearDirty()
{
    // Both sources that CollectDirty reads are cleared, the list's region and each entry's;
    // clearing one alone would report the other again.
    fDirty.MakeEmpty();
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        if (const ElementEntry* entry = fEntries.RefAtPosition(p)) entry->ClearDirty();
    }
}

int32_t ElementList::CollectDirty(RegionHolder& region)
{
    bool added = false;
    // Holds places that no entry may stand on any more, such as the old bounds of a moved or
    // removed element.
    if (!fDirty.CoversNothing()) {
        region += fDirty;
        added = true;
    }
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        const ElementEntry* entry = fEntries.RefAtPosition(p);
        if (entry == nullptr || entry->fElement == nullptr) continue;
        // The call stands left of the ||, so it runs for every entry reached; the other way round,
        // entries after the first dirty one would be skipped.
        added = entry->AddRedrawRegion(region) || added;
    }
    return added ? 1 : 0;
}

// Takes the full bounds of the entries whether they changed or not, unlike CollectDirty. The
// region is added to, not replaced.
int32_t ElementList::CollectBounds(RegionHolder& region)
{
    bool added = false;
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        const ElementEntry* entry = fEntries.RefAtPosition(p);
        if (entry == nullptr) continue;
        const Rect bounds = entry->Bounds();
        if (bounds.IsEmpty()) continue;
        region += bounds;
        added = true;
    }
    return added ? 1 : 0;
}

void ElementList::CollectOpaque(RegionHolder& region)
{
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        const ElementEntry* entry = fEntries.RefAtPosition(p);
        // An entry with a graphic may be drawn blended, as in a fade, so it is not reported as
        // hiding what lies below.
        if (entry == nullptr || entry->fElement == nullptr || entry->fGraphic != nullptr) continue;
        if (!entry->fElement->CoversDrawBounds()) continue;
        const Rect bounds = entry->Bounds();
        if (!bounds.IsEmpty()) region += bounds;
    }
}

void ElementList::InvalidateAll()
{
    CollectBounds(fDirty);
    fScreenCovered = 0;
}

void ElementList::RemoveAll()
{
    // The bounds go into fDirty while the entries still exist; after the removal nobody could say
    // which places to draw again.
    CollectBounds(fDirty);
    ForgetNotes();
    fEntries.RemoveAll();
    fScreenCovered = 0;
}

// Unlike RemoveAll, this also drops the dirty region, so the emptied places are not reported for
// drawing.
void ElementList::ForgetAll()
{
    ForgetNotes();
    fEntries.RemoveAll();
    fDirty.MakeEmpty();
    fScreenCovered = 0;
}

int32_t ElementList::SetScreenCovered(uint32_t flag)
{
    fScreenCovered = flag;
    return 1;
}

bool ElementList::Add(DisplayElement* element, const Point& position, GraphicBase* graphic)
{
    if (element == nullptr) return false;
    const ElementEntry entry(element, position, graphic);
    // Noted and marked dirty only once the entry is in, so a failed insertion leaves no trace.
    // Nothing refuses an element already listed: it may stand at several places, or twice at one.
    if (!fEntries.AddHead(entry)) return false;
    element->NoteShownIn(*this);
    AddDirtyRect(entry.Bounds());
    if (IsFullScreen(entry)) fScreenCovered = 1;
    return true;
}

int32_t ElementList::AddEntry(DisplayElement* element, const Point& position)
{
    return Add(element, position) ? 1 : 0;
}

// A null position matches the element at any place; otherwise only entries exactly there are
// removed.
bool ElementList::RemoveMatching(DisplayElement* element, const Point* position)
{
    if (element == nullptr) return false;
    bool removed = false;
    auto p = fEntries.FirstPosition();
    while (p != 0) {
        const ElementEntry* entry = fEntries.RefAtPosition(p);
        const bool matches = entry != nullptr && entry->fElement == element &&
                             (position == nullptr || entry->fPosition == *position);
        if (!matches) {
            p = fEntries.NextPosition(p);
            continue;
        }
        // Bounds and coverage are read before RemoveAtPosition, which ends the entry they come
        // from.
        AddDirtyRect(entry->Bounds());
        if (IsFullScreen(*entry)) fScreenCovered = 0;
        element->NoteNoLongerShownIn(*this);
        // The returned position carries the walk on, since p itself no longer names an entry.
        p = fEntries.RemoveAtPosition(p);
        removed = true;
    }
    return removed;
}

// Where the ending element stood, and whether it covered the screen, can no
// longer be asked: the whole screen is drawn again, everything below too.
void ElementList::ElementEnding(DisplayElement& element)
{
    bool removed = false;
    auto p = fEntries.FirstPosition();
    while (p != 0) {
        const ElementEntry* entry = fEntries.RefAtPosition(p);
        if (entry == nullptr || entry->fElement != &element) {
            p = fEntries.NextPosition(p);
            continue;
        }
        // Only the element's address is compared. Unlike RemoveMatching, this asks nothing of it
        // and does not take back its note.
        p = fEntries.RemoveAtPosition(p);
        removed = true;
    }
    if (!removed) return;
    AddDirtyRect(Rect(0, 0, kScreenWidth, kScreenHeight));
    fScreenCovered = 0;
}

int32_t ElementList::RemoveEntry(DisplayElement* element, const Point& position)
{
    return RemoveMatching(element, &position) ? 1 : 0;
}

int32_t ElementList::RemoveElement(DisplayElement* element)
{
    return RemoveMatching(element, nullptr) ? 1 : 0;
}

uint32_t ElementList::SizeInKilobytes()
{
    uint32_t total = 0;
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        const ElementEntry* entry = fEntries.RefAtPosition(p);
        if (entry == nullptr) continue;
        const int32_t size = entry->MemoryKB();
        // Sizes of zero or below are left out; cast to unsigned, -1 would add 4294967295. An
        // element listed twice counts twice.
        if (size > 0) total += static_cast<uint32_t>(size);
    }
    return total;
}

void ElementList::Tick(Milliseconds now)
{
    // Add refuses null elements, so no entry holds a graphic without one.
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        if (const ElementEntry* entry = fEntries.RefAtPosition(p)) entry->Task(now);
    }
}

bool ElementList::HasPlayingElement()
{
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        const ElementEntry* entry = fEntries.RefAtPosition(p);
        if (entry != nullptr && entry->fElement != nullptr && entry->fElement->IsPlaying()) return true;
    }
    return false;
}

int32_t ElementList::DrawAll(SurfaceRef& target, const RegionHolder& clip)
{
    // An empty clip means no limit: everything is drawn, not nothing.
    const bool clipped = !clip.IsEmpty();
    int32_t result = 1;
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        const ElementEntry* entry = fEntries.RefAtPosition(p);
        // A closed element is passed over without counting as a failure.
        if (entry == nullptr || entry->fElement == nullptr || !entry->fElement->IsOpen()) continue;
        const Rect destination = entry->Bounds();
        if (clipped && clip.IntersectsRect(destination) == 0) continue;
        DisplayElement& element = *entry->fElement;
        const Rect source = element.GetBounds();
        bool drawn = false;
        // The element draws itself when it has no graphic, or when the graphic says it cannot draw
        // now.
        if (entry->fGraphic == nullptr || entry->fGraphic->CanDraw() == 0) {
            drawn = element.Draw(target, source, destination, clip);
        } else {
            // The element travels as an integer that ColorFadeTransition::Draw casts back to
            // DisplayElement*, so exactly that pointer type must go in.
            drawn = entry->fGraphic->Draw(reinterpret_cast<uintptr_t>(&element), target, source,
                                          destination, clip) != 0;
        }
        // One failure makes the result 0, but the remaining entries are still drawn.
        if (!drawn) result = 0;
    }
    return result;
}

GraphicBase* ElementList::PresenterOf(DisplayElement* element)
{
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        const ElementEntry* entry = fEntries.RefAtPosition(p);
        // Only the first entry of the element is asked, so null means either no entry or an entry
        // without a graphic.
        if (entry != nullptr && entry->fElement == element && element != nullptr) return entry->fGraphic;
    }
    return nullptr;
}

bool ElementList::HasEntry(DisplayElement* element, bool presented)
{
    if (element == nullptr) return false;
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        const ElementEntry* entry = fEntries.RefAtPosition(p);
        if (entry != nullptr && entry->fElement == element && (!presented || entry->fGraphic != nullptr)) return true;
    }
    return false;
}

bool ElementList::HasPresentedEntry(DisplayElement* element) { return HasEntry(element, true); }

bool ElementList::Contains(DisplayElement* element) { return HasEntry(element, false); }

// The flag is true only for exactly one entry. With none the rectangle is a default one; with two
// or more it is the first entry's, and the walk stops at the second.
Rect ElementList::ElementBounds(DisplayElement* element, bool& unique)
{
    unique = false;
    if (element == nullptr) return Rect();
    Rect bounds;
    bool found = false;
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        const ElementEntry* entry = fEntries.RefAtPosition(p);
        if (entry == nullptr || entry->fElement != element) continue;
        if (found) {
            unique = false;
            return bounds;
        }
        bounds = entry->Bounds();
        found = true;
        unique = true;
    }
    return bounds;
}

Point ElementList::ElementOrigin(DisplayElement* element)
{
    bool unique = false;
    return ElementBounds(element, unique).TopLeft();
}

bool ElementList::MoveMatching(DisplayElement* element, const Point& position, const Point* oldPosition)
{
    if (element == nullptr) return false;
    bool moved = false;
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        ElementEntry* entry = fEntries.RefAtPosition(p);
        // Entries already at the new place are passed over, so they cause no redraw and a move
        // that changes nothing answers false.
        if (entry == nullptr || entry->fElement != element || entry->fPosition == position) continue;
        if (oldPosition != nullptr && !(entry->fPosition == *oldPosition)) continue;
        // The old place is marked before the move and the new one after it, so the vacated part is
        // drawn again too.
        AddDirtyRect(entry->Bounds());
        if (IsFullScreen(*entry)) fScreenCovered = 0;
        entry->SetPosition(position);
        AddDirtyRect(entry->Bounds());
        // Asked again because coverage depends on the position: a full-screen element moved from
        // (0, 0) to (10, 0) clears the flag above, and moving it back sets it here.
        if (IsFullScreen(*entry)) fScreenCovered = 1;
        moved = true;
    }
    return moved;
}

bool ElementList::MoveElement(DisplayElement* element, const Point& position)
{
    return MoveMatching(element, position, nullptr);
}

bool ElementList::MoveEntry(DisplayElement* element, const Point& position, const Point& oldPosition)
{
    return MoveMatching(element, position, &oldPosition);
}

// Changes the graphic on all of the element's entries and leaves their places alone; null lets the
// element draw itself again.
void ElementList::RebindElement(DisplayElement* element, GraphicBase* graphic)
{
    if (element == nullptr) return;
    for (auto p = fEntries.FirstPosition(); p != 0; p = fEntries.NextPosition(p)) {
        ElementEntry* entry = fEntries.RefAtPosition(p);
        if (entry == nullptr || entry->fElement != element) continue;
        // Read before the graphic changes, because IsFullScreen depends on it: giving a covering
        // entry a graphic clears fScreenCovered, and taking it away sets it again. An entry that
        // covered neither before nor after leaves the flag alone.
        const bool covered = IsFullScreen(*entry);
        entry->fGraphic = graphic;
        element->Invalidate();
        if (IsFullScreen(*entry)) {
            fScreenCovered = 1;
        } else if (covered) {
            fScreenCovered = 0;
        }
    }
}
