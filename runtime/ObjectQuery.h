#pragma once

#include <cstdint>
#include <optional>

#include "collections/List.h"
#include "core/Rect.h"

class DisplayElement;
class RuntimeObject;

// What the hit test, the event hold rules and the runtime object table read
// of an object beyond the family's event operations. Each kind answers the
// questions that its own step asks; the defaults answer as an object with no
// area, no layout and no player.
class ObjectQuery {
public:
    ObjectQuery() = default;
    ObjectQuery(const ObjectQuery&) = delete;
    ObjectQuery& operator=(const ObjectQuery&) = delete;
    virtual ~ObjectQuery() = default;

    // The area that takes the pointer, in game coordinates (a hotspot button's
    // in the view stage's). None for an object that cannot say: a character,
    // explorable area or navigation link without its definition, which ends
    // its kind's walk. The view (kind 4) answers its view element's bounds.
    virtual std::optional<Rect> HitArea() const { return std::nullopt; }
    // How a rectangle object or screen panel takes hits (8 when unset);
    // an evidence icon's mode word.
    virtual int32_t HitMode() const { return 0; }
    // An interface item's layer key; the smaller lies in front.
    virtual uint32_t LayerKey() const { return 0; }
    // An interface layout's fixed-key word: 0 for a layout in front of the
    // view, nonzero for one shown as the view.
    virtual uint32_t FixedKey() const { return 0; }
    // An interface layout's member items in layout order; null for others.
    virtual List<RuntimeObject*>* LayoutMembers() { return nullptr; }
    // An asset player's shared media object's definition bounds; none when
    // the player, its media object or the definition is missing.
    virtual std::optional<Rect> CompanionBounds() const { return std::nullopt; }
    // The object id of the asset an asset player plays; 0 for others.
    virtual int32_t AssetId() const { return 0; }
    // The object an asset sequence plays for; null for others.
    virtual RuntimeObject* SequenceOwner() const { return nullptr; }
    // Whether a timed element's player is running.
    virtual bool IsRunning() const { return false; }
    // What the screen manager asks to choose the view's display: whether an
    // asset player's start waits, the format code of its asset, the element
    // that shows an asset player's or the view's media, a panel's style and
    // an item's mode.
    virtual bool StartPending() const { return false; }
    virtual int32_t AssetFormat() const { return 0; }
    virtual DisplayElement* MediaElement() const { return nullptr; }
    virtual int32_t PanelStyle() const { return 0; }
    virtual int32_t ItemMode() const { return 0; }
    // Where a conversation box stands on the screen; none for others.
    virtual std::optional<Point> Position() const { return std::nullopt; }
};
