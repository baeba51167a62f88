// The text entries' services: the game's own, over the live interface items
// and the content, and the scope that puts others in their place.
#include "runtime/TextEntryServices.h"

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "media/AssetPlaying.h"
#include "media/TextElement.h"
#include "runtime/ActionRunner.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "runtime/TextEntry.h"
#include "runtime/Triggers.h"

namespace {

// Answers each text entry request by passing it on to a free function of the runtime, and works
// out asset texts, text widths and the hint preference itself from the current runtime context.
// CurrentTextEntryServices picks who answers: the pointer held by InstalledTextEntryServices if
// one is set, otherwise the one static game object. TextEntryServicesScope swaps that pointer and
// restores it, so callers should ask for the current services each time rather than keep the
// reference.
class GameTextEntryServices final : public TextEntryServices {
public:
    void ShowText(int32_t itemId, const String& text, EventQueue& queue, const Color& colour, const Font& font,
                  int32_t word1, int32_t word2, int32_t word3) override
    {
        ShowAssetInObject(itemId, text, queue, colour, font, word1, word2, word3);
    }
    void ShowAsset(int32_t itemId, KVAssetRef* asset, EventQueue& queue, const Color& colour, const Font& font,
                   int32_t word1, int32_t word2, int32_t word3) override
    {
        ShowFetchedAssetInItem(itemId, asset, queue, colour, font, word1, word2, word3);
    }
    void ShowTextInReadout(int32_t assetId, EventQueue& queue, const Color& colour, const Font& font) override
    {
        ShowAssetTextInScrollPanel(assetId, queue, colour, font);
    }
    void PlaceItem(int32_t itemId, const Point& point, EventQueue& queue) override
    {
        PlaceItemBesideHotspot(itemId, point, queue);
    }
    void EnableItem(int32_t itemId, bool flag, EventQueue& queue) override
    {
        PostInterfaceItemEnable(itemId, flag, queue);
    }
    // The leading :: in the body is needed: the free function has the same name and parameters as
    // this method, and without it the method would call itself without end. RunActionList below
    // needs it for the same reason.
    void ShowLayoutAndEnableItem(int32_t itemId, EventQueue& queue) override
    {
        ::ShowLayoutAndEnableItem(itemId, queue);
    }
    void RunActionList(int32_t triggerId, int32_t actionListId, EventQueue& queue) override
    {
        ::RunActionList(triggerId, actionListId, queue);
    }
    bool CollectEnabledAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId) override
    {
        return CollectEnabledItemAssets(list, itemId) != 0;
    }
    bool CollectAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId) override
    {
        return CollectItemAssets(list, itemId);
    }
    std::optional<SafeString> AssetText(int32_t assetId) override
    {
        // The reference is held in a local until the text has been read. A missing asset gives
        // nullopt, while an asset that exists without text gives an empty string, so callers can
        // tell the two apart.
        ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
        if (asset.IsNull()) return std::nullopt;
        return TextOf(*asset.Get());
    }
    SafeString TextOf(KVAssetRef& asset) override
    {
        SafeString text;
        const RuntimeContext& context = CurrentRuntimeContext();
        // Reading the text needs both the media settings and the asset players; if either is
        // absent the text stays empty.
        if (context.fMediaSettings != nullptr && context.fAssetPlayers != nullptr) {
            GetAssetText(text, *context.fMediaSettings, *context.fAssetPlayers, &asset, 1);
        }
        return text;
    }
    int32_t TextWidth(const String& text, const Font& font) override
    {
        if (text.IsEmpty()) return 0;
        TextElement measure;
        measure.SetTextAndFont(text, font);
        return static_cast<int32_t>(measure.GetBounds().Width());
    }
    bool HintsOn() override
    {
        const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
        return preferences != nullptr && preferences->HintsOn();
    }
};

// Returns the pointer by reference so that the scope can write through it. Null means that the
// game's own services answer.
TextEntryServices*& InstalledTextEntryServices()
{
    static TextEntryServices* installed = nullptr;
    return installed;
}

}  // namespace

TextEntryServices& TheGameTextEntryServices()
{
    static GameTextEntryServices game;
    return game;
}

TextEntryServices& CurrentTextEntryServices()
{
    TextEntryServices* const installed = InstalledTextEntryServices();
    return installed != nullptr ? *installed : TheGameTextEntryServices();
}

// The previous pointer is saved before the body overwrites it, so scopes nest: with A installed
// and then B, ending B brings back A, and ending A brings back null. They must end in reverse
// order, and the services must outlive their scope.
TextEntryServicesScope::TextEntryServicesScope(TextEntryServices& services)
    : fPrevious(InstalledTextEntryServices())
{
    InstalledTextEntryServices() = &services;
}

TextEntryServicesScope::~TextEntryServicesScope() { InstalledTextEntryServices() = fPrevious; }
