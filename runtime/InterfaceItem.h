#pragma once

// The interface item: the live object (kind 31) of one KVInterfaceItem, which
// shows the first enabled asset of its asset list, or an asset or a text that
// the game hands it, in its display rectangle under its layer key.
// (1) The item holds one count of the media object it shows and gives it back
//     exactly once: when the media is replaced, when the item is deactivated
//     or when it goes.
// (2) The layer key is 0 until the item is shown, and is always a layout's key
//     (or the carried-layer key 0x80800) plus the item's layer byte.
// (3) An item that goes leaves the member list of every live layout, so no
//     layout ever names an item that is gone.

#include <cstdint>

#include "core/Color.h"
#include "core/Font.h"
#include "core/Rect.h"
#include "core/String.h"
#include "runtime/RuntimeObject.h"
#include "screens/ScreenManager.h"

class ClipObject;
class KVAssetRef;
class KVInterfaceItem;

class InterfaceItem : public TriggeredObject, public CarriedHolder {
public:
    // The carried-layer key that a layout made a view files its items under.
    static constexpr uint32_t kViewLayerKey = 0x80800;

    // Binds the item (with its trigger list) as the definition; null makes an
    // item without one, which shows and reacts to nothing.
    explicit InterfaceItem(KVInterfaceItem* definition);
    ~InterfaceItem() override;

    int32_t GetKind() const override { return kInterfaceItemKind; }
    // Fires the item's activation triggers and lets the game's screen that
    // the item serves put on it what it shows there.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Gives back the media object after the root deactivation.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // Takes its rectangle, works out its layer key and fetches its media.
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    // Puts its media element up or takes it down by the event's value.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    // Chooses the pointer of the rectangle's cursor.
    void OnPointTarget(ScreenEvent& event, EventQueue& queue) override;
    // Element events pass, except for the item of id kSilentItemId.
    void OnElementEvent(ScreenEvent& event, EventQueue& queue) override;

    // What the hit test and the screen manager read.
    std::optional<Rect> HitArea() const override { return fDisplayRect; }
    uint32_t LayerKey() const override { return fLayerKey; }
    std::optional<Point> Position() const override { return fDisplayRect.TopLeft(); }
    DisplayElement* MediaElement() const override { return CarriedElement(); }
    // The media object the screen manager puts up for the item, and the
    // style of a carried text: the display colour and font and the second
    // display word as its alignment once ShowAsset or ShowText gave them,
    // else the text's own.
    CarriedMedia Carried() const override { return CarriedMediaOf(fMedia); }
    CarriedTextStyle CarriedStyle() const override;

    // Shows the asset instead of the one shown, with the display attributes;
    // the same asset again only stores the attributes.
    void ShowAsset(KVAssetRef* asset, EventQueue& queue, const Color& colour, const Font& font, int32_t word1,
                   int32_t word2, int32_t word3);
    // The same for a transient text asset made from the text.
    void ShowText(const String& text, EventQueue& queue, const Color& colour, const Font& font, int32_t word1,
                  int32_t word2, int32_t word3);

    KVInterfaceItem* Item() const;
    // The low 8 bits of the definition's layer field; 0 without one.
    uint32_t LayerByte() const;
    void SetLayerKey(uint32_t key) { fLayerKey = key; }
    const Rect& DisplayRect() const { return fDisplayRect; }
    void SetDisplayRect(const Rect& rect) { fDisplayRect = rect; }
    ClipObject* Media() const { return fMedia; }
    // The element of the media object; null without one.
    DisplayElement* CarriedElement() const;
    const Color& DisplayColour() const { return fColour; }
    const Font& DisplayFont() const { return fFont; }
    int32_t DisplayWord(int32_t index) const { return fDisplayWords[index]; }

    // The item that never reacts to element events.
    static constexpr int32_t kSilentItemId = 56211;

private:
    // Holds media (its count passes to the item) instead of the one held.
    void HoldMedia(ClipObject* media);
    // Takes the media element off the screen, undoes the item's play request
    // and the media's activation, and gives the media object back.
    void LetMediaGo(ScreenEvent& event, EventQueue& queue);

    ClipObject* fMedia = nullptr;
    bool fPlayRequested = false;
    uint32_t fLayerKey = 0;
    Rect fDisplayRect;
    Color fColour;
    Font fFont;
    int32_t fDisplayWords[3] = {0, 1, 0};
    bool fStyled = false;
};
