#pragma once

// A screen layer as the screen framework sees it: a set of element groups with a
// dirty region, asked what must be redrawn, stepped with the time and drawn. The
// layered display element keeps its layers in a LayerEntryList, each under a
// flag word that names the layer within the element.

#include <cstdint>

#include "collections/List.h"
#include "core/BitFlags.h"
#include "core/Milliseconds.h"
#include "core/Rect.h"
#include "core/Region.h"

class DisplayElement;
class SurfaceRef;

class SurfacePeer {
public:
    virtual ~SurfacePeer() = default;

    // An empty rectangle answers 1 and adds nothing.
    virtual int32_t AddDirtyRect(const Rect& rect) = 0;
    // Clears the layer's dirty region and every group's.
    virtual void ClearDirty() = 0;
    // Add to region without clearing; 1 when anything was added.
    virtual int32_t CollectDirty(RegionHolder& region) = 0;
    virtual int32_t CollectBounds(RegionHolder& region) = 0;
    virtual int32_t IsScreenCovered() { return 0; }
    // Adds the rectangles in which the layer's drawing writes every pixel,
    // whatever lies below; a layer that cannot tell adds nothing.
    virtual void CollectOpaque(RegionHolder& /*region*/) {}
    virtual int32_t SetScreenCovered(uint32_t /*flag*/) { return 0; }
    virtual RegionHolder LayerRegion() { return RegionHolder(); }
    // Places the element at position in the layer; 0 when the layer takes no
    // elements this way.
    virtual int32_t AddEntry(DisplayElement* /*element*/, const Point& /*position*/) { return 0; }
    virtual int32_t RemoveEntry(DisplayElement* /*element*/, const Point& /*position*/) { return 0; }
    virtual int32_t RemoveElement(DisplayElement* /*element*/) { return 0; }
    virtual uint32_t ElementCount() { return 0; }
    // The elements' memory, in units of 1,024 bytes.
    virtual uint32_t SizeInKilobytes() { return 0; }
    virtual void Tick(Milliseconds now) = 0;
    virtual int32_t DrawAll(SurfaceRef& target, const RegionHolder& clip) = 0;
};

// One layer of a layered element and the flag word it is known by. The entry
// does not own its layer.
struct LayerEntry {
    LayerEntry() = default;
    LayerEntry(SurfacePeer* layer, const BitFlags& flags) : fLayer(layer), fFlags(flags) {}

    bool operator==(const LayerEntry& other) const
    {
        return fLayer == other.fLayer && fFlags == other.fFlags;
    }
    // Entries order by their flag words alone.
    bool Greater(const LayerEntry& other) const { return fFlags.Greater(other.fFlags); }

    // Each asks the layer; 0 without one.
    int32_t CollectDirty(RegionHolder& region) const;
    int32_t CollectBounds(RegionHolder& region) const;
    uint32_t ElementCount() const;
    uint32_t SizeInKilobytes() const;

    SurfacePeer* fLayer = nullptr;
    BitFlags fFlags;
};

// Heap copies of the entries, freed as they leave the list; a copy that cannot
// be allocated is kept as a null element.
class LayerEntryList : public List<LayerEntry> {
public:
    LayerEntryList() = default;
    ~LayerEntryList() override = default;

    bool ElementsEqual(const LayerEntry* a, const LayerEntry* b) const override
    {
        if (a == nullptr || b == nullptr) return a == b;
        return *a == *b;
    }
    bool ElementGreater(const LayerEntry* a, const LayerEntry* b) const override
    {
        return a != nullptr && b != nullptr && a->Greater(*b);
    }
};
