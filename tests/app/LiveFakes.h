#pragma once

// Recording objects made live on a started application: posted with their
// activation and delivered by one input turn; and the game flow's title
// object and main menu made as recording objects.

#include <cstdint>
#include <optional>

#include "app/Application.h"
#include "app/GameFlow.h"
#include "content/KVTitle.h"
#include "core/Rect.h"
#include "tests/runtime/RuntimeFixtures.h"

inline runtime_fixtures::FakeObject* MakeLiveFake(Application& application, runtime_fixtures::Trace& trace,
                                                  int32_t kind, int32_t id, std::optional<Rect> area = std::nullopt) {
    auto* const object = new runtime_fixtures::FakeObject(trace, kind, id);
    object->fArea = area;
    application.RunQueue()->PostAttach(object);
    application.ProcessEventQueue();
    return object;
}

// Hooks whose title object and main menu are recording objects; the disc
// prompt is left to the caller.
inline GameFlowHooks FakeTitleAndMenuHooks(runtime_fixtures::Trace& trace) {
    GameFlowHooks hooks;
    hooks.fMakeTitleObject = [&trace](KVTitle& title) -> RuntimeObject* {
        return new runtime_fixtures::FakeObject(trace, kTitleKind, title.fID);
    };
    hooks.fMakeMainMenu = [&trace]() -> RuntimeObject* {
        return new runtime_fixtures::FakeObject(trace, kMainMenuKind, 1);
    };
    return hooks;
}
