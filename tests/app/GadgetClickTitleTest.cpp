// A gadget icon clicked on the test title, in a new game: the flashlight's
// icon in the workshop puts the flashlight in hand and opens its panel, and
// two seconds later a character reacts with its slot-2 asset; the smith
// reacts, or the clerk when the smith is switched off.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/KVCharView.h"
#include "content/KVIcons.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "runtime/FlashlightPanel.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Kind4Object.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "tests/app/CalloutTitleFixture.h"

namespace KESTRO_UNITY_ID {

// The title's workshop: its view, its first character, the flashlight's
// icon and the two characters' slot-2 reactions.
constexpr int32_t kWorkshopView = 120022;
constexpr int32_t kSmith = 120025;
constexpr int32_t kFlashlightIcon = 120040;
constexpr int32_t kSmithFlinch = 120031;
constexpr int32_t kClerkFlinch = 120038;
constexpr int32_t kFlashlightValue = 8;

struct ReactionCase {
    const char* name;
    bool smithEnabled;
    int32_t reaction;
};

class GadgetClickTitleTest : public CalloutTitleFixture, public testing::WithParamInterface<ReactionCase> {
protected:
    void SetUp() override
    {
        CalloutTitleFixture::SetUp();
        if (HasFatalFailure()) return;
        fInHand = ObjectRef<KVVariable>(new KVVariable(), kAdoptRef);
        fInHand->SetInteger(0);
        RegisterCurrentInventoryVariable(fInHand.Get());
    }
    void TearDown() override
    {
        if (fApplication != nullptr && fApplication->RuntimeObjects() != nullptr) DestroyLiveObjects();
        ReleaseInventoryStatics();
        RegisterCurrentInventoryVariable(nullptr);
        fInHand = ObjectRef<KVVariable>();
        CalloutTitleFixture::TearDown();
    }

    void Run(RuntimeObject* target, bool attach)
    {
        EventQueue& queue = *fApplication->RunQueue();
        if (attach) {
            queue.PostAttach(target);
        } else {
            queue.PostMouseDown(Point(20, 440), target);
        }
        fApplication->ProcessEventQueue();
    }
    // The assets of the live players, in list order.
    std::vector<int32_t> PlayedAssets()
    {
        std::vector<int32_t> assets;
        for (RuntimeObject* player : fApplication->RuntimeObjects()->Snapshot(kAssetPlayerKind)) {
            assets.push_back(player->AssetId());
        }
        return assets;
    }
    bool Plays(int32_t asset)
    {
        const std::vector<int32_t> assets = PlayedAssets();
        return std::find(assets.begin(), assets.end(), asset) != assets.end();
    }
    void Turn(uint32_t milliseconds)
    {
        fApplication->WaitFor(milliseconds);
        fApplication->OnIdle();
        fApplication->ProcessEventQueue();
    }

    ObjectRef<KVVariable> fInHand;
};

TEST_P(GadgetClickTitleTest, TheIconPutsTheGadgetInHandOpensItsPanelAndACharacterReacts)
{
    const ReactionCase& c = GetParam();
    if (!c.smithEnabled) {
        EnabledEntry* const smith = fApplication->EnabledTable()->FindEntry(KVCharView::kClassId, kSmith);
        ASSERT_NE(smith, nullptr);
        smith->SetEnabled(false);
    }
    ObjectRef<KVView> workshop = FindContent<KVView>(kWorkshopView);
    ASSERT_FALSE(workshop.IsNull());
    Run(new Kind4Object(workshop.Get(), nullptr, Rect(), Point()), true);
    ObjectRef<KVInventory> icon = FindContent<KVInventory>(kFlashlightIcon);
    ASSERT_FALSE(icon.IsNull());
    auto* const item = new InventoryListObject(icon.Get());
    Run(item, true);

    Run(item, false);
    EXPECT_EQ(GetCurrentInventoryValue(), kFlashlightValue) << "the flashlight is in hand";
    EXPECT_NE(dynamic_cast<FlashlightPanel*>(fApplication->RuntimeObjects()->FirstOfKind(kRectangleKind)), nullptr)
        << "its panel is open";
    EXPECT_FALSE(Plays(kSmithFlinch) || Plays(kClerkFlinch));

    Turn(1999);
    EXPECT_FALSE(Plays(kSmithFlinch) || Plays(kClerkFlinch)) << "no reaction before two seconds";
    Turn(1);
    EXPECT_TRUE(Plays(c.reaction));
    EXPECT_FALSE(Plays(c.reaction == kSmithFlinch ? kClerkFlinch : kSmithFlinch)) << "one character reacts";
}

INSTANTIATE_TEST_SUITE_P(Characters, GadgetClickTitleTest,
                         testing::Values(ReactionCase{"TheSmith", true, kSmithFlinch},
                                         ReactionCase{"TheClerkWithTheSmithOff", false, kClerkFlinch}),
                         [](const testing::TestParamInfo<ReactionCase>& info) { return std::string(info.param.name); });

}  // namespace
