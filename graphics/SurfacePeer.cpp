/*
 * Passes an entry's questions on to its layer and answers 0 when there is none, so a default-made
 * entry can be asked too.
 */
#include "graphics/SurfacePeer.h"

int32_t LayerEntry::CollectDirty(RegionHolder& region) const
{
    return fLayer != nullptr ? fLayer->CollectDirty(region) : 0;
}

int32_t LayerEntry::CollectBounds(RegionHolder& region) const
{
    return fLayer != nullptr ? fLayer->CollectBounds(region) : 0;
}

uint32_t LayerEntry::ElementCount() const { return fLayer != nullptr ? fLayer->ElementCount() : 0; }

uint32_t LayerEntry::SizeInKilobytes() const
{
    return fLayer != nullptr ? fLayer->SizeInKilobytes() : 0;
}
