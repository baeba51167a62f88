/*
 * Keeps the on or off state of a content object as a class, an id and a flag, and turns that
 * target into readable text. SetTarget records the class and id, GetTarget uses the pair to find
 * the object again, and GetDescription hands the found object to Describe, which picks a label by
 * run-time type. The target class can also be read as an attribute, in whatever value type the
 * caller asks for.
 */
#include "content/KVEnabled.h"

#include <cstring>

#include "content/GameDatabase.h"
#include "content/KVAssetCategory.h"
#include "content/KVAssetRef.h"
#include "content/KVCharView.h"
#include "content/KVCharacter.h"
#include "content/KVConversation.h"
#include "content/KVCursor.h"
#include "content/KVHotSpot.h"
#include "content/KVIFaceLayout.h"
#include "content/KVIcons.h"
#include "content/KVInterfaceItem.h"
#include "content/KVName.h"
#include "content/KVNav.h"
#include "content/KVNode.h"
#include "content/KVTitle.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "content/ObjectText.h"
#include "objectdb/base/ValueConversion.h"

const RecordShape& KVEnabled::Record() {
    static constexpr RecordDescription<KVEnabled, 3> kRecord{{
        Long<&KVEnabled::fTargetId>("fTargetId", 101),
        Byte<&KVEnabled::fEnabled>("fEnabled", 102),
        Byte<&KVEnabled::fTargetClass>("fTargetClass", 103),
    }};
    return kRecord;
}

bool KVEnabled::GetAttribute(uint32_t tag, uint32_t type, void* value) {
    if (tag != kTargetClassAttribute) return DescribedPersist::GetAttribute(tag, type, value);
    // Widened from the one-byte field first, because a kValueLong caller receives four bytes.
    const int32_t targetClass = fTargetClass;
    if (type == kValueLong) {
        // Copying bytes makes no demand on the alignment of the caller's buffer, which arrives as
        // a bare pointer.
        std::memcpy(value, &targetClass, sizeof targetClass);
    } else {
        ConvertValue(&targetClass, kValueLong, value, type);
    }
    return true;
}

void KVEnabled::SetTarget(const CNeoPersist* object) {
    if (object == nullptr) return;
    // The class is kept in one byte, so a class id above 255 would lose its upper bits. The target
    // classes end at 92, well within that.
    fTargetClass = static_cast<uint8_t>(object->ClassId());
    // Class and id must change together: GetTarget searches by the pair, and an id paired with the
    // old class would name a different object.
    fTargetId = object->fID;
    ApplyStateEvent(kEventModified);
}

ObjectRef<CNeoPersist> KVEnabled::GetTarget(GameDatabase* database) const {
    return FindContentObject(fTargetClass, fTargetId, database);
}

void KVEnabled::SetEnabled(bool flag) {
    fEnabled = flag ? 1 : 0;
    ApplyStateEvent(kEventModified);
}

namespace {

// The label of an icon class; null for another class.
const char* IconLabel(int32_t classId) {
    switch (classId) {
        case KVActionIcon::kClassId: return "ActionIcon: ";
        case KVEmotionIcon::kClassId: return "EmotionIcon: ";
        case KVEvidenceIcon::kClassId: return "EvidenceIcon: ";
        case KVIdeaIcon::kClassId: return "IdeaIcon: ";
        case KVInventory::kClassId: return "InventoryIcon: ";
        // Null, and not an empty string, lets Describe pass over its icon branch and go on to the
        // layout and item tests.
        default: return nullptr;
    }
}

// The label, place and text of object; "" for a class that has no label.
// database serves the named classes' own texts.
SafeString Describe(CNeoPersist& object, GameDatabase* database) {
    SafeString text;
    // Working space for the classes whose GetText fills a string given by the caller.
    SafeString own;
    // The first cast that succeeds decides the label. A class derived from one tested earlier
    // would take that one's label, so a new derived class needs its test placed before its base's,
    // or a check of the exact class id as for characters.
    if (auto* title = dynamic_cast<KVTitle*>(&object)) {
        text = "Title: ";
        text.Append(title->GetName(database));
    } else if (auto* node = dynamic_cast<KVNode*>(&object)) {
        text = "Node: ";
        text.Append(node->GetName(database));
    } else if (auto* location = dynamic_cast<KVLocaton*>(&object)) {
        text = "Location: ";
        AppendPlace(text, location->GetNode());
        text.Append(location->GetName());
    } else if (auto* viewPoint = dynamic_cast<KVViewPoint*>(&object)) {
        text = "ViewPoint: ";
        AppendPlace(text, viewPoint->GetLocation());
        text.Append(viewPoint->GetName());
    } else if (auto* view = dynamic_cast<KVView*>(&object)) {
        text = "View: ";
        AppendPlace(text, view->GetViewPoint());
        text.Append(view->GetName());
    } else if (auto* character = dynamic_cast<KVCharacter*>(&object);
               character != nullptr && object.ClassId() == KVCharacter::kClassId) {
        // The player is a character too, but has no label.
        text = "Char: ";
        // Only class id 44 gets here. A KVPlayer passes the cast as well but answers 68, so it
        // falls through the remaining tests and its text stays empty.
        text.Append(character->GetName(database));
    } else if (auto* charView = dynamic_cast<KVCharView*>(&object)) {
        text = "CharView: ";
        AppendPlace(text, charView->GetView());
        text.Append(charView->GetText(own));
    } else if (auto* conversation = dynamic_cast<KVConversation*>(&object)) {
        text = "Conversation: ";
        AppendPlace(text, conversation->GetCharView());
        text.Append(conversation->GetName(database));
    } else if (auto* nav = dynamic_cast<KVNav*>(&object)) {
        text = "Nav: ";
        AppendPlace(text, nav->GetView());
        text.Append(nav->GetText(own));
    } else if (auto* asset = dynamic_cast<KVAssetRef*>(&object)) {
        text = "Asset: ";
        text.Append(asset->GetName(database));
        // The category is optional: with one the text reads "Asset: name (category)", without one
        // it ends after the name.
        ObjectRef<KVAssetCategory> category = asset->FindCategory(database);
        if (!category.IsNull()) {
            text.AppendText(" (");
            text.Append(category->GetName(database));
            text.AppendText(")");
        }
    } else if (auto* explorable = dynamic_cast<KVExplorable*>(&object)) {
        text = "Explorable: ";
        AppendPlace(text, explorable->GetView());
        text.Append(explorable->GetText(own));
    } else if (auto* hotSpot = dynamic_cast<KVHotSpot*>(&object)) {
        text = "HotSpot: ";
        text.Append(hotSpot->GetName(database));
    } else if (auto* cursor = dynamic_cast<KVCursor*>(&object)) {
        text = "Cursor: ";
        text.Append(cursor->GetName(database));
    } else if (auto* icon = dynamic_cast<ContentIcon*>(&object); icon != nullptr && IconLabel(object.ClassId()) != nullptr) {
        // The branch condition has already ruled out a null label for this class id.
        text = IconLabel(object.ClassId());
        text.Append(icon->GetName(database));
    } else if (auto* layout = dynamic_cast<KVIFaceLayout*>(&object)) {
        text = "InterfaceLayout: ";
        text.Append(layout->GetName(database));
    } else if (auto* item = dynamic_cast<KVInterfaceItem*>(&object)) {
        text = "InterfaceItem: ";
        text.Append(item->GetText(own));
    }
    return text;
}

}  // namespace

SafeString& KVEnabled::GetDescription(SafeString& out, GameDatabase* database) const
{
    ObjectRef<CNeoPersist> target = GetTarget(database);
    // The local reference holds the target while Describe reads it. out is assigned in both cases,
    // so text from an earlier call doesn't survive a missing target.
    out = target.IsNull() ? SafeString() : Describe(*target.Get(), database);
    return out;
}
