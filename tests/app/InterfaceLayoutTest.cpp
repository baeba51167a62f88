// The test title's notebook layout shown through the application's queue: its
// items' layer keys, the hit test's choice of the smaller key where they
// overlap, the layout made a view, taking it down, and the held list of the
// main scrolling text list over an item.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/KVAssetRef.h"
#include "content/KVIFaceLayout.h"
#include "content/KVInterfaceItem.h"
#include "media/TextListBox.h"
#include "runtime/ActionRunner.h"
#include "runtime/ClipObject.h"
#include "runtime/InterfaceItem.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/InterfaceLayoutObject.h"
#include "screens/HeldListObject.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

constexpr uint32_t kFirstLayoutKey = 0x7FF10;
constexpr uint32_t kPageLayer = 16;
constexpr uint32_t kCaptionLayer = 4;

class InterfaceLayoutTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Install();
        Start();
        ASSERT_TRUE(StartUntil("SetUpCursors"));
        fStarted = true;
        fApplication->ProcessEventQueue();
        ObjectSelection layouts = SelectClass(KVIFaceLayout::kClassId, fApplication->Database());
        CNeoPersist* const found = layouts.NextObject();
        ASSERT_NE(found, nullptr);
        fNotebook = ObjectRef<KVIFaceLayout>(static_cast<KVIFaceLayout*>(found), kAdoptRef);
    }
    void TearDown() override
    {
        if (fStarted) {
            DestroyLiveObjects();
            Finish();
        }
        AppFixture::TearDown();
    }

    RuntimeObjectTable& Table() { return *fApplication->RuntimeObjects(); }
    ScreenManager& Screen() { return *fApplication->ScreenManager(); }

    // Runs the notebook's interface action with the verb and what follows.
    void RunLayoutAction(int32_t verb)
    {
        auto* const runner = new ActionRunner();
        runner->SetInterfaceAction(fNotebook->fID, verb);
        fApplication->RunQueue()->PostAttach(runner);
        fApplication->ProcessEventQueue();
    }
    InterfaceLayoutObject* Layout()
    {
        return dynamic_cast<InterfaceLayoutObject*>(Table().FirstOfKind(kInterfaceLayoutKind));
    }
    // The live item of the notebook with that layer byte.
    InterfaceItem* ItemOfLayer(uint32_t layer)
    {
        for (RuntimeObject* const object : Table().Snapshot(kInterfaceItemKind)) {
            auto* const item = dynamic_cast<InterfaceItem*>(object);
            if (item != nullptr && item->LayerByte() == layer) return item;
        }
        return nullptr;
    }

    bool fStarted = false;
    ObjectRef<KVIFaceLayout> fNotebook;
};

// Opened in front of nothing, the layout lies 256 units below the screen's
// base key and makes one item per listed item, each under the layout's key
// plus its layer byte, in its stored rectangle, showing its first asset.
TEST_F(InterfaceLayoutTest, TheNotebooksItemsLieUnderTheLayoutKeyPlusTheirLayerByte)
{
    RunLayoutAction(0);
    InterfaceLayoutObject* const layout = Layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->BaseKey(), kFirstLayoutKey);
    EXPECT_EQ(layout->FixedKey(), 0u);
    EXPECT_EQ(layout->LayoutMembers()->Count(), 2u);
    ASSERT_EQ(Table().Snapshot(kInterfaceItemKind).size(), 2u);
    InterfaceItem* const page = ItemOfLayer(kPageLayer);
    InterfaceItem* const caption = ItemOfLayer(kCaptionLayer);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(page->LayerKey(), kFirstLayoutKey + kPageLayer);
    EXPECT_EQ(caption->LayerKey(), kFirstLayoutKey + kCaptionLayer);
    EXPECT_EQ(page->DisplayRect(), Rect(20, 20, 620, 460));
    EXPECT_EQ(caption->DisplayRect(), Rect(40, 400, 600, 450));
    EXPECT_TRUE(layout->ListsItem(page->GetObjectId()));
    EXPECT_TRUE(layout->ListsItem(caption->GetObjectId()));

    // The caption's text is up in the holder layer of its key.
    ASSERT_NE(caption->Media(), nullptr);
    ASSERT_NE(caption->CarriedElement(), nullptr);
    ElementList* const holder = Screen().HolderLayer(kFirstLayoutKey + kCaptionLayer);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->Contains(caption->CarriedElement()));
    EXPECT_EQ(holder->ElementOrigin(caption->CarriedElement()), Point(40, 400));

    // Showing the layout again makes no second layout object.
    RunLayoutAction(0);
    EXPECT_EQ(Table().Snapshot(kInterfaceLayoutKind).size(), 1u);
}

// Where the two items overlap the hit test takes the caption, whose key is
// the smaller; elsewhere on the page the page. Made a view, both items move
// under 0x80800 plus their layer byte at once, the shown caption into the
// carried layer, and the hit test still prefers the smaller key.
TEST_F(InterfaceLayoutTest, HitsTakeTheSmallerKeyBeforeAndAfterTheLayoutIsMadeAView)
{
    RunLayoutAction(0);
    InterfaceItem* const page = ItemOfLayer(kPageLayer);
    InterfaceItem* const caption = ItemOfLayer(kCaptionLayer);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(caption, nullptr);
    struct Probe {
        Point point;
        RuntimeObject* expected;
    };
    const std::vector<Probe> probes = {
        {Point(50, 420), caption}, {Point(30, 420), page}, {Point(300, 100), page}, {Point(5, 5), nullptr}};
    for (const Probe& probe : probes) {
        EXPECT_EQ(Table().HitTest(probe.point, kMouseDownEvent), probe.expected) << probe.point.x << "," << probe.point.y;
    }

    InterfaceLayoutObject* const layout = Layout();
    ASSERT_NE(layout, nullptr);
    DisplayElement* const text = caption->CarriedElement();
    ASSERT_NE(text, nullptr);
    SetLayoutAsView(*layout, 1);
    EXPECT_EQ(layout->FixedKey(), 1u);
    EXPECT_EQ(layout->BaseKey(), kCarriedLayerKey);
    EXPECT_EQ(page->LayerKey(), kCarriedLayerKey + kPageLayer);
    EXPECT_EQ(caption->LayerKey(), kCarriedLayerKey + kCaptionLayer);
    EXPECT_EQ(Screen().HolderLayer(kFirstLayoutKey + kCaptionLayer), nullptr);
    ElementList* const moved = Screen().HolderLayer(kCarriedLayerKey + kCaptionLayer);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->Contains(text));
    for (const Probe& probe : probes) {
        EXPECT_EQ(Table().HitTest(probe.point, kMouseDownEvent), probe.expected) << probe.point.x << "," << probe.point.y;
    }
}

// Taking the layout down ends it and its items and empties their layers.
TEST_F(InterfaceLayoutTest, TakingTheLayoutDownEndsItsItemsAndTheirLayers)
{
    RunLayoutAction(0);
    ASSERT_NE(Screen().HolderLayer(kFirstLayoutKey + kCaptionLayer), nullptr);
    RunLayoutAction(1);
    EXPECT_TRUE(Table().Snapshot(kInterfaceLayoutKind).empty());
    EXPECT_TRUE(Table().Snapshot(kInterfaceItemKind).empty());
    EXPECT_EQ(Screen().HolderLayer(kFirstLayoutKey + kCaptionLayer), nullptr);
    // Opened again, it lies where the first one did.
    RunLayoutAction(0);
    ASSERT_NE(Layout(), nullptr);
    EXPECT_EQ(Layout()->BaseKey(), kFirstLayoutKey);
}

// A layout opened while another is open lies 256 units below it; the view
// layout's key is passed over.
TEST_F(InterfaceLayoutTest, ALayoutOpenedOverAnotherLiesBelowIt)
{
    RunLayoutAction(0);
    InterfaceLayoutObject* const first = Layout();
    ASSERT_NE(first, nullptr);
    auto* const second = new InterfaceLayoutObject(fNotebook.Get());
    fApplication->RunQueue()->PostAttach(second);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(second->BaseKey(), kFirstLayoutKey - 256);
    SetLayoutAsView(*first, 1);
    auto* const third = new InterfaceLayoutObject(fNotebook.Get());
    fApplication->RunQueue()->PostAttach(third);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(third->BaseKey(), kFirstLayoutKey - 512);
}

// The held list shows the caption's text as the one line of the main list
// over the page's rectangle, in the held layer under the page's key, and
// leaves the layer with its end.
TEST_F(InterfaceLayoutTest, TheHeldListShowsAnAssetsTextOverAnItem)
{
    TextListBox list(Rect(0, 0, 10, 10));
    TextListBox* const before = MainScrollList();
    SetMainScrollList(&list);
    RunLayoutAction(0);
    InterfaceItem* const page = ItemOfLayer(kPageLayer);
    InterfaceItem* const caption = ItemOfLayer(kCaptionLayer);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(caption, nullptr);
    const int32_t captionAsset = caption->Media()->GetObjectId();
    EventQueue& queue = *fApplication->RunQueue();
    ShowAssetTextInItemArea(page->GetObjectId(), captionAsset, queue, Color(1, 2, 3), Font());
    fApplication->ProcessEventQueue();
    auto* const held = dynamic_cast<HeldListObject*>(Table().FirstOfKind32());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->TargetId(), page->GetObjectId());
    EXPECT_EQ(list.RowsRect(), Rect(20, 20, 620, 460));
    ASSERT_EQ(list.LineCount(), 1u);
    EXPECT_EQ(std::string(list.TextAt(0).Text()), "Harbour at dawn");
    EXPECT_EQ(Screen().HeldLayer().IndexOf(&list), 0);

    // The scroll panel's text is replaced in place; asset 0 is one space.
    ShowAssetTextInScrollPanel(0, queue, Color(1, 2, 3), Font());
    ASSERT_EQ(list.LineCount(), 1u);
    EXPECT_EQ(std::string(list.TextAt(0).Text()), " ");
    EXPECT_EQ(Screen().HeldLayer().IndexOf(&list), 0);

    queue.PostDetach(held);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(Table().FirstOfKind32(), nullptr);
    EXPECT_EQ(Screen().HeldLayer().IndexOf(&list), -1);
    EXPECT_EQ(list.LineCount(), 0u);
    SetMainScrollList(before);
}

}  // namespace
