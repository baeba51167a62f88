#include "content/KVView.h"

#include "content/GameDatabase.h"
#include "content/KVName.h"
#include "content/KVViewPoint.h"

const char* const ViewDirectionNames[9] = {"",      "North",     "NorthEast", "East",     "SouthEast",
                                           "South", "SouthWest", "West",      "NorthWest"};

namespace {

constexpr int32_t kFirstNameId = 9;

}  // namespace

const RecordShape& KVView::Record() {
    static constexpr RecordDescription<KVView, 6> kRecord{
        {Long<&KVView::fNameCode>("fNameCode", 101), Long<&KVView::fAssetListId>("fAssetListId", 102),
         Long<&KVView::fCharViewListId>("fCharViewListId", 103), Long<&KVView::fNavListId>("fNavListId", 104),
         Long<&KVView::fExplorableListId>("fExplorableListId", 105),
         Long<&KVView::fTriggerListId>("fTriggerListId", 106)}};
    return kRecord;
}

KVView::KVView() = default;

KVView::KVView(int32_t nameCode) { SetNameCode(nameCode); }

KVView::KVView(const String& name, const String& secondText, GameDatabase* database) {
    SetName(name, database);
    if (!secondText.IsEmpty()) SetSecondName(secondText, database);
}

KVView::~KVView() = default;

SafeString KVView::GetName(GameDatabase* database) const {
    // Negative codes are stored by nothing; they read as no name.
    if (fNameCode < 0) return SafeString();
    if (fNameCode < kFirstNameId) return SafeString(ViewDirectionNames[fNameCode]);
    return GetNameText(NameDatabase(database), static_cast<uint32_t>(fNameCode));
}

SafeString KVView::GetSecondName(GameDatabase* database) const {
    if (fNameCode < kFirstNameId) return SafeString();
    return GetSecondNameText(NameDatabase(database), static_cast<uint32_t>(fNameCode));
}

void KVView::SetName(const String& text, GameDatabase* database) {
    // The second name is read where the name will be written, so that a view
    // is never judged by another database's KVName of the same id.
    if (GetSecondName(database).IsEmpty()) {
        // Compared with ASCII letters folded: both sides lowered under the C
        // locale, the only one the program runs in.
        for (int32_t code = 1; code < kFirstNameId; ++code) {
            if (text.CompareNoCase(ViewDirectionNames[code]) == 0) {
                // A KVName the view held stays in the store.
                SetNameCode(code);
                return;
            }
        }
    }
    StoreNameTexts(text, nullptr, database);
}

void KVView::SetSecondName(const String& text, GameDatabase* database) {
    if (text.IsEmpty()) return;
    // A direction becomes a KVName holding the direction's text, which can
    // then carry the second text.
    StoreNameTexts(GetName(database), &text, database);
}

void KVView::StoreNameTexts(const String& name, const String* secondText, GameDatabase* database) {
    // A direction code names no KVName: the texts go into a new one.
    if (fNameCode < kFirstNameId && fNameCode != 0) SetNameCode(0);
    GameDatabase* names = NameDatabase(database);
    if (names == nullptr) return;
    auto id = static_cast<uint32_t>(fNameCode);
    SetNameText(names, name, this, &id);
    if (secondText != nullptr) SetSecondNameText(names, *secondText, this, &id);
    fNameCode = static_cast<int32_t>(id);
}

ObjectRef<KVAssetRefList> KVView::GetAssetList(GameDatabase* database) const {
    return FindContent<KVAssetRefList>(static_cast<int32_t>(fAssetListId), database);
}

ObjectRef<KVCharViewList> KVView::GetCharViewList(GameDatabase* database) const {
    return FindContent<KVCharViewList>(static_cast<int32_t>(fCharViewListId), database);
}

ObjectRef<KVNav_List> KVView::GetNavList(GameDatabase* database) const {
    return FindContent<KVNav_List>(static_cast<int32_t>(fNavListId), database);
}

ObjectRef<KVExplorableList> KVView::GetExplorableList(GameDatabase* database) const {
    return FindContent<KVExplorableList>(static_cast<int32_t>(fExplorableListId), database);
}

void KVView::ClearIds() {
    fNameCode = 0;
    fAssetListId = 0;
    fCharViewListId = 0;
    fNavListId = 0;
    fExplorableListId = 0;
    fTriggerListId = 0;
}

void KVView::SetViewPoint(KVViewPoint* viewPoint) { fViewPoint.Assign(viewPoint); }

bool KVView::Equals(const KVView& other) const {
    return GetName().Equals(other.GetName()) && fAssetListId == other.fAssetListId &&
           fCharViewListId == other.fCharViewListId && fNavListId == other.fNavListId &&
           fExplorableListId == other.fExplorableListId && fTriggerListId == other.fTriggerListId;
}
