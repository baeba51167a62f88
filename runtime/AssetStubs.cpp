// Stand-ins for runtime operations that are built elsewhere.

#include "runtime/AssetPlayerObject.h"
#include "runtime/ClipObject.h"
#include "runtime/PositionalSound.h"

void ApplyPositionalSound(AssetPlayerObject* player, DisplayElement* element, int32_t force)
{
    if (player == nullptr || player->Media() == nullptr) return;
    ApplyPositionalSoundAt(player->ScenePosition(), player->Media(), element, force);
}
