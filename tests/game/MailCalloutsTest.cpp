// The mail callouts over a saved game's mail lists and recording services:
// the header list's scrolling, its page at a mail, what its rows show, the
// split of a mail's text, the delivery of pending mail, read marks, the mail
// openings, sending and deleting, forwarding to the chosen recipients, the
// reading view and the data terminal's page.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVGameState.h"
#include "content/KVInterfaceItem.h"
#include "content/KVSavedStateRecords.h"
#include "core/Color.h"
#include "gadgets/AddressView.h"
#include "gadgets/EmailHeaders.h"
#include "game/DataTerminalPage.h"
#include "runtime/GameStateHolder.h"
#include "runtime/PendingEmailQueue.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/game/CalloutFixture.h"
#include "tests/runtime/RecordingTextEntryServices.h"

namespace KESTRO_UNITY_ID {

using text_entry_fixtures::Calls;
using text_entry_fixtures::RecordingServices;
using Ids = std::vector<int32_t>;

// Gives the tests a saved game with the received, read and pending lists, all empty at first, and
// the services that record what the callouts draw. The callouts reach the state through the
// world's context.
class MailFixture : public callout_fixtures::CalloutFixture {
protected:
    MailFixture()
    {
        fServices.fEntriesItem = AddressView::kEntriesItem;
        fServices.fAssetColour = Color::FromStandard(Color::kBlack);
        fServices.fAssetWord3 = 0;
        fState = ObjectRef<KVGameState>(new KVGameState(), kAdoptRef);
        fDatabase->StateStore().AddObject(fState.Get(), 1, 0);
        fHolder.SetDefinition(fState.Get(), 0);
        // The context keeps a plain pointer into this fixture, which the destructor has to clear.
        fWorld.fContext.fGameStateHolder = &fHolder;
        fReceived = Attach(new KVEmail());
        fRead = Attach(new KVEmailRead());
        fPending = Attach(new KVEmailPending());
        // A build chooses the terminal's rows and starts at the top.
        AddressView::Build('X');
    }
    // The address view, the forwarding mode and the forwarded object outlive the fixture, so they
    // are reset by hand. The context's pointer is cleared before the holder it points to lets go
    // of its record.
    ~MailFixture() override
    {
        AddressView::ReleaseAll();
        AddressView::ReleaseFont();
        AddressView::SetForwardingMode(0);
        SetCurrentForwardedObject(0);
        fWorld.fContext.fGameStateHolder = nullptr;
        fHolder.Release();
    }

    template <class R>
    ObjectRef<R> Attach(R* record)
    {
        // Takes over the reference from new and returns it, so the caller can keep the record.
        ObjectRef<R> held(record, kAdoptRef);
        // An expectation and not an assertion, because googletest's assertions cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(AttachRecord(fDatabase.get(), record, fState.Get()));
        return held;
    }
    // Replaces the record's ids.
    template <class R>
    static void SetIds(R& record, const Ids& ids)
    {
        record.Items().RemoveAll();
        for (const int32_t id : ids) record.Items().Add(id);
        // The list was changed directly, so the record is packed again to bring its stored form
        // into line.
        record.Pack();
    }
    template <class R>
    static Ids IdsOf(R& record)
    {
        Ids ids;
        for (uint32_t i = 0; i < record.Items().Count(); ++i) ids.push_back(*record.Items().RefAtIndex(i));
        return ids;
    }

    // A text asset of the content with a text the services know.
    int32_t Asset(const std::string& text, int32_t id = 0)
    {
        auto* const asset = new KVAssetRef();
        // Set before the asset is added, so that it is added under the wanted id. With 0 the
        // asset's id is not chosen here.
        if (id != 0) asset->fID = id;
        ObjectRef<KVAssetRef> held = Add(asset);
        held->SetKind(4);
        // The text is entered twice because the services know it by id in one table and by the
        // asset's address in the other.
        fServices.fTexts[held->fID] = text;
        fServices.fAssetNames[held.Get()] = text;
        // Keeps the asset alive, since the names above are keyed by its address.
        fAssets.push_back(held);
        return held->fID;
    }
    // Received mails m0, m1 ... whose header lines are "a<i>\n" and "b<i>\n".
    Ids Mails(int count)
    {
        // A mail's text has four lines, so mail 0 is "m0", "a0", "b0" and "body 0". The rows show
        // the second and third. The received list is replaced and not extended.
        Ids ids;
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            ids.push_back(Asset("m" + n + "\na" + n + "\nb" + n + "\nbody " + n));
        }
        SetIds(*fReceived.Get(), ids);
        return ids;
    }

    // Does not pump, so the checks see what the callout does during its own dispatch.
    void Run(const char* name, std::initializer_list<Operand> arguments)
    {
        ObjectRef<KVAction> action = Callout(name, arguments);
        DispatchCallout(action.Get(), &fWorld.fQueue);
    }

    FakeCoreEnvironment fEnvironment;
    // Declared before the scope that refers to it, so the scope ends first.
    RecordingServices fServices;
    TextEntryServicesScope fScope{fServices};
    ObjectRef<KVGameState> fState;
    GameStateHolder fHolder;
    ObjectRef<KVEmail> fReceived;
    ObjectRef<KVEmailRead> fRead;
    ObjectRef<KVEmailPending> fPending;
    std::vector<ObjectRef<KVAssetRef>> fAssets;
};

// --- Scrolling the headers.

struct ScrollCase {
    const char* name;
    int headers;
    uint32_t from;
    // In the cases 0 moves up one row, 1 down one, 10 up seven and 11 down seven. The number 5
    // stands for a command that moves nothing.
    int32_t command;
    // Eight rows are shown, so the last top position is the count less eight: 12 for 20 headers.
    // From 10 down seven would be 17 and stops at 12, and from 5 up seven stops at 0.
    uint32_t to;
    // A move that is cut to nothing must not draw. Command 5 draws without moving when there are
    // 20 headers, but not when there are exactly eight.
    bool redrawn;
};

class HeaderScrollTest : public MailFixture, public testing::WithParamInterface<ScrollCase> {};

TEST_P(HeaderScrollTest, MovesWithinTheListAndRedrawsOnlyWhenItMoves)
{
    const ScrollCase& c = GetParam();
    Mails(c.headers);
    EmailHeaders::Build();
    // Sets the start after the build, directly and without drawing through a callout.
    EmailHeaders::SetScrollPosition(c.from);
    Run("ScrollHeaders", {Int(c.command)});
    EXPECT_EQ(EmailHeaders::ScrollPosition(), c.to);
    // Any recorded call counts as a redraw.
    EXPECT_EQ(!fServices.Take().empty(), c.redrawn);
}

INSTANTIATE_TEST_SUITE_P(Commands, HeaderScrollTest,
                         testing::Values(ScrollCase{"ExactlyEightDownOne", 8, 0, 1, 0, false},
                                         ScrollCase{"ExactlyEightDownSeven", 8, 0, 11, 0, false},
                                         ScrollCase{"ExactlyEightOther", 8, 0, 5, 0, false},
                                         ScrollCase{"DownSevenCapsAtTheLastPage", 20, 10, 11, 12, true},
                                         ScrollCase{"DownSeven", 20, 2, 11, 9, true},
                                         ScrollCase{"DownSevenOnTheLastPage", 20, 12, 11, 12, false},
                                         ScrollCase{"UpSevenFromFive", 20, 5, 10, 0, true},
                                         ScrollCase{"UpSevenFromEight", 20, 8, 10, 1, true},
                                         ScrollCase{"UpSevenAtTheTop", 20, 0, 10, 0, false},
                                         ScrollCase{"DownOne", 20, 3, 1, 4, true},
                                         ScrollCase{"DownOneOnTheLastPage", 20, 12, 1, 12, false},
                                         ScrollCase{"UpOne", 20, 3, 0, 2, true},
                                         ScrollCase{"UpOneAtTheTop", 20, 0, 0, 0, false},
                                         ScrollCase{"OtherCommandsRedraw", 20, 3, 5, 3, true}),
                         [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

// --- The page at a mail.

struct ShowAtCase {
    const char* name;
    int headers;
    // The received mail shown, -1 for mail id 0.
    int mail;
    // The mail's own position, but no further than the last page: with 12 mails that is 12 - 8 =
    // 4, so mail 9 gives 4 and mail 2 gives 2. Mail id 0 goes to the last page.
    uint32_t scroll;
};

class HeaderShowAtTest : public MailFixture, public testing::WithParamInterface<ShowAtCase> {};

TEST_P(HeaderShowAtTest, ShowsThePageWhereTheMailCanBeReached)
{
    const ShowAtCase& c = GetParam();
    const Ids ids = Mails(c.headers);
    // Position -1 becomes mail id 0, and other positions become the id of that received mail.
    const ObjectRef<KVVariable> mail = Variable(c.mail < 0 ? 0 : ids[static_cast<size_t>(c.mail)]);
    Run("DisplayInBox", {Var(mail)});
    EXPECT_EQ(EmailHeaders::ScrollPosition(), c.scroll);
    const Calls calls = fServices.Take();
    ASSERT_FALSE(calls.empty());
    // The first row's text carries the header's number, so this proves that the drawn page, and
    // not just the stored position, starts there.
    EXPECT_EQ(calls.front(), "text 38282 'a" + std::to_string(c.scroll) + "\n'");
    EXPECT_EQ(mail->Dirty(), 0);
}

INSTANTIATE_TEST_SUITE_P(Mails, HeaderShowAtTest,
                         testing::Values(ShowAtCase{"ZeroWithTwelveShowsFiveToTwelve", 12, -1, 4},
                                         ShowAtCase{"ZeroWithFewShowsTheTop", 5, -1, 0},
                                         ShowAtCase{"AMailNearTheTop", 12, 2, 2},
                                         ShowAtCase{"AMailOnTheLastPageGoesNoFurther", 12, 9, 4},
                                         ShowAtCase{"FewMailsStayAtTheTop", 8, 6, 0}),
                         [](const testing::TestParamInfo<ShowAtCase>& info) { return std::string(info.param.name); });

// The first opening leaves the list at 4. The second must go back to 2, so the new position may
// not depend on the old one.
TEST_F(MailFixture, APageAtAMailStartsAtTheMailWhereverTheListStood)
{
    const Ids ids = Mails(12);
    Run("DisplayInBox", {Var(Variable(0))});
    ASSERT_EQ(EmailHeaders::ScrollPosition(), 4U);
    Run("DisplayInBox", {Var(Variable(ids[2]))});
    EXPECT_EQ(EmailHeaders::ScrollPosition(), 2U);
}

TEST_F(MailFixture, TheRowsShowTheHeadersWithTheirReadMarksAndThenEmptyRows)
{
    const Ids ids = Mails(2);
    // Mail 1 alone is read, so the mark of the first row is hidden and that of the second row is
    // shown.
    SetIds(*fRead.Get(), {ids[1]});
    Run("DisplayInBox", {Var(Variable(0))});
    Calls expected{"text 38282 'a0\n'", "text 42733 'b0\n'", "hide 15293",
                   "text 38283 'a1\n'", "text 42734 'b1\n'", "show 38253"};
    // The items of the six rows left empty. They must be cleared and their marks hidden, or an
    // earlier page would show through.
    const int32_t line1[] = {38284, 38285, 38286, 38287, 38288, 38289};
    const int32_t line2[] = {42735, 42736, 42737, 42738, 42739, 42740};
    const int32_t marks[] = {38255, 38257, 38259, 38261, 38263, 38265};
    for (size_t row = 0; row < 6; ++row) {
        expected.push_back("text " + std::to_string(line1[row]) + " ''");
        expected.push_back("text " + std::to_string(line2[row]) + " ''");
        expected.push_back("hide " + std::to_string(marks[row]));
    }
    EXPECT_EQ(fServices.Take(), expected);
}

TEST_F(MailFixture, TheOrganiserShowsTheHeadersInItsOwnRows)
{
    Mails(1);
    // Building for 'P' selects the organiser's items: the first row's text goes to 40539 here and
    // to 38282 in the fixture's own build.
    AddressView::Build('P');
    Run("DisplayInBox", {Var(Variable(0))});
    const Calls calls = fServices.Take();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 3), (Calls{"text 40539 'a0\n'", "text 42749 'b0\n'", "hide 40876"}));
}

// The hidden mail stands twice between real ones, so the build must take out each occurrence and
// keep the order of the rest. It changes the saved list itself and not just the headers.
TEST_F(MailFixture, TheHiddenMailLeavesTheReceivedListAtTheNextBuild)
{
    const Ids ids = Mails(2);
    SetIds(*fReceived.Get(), {EmailHeaders::kHiddenMail, ids[0], EmailHeaders::kHiddenMail, ids[1]});
    EmailHeaders::Build();
    EXPECT_EQ(IdsOf(*fReceived.Get()), ids);
    ASSERT_EQ(EmailHeaders::Headers().size(), 2u);
    EXPECT_EQ(EmailHeaders::Headers()[1].fId, ids[1]);
}

TEST_F(MailFixture, WithoutAReadListEveryHeaderIsUnreadAndWithoutAStateNoneIsListed)
{
    Mails(3);
    // Takes the read list away from the state while the received list stays.
    fState->SetEmailReadId(0);
    EmailHeaders::Build();
    ASSERT_EQ(EmailHeaders::Headers().size(), 3u);
    for (const EmailHeader& header : EmailHeaders::Headers()) EXPECT_EQ(header.fRead, 0);

    fWorld.fContext.fGameStateHolder = nullptr;
    // Built again over three old headers, so the build must clear them even when it finds no
    // state.
    EmailHeaders::Build();
    EXPECT_TRUE(EmailHeaders::Headers().empty());
}

// --- The split of a mail's text.

struct SplitCase {
    const char* name;
    std::string text;
    // The text's second line with its newline, or empty when no second newline closes it. The
    // text's first line appears in none of the outputs.
    std::string line1;
    std::string line2;
    // What follows the last line taken. With one newline that is "second". With exactly two
    // newlines, "third" has no closing newline, and the case expects it in no output.
    std::string rest;
};

class SplitMailTextTest : public MailFixture, public testing::WithParamInterface<SplitCase> {};

TEST_P(SplitMailTextTest, GivesTheSecondAndThirdLinesAndTheRestStartingFromEmpty)
{
    const SplitCase& c = GetParam();
    const int32_t id = Asset(c.text);
    // What a previous mail left in the outputs never stays.
    SafeString line1("old 1\n");
    SafeString line2("old 2\n");
    SafeString rest("old rest");
    // All three outputs hold old text at this point, so a case that expects an empty string shows
    // that it was cleared.
    SplitMailText(id, line1, line2, rest);
    EXPECT_EQ(std::string(line1.CharPtr(0)), c.line1);
    EXPECT_EQ(std::string(line2.CharPtr(0)), c.line2);
    EXPECT_EQ(std::string(rest.CharPtr(0)), c.rest);
}

INSTANTIATE_TEST_SUITE_P(Texts, SplitMailTextTest,
                         testing::Values(SplitCase{"NoNewline", "just one line", "", "", ""},
                                         SplitCase{"OneNewline", "first\nsecond", "", "", "second"},
                                         SplitCase{"TwoNewlines", "first\nsecond\nthird", "second\n", "", ""},
                                         SplitCase{"ThreeNewlines", "first\nsecond\nthird\nbody", "second\n",
                                                   "third\n", "body"},
                                         SplitCase{"EmptyLines", "\n\n\n", "\n", "\n", ""},
                                         SplitCase{"EmptyText", "", "", "", ""}),
                         [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// The id names no asset, and the old text must still be cleared from all three outputs.
TEST_F(MailFixture, AMissingMailSplitsIntoEmptyLines)
{
    SafeString line1("old");
    SafeString line2("old");
    SafeString rest("old");
    SplitMailText(987654, line1, line2, rest);
    EXPECT_TRUE(line1.IsEmpty() && line2.IsEmpty() && rest.IsEmpty());
}

struct FindCase {
    const char* name;
    const char* text;
    const char* pattern;
    // Where the search begins. The value -2 counts as 0, while -1 finds nothing.
    int32_t start;
    // A position counted from the start of the text and not from where the search began, or -1
    // when nothing is found.
    int32_t found;
};

class FindTextTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindTextTest, FindsTheFirstOccurrenceFromTheStart)
{
    const FindCase& c = GetParam();
    // A null entry becomes a default-made String, so the cases cover a string without text as well
    // as one made from "".
    const String text = c.text != nullptr ? String(c.text) : String();
    const String pattern = c.pattern != nullptr ? String(c.pattern) : String();
    EXPECT_EQ(FindTextFrom(text, pattern, c.start), c.found);
    // The form without a start must agree with a search from 0.
    if (c.start == 0) {
        EXPECT_EQ(FindText(text, pattern), c.found);
    }
}

// In "ab\ncd\n" the newlines lie at 2 and 5, so a search from 3 answers 5. In "ab\n" the start 3
// equals the length and finds nothing.
INSTANTIATE_TEST_SUITE_P(Texts, FindTextTest,
                         testing::Values(FindCase{"First", "ab\ncd\n", "\n", 0, 2},
                                         FindCase{"FromAStart", "ab\ncd\n", "\n", 3, 5},
                                         FindCase{"MinusTwoMeansZero", "ab\ncd\n", "\n", -2, 2},
                                         FindCase{"StartAtTheLength", "ab\n", "\n", 3, -1},
                                         FindCase{"NegativeStart", "ab\n", "\n", -1, -1},
                                         FindCase{"EmptyPattern", "ab", "", 0, -1},
                                         FindCase{"NoText", nullptr, "a", 0, -1},
                                         FindCase{"NoPattern", "ab", nullptr, 0, -1},
                                         FindCase{"Missing", "ab", "c", 0, -1}),
                         [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

// --- Pending mail, read marks and the current mail.

TEST_F(MailFixture, DeliveryStopsDrainingAtAPendingMailWithoutAnAsset)
{
    const int32_t a = Asset("a");
    const int32_t b = Asset("b");
    const int32_t c = Asset("c");
    const int32_t missing = 987654;
    SetIds(*fReceived.Get(), {a});
    // Mail a is already received, the third id has no asset, and c lies behind it.
    SetIds(*fPending.Get(), {a, b, missing, c});
    Run("EmailFlushMess", {});
    // The mail a is not added twice, and c is delivered although it lies behind the id without an
    // asset.
    EXPECT_EQ(IdsOf(*fReceived.Get()), (Ids{a, b, c}));
    // Removal goes from the front and stops at the missing id, so c stays pending even though it
    // has been delivered.
    EXPECT_EQ(IdsOf(*fPending.Get()), (Ids{missing, c}));
}

TEST_F(MailFixture, DeliveryEmptiesThePendingMailAndWithoutAReceivedListDoesNothing)
{
    const int32_t a = Asset("a");
    // The same mail pending twice is received once, and both pending entries go.
    SetIds(*fPending.Get(), {a, a});
    Run("EmailFlushMess", {});
    EXPECT_EQ(IdsOf(*fReceived.Get()), (Ids{a}));
    EXPECT_TRUE(IdsOf(*fPending.Get()).empty());

    SetIds(*fPending.Get(), {a});
    // Without the received list the pending mail must stay, or it would be lost.
    fState->SetEmailId(0);
    Run("EmailFlushMess", {});
    EXPECT_EQ(IdsOf(*fPending.Get()), (Ids{a}));
}

TEST_F(MailFixture, MarkEmailReadRecordsAnUnreadMailOnce)
{
    const Ids ids = Mails(10);
    EmailHeaders::Build();
    EmailHeaders::SetScrollPosition(2);
    // The argument is a row of the page, so with the list at 2 row 1 is header 3.
    Run("MarkEmailRead", {Int(1)});
    EXPECT_EQ(IdsOf(*fRead.Get()), (Ids{ids[3]}));
    EXPECT_EQ(EmailHeaders::Headers()[3].fRead, 1);
    Run("MarkEmailRead", {Int(1)});
    // Row 8 would be header 10, one past the last of ten. Row -3 below would be header -1. Neither
    // may record anything, nor may marking the same mail again.
    Run("MarkEmailRead", {Int(8)});
    Run("MarkEmailRead", {Int(-3)});
    EXPECT_EQ(IdsOf(*fRead.Get()), (Ids{ids[3]}));
    // A scroll shows the mark at once.
    fServices.Take();
    Run("ScrollHeaders", {Int(0)});
    const Calls calls = fServices.Take();
    ASSERT_GE(calls.size(), 9u);
    // The scroll moved the list from 2 to 1, so header 3 is now the third row. Each row makes
    // three calls, which puts its mark at index 8.
    EXPECT_EQ(calls[8], "show 38255");

    // Without a game state nothing is recorded, and the header stays unread.
    fWorld.fContext.fGameStateHolder = nullptr;
    // The list now stands at 1, so row 0 is header 1.
    Run("MarkEmailRead", {Int(0)});
    EXPECT_EQ(EmailHeaders::Headers()[1].fRead, 0);
}

TEST_F(MailFixture, GetCurrEmailStoresTheMailAtTheRowOrZeroPastTheEnd)
{
    const Ids ids = Mails(10);
    EmailHeaders::Build();
    EmailHeaders::SetScrollPosition(2);
    const ObjectRef<KVVariable> current = Variable(5);
    // With the list at 2, row 7 is header 9, the last one. Row 8 below is past the end and stores
    // 0.
    Run("GetCurrEmail", {Int(7), Var(current)});
    EXPECT_EQ(current->GetInteger(), ids[9]);
    Run("GetCurrEmail", {Int(8), Var(current)});
    EXPECT_EQ(current->GetInteger(), 0);
    // Clears the mark left by the stores above, so a store for row -1 would show. Header 1 does
    // exist there, but a negative row must leave the variable alone.
    current->SetDirty(0);
    Run("GetCurrEmail", {Int(-1), Var(current)});
    EXPECT_EQ(current->Dirty(), 0);
}

// --- The mail openings, sending and deleting.

struct OpenCase {
    const char* name;
    char letter;
    // How many of the three mails, counted from the first, are marked as read.
    int read;
    // The list expected to run, which differs by letter, or nothing when all mails are read.
    Calls run;
};

class MailOpenTest : public MailFixture, public testing::WithParamInterface<OpenCase> {};

TEST_P(MailOpenTest, RunsTheUnreadMailListOnlyWhenSomeIsUnread)
{
    const OpenCase& c = GetParam();
    const Ids ids = Mails(3);
    SetIds(*fRead.Get(), Ids(ids.begin(), ids.begin() + c.read));
    Run("EmailInit", {Int(c.letter)});
    EXPECT_EQ(fServices.Take(), c.run);
}

INSTANTIATE_TEST_SUITE_P(Letters, MailOpenTest,
                         testing::Values(OpenCase{"AWithAllRead", 'a', 3, {}},
                                         OpenCase{"AWithOneUnread", 'a', 2, {"run 86310 86308"}},
                                         OpenCase{"BWithAllRead", 'b', 3, {}},
                                         OpenCase{"BWithNoneRead", 'b', 0, {"run 86316 86314"}}),
                         [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST_F(MailFixture, AnOpeningWithAnotherLetterBuildsTheBook)
{
    fServices.SetAssets({"x", "y"});
    // Any letter but the two handled above builds the address book, here from the two assets of
    // the services.
    Run("EmailInit", {Int('T')});
    EXPECT_EQ(AddressView::Master().size(), 2u);
    fState->SetEmailReadId(0);
    Run("EmailInit", {Int('a')});
    // Covers both openings: building the book records no call, and 'a' without a read list runs
    // nothing.
    EXPECT_EQ(fServices.Take(), Calls{});
}

// The mail goes to the pending list, not straight to the received one. An id without an asset adds
// nothing.
TEST_F(MailFixture, SendEmailQueuesAKnownMail)
{
    const int32_t a = Asset("a");
    Run("SendEmail", {Int(a)});
    Run("SendEmail", {Int(987654)});
    EXPECT_EQ(IdsOf(*fPending.Get()), (Ids{a}));
}

TEST_F(MailFixture, EmailDeleteRemovesTheMailAndLeavesItsVariable)
{
    const Ids ids = Mails(2);
    SetIds(*fRead.Get(), {ids[0]});
    const ObjectRef<KVVariable> mail = Variable(ids[0]);
    // The mail must leave the read list too, while the variable keeps naming the deleted mail and
    // stays unmarked.
    Run("EmailDelete", {Var(mail)});
    EXPECT_EQ(IdsOf(*fReceived.Get()), (Ids{ids[1]}));
    EXPECT_TRUE(IdsOf(*fRead.Get()).empty());
    EXPECT_EQ(mail->GetInteger(), ids[0]);
    EXPECT_EQ(mail->Dirty(), 0);
}

// --- Forwarding to the chosen recipients.

// The book holds the nine recipients in table order; the terminal's item
// 55585 answers with the mails at positions 0, 1 and 2 of item 63706.
class ForwardTest : public MailFixture {
protected:
    // Sets up what forwarding needs: recipients with the table's ids, an item whose asset list
    // holds three answers, and the forwarded object that leads to that item. The book is built
    // last, when the recipients carry their ids.
    ForwardTest()
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < AddressView::kRecipientTable.size(); ++i) names.push_back("r" + std::to_string(i));
        fServices.SetAssets(names);
        for (size_t i = 0; i < AddressView::kRecipientTable.size(); ++i) {
            // The services made these assets with ids of their own. The table's ids are what ties
            // a book entry to its position among the recipients.
            fServices.fAssets[i]->fID = AddressView::kRecipientTable[i];
            fServices.fAssets[i]->SetKind(4);
        }
        ObjectRef<KVAssetRefList> answers = Add(new KVAssetRefList());
        for (int i = 0; i < 3; ++i) {
            fAnswers.push_back(Asset("answer " + std::to_string(i)));
            answers->Items().Add(*fAssets.back().Get());
        }
        auto* const item = new KVInterfaceItem();
        // Set before the item is added, so that it can be found by this number.
        item->fID = 63706;
        ObjectRef<KVInterfaceItem> held = Add(item);
        held->SetAssetListId(static_cast<uint32_t>(answers->fID));
        SetCurrentForwardedObject(55585);
        Run("EmailInit", {Int('T')});
    }
    // Goes through the script's own steps: show the book for a list, select rows, then make the
    // list of them. Without rows it makes an empty list, which replaces an earlier one.
    void Mark(char mode, std::initializer_list<int32_t> rows)
    {
        Run("DisplayAddrs", {Int(mode)});
        for (const int32_t row : rows) Run("AddrSelected", {Int(row)});
        Run("CreateAddrList", {Int(mode)});
    }

    // The answer at position i belongs to recipient i of the table.
    Ids fAnswers;
};

TEST_F(ForwardTest, AMessageGoesToTheTAndCRecipientsOnceEach)
{
    Run("ForwardObject", {Int('M')});
    Mark('T', {2, 0});
    Mark('C', {0, 1});
    Run("EmailSend", {});
    // The T list comes first and in table order, although row 2 was selected before row 0. The C
    // list then adds recipient 1, and recipient 0 is not repeated.
    EXPECT_EQ(IdsOf(*fPending.Get()), (Ids{fAnswers[0], fAnswers[2], fAnswers[1]}));
}

TEST_F(ForwardTest, APdaChoiceIsTheOnlyRecipient)
{
    Run("ForwardObject", {Int('M')});
    Mark('T', {0});
    Run("DisplayAddrs", {Int('P')});
    // The T list with recipient 0 has been made by now, yet the choice of row 1 must win and send
    // answer 1 alone.
    Run("AddrSelPDA", {Int(1)});
    Run("EmailSend", {});
    EXPECT_EQ(IdsOf(*fPending.Get()), (Ids{fAnswers[1]}));
}

TEST_F(ForwardTest, RecipientsPastTheAnswersAndACListAloneForwardNothing)
{
    Run("ForwardObject", {Int('M')});
    Mark('C', {0});
    Run("EmailSend", {});
    EXPECT_TRUE(IdsOf(*fPending.Get()).empty()) << "a C list alone";

    // Empties the C list, so that the next check rests on the T list alone.
    Mark('C', {});
    // There are three answers, at positions 0 to 2, so rows 3 and 4 lie past the end.
    Mark('T', {4, 3});
    Run("EmailSend", {});
    EXPECT_TRUE(IdsOf(*fPending.Get()).empty()) << "recipients 3 and 4 have no answer";
}

TEST_F(ForwardTest, OnlyTheMessageModeForwardsTheMessage)
{
    // The T list stays in place for all the keys, so the mode alone keeps the mail from being
    // forwarded. Lower-case 'm' does not count as the message mode.
    Mark('T', {0});
    for (const char key : {'I', 'N', 'm', 'X'}) {
        Run("ForwardObject", {Int(key)});
        Run("EmailSend", {});
        EXPECT_EQ(AddressView::ForwardingMode(), key);
    }
    EXPECT_TRUE(IdsOf(*fPending.Get()).empty());
}

TEST_F(ForwardTest, ReleasingTheBookLeavesNoRecipient)
{
    Run("ForwardObject", {Int('M')});
    Mark('T', {0});
    // Drops the book and the lists made from it. Sending and choosing a row afterwards must cope
    // with an empty book.
    AddressView::ReleaseAll();
    Run("EmailSend", {});
    Run("AddrSelPDA", {Int(0)});
    EXPECT_TRUE(IdsOf(*fPending.Get()).empty());
}

// --- The reading view.

struct ReadCase {
    const char* name;
    // Chooses the view whose buttons are switched: 54950 in the organiser cases and 38000 in the
    // terminal case.
    int32_t item;
    int32_t mail;
    // The shows come before the hide, and the second organiser case has no hide at all.
    Calls switched;
};

class ReadViewTest : public MailFixture, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadViewTest, SwitchesTheAttachmentButtonsAndForwardsTheMail)
{
    const ReadCase& c = GetParam();
    const ObjectRef<KVVariable> mail = Variable(c.mail);
    Run("InitEmailRead", {Int(c.item), Var(mail)});
    EXPECT_EQ(fServices.Take(), c.switched);
    // The mail becomes the forwarded object even when it has no attachments and no button is
    // switched.
    EXPECT_EQ(CurrentForwardedObject(), c.mail);
    EXPECT_EQ(mail->GetInteger(), c.mail);
    EXPECT_EQ(mail->Dirty(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Mails, ReadViewTest,
    testing::Values(ReadCase{"AMailWithoutAttachments", 54950, 1234, {}},
                    ReadCase{"OrganiserFirstAttachment",
                             54950,
                             61775,
                             {"show 72713", "show 72710", "show 72715", "show 72722", "hide 69527"}},
                    ReadCase{"OrganiserSecondAttachmentDisablesNothing",
                             54950,
                             64527,
                             {"show 72713", "show 72710", "show 91038", "show 91007"}},
                    ReadCase{"TerminalThirdAttachment",
                             38000,
                             61765,
                             {"show 72741", "show 72760", "show 72743", "show 72759", "hide 71372"}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// --- The data terminal's page.

TEST_F(MailFixture, TenItemPagesShowTheNineNamesInOrderAndThenTheFirstAgain)
{
    SetCurrentForwardedObject(Asset("forwarded"));
    // The cycle is shared by the whole program and may stand anywhere when this test starts, so
    // the names are counted from here.
    const uint32_t first = DataFileNameCycle();
    // Ten pages take the nine names once and the first one again, which proves that the cycle
    // wraps.
    for (uint32_t page = 0; page < 10; ++page) {
        Run("ForwardObject", {Int('I')});
        const std::string name = std::string(kDataFileNameBases[(first + page) % 9]) + ".DAT";
        EXPECT_EQ(fServices.Take(), (Calls{"asset 40437 forwarded", "text 40436 '" + name + "'", "hide 40502"}))
            << "page " << page;
    }
    // Ten steps on from the start is one step on modulo nine.
    EXPECT_EQ(DataFileNameCycle(), (first + 1) % 9);
}

TEST_F(MailFixture, TheNameBasesAreNineDistinctSevenCharacterNames)
{
    for (size_t i = 0; i < kDataFileNameBases.size(); ++i) {
        EXPECT_EQ(kDataFileNameBases[i].size(), 7u);
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (const char ch : kDataFileNameBases[i]) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)));
        // Comparing each name with those before it covers every pair once.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(kDataFileNameBases[i], kDataFileNameBases[j]);
    }
}

// The key is stored as the mode, but no page is drawn and the name cycle does not advance. The
// upper-case 'I' does both.
TEST_F(MailFixture, LowerCaseKeysOnlyStoreTheKey)
{
    const uint32_t cycle = DataFileNameCycle();
    for (const char key : {'i', 'm'}) {
        Run("ForwardObject", {Int(key)});
        EXPECT_EQ(fServices.Take(), Calls{});
        EXPECT_EQ(AddressView::ForwardingMode(), key);
    }
    EXPECT_EQ(DataFileNameCycle(), cycle);
}

TEST_F(MailFixture, TheMessagePageShowsItsMessageWithoutAScrollingText)
{
    // Made under the fixed id by which the page finds its message.
    Asset("the message", kDataTerminalMessage);
    SetCurrentForwardedObject(Asset("forwarded"));
    Run("ForwardObject", {Int('M')});
    // Item 40437 gets the message and not the forwarded asset. The item page's call for text 40436
    // is missing here.
    EXPECT_EQ(fServices.Take(), (Calls{"asset 40437 the message", "hide 40502"}));
    EXPECT_EQ(AddressView::ForwardingMode(), 'M');
}

}  // namespace
