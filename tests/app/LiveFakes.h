#pragma once

// Recording objects made live on a started application: posted with their
// activation and delivered by one input turn.

#include <cstdint>
#include <optional>

#include "app/Application.h"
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
