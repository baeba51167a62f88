// Tests of the topic item over stored content: the jump-cut values read from
// its "FixJumpCut" action, a click moving a first-raised topic between the
// topic lists and what it posts, and the end of its sequence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVConversation.h"
#include "content/KVTrigger.h"
#include "media/TextListBox.h"
#include "runtime/ActionRunner.h"
#include "runtime/EnableAction.h"
#include "runtime/TopicItem.h"
#include "screens/AssetSequence.h"
#include "screens/ScreenEvent.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// One callout action: its name and its first two arguments.
struct CalloutSpec {
    const char* name;
    Operand first;
    Operand second;
};

// Content is built the way stored content is linked: each piece is added to the database first,
// then named by its id in the piece that refers to it. The derived test classes reuse these
// helpers for clicks, jump cuts and enabling.
class TopicItemTest : public WorldFixture {
protected:
    ~TopicItemTest() override
    {
        // This body runs before fWorld is destroyed, so the queue can still be emptied here. The
        // two topic lists are not members of the fixture and would not be emptied by its
        // destruction, so lines left by one case could reach the next.
        fWorld.fQueue.DeleteAll();
        NewTopicsList()->DeleteAll();
        RaisedTopicsList()->DeleteAll();
    }

    // A conversation whose one trigger runs the callouts, in order.
    ObjectRef<KVConversation> Conversation(const std::vector<CalloutSpec>& callouts)
    {
        // The chain is built from the inside out, because each outer object needs the id of the
        // one inside it. With no callouts the whole chain still exists and ends in an empty action
        // list, so that case tests an empty list and not a missing one.
        ObjectRef<KVActionList> actions = Add(new KVActionList());
        for (const CalloutSpec& spec : callouts) {
            ObjectRef<KVAction> action = Add(new KVAction());
            action->SetKind(KVAction::kCallout);
            action->SetFunctionName(spec.name);
            action->SetArgumentCount(2);
            action->SetArgument(0, spec.first);
            action->SetArgument(1, spec.second);
            actions->Items().Add(*action.Get());
        }
        ObjectRef<KVTrigger> trigger = Add(new KVTrigger());
        trigger->SetActionListId(static_cast<int32_t>(actions->fID));
        ObjectRef<KVTriggerList> triggers = Add(new KVTriggerList());
        triggers->Items().Add(*trigger.Get());
        ObjectRef<KVConversation> conversation = Add(new KVConversation());
        conversation->SetTriggerListId(static_cast<uint32_t>(triggers->fID));
        return conversation;
    }
    // The conversation's question becomes a list of one asset.
    void GiveQuestion(KVConversation& conversation)
    {
        // The asset is a default one, since the tests depend on there being an entry to play and
        // not on what it holds. A conversation that never gets this call stands for one with
        // nothing to play.
        ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
        list->Items().Add(*Add(new KVAssetRef()).Get());
        conversation.SetFirstAssetListId(static_cast<uint32_t>(list->fID));
    }
    // The queued events as "kind:target kind", first to last.
    std::vector<std::string> Queued()
    {
        std::vector<std::string> queued;
        // Events are read in place and stay queued, so a test can compare them and still pump them
        // afterwards.
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
            RuntimeObject* const target = event->GetTarget();
            // An event without a target gives -1 as its target kind, so it shows up in a
            // comparison instead of being read through null.
            queued.push_back(std::to_string(event->GetKind()) + ":"
                             + std::to_string(target != nullptr ? target->GetKind() : -1));
        }
        return queued;
    }

    RuntimeWorld fWorld;
};

struct JumpCutCase {
    const char* name;
    std::vector<CalloutSpec> callouts;
    bool found;
    // Both values are -1 where found is false, because the test presets its outputs to -1 and
    // expects a failed read to leave them alone.
    int32_t first;
    int32_t second;
};

// These operands must stay above kJumpCutCases, which copies them: objects in one file are
// initialised in the order of their definition.
const Operand kNumber3(3, Operand::kInteger);
const Operand kNumber5(5, Operand::kInteger);
const Operand kNumber0(0, Operand::kInteger);
const Operand kVariable(7, Operand::kVariable);

// Zero counts as a number, so FirstZero succeeds with 0 and 5. In VariableStopsTheSearch the first
// FixJumpCut has a variable as its second argument: the read fails without trying the later 5, 5,
// and not even the valid 3 is written out.
const JumpCutCase kJumpCutCases[] = {
    {"NoAction", {}, false, -1, -1},
    {"OtherCalloutOnly", {{"PlayIt", kNumber3, kNumber5}}, false, -1, -1},
    {"BothNumbers", {{"FixJumpCut", kNumber3, kNumber5}}, true, 3, 5},
    {"FirstZero", {{"FixJumpCut", kNumber0, kNumber5}}, true, 0, 5},
    {"AfterAnotherCallout", {{"PlayIt", kNumber5, kNumber5}, {"FixJumpCut", kNumber5, kNumber3}}, true, 5, 3},
    {"FirstActionWins", {{"FixJumpCut", kNumber3, kNumber0}, {"FixJumpCut", kNumber5, kNumber5}}, true, 3, 0},
    {"VariableStopsTheSearch", {{"FixJumpCut", kNumber3, kVariable}, {"FixJumpCut", kNumber5, kNumber5}}, false, -1, -1},
};

// WithParamInterface adds only the parameter to the existing fixture; TestWithParam would bring in
// a second testing::Test base.
class TopicJumpCutTest : public TopicItemTest, public testing::WithParamInterface<JumpCutCase> {};

TEST_P(TopicJumpCutTest, ReadsTheFirstFixJumpCutAction)
{
    const JumpCutCase& c = GetParam();
    ObjectRef<KVConversation> conversation = Conversation(c.callouts);
    // The preset cannot be 0, which is a valid result in the table; -1 is expected by no
    // successful case, so a stray write on failure is noticed.
    int32_t first = -1;
    int32_t second = -1;
    EXPECT_EQ(TopicItem::ReadJumpCut(*conversation.Get(), &first, &second), c.found);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
}

// The case name becomes part of the test name, so it must be unique in its table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Actions, TopicJumpCutTest, testing::ValuesIn(kJumpCutCases),
                         [](const testing::TestParamInfo<JumpCutCase>& info) { return info.param.name; });

TEST_F(TopicItemTest, ActivationKeepsTheJumpCutValues)
{
    ObjectRef<KVConversation> conversation = Conversation({{"FixJumpCut", kNumber3, kNumber5}});
    auto* const topic = new TopicItem(conversation.Get(), 1);
    fWorld.fQueue.PostAttach(topic);
    // The values are read by the topic's activation, so the attach has to be delivered before the
    // getters are checked.
    fWorld.Pump();
    EXPECT_EQ(topic->FirstJumpCut(), 3);
    EXPECT_EQ(topic->SecondJumpCut(), 5);
}

// The first three flags set the scene; nowRaised and posted are what the click must lead to.
struct ClickCase {
    const char* name;
    bool counted;
    bool inNewList;
    bool question;
    bool nowRaised;
    std::vector<std::string> posted;
};

// These strings have the form Queued() returns and must be defined before the table that copies
// them.
const std::string kBoxCommand = std::to_string(kCommandEvent) + ":" + std::to_string(kConversationBoxKind);
const std::string kSequenceStart = std::to_string(kActivationEvent) + ":" + std::to_string(kAssetSequenceKind);
const std::string kTopicEnd = std::to_string(kDeactivationEvent) + ":" + std::to_string(kTopicItemKind);

// A line moves only if the conversation is counted and the line is in the new list; whether there
// is a question decides only what is played. In AlreadyRaisedPlays the line is in neither list,
// and the click adds it to neither. In the last case the line still moves, but the topic ends and
// the box gets a second command.
const ClickCase kClickCases[] = {
    {"FirstRaisedCountedMoves", true, true, true, true, {kBoxCommand, kSequenceStart}},
    {"UncountedStaysNew", false, true, true, false, {kBoxCommand, kSequenceStart}},
    {"AlreadyRaisedPlays", true, false, true, false, {kBoxCommand, kSequenceStart}},
    {"NothingToPlayEndsAndReshowsBox", true, true, false, true, {kBoxCommand, kTopicEnd, kBoxCommand}},
};

class TopicClickTest : public TopicItemTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(TopicClickTest, MovesTheLineAndPlays)
{
    const ClickCase& c = GetParam();
    fWorld.Live(kConversationBoxKind, 1);
    ObjectRef<KVConversation> conversation = Conversation({});
    conversation->SetCounted(c.counted ? 1 : 0);
    if (c.question) GiveQuestion(*conversation.Get());
    auto* const topic = new TopicItem(conversation.Get(), 1);
    fWorld.fQueue.PostAttach(topic);
    // Pumping delivers the attach and clears the queue, so the comparison below sees only what the
    // click posts.
    fWorld.Pump();
    const auto id = static_cast<uintptr_t>(conversation->fID);
    if (c.inNewList) {
        ASSERT_EQ(NewTopicsList()->AppendLine("Harbour", id), 1);
    }

    MouseDownEvent click(topic, Point());
    // The handler is called directly, which leaves the events it posts in the queue to be
    // compared.
    topic->OnMouseClick(click, fWorld.fQueue);
    EXPECT_EQ(Queued(), c.posted);
    EXPECT_EQ(RaisedTopicsList()->ContainsData(id), c.nowRaised);
    // The line stays new only if it was there and did not move: true and not false for
    // UncountedStaysNew, true and not true for FirstRaisedCountedMoves.
    EXPECT_EQ(NewTopicsList()->ContainsData(id), c.inNewList && !c.nowRaised);
    if (c.nowRaised) {
        EXPECT_EQ(RaisedTopicsList()->TextForData(id), String("Harbour"));
    }
    // The topic must not be used after this, as the pump may deliver its own end.
    fWorld.Pump();
}

INSTANTIATE_TEST_SUITE_P(Clicks, TopicClickTest, testing::ValuesIn(kClickCases),
                         [](const testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

// A silent member plays at once; with nothing to play it goes.
TEST_F(TopicItemTest, SilentMemberPlaysOnActivation)
{
    for (const bool question : {true, false}) {
        SCOPED_TRACE(question);
        ObjectRef<KVConversation> conversation = Conversation({});
        if (question) GiveQuestion(*conversation.Get());
        auto* const topic = new TopicItem(conversation.Get(), 0);
        // The topic is put in the table and activated by hand, because pumping an attach would
        // also deliver the play decision before it could be read.
        fWorld.fTable.Add(topic);
        ActivationEvent activation(topic);
        topic->OnActivate(activation, fWorld.fQueue);
        // What the activation itself posts comes first; the play decision last.
        const std::vector<std::string> queued = Queued();
        ASSERT_FALSE(queued.empty());
        EXPECT_EQ(queued.back(), question ? kSequenceStart : kTopicEnd);
        // Both passes share one world, so the queue is cleared here before the next pass.
        fWorld.Pump();
    }
}

// A conversation box that offers the conversations of its list.
class BoxStandIn : public TriggeredObject {
public:
    // The list becomes the definition, which is where the offered conversations are looked up.
    explicit BoxStandIn(KVConversationList* list) { SetDefinition(list, 0); }
    int32_t GetKind() const override { return kConversationBoxKind; }
};

struct EnableTopicCase {
    const char* name;
    bool offered;
    // 0 is a hidden box and 1 a shown one; only the shown box adds a show command for the new
    // topic.
    int32_t boxState;
    std::vector<std::string> posted;
};

const std::string kTopicStart = std::to_string(kActivationEvent) + ":" + std::to_string(kTopicItemKind);
const std::string kTopicShow = std::to_string(kCommandEvent) + ":" + std::to_string(kTopicItemKind);

const EnableTopicCase kEnableTopicCases[] = {
    {"NotOffered", false, 1, {}},
    {"OfferedHiddenBox", true, 0, {kTopicStart}},
    {"OfferedShownBox", true, 1, {kTopicStart, kTopicShow}},
};

class EnableTopicTest : public TopicItemTest, public testing::WithParamInterface<EnableTopicCase> {};

TEST_P(EnableTopicTest, MakesAListedTopicForTheLiveBox)
{
    const EnableTopicCase& c = GetParam();
    ObjectRef<KVConversation> conversation = Conversation({});
    ObjectRef<KVConversationList> list = Add(new KVConversationList());
    // Another conversation always comes first, so NotOffered searches a list that is not empty and
    // the offered cases must look past the first entry.
    list->Items().Add(*Add(new KVConversation()).Get());
    if (c.offered) list->Items().Add(*conversation.Get());
    auto* const box = new BoxStandIn(list.Get());
    box->SetState(c.boxState);
    fWorld.fTable.Add(box);

    ActionRunner runner;
    // The box is not passed in; it has to be found among the live objects, which is why it was
    // added to the table above.
    EnableConversation(runner, static_cast<int32_t>(conversation->fID), fWorld.fQueue);
    EXPECT_EQ(Queued(), c.posted);
    if (c.offered) {
        // The topic is made inside the call, so the test can reach it only as the target of the
        // first event, its activation.
        auto* const topic = dynamic_cast<TopicItem*>(fWorld.fQueue.EventAt(0)->GetTarget());
        ASSERT_NE(topic, nullptr);
        EXPECT_TRUE(topic->IsListed());
        EXPECT_EQ(topic->GetObjectId(), static_cast<int32_t>(conversation->fID));
    }
    fWorld.Pump();
}

INSTANTIATE_TEST_SUITE_P(Boxes, EnableTopicTest, testing::ValuesIn(kEnableTopicCases),
                         [](const testing::TestParamInfo<EnableTopicCase>& info) { return info.param.name; });

}  // namespace
