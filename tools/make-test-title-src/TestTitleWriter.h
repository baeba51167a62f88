#pragma once

// Turns a title description into stored objects, through the record
// descriptions of the registered classes: nothing here knows any one class.
//
// (1) A description is checked whole before anything is written: every class,
//     field, value and label it names (PlanTitle). A plan that passed is
//     written without further errors of the description.
// (2) Objects are made and added in file order, each to the store its class
//     belongs in; the store assigns the ids. Fields that name objects by label
//     and ID lists are filled once every object has its id.
// (3) Numbers are refused when they don't fit the field's width and sign.
// (4) The pseudo-field fID gives an object a fixed id of its store's, which
//     must lie above every id that store has given out before it; the store
//     goes on counting after it.
// (5) A blob is hexadecimal bytes in which <label> stands for that object's
//     id as 4 bytes, high byte first; <label:le> puts them low byte first,
//     as the little-endian bodies that some records keep inside their
//     big-endian fields hold ids.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "objectdb/lists/RecordFields.h"
#include "tools/make-test-title-src/TitleDescription.h"

class CNeoObjectStore;
class CNeoPersist;

// Where an object's id goes in a field's bytes.
struct PlannedBytesLabel {
    size_t fOffset = 0;        // in fText
    size_t fObject = 0;
    bool fLowFirst = false;    // <label:le>
};

// One field of an object to be written.
struct PlannedField {
    int fLine = 0;
    size_t fField = 0;           // row of the class's record description
    FieldValue fValue;           // with 0 where a label's id goes
    int32_t fNumberLabel = -1;   // object whose id is the number, or -1
    std::vector<std::pair<size_t, size_t>> fNumbersLabels;  // (slot of fNumbers, object)
    std::vector<PlannedBytesLabel> fBytesLabels;
    bool fIsList = false;
    std::vector<size_t> fListObjects;  // ID lists: the objects, in order
};

struct PlannedObject {
    int fLine = 0;
    int32_t fClassId = 0;
    std::string fClassName;
    std::string fLabel;
    const RecordShape* fShape = nullptr;
    int32_t fFixedId = 0;        // 0: the store gives the id
    std::vector<PlannedField> fFields;
};

struct TitlePlan {
    std::string fFileName;
    std::vector<PlannedObject> fObjects;  // in file order
};

// Checks the description against the registry (classes by their registered
// names, fields by their record's names). Answers false with error
// "FILE:LINE: what" at the first fault.
bool PlanTitle(const TitleDescription& description, TitlePlan& plan, std::string& error);

// Makes the plan's objects and adds them, each to storeFor(its class id), in
// the object database whose failure frames surround the call; the stores
// hold no objects yet, and the caller commits. A fixed id may lie below the
// store's next id (a game store starts at 256) as long as no object of the
// plan in that store holds it. finish, when given, sees each object once all
// its fields are filled. Answers the ids in plan order, or false with error
// set when an ID list refuses an object or a fixed id is taken.
bool AddTitleObjects(const TitlePlan& plan, const std::function<CNeoObjectStore&(int32_t classId)>& storeFor,
                     std::vector<int32_t>& ids, std::string& error,
                     const std::function<void(CNeoPersist&)>& finish = {});
