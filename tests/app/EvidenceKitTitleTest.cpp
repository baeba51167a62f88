// The evidence kit on the test title, in a new game: the title's kit
// actions put the kit's own icons away, make a shown icon of mode 1 for the
// logbook beside the inventory, and, with the pointer rolling onto the held
// key, open the detail strip along the top of the key's place.

#include <gtest/gtest.h>

#include <optional>

#include "content/KVIcons.h"
#include "runtime/EvidenceIconObject.h"
#include "runtime/IconBars.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/Triggers.h"
#include "screens/EventQueue.h"
#include "tests/app/CalloutTitleFixture.h"

namespace KESTRO_UNITY_ID {

// The title's kit actions, the logbook's evidence icon and the key.
constexpr int32_t kKitTrigger = 120046;
constexpr int32_t kKitActions = 120047;
constexpr int32_t kLogbookIcon = 343;
constexpr int32_t kKeyIcon = 345;

class EvidenceKitTitleTest : public CalloutTitleFixture {
protected:
    void TearDown() override
    {
        SetEvidenceDetailOpen(0);
        CalloutTitleFixture::TearDown();
    }
    // The live object of the kind whose definition has the id, or null.
    RuntimeObject* Live(int32_t kind, int32_t id)
    {
        for (RuntimeObject* object : fApplication->RuntimeObjects()->Snapshot(kind)) {
            if (object->GetObjectId() == id) return object;
        }
        return nullptr;
    }
};

TEST_F(EvidenceKitTitleTest, TheKitShowsItsIconsAndTheDetailStripOverTheHeldKey)
{
    RuntimeObject* key = Live(kInventoryItemKind, kKeyIcon);
    if (key == nullptr) {
        ObjectRef<KVInventory> icon = FindContent<KVInventory>(kKeyIcon);
        ASSERT_FALSE(icon.IsNull());
        key = new InventoryListObject(icon.Get());
        fApplication->RunQueue()->PostAttach(key);
    }
    fApplication->RunQueue()->PostShowState(1, key);
    fApplication->ProcessEventQueue();
    ASSERT_NE(key->GetState(), 0) << "the key stands in the inventory";
    const Rect keyPlace = dynamic_cast<IconObject&>(*key).HitRect();

    RunActionList(kKitTrigger, kKitActions, *fApplication->RunQueue());
    fApplication->ProcessEventQueue();

    EXPECT_FALSE(IsEvidenceDetailOpen()) << "the kit's own icons are put away";
    auto* const logbook = dynamic_cast<EvidenceIconObject*>(Live(kEvidenceIconKind, kLogbookIcon));
    ASSERT_NE(logbook, nullptr);
    EXPECT_EQ(logbook->GetMode(), 1);
    EXPECT_NE(logbook->GetState(), 0) << "the logbook's icon is shown";
    RuntimeObject* const strip = fApplication->RuntimeObjects()->FirstOfKind(kEvidenceKitPanelKind);
    ASSERT_NE(strip, nullptr);
    EXPECT_NE(strip->GetState(), 0) << "the detail strip is shown";
    // Its top follows the kit's icons; it stands along the key's top edge.
    const std::optional<Rect> area = strip->HitArea();
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(area->left, keyPlace.left);
    EXPECT_EQ(area->right, keyPlace.right);
    EXPECT_EQ(area->bottom, keyPlace.top);
    EXPECT_EQ(EvidenceDetailPoint(), keyPlace.TopLeft());
}

}  // namespace
