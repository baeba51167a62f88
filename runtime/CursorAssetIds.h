#pragma once

#include <cstdint>
#include <set>

// The ids of the asset references that stand for cursors: start-up collects
// them, the runtime keeps their media from being shown as ordinary assets,
// and shut-down lets go of them.
inline std::set<int32_t>& CursorAssetIds() {
    static std::set<int32_t> ids;
    return ids;
}
inline void AddCursorAssetId(int32_t id) { CursorAssetIds().insert(id); }
inline void ClearCursorAssetIds() { CursorAssetIds().clear(); }
