#pragma once

// The running game's shared objects as runtime objects and the dispatcher
// reach them: the runtime object table, the game-state holder, where the
// pointer stands in game coordinates, and what plays assets (where media lies,
// the element builders and the enabled table), the screen manager and the
// event holds, the makers of the objects a view brings along, and the timer
// hand-over where the script timers live, which their expiries cross to the
// idle turn. The application installs its own while it runs; a test installs
// what it needs.
// (1) Without an installed context every member is empty: no table, no
//     holder (so every activation fires its script event), the pointer at
//     the game area's origin, no asset players (so no asset is played),
//     no screen (so nothing is shown), no makers (so a view brings
//     nothing along) and no timer hand-over (so no script timer runs).
// (2) What the runtime and the screens need of the application comes through
//     here or through a service the application installs; nothing below the
//     application reaches it any other way.

#include <cstdint>
#include <functional>

#include "core/Rect.h"
#include "core/String.h"

class AssetPlayers;
class CaptionText;
class DisplayElement;
class EnabledTable;
class EventHolds;
class EventQueue;
class GameStateHolder;
class PhotoImaging;
class Preferences;
class KVCharView;
class KVConversation;
class KVConversationList;
class KVExplorable;
class KVNav;
class ResourceModule;
class RuntimeObject;
class RuntimeObjectTable;
class ScreenManager;
class TimerHandOver;
struct MediaSettings;

// Languages of the content, by the text of asset 69098.
enum Language : int32_t { kOtherLanguage = 0, kEnglish, kFrench, kGerman, kItalian, kSpanish, kJapanese };

// The makers of the objects a view brings along: its character views (kind
// 6, selected or not), navigation links (kind 5) and explorable areas. Each
// answers a new object or null; an empty maker makes nothing.
struct ViewPartMakers {
    std::function<RuntimeObject*(KVCharView&, bool selected)> fCharView;
    std::function<RuntimeObject*(KVNav&)> fNav;
    std::function<RuntimeObject*(KVExplorable&)> fExplorable;
};

// The makers of a conversation's objects: the conversation box (kind 7) of a
// character's list over the character's rectangle, and a topic item (kind 8)
// of a conversation, listed in the box (1) or played at once (0). Each
// answers a new object or null; an empty maker makes nothing.
struct ConversationMakers {
    std::function<RuntimeObject*(KVConversationList&, const Rect& anchor)> fBox;
    std::function<RuntimeObject*(KVConversation&, int32_t listed)> fTopicItem;
};

class RuntimeContext {
public:
    RuntimeObjectTable* fRuntimeObjects = nullptr;
    GameStateHolder* fGameStateHolder = nullptr;
    std::function<Point()> fPointerPosition;
    MediaSettings* fMediaSettings = nullptr;
    AssetPlayers* fAssetPlayers = nullptr;
    EnabledTable* fEnabledTable = nullptr;
    ScreenManager* fScreenManager = nullptr;
    EventHolds* fEventHolds = nullptr;
    ViewPartMakers fViewParts;
    ConversationMakers fConversationParts;
    // Empties the application's pending hotspot changes.
    std::function<void()> fClearHotspotChanges;
    // Drops the application's pending hotspot changes of the element, or all
    // of them for null.
    std::function<void(const DisplayElement*)> fRemoveHotspotChanges;
    TimerHandOver* fTimerHandOver = nullptr;
    // The caption text that text objects and movies cancel; none in a test
    // that does not give one.
    CaptionText* fCaptionText = nullptr;
    // The subliminal line's caption text; none in a test that does not give
    // one.
    CaptionText* fSecondCaptionText = nullptr;
    // The application's run queue, for work posted from outside a dispatch
    // (enabling an object later); none in a test that does not give one.
    EventQueue* fRunQueue = nullptr;
    // The closed caption of an asset by its id; no captions when empty.
    std::function<SafeString(int32_t assetId)> fAssetCaption;
    // The player's preferences; none in a test that does not give them.
    Preferences* fPreferences = nullptr;
    // What photos are drawn with; none in a test that does not give it.
    PhotoImaging* fPhotoImaging = nullptr;
    // How a modal loop of the game (the choice box) waits between its looks
    // at the window's messages: a scripted run plays its input there.
    // Answers false once no input will ever come. Empty: the loop waits on
    // the window system.
    std::function<bool(uint32_t milliseconds)> fModalWait;
    // The content's language, a Language; kOtherLanguage when empty.
    std::function<int32_t()> fLanguage;
    // The library the program's numbered messages come from; no message is
    // shown when empty.
    std::function<const ResourceModule&()> fStrings;

    Point PointerPosition() const { return fPointerPosition ? fPointerPosition() : Point(); }
    int32_t ContentLanguage() const { return fLanguage ? fLanguage() : kOtherLanguage; }
};

// The installed context, or an empty one; never null.
RuntimeContext& CurrentRuntimeContext();
// Installs a context (null puts the empty one back) and answers the one it
// replaces. The caller keeps ownership.
RuntimeContext* InstallRuntimeContext(RuntimeContext* context);

// Installs a context for the length of a scope and puts the previous one back.
class RuntimeContextScope {
public:
    explicit RuntimeContextScope(RuntimeContext& context) : fPrevious(InstallRuntimeContext(&context)) {}
    ~RuntimeContextScope() { InstallRuntimeContext(fPrevious); }
    RuntimeContextScope(const RuntimeContextScope&) = delete;
    RuntimeContextScope& operator=(const RuntimeContextScope&) = delete;

private:
    RuntimeContext* fPrevious;
};
