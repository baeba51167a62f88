#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Date.h"
#include "objectdb/base/Format.h"
#include "objectdb/classes/PartRef.h"
#include "objectdb/file/Stream.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/objects/Persist.h"

class CNeoObjectStore;

// A stored class states its record once, as a table of rows: field, width and
// the data version from which it is stored. Reading, writing, the stored
// length, committing the embedded members, the dump and the consistency check
// all walk that one table, so they can't disagree about the bytes.
//
// The file keeps no tags, only the values one after another in row order;
// 16- and 32-bit numbers are big-endian (the stream's typed calls). A row with
// a data version is read and written only when the data version of the format
// in use is at least that version; below it the member keeps its default.

enum class FieldKind : uint8_t {
    kByte,    // 1 byte
    kShort,   // 2 bytes
    kLong,    // 4 bytes
    kValue,   // a Streamable value of fixed size (dates, packed points, ...)
    kText,    // a stored text: the reference in the record, the characters in a block of their own
    kBlob,    // a byte buffer stored like a text
    kIdList,  // a part reference: an ID list stored apart from the record
    kCustom,  // the class reads and writes it itself
};

struct FieldInfo {
    const char* fName = "";         // the member's name: "fNodes"
    uint32_t fTag = 0;              // the stream tag, 101 upwards
    FieldKind fKind = FieldKind::kLong;
    uint32_t fFromDataVersion = 0;  // 0: stored under every data version
    bool fSigned = false;           // numbers: sign-extended when shown
    bool fByBase = false;           // stored by the base class: shown, not read or written here
};

// Whether a row is stored under a format (no format: none is).
bool FieldStored(const FieldInfo& field, const CNeoFormat* format);

// What the dump and the tests see of a field.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Number(const FieldInfo& field, int64_t value) = 0;
    virtual void Text(const FieldInfo& field, std::string_view text) = 0;
    // Points (x, y), rectangles (left, top, right, bottom) and the like.
    virtual void Numbers(const FieldInfo& field, std::span<const int32_t> numbers) = 0;
    virtual void Ids(const FieldInfo& field, std::span<const int32_t> ids) = 0;
    virtual void Bytes(const FieldInfo& field, std::span<const uint8_t> bytes) = 0;
};

// A value handed to SetField: numbers in fNumber, texts and bytes in fText,
// points and rectangles in fNumbers.
struct FieldValue {
    int64_t fNumber = 0;
    std::string fText;
    std::vector<int32_t> fNumbers;
};

// The face of a record description that needs no knowledge of the class.
// Every operation takes the object the description belongs to.
class RecordShape {
public:

    virtual std::span<const FieldInfo> Fields() const = 0;
    // The bytes a row takes under a format, 0 when it is not stored under it;
    // rows the base stores count too: what a reader of the raw record needs
    // to find its fields.
    virtual int32_t StoredFieldLength(size_t field, const CNeoFormat* format) const = 0;
    // The bytes of every row this class stores itself (the base's excluded).
    int32_t FieldsLength(const CNeoFormat* format) const;

    virtual void Read(CNeoPersist& object, CNeoStream* stream, const CNeoFormat* format) const = 0;
    virtual void Write(CNeoPersist& object, CNeoStream* stream, const CNeoFormat* format) const = 0;
    // The embedded members (texts, buffers, ID lists) only; every one runs.
    virtual bool Commit(CNeoPersist& object, CNeoStream* stream, bool force, bool compact, bool descend) const = 0;
    virtual void AddToFile(CNeoPersist& object) const = 0;
    virtual void RemoveFromFile(CNeoPersist& object) const = 0;
    // Whether the members join and leave the file before the base does.
    virtual bool MembersFirst() const = 0;
    // Forwarded to the first ID list the class stores itself; false without one.
    virtual bool ReplaceChild(CNeoPersist& object, CNeoPersist* old, CNeoPersist* replacement) const = 0;
    virtual bool HasOwnList() const = 0;
    // A file converted to another layout converts the trees of the ID lists
    // the class stores itself.
    virtual void Resize(CNeoPersist& object, const CNeoFormat* before, const CNeoFormat* after) const = 0;

    virtual void Show(CNeoPersist& object, FieldVisitor& visitor) const = 0;
    // False when the row's kind can't take the value (ID lists never do: add
    // their objects through ListOf).
    virtual bool SetField(CNeoPersist& object, size_t field, const FieldValue& value) const = 0;
    virtual ObjectRefListBase* ListOf(CNeoPersist& object, size_t field) const = 0;

    // The row named name, or -1.
    int32_t FieldIndex(std::string_view name) const;

protected:
    // Descriptions are constants that live for the whole run and are never
    // deleted through this face; a trivial destructor keeps them constexpr.
    ~RecordShape() = default;
};

// The description of each registered class id (-45 .. 100); registering
// again replaces it.
void RegisterRecordShape(int32_t classId, const RecordShape* shape);
const RecordShape* RecordShapeFor(int32_t classId);

// Dates show as their Julian day number.
void ShowValue(const Date& date, const FieldInfo& field, FieldVisitor& visitor);
bool SetValue(Date& date, const FieldValue& value);

// The functions of a row the class stores itself.
template <class C>
struct CustomField {
    void (*fRead)(C& object, CNeoStream* stream, uint32_t tag) = nullptr;
    void (*fWrite)(C& object, CNeoStream* stream, uint32_t tag) = nullptr;
    int32_t (*fLength)(const CNeoFormat* format) = nullptr;
    void (*fShow)(C& object, const FieldInfo& field, FieldVisitor& visitor) = nullptr;
    // Null: the row takes no plain value.
    bool (*fSet)(C& object, const FieldValue& value) = nullptr;
    // Numbers shown sign-extended.
    bool fSigned = false;
};

// One row: its description and the functions that reach its member.
template <class C>
struct RecordRow {
    FieldInfo fInfo;
    void (*fRead)(C&, CNeoStream*, uint32_t tag) = nullptr;
    void (*fWrite)(C&, CNeoStream*, uint32_t tag) = nullptr;
    int32_t (*fLength)(const CNeoFormat*) = nullptr;
    void (*fShow)(C&, const FieldInfo&, FieldVisitor&) = nullptr;
    bool (*fSet)(C&, const FieldValue&) = nullptr;
    // Embedded members only.
    bool (*fCommit)(C&, CNeoStream*, bool force, bool compact, bool descend) = nullptr;
    void (*fAddToFile)(C&) = nullptr;
    void (*fRemoveFromFile)(C&) = nullptr;
    // ID lists only.
    ObjectRefListBase* (*fList)(C&) = nullptr;
};

namespace record_fields {

// The class that declares member pointer M.
template <class T>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
    using Class = C;
    using Type = T;
};
template <auto M>
using ClassOf = typename MemberTraits<decltype(M)>::Class;
template <auto M>
using TypeOf = typename MemberTraits<decltype(M)>::Type;

template <class T>
constexpr bool kSigned = std::is_signed_v<T>;

int32_t TextLength(const CNeoFormat* format);
// The database a value's reader resolves references in.
CNeoObjectStore* StoreFor(CNeoPersist& object);

template <class C, auto M>
constexpr RecordRow<C> NumberRow(const char* name, uint32_t tag, uint32_t fromDataVersion, FieldKind kind)
{
    using T = TypeOf<M>;
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "number rows take integral members");
    RecordRow<C> row;
    row.fInfo = FieldInfo{name, tag, kind, fromDataVersion, kSigned<T>, false};
    if (kind == FieldKind::kByte) {
        row.fRead = [](C& object, CNeoStream* stream, uint32_t t) {
            object.*M = static_cast<T>(static_cast<uint8_t>(stream->ReadChar(t)));
        };
        row.fWrite = [](C& object, CNeoStream* stream, uint32_t t) {
            stream->WriteChar(static_cast<char>(object.*M), t);
        };
        row.fLength = [](const CNeoFormat*) { return int32_t{1}; };
        row.fShow = [](C& object, const FieldInfo& field, FieldVisitor& visitor) {
            const auto byte = static_cast<uint8_t>(object.*M);
            visitor.Number(field, kSigned<T> ? int64_t{static_cast<int8_t>(byte)} : int64_t{byte});
        };
    } else if (kind == FieldKind::kShort) {
        row.fRead = [](C& object, CNeoStream* stream, uint32_t t) {
            object.*M = static_cast<T>(stream->ReadUShort(t));
        };
        row.fWrite = [](C& object, CNeoStream* stream, uint32_t t) {
            stream->WriteUShort(static_cast<uint16_t>(object.*M), t);
        };
        row.fLength = [](const CNeoFormat*) { return int32_t{2}; };
        row.fShow = [](C& object, const FieldInfo& field, FieldVisitor& visitor) {
            const auto word = static_cast<uint16_t>(object.*M);
            visitor.Number(field, kSigned<T> ? int64_t{static_cast<int16_t>(word)} : int64_t{word});
        };
    } else {
        row.fRead = [](C& object, CNeoStream* stream, uint32_t t) {
            object.*M = static_cast<T>(stream->ReadULong(t));
        };
        row.fWrite = [](C& object, CNeoStream* stream, uint32_t t) {
            stream->WriteULong(static_cast<uint32_t>(object.*M), t);
        };
        row.fLength = [](const CNeoFormat*) { return int32_t{4}; };
        row.fShow = [](C& object, const FieldInfo& field, FieldVisitor& visitor) {
            const auto word = static_cast<uint32_t>(object.*M);
            visitor.Number(field, kSigned<T> ? int64_t{static_cast<int32_t>(word)} : int64_t{word});
        };
    }
    row.fSet = [](C& object, const FieldValue& value) {
        object.*M = static_cast<T>(value.fNumber);
        return true;
    };
    return row;
}

}  // namespace record_fields

// --- Row makers. Each takes a pointer to a member of the described class.

// An 8-bit member (uint8_t, int8_t, char, bool or an 8-bit enum).
template <auto M>
constexpr RecordRow<record_fields::ClassOf<M>> Byte(const char* name, uint32_t tag, uint32_t fromDataVersion = 0)
{
    static_assert(sizeof(record_fields::TypeOf<M>) == 1);
    return record_fields::NumberRow<record_fields::ClassOf<M>, M>(name, tag, fromDataVersion, FieldKind::kByte);
}

// A 16-bit member.
template <auto M>
constexpr RecordRow<record_fields::ClassOf<M>> Short(const char* name, uint32_t tag, uint32_t fromDataVersion = 0)
{
    static_assert(sizeof(record_fields::TypeOf<M>) == 2);
    return record_fields::NumberRow<record_fields::ClassOf<M>, M>(name, tag, fromDataVersion, FieldKind::kShort);
}

// A 32-bit member.
template <auto M>
constexpr RecordRow<record_fields::ClassOf<M>> Long(const char* name, uint32_t tag, uint32_t fromDataVersion = 0)
{
    static_assert(sizeof(record_fields::TypeOf<M>) == 4);
    return record_fields::NumberRow<record_fields::ClassOf<M>, M>(name, tag, fromDataVersion, FieldKind::kLong);
}

// A Streamable value of fixed size, shown and set through the ShowValue and
// SetValue overloads next to its type.
template <auto M>
constexpr RecordRow<record_fields::ClassOf<M>> Value(const char* name, uint32_t tag, uint32_t fromDataVersion = 0)
{
    using C = record_fields::ClassOf<M>;
    using T = record_fields::TypeOf<M>;
    RecordRow<C> row;
    row.fInfo = FieldInfo{name, tag, FieldKind::kValue, fromDataVersion, true, false};
    row.fRead = [](C& object, CNeoStream* stream, uint32_t t) {
        (object.*M).ReadFrom(stream, t, record_fields::StoreFor(object));
    };
    row.fWrite = [](C& object, CNeoStream* stream, uint32_t t) { (object.*M).WriteTo(stream, t); };
    row.fLength = [](const CNeoFormat* format) { return static_cast<int32_t>(T().StoredSize(format)); };
    row.fShow = [](C& object, const FieldInfo& field, FieldVisitor& visitor) { ShowValue(object.*M, field, visitor); };
    row.fSet = [](C& object, const FieldValue& value) { return SetValue(object.*M, value); };
    return row;
}

// A String or SafeString member: the record holds the reference to the block
// that holds the characters.
template <auto M>
constexpr RecordRow<record_fields::ClassOf<M>> Text(const char* name, uint32_t tag, uint32_t fromDataVersion = 0)
{
    using C = record_fields::ClassOf<M>;
    RecordRow<C> row;
    row.fInfo = FieldInfo{name, tag, FieldKind::kText, fromDataVersion, false, false};
    row.fRead = [](C& object, CNeoStream* stream, uint32_t t) { (object.*M).ReadFrom(stream, t, &object); };
    row.fWrite = [](C& object, CNeoStream* stream, uint32_t t) { (object.*M).WriteTo(stream, t); };
    row.fLength = &record_fields::TextLength;
    row.fShow = [](C& object, const FieldInfo& field, FieldVisitor& visitor) {
        const char* text = (object.*M).Text();
        visitor.Text(field, text != nullptr ? std::string_view(text) : std::string_view());
    };
    row.fSet = [](C& object, const FieldValue& value) {
        (object.*M).AssignBytes(value.fText.data(), static_cast<uint32_t>(value.fText.size()));
        return true;
    };
    row.fCommit = [](C& object, CNeoStream* stream, bool force, bool compact, bool) {
        return (object.*M).Commit(stream, force, compact);
    };
    row.fAddToFile = [](C& object) { (object.*M).Attach(&object); };
    row.fRemoveFromFile = [](C& object) { (object.*M).FreeStored(); };
    return row;
}

// A byte buffer member stored apart from the record (reference: position and
// count).
template <auto M>
constexpr RecordRow<record_fields::ClassOf<M>> Blob(const char* name, uint32_t tag, uint32_t fromDataVersion = 0)
{
    using C = record_fields::ClassOf<M>;
    RecordRow<C> row;
    row.fInfo = FieldInfo{name, tag, FieldKind::kBlob, fromDataVersion, false, false};
    row.fRead = [](C& object, CNeoStream* stream, uint32_t t) { (object.*M).Read(stream, t); };
    row.fWrite = [](C& object, CNeoStream* stream, uint32_t t) { (object.*M).Write(stream, t); };
    row.fLength = &record_fields::TextLength;
    row.fShow = [](C& object, const FieldInfo& field, FieldVisitor& visitor) {
        const auto* bytes = static_cast<const uint8_t*>((object.*M).GetDataPtr());
        const uint32_t size = (object.*M).GetSize();
        visitor.Bytes(field, bytes != nullptr ? std::span<const uint8_t>(bytes, size) : std::span<const uint8_t>());
    };
    row.fSet = [](C& object, const FieldValue& value) {
        (object.*M).SetData(value.fText.data(), static_cast<uint32_t>(value.fText.size()));
        return true;
    };
    row.fCommit = [](C& object, CNeoStream* stream, bool force, bool compact, bool) {
        return (object.*M).Commit(stream, force, compact);
    };
    row.fAddToFile = [](C& object) { (object.*M).AddToFile(); };
    row.fRemoveFromFile = [](C& object) { (object.*M).RemoveFromFile(); };
    return row;
}

// An ObjectRefList member: the record holds its part reference.
template <auto M>
constexpr RecordRow<record_fields::ClassOf<M>> RefList(const char* name, uint32_t tag, uint32_t fromDataVersion = 0)
{
    using C = record_fields::ClassOf<M>;
    static_assert(std::is_base_of_v<ObjectRefListBase, record_fields::TypeOf<M>>);
    RecordRow<C> row;
    row.fInfo = FieldInfo{name, tag, FieldKind::kIdList, fromDataVersion, false, false};
    row.fRead = [](C& object, CNeoStream* stream, uint32_t) { (object.*M).fPart.Read(stream); };
    row.fWrite = [](C& object, CNeoStream* stream, uint32_t) { (object.*M).fPart.Write(stream); };
    row.fLength = [](const CNeoFormat* format) { return CNeoPartRef::StoredLength(format); };
    row.fShow = [](C& object, const FieldInfo& field, FieldVisitor& visitor) {
        std::vector<int32_t> ids;
        (object.*M).CollectIds(ids);
        visitor.Ids(field, ids);
    };
    row.fCommit = [](C& object, CNeoStream* stream, bool force, bool compact, bool descend) {
        return (object.*M).fPart.Commit(stream, force, compact, descend);
    };
    row.fAddToFile = [](C& object) { (object.*M).fPart.AddToFile(); };
    row.fRemoveFromFile = [](C& object) { (object.*M).fPart.RemoveFromFile(); };
    row.fList = [](C& object) -> ObjectRefListBase* { return &(object.*M); };
    return row;
}

// A row the class reads and writes itself.
template <class C>
constexpr RecordRow<C> Custom(const char* name, uint32_t tag, CustomField<C> functions, uint32_t fromDataVersion = 0)
{
    RecordRow<C> row;
    row.fInfo = FieldInfo{name, tag, FieldKind::kCustom, fromDataVersion, functions.fSigned, false};
    row.fRead = functions.fRead;
    row.fWrite = functions.fWrite;
    row.fLength = functions.fLength;
    row.fShow = functions.fShow;
    row.fSet = functions.fSet;
    return row;
}

// A row that the base class stores: the description shows it, sets it and
// counts it in the record's layout; the base reads, writes and commits it.
template <class C>
constexpr RecordRow<C> ByBase(RecordRow<C> row)
{
    row.fInfo.fByBase = true;
    return row;
}

// A 32-bit member of a base class of C that the base stores itself, as a row
// of C's record.
template <class C, auto M>
constexpr RecordRow<C> BaseLong(const char* name, uint32_t tag, uint32_t fromDataVersion = 0)
{
    static_assert(sizeof(record_fields::TypeOf<M>) == 4);
    static_assert(std::is_base_of_v<record_fields::ClassOf<M>, C>);
    return ByBase(record_fields::NumberRow<C, M>(name, tag, fromDataVersion, FieldKind::kLong));
}

// The record of class C: rows in stored order. memberOrder, when given, is the
// order in which the embedded members are committed and join and leave the
// file (indexes of rows); membersFirst runs them before the base does.
template <class C, size_t N>
class RecordDescription final : public RecordShape {
public:
    constexpr explicit RecordDescription(std::array<RecordRow<C>, N> rows, bool membersFirst = false)
        : fRows(rows), fMembersFirst(membersFirst)
    {
        for (size_t i = 0; i < N; ++i) {
            fInfos[i] = rows[i].fInfo;
            fOrder[i] = static_cast<uint8_t>(i);
        }
    }
    constexpr RecordDescription(std::array<RecordRow<C>, N> rows, std::array<uint8_t, N> memberOrder,
                                bool membersFirst = false)
        : RecordDescription(rows, membersFirst)
    {
        fOrder = memberOrder;
    }

    std::span<const FieldInfo> Fields() const override { return fInfos; }

    int32_t StoredFieldLength(size_t field, const CNeoFormat* format) const override
    {
        if (field >= N || !FieldStored(fRows[field].fInfo, format)) return 0;
        return fRows[field].fLength(format);
    }

    void Read(CNeoPersist& object, CNeoStream* stream, const CNeoFormat* format) const override
    {
        C& self = Self(object);
        for (const RecordRow<C>& row : fRows) {
            if (!row.fInfo.fByBase && FieldStored(row.fInfo, format)) row.fRead(self, stream, row.fInfo.fTag);
        }
    }
    void Write(CNeoPersist& object, CNeoStream* stream, const CNeoFormat* format) const override
    {
        C& self = Self(object);
        for (const RecordRow<C>& row : fRows) {
            if (!row.fInfo.fByBase && FieldStored(row.fInfo, format)) row.fWrite(self, stream, row.fInfo.fTag);
        }
    }
    bool Commit(CNeoPersist& object, CNeoStream* stream, bool force, bool compact, bool descend) const override
    {
        bool any = false;
        for (uint8_t i : fOrder) {
            if (Own(i) && fRows[i].fCommit != nullptr &&
                fRows[i].fCommit(Self(object), stream, force, compact, descend)) {
                any = true;
            }
        }
        return any;
    }
    void AddToFile(CNeoPersist& object) const override
    {
        for (uint8_t i : fOrder) {
            if (Own(i) && fRows[i].fAddToFile != nullptr) fRows[i].fAddToFile(Self(object));
        }
    }
    void RemoveFromFile(CNeoPersist& object) const override
    {
        for (uint8_t i : fOrder) {
            if (Own(i) && fRows[i].fRemoveFromFile != nullptr) fRows[i].fRemoveFromFile(Self(object));
        }
    }
    bool MembersFirst() const override { return fMembersFirst; }
    bool HasOwnList() const override
    {
        for (size_t i = 0; i < N; ++i) {
            if (Own(i) && fRows[i].fList != nullptr) return true;
        }
        return false;
    }
    bool ReplaceChild(CNeoPersist& object, CNeoPersist* old, CNeoPersist* replacement) const override
    {
        for (const RecordRow<C>& row : fRows) {
            if (!row.fInfo.fByBase && row.fList != nullptr) {
                return row.fList(Self(object))->fPart.ReplaceChild(old, replacement);
            }
        }
        return false;
    }
    void Resize(CNeoPersist& object, const CNeoFormat* before, const CNeoFormat* after) const override
    {
        for (const RecordRow<C>& row : fRows) {
            if (!row.fInfo.fByBase && row.fList != nullptr) row.fList(Self(object))->fPart.Resize(before, after);
        }
    }
    void Show(CNeoPersist& object, FieldVisitor& visitor) const override
    {
        for (const RecordRow<C>& row : fRows) {
            if (row.fShow != nullptr) row.fShow(Self(object), row.fInfo, visitor);
        }
    }
    bool SetField(CNeoPersist& object, size_t field, const FieldValue& value) const override
    {
        if (field >= N || fRows[field].fSet == nullptr) return false;
        if (!fRows[field].fSet(Self(object), value)) return false;
        object.ApplyStateEvent(CNeoPersist::kEventModified);
        return true;
    }
    ObjectRefListBase* ListOf(CNeoPersist& object, size_t field) const override
    {
        if (field >= N || fRows[field].fList == nullptr) return nullptr;
        return fRows[field].fList(Self(object));
    }

private:
    static C& Self(CNeoPersist& object) { return static_cast<C&>(object); }
    bool Own(size_t row) const { return !fRows[row].fInfo.fByBase; }

    std::array<RecordRow<C>, N> fRows;
    std::array<FieldInfo, N> fInfos{};
    std::array<uint8_t, N> fOrder{};
    bool fMembersFirst = false;
};

// The frame every described class shares: C names its class id (kClassId)
// and its record (static const RecordShape& Record()); the stored length,
// reading, writing and the members' file space all follow from the record.
template <class C, class Base = CNeoPersist>
class DescribedPersist : public Base {
public:
    using Base::Base;

    int32_t ClassId() const override { return C::kClassId; }

    int32_t StoredLength(const CNeoFormat* format) override
    {
        if (format == nullptr) return 0;
        return Base::StoredLength(format) + C::Record().FieldsLength(format);
    }

    void Read(CNeoStream* stream, uint32_t tag) override
    {
        if (stream == nullptr) return;
        const CNeoFormat* format = stream->GetReadFormat();
        if (format == nullptr) return;
        Base::Read(stream, tag);
        C::Record().Read(*this, stream, format);
    }

    void Write(CNeoStream* stream, uint32_t tag) override
    {
        if (stream == nullptr) return;
        const CNeoFormat* format = stream->GetWriteFormat();
        if (format == nullptr) return;
        Base::Write(stream, tag);
        C::Record().Write(*this, stream, format);
    }

    // Every member commits, then the base; true when any of them wrote.
    bool Commit(CNeoStream* stream, bool force, bool compact, bool descend) override
    {
        if (stream == nullptr) return false;
        const bool members = C::Record().Commit(*this, stream, force, compact, descend);
        const bool base = Base::Commit(stream, force, compact, descend);
        return members || base;
    }

    void AddToFile() override
    {
        const RecordShape& record = C::Record();
        if (record.MembersFirst()) {
            record.AddToFile(*this);
            Base::AddToFile();
        } else {
            Base::AddToFile();
            record.AddToFile(*this);
        }
    }

    void RemoveFromFile() override
    {
        const RecordShape& record = C::Record();
        if (record.MembersFirst()) {
            record.RemoveFromFile(*this);
            Base::RemoveFromFile();
        } else {
            Base::RemoveFromFile();
            record.RemoveFromFile(*this);
        }
    }

    // A class with an ID list of its own forwards to it; else the base answers.
    bool ReplaceChild(CNeoPersist* old, CNeoPersist* replacement) override
    {
        const RecordShape& record = C::Record();
        if (record.HasOwnList()) return record.ReplaceChild(*this, old, replacement);
        return Base::ReplaceChild(old, replacement);
    }

    uint32_t Resize(const CNeoFormat* before, const CNeoFormat* after) override
    {
        C::Record().Resize(*this, before, after);
        return Base::Resize(before, after);
    }
};
