#pragma once

// Stand-ins for interface item operations that are not built yet.

#include <cstdint>
#include <vector>

#include "core/ObjectRef.h"

class KVAssetRef;

bool CollectItemAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId);
