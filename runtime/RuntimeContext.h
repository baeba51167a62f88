#pragma once

// The running game's shared objects as runtime objects and the dispatcher
// reach them: the runtime object table, the game-state holder, where the
// pointer stands in game coordinates, what plays assets (where media lies,
// the element builders and the enabled table) and the screen manager. The application installs its own while
// it runs; a test installs what it needs.
// (1) Without an installed context every member is empty: no table, no
//     holder (so every activation fires its script event), the pointer at
//     the game area's origin, no asset players (so no asset is played), no
//     screen manager (so nothing is put on the screen).

#include <functional>

#include "core/Rect.h"

class AssetPlayers;
class EnabledTable;
class GameStateHolder;
class RuntimeObjectTable;
class ScreenManager;
struct MediaSettings;

class RuntimeContext {
public:
    RuntimeObjectTable* fRuntimeObjects = nullptr;
    GameStateHolder* fGameStateHolder = nullptr;
    std::function<Point()> fPointerPosition;
    MediaSettings* fMediaSettings = nullptr;
    AssetPlayers* fAssetPlayers = nullptr;
    EnabledTable* fEnabledTable = nullptr;
    ScreenManager* fScreenManager = nullptr;

    Point PointerPosition() const { return fPointerPosition ? fPointerPosition() : Point(); }
};

// The installed context, or an empty one; never null.
RuntimeContext& CurrentRuntimeContext();
// Installs a context (null puts the empty one back) and answers the one it
// replaces. The caller keeps ownership.
RuntimeContext* InstallRuntimeContext(RuntimeContext* context);

// Installs a context for the length of a scope and puts the previous one back.
class RuntimeContextScope {
public:
    explicit RuntimeContextScope(RuntimeContext& context) : fPrevious(InstallRuntimeContext(&context)) {}
    ~RuntimeContextScope() { InstallRuntimeContext(fPrevious); }
    RuntimeContextScope(const RuntimeContextScope&) = delete;
    RuntimeContextScope& operator=(const RuntimeContextScope&) = delete;

private:
    RuntimeContext* fPrevious;
};
