#pragma once

// The free operations that callouts, gadget screens and the choice box use to
// drive interface items (kind 31) by the id of their KVInterfaceItem: show an
// asset or a text in one, move one, show an asset's text over one's area in
// the main scrolling text list, enable one later, collect its enabled assets,
// and play an interface sequence to its end.
// (1) A missing item, asset or layout makes an operation do nothing; nothing
//     is reported.
// (2) PlayInterfaceSequence returns only when its element has finished or no
//     longer plays; it waits through the host's wait, so a headless run ends.

#include <cstdint>
#include <vector>

#include "core/Color.h"
#include "core/Font.h"
#include "core/ObjectRef.h"
#include "core/Rect.h"
#include "core/String.h"

class EventQueue;
class InterfaceItem;
class KVAssetRef;
class KVAssetRefList;

// The layout that ShowLayoutAndEnableItem shows.
inline constexpr int32_t kItemEnableLayoutId = 60115;

// The live interface item whose definition has the id; null without one.
InterfaceItem* FindInterfaceItem(int32_t itemId);

// Shows the text asset of the id in the item; other assets are ignored.
void ShowAssetInNamedObject(int32_t itemId, int32_t assetId, EventQueue& queue, const Color& colour,
                            const Font& font, int32_t word1, int32_t word2, int32_t word3);
// Shows an asset the caller holds in the item; nothing for null.
void ShowFetchedAssetInItem(int32_t itemId, KVAssetRef* asset, EventQueue& queue, const Color& colour,
                            const Font& font, int32_t word1, int32_t word2, int32_t word3);
// Shows the text in the item through a transient text asset.
void ShowAssetInObject(int32_t itemId, const String& text, EventQueue& queue, const Color& colour,
                       const Font& font, int32_t word1, int32_t word2, int32_t word3);

// Posts a held list object (kind 32) that shows the asset's text (a single
// space for asset id 0) as the one line of the main scrolling text list over
// the item's rectangle; nothing for item id 0 or an item no content has.
void ShowAssetTextInItemArea(int32_t itemId, int32_t assetId, EventQueue& queue, const Color& colour,
                             const Font& font);
// Replaces the line of the main scrolling text list that the live held list
// object shows, taking it off the screen and putting it back.
void ShowAssetTextInScrollPanel(int32_t assetId, EventQueue& queue, const Color& colour, const Font& font);
// The current-language text of the asset, a single space for id 0, empty for
// an id no asset has.
SafeString AssetTextOrSpace(int32_t assetId);
// 1 when a member after the first has exactly the text.
int32_t AssetListHasText(const String& text, KVAssetRefList* list);

// Moves the first live item with the id to the rectangle.
void RelocateInterfaceItem(EventQueue& queue, int32_t itemId, const Rect& rect);
// Moves the item, taking a shown element off the screen and back.
void SetInterfaceItemRect(InterfaceItem& item, const Rect& rect, EventQueue& queue);
// Moves the item to the point, keeping the size of its stored rectangle.
void PlaceItemBesideHotspot(int32_t itemId, const Point& point, EventQueue& queue);

// Posts on the run queue a runner that switches the object on or off; nothing
// for object id 0.
void EnableObjectLater(int32_t classId, int32_t objectId, bool on);
// Shows the layout kItemEnableLayoutId and then enables the item.
void ShowLayoutAndEnableItem(int32_t itemId, EventQueue& queue);
// Appends the enabled members of the item's asset list; 1 when out holds any.
int32_t CollectEnabledItemAssets(std::vector<ObjectRef<KVAssetRef>>& out, int32_t itemId);

// Plays the asset to its end while the screen keeps being drawn; input is not
// read meanwhile.
void PlayInterfaceSequence(int32_t assetId);
