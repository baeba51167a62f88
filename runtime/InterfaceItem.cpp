// The interface item: its show operation, its media and what it shows, its
// pointer and its element events.
#include "runtime/InterfaceItem.h"

#include "media/TextElement.h"

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCursor.h"
#include "content/KVInterfaceItem.h"
#include "runtime/ClipObject.h"
#include "runtime/CursorObject.h"
#include "runtime/GameControl.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// The screen manager is looked up on each use and can be null, so every caller tests the result.
ScreenManager* ItemScreen() { return CurrentRuntimeContext().fScreenManager; }

}  // namespace

// Colour 18 and the system font are only defaults: CarriedStyle uses them when no style was given
// and the carried element is not text. A null definition is allowed; the methods that need one
// then return early.
InterfaceItem::InterfaceItem(KVInterfaceItem* definition) : fColour(Color::FromStandard(18)), fFont(Font::FromKind(Font::kSystemKind))
{
    if (definition != nullptr) SetDefinition(definition, static_cast<int32_t>(definition->GetTriggerListId()));
}

InterfaceItem::~InterfaceItem()
{
    if (RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects) {
        // Layouts keep pointers to their member items, so each live layout must forget this one
        // before its memory goes away.
        for (RuntimeObject* const object : table->Snapshot(kInterfaceLayoutKind)) {
            if (auto* const layout = dynamic_cast<InterfaceLayoutObject*>(object)) layout->RemoveMember(this);
        }
    }
    // An item ended without its deactivation takes its element off the screen.
    if (GetState() != 0) {
        if (ScreenManager* const screen = ItemScreen()) screen->ShowCarried(*this, 0);
    }
    // The media is released last because CarriedElement reads the element through fMedia, and
    // taking the item off the screen still needs it.
    HoldMedia(nullptr);
}

KVInterfaceItem* InterfaceItem::Item() const { return dynamic_cast<KVInterfaceItem*>(GetDefinition()); }

// Only the low eight bits of the depth count, so the result is 0 to 255: a depth of 300 gives 44.
uint32_t InterfaceItem::LayerByte() const
{
    const KVInterfaceItem* const item = Item();
    return item != nullptr ? item->GetDepth().Value() & 0xFFu : 0;
}

DisplayElement* InterfaceItem::CarriedElement() const { return fMedia != nullptr ? fMedia->Element() : nullptr; }

// The item takes over the caller's reference and adds none of its own, so a caller must hand over
// one that it owns. Clearing fPlayRequested lets the new media receive its own play request.
void InterfaceItem::HoldMedia(ClipObject* media)
{
    if (fMedia != nullptr) fMedia->Release();
    fMedia = media;
    fPlayRequested = false;
}

void InterfaceItem::LetMediaGo(ScreenEvent& event, EventQueue& queue)
{
    if (fMedia == nullptr) return;
    // The element leaves the screen before its media object can delete it.
    if (ScreenManager* const screen = ItemScreen()) screen->ShowCarried(*this, 0);
    // Stop is sent only to media that was asked to play. The detach is posted next, while fMedia
    // still points at the object, and the item's reference is given up after that.
    if (fPlayRequested) fMedia->Stop(event, queue);
    queue.PostDetachAndHide(fMedia);
    HoldMedia(nullptr);
}

void InterfaceItem::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnActivate(event, queue);
    // A screen set up by an item listed before this one could not reach it.
    const KVInterfaceItem* const item = Item();
    GameSession* const session = CurrentGameSession();
    if (item != nullptr && session != nullptr) session->InterfaceItemActivated(item->fID, queue);
}

void InterfaceItem::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnDeactivate(event, queue);
    // With the media gone, a later Show finds fMedia null and picks the first enabled asset
    // afresh.
    LetMediaGo(event, queue);
}

RuntimeObject* InterfaceItem::Show(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject* const shown = RuntimeObject::Show(event, queue);
    KVInterfaceItem* const item = Item();
    if (item == nullptr) return shown;
    // The definition's bounds fill in only an empty rectangle, so a place given to the item
    // earlier survives being shown again.
    if (fDisplayRect.IsEmpty()) fDisplayRect = Rect(item->Bounds().Bounds());
    fLayerKey = 0;
    if (RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects) {
        // The first layout that lists the item decides its layer, and the key stays 0 when none
        // does. With a base key of 512 and a layer byte of 3 the key becomes 515.
        for (RuntimeObject* const object : table->Snapshot(kInterfaceLayoutKind)) {
            auto* const layout = dynamic_cast<InterfaceLayoutObject*>(object);
            if (layout == nullptr || !layout->ListsItem(item->fID)) continue;
            const uint32_t base = layout->FixedKey() != 0 ? kViewLayerKey : layout->BaseKey();
            fLayerKey = base + LayerByte();
            break;
        }
    }
    ObjectRef<KVAssetRefList> assets = item->GetAssetRefList();
    if (assets.IsNull()) return shown;
    // Media that ShowAsset put in place earlier is kept; the asset list is consulted only when the
    // item holds none.
    if (fMedia == nullptr) {
        HoldMedia(PlayFirstEnabledAsset(assets.Get(), queue, nullptr));
    }
    queue.PostShowState(1, this);
    return shown;
}

void InterfaceItem::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    const int32_t show = event.Value() != 0 ? 1 : 0;
    // The media object builds its element on the item's one play request.
    if (show != 0 && fMedia != nullptr && !fPlayRequested) {
        fMedia->Play(event, queue);
        fPlayRequested = true;
    }
    // This test comes after the play request, so newly held media is played even when the item
    // already counts as shown. A repeated show or hide ends here.
    if (GetState() == show) return;
    if (ScreenManager* const screen = ItemScreen()) screen->ShowCarried(*this, show);
}

void InterfaceItem::OnPointTarget(ScreenEvent& event, EventQueue& queue)
{
    KVInterfaceItem* const item = Item();
    if (item == nullptr) return;
    const auto cursorId = static_cast<int32_t>(item->Bounds().CursorId());
    // A cursor id that the store does not know is treated like no cursor, and ShowCursorObject
    // gets 0 in both cases.
    const bool found = cursorId != 0 && !FindContent<KVCursor>(cursorId).IsNull();
    ShowCursorObject(event.Value(), found ? cursorId : 0, queue);
}

void InterfaceItem::OnElementEvent(ScreenEvent& event, EventQueue& queue)
{
    const KVInterfaceItem* const item = Item();
    // The silent item swallows its element events here, so the base class never handles them.
    if (item == nullptr || item->fID == kSilentItemId) return;
    RuntimeObject::OnElementEvent(event, queue);
}

void InterfaceItem::ShowAsset(KVAssetRef* asset, EventQueue& queue, const Color& colour, const Font& font,
                              int32_t word1, int32_t word2, int32_t word3)
{
    // The style is stored before the early returns, so a call with a null asset, or with the asset
    // already held, still changes the look while the media runs on.
    fColour = colour;
    fFont = font;
    fStyled = true;
    fDisplayWords[0] = word1;
    fDisplayWords[1] = word2;
    fDisplayWords[2] = word3;
    if (asset == nullptr) return;
    if (fMedia != nullptr && fMedia->GetDefinition() == asset) return;
    // LetMediaGo passes an event on to Stop, and there is none at hand here, so one with the value
    // 0 is made for it.
    CommandEvent replacing(0, this);
    LetMediaGo(replacing, queue);
    HoldMedia(GetMediaObject(asset, queue, nullptr));
    // When no media object could be had, the old one is already gone; the item stays empty and no
    // show is posted.
    if (fMedia != nullptr) queue.PostShowState(1, this);
}

void InterfaceItem::ShowText(const String& text, EventQueue& queue, const Color& colour, const Font& font,
                             int32_t word1, int32_t word2, int32_t word3)
{
    // The asset is made anew for each call, so the same-asset test in ShowAsset never matches and
    // even an unchanged text replaces the media. The adopted reference is dropped when this method
    // returns.
    ObjectRef<KVAssetRef> asset(new KVAssetRef(), kAdoptRef);
    const AssetColor assetColour{colour.red, colour.green, colour.blue, 0};
    asset->SetTextContent(text, assetColour, AssetRect());
    ShowAsset(asset.Get(), queue, colour, font, word1, word2, word3);
}

CarriedTextStyle InterfaceItem::CarriedStyle() const
{
    CarriedTextStyle style;
    style.fColor = fColour;
    style.fFont = fFont;
    // The alignment is the second display word, the word2 argument of ShowAsset and ShowText.
    style.fAlignment = fDisplayWords[1];
    // An item that was never given display attributes keeps the carried
    // text's own.
    if (!fStyled) {
        // The cast fails for a missing element as well as for one that is not text, and the item's
        // defaults then stand.
        if (const auto* const text = dynamic_cast<const TextElement*>(CarriedElement())) {
            style.fColor = text->GetTextColor();
            style.fFont = text->GetFont();
            style.fAlignment = text->GetAlignment();
        }
    }
    // The bounds come from the item even when the rest of the style is the text's own, so the text
    // follows the item's rectangle.
    style.fBounds = fDisplayRect;
    return style;
}
