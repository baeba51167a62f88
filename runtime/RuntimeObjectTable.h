#pragma once

// The table of every live runtime object, one list per kind code, with the
// object that has the keyboard focus, the object that took the last press
// and whether the game is suspended behind a modal screen.
// (1) The lists do not own their objects: the dispatcher removes an object
//     from its list and then destroys it.
// (2) Objects stand in their list in the order they were added.
// (3) Walks that post events go over a copy of a list, so objects added or
//     removed while the events are handled do not disturb them.

#include <cstdint>
#include <vector>

#include "collections/List.h"
#include "core/Rect.h"
#include "runtime/RuntimeKinds.h"

class CNeoPersist;
class ConversationBoxAreas;
class EventQueue;
class RuntimeObject;

class RuntimeObjectTable {
public:
    using ObjectList = List<RuntimeObject*>;

    RuntimeObjectTable() = default;
    RuntimeObjectTable(const RuntimeObjectTable&) = delete;
    RuntimeObjectTable& operator=(const RuntimeObjectTable&) = delete;
    ~RuntimeObjectTable() = default;

    // The list of a kind code from 0 to 38; null, as a caller bug, for others.
    ObjectList* KindList(int32_t kind);
    // The first object of a kind, or null.
    RuntimeObject* FirstOfKind(int32_t kind);
    // Whether any object of the kind (0 to 38, as KindList takes it) is live.
    bool HasKind(int32_t kind) { return FirstOfKind(kind) != nullptr; }
    // A copy of a kind's list, for walks that post.
    std::vector<RuntimeObject*> Snapshot(int32_t kind);

    ObjectList* GetKind5List() { return KindList(5); }
    ObjectList* GetKind6List() { return KindList(6); }
    ObjectList* GetKind8List() { return KindList(8); }
    ObjectList* GetKind9List() { return KindList(9); }
    ObjectList* GetKind12List() { return KindList(12); }
    ObjectList* ListOfKind14() { return KindList(14); }
    ObjectList* GetKind15List() { return KindList(15); }
    ObjectList* GetKind18List() { return KindList(18); }
    ObjectList* GetKind20List() { return KindList(20); }
    ObjectList* GetKind23List() { return KindList(23); }
    ObjectList* GetKind27List() { return KindList(27); }
    ObjectList* GetKind28List() { return KindList(28); }
    ObjectList* GetKind29List() { return KindList(29); }
    ObjectList* GetKind30List() { return KindList(30); }
    ObjectList* ItemList() { return KindList(31); }
    ObjectList* GetKind33List() { return KindList(33); }
    ObjectList* GetKind35List() { return KindList(35); }
    ObjectList* GetKind37List() { return KindList(37); }
    RuntimeObject* FirstOfKind3() { return FirstOfKind(3); }
    RuntimeObject* FirstOfKind4() { return FirstOfKind(4); }
    RuntimeObject* FirstOfKind7() { return FirstOfKind(7); }
    RuntimeObject* FirstOfKind10() { return FirstOfKind(10); }
    RuntimeObject* FirstOfKind11() { return FirstOfKind(11); }
    RuntimeObject* FirstOfKind13() { return FirstOfKind(13); }
    RuntimeObject* FirstOfKind17() { return FirstOfKind(17); }
    RuntimeObject* FirstOfKind19() { return FirstOfKind(19); }
    RuntimeObject* FirstOfKind24() { return FirstOfKind(24); }
    RuntimeObject* FirstOfKind25() { return FirstOfKind(25); }
    RuntimeObject* FirstOfKind26() { return FirstOfKind(26); }
    RuntimeObject* FirstOfKind32() { return FirstOfKind(32); }
    RuntimeObject* FirstOfKind38() { return FirstOfKind(38); }

    // Appends the object to its kind's list.
    void Add(RuntimeObject* object);
    // Takes the object out of its kind's list.
    void Remove(RuntimeObject* object);
    // Whether the object stands in any list.
    bool Contains(const RuntimeObject* object);
    // Whether the object stands in the list of the kind.
    bool ContainsInKind(const RuntimeObject* object, int32_t kind);

    // The hit mode of the first rectangle object, 8 without one.
    int32_t PanelMode();
    RuntimeObject* FindAssetPlayerById(int32_t id);
    RuntimeObject* FindAssetPlayerFor(const CNeoPersist* object);
    RuntimeObject* FindInterfaceItemById(int32_t id);
    // The shared media object of the object's id; an object of id 0, which
    // is made on the spot and never stored (a text shown in an item), shares
    // only its own.
    RuntimeObject* FindKind28ByDefinition(const CNeoPersist* object);
    RuntimeObject* FindCursorObject(const CNeoPersist* object);
    // The first cursor object without a definition (or with object id 0).
    RuntimeObject* DefaultPointerObject();
    // Whether a live asset sequence plays on behalf of the object.
    bool HasAssetSequence(const RuntimeObject* object);
    // For a triggered requester: ends every object of the kind with the id
    // that no asset sequence plays for, telling it first when it shows a state.
    void DeactivateAllById(const RuntimeObject* requester, int32_t kind, int32_t id, EventQueue& queue);
    // Shows or hides the items of the interface kinds in the grey of the layout.
    // While the inventory items stay in view ('V'), only a pointer inside the
    // inventory bar takes the inventory items away.
    void SetItemsShown(bool flag, EventQueue& queue);

    // The object under a game point for an event of the kind, or null.
    RuntimeObject* HitTest(const Point& point, int32_t eventKind);
    // What the hit test asks about the conversation box; none by default.
    void SetConversationBoxAreas(ConversationBoxAreas* areas) { fBoxAreas = areas; }

    void SetFocusObject(RuntimeObject* object) { fFocusObject = object; }
    RuntimeObject* FocusObject() const { return fFocusObject; }
    void SetPressedObject(RuntimeObject* object) { fPressedObject = object; }
    RuntimeObject* PressedObject() const { return fPressedObject; }
    bool IsSuspended() const { return fSuspended != 0; }
    // Enters (nonzero) or leaves (0) the suspended state.
    void SetSuspended(int32_t flag, EventQueue& queue);

private:
    RuntimeObject* DialogCandidate(const Point& point, int32_t eventKind);
    RuntimeObject* GroupCandidate(const Point& point, bool fixedKey);

    ObjectList fKindLists[kRuntimeKindCount];
    RuntimeObject* fFocusObject = nullptr;
    RuntimeObject* fPressedObject = nullptr;
    int32_t fSuspended = 0;
    ConversationBoxAreas* fBoxAreas = nullptr;
};

// Takes every live object of the kind off the screen and ends it: for each,
// a command event with 0 when it has a screen state, a hide event when it was
// shown before its activation (the deactivation alone would leave it shown),
// then a deactivation event.
void RefreshItemList(RuntimeObjectTable& table, int32_t kind, EventQueue& queue);
// Lays the shown objects of the kind out again: each object with a screen
// state gets a command event with 0, then one with 1.
void RelayoutKind(RuntimeObjectTable& table, int32_t kind, EventQueue& queue);

// Pauses (1) or resumes (0) the script timers, the typing of the caption
// texts and every live object.
void SuspendRuntimeObjects(RuntimeObjectTable& table, int32_t flag, EventQueue& queue);
