/*
 * Describes the layout's stored record and answers whether an object belongs to the layout, by
 * walking the item list with its cursor and comparing ids.
 */
#include "content/KVIFaceLayout.h"

const RecordShape& KVIFaceLayout::Record()
{
    static constexpr RecordDescription<KVIFaceLayout, 3> kRecord{{
        RefList<&KVIFaceLayout::fItems>("fItems", 101),
        Long<&KVIFaceLayout::fNameId>("fNameId", 102),
        Byte<&KVIFaceLayout::fFlag>("fFlag", 103),
    }};
    return kRecord;
}

KVIFaceLayout::KVIFaceLayout(const String& name, const String& secondText, GameDatabase* database) : KVIFaceLayout()
{
    SetNames(name, secondText, database);
}

bool KVIFaceLayout::HasItem(int32_t id)
{
    RefListCursorScope walk(&fItems);
    for (fItems.ToFirstObject(); fItems.HasCurrentObject(); fItems.ToNextObject()) {
        // Only fID is compared, so the base list's CurrentObject, giving a plain CNeoPersist, is
        // enough.
        ObjectRef<CNeoPersist> element(fItems.ObjectRefListBase::CurrentObject());
        if (element.IsNull()) return false;
        if (element->fID == id) return true;
    }
    return false;
}
