/*
 * Stores a screen rectangle with its ids, depth word and number, and resolves the ids through the
 * content database on demand. Depth and flag share fDepthWord, so each setter rewrites its own
 * bits and carries the others over. The number takes a custom record row because its width in
 * memory differs from its width in the record.
 */
#include "content/KVInterfaceItem.h"

#include <string>

#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVAssetRefList.h"
#include "content/ObjectText.h"

namespace {

// fNumber is 32 bits in memory and 16 in the record.
constexpr RecordRow<KVInterfaceItem> NumberRow()
{
    CustomField<KVInterfaceItem> functions;
    functions.fRead = [](KVInterfaceItem& object, CNeoStream* stream, uint32_t tag) {
        object.fNumber = stream->ReadShort(tag);
    };
    functions.fWrite = [](KVInterfaceItem& object, CNeoStream* stream, uint32_t tag) {
        // Only the low 16 bits survive saving: 70000 comes back as 4464 and 40000 as -25536.
        stream->WriteShort(static_cast<int16_t>(object.fNumber), tag);
    };
    functions.fLength = [](const CNeoFormat*) { return int32_t{2}; };
    functions.fShow = [](KVInterfaceItem& object, const FieldInfo& field, FieldVisitor& visitor) {
        visitor.Number(field, int64_t{object.fNumber});
    };
    functions.fSet = [](KVInterfaceItem& object, const FieldValue& value) {
        object.fNumber = static_cast<int32_t>(value.fNumber);
        return true;
    };
    functions.fSigned = true;
    return Custom<KVInterfaceItem>("fNumber", 105, functions, KVInterfaceItem::kNumberDataVersion);
}

}  // namespace

const RecordShape& KVInterfaceItem::Record()
{
    static constexpr RecordDescription<KVInterfaceItem, 5> kRecord{{
        Value<&KVInterfaceItem::fBounds>("fBounds", 101),
        Long<&KVInterfaceItem::fAssetListId>("fAssetListId", 102),
        Long<&KVInterfaceItem::fTriggerListId>("fTriggerListId", 103),
        Short<&KVInterfaceItem::fDepthWord>("fDepthWord", 104),
        NumberRow(),
    }};
    return kRecord;
}

void KVInterfaceItem::SetDepth(const BitFlags& depth)
{
    // The mask on both sides keeps an oversized depth out of the upper bits: word 0x8012 with
    // depth 0x1FF becomes 0x80FF.
    SetStoredField(this, fDepthWord, (fDepthWord & ~kDepthMask) | (depth.Value() & kDepthMask));
}

void KVInterfaceItem::SetFlag(uint8_t flag)
{
    // A nonzero flag of whatever value sets the same bit, so GetFlag answers 1 after SetFlag(2).
    SetStoredField(this, fDepthWord, flag != 0 ? (fDepthWord | kFlagBit) : (fDepthWord & ~kFlagBit));
}

bool KVInterfaceItem::Equals(const KVInterfaceItem& other) const
{
    // The whole word is compared, so bits 8-14 can make two items differ although depth and flag
    // agree.
    return fBounds.Equals(other.fBounds) && fAssetListId == other.fAssetListId &&
           fTriggerListId == other.fTriggerListId && fDepthWord == other.fDepthWord;
}

SafeString& KVInterfaceItem::GetText(SafeString& out) const
{
    // Built in a local and assigned at the end, so earlier content of out is replaced, not
    // extended.
    SafeString text;
    ObjectRef<KVAssetRef> first = GetFirstAsset();
    if (!first.IsNull()) {
        text.Append(first->GetName());
        text.AppendText(" ");
    }
    // No space between the id and the first edge.
    text.AppendText("DB ID: ");
    text.AppendText(std::to_string(fID).c_str());
    AppendEdges(text, fBounds.Bounds());
    out = text;
    return out;
}

ObjectRef<KVAssetRefList> KVInterfaceItem::GetAssetRefList(GameDatabase* database) const
{
    return FindContent<KVAssetRefList>(static_cast<int32_t>(fAssetListId), database);
}

ObjectRef<KVTriggerList> KVInterfaceItem::GetTriggerList(GameDatabase* database) const
{
    return FindTriggerList(fTriggerListId, database);
}

ObjectRef<KVAssetRef> KVInterfaceItem::GetFirstAsset(GameDatabase* database) const
{
    return FirstAssetOf(fAssetListId, database);
}
