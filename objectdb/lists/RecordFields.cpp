/*
 * Keeps the table that leads from a class id to its record description, and supplies the parts of
 * a description that need no knowledge of the class: the version test, the summed length and the
 * lookup by name. A description must outlive its registration, because only its pointer is kept.
 */
#include "objectdb/lists/RecordFields.h"

#include <array>

#include "objectdb/objects/BlobData.h"
#include "objectdb/store/ObjectStore.h"

namespace {

// Class ids run from -45 to 100, as the metaclass registry's do.
constexpr int32_t kLowestClassId = -45;
constexpr int32_t kHighestClassId = 100;

// There are 146 slots: id -45 lands in slot 0, id 0 in slot 45 and id 100 in slot 145. A local
// static is ready on first use, so registration may run during static initialization.
std::array<const RecordShape*, kHighestClassId - kLowestClassId + 1>& Shapes() {
    static std::array<const RecordShape*, kHighestClassId - kLowestClassId + 1> shapes{};
    return shapes;
}

}  // namespace

bool FieldStored(const FieldInfo& field, const CNeoFormat* format) {
    return format != nullptr && format->fDataVersion >= field.fFromDataVersion;
}

int32_t RecordShape::FieldsLength(const CNeoFormat* format) const {
    int32_t length = 0;
    const std::span<const FieldInfo> fields = Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        // Base rows are skipped because DescribedPersist adds the base's own StoredLength;
        // counting them here would count them twice.
        if (!fields[i].fByBase) length += StoredFieldLength(i, format);
    }
    return length;
}

int32_t RecordShape::FieldIndex(std::string_view name) const {
    const std::span<const FieldInfo> fields = Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (name == fields[i].fName) return static_cast<int32_t>(i);
    }
    return -1;
}

void RegisterRecordShape(int32_t classId, const RecordShape* shape) {
    // An id outside the range is dropped silently, and a lookup of it answers null.
    if (classId < kLowestClassId || classId > kHighestClassId) return;
    Shapes()[static_cast<size_t>(classId - kLowestClassId)] = shape;
}

const RecordShape* RecordShapeFor(int32_t classId) {
    if (classId < kLowestClassId || classId > kHighestClassId) return nullptr;
    return Shapes()[static_cast<size_t>(classId - kLowestClassId)];
}

void ShowValue(const Date& date, const FieldInfo& field, FieldVisitor& visitor) {
    visitor.Number(field, date.Value());
}

bool SetValue(Date& date, const FieldValue& value) {
    date = Date(static_cast<uint32_t>(value.fNumber));
    return true;
}

namespace record_fields {

int32_t TextLength(const CNeoFormat* format) { return CNeoBlobData::StoredLength(format); }

CNeoObjectStore* StoreFor(CNeoPersist& object) { return StoreOf(object.Database()); }

}  // namespace record_fields
