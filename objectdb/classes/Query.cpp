/*
 * Runs a stored search for the objects of one class and keeps what it finds in up to four part
 * lists. Run empties the parts, finds the target database through fLocation and has FindObject
 * pass each hit to CollectFound, which adds it to the parts in use. Those are the first fPartCount
 * entries of fParts. fOwnsSelect tells whether fSelect is deleted with the query or belongs to
 * someone else. SetSelect and CopyFrom change the select through ReplaceSelect, which may move the
 * file record; a later Commit then answers that the record moved.
 */
#include "objectdb/classes/Query.h"

#include <memory>

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/classes/Location.h"
#include "objectdb/classes/PartCursor.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/FileSpace.h"
#include "objectdb/objects/PersistentMemory.h"

namespace {

// The bool only gives the registration call a place to run during static initialisation.
[[maybe_unused]] const bool sQueryRegistered = [] {
    RegisterQueryClass();
    return true;
}();

CNeoPersist* NewQuery() { return new CNeoQuery(CNeoPersist::kClassId, true, nullptr, true); }


// These fields are common to the select classes, so they are copied in one place after the
// class-specific part of the copy has been built.
void CopySelectHeader(const DatabaseSelect& from, DatabaseSelect& to) {
    to.fKind = from.fKind;
    to.fMatchMask = from.fMatchMask;
    to.fFlags = from.fFlags;
}

// A select of its own with the same stored form and comparisons as select,
// owned by the caller; null for a class this system does not know.
DatabaseSelect* CopySelect(DatabaseSelect* select) {
    // Null means either that there was nothing to copy or that the class is unknown; a caller that
    // cares has to look at the original as well.
    if (select == nullptr) return nullptr;
    std::unique_ptr<DatabaseSelect> copy;
    if (auto* id = dynamic_cast<CNeoIDSelect*>(select)) {
        auto* made = new CNeoIDSelect(id->fValue);
        made->fValue = id->fValue;
        copy.reset(made);
    } else if (auto* value = dynamic_cast<CNeoLongSelect*>(select)) {
        copy.reset(new CNeoLongSelect(value->fKind, value->fValue));
    } else if (auto* unsignedValue = dynamic_cast<CNeoULongSelect*>(select)) {
        copy.reset(new CNeoULongSelect(unsignedValue->fKind, unsignedValue->fValue));
    } else if (auto* classSelect = dynamic_cast<CNeoClassSelect*>(select)) {
        copy.reset(new CNeoClassSelect(classSelect->fClassId, classSelect->fSubclasses != 0));
    } else if (auto* objectSelect = dynamic_cast<CNeoObjectSelect*>(select)) {
        copy.reset(new CNeoObjectSelect(objectSelect->Object()));
    } else if (auto* composite = dynamic_cast<CNeoCompositeSelect*>(select)) {
        std::unique_ptr<CNeoCompositeSelect> made;
        if (dynamic_cast<CNeoOrSelect*>(select) != nullptr) {
            made = std::make_unique<CNeoOrSelect>();
        } else if (dynamic_cast<CNeoAndSelect*>(select) != nullptr) {
            auto and_ = std::make_unique<CNeoAndSelect>();
            and_->fLeadingCount = static_cast<CNeoAndSelect*>(select)->fLeadingCount;
            made = std::move(and_);
        } else {
            return nullptr;
        }
        // Parts are copied recursively, so one part of an unknown class, at whatever depth, makes
        // the whole copy null. The unique_ptrs then delete what was built so far.
        for (int16_t i = 0; i < composite->Count(); ++i) {
            std::unique_ptr<DatabaseSelect> part(CopySelect(composite->PartAt(i)));
            if (part == nullptr) return nullptr;
            // The composite owns the part only once AddPart has answered true; until then the
            // unique_ptr still deletes it.
            if (made->AddPart(part.get())) part.release();
        }
        copy = std::move(made);
    } else {
        return nullptr;
    }
    // This comes last so that the original's kind, mask and flags replace whatever the
    // constructors and AddPart left in the copy.
    CopySelectHeader(*select, *copy);
    return copy.release();
}

// Searches hand every object found to the query's parts.
struct RunContext {
    CNeoQuery* fQuery;
    ObjectDatabase* fTarget;
};

// Position -1 means that the node passed in is itself the found object; any other position is an
// entry of that leaf. Every path answers null, so a hit is never handed back as the search's
// answer.
CNeoPersist* CollectFound(CNeoIndexNode* leaf, int16_t position, int32_t /*argument*/, void* data) {
    auto* context = static_cast<RunContext*>(data);
    SavedValue<ObjectDatabase*> indexDatabase(&CurrentIndexDatabase, context->fTarget);
    CNeoPersist* object = position == -1 ? static_cast<CNeoPersist*>(leaf) : leaf->ObjectAt(position);
    if (object == nullptr) return nullptr;
    // The reference keeps the object alive while it is added to one part after another.
    ObjectRef<CNeoPersist> hold(object);
    CNeoQuery* query = context->fQuery;
    for (uint16_t i = 0; i < query->fPartCount; ++i) query->fParts[i].AddObject(object);
    return nullptr;
}

}  // namespace

void RegisterQueryClass() {
    new CNeoMetaClass(CNeoQuery::kClassId, CNeoPersist::kClassId, "CNeoQuery", &NewQuery, nullptr, kNeoNullTag);
}

// All four parts get the class, even though none is in use yet: QueriedClass reads part 0, and
// AddPart doesn't set a class. fOwnsSelect is set in the initialiser list because ReplaceSelect
// returns early for a null select and would leave the field without a value.
CNeoQuery::CNeoQuery(int32_t classId, bool deep, DatabaseSelect* select, bool ownsSelect)
    : fDeep(deep ? 1 : 0),
      fOwnsSelect(ownsSelect ? 1 : 0),
      fParts{CNeoPartRef(this, CNeoPartRef::kDefaultListClass, kNeoNullTag, classId),
             CNeoPartRef(this, CNeoPartRef::kDefaultListClass, kNeoNullTag, classId),
             CNeoPartRef(this, CNeoPartRef::kDefaultListClass, kNeoNullTag, classId),
             CNeoPartRef(this, CNeoPartRef::kDefaultListClass, kNeoNullTag, classId)} {
    fLocation.fHolder = this;
    SetSelect(select, ownsSelect);
}

CNeoQuery::~CNeoQuery() {
    if (fOwnsSelect != 0) delete fSelect;
    fSelect = nullptr;
    fLocation.fObject.Reset();
}

// Room is counted for all four parts whatever fPartCount is, so adding or removing a part never
// changes the record's length. Only the select and the format do. Without a select, the 4 bytes
// are for the null tag that Write stores in its place.
int32_t CNeoQuery::StoredLength(const CNeoFormat* format) {
    format = FormatOrCurrent(format);
    int32_t length = CNeoPersist::StoredLength(format) + kMaxParts * CNeoPartRef::StoredLength(format) + 5;
    // The select's written form, which is longer than its StoredSize: a
    // record reserved by StoredSize would overrun into the next one.
    length += fSelect != nullptr ? fSelect->WrittenSize() : 4;
    if (format->fFormatVersion > 0x500) length += format->fIDSize;
    return length;
}

bool CNeoQuery::Commit(CNeoStream* stream, bool force, bool compact, bool descend) {
    bool wrote = false;
    // Commit stands to the left of || so that it runs for every part; the other way round, the
    // first part that wrote would keep the later ones from being committed. The parts go before
    // the query because its record holds their root marks.
    for (uint16_t i = 0; i < fPartCount; ++i) wrote = fParts[i].Commit(stream, force, compact, descend) || wrote;
    const bool moved = CNeoPersist::Commit(stream, force, compact, descend);
    // The move is reported once, and only when the query is clean after the base commit. While it
    // is still dirty the flag stays set for a later commit.
    const bool relocated = fRelocated && Dirty() == kClean;
    if (relocated) fRelocated = false;
    return moved || wrote || relocated;
}

void CNeoQuery::Read(CNeoStream* stream, uint32_t tag) {
    const CNeoFormat* format = FormatOrCurrent(stream != nullptr ? stream->Format() : nullptr);
    // The base class reads straight into these fields, so they are saved here and put back by the
    // catch block if a later step fails.
    const uint8_t storedFlags[2] = {fStoredFlags[0], fStoredFlags[1]};
    const int32_t version = fVersion;
    const uint32_t state = fStateWord;
    const uint8_t stateFlags = fStateFlags;
    const uint16_t refCnt = fRefCnt;
    // Everything is read into temporaries first, so that a record that can't
    // be read leaves the query as it was.
    CNeoPartRef read[kMaxParts] = {CNeoPartRef(this), CNeoPartRef(this), CNeoPartRef(this), CNeoPartRef(this)};
    std::unique_ptr<DatabaseSelect> select;
    uint16_t count = 0;
    bool deep = false;
    int32_t locationID = 0;
    try {
        CNeoPersist::Read(stream, tag);
        count = stream->ReadUShort(kPartCountTag);
        // This has to precede the loop below, since read has only kMaxParts entries and the count
        // comes from the file.
        if (count > kMaxParts) CNeoFailure::FailBadData();
        deep = stream->ReadBoolean(kDeepTag);
        if (format->fFormatVersion > 0x500) locationID = stream->ReadInteger(kLocationTag);
        for (uint16_t i = 0; i < count; ++i) read[i].Read(stream);
        const uint32_t selectTag = stream->ReadULong(kSelectTag);
        if (selectTag != kNeoNullTag) {
            // The tag just read is also the first word of the select's stored form. The mark goes
            // back over its 4 bytes so that ReadSelect sees the form from its start.
            stream->SetMark(stream->fMark - 4);
            std::unique_ptr<StreamSelect> made(stream->ReadSelect(kSelectTag));
            auto* database = dynamic_cast<DatabaseSelect*>(made.get());
            if (database == nullptr) CNeoFailure::FailBadData();
            // Ownership passes on only after the class check, so a select of the wrong class is
            // still deleted by made when the read fails.
            made.release();
            select.reset(database);
        }
    } catch (...) {
        fStoredFlags[0] = storedFlags[0];
        fStoredFlags[1] = storedFlags[1];
        fVersion = version;
        fStateWord = state;
        fStateFlags = stateFlags;
        fRefCnt = refCnt;
        throw;
    }

    // The queried class is stored only inside the parts. A record with no parts doesn't name one,
    // and the query then keeps the class it already had.
    const int32_t queried = count > 0 ? read[0].fElementClass : fParts[0].fElementClass;
    // From here on the query itself changes. With a count of 2, parts 0 and 1 take the values
    // read, while 2 and 3 go back to the default list class with zero count and mark, and take
    // their element class from the first part read.
    for (int16_t i = 0; i < kMaxParts; ++i) {
        CNeoPartRef& part = fParts[i];
        part.Forget();
        const bool used = i < count;
        part.fCount = used ? read[i].fCount : 0;
        part.fRootMark = used ? read[i].fRootMark : 0;
        part.fListClass = used ? read[i].fListClass : CNeoPartRef::kDefaultListClass;
        part.fKeyTag = used ? read[i].fKeyTag : NeoCode("ID  ");
        part.fElementClass = used ? read[i].fElementClass : queried;
        part.fFlags = used ? read[i].fFlags : 0;
        part.fLocation.fID = used ? read[i].fLocation.fID : 0;
    }
    fPartCount = count;
    fDeep = deep ? 1 : 0;
    fLocation.fObject.Reset();
    fLocation.fID = locationID;
    // The old select is deleted only now that the whole record has been read. The new one was made
    // for this query, so it is owned from here on whatever the old flag said.
    if (fOwnsSelect != 0) delete fSelect;
    fSelect = select.release();
    fOwnsSelect = 1;
}

void CNeoQuery::Write(CNeoStream* stream, uint32_t tag) {
    const CNeoFormat* format = FormatOrCurrent(stream != nullptr ? stream->Format() : nullptr);
    // The loaded location can have a different ID from the one noted here; the record must name
    // the current one. The fields that follow must keep the order in which Read takes them.
    if (!fLocation.fObject.IsNull() && fLocation.fObject->fID != fLocation.fID) fLocation.SyncID();
    CNeoPersist::Write(stream, tag);
    stream->WriteUShort(fPartCount, kPartCountTag);
    stream->WriteBoolean(fDeep != 0, kDeepTag);
    if (format->fFormatVersion > 0x500) stream->WriteInteger(fLocation.fID, kLocationTag);
    for (uint16_t i = 0; i < fPartCount; ++i) fParts[i].Write(stream);
    if (fSelect != nullptr) {
        fSelect->WriteSelect(stream);
    } else {
        stream->WriteULong(kNeoNullTag, kSelectTag);
    }
}

// The first part that answers non-zero ends the walk, and the base class is then not reached. Only
// the low 16 bits of b decide the flag given to the parts: 0x10000 passes false, 0x10001 true.
int32_t CNeoQuery::Apply(CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data) {
    for (uint16_t i = 0; i < fPartCount; ++i) {
        if (int32_t answer = fParts[i].Apply(function, data, (b & 0xFFFFu) != 0, b); answer != 0) return answer;
    }
    return CNeoPersist::Apply(function, a, b, data);
}

bool CNeoQuery::ReplaceChild(CNeoPersist* old, CNeoPersist* replacement) {
    for (uint16_t i = 0; i < fPartCount; ++i) {
        if (fParts[i].ReplaceChild(old, replacement)) return true;
    }
    return CNeoPersist::ReplaceChild(old, replacement);
}

void CNeoQuery::ClearLocation() {
    fLocation.Drop();
    // Drop lets go of the loaded object but not the ID. The query is marked modified only if an ID
    // was really held, so clearing an empty location doesn't cause a write.
    if (fLocation.fID != 0) {
        fLocation.fID = 0;
        ApplyStateEvent(kEventModified);
    }
}

// A location's ID means something only in the database that holds it, so the query keeps the
// counterpart that LocationIn gives for its own database. A location that leads back to that
// database is kept as none, which TargetDatabase reads as the query's own.
void CNeoQuery::KeepLocation(CNeoContainerLocation* location) {
    ObjectDatabase* own = Database();
    if (location == nullptr || location->TargetDatabase() == own) {
        ClearLocation();
        return;
    }
    CurrentDatabaseScope scope(own);
    ObjectRef<CNeoLocation> kept(location->LocationIn(own), kAdoptRef);
    auto* container = dynamic_cast<CNeoContainerLocation*>(kept.Get());
    if (container == nullptr) {
        ClearLocation();
        return;
    }
    fLocation.Set(container);
    if (fLocation.fID != container->fID) fLocation.SyncID();
}

void CNeoQuery::NormaliseLocation() {
    if (fLocation.fID == 0 && fLocation.fObject.IsNull()) return;
    CNeoContainerLocation* location = nullptr;
    {
        CurrentDatabaseScope scope(Database());
        location = fLocation.Get();
    }
    // KeepLocation may replace the reference in fLocation, so the location is held here until that
    // call is over.
    ObjectRef<CNeoPersist> hold(location);
    if (location == nullptr || location->GetCheckedDatabase() == nullptr) {
        ClearLocation();
        return;
    }
    KeepLocation(location);
}

// The query enters the file before its location and parts are handled, and RemoveFromFile takes it
// out after them. In both, that work is done while the query is in the file.
void CNeoQuery::AddToFile() {
    CNeoPersist::AddToFile();
    NormaliseLocation();
    for (uint16_t i = 0; i < fPartCount; ++i) fParts[i].AddToFile();
}

void CNeoQuery::RemoveFromFile() {
    NormaliseLocation();
    for (uint16_t i = 0; i < fPartCount; ++i) fParts[i].RemoveFromFile();
    CNeoPersist::RemoveFromFile();
}

bool CNeoQuery::Revert() {
    fLocation.fObject.Reset();
    fLocation.fID = 0;
    for (uint16_t i = 0; i < fPartCount; ++i) {
        fParts[i].Forget();
    }
    return CNeoPersist::Revert();
}

// A query with a file mark has fUpdating set while its ID changes; SavedValue restores the earlier
// value even when SetID throws.
void CNeoQuery::SetID(int32_t id) {
    if (fMark == 0) {
        CNeoPersist::SetID(id);
        return;
    }
    SavedValue<uint8_t> updating(&fUpdating, 1);
    CNeoPersist::SetID(id);
}

void CNeoQuery::CopyFrom(CNeoPersist* other) {
    auto* from = dynamic_cast<CNeoQuery*>(other);
    // Copying from itself, or from an object that isn't a query, stops at the base class; the
    // steps below would otherwise reset the location they are copying.
    if (from == nullptr || from == this) {
        CNeoPersist::CopyFrom(other);
        return;
    }
    CNeoPersist::CopyFrom(other);
    fPartCount = from->fPartCount;
    fDeep = from->fDeep;
    fLocation.fObject.Reset();
    // Only the ID is taken over; the location object is fetched again when it is next needed.
    fLocation.fID = from->fLocation.fID;
    for (int16_t i = 0; i < kMaxParts; ++i) fParts[i].CopyFrom(from->fParts[i]);
    // CopySelect answers null both for no select and for one it can't copy, so the next branch
    // looks at the source to tell them apart.
    if (DatabaseSelect* copy = CopySelect(from->fSelect)) {
        ReplaceSelect(copy, true);
    } else if (from->fSelect == nullptr) {
        ReplaceSelect(nullptr, true);
    } else {
        // A select of a class that can't be copied is shared; the other
        // query keeps it.
        ReplaceSelect(from->fSelect, false);
    }
    if (fMark != 0) ApplyStateEvent(kEventModified);
}

uint32_t CNeoQuery::Resize(const CNeoFormat* oldFormat, const CNeoFormat* newFormat) {
    for (uint16_t i = 0; i < fPartCount; ++i) fParts[i].Resize(oldFormat, newFormat);
    return CNeoPersist::Resize(oldFormat, newFormat);
}

// Every part and the base class are asked, even after one has refused. Only roots already loaded
// are asked, so the question itself loads nothing.
bool CNeoQuery::CanPurge(int32_t amount) {
    bool parts = true;
    for (uint16_t i = 0; i < fPartCount; ++i) {
        CNeoIndexNode* root = fParts[i].fRoot;
        if (root != nullptr && !root->CanPurge(amount)) parts = false;
    }
    // The loaded location is given up only from pass 5 on. Its ID stays, so a later Get can fetch
    // the object again.
    if (amount != 0 && PersistentPurgePass > 4) fLocation.Drop();
    return CNeoPersist::CanPurge(amount) && parts;
}

bool CNeoQuery::Purge(int32_t& amount) {
    for (uint16_t i = 0; i < fPartCount; ++i) {
        if (!fParts[i].Purge(amount)) return false;
    }
    if (amount != 0 && PersistentPurgePass > 4) fLocation.Drop();
    return CNeoPersist::Purge(amount);
}

// fPartCount is left alone, so the parts keep their orderings for the next Run.
void CNeoQuery::EmptyParts() {
    for (int i = fPartCount - 1; i >= 0; --i) fParts[i].Clear();
}

void CNeoQuery::ReplaceSelect(DatabaseSelect* select, bool owns) {
    // Passing the select already held changes nothing, ownership included. Without this test an
    // owned select would be deleted below while still in use.
    if (select == fSelect) return;
    ObjectDatabase* database = fMark != 0 ? Database() : nullptr;
    const CNeoFormat* format = database != nullptr ? database->GetWriteFormat() : nullptr;
    // StoredLength looks at fSelect, so the old length must be taken before the swap; it is also
    // needed to free the old space.
    const int32_t oldLength = StoredLength(format);
    DatabaseSelect* old = fSelect;
    const bool ownedOld = fOwnsSelect != 0;
    fSelect = select;
    fOwnsSelect = owns ? 1 : 0;
    if (database != nullptr) {
        // A select of another size needs a record of another size: the old
        // space is given back only once the new one is had.
        const int32_t newLength = StoredLength(format);
        // Lengths that round to the same space leave the record where it is, and only its contents
        // are rewritten.
        if (RoundFileSpaceLength(oldLength) != RoundFileSpaceLength(newLength)) {
            uint32_t position = 0;
            try {
                CurrentDatabaseScope scope(database);
                position = AllocateFileSpace(newLength);
            } catch (...) {
                // With the old select back in place the query matches its old record again, and
                // the new select still belongs to the caller.
                fSelect = old;
                fOwnsSelect = ownedOld ? 1 : 0;
                throw;
            }
            const uint32_t previous = fMark;
            fMark = position;
            fRelocated = true;
            CurrentDatabaseScope scope(database);
            FreeFileSpace(previous, oldLength);
        }
        ApplyStateEvent(kEventModified);
    }
    // The old select is deleted last because a failed allocation needs it back.
    if (ownedOld) delete old;
}

void CNeoQuery::SetSelect(DatabaseSelect* select, bool owns) {
    EmptyParts();
    // Only a stored query that swaps one select for another leaves and re-enters the indexes; a
    // first select, or a change to null, goes straight to ReplaceSelect. The extra reference keeps
    // the query alive while it is out of the indexes.
    if (fMark != 0 && fSelect != nullptr && select != nullptr) {
        ObjectDatabase* database = Database();
        SavedValue<uint8_t> updating(&fUpdating, 1);
        ObjectRef<CNeoPersist> hold(this);
        if (database != nullptr) database->RemoveObject(this, 1);
        ReplaceSelect(select, owns);
        if (database != nullptr) database->AddObject(this, 1, 0);
        return;
    }
    ReplaceSelect(select, owns);
}

void CNeoQuery::SetQueriedClass(int32_t classId) {
    // Unused parts are set too, so a part added later already has the right class. Results already
    // collected stay until the next Run.
    for (CNeoPartRef& part : fParts) part.fElementClass = classId;
    ApplyStateEvent(kEventModified);
}

void CNeoQuery::AddPart(int32_t indexClassId, uint32_t keyTag) {
    // The new part takes the first unused slot: with two in use it becomes fParts[2] and the count
    // 3. A fifth part is ignored without an error.
    if (fPartCount >= kMaxParts) return;
    CNeoPartRef& part = fParts[fPartCount];
    if (part.fListClass != indexClassId || part.fKeyTag != keyTag) {
        part.fListClass = indexClassId;
        part.fKeyTag = keyTag;
    }
    ++fPartCount;
    ApplyStateEvent(kEventModified);
}

int16_t CNeoQuery::FindPart(int32_t indexClassId, uint32_t keyTag) const {
    for (uint16_t i = 0; i < fPartCount; ++i) {
        if (fParts[i].fListClass == indexClassId && fParts[i].fKeyTag == keyTag) return static_cast<int16_t>(i);
    }
    return -1;
}

// With parts A, B and C, removing B empties it, moves C into slot 1, resets slot 2 and leaves a
// count of 2.
bool CNeoQuery::RemovePart(int32_t indexClassId, uint32_t keyTag) {
    const int16_t found = FindPart(indexClassId, keyTag);
    if (found < 0) return false;
    fParts[found].Clear();
    fParts[found].Forget();
    // The parts share this query as owner, so a later part's fields (its
    // loaded root with them) move down as they are.
    for (int16_t i = found; i + 1 < static_cast<int16_t>(fPartCount); ++i) {
        CNeoPartRef& to = fParts[i];
        CNeoPartRef& from = fParts[i + 1];
        to.fRoot = from.fRoot;
        // The root pointer is moved, not shared; left in both parts, it would be let go twice.
        from.fRoot = nullptr;
        to.fCount = from.fCount;
        to.fRootMark = from.fRootMark;
        to.fListClass = from.fListClass;
        to.fKeyTag = from.fKeyTag;
        to.fElementClass = from.fElementClass;
        to.fFlags = from.fFlags;
        to.fLocation.fID = from.fLocation.fID;
        to.fLocation.fObject.Assign(from.fLocation.fObject.Get());
        from.fLocation.fObject.Reset();
    }
    --fPartCount;
    CNeoPartRef& freed = fParts[fPartCount];
    freed.Forget();
    // AddPart sets only the list class and key tag, so the old count, mark and flags must not stay
    // behind. The element class is kept on purpose for QueriedClass, which reads part 0 even when
    // no part is left.
    freed.fCount = 0;
    freed.fRootMark = 0;
    freed.fListClass = CNeoPartRef::kDefaultListClass;
    freed.fKeyTag = NeoCode("ID  ");
    freed.fFlags = 0;
    ApplyStateEvent(kEventModified);
    return true;
}

int32_t CNeoQuery::ForEachInPart(int32_t indexClassId, uint32_t keyTag, CNeoCursorFunction function, void* data) {
    const int16_t found = FindPart(indexClassId, keyTag);
    return found >= 0 ? fParts[found].ForEach(function, data) : 0;
}

ObjectDatabase* CNeoQuery::TargetDatabase() {
    ObjectDatabase* own = Database();
    if (fLocation.fID == 0 && fLocation.fObject.IsNull()) return own;
    CNeoContainerLocation* location = nullptr;
    {
        CurrentDatabaseScope scope(own);
        location = fLocation.Get();
    }
    // A location that can't be loaded answers null and not the query's own database, so that Run
    // stops instead of searching the wrong one.
    return location != nullptr ? location->GetCheckedDatabase() : nullptr;
}

void CNeoQuery::SetTargetDatabase(ObjectDatabase* database) {
    if (database == nullptr || database == Database()) {
        ClearLocation();
        return;
    }
    KeepLocation(dynamic_cast<CNeoContainerLocation*>(database->GetLocation()));
}

void CNeoQuery::SetTargetLocation(CNeoContainerLocation* location) { KeepLocation(location); }

CNeoPartCursor* CNeoQuery::NewPartCursor(int16_t partIndex, DatabaseSelect* select, uint8_t direction,
                                         int32_t flags) {
    if (partIndex < 0 || partIndex >= kMaxParts) return nullptr;
    CNeoPartRef& part = fParts[partIndex];
    CNeoPartCursor* cursor = part.NewCursor(select, direction, flags);
    // Only a cursor over an empty part is pointed at the target database, which may be null; a
    // part with results keeps the database its cursor came with.
    if (part.fCount == 0) cursor->fDatabase = TargetDatabase();
    return cursor;
}

CNeoPartCursor* CNeoQuery::NewCursor(DatabaseSelect* select, uint8_t direction, int32_t flags) {
    if (fPartCount == 0) return nullptr;
    int16_t chosen = 0;
    if (select != nullptr) {
        for (uint16_t i = 0; i < fPartCount; ++i) {
            // The key maker isn't passed the part's list class or key tag, so both are made
            // current around the call and restored before the next part is tried.
            SavedValue<int32_t> indexClass(&CurrentIndexClass, fParts[i].fListClass);
            SavedValue<uint32_t> keyTag(&CurrentKeyTag, fParts[i].fKeyTag);
            CNeoMetaClass* meta = CNeoMetaClass::FromClassId(fParts[i].fListClass);
            if (meta != nullptr && meta->fKeyMaker != nullptr && meta->fKeyMaker(NeoCode("ncsp"), select, 0, 0) != 0) {
                chosen = static_cast<int16_t>(i);
                break;
            }
        }
    }
    return NewPartCursor(chosen, select, direction, flags);
}

void CNeoQuery::Run() {
    // The old results go first, so a query whose target can't be reached ends up empty and not out
    // of date.
    EmptyParts();
    if (fPartCount == 0) return;
    ObjectRef<CNeoPersist> hold(this);
    ObjectDatabase* target = TargetDatabase();
    if (target == nullptr) return;
    ObjectDatabase* own = Database();
    SavedValue<int16_t> mode(own != nullptr ? own->ModeSlot() : nullptr, 1);
    // The context lives on this stack frame and is valid only until FindObject returns.
    RunContext context{this, target};
    target->FindObject(QueriedClass(), fSelect, fDeep != 0, &CollectFound, &context, -1);
}

uint8_t CNeoQuery::SetUpdating(uint8_t flag) {
    const uint8_t old = fUpdating;
    fUpdating = flag;
    return old;
}
