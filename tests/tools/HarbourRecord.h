#pragma once

// A described class of the tools' tests, of an id no other class of the tools
// takes, with a row of every kind but the class's own: numbers of each width
// and sign, a date, a point, a text, an ID list and a byte buffer.

#include <cstdint>

#include "content/EmbeddedBlob.h"
#include "core/Date.h"
#include "core/Rect.h"
#include "core/String.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"
#include "objectdb/objects/Persist.h"

namespace harbour_record {

// A point shown as its two numbers.
struct Corner : Point {
    Corner() = default;
    Corner(int32_t cx, int32_t cy) : Point(cx, cy) {}
};

inline void ShowValue(const Corner& corner, const FieldInfo& field, FieldVisitor& visitor) {
    const int32_t numbers[] = {corner.x, corner.y};
    visitor.Numbers(field, numbers);
}

inline bool SetValue(Corner& corner, const FieldValue& value) {
    if (value.fNumbers.size() != 2) return false;
    corner = Corner(value.fNumbers[0], value.fNumbers[1]);
    return true;
}

class Harbour : public DescribedPersist<Harbour> {
public:
    static constexpr int32_t kClassId = 33;
    static const RecordShape& Record();

    Harbour() : fMoorings(this), fChart(this) {}

    int8_t fTide = 0;
    int16_t fDepth = 0;
    uint32_t fBerths = 0;
    Date fOpened{Date::kFirstJulianDay};
    Corner fCorner;
    SafeString fName;
    ObjectRefList<CNeoPersist> fMoorings;
    EmbeddedBlob fChart;
};

inline const RecordShape& Harbour::Record() {
    static constexpr RecordDescription<Harbour, 8> kRecord{
        {Byte<&Harbour::fTide>("fTide", 101), Short<&Harbour::fDepth>("fDepth", 102),
         Long<&Harbour::fBerths>("fBerths", 103), Value<&Harbour::fOpened>("fOpened", 104),
         Value<&Harbour::fCorner>("fCorner", 105), Text<&Harbour::fName>("fName", 106),
         RefList<&Harbour::fMoorings>("fMoorings", 107), Blob<&Harbour::fChart>("fChart", 108)}};
    return kRecord;
}

inline void RegisterHarbour() {
    new CNeoMetaClass(Harbour::kClassId, CNeoPersist::kClassId, "Harbour",
                      []() -> CNeoPersist* { return new Harbour(); }, nullptr, kNeoNullTag);
    RegisterRecordShape(Harbour::kClassId, &Harbour::Record());
}

}  // namespace harbour_record

using harbour_record::Corner;
using harbour_record::Harbour;
using harbour_record::RegisterHarbour;
