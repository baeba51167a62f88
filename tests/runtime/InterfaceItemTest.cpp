// The interface item on content of its own: its show operation (rectangle,
// layer key, media), what the show operations put into it, the layout made a
// view before its items show, the held list's click, and the blocking
// interface sequence.

#include "runtime/InterfaceItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVInterfaceItem.h"
#include "media/FillElement.h"
#include "media/TextListBox.h"
#include "runtime/ActionRunner.h"
#include "runtime/ClipObject.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/InterfaceLayoutObject.h"
#include "screens/HeldListObject.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// An element that is done after a number of turns.
class CountingElement : public FillElement {
public:
    CountingElement(int32_t turns, int32_t& tasks, bool& deleted) : fTurns(turns), fTasks(tasks), fDeleted(deleted) {}
    ~CountingElement() override { fDeleted = true; }
    void Play(int32_t) override { fPlaying = true; }
    void Task(Milliseconds) override { fPlaying = ++fTasks < fTurns; }
    bool IsPlaying() override { return fPlaying; }
    bool IsDone() override { return !fPlaying; }
    bool IsOpen() override { return true; }

private:
    int32_t fTurns;
    int32_t& fTasks;
    bool& fDeleted;
    bool fPlaying = false;
};

// Movies become counting elements.
class SequencePlayers final : public AssetPlayers {
public:
    void ServiceAssetPlayers() override {}
    SoundVolume MusicVolume() override { return SoundVolume(100); }
    DisplayElement* BuildFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPictureSequence(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPaintedFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildMovie(const KVAssetRef&, const ScaledTime&, const ScaledTime&, bool*, int32_t*,
                               DisplayElement**, bool*) override
    {
        return new CountingElement(fTurns, fTasks, fDeleted);
    }
    SafeString ReadTextFile(const KVAssetRef&, int32_t) override { return SafeString(); }

    int32_t fTurns = 3;
    int32_t fTasks = 0;
    bool fDeleted = false;
};

class InterfaceItemTest : public WorldFixture {
protected:
    InterfaceItemTest()
    {
        fWorld.fContext.fMediaSettings = &fSettings;
        fWorld.fContext.fAssetPlayers = &fPlayers;
        fText = TextAsset("Tide at noon");
        fPicture = Add(new KVAssetRef());
        fArt = Add(new KVAssetRefList());
        fArt->Items().Add(*fPicture.Get());
        fItem = Add(new KVInterfaceItem());
        fItem->SetBounds(IdRect(Rect(10, 20, 110, 70), 0));
        fItem->SetAssetListId(static_cast<uint32_t>(fArt->fID));
        fItem->SetDepth(BitFlags(5));
    }
    ~InterfaceItemTest() override { fWorld.fQueue.DeleteAll(); }

    ObjectRef<KVAssetRef> TextAsset(const char* text)
    {
        ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
        asset->SetTextContent(String(text), AssetColor(), AssetRect());
        return asset;
    }
    // A live layout listing the item, under the key.
    InterfaceLayoutObject* LiveLayout(uint32_t key)
    {
        auto* const layout = new InterfaceLayoutObject(nullptr);
        layout->AddItemId(fItem->fID);
        layout->SetBaseKey(key);
        fWorld.fTable.Add(layout);
        return layout;
    }
    // A live item of the definition, shown once, with what followed delivered.
    InterfaceItem* LiveItem(KVInterfaceItem* definition)
    {
        auto* const item = new InterfaceItem(definition);
        fWorld.fQueue.PostAttach(item);
        fWorld.Pump();
        return item;
    }
    std::string ShownText(const InterfaceItem& item)
    {
        if (item.Media() == nullptr || item.Media()->Asset() == nullptr) return "<none>";
        SafeString text;
        AssetColor colour;
        AssetRect rect;
        item.Media()->Asset()->GetTextContent(text, colour, rect);
        return text.CharPtr(0);
    }

    MediaSettings fSettings;
    SequencePlayers fPlayers;
    RuntimeWorld fWorld;
    ObjectRef<KVAssetRef> fText;
    ObjectRef<KVAssetRef> fPicture;
    ObjectRef<KVAssetRefList> fArt;
    ObjectRef<KVInterfaceItem> fItem;
};

// Shown under a layout that lists it, the item takes its stored rectangle,
// the layout's key plus its layer byte and its first enabled asset, and asks
// for its show-state; shown again it keeps rectangle and media and only
// works the key out anew; with no layout listing it the key is 0.
TEST_F(InterfaceItemTest, ShowTakesRectangleKeyAndMediaOnce)
{
    InterfaceLayoutObject* const layout = LiveLayout(0x7FF10);
    InterfaceItem* const item = LiveItem(fItem.Get());
    EXPECT_EQ(item->DisplayRect(), Rect(10, 20, 110, 70));
    EXPECT_EQ(item->LayerKey(), 0x7FF15u);
    ASSERT_NE(item->Media(), nullptr);
    EXPECT_EQ(item->Media()->Asset(), fPicture.Get());
    ClipObject* const media = item->Media();

    item->SetDisplayRect(Rect(0, 0, 5, 5));
    layout->SetBaseKey(0x7FE10);
    CommandEvent again(1, item);
    item->Show(again, fWorld.fQueue);
    EXPECT_EQ(item->LayerKey(), 0x7FE15u);
    EXPECT_EQ(item->DisplayRect(), Rect(0, 0, 5, 5));
    EXPECT_EQ(item->Media(), media);

    fWorld.fTable.Remove(layout);
    layout->Destroy();
    item->Show(again, fWorld.fQueue);
    EXPECT_EQ(item->LayerKey(), 0u);
}

// Without an asset list the item posts no show-state event from its show.
TEST_F(InterfaceItemTest, AnItemWithoutAssetsAsksForNoShowState)
{
    ObjectRef<KVInterfaceItem> bare = Add(new KVInterfaceItem());
    bare->SetBounds(IdRect(Rect(0, 0, 4, 4), 0));
    auto* const item = new InterfaceItem(bare.Get());
    fWorld.fTable.Add(item);
    CommandEvent show(1, item);
    fWorld.fQueue.DeleteAll();
    item->Show(show, fWorld.fQueue);
    EXPECT_TRUE(fWorld.QueuedKinds().empty());
    EXPECT_EQ(item->Media(), nullptr);
    EXPECT_TRUE(item->IsShown());
}

// A layout made a view before its items show changes only its own words;
// the item, shown afterwards, lies under 0x80800 plus its layer byte.
TEST_F(InterfaceItemTest, ALayoutMadeAViewKeysItsItemsWhenTheyShow)
{
    InterfaceLayoutObject* const layout = LiveLayout(0x7FF10);
    auto* const item = new InterfaceItem(fItem.Get());
    layout->AddMember(item);
    SetLayoutAsView(*layout, 1);
    EXPECT_EQ(layout->FixedKey(), 1u);
    EXPECT_EQ(layout->BaseKey(), InterfaceItem::kViewLayerKey);
    EXPECT_EQ(item->LayerKey(), 0u);
    fWorld.fQueue.PostAttach(item);
    fWorld.Pump();
    EXPECT_EQ(item->LayerKey(), 0x80805u);
}

// An item that goes leaves the member list of the layout it belonged to.
TEST_F(InterfaceItemTest, AnItemThatGoesLeavesItsLayout)
{
    InterfaceLayoutObject* const layout = LiveLayout(0x7FF10);
    InterfaceItem* const item = LiveItem(fItem.Get());
    layout->AddMember(item);
    fWorld.fQueue.PostDetach(item);
    fWorld.Pump();
    EXPECT_TRUE(fWorld.fTable.Snapshot(kInterfaceItemKind).empty());
    EXPECT_TRUE(layout->LayoutMembers()->IsEmpty());
}

// Without a definition the item ignores pointer-target events.
TEST_F(InterfaceItemTest, AnItemWithoutDefinitionChoosesNoPointer)
{
    InterfaceItem item(nullptr);
    PointTargetEvent enter(1, Point(), &item);
    item.OnPointTarget(enter, fWorld.fQueue);
    EXPECT_TRUE(fWorld.QueuedKinds().empty());
}

// What each show operation leaves in the live item: the text it shows (the
// asset's, or the transient asset's), and whether the display attributes
// reached the item.
struct ShowCase {
    const char* fName;
    std::function<void(InterfaceItemTest&, int32_t itemId, EventQueue& queue)> fShow;
    std::string fShown;
    bool fAttributesStored;
};

class InterfaceItemShowTest : public InterfaceItemTest, public testing::WithParamInterface<ShowCase> {
public:
    ObjectRef<KVAssetRef>& Text() { return fText; }
    ObjectRef<KVAssetRef>& Picture() { return fPicture; }
};

const Color kShowColour(10, 20, 30);

TEST_P(InterfaceItemShowTest, ShowsWhatTheOperationGives)
{
    const ShowCase& show = GetParam();
    InterfaceItem* const item = LiveItem(fItem.Get());
    const std::string before = ShownText(*item);
    show.fShow(*this, fItem->fID, fWorld.fQueue);
    fWorld.Pump();
    EXPECT_EQ(ShownText(*item), show.fShown.empty() ? before : show.fShown);
    EXPECT_EQ(item->DisplayColour() == kShowColour, show.fAttributesStored);
    if (show.fAttributesStored) {
        EXPECT_EQ(item->DisplayWord(0), 7);
        EXPECT_EQ(item->DisplayWord(1), 8);
        EXPECT_EQ(item->DisplayWord(2), 9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, InterfaceItemShowTest,
    testing::Values(
        ShowCase{"NamedTextAsset",
                 [](InterfaceItemTest& test, int32_t id, EventQueue& queue) {
                     auto& self = static_cast<InterfaceItemShowTest&>(test);
                     ShowAssetInNamedObject(id, self.Text()->fID, queue, kShowColour, Font(), 7, 8, 9);
                 },
                 "Tide at noon", true},
        ShowCase{"NamedPictureIsIgnored",
                 [](InterfaceItemTest& test, int32_t id, EventQueue& queue) {
                     auto& self = static_cast<InterfaceItemShowTest&>(test);
                     ShowAssetInNamedObject(id, self.Picture()->fID, queue, kShowColour, Font(), 7, 8, 9);
                 },
                 "", false},
        ShowCase{"NamedForNoItem",
                 [](InterfaceItemTest& test, int32_t id, EventQueue& queue) {
                     auto& self = static_cast<InterfaceItemShowTest&>(test);
                     ShowAssetInNamedObject(id + 1000, self.Text()->fID, queue, kShowColour, Font(), 7, 8, 9);
                 },
                 "", false},
        ShowCase{"FetchedAsset",
                 [](InterfaceItemTest& test, int32_t id, EventQueue& queue) {
                     auto& self = static_cast<InterfaceItemShowTest&>(test);
                     ShowFetchedAssetInItem(id, self.Text().Get(), queue, kShowColour, Font(), 7, 8, 9);
                 },
                 "Tide at noon", true},
        ShowCase{"FetchedNull",
                 [](InterfaceItemTest&, int32_t id, EventQueue& queue) {
                     ShowFetchedAssetInItem(id, nullptr, queue, kShowColour, Font(), 7, 8, 9);
                 },
                 "", false},
        ShowCase{"TextThroughATransientAsset",
                 [](InterfaceItemTest&, int32_t id, EventQueue& queue) {
                     ShowAssetInObject(id, String("Storm warning"), queue, kShowColour, Font(), 7, 8, 9);
                 },
                 "Storm warning", true},
        ShowCase{"TextForNoItem",
                 [](InterfaceItemTest&, int32_t id, EventQueue& queue) {
                     ShowAssetInObject(id + 1000, String("Storm warning"), queue, kShowColour, Font(), 7, 8, 9);
                 },
                 "", false}),
    [](const testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.fName); });

// Showing the asset the item shows already keeps its media object and posts
// no show-state; another asset replaces it, ending the old media's use.
TEST_F(InterfaceItemTest, TheSameAssetTwiceKeepsTheMedia)
{
    InterfaceItem* const item = LiveItem(fItem.Get());
    item->ShowAsset(fText.Get(), fWorld.fQueue, kShowColour, Font(), 0, 1, 0);
    fWorld.Pump();
    ClipObject* const media = item->Media();
    ASSERT_NE(media, nullptr);
    item->ShowAsset(fText.Get(), fWorld.fQueue, Color(), Font(), 0, 1, 0);
    EXPECT_TRUE(fWorld.QueuedKinds().empty());
    EXPECT_EQ(item->Media(), media);
    ObjectRef<KVAssetRef> other = TextAsset("Lamp lit at six");
    item->ShowAsset(other.Get(), fWorld.fQueue, Color(), Font(), 0, 1, 0);
    fWorld.Pump();
    EXPECT_EQ(ShownText(*item), "Lamp lit at six");
    EXPECT_TRUE(fWorld.fTable.FindKind28ByDefinition(fText.Get()) == nullptr);
}

// Texts shown one after another, as a name is typed, each come up as they
// stand: the media of the text before, whose end is still queued, is never
// taken for the next, although neither text is a stored object.
TEST_F(InterfaceItemTest, EachTextShownAfterAnotherShowsItself)
{
    InterfaceItem* const item = LiveItem(fItem.Get());
    for (const char* const typed : {"A", "AB", "ABC", "AB"}) {
        item->ShowText(String(typed), fWorld.fQueue, kShowColour, Font(), 0, 1, 0);
        fWorld.Pump();
        EXPECT_EQ(ShownText(*item), typed);
        ASSERT_NE(item->Media(), nullptr);
        EXPECT_EQ(std::string(item->Media()->ElementText().Text()), typed) << "the element built shows it";
    }
}

// A held list in click mode 1 posts the runner that takes layout 32821 down
// before the one that shows layout 40509; in click mode 0 a click posts
// nothing. Activation asks for its show at once.
TEST_F(InterfaceItemTest, TheHeldListsClickPostsTheTwoLayoutRunnersInMode1Only)
{
    ScreenManager screen;
    fWorld.fContext.fScreenManager = &screen;
    TextListBox list(Rect(10, 20, 110, 70));
    TextListBox* const before = MainScrollList();
    SetMainScrollList(&list);
    screen.HeldLayer().AddAtHead(&list);
    for (const int32_t mode : {0, 1}) {
        HeldListObject held(fItem->fID, mode);
        MouseDownEvent click(&held, Point(20, 30));
        held.OnMouseClick(click, fWorld.fQueue);
        if (mode == 0) {
            EXPECT_TRUE(fWorld.QueuedKinds().empty());
            continue;
        }
        ASSERT_EQ(fWorld.fQueue.Count(), 2u);
        const auto* const close = dynamic_cast<ActionRunner*>(fWorld.fQueue.EventAt(0)->GetTarget());
        const auto* const show = dynamic_cast<ActionRunner*>(fWorld.fQueue.EventAt(1)->GetTarget());
        ASSERT_NE(close, nullptr);
        ASSERT_NE(show, nullptr);
        EXPECT_EQ(close->GetAction()->GetInterfaceLayoutId(), 32821);
        EXPECT_EQ(close->GetAction()->GetInterfaceVerb(), 1);
        EXPECT_EQ(show->GetAction()->GetInterfaceLayoutId(), 40509);
        EXPECT_EQ(show->GetAction()->GetInterfaceVerb(), 0);
        EXPECT_EQ(SelectedHeldEntry(), &list);
        for (uint32_t index = 0; index < 2; ++index) {
            ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
            event->GetTarget()->Destroy();
        }
        fWorld.fQueue.DeleteAll();
    }
    HeldListObject held(fItem->fID, 0);
    ActivationEvent attach(&held);
    held.OnActivate(attach, fWorld.fQueue);
    EXPECT_EQ(fWorld.QueuedKinds(), (std::vector<int32_t>{kShowEvent, kCommandEvent}));
    fWorld.fQueue.DeleteAll();
    screen.HeldLayer().RemoveAt(0);
    SetMainScrollList(before);
    fWorld.fContext.fScreenManager = nullptr;
}

// The interface sequence turns its element until it is done, waiting through
// the host's wait after each turn, and deletes it; an id no asset has plays
// nothing.
TEST_F(InterfaceItemTest, TheInterfaceSequencePlaysToItsEnd)
{
    ScreenManager screen;
    int32_t waits = 0;
    ScreenManagerHooks hooks;
    hooks.fWait = [&waits](uint32_t) {
        ++waits;
        return true;
    };
    screen.SetHooks(std::move(hooks));
    fWorld.fContext.fScreenManager = &screen;
    ObjectRef<KVAssetRef> movie = Add(new KVAssetRef());
    movie->SetFile(String("click.mov"));
    PlayInterfaceSequence(movie->fID + 1000);
    EXPECT_EQ(fPlayers.fTasks, 0);
    PlayInterfaceSequence(movie->fID);
    EXPECT_EQ(fPlayers.fTasks, 3);
    EXPECT_EQ(waits, 3);
    EXPECT_TRUE(fPlayers.fDeleted);
    fWorld.fContext.fScreenManager = nullptr;
}

}  // namespace
