/*
 * Carries an object through its life in a database file: placing its record, changing, committing,
 * reverting, moving and removing it. A non-zero fMark means that the object has an extent;
 * together with the dirty state it selects the cell of ChangeStateTable that ApplyStateEvent
 * carries out, which also keeps the database's count of changed objects. AddToFile gives the
 * object its place, later changes raise events, and Commit writes the record and settles the
 * count. Subclasses add their fields to StoredLength, Read and Write behind the prefix handled
 * here. An extra reference or the busy flag keeps an object from being purged in the middle of an
 * operation.
 */
#include "objectdb/objects/Persist.h"

#include <cstring>
#include <ctime>
#include <new>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/objects/FileSpace.h"
#include "objectdb/objects/ObjectDatabase.h"
#include "objectdb/objects/PersistentMemory.h"

namespace {

using Cell = CNeoPersist::StateCell;

struct AttributeRow {
    uint32_t tag;
    const char* name;
    uint32_t type;
};

// kFlagsTag and the negated mark have no row here: GetAttribute answers them, but AttributeName
// and AttributeType do not know them.
const AttributeRow kAttributes[CNeoPersist::kAttributeCount] = {
    {CNeoPersist::kIDAttribute, "fID", kValueLong},
    {CNeoPersist::kLeafAttribute, "fLeaf", kValueBool},
    {CNeoPersist::kRootAttribute, "fRoot", kValueBool},
    {CNeoPersist::kTemporaryAttribute, "fTemporary", kValueBool},
    {CNeoPersist::kLocalAttribute, "fLocal", kValueBool},
    {CNeoPersist::kBusyAttribute, "fBusy", kValueBool},
    {CNeoPersist::kBool1Attribute, "fBool1", kValueBool},
    {CNeoPersist::kBool2Attribute, "fBool2", kValueBool},
    {CNeoPersist::kBool3Attribute, "fBool3", kValueBool},
    {CNeoPersist::kDirtyAttribute, "fDirty", kValueShor},
    {CNeoPersist::kVersionAttribute, "fVersion", kValueLong},
    {CNeoPersist::kMarkAttribute, "fMark", kValueULong},
    {CNeoPersist::kRefCntAttribute, "fRefCnt", kValueShor},
    {CNeoPersist::kParentAttribute, "fParent", kValuePtr},
};

const AttributeRow* FindAttribute(uint32_t tag) {
    for (const AttributeRow& row : kAttributes) {
        if (row.tag == tag) return &row;
    }
    return nullptr;
}

// Copies a value of the field's own type, or converts it to the wanted type.
template <typename T>
void AnswerValue(const T& field, uint32_t fieldType, uint32_t type, void* value) {
    // Equal types bypass the converter, and value must then have room for sizeof(T) bytes.
    if (type == fieldType) {
        std::memcpy(value, &field, sizeof(T));
    } else {
        ConvertValue(&field, fieldType, value, type);
    }
}

// Every class of objects is registered under its id; class 1 is abstract.
[[maybe_unused]] const bool sPersistRegistered = (RegisterPersistClass(), true);

// Holds one reference of an object for a scope.
class HeldReference {
public:
    // Purge demands a count of exactly 1, so an object that is already referenced cannot be purged
    // while this extra reference is held.
    explicit HeldReference(CNeoPersist* object) : fObject(object) { fObject->AddRef(); }
    ~HeldReference() { fObject->ReleaseRef(); }
    HeldReference(const HeldReference&) = delete;
    HeldReference& operator=(const HeldReference&) = delete;

private:
    CNeoPersist* fObject;
};

// Clears fBusy at the end of a scope unless it was set when the scope began.
class BusyScope {
public:
    // The initializer reads the flag before the body sets it, so a nested scope leaves the flag
    // for the outer one to clear.
    explicit BusyScope(CNeoPersist* object) : fObject(object), fWasBusy(object->Busy()) { fObject->SetBusy(true); }
    ~BusyScope() {
        if (!fWasBusy) fObject->SetBusy(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CNeoPersist* fObject;
    bool fWasBusy;
};

const CNeoFormat* WriteFormatOf(ObjectDatabase* database) {
    return database != nullptr ? database->GetWriteFormat() : nullptr;
}

}  // namespace

// Actions: 0 and 3 leave the count, 1 adds one, 2 subtracts one; cells with
// action 3 keep the state.
const CNeoPersist::StateCell CNeoPersist::ChangeStateTable[2][4][4] = {
    // Not stored: only the odd events take effect.
    {
        // revert      placed      modified    removed
        {Cell{3, 0}, Cell{1, 1}, Cell{3, 0}, Cell{3, 0}},  // clean
        {Cell{3, 1}, Cell{3, 1}, Cell{3, 1}, Cell{3, 1}},  // new
        {Cell{3, 2}, Cell{1, 1}, Cell{3, 2}, Cell{3, 2}},  // changed
        {Cell{3, 3}, Cell{1, 2}, Cell{3, 3}, Cell{3, 3}},  // removed
    },
    // Stored.
    {
        {Cell{0, 0}, Cell{3, 0}, Cell{1, 2}, Cell{0, 3}},  // clean
        {Cell{2, 0}, Cell{3, 1}, Cell{0, 1}, Cell{2, 3}},  // new
        {Cell{2, 0}, Cell{3, 2}, Cell{0, 2}, Cell{2, 3}},  // changed
        {Cell{3, 3}, Cell{3, 3}, Cell{3, 3}, Cell{3, 3}},  // removed
    },
};

bool VersionsStored(const CNeoFormat* format) { return format != nullptr && format->fVersionsStored; }

void RegisterPersistClass() {
    if (CNeoMetaClass::FromClassId(CNeoPersist::kClassId) != nullptr) return;
    // The registry keeps it; registering again under the id replaces it.
    (void)new (std::nothrow)
        CNeoMetaClass(CNeoPersist::kClassId, 0, "CNeoPersist", nullptr, nullptr, CNeoMetaClass::kNullTag);
}

CNeoPersist::CNeoPersist() = default;

CNeoPersist::~CNeoPersist() { fParent = nullptr; }

void* CNeoPersist::operator new(size_t size) { return AllocateMemory(size); }

// The destructor is virtual, so size is that of the object's real class and matches what operator
// new was asked for.
void CNeoPersist::operator delete(void* block, size_t size) { ReleaseMemory(block, size); }

void* CNeoPersist::AllocateMemory(size_t size) { return AllocatePersistentMemory(size); }

void CNeoPersist::ReleaseMemory(void* block, size_t size) {
    if (block != nullptr) ReleasePersistentMemory(block, size);
}

CNeoPersist* CNeoPersist::Clone() {
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(ClassId());
    // A class without a registration or without a factory leaves copy null, which FailIfNull
    // checks before CopyFrom is called.
    CNeoPersist* copy = meta != nullptr && meta->fFactory != nullptr ? meta->fFactory() : nullptr;
    CNeoFailure::FailIfNull(copy)->CopyFrom(this);
    return copy;
}

int32_t CNeoPersist::ClassId() const { return kClassId; }

ObjectDatabase* CNeoPersist::Database() {
    // Climbs the parents until one is absent or is not a persistent object; the current database
    // answers from there.
    if (CNeoPersist* holder = fParent != nullptr ? fParent->AsPersist() : nullptr) return holder->Database();
    return CurrentDatabase;
}

void CNeoPersist::WriteRecord(CNeoStream* stream) {
    BusyScope busy(this);
    Write(stream, kObjectTag);
}

int32_t CNeoPersist::StoredLength(const CNeoFormat* format) { return RecordPrefixLength(format); }

// Two bytes of flags, plus 4 for the version when the format stores versions. Read and Write make
// the same test, and the three must stay in step.
int32_t CNeoPersist::RecordPrefixLength(const CNeoFormat* format) { return VersionsStored(format) ? 6 : 2; }

uint32_t CNeoPersist::AttributeTag(int16_t& index) {
    if (index >= 0 && index < kAttributeCount) return kAttributes[index].tag;
    // Past the table the index is lowered by the table's size, so a subclass can go on with
    // attributes of its own: kAttributeCount + 2 comes back as 2.
    index = static_cast<int16_t>(index - kAttributeCount);
    return kNeoNullTag;
}

bool CNeoPersist::AttributeName(uint32_t tag, char* name, size_t size) {
    const AttributeRow* row = FindAttribute(tag);
    if (row == nullptr) return false;
    if (name != nullptr && size > 0) {
        // strncpy does not terminate a name it has to cut, hence the zero set by hand: a 4-byte
        // buffer receives "fRo" for fRoot.
        std::strncpy(name, row->name, size - 1);
        name[size - 1] = '\0';
    }
    return true;
}

uint32_t CNeoPersist::AttributeType(uint32_t tag) {
    const AttributeRow* row = FindAttribute(tag);
    return row != nullptr ? row->type : kNeoNullTag;
}

DatabaseSelect* CNeoPersist::MakeKey() {
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(ClassId());
    if (meta == nullptr || meta->fIndexCount < 1) return nullptr;
    // The key is built for the first index of the class only; without one, or without its key
    // maker, there is no key.
    CNeoMetaClass* index = CNeoMetaClass::FromClassId(meta->fIndexes[0].fIndexClass);
    if (index == nullptr || index->fKeyMaker == nullptr) return nullptr;
    return reinterpret_cast<DatabaseSelect*>(index->fKeyMaker(kKeySelector, this, 0, 0));
}

bool CNeoPersist::GetAttribute(uint32_t tag, uint32_t type, void* value) {
    switch (tag) {
        case kIDAttribute:
            // An ID asked for as unsigned is copied bit for bit instead of converted, so -1
            // answers 0xFFFFFFFF.
            AnswerValue(fID, kValueLong, type == kValueULong ? kValueLong : type, value);
            return true;
        case kVersionAttribute:
            AnswerValue(fVersion, kValueLong, type, value);
            return true;
        case kLeafAttribute:
        case kRootAttribute:
        case kTemporaryAttribute:
        case kLocalAttribute:
        case kBusyAttribute:
        case kBool1Attribute:
        case kBool2Attribute:
        case kBool3Attribute: {
            bool bit = false;
            switch (tag) {
                case kLeafAttribute: bit = Leaf(); break;
                case kRootAttribute: bit = Root(); break;
                case kTemporaryAttribute: bit = Temporary(); break;
                case kLocalAttribute: bit = Local(); break;
                case kBusyAttribute: bit = Busy(); break;
                case kBool1Attribute: bit = Bool1(); break;
                case kBool2Attribute: bit = Bool2(); break;
                default: bit = Bool3(); break;
            }
            const uint8_t byte = bit ? 1 : 0;
            AnswerValue(byte, kValueBool, type, value);
            return true;
        }
        case kDirtyAttribute:
            AnswerValue(static_cast<int16_t>(Dirty()), kValueShor, type, value);
            return true;
        case kRefCntAttribute:
            AnswerValue(static_cast<int16_t>(fRefCnt), kValueShor, type, value);
            return true;
        case kFlagsTag:
            AnswerValue(static_cast<int16_t>(StoredFlags()), kValueShor, type, value);
            return true;
        case kParentAttribute: {
            void* parent = fParent;
            AnswerValue(parent, kValuePtr, type, value);
            return true;
        }
        case kMarkAttribute:
        case kNegatedMarkAttribute: {
            // 2^32 - fMark, for descending order by position.
            const uint32_t mark = tag == kMarkAttribute ? fMark : 0u - fMark;
            if (type == kValueLong || type == kMarkType || type == kValueULong) {
                std::memcpy(value, &mark, sizeof mark);
            } else {
                // "mark" is no value type of the converter: this fails with 27502.
                ConvertValue(&mark, kMarkType, value, type);
            }
            return true;
        }
        default:
            return false;
    }
}

bool CNeoPersist::SetAttribute(uint32_t tag, uint32_t type, const void* value) {
    if (tag != kIDAttribute) return false;
    // Converted before the object leaves its indexes, so that a failing
    // conversion cannot leave it out of them.
    int32_t id = 0;
    if (type == kValueLong || type == kValueULong) {
        std::memcpy(&id, value, sizeof id);
    } else {
        uint32_t converted = 0;
        ConvertValue(value, type, &converted, kValueULong);
        id = static_cast<int32_t>(converted);
    }
    ObjectDatabase* database = Database();
    const bool indexed = database != nullptr && database->FindSlotByKeyTag(ClassId(), kIDAttribute) >= 0;
    // Removal comes before the change, while the object still carries the ID it was entered under.
    // A class without an index on the ID skips both steps.
    if (indexed) database->RemoveObject(this, 1);
    fID = id;
    if (indexed) database->AddObject(this, 1, 0);
    if (fMark != 0) ApplyStateEvent(kEventModified);
    return true;
}

bool CNeoPersist::Commit(CNeoStream* stream, bool force, bool compact, bool /*descend*/) {
    // Stops a commit that comes back to an object which is still being written.
    if (Busy()) return false;
    if (fMark == 0 || (Dirty() == kClean && !force)) {
        SetDirty(kClean);
        return false;
    }
    ObjectDatabase* database = CurrentDatabase;
    bool moved = false;
    if (compact && database != nullptr) {
        const int32_t length = StoredLength(database->GetWriteFormat());
        database->Flush(false);
        // With fMark as the limit only a lower position is accepted, so compacting moves records
        // toward the start of the file.
        const uint32_t position = FindFreeSpace(length, fMark, false);
        if (position != 0) {
            HeldReference hold(this);
            // Tested again because the flush and the search have run since the first test. If the
            // object has lost its place meanwhile, the extent just taken is queued to be freed.
            if (fMark != 0) {
                MoveTo(position);
            } else {
                DeferFileSpaceFree(database, position, length);
            }
            moved = true;
        }
        if (moved && fMark == 0) {
            SetDirty(kClean);
            return true;
        }
    }
    BusyScope busy(this);
    // Read after the move on purpose: MoveTo turns a clean object into a changed one and raises
    // the count by 1, which the -1 below takes back.
    const uint8_t state = Dirty();
    if (force || state != kClean || moved) {
        const int32_t mode = database != nullptr ? database->VersionMode() : 0;
        if (mode == -2) {
            // Clears the low 4 bits of the time: 1000 gives 992. If the version already lies
            // between 992 and 1007, 993 is used.
            auto now = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)) & ~0xFu);
            if (now == (fVersion & ~0xF)) ++now;
            fVersion = now;
        } else if (mode == -1) {
            ++fVersion;
        } else if (mode != 0) {
            // Any mode other than 0, -1 and -2 is itself the version to store; mode 0 keeps the
            // present one.
            fVersion = mode;
        }
        // A record that DeferRecord accepts is not written here, yet the count and the state are
        // settled at once in both cases.
        if (database == nullptr || !database->DeferRecord(this, stream)) Write(stream, kObjectTag);
        if (state != kClean && database != nullptr) database->AdjustChangedCount(-1);
        SetDirty(kClean);
    }
    return moved;
}

void CNeoPersist::Read(CNeoStream* stream, uint32_t /*tag*/) {
    // StoredLength is virtual, so the record opened here spans the subclass's fields as well as
    // the prefix. A negative length is passed as 0.
    const int32_t length = StoredLength(stream->GetReadFormat());
    stream->BeginReadRecord(this, static_cast<uint32_t>(length > 0 ? length : 0), kNeoNullTag);
    stream->ReadBits(fStoredFlags, 2, kFlagsTag);
    if (VersionsStored(stream->GetReadFormat())) fVersion = static_cast<int32_t>(stream->ReadULong(kVersionTag));
    SetBusy(false);
    SetDirty(kClean);
    fRefCnt = 1;
}

void CNeoPersist::Write(CNeoStream* stream, uint32_t /*tag*/) {
    stream->BeginWriteObject(this, kNeoNullTag);
    stream->WriteBits(fStoredFlags, 2, kFlagsTag);
    if (VersionsStored(stream->GetWriteFormat())) stream->WriteULong(static_cast<uint32_t>(fVersion), kVersionTag);
}

int32_t CNeoPersist::Apply(CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data) {
    // Without a function the answer is 0, the same as from a function that returns 0.
    return function != nullptr ? function(this, a, b, data) : 0;
}

void CNeoPersist::ReleaseEntry(int16_t /*index*/) {}

bool CNeoPersist::ReplaceChild(CNeoPersist* /*old*/, CNeoPersist* /*replacement*/) { return false; }

void CNeoPersist::AddToFile() {
    const int32_t length = StoredLength(WriteFormatOf(CurrentDatabase));
    // A failure of the allocation itself goes straight to the caller.
    const uint32_t position = AllocateFileSpace(length);
    CNeoFailure::Guard(
        [&] {
            // Must come before fMark is set: the placed event acts only in the not-stored plane,
            // where a clean object becomes new and the count rises by 1.
            ApplyStateEvent(kEventPlaced);
            fMark = position;
            // An object that already has an ID keeps it; only 0 asks the database for a new one.
            if (fID == 0 && CurrentDatabase != nullptr) fID = CurrentDatabase->NewIDs(1);
        },
        [&] {
            if (position != 0) FreeFileSpace(position, length);
            fMark = 0;
        });
}

void CNeoPersist::PartHook(CNeoApplyFunction /*function*/, uint32_t /*keyTag*/, void* /*data*/) {}

void CNeoPersist::MoveTo(uint32_t position) {
    if (fMark == 0) return;
    const uint32_t old = fMark;
    // The new mark is in place before the old extent is given back, so whatever the free sets off
    // sees the object at its new position. Position 0 just takes the extent away, without an
    // event.
    fMark = position;
    if (position != 0) ApplyStateEvent(kEventModified);
    FreeFileSpace(old, StoredLength(WriteFormatOf(CurrentDatabase)));
}

void CNeoPersist::RemoveFromFile() {
    BusyScope busy(this);
    FreeFileSpace(fMark, StoredLength(WriteFormatOf(Database())));
    // Needs fMark still set, because the mark selects the stored plane. There a new or changed
    // object lowers the count by 1 and a clean one leaves it alone.
    ApplyStateEvent(kEventRemoved);
    fMark = 0;
}

bool CNeoPersist::Revert() {
    // Saved because the event below turns a stored new object clean, and the new case has to be
    // told apart afterwards.
    const uint8_t old = Dirty();
    if (fMark != 0) ApplyStateEvent(kEventRevert);
    if (fMark != 0 && fRefCnt > 1) {
        // A new object drops its mark instead of being read again; the other states take their
        // values back from the record.
        if (old == kNew) {
            fMark = 0;
        } else {
            ObjectDatabase* database = Database();
            CNeoStream* stream = database != nullptr ? database->GetStream() : nullptr;
            if (stream != nullptr) {
                // Read sets the reference count to 1, which would lose the other holders, so the
                // count is carried across the call.
                const uint16_t count = fRefCnt;
                Read(stream, kObjectTag);
                fRefCnt = count;
            }
        }
    } else {
        if (old == kNew) fMark = 0;
        if (Dirty() != kClean) {
            SetDirty(kClean);
            if (CurrentDatabase != nullptr) CurrentDatabase->AdjustChangedCount(-1);
        }
    }
    return fMark != 0 && fRefCnt > 1;
}

void CNeoPersist::SetID(int32_t id) {
    // Without a mark the ID is simply stored. A stored object leaves the database's indexes under
    // the old ID and enters them again under the new one.
    ObjectDatabase* database = fMark != 0 ? Database() : nullptr;
    if (database == nullptr) {
        fID = id;
        return;
    }
    database->RemoveObject(this, 1);
    fID = id;
    database->AddObject(this, 1, 0);
}

void CNeoPersist::CopyFrom(CNeoPersist* other) {
    if (other == nullptr || other == this) return;
    SetRoot(other->Root());
    SetLeaf(other->Leaf());
    // Set directly in the flag byte, since SetTemporary would also raise a modified event on a
    // stored object.
    SetBit(fStoredFlags[0], kTemporaryBit, other->Temporary());
    SetBool1(other->Bool1());
    SetBool2(other->Bool2());
    SetBool3(other->Bool3());
    SetID(other->fID);
    if (other->fVersion != fVersion && fMark != 0) ApplyStateEvent(kEventModified);
}

uint32_t CNeoPersist::Resize(const CNeoFormat* oldFormat, const CNeoFormat* newFormat) {
    HeldReference hold(this);
    const int32_t oldLength = StoredLength(oldFormat);
    const int32_t newLength = StoredLength(newFormat);
    if (fMark == 0) return 0;
    // Compares the rounded lengths, as extents come in units of 8 bytes: 26 and 30 both need 32,
    // so the record stays where it is, while 30 and 34 need 32 and 40, so it moves. The answer is
    // the new mark, or 0 when the record did not move.
    if (RoundFileSpaceLength(oldLength) == RoundFileSpaceLength(newLength)) {
        // The record still fits its space, but its bytes follow the old
        // layout: it must be written again in the new one.
        if (oldLength != newLength) ApplyStateEvent(kEventModified);
        return 0;
    }
    FreeFileSpace(fMark, oldLength);
    fMark = AllocateFileSpace(newLength);
    if (fMark != 0) ApplyStateEvent(kEventModified);
    return fMark;
}

// Only asks, and also accepts a count of 0; Purge insists on exactly 1, the reference it is about
// to release.
bool CNeoPersist::CanPurge(int32_t /*amount*/) { return Dirty() == kClean && !Busy() && fRefCnt < 2; }

bool CNeoPersist::Purge(int32_t& amount) {
    if (Dirty() != kClean || Busy() || fRefCnt != 1) return false;
    // Ends the pass once enough memory is free: with 1000 in use at its start and 300 wanted,
    // amount becomes 0 when 700 or less is in use. This object is not yet released at that point.
    // The 64-bit type keeps the subtraction from overflowing.
    if (int64_t{PersistentInUseAtPassStart} - amount >= PersistentMemoryInUse) amount = 0;
    // Gives up the last reference, so nothing may touch the object after this call.
    ReleaseRef();
    return true;
}

uint32_t StateEventCount = 0;

void CNeoPersist::ApplyStateEvent(int event) {
    ++StateEventCount;
    if (event < kEventRevert || event > kEventRemoved) return;
    const int plane = fMark != 0 ? kPlaneStored : kPlaneNotStored;
    // Without an extent the even events, revert and modified, change nothing, so an object can be
    // filled in freely before AddToFile.
    if (plane == kPlaneNotStored && (event & 1) == 0) return;
    // For example, a stored clean object that is modified meets cell {1, 2}: the count rises by 1
    // and the state becomes changed. A second modification meets {0, 2} and leaves both as they
    // are, so an object is not counted twice.
    const StateCell& cell = ChangeStateTable[plane][Dirty()][event];
    ObjectDatabase* database = nullptr;
    // The database is looked up only when the count changes; without one the state still moves on.
    if (cell.fAction == kCountAdd || cell.fAction == kCountSubtract) database = Database();
    if (database != nullptr) database->AdjustChangedCount(cell.fAction == kCountAdd ? 1 : -1);
    if (cell.fAction != kCountKeepState) SetDirty(cell.fState);
}

void CNeoPersist::SetTemporary(bool flag) {
    // Setting the value it already has must not mark the object changed, hence the early return.
    if (flag == Temporary()) return;
    SetBit(fStoredFlags[0], kTemporaryBit, flag);
    if (fMark != 0) ApplyStateEvent(kEventModified);
}
