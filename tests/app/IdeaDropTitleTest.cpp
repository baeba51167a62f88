// An idea icon dropped where the harbour master cannot take it, on the test
// title in a new game: his conversation box, which the pick-up took off
// screen, comes back. Dragged, the idea is never given and the box shows it
// again; unknown to him (his idea switched off), it is not given either and
// the box shows it no more.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/KVIcons.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "tests/app/CalloutTitleFixture.h"

namespace KESTRO_UNITY_ID {

struct DropCase {
    const char* name;
    bool dragged;
    // Whether the box, back, shows the idea again in its strip.
    bool ideaBack;
};

class IdeaDropTitleTest : public CalloutTitleFixture, public testing::WithParamInterface<DropCase> {
protected:
    // The idea shows the key's picture, so that it has an area to press.
    Edits TitleEdits() const override
    {
        return {{"[KVIdeaIcon lamp-idea-icon]\nfNameId = lamp-idea-icon-name\nfFirstAssetListId = icon-art",
                 "[KVIdeaIcon lamp-idea-icon]\nfNameId = lamp-idea-icon-name\nfFirstAssetListId = key-icon-art"}};
    }
    RuntimeObjectTable& Table() { return *fApplication->RuntimeObjects(); }
    void Run(void (*post)(EventQueue&, const Point&), const Point& at)
    {
        post(*fApplication->RunQueue(), at);
        fApplication->ProcessEventQueue();
    }
    static void Press(EventQueue& queue, const Point& at) { queue.PostMouseDown(at, nullptr); }
    static void Release(EventQueue& queue, const Point& at) { queue.PostMouseUp(at, nullptr); }
};

TEST_P(IdeaDropTitleTest, TheBoxThePickUpTookAwayComesBack)
{
    const DropCase& c = GetParam();
    // The harbour master clicked: his box opens with his idea in its strip.
    const Point master(100, 230);
    Run(Press, master);
    Run(Release, master);
    RuntimeObject* const box = Table().FirstOfKind(kConversationBoxKind);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetState(), 0);
    auto* const idea = dynamic_cast<IconObject*>(Table().FirstOfKind(kIdeaIconKind));
    ASSERT_NE(idea, nullptr);
    // The icon in hand ends with the drop, and a new one may take its address:
    // it is known by its idea from here on.
    const int32_t ideaId = idea->GetObjectId();
    const Rect strip = idea->HitRect();
    ASSERT_FALSE(strip.IsEmpty());
    const Point on((strip.left + strip.right) / 2, (strip.top + strip.bottom) / 2);

    Run(Press, on);
    ASSERT_NE(Table().FirstOfKind11(), nullptr) << "the idea is in hand";
    EXPECT_EQ(box->GetState(), 0) << "the pick-up takes the box off screen";
    EXPECT_TRUE(box->IsShown());

    if (c.dragged) {
        fApplication->RunQueue()->PostDrag(Point(on.x + 40, on.y + 40), on);
        fApplication->ProcessEventQueue();
    } else {
        EnabledEntry* const entry = fApplication->EnabledTable()->FindEntry(KVIdeaIcon::kClassId, ideaId);
        ASSERT_NE(entry, nullptr);
        entry->SetEnabled(false);
    }
    Run(Release, c.dragged ? Point(on.x + 40, on.y + 40) : on);
    EXPECT_EQ(Table().FirstOfKind11(), nullptr);
    EXPECT_EQ(Table().FirstOfKind(kConversationBoxKind), box);
    EXPECT_NE(box->GetState(), 0) << "the box is back on screen";
    // The idea in hand is let go: no icon of it is left beside the one the
    // box shows again, and none at all when the box shows it no more.
    std::vector<RuntimeObject*> icons;
    for (RuntimeObject* const icon : Table().Snapshot(kIdeaIconKind)) {
        if (icon->GetObjectId() == ideaId) icons.push_back(icon);
    }
    ASSERT_EQ(icons.size(), c.ideaBack ? 1u : 0u);
    if (c.ideaBack) {
        EXPECT_NE(icons[0]->GetState(), 0) << "the box shows the idea again";
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, IdeaDropTitleTest,
                         testing::Values(DropCase{"Dragged", true, true}, DropCase{"UnknownToHim", false, false}),
                         [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

}  // namespace KESTRO_UNITY_ID
