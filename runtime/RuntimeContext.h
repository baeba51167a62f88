#pragma once

// The running game's shared objects as runtime objects and the dispatcher
// reach them: the runtime object table, the game-state holder and where the
// pointer stands in game coordinates. The application installs its own while
// it runs; a test installs what it needs.
// (1) Without an installed context every member is empty: no table, no
//     holder (so every activation fires its script event), the pointer at
//     the game area's origin.

#include <functional>

#include "core/Rect.h"

class GameStateHolder;
class RuntimeObjectTable;

class RuntimeContext {
public:
    RuntimeObjectTable* fRuntimeObjects = nullptr;
    GameStateHolder* fGameStateHolder = nullptr;
    std::function<Point()> fPointerPosition;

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
