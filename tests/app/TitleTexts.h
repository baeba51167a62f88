#pragma once

// The texts a title test reads back: of a text asset, of what a live
// interface item shows, and of the open game's pending e-mail.

#include <string>
#include <vector>

#include "app/Application.h"
#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"
#include "runtime/ClipObject.h"
#include "runtime/GameStateHolder.h"
#include "runtime/InterfaceItem.h"
#include "runtime/InterfaceItemOperations.h"

// The text the asset holds.
inline std::string AssetTextOf(KVAssetRef& asset)
{
    SafeString text;
    AssetColor colour{};
    AssetRect rect{};
    asset.GetTextContent(text, colour, rect);
    return std::string(text.CharPtr(0), text.Length());
}

// The text of the asset with the id; empty when there is none.
inline std::string AssetTextOf(int32_t assetId)
{
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    return asset.IsNull() ? std::string() : AssetTextOf(*asset.Get());
}

// The text of the asset the live item of the id shows; "(none)" when it
// shows none and "(gone)" when the item is not live.
inline std::string ItemShownText(int32_t itemId)
{
    InterfaceItem* const item = FindInterfaceItem(itemId);
    if (item == nullptr) return "(gone)";
    if (item->Media() == nullptr) return "(none)";
    auto* const asset = dynamic_cast<KVAssetRef*>(item->Media()->GetDefinition());
    if (asset == nullptr) return "(none)";
    return AssetTextOf(*asset);
}

// The texts of the open game's pending e-mail, in the list's order.
inline std::vector<std::string> PendingEmailTexts(Application& application)
{
    std::vector<std::string> texts;
    KVGameState* const state = application.GameStateHolder()->Definition();
    if (state == nullptr) return texts;
    ObjectRef<KVEmailPending> pending = state->GetEmailPending();
    if (pending.IsNull()) return texts;
    IdList& ids = pending->Items();
    for (Position p = ids.FirstPosition(); p != ids.EndPosition(); p = ids.NextPosition(p)) {
        texts.push_back(AssetTextOf(*ids.RefAtPosition(p)));
    }
    return texts;
}
