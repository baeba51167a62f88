// The player's icons: a click picks up only a held icon, a roll highlights
// only while nothing is carried and tells the icon's list when the pointer
// crosses its edge, the group is filled once from the media links and shows
// the highlight picture or plays the icon's movie, pointing at an icon shows
// the cursor it names, and the action and emotion icons close their whole row
// on a click, disable their enabled entry when they go, and an emotion icon is
// preloaded once.

#include "runtime/IconObject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "content/KVAssetRefList.h"
#include "content/KVCursor.h"
#include "content/KVEnabled.h"
#include "content/KVIcons.h"
#include "media/FillElement.h"
#include "runtime/ActionIconObject.h"
#include "runtime/ClipObject.h"
#include "runtime/EmotionIconObject.h"
#include "screens/EnabledTable.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;
using Lines = std::vector<std::string>;

// These codes reach the trace as text, such as "script 0" for a click, because
// TracedIcon::FireEvent appends the number it is given. They have to equal the codes IconObject
// passes when it is clicked, rolled into and rolled out of.
constexpr int32_t kClickScript = 0;
constexpr int32_t kRollIntoScript = 4;
constexpr int32_t kRollOutOfScript = 5;

// An icon of a chosen kind whose script events are recorded.
class TracedIcon : public IconObject {
public:
    // The trace is kept by reference, so the caller's list has to outlive every call that fires a
    // script on the icon. Without a definition the icon has no media or cursor to name, which is
    // enough for the click and roll tests.
    TracedIcon(Lines& trace, int32_t kind, ContentIcon* definition = nullptr)
        : IconObject(definition), fTrace(trace), fKind(kind)
    {
    }
    // The kind is a constructor argument so that one class can stand for idea and action icons
    // alike. It is also the number that QueuedEvents prints for an event aimed at this icon.
    int32_t GetKind() const override { return fKind; }
    // Null until a test sets fContainer, so an icon in the click, highlight and media tests has no
    // list to tell about a roll.
    RuntimeObject* GetContainer() override { return fContainer; }
    // The base version is not called, so a script event leaves a line in the trace and adds
    // nothing to the queue. Queue expectations therefore hold just what the icon itself posted.
    void FireEvent(int32_t code, ScreenEvent&, EventQueue&) override
    {
        fTrace.push_back("script " + std::to_string(code));
    }

    Lines& fTrace;
    int32_t fKind;
    RuntimeObject* fContainer = nullptr;
};

// The events queued now, as "<event kind> for <target kind>[ value]".
Lines QueuedEvents(EventQueue& queue)
{
    // The queue is read in order and left as it is, so a caller can compare the lines first and
    // deliver the events with Pump afterwards.
    Lines lines;
    for (uint32_t index = 0; index < queue.Count(); ++index) {
        ScreenEvent* const event = queue.EventAt(static_cast<int32_t>(index));
        RuntimeObject* const target = event->GetTarget();
        // An event without a target is written with kind -1 instead of being dereferenced.
        std::string line = std::to_string(event->GetKind()) + " for "
                           + std::to_string(target != nullptr ? target->GetKind() : -1);
        // Only a command's value tells showing from hiding here, so other events leave it out. A
        // command with value 0 for the conversation box becomes the text held in
        // kConversationClose.
        if (event->GetKind() == kCommandEvent) line += " value " + std::to_string(event->Value());
        lines.push_back(line);
    }
    return lines;
}

// A pick-up shows in the queue as the activation event of a new carried item, which PostAttach
// leaves there until the next Pump.
const std::string kCarriedAttach = std::to_string(kActivationEvent) + " for " + std::to_string(kCarriedItemKind);
const std::string kConversationClose =
    std::to_string(kCommandEvent) + " for " + std::to_string(kConversationBoxKind) + " value 0";

// One click and its outcome: held decides whether the icon gets a holder link, and queued lists
// the expected events in the order they must be posted.
struct ClickCase {
    const char* name;
    bool held;
    bool conversationShown;
    Lines queued;
    bool highlightedAfter;
};

class IconClickTest : public testing::TestWithParam<ClickCase> {};

TEST_P(IconClickTest, FiresTheClickAndPicksUpOnlyAHeldIcon)
{
    const ClickCase& c = GetParam();
    RuntimeWorld world;
    Lines trace;
    // Live, the box is up either way; its state word says whether it is on
    // screen.
    FakeObject* const conversation = world.Live(kConversationBoxKind, 1);
    conversation->SetState(c.conversationShown ? 1 : 0);
    FakeObject* const holder = world.Live(kUpperGadgetPanelKind, 2);
    auto* const icon = new TracedIcon(trace, kIdeaIconKind);
    world.fQueue.PostAttach(icon);
    // The attach is delivered before the click, so QueuedEvents later sees nothing but what the
    // click posted.
    world.Pump();
    if (c.held) icon->SetHolderLink(holder);
    // The highlight is switched on first, since a pick-up that removes it could not be told from
    // an icon that was never highlighted. Clearing the trace then drops whatever the set-up
    // recorded.
    icon->SetHighlight(1);
    trace.clear();

    MouseDownEvent click(icon, Point(5, 6));
    // The handler is called directly and not through the queue. Pumping a posted click would also
    // deliver the events it causes, and there would be nothing left to compare.
    icon->OnMouseClick(click, world.fQueue);

    EXPECT_EQ(trace, Lines{"script " + std::to_string(kClickScript)});
    EXPECT_EQ(QueuedEvents(world.fQueue), c.queued);
    EXPECT_EQ(icon->IsHighlighted(), c.highlightedAfter) << "a pick-up takes the highlight away";
    world.Pump();
}

// The click script runs in each case. Without a holder link nothing is queued and the highlight
// stays, even with the conversation on screen. With one, the carried item is attached first, and
// the box gets command 0 after it only if its state word was 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, IconClickTest,
    testing::Values(ClickCase{"NotHeld", false, true, {}, true},
                    ClickCase{"HeldWithoutConversation", true, false, {kCarriedAttach}, false},
                    ClickCase{"HeldDuringConversation", true, true, {kCarriedAttach, kConversationClose}, false}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// One roll and its outcome: enter is 1 for rolling into the icon and 0 for rolling out of it, and
// scripts is empty where the roll must be ignored.
struct RollCase {
    const char* name;
    bool carrying;
    int32_t enter;
    Lines scripts;
    bool highlightedAfter;
};

class IconRollTest : public testing::TestWithParam<RollCase> {};

TEST_P(IconRollTest, HighlightsAndFiresOnlyWhileNothingIsCarried)
{
    const RollCase& c = GetParam();
    RuntimeWorld world;
    Lines trace;
    auto* const icon = new TracedIcon(trace, kActionIconKind);
    world.fQueue.PostAttach(icon);
    // A live CarriedItem is what makes the hand count as full, so it has to be attached by the
    // Pump below before the roll is handled. It needs no source object for that.
    if (c.carrying) world.fQueue.PostAttach(new CarriedItem(nullptr, Point()));
    world.Pump();
    // The highlight starts opposite to what the roll would set, so an ignored roll is visible. For
    // enter 1 it starts off: it ends on with an empty hand and stays off while carrying. For enter
    // 0 it starts on, and carrying leaves it on.
    icon->SetHighlight(c.enter != 0 ? 0 : 1);
    trace.clear();

    RollEvent roll(icon, Point(1, 1), Point(2, 2), c.enter);
    icon->OnRoll(roll, world.fQueue);

    EXPECT_EQ(trace, c.scripts);
    EXPECT_EQ(icon->IsHighlighted(), c.highlightedAfter);
    world.Pump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IconRollTest,
    testing::Values(RollCase{"IntoWithNothingCarried", false, 1, {"script " + std::to_string(kRollIntoScript)}, true},
                    RollCase{"OutOfWithNothingCarried", false, 0, {"script " + std::to_string(kRollOutOfScript)},
                             false},
                    RollCase{"IntoWhileCarrying", true, 1, {}, false},
                    RollCase{"OutOfWhileCarrying", true, 0, {}, true}),
    [](const testing::TestParamInfo<RollCase>& info) { return std::string(info.param.name); });

// One roll between two points, with enter as in RollCase; rollsContainer says whether the list
// must get a roll event of its own.
struct ContainerRollCase {
    const char* name;
    int32_t enter;
    Point previous;
    Point point;
    bool rollsContainer;
};

class IconContainerRollTest : public testing::TestWithParam<ContainerRollCase> {};

// The icon sits at (10, 10)-(30, 30) inside its list's area (0, 0)-(100, 50).
TEST_P(IconContainerRollTest, TellsTheListWhenThePointerCrossesItsEdge)
{
    const ContainerRollCase& c = GetParam();
    RuntimeWorld world;
    Lines trace;
    FakeObject* const list = world.Live(kUpperGadgetPanelKind, 3, Rect(0, 0, 100, 50));
    auto* const icon = new TracedIcon(trace, kIdeaIconKind);
    icon->fContainer = list;
    icon->SetHitRect(Rect(10, 10, 30, 30));
    world.fQueue.PostAttach(icon);
    world.Pump();

    RollEvent roll(icon, c.previous, c.point, c.enter);
    icon->OnRoll(roll, world.fQueue);

    Lines expected;
    if (c.rollsContainer) expected.push_back(std::to_string(kRollEvent) + " for " + std::to_string(kUpperGadgetPanelKind));
    // The roll may queue events for other targets as well, so just the lines aimed at the list's
    // kind are compared.
    Lines forList;
    for (const std::string& line : QueuedEvents(world.fQueue)) {
        if (line.find(" for " + std::to_string(kUpperGadgetPanelKind)) != std::string::npos) forList.push_back(line);
    }
    EXPECT_EQ(forList, expected);
    world.Pump();
}

// Both entering cases start at (5, 5), so the new point decides: (20, 20) lies on the icon and the
// list hears nothing, while (40, 40) is off the icon though still in the list, and the list is
// told. When leaving, both points lie on the same side of the list's edge: x 40 and 45 are within
// 0 to 100, x 140 and 145 are beyond it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IconContainerRollTest,
    testing::Values(ContainerRollCase{"IntoWithThePointerOnTheIcon", 1, Point(5, 5), Point(20, 20), false},
                    ContainerRollCase{"IntoWithThePointerOffTheIcon", 1, Point(5, 5), Point(40, 40), true},
                    ContainerRollCase{"OutOfFromInsideTheList", 0, Point(40, 40), Point(45, 45), false},
                    ContainerRollCase{"OutOfFromOutsideTheList", 0, Point(140, 40), Point(145, 45), true}),
    [](const testing::TestParamInfo<ContainerRollCase>& info) { return std::string(info.param.name); });

// An element that records what is asked of it.
class RecordingElement : public FillElement {
public:
    explicit RecordingElement(Lines& trace) : fTrace(trace) {}
    // This line in the trace shows that the last holder of the movie has let go of it, which the
    // hiding test relies on. The list must therefore still exist when the element is destroyed.
    ~RecordingElement() override { fTrace.push_back("element deleted"); }

    // The argument is dropped, so the tests check that and when the movie is played, but not with
    // what value.
    void Play(int32_t) override { fTrace.push_back("play"); }
    void Stop() override { fTrace.push_back("stop"); }
    void LoopForever() override { fTrace.push_back("loop forever"); }
    // The element reports itself open although no file was read, so code that asks first can go on
    // to play it.
    bool IsOpen() override { return true; }

private:
    Lines& fTrace;
};

// Movies are recording elements, pictures plain fill elements.
class IconPlayers final : public AssetPlayers {
public:
    // Stands in for the real players so that no media file is needed. The trace is handed on to
    // each movie element, while pictures record nothing, so a trace line from an element comes
    // from a movie.
    explicit IconPlayers(Lines& trace) : fTrace(trace) {}
    void ServiceAssetPlayers() override {}
    SoundVolume MusicVolume() override { return SoundVolume(100); }
    DisplayElement* BuildFill(const KVAssetRef&) override { return new FillElement(); }
    DisplayElement* BuildPictureSequence(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPaintedFill(const KVAssetRef&) override { return new FillElement(); }
    // The out parameters are left as the caller set them; the tests depend on the returned element
    // alone.
    DisplayElement* BuildMovie(const KVAssetRef&, const ScaledTime&, const ScaledTime&, bool*, int32_t*,
                               DisplayElement**, bool*) override
    {
        return new RecordingElement(fTrace);
    }
    SafeString ReadTextFile(const KVAssetRef&, int32_t) override { return SafeString(); }

private:
    Lines& fTrace;
};

class IconMediaTest : public WorldFixture {
protected:
    IconMediaTest()
    {
        // The state has to be open for writing before a test body runs, because the helpers below
        // store assets, lists, icons and enable records in the database. The context then gets
        // pointers to members of this fixture, which stay valid until its destruction.
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        fWorld.fContext.fMediaSettings = &fSettings;
        fWorld.fContext.fAssetPlayers = &fPlayers;
        fWorld.fContext.fEnabledTable = &fEnabled;
    }
    ~IconMediaTest() override
    {
        // Some tests end with events still queued; IconPointTest, for one, reads its commands and
        // does not pump. They are deleted here, while the objects they point to and the services
        // in the context still exist, and the enabled table is unloaded before the base fixture
        // goes.
        fWorld.fQueue.DeleteAll();
        fEnabled.Unload();
    }

    // The id of a stored list holding one asset of the file; 0 for no file.
    uint32_t ListOf(const char* file)
    {
        // Zero is the "no list" id that StoredIcon writes into the icon, so a null file name gives
        // an icon without that picture.
        if (file == nullptr) return 0;
        ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
        asset->SetFile(String(file));
        ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
        list->Items().Add(*asset.Get());
        return static_cast<uint32_t>(list->fID);
    }
    template <class Icon>
    ObjectRef<Icon> StoredIcon(const char* picture, const char* highlight)
    {
        // The first list is the normal picture or movie and the second the highlight picture, as
        // the checks on NormalLink and HighlightLink show. Both ids are written after the icon has
        // been added to the store.
        ObjectRef<Icon> icon = Add(new Icon());
        icon->fFirstAssetListId = static_cast<int32_t>(ListOf(picture));
        icon->fSecondAssetListId = static_cast<int32_t>(ListOf(highlight));
        return icon;
    }
    // The icon live and shown, its group filled by a command.
    TracedIcon* ShownIcon(ContentIcon* definition)
    {
        // Two pumps are needed: the first makes the icon live, the second delivers the show
        // command that fills its group. A plain IconObject does not post that command itself,
        // unlike the ActionIconObject tested further down.
        auto* const icon = new TracedIcon(fTrace, kActionIconKind, definition);
        fWorld.fQueue.PostAttach(icon);
        fWorld.Pump();
        fWorld.fQueue.PostShowState(1, icon);
        fWorld.Pump();
        return icon;
    }
    // Enable records, loaded into the enabled table.
    void LoadEnabled(const std::vector<const CNeoPersist*>& targets)
    {
        // Each target gets one record that says enabled, and a later click is expected to turn it
        // off. Targets left out have no entry in the table, which IconRowTest uses for its second
        // icon.
        for (const CNeoPersist* target : targets) {
            ObjectRef<KVEnabled> record(new KVEnabled(), kAdoptRef);
            fDatabase->StateStore().AddObject(record.Get(), 1, 0);
            record->SetTarget(target);
            record->SetEnabled(true);
        }
        // A failed ASSERT returns from this helper and not from the calling test, which would
        // carry on with the failure recorded.
        ASSERT_TRUE(fEnabled.Load(fDatabase.get()));
    }

    // Member order matters here. Members are destroyed in reverse, so fWorld goes first, while the
    // enabled table, the players, the settings and the trace its objects use are still there. A
    // movie deleted with the world can then still write "element deleted" to fTrace.
    Lines fTrace;
    MediaSettings fSettings;
    IconPlayers fPlayers{fTrace};
    EnabledTable fEnabled;
    RuntimeWorld fWorld;
};

TEST_F(IconMediaTest, FillsTheGroupOnceAndShowsTheHighlightPictureAsItsSecondEntry)
{
    ObjectRef<KVActionIcon> definition = StoredIcon<KVActionIcon>("harbour.mov", "glow.pic");
    TracedIcon* const icon = ShownIcon(definition.Get());
    ASSERT_NE(icon->NormalLink(), nullptr);
    ASSERT_NE(icon->HighlightLink(), nullptr);
    EXPECT_EQ(icon->LabelLink(), nullptr) << "the icon lists no label";
    ASSERT_EQ(icon->Group().Count(), 2);
    // Entry 0 must be the normal element and entry 1 the highlight element, because the current
    // index is what selects the picture: 0 at rest, 1 while highlighted.
    EXPECT_EQ(icon->Group().EntryAt(0)->fElement, icon->NormalLink()->Element());
    EXPECT_EQ(icon->Group().EntryAt(1)->fElement, icon->HighlightLink()->Element());
    EXPECT_EQ(icon->Group().CurrentIndex(), 0) << "the highlight layer starts hidden";

    fWorld.fQueue.PostShowState(1, icon);
    fWorld.Pump();
    EXPECT_EQ(icon->Group().Count(), 2) << "a second command adds nothing";

    icon->SetHighlight(1);
    EXPECT_EQ(icon->Group().CurrentIndex(), 1);
    // Command 0 is not the same as PostHide. It drops the highlight and returns to entry 0 but
    // keeps the links and both entries, whereas PostHide empties the group.
    fWorld.fQueue.PostShowState(0, icon);
    fWorld.Pump();
    EXPECT_FALSE(icon->IsHighlighted());
    EXPECT_EQ(icon->Group().CurrentIndex(), 0);
    EXPECT_EQ(icon->Group().Count(), 2) << "command 0 only takes the highlight away";
}

TEST_F(IconMediaTest, AMovieWithoutHighlightPicturePlaysForEverWhileHighlighted)
{
    ObjectRef<KVActionIcon> definition = StoredIcon<KVActionIcon>("harbour.mov", nullptr);
    TracedIcon* const icon = ShownIcon(definition.Get());
    EXPECT_EQ(icon->Group().Count(), 1);
    // Filling the group may already have recorded something, so the trace is cleared to leave just
    // the effect of the highlight.
    fTrace.clear();

    icon->SetHighlight(1);
    // With a single entry there is no second picture to switch to, so the highlight drives the
    // movie instead. Looping has to be set before play, and the comparison checks that order too.
    EXPECT_EQ(fTrace, (Lines{"loop forever", "play"}));
    fTrace.clear();
    icon->SetHighlight(0);
    EXPECT_EQ(fTrace, Lines{"stop"});
}

TEST_F(IconMediaTest, HidingLetsEveryLinkGoAndEmptiesTheGroup)
{
    ObjectRef<KVActionIcon> definition = StoredIcon<KVActionIcon>("harbour.mov", "glow.pic");
    TracedIcon* const icon = ShownIcon(definition.Get());
    // After this the trace must hold exactly one line. The glow.pic element is a plain fill and
    // records nothing, and no "stop" is expected since the icon was not highlighted.
    fTrace.clear();

    fWorld.fQueue.PostHide(icon);
    fWorld.Pump();
    EXPECT_EQ(icon->NormalLink(), nullptr);
    EXPECT_EQ(icon->HighlightLink(), nullptr);
    EXPECT_EQ(icon->Group().Count(), 0);
    EXPECT_EQ(fTrace, (Lines{"element deleted"})) << "the icon's play request on the movie was given back";
    EXPECT_TRUE(fWorld.fTable.Snapshot(kMediaObjectKind).empty()) << "the shared media were detached";
}

// One pointing event: defined chooses whether the icon has a definition to name a cursor, and show
// is 1 on entering and 0 on leaving.
struct PointCase {
    const char* name;
    bool defined;
    int32_t show;
    // (cursor object id, command value) of the commands posted.
    std::vector<std::pair<int32_t, int32_t>> commands;
};

// The fixture already brings in testing::Test through IconMediaTest, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class IconPointTest : public IconMediaTest, public testing::WithParamInterface<PointCase> {};

constexpr int32_t kIconCursorId = 7301;

// The default pointer (id 0, no definition) and the object of the icon's
// cursor are live.
TEST_P(IconPointTest, ShowsOrHidesTheCursorTheIconNamesAndNeverTheDefaultPointer)
{
    const PointCase& c = GetParam();
    auto* const cursor = new KVCursor();
    // The id is set before the cursor is stored, so that the icon's fFirstCursorId of 7301 finds
    // it.
    cursor->fID = kIconCursorId;
    Add(cursor);
    ObjectRef<KVActionIcon> definition = StoredIcon<KVActionIcon>(nullptr, nullptr);
    definition->fFirstCursorId = kIconCursorId;
    // Object 0 is live so that a command sent to it by mistake would be caught, appearing in the
    // list as (0, value).
    fWorld.Live(kCursorObjectKind, 0);
    fWorld.Live(kCursorObjectKind, kIconCursorId)->fHasDefinition = true;
    auto* const icon = new TracedIcon(fTrace, kActionIconKind, c.defined ? definition.Get() : nullptr);
    fWorld.fQueue.PostAttach(icon);
    fWorld.Pump();

    PointTargetEvent point(c.show, Point(3, 3), icon);
    icon->OnPointTarget(point, fWorld.fQueue);

    std::vector<std::pair<int32_t, int32_t>> commands;
    for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
        ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
        // Other kinds of event may be queued too, but just commands show or hide a cursor, so the
        // rest are skipped.
        if (event->GetKind() != kCommandEvent) continue;
        commands.emplace_back(event->GetTarget()->GetObjectId(), event->Value());
    }
    EXPECT_EQ(commands, c.commands);
}

INSTANTIATE_TEST_SUITE_P(Cases, IconPointTest,
                         testing::Values(PointCase{"WithoutDefinition", false, 1, {}},
                                         PointCase{"Entering", true, 1, {{kIconCursorId, 1}}},
                                         PointCase{"Leaving", true, 0, {{kIconCursorId, 0}}}),
                         [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

// A row's kind and the maker of its icons' live objects.
struct RowCase {
    // The make member is a plain function pointer, so the lambdas given for it cannot capture
    // anything. Each casts the definition down to its own icon class, which is valid because
    // Stored picks the class from the same kind.
    const char* name;
    int32_t kind;
    int32_t classId;
    IconObject* (*make)(ContentIcon& definition);
};

class IconRowTest : public IconMediaTest, public testing::WithParamInterface<RowCase> {
protected:
    ObjectRef<ContentIcon> Stored()
    {
        if (GetParam().kind == kActionIconKind) {
            // The temporary reference returned by StoredIcon lives to the end of the full
            // expression, so the icon is still held while the reference to its base class is built
            // from the raw pointer.
            return ObjectRef<ContentIcon>(StoredIcon<KVActionIcon>("a.pic", nullptr).Get());
        }
        return ObjectRef<ContentIcon>(StoredIcon<KVEmotionIcon>("a.pic", nullptr).Get());
    }
};

TEST_P(IconRowTest, AClickClosesTheWholeRowAndDisablesOnlyIconsWithAnEntry)
{
    ObjectRef<ContentIcon> first = Stored();
    ObjectRef<ContentIcon> second = Stored();
    // Just the first icon gets an enable record, so one click shows both outcomes: an entry that
    // is switched off and an icon that has none.
    LoadEnabled({first.Get()});
    const int32_t classId = GetParam().classId;
    IconObject* const clicked = GetParam().make(*first.Get());
    IconObject* const other = GetParam().make(*second.Get());
    for (IconObject* icon : {clicked, other}) fWorld.fQueue.PostAttach(icon);
    fWorld.Pump();
    ASSERT_EQ(fWorld.fTable.Snapshot(GetParam().kind).size(), 2u);
    // Deliveries from the attaching are dropped, so the count of two commands below comes from the
    // click alone.
    fWorld.fDeliveries.clear();

    MouseDownEvent click(clicked, Point(1, 1));
    clicked->OnMouseClick(click, fWorld.fQueue);
    fWorld.Pump();

    EXPECT_TRUE(fWorld.fTable.Snapshot(GetParam().kind).empty());
    Trace commands;
    for (const Call& call : fWorld.fDeliveries) {
        // Commands to other kinds of object are left out; the two that remain are one for the
        // clicked icon and one for its neighbour.
        if (call.fWhat == std::to_string(kCommandEvent) && call.fKind == GetParam().kind) commands.push_back(call);
    }
    EXPECT_EQ(commands.size(), 2u) << "each icon of the row is told to go";
    EXPECT_FALSE(fEnabled.IsEnabled(classId, first->fID));
    EXPECT_TRUE(fEnabled.FindEntry(classId, first->fID)->IsChanged());
    EXPECT_FALSE(fEnabled.HasEntry(classId, second->fID)) << "no entry is made for an icon without one";
    // An id without an entry counts as enabled, so this holds for the second icon even though the
    // click took it off the screen.
    EXPECT_TRUE(fEnabled.IsEnabled(classId, second->fID));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IconRowTest,
    testing::Values(RowCase{"Action", kActionIconKind, KVActionIcon::kClassId,
                            [](ContentIcon& definition) -> IconObject* {
                                return new ActionIconObject(static_cast<KVActionIcon*>(&definition));
                            }},
                    RowCase{"Emotion", kEmotionIconKind, KVEmotionIcon::kClassId,
                            [](ContentIcon& definition) -> IconObject* {
                                return new EmotionIconObject(static_cast<KVEmotionIcon*>(&definition));
                            }}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST_F(IconMediaTest, AnActionIconShowsItselfWhenActivated)
{
    ObjectRef<KVActionIcon> definition = StoredIcon<KVActionIcon>("a.pic", nullptr);
    auto* const icon = new ActionIconObject(definition.Get());
    // Unlike ShownIcon, no show command is posted here; one Pump has to deliver both the
    // activation and the command it causes.
    fWorld.fQueue.PostAttach(icon);
    fWorld.Pump();
    EXPECT_EQ(icon->Group().Count(), 1) << "its activation posted the command that fills the group";
    EXPECT_EQ(icon->Definition(), definition.Get());
}

TEST_F(IconMediaTest, AnEmotionIconIsPreloadedOnceAndOnlyWhenStored)
{
    ObjectRef<KVEmotionIcon> definition = StoredIcon<KVEmotionIcon>("a.pic", nullptr);
    PreloadEmotionIcon(definition->fID, fWorld.fQueue);
    // The first preload has to be delivered before the second is asked for, since the test is
    // about an icon that is already live. A second object would make the snapshot size 2.
    fWorld.Pump();
    PreloadEmotionIcon(definition->fID, fWorld.fQueue);
    fWorld.Pump();
    const std::vector<RuntimeObject*> live = fWorld.fTable.Snapshot(kEmotionIconKind);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->GetObjectId(), definition->fID);

    // An id 1000 above the stored one belongs to no icon. The queue was emptied by the last Pump,
    // so a count of 0 without pumping shows that nothing was posted.
    PreloadEmotionIcon(definition->fID + 1000, fWorld.fQueue);
    EXPECT_EQ(fWorld.fQueue.Count(), 0u) << "no stored icon has the id";
}

}  // namespace
