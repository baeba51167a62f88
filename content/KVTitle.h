#pragma once

#include <cstdint>

#include "content/IdListClasses.h"
#include "content/KVName.h"
#include "content/KVNode.h"
#include "content/StoredField.h"
#include "core/Date.h"
#include "core/ObjectRef.h"
#include "core/String.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"

// The root of a game's content: its nodes, its name, three free texts, a date,
// two numbers, and the trigger list the game runs at start-up. The engine
// takes the first title of the content store; start-up needs fRevision 9 or
// more.
// (1) The node list is stored only from data version 2: a title of data
//     version 1 reads with no nodes, and a file converted up from data
//     version 1 gives the list its file space (Resize).
// (2) fDate (104) is stored before fText2 (103) at every data version.
// (3) The texts join and leave the file, and commit, in the order fText1,
//     fText3, fText2, after the list.
//
// Stored record after the persistent prefix:
//   part reference  fNodes          (101)  data version 2 and later only
//   text            fText1          (102)
//   u32             fDate           (104)  Julian day
//   text            fText2          (103)
//   text            fText3          (105)
//   u32             fNameId         (106)
//   u32             fTriggerListId  (107)
//   u16             fNumber         (108)
//   u16             fRevision       (109)

class GameDatabase;

class KVTitle : public DescribedPersist<KVTitle>, public NamedObject<KVTitle> {
public:
    static constexpr int32_t kClassId = 39;
    static const RecordShape& Record();
    // The first data version that stores the node list.
    static constexpr uint32_t kNodesDataVersion = 2;

    KVTitle();
    // Named on database, or on the current one when none is given.
    KVTitle(const String& name, const String& secondText, GameDatabase* database = nullptr);
    ~KVTitle() override;

    // 0 when either format is missing; else the base's answer.
    uint32_t Resize(const CNeoFormat* before, const CNeoFormat* after) override;

    ObjectRefList<KVNode>& Nodes() { return fNodes; }

    const SafeString& GetText1() const { return fText1; }
    void SetText1(const String& text) { SetStoredField(this, fText1, text); }
    const SafeString& GetText2() const { return fText2; }
    void SetText2(const String& text) { SetStoredField(this, fText2, text); }
    const SafeString& GetText3() const { return fText3; }
    void SetText3(const String& text) { SetStoredField(this, fText3, text); }
    const Date& GetDate() const { return fDate; }
    void SetDate(const Date& date) { SetStoredField(this, fDate, date); }
    uint16_t GetNumber() const { return fNumber; }
    void SetNumber(uint16_t number) { SetStoredField(this, fNumber, number); }
    uint16_t GetRevision() const { return fRevision; }
    void SetRevision(uint16_t revision) { SetStoredField(this, fRevision, revision); }
    uint32_t GetTriggerListId() const { return fTriggerListId; }
    void SetTriggerListId(uint32_t id) { SetStoredField(this, fTriggerListId, id); }
    // Counted for the caller; null for id 0, a missing list or no database.
    ObjectRef<KVTriggerList> GetTriggerList(GameDatabase* database = nullptr) const
    {
        return FindTriggerList(fTriggerListId, database);
    }

    ObjectRefList<KVNode> fNodes;
    SafeString fText1;
    SafeString fText2;
    Date fDate;
    SafeString fText3;
    uint32_t fNameId = 0;
    uint32_t fTriggerListId = 0;
    uint16_t fNumber = 0;
    uint16_t fRevision = 0;
};
