#pragma once

// The character in a view (kind 6): the live presence of one character view
// of the current view. It chooses the pointer over the character, reacts to
// clicks and dropped idea icons, starts the character's own media through a
// character asset object and opens the conversation box.
// (1) The nine pointer assets are indexed by pointer kind 0..8; kind 10
//     (kNoPointerKind) asks for no special pointer.
// (2) The pointer assets and the pending flag are filled only while the
//     first conversation of the character's list is neither enabled nor
//     marked by its stored flag.
// (3) The outline (the rectangle at the origin, standard colour 4) stands in
//     the screen manager's debug layer at the rectangle's corner.
// (4) The selected flag is handed to the character asset object, which then
//     clicks the character once its media has played.

#include <array>
#include <cstdint>
#include <optional>

#include "core/ObjectRef.h"
#include "core/Rect.h"
#include "media/ShapeElement.h"
#include "runtime/RuntimeObject.h"

class EventParamRef;
class KVAction;
class KVAssetRef;
class KVCharView;
class KVConversation;
class KVIdeaIcon;

class CharacterObject : public TriggeredObject {
public:
    static constexpr int32_t kPointerAssetCount = 9;
    static constexpr int32_t kNoPointerKind = 10;
    // The assets that stand in pointer positions 7 and 8 once the pointers
    // are refreshed.
    static constexpr int32_t kPointerAsset7Id = 19656;
    static constexpr int32_t kPointerAsset8Id = 19654;

    // Binds the character view with its trigger list and takes its rectangle;
    // null binds nothing.
    CharacterObject(KVCharView* definition, bool selected);
    ~CharacterObject() override;
    CharacterObject(const CharacterObject&) = delete;
    CharacterObject& operator=(const CharacterObject&) = delete;

    int32_t GetKind() const override { return kCharacterKind; }
    // Fires Object Activation, asks for its own show-state 1, refreshes the
    // pointer assets and, unless an object is held, attaches the character's
    // asset object.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Fires Object Deactivation, closes the conversation box and takes the
    // outline down.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    // Fires Drop; a dropped idea icon is given to the character.
    void OnDrop(ScreenEvent& event, EventQueue& queue) override;
    // Asks a live conversation box for its show-state 1.
    void OnHook14(ScreenEvent& event, EventQueue& queue) override;
    int32_t SetSuspended(ScreenEvent& event, EventQueue& queue) override;
    // Shows (event value nonzero) or hides the pointer over the character.
    void OnPointTarget(ScreenEvent& event, EventQueue& queue) override;
    // Puts the outline up (nonzero) or takes it down (0).
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    // The character view's rectangle; none without a definition.
    std::optional<Rect> HitArea() const override;

    KVCharView* CharView() const;
    // The pointer asset of the kind 0..8; null for any other index.
    KVAssetRef* GetPointerAsset(int32_t index) const;
    bool IsSelected() const { return fIsSelected; }
    bool IsConversationPending() const { return fConversationPending != 0; }
    ShapeElement& Outline() { return fOutline; }
    ::Point Origin() const { return fOrigin; }

    // The pointer kind 0..8 for the current inventory value, or
    // kNoPointerKind. charView is this character's definition or another.
    int32_t PointerKindFor(const KVCharView* charView) const;
    // For the own definition the pending flag; for another, whether its
    // first conversation is neither enabled nor marked.
    bool HasAvailableConversation(const KVCharView* charView) const;
    // Whether the pointer over the character view shows the held icon's
    // cursor; false unless a screen panel lives.
    bool IsInteractive(const KVCharView* charView) const;
    // Fills the pointer assets from the fourth asset list of the first
    // conversation; see (2).
    void RefreshConversationPointers(const KVCharView* charView);

private:
    void ChoosePointer(ScreenEvent& event, EventQueue& queue);
    void ShowOutline(bool show);

    std::array<ObjectRef<KVAssetRef>, kPointerAssetCount> fPointerAssets;
    int32_t fConversationPending = 0;
    ShapeElement fOutline;
    ::Point fOrigin;
    bool fIsSelected = false;
};

// Opens the conversation box for the character unless it is open for it
// already; a box of another character is closed first.
void StartConversation(CharacterObject& character, EventQueue& queue);
// A new conversation box for the character view's conversation list, placed
// over its bounds; null without a list or a box maker.
RuntimeObject* MakeConversationBox(const KVCharView& charView);
// Makes an idea icon object for each idea of the character whose icon is
// enabled, and shows it.
void ShowIdeaIcons(EventQueue& queue, const KVCharView& character);
// The conversation of the first idea map of the character for the icon's
// definition; null when none.
ObjectRef<KVConversation> ConversationForIcon(const KVCharView* charView, const KVIdeaIcon* icon);
// Whether the character has an enabled idea for the icon's definition.
bool AcceptsIcon(const RuntimeObject& character, const RuntimeObject& icon);
// Plays the icon's conversation at once, counted in the conversation
// history; without one the icon goes back.
void GiveIdeaIcon(RuntimeObject& character, RuntimeObject& icon, EventQueue& queue);
// The character view a CharTeleport of the character's click triggers would
// jump to at the point, when it has something to say; null otherwise.
ObjectRef<KVCharView> FindTeleportTarget(CharacterObject& character, const ::Point& point);
// The first enabled view of the character in view at the point within the
// stored view of the id; null when none.
ObjectRef<KVCharView> FindCharacterViewAt(const ::Point& point, int32_t viewId);

// The CharTeleport callout: the point is the two named values of the running
// action's trigger; the character in view there is looked up in the target
// view, and the location, view point and view whose live objects show other
// definitions are replaced within the live node, the new view object having
// that character view selected. Nothing happens without a trigger, a
// character view at the point, any of the four targets, or when the target
// node is not the live node's.
void CharTeleport(const EventParamRef& horizontal, const EventParamRef& vertical, int32_t nodeId,
                  int32_t locationId, int32_t viewPointId, int32_t viewId, EventQueue& queue, KVAction* action);
