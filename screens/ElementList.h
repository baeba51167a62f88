#pragma once

// The display list of one screen layer: the elements placed in it, each with
// its position and an optional presenting graphic, the area of the layer that
// must be drawn again, and whether one entry covers the whole screen (then
// nothing below the layer needs drawing).
// (1) The list never owns its elements, and never holds one that has ended:
//     every entry is noted in its element (ShowingList), and an element that
//     ends takes its entries out, the whole screen then to be drawn again.

#include <cstdint>

#include "collections/List.h"
#include "core/Rect.h"
#include "core/Region.h"
#include "graphics/SurfacePeer.h"
#include "media/DisplayElement.h"
#include "media/ElementEntry.h"

class ElementList : public SurfacePeer, public ShowingList {
public:
    // The least an entry must cover to cover the screen.
    static constexpr int32_t kScreenWidth = 640;
    static constexpr int32_t kScreenHeight = 480;

    ElementList() = default;
    ElementList(const ElementList&) = delete;
    ElementList& operator=(const ElementList&) = delete;
    ~ElementList() override;

    // Whether the entry hides everything below it: at the origin, at least the
    // screen's size, drawn by its element alone and copied without any paint.
    static bool IsFullScreen(const ElementEntry& entry);

    int32_t AddDirtyRect(const Rect& rect) override;
    void ClearDirty() override;
    int32_t CollectDirty(RegionHolder& region) override;
    int32_t CollectBounds(RegionHolder& region) override;
    int32_t IsScreenCovered() override { return fScreenCovered != 0 ? 1 : 0; }
    int32_t SetScreenCovered(uint32_t flag) override;
    // The bounds of the open entries that their elements draw alone and cover.
    void CollectOpaque(RegionHolder& region) override;
    RegionHolder LayerRegion() override { return RegionHolder(); }
    int32_t AddEntry(DisplayElement* element, const Point& position) override;
    int32_t RemoveEntry(DisplayElement* element, const Point& position) override;
    int32_t RemoveElement(DisplayElement* element) override;
    uint32_t ElementCount() override { return fEntries.Count(); }
    uint32_t SizeInKilobytes() override;
    void Tick(Milliseconds now) override;
    // Whether an entry's element is playing: the layer's ticks then move it.
    bool HasPlayingElement();
    int32_t DrawAll(SurfaceRef& target, const RegionHolder& clip) override;

    // Places element at position, presented by graphic when one is given, as
    // the layer's first entry: it is drawn before, so beneath, every entry
    // already here. Its area becomes dirty. False for a null element.
    bool Add(DisplayElement* element, const Point& position, GraphicBase* graphic = nullptr);
    // Every entry's bounds become dirty and the layer no longer counts as
    // covering the screen.
    void InvalidateAll();
    // Takes every entry out, each one's area to be drawn again.
    void RemoveAll();
    // Takes every entry out and marks nothing to be drawn again, for a layer
    // that is drawn no more.
    void ForgetAll();

    GraphicBase* PresenterOf(DisplayElement* element);
    bool HasPresentedEntry(DisplayElement* element);
    // Whether the element has an entry here, presented or not.
    bool Contains(DisplayElement* element);
    // The bounds of the element's first entry; unique tells whether it was the
    // only entry of the element. Empty for a null or absent element.
    Rect ElementBounds(DisplayElement* element, bool& unique);
    Point ElementOrigin(DisplayElement* element);

    // Move the element's entries (those at oldPosition only, for MoveEntry)
    // that stand elsewhere to position; true when one moved.
    bool MoveElement(DisplayElement* element, const Point& position);
    bool MoveEntry(DisplayElement* element, const Point& position, const Point& oldPosition);
    // Every entry of the element is presented by graphic (none for
    // ReplaceElement) from now on.
    void RebindElement(DisplayElement* element, GraphicBase* graphic);
    void ReplaceElement(DisplayElement* element) { RebindElement(element, nullptr); }

    void ElementEnding(DisplayElement& element) override;

private:
    // Every entry's element forgets this list's note of it.
    void ForgetNotes();
    bool HasEntry(DisplayElement* element, bool presented);
    // Removes the matching entries; position null matches any position.
    bool RemoveMatching(DisplayElement* element, const Point* position);
    bool MoveMatching(DisplayElement* element, const Point& position, const Point* oldPosition);

    // Members go in reverse order: the dirty region first, then the list with
    // every entry copy it holds.
    List<ElementEntry> fEntries;
    RegionHolder fDirty;
    uint32_t fScreenCovered = 0;
};
