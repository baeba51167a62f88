// Questions about the live asset players and their media.

#include "runtime/AssetPlayerObject.h"

#include "media/DisplayElement.h"
#include "runtime/ClipObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"

namespace {

// The asset format of a movie that is not drawn into another element.
constexpr uint32_t kPlainMovieFormat = 23;

}  // namespace

bool IsPlainMovieMedia(const ClipObject* media)
{
    return media != nullptr && media->Format() == kPlainMovieFormat && media->Backdrop() == nullptr;
}

bool IsVisibleMovieRunning()
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return false;
    for (RuntimeObject* player : table->Snapshot(kAssetPlayerKind)) {
        if (player->IsSuspended()) continue;
        DisplayElement* const element = player->MediaElement();
        if (element != nullptr && !element->GetBounds().IsEmpty() && !element->IsDone()) return true;
    }
    return false;
}
