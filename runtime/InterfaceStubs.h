#pragma once

// Stand-ins for interface item operations that are not built yet.

#include <cstdint>
#include <vector>

#include "core/ObjectRef.h"
#include "core/String.h"

class Color;
class EventQueue;
class Font;
class KVAssetRef;

void ShowAssetInObject(int32_t itemId, const String& text, EventQueue& queue, const Color& colour, const Font& font,
                       int32_t word1, int32_t word2, int32_t word3);
void ShowFetchedAssetInItem(int32_t itemId, KVAssetRef* asset, EventQueue& queue, const Color& colour,
                            const Font& font, int32_t word1, int32_t word2, int32_t word3);
int32_t CollectEnabledItemAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId);
bool CollectItemAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId);
