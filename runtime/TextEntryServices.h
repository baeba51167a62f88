#pragma once

// What the text entries and the journal ask of the interface items, the
// script and the assets: showing a text or an asset in an item or in the main
// scrolling text list, moving an item, switching it on or off, running an
// action list, collecting an item's assets and reading an asset's text. The
// game's own services reach the live interface items and the content; a test
// installs a recording fake.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ObjectRef.h"
#include "core/Rect.h"
#include "core/String.h"

class Color;
class EventQueue;
class Font;
class KVAssetRef;

class TextEntryServices {
public:
    virtual ~TextEntryServices() = default;

    // Shows the text in the live interface item of the id.
    virtual void ShowText(int32_t itemId, const String& text, EventQueue& queue, const Color& colour, const Font& font,
                          int32_t word1, int32_t word2, int32_t word3) = 0;
    // Shows the asset in the live interface item of the id.
    virtual void ShowAsset(int32_t itemId, KVAssetRef* asset, EventQueue& queue, const Color& colour,
                           const Font& font, int32_t word1, int32_t word2, int32_t word3) = 0;
    // Shows the text of the asset of the id (a single space for 0) in the
    // main scrolling text list while a held list object is live.
    virtual void ShowTextInReadout(int32_t assetId, EventQueue& queue, const Color& colour, const Font& font) = 0;
    // Moves the live item of the id so that its top-left corner is point.
    virtual void PlaceItem(int32_t itemId, const Point& point, EventQueue& queue) = 0;
    // Posts a runner that switches the item on or off.
    virtual void EnableItem(int32_t itemId, bool flag, EventQueue& queue) = 0;
    // Shows the message layout with the item of the id enabled.
    virtual void ShowLayoutAndEnableItem(int32_t itemId, EventQueue& queue) = 0;
    // Runs the actions of the action list on behalf of the trigger.
    virtual void RunActionList(int32_t triggerId, int32_t actionListId, EventQueue& queue) = 0;
    // Appends the item's enabled assets; false when the list stays empty.
    virtual bool CollectEnabledAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId) = 0;
    // Appends every asset of the item; false when the list stays empty.
    virtual bool CollectAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId) = 0;
    // The current-language text of the asset of the id; none when there is
    // no such asset.
    virtual std::optional<SafeString> AssetText(int32_t assetId) = 0;
    virtual SafeString TextOf(KVAssetRef& asset) = 0;
    // The width of the text laid out in the font; 0 for an empty text.
    virtual int32_t TextWidth(const String& text, const Font& font) = 0;
    // Whether the player's hint preference is on.
    virtual bool HintsOn() = 0;
};

// The installed services: the game's own unless a scope installed others.
TextEntryServices& CurrentTextEntryServices();
// The game's own services, which answer while no scope installed others.
TextEntryServices& TheGameTextEntryServices();

// Installs services for the length of a scope and puts the previous ones
// back. The caller keeps ownership.
class TextEntryServicesScope {
public:
    explicit TextEntryServicesScope(TextEntryServices& services);
    ~TextEntryServicesScope();
    TextEntryServicesScope(const TextEntryServicesScope&) = delete;
    TextEntryServicesScope& operator=(const TextEntryServicesScope&) = delete;

private:
    TextEntryServices* fPrevious;
};
