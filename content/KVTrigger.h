#pragma once

#include <cstdint>

#include "collections/InlineArray.h"
#include "content/EventArgs.h"
#include "content/KVAction.h"
#include "core/String.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"

// A script event bound to the action list that runs when it fires, the list
// that gathers an object's triggers and the list of actions a trigger runs.
//
// KVTrigger record after the persistent prefix, big-endian:
//   0  u32  fActionListId  (tag 101)  the KVActionList to run; 0 none
//   4  u8   fEventType     (tag 102)  the event type, 0..11
// Only these two fields are stored: what a firing gives the trigger (event
// arguments, locals) belongs to the loaded object alone, and a trigger read
// back starts with no event arguments.
//
// (1) The locals always count all their slots (8, 12 and 4): a run reads any
//     of them at any time.
// (2) A local index outside its array reads 0 and writes nothing.
class GameDatabase;
class KVActionList;

// A trigger's scratch array: its values sort and compare as the signed
// numbers they are (the library's default takes them unsigned, which would
// put a negative local after every positive one).
template <class T, uint32_t N>
class SignedLocalArray : public InlineArray<T, N> {
public:
    bool ElementsEqual(const T* a, const T* b) const override { return *a == *b; }
    bool ElementGreater(const T* a, const T* b) const override { return *a > *b; }
};

class KVTrigger : public DescribedPersist<KVTrigger> {
public:
    static constexpr int32_t kClassId = 81;
    static const RecordShape& Record();

    // The event types a trigger can name; a runtime object keeps one list of
    // installed triggers for each.
    enum EventType : uint8_t {
        kMouseClick = 0,
        kMouseDoubleClick = 1,
        kMouseMove = 2,
        kKeyPress = 3,
        kRollInto = 4,
        kRollOutOf = 5,
        kDrop = 6,
        kTimerExpiration = 7,
        kObjectActivation = 8,
        kObjectDeactivation = 9,
        kWindowActivate = 10,
        kWindowDeactivate = 11,
    };
    static constexpr uint8_t kEventTypeCount = 12;

    static constexpr uint32_t kIntegerLocalCount = 8;
    static constexpr uint32_t kBooleanLocalCount = 12;
    static constexpr uint32_t kCharacterLocalCount = 4;

    // Action list 0, event type 0, every local 0.
    KVTrigger();

    uint8_t GetEventType() const { return fEventType; }
    void SetEventType(uint8_t type);
    SafeString GetEventTypeName() const;
    int32_t GetActionListId() const { return fActionListId; }
    void SetActionListId(int32_t id);
    // The action list, from database (null: the current one); null when
    // there is none.
    ObjectRef<KVActionList> GetActionList(GameDatabase* database = nullptr) const;
    // The list's first action; the list's position is as it was afterwards.
    ObjectRef<KVAction> GetFirstAction(GameDatabase* database = nullptr) const;

    // The arguments of the event being handled, copied in as the trigger
    // fires; its actions read them in place.
    void SetEventArgs(const EventArgs& args) { fEventArgs = args; }
    EventArgs& GetEventArgs() { return fEventArgs; }
    const EventArgs& GetEventArgs() const { return fEventArgs; }

    // Every local becomes 0, as each firing begins.
    void ResetLocals();
    int32_t GetIntegerLocal(uint32_t index);
    int32_t GetBooleanLocal(uint32_t index);
    // The character, sign-extended.
    int32_t GetCharacterLocal(uint32_t index);
    void SetIntegerLocal(uint32_t index, int32_t value);
    // 1 for any value but 0.
    void SetBooleanLocal(uint32_t index, int32_t value);
    // The value's low byte.
    void SetCharacterLocal(uint32_t index, int32_t value);

    // Equal when both name the same action list for the same event type.
    bool operator==(const KVTrigger& other) const;

    SignedLocalArray<int32_t, kIntegerLocalCount> fIntegerLocals;
    SignedLocalArray<int32_t, kBooleanLocalCount> fBooleanLocals;
    SignedLocalArray<int8_t, kCharacterLocalCount> fCharacterLocals;
    EventArgs fEventArgs;
    int32_t fActionListId = 0;
    uint8_t fEventType = kMouseClick;
};

// The name of an event type; "" from 12 on.
SafeString EventTypeName(uint32_t type);

// The triggers of one content object, one per event type it reacts to, in the
// order they are installed. Record: the list's part reference (tag 101).
class KVTriggerList : public DescribedPersist<KVTriggerList> {
public:
    static constexpr int32_t kClassId = 82;
    static const RecordShape& Record();

    KVTriggerList() : fItems(this) {}

    ObjectRefList<KVTrigger>& Items() { return fItems; }

    ObjectRefList<KVTrigger> fItems;
};

// The actions a trigger runs, in the order they run (the same action may be
// listed twice, and then runs twice). Record: the list's part reference
// (tag 101).
class KVActionList : public DescribedPersist<KVActionList> {
public:
    static constexpr int32_t kClassId = 66;
    static const RecordShape& Record();

    KVActionList() : fItems(this) {}

    ObjectRefList<KVAction>& Items() { return fItems; }

    ObjectRefList<KVAction> fItems;
};
