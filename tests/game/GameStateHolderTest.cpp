// The game-state holder's accessors: defaults without a state record, what
// each writer leaves for its reader, and the stored bodies of the record
// arrays, byte for byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "collections/List.h"
#include "content/KVAssetRef.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"
#include "runtime/GameStateHolder.h"
#include "tests/content/StoredRecordSupport.h"
#include "tests/game/CalloutFixture.h"

namespace KESTRO_UNITY_ID {

using Values = std::vector<int64_t>;

// Lays the fields of all entries in one row of numbers, so lists of different entry types can
// share one expected-value type. The 64-bit values keep an unsigned 0xFFFFFFFF apart from -1.
template <class T>
Values Flatten(List<T>& list)
{
    Values values;
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const T& entry = *list.RefAtIndex(i);
        // The choice is made at compile time because the branches not taken would not compile: an
        // int32_t has no fId, and a FlaggedEntry has no fMilliseconds.
        if constexpr (std::is_same_v<T, TimedEntry>) {
            values.insert(values.end(), {entry.fId, entry.fMilliseconds, entry.fFlag});
        } else if constexpr (std::is_same_v<T, FlaggedEntry>) {
            values.insert(values.end(), {entry.fId, entry.fFlag});
        } else {
            values.push_back(entry);
        }
    }
    return values;
}

// The values make the stored bytes telling: 1500 is 0x5DC and needs two bytes, -2 shows the sign
// of the id, and 0xFFFFFFFF is the largest time. The flags differ, so swapped entries would show.
void TwoTimedEntries(List<TimedEntry>& list)
{
    list.Add(TimedEntry{0x35, 1500, 1});
    list.Add(TimedEntry{-2, 0xFFFFFFFF, 0});
}

// The four bytes of 0x01020304 all differ, so the stored form 04 03 02 01 reveals the byte order.
void TwoFlaggedEntries(List<FlaggedEntry>& list)
{
    list.Add(FlaggedEntry{7, 1});
    list.Add(FlaggedEntry{0x01020304, 0});
}

// One id with four different bytes and one negative id, for the byte order and the sign.
void TwoIds(List<int32_t>& list)
{
    list.Add(0x0A0B0C0D);
    list.Add(-1);
}

// One accessor pair: what the writer stores and what the reader answers.
struct AccessorCase {
    const char* name;
    // Runs in both tests, so it must also be harmless on a holder without a state record.
    std::function<void(GameStateHolder&)> write;
    std::function<Values(const GameStateHolder&)> read;
    // What the reader gives without a record, even after the writer has been called.
    Values withoutState;
    // What the reader gives once the writer has run on a new record. For a case whose writer does
    // nothing, this is the new record's own default.
    Values afterWrite;
};

// googletest finds this overload by the type's namespace and prints the case's name in place of
// its raw bytes.
void PrintTo(const AccessorCase& c, std::ostream* out) { *out << c.name; }

// Wraps one setter and getter pair for a list. The maker fills the list to be stored, and the
// written values must be that list as Flatten lays it out. Without a state record the list is
// expected to read empty.
template <class T>
AccessorCase ListAccessor(const char* name, void (GameStateHolder::*set)(Sequence<T>&),
                          void (GameStateHolder::*get)(Sequence<T>&) const, void (*make)(List<T>&), Values written)
{
    return AccessorCase{name,
                        [set, make](GameStateHolder& holder) {
                            // This list dies when the writer returns, so what the reader answers
                            // later must come from the state record and not from the caller's
                            // list.
                            List<T> list;
                            make(list);
                            (holder.*set)(list);
                        },
                        [get](const GameStateHolder& holder) {
                            // The getter fills a list given by the caller, and a new one is used
                            // for each read so that nothing from an earlier read can be left in
                            // it.
                            List<T> list;
                            (holder.*get)(list);
                            return Flatten(list);
                        },
                        {},
                        std::move(written)};
}

// Wraps a setter and getter pair for a single number. The value without a record is 0 unless a
// case names another, as PlaceSource does with 1.
template <class Get, class Set>
AccessorCase ValueAccessor(const char* name, Get get, Set set, int32_t value, int64_t withoutState = 0)
{
    return AccessorCase{name, [set, value](GameStateHolder& holder) { (holder.*set)(value); },
                        [get](const GameStateHolder& holder) { return Values{(holder.*get)()}; },
                        {withoutState}, {value}};
}

class HolderFixture : public callout_fixtures::CalloutFixture {
protected:
    // A new state record in the saved-state store, held by fHolder.
    KVGameState& HoldNewState()
    {
        // The fixture keeps its own reference, so tests can look into the record directly and need
        // not go through the holder. A second call replaces it with a new record.
        fState = ObjectRef<KVGameState>(new KVGameState(), kAdoptRef);
        fDatabase->StateStore().AddObject(fState.Get(), 1, 0);
        // From here on the holder's accessors work on this record. Until then they run as without
        // a state.
        fHolder.SetDefinition(fState.Get(), 0);
        return *fState.Get();
    }
    // Lets go of the record before the fixture's members and the base's database are destroyed.
    ~HolderFixture() override { fHolder.Release(); }

    ObjectRef<KVGameState> fState;
    GameStateHolder fHolder;
};

class GameStateHolderTest : public HolderFixture, public testing::WithParamInterface<AccessorCase> {};

TEST_P(GameStateHolderTest, WithoutAStateRecordReadsTheDefaultAndWritesNothing)
{
    const AccessorCase& c = GetParam();
    // The write comes first on purpose: if the holder kept the value somewhere without a record,
    // the read below would return it and not the default.
    c.write(fHolder);
    EXPECT_EQ(c.read(fHolder), c.withoutState);
}

// The values pass through the state record: the writer puts them there, and the reader is asked on
// the same holder afterwards.
TEST_P(GameStateHolderTest, TheReaderAnswersWhatTheWriterStored)
{
    const AccessorCase& c = GetParam();
    HoldNewState();
    c.write(fHolder);
    EXPECT_EQ(c.read(fHolder), c.afterWrite);
}

// CaptionString appears twice, with 2 and with -1, so that a negative number is also shown to come
// back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Holder, GameStateHolderTest,
    testing::Values(
        AccessorCase{"Place", [](GameStateHolder& holder) { holder.SetPlace(PlaceIds{11, 12, 13, 14}); },
                     [](const GameStateHolder& holder) {
                         // The four ids differ, so a reader that swapped two of them would fail.
                         const PlaceIds place = holder.GetPlace();
                         return Values{place.fNode, place.fLocation, place.fViewPoint, place.fView};
                     },
                     {0, 0, 0, 0}, {11, 12, 13, 14}},
        // No writer: a new record is on disc 1.
        AccessorCase{"Disc", [](GameStateHolder&) {},
                     [](const GameStateHolder& holder) { return Values{holder.GetDisc()}; }, {0}, {1}},
        ValueAccessor("PhotoCount", &GameStateHolder::GetPhotoCount, &GameStateHolder::SetPhotoCount, 24),
        ValueAccessor("HintActionList", &GameStateHolder::GetHintActionList, &GameStateHolder::SetHintActionList, 301),
        ValueAccessor("HintTrigger", &GameStateHolder::GetHintTrigger, &GameStateHolder::SetHintTrigger, 302),
        ValueAccessor("HintGlow", &GameStateHolder::GetHintGlow, &GameStateHolder::SetHintGlow, 3),
        ValueAccessor("CaptionString", &GameStateHolder::GetCaptionString, &GameStateHolder::SetCaptionString, 2),
        ValueAccessor("NoCaption", &GameStateHolder::GetCaptionString, &GameStateHolder::SetCaptionString, -1),
        ValueAccessor("ConversationView", &GameStateHolder::GetConversationView,
                      &GameStateHolder::SetConversationView, 88),
        ValueAccessor("InterfaceLayout", &GameStateHolder::GetInterfaceLayout, &GameStateHolder::SetInterfaceLayout,
                      57082),
        // Without a record every activation is governed by mode 1.
        ValueAccessor("PlaceSource", &GameStateHolder::GetPlaceSource, &GameStateHolder::SetPlaceSource, 2, 1),
        AccessorCase{"DisplayState",
                     [](GameStateHolder& holder) { holder.SetDisplayState(KVGameState::Flags{{1, 0, 2}, 1, {10, 20, 30}}); },
                     [](const GameStateHolder& holder) {
                         // Flattened in the order of the expected row: three flow modes, the tint
                         // switch, then three tint parts, giving 1 0 2, 1, 10 20 30.
                         const KVGameState::Flags flags = holder.GetDisplayState();
                         return Values{flags.fFlowModes[0], flags.fFlowModes[1], flags.fFlowModes[2], flags.fTintOn,
                                       flags.fTint[0],      flags.fTint[1],      flags.fTint[2]};
                     },
                     {0, 0, 0, 0, 0, 0, 0}, {1, 0, 2, 1, 10, 20, 30}},
        ListAccessor<TimedEntry>("PlayingAssets", &GameStateHolder::SetPlayingAssets,
                                 &GameStateHolder::GetPlayingAssets, &TwoTimedEntries,
                                 {0x35, 1500, 1, -2, 0xFFFFFFFF, 0}),
        ListAccessor<int32_t>("InventoryItems", &GameStateHolder::SetInventoryItems,
                              &GameStateHolder::GetInventoryItems, &TwoIds, {0x0A0B0C0D, -1}),
        ListAccessor<FlaggedEntry>("EvidenceIcons", &GameStateHolder::SetEvidenceIcons,
                                   &GameStateHolder::GetEvidenceIcons, &TwoFlaggedEntries,
                                   {7, 1, 0x01020304, 0}),
        ListAccessor<int32_t>("KitIcons", &GameStateHolder::SetKitIcons, &GameStateHolder::GetKitIcons, &TwoIds,
                              {0x0A0B0C0D, -1}),
        ListAccessor<TimedEntry>("ScriptTimers", &GameStateHolder::SetScriptTimers,
                                 &GameStateHolder::GetScriptTimers, &TwoTimedEntries,
                                 {0x35, 1500, 1, -2, 0xFFFFFFFF, 0})),
    [](const testing::TestParamInfo<AccessorCase>& info) { return std::string(info.param.name); });

// One record array of the state record: its body after the holder stored
// two records, and how a body of other lengths reads.
struct ArrayBodyCase {
    const char* name;
    std::function<void(GameStateHolder&)> store;
    std::function<Values(const GameStateHolder&)> read;
    // Selects which array of the state record the case looks at, so the test can read and replace
    // the stored bytes without going through the holder.
    EmbeddedBlob KVGameState::*body;
    // The packed size in bytes: 9 for a timed entry (4 + 4 + 1), 5 for a flagged entry (4 + 1) and
    // 4 for an id.
    uint32_t recordSize;
    // The expected body in hex, with a space between fields for the reader's eye.
    const char* golden;
};

void PrintTo(const ArrayBodyCase& c, std::ostream* out) { *out << c.name; }

// Borrows the write and read functions of ListAccessor. The expected values are left empty because
// the array test compares with what it has read itself.
template <class T>
ArrayBodyCase ArrayBody(const char* name, void (GameStateHolder::*set)(Sequence<T>&),
                        void (GameStateHolder::*get)(Sequence<T>&) const, void (*make)(List<T>&),
                        EmbeddedBlob KVGameState::*body, uint32_t recordSize, const char* golden)
{
    const AccessorCase accessor = ListAccessor<T>(name, set, get, make, {});
    return ArrayBodyCase{name, accessor.write, accessor.read, body, recordSize, golden};
}

class GameStateArrayBodyTest : public HolderFixture, public testing::WithParamInterface<ArrayBodyCase> {
protected:
    // Copies the bytes out, so the result stays valid after the body is replaced. A null data
    // pointer counts as an empty body.
    std::vector<uint8_t> Body()
    {
        EmbeddedBlob& body = fState.Get()->*GetParam().body;
        const auto* const bytes = static_cast<const uint8_t*>(body.GetDataPtr());
        return bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + body.GetSize()) : std::vector<uint8_t>{};
    }
    // Puts raw bytes into the record past the holder, which makes bodies possible that the
    // holder's own writers would not store.
    void SetBody(const std::vector<uint8_t>& bytes)
    {
        (fState.Get()->*GetParam().body).SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
};

// Checks the stored form first and then uses those bytes as raw material: lengthened, cut inside
// the second record, and cut inside the first.
TEST_P(GameStateArrayBodyTest, RecordsLieBackToBackLittleEndianWithoutACount)
{
    const ArrayBodyCase& c = GetParam();
    HoldNewState();
    c.store(fHolder);
    const std::vector<uint8_t> body = Body();
    EXPECT_TRUE(MatchesHex(body, c.golden)) << HexOf(body);
    // Two records take exactly twice the record size, 18 bytes for timed entries, which leaves no
    // room for a count or padding. It is an assertion because the cuts below index into the body.
    ASSERT_EQ(body.size(), 2 * c.recordSize);
    const Values both = c.read(fHolder);

    // A tail shorter than a record is not read; a body shorter than one
    // record reads as none.
    std::vector<uint8_t> longer = body;
    // The longest tail that is still no whole record. For timed entries 18 + 8 = 26 bytes, which
    // must still read as two.
    longer.insert(longer.end(), c.recordSize - 1, 0xEE);
    SetBody(longer);
    EXPECT_EQ(c.read(fHolder), both);
    // One record and one byte of the next: 10 bytes for timed entries, which must read as one.
    SetBody(std::vector<uint8_t>(body.begin(), body.begin() + c.recordSize + 1));
    // Both records flatten to the same number of values, so the first half of the row is the first
    // record: 3 of 6 values for timed entries.
    EXPECT_EQ(c.read(fHolder), Values(both.begin(), both.begin() + static_cast<ptrdiff_t>(both.size() / 2)));
    // One byte short of a record, 8 bytes for timed entries, must read as none.
    SetBody(std::vector<uint8_t>(body.begin(), body.begin() + c.recordSize - 1));
    EXPECT_EQ(c.read(fHolder), Values{});

    // An empty list stores an empty body.
    SetBody(body);
    // All five setters run in each case, since Body looks at just the array the case names. The
    // full body was put back before this, so an empty result proves that the setter cleared it.
    List<int32_t> none;
    List<TimedEntry> noTimed;
    List<FlaggedEntry> noFlagged;
    fHolder.SetPlayingAssets(noTimed);
    fHolder.SetInventoryItems(none);
    fHolder.SetEvidenceIcons(noFlagged);
    fHolder.SetKitIcons(none);
    fHolder.SetScriptTimers(noTimed);
    EXPECT_EQ(Body(), std::vector<uint8_t>{});
}

// In the first golden row 35000000 is the id 0x35, DC050000 is 1500 and 01 is the flag. Then
// FEFFFFFF is -2, FFFFFFFF the largest time and 00 the flag.
INSTANTIATE_TEST_SUITE_P(
    Holder, GameStateArrayBodyTest,
    testing::Values(ArrayBody<TimedEntry>("PlayingAssets", &GameStateHolder::SetPlayingAssets,
                                          &GameStateHolder::GetPlayingAssets, &TwoTimedEntries,
                                          &KVGameState::fPlayingAssets, 9, "35000000 DC050000 01 FEFFFFFF FFFFFFFF 00"),
                    ArrayBody<int32_t>("InventoryItems", &GameStateHolder::SetInventoryItems,
                                       &GameStateHolder::GetInventoryItems, &TwoIds, &KVGameState::fInventoryIds, 4,
                                       "0D0C0B0A FFFFFFFF"),
                    ArrayBody<FlaggedEntry>("EvidenceIcons", &GameStateHolder::SetEvidenceIcons,
                                            &GameStateHolder::GetEvidenceIcons, &TwoFlaggedEntries,
                                            &KVGameState::fEvidenceEntries, 5, "07000000 01 04030201 00"),
                    ArrayBody<int32_t>("KitIcons", &GameStateHolder::SetKitIcons, &GameStateHolder::GetKitIcons,
                                       &TwoIds, &KVGameState::fEvidenceIds, 4, "0D0C0B0A FFFFFFFF"),
                    ArrayBody<TimedEntry>("ScriptTimers", &GameStateHolder::SetScriptTimers,
                                          &GameStateHolder::GetScriptTimers, &TwoTimedEntries, &KVGameState::fTimers,
                                          9, "35000000 DC050000 01 FEFFFFFF FFFFFFFF 00")),
    [](const testing::TestParamInfo<ArrayBodyCase>& info) { return std::string(info.param.name); });

// The saved-state lists: each operation by asset id and by asset, on a state
// record with all its list records, on one without, and without a record.
struct SavedListCase {
    const char* name;
    // Takes the asset's id and has to find the asset first, so an id that names none answers 0.
    int32_t (GameStateHolder::*byId)(int32_t);
    // Takes the asset itself, and null answers 0. It must change the same list as the form by id.
    int32_t (GameStateHolder::*byObject)(const KVAssetRef*);
    // Reads the list straight from the state record, so the check does not depend on the holder.
    std::function<Values(KVGameState&)> ids;
    // Removing: the pending list starts as A, A, B and loses one A each time.
    bool removes;
};

void PrintTo(const SavedListCase& c, std::ostream* out) { *out << c.name; }

// Makes a reader for one kind of list record out of the state's getter. The record type follows
// from the getter's return type.
template <class R>
std::function<Values(KVGameState&)> IdsOf(ObjectRef<R> (KVGameState::*get)(GameDatabase*) const)
{
    // Captures the getter by value, since the returned function is used long after this call has
    // ended.
    return [get](KVGameState& state) {
        Values values;
        ObjectRef<R> record = (state.*get)(nullptr);
        // A state without this list record reads as an empty list and not as a failure.
        if (record.IsNull()) return values;
        IdList& items = record->Items();
        for (uint32_t i = 0; i < items.Count(); ++i) values.push_back(*items.RefAtIndex(i));
        return values;
    };
}

class SavedListTest : public HolderFixture, public testing::WithParamInterface<SavedListCase> {
protected:
    // The state record with every list record of its own, the pending e-mail
    // holding asset A twice and then B.
    void HoldStateWithLists()
    {
        KVGameState& state = HoldNewState();
        Attach(new KVPDANotes(), state);
        Attach(new KVEmail(), state);
        Attach(new KVEmailRead(), state);
        Attach(new KVConversationHistory(), state);
        // The plain pointer is used after Attach has dropped its own reference, so this relies on
        // the attached record being held elsewhere by then.
        auto* const pending = new KVEmailPending();
        Attach(pending, state);
        pending->Add(fA.Get());
        pending->Add(fA.Get());
        pending->Add(fB.Get());
    }
    template <class R>
    void Attach(R* record, KVGameState& state)
    {
        // Takes over the reference from new and gives it up on return.
        ObjectRef<R> held(record, kAdoptRef);
        // A failed assertion leaves this helper alone and not the test that called it.
        ASSERT_TRUE(AttachRecord(fDatabase.get(), record, &state));
    }

    // Both assets are added while the members are built. This works because the base class, with
    // its database, is complete by then.
    ObjectRef<KVAssetRef> fA = Add(new KVAssetRef());
    ObjectRef<KVAssetRef> fB = Add(new KVAssetRef());
};

// Goes through three stages: no state record, a state without list records, and a state with them
// all. In the last stage two of the four calls can succeed, and the list must show exactly those
// two.
TEST_P(SavedListTest, ChangesTheListAndAnswersOneOnlyWhenItCould)
{
    const SavedListCase& c = GetParam();
    const int32_t a = fA->fID;
    EXPECT_EQ((fHolder.*c.byId)(a), 0) << "no state record";
    EXPECT_EQ((fHolder.*c.byObject)(fA.Get()), 0) << "no state record";

    HoldNewState();
    EXPECT_EQ((fHolder.*c.byId)(a), 0) << "no list record";
    // Parts the holder from the bare state before the next one is set up with its lists.
    fHolder.Release();

    HoldStateWithLists();
    // Empty for the lists that start without entries, and A, A, B for the pending mail.
    const Values before = c.ids(*fState.Get());
    EXPECT_EQ((fHolder.*c.byId)(a), 1);
    EXPECT_EQ((fHolder.*c.byId)(0x7FFF0000), 0) << "no such asset";
    EXPECT_EQ((fHolder.*c.byObject)(nullptr), 0);
    EXPECT_EQ((fHolder.*c.byObject)(fA.Get()), 1);
    Values expected = before;
    if (c.removes) {
        // One occurrence goes each time.
        expected = Values{fB->fID};
    } else {
        // One A comes from the call by id and one from the call by asset. Repeats are kept, so the
        // pending mail ends as A, A, B, A, A.
        expected.insert(expected.end(), {a, a});
    }
    EXPECT_EQ(c.ids(*fState.Get()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Holder, SavedListTest,
    testing::Values(
        SavedListCase{"PDANote", &GameStateHolder::AddPDANote, &GameStateHolder::AddPDANoteObject,
                      IdsOf<KVPDANotes>(&KVGameState::GetPDANotes), false},
        SavedListCase{"Email", &GameStateHolder::AddEmail, &GameStateHolder::AddEmailObject,
                      IdsOf<KVEmail>(&KVGameState::GetEmail), false},
        SavedListCase{"EmailRead", &GameStateHolder::AddEmailRead, &GameStateHolder::AddEmailReadObject,
                      IdsOf<KVEmailRead>(&KVGameState::GetEmailRead), false},
        SavedListCase{"EmailPending", &GameStateHolder::AddEmailPending, &GameStateHolder::AddEmailPendingObject,
                      IdsOf<KVEmailPending>(&KVGameState::GetEmailPending), false},
        SavedListCase{"RemoveEmailPending", &GameStateHolder::RemoveEmailPending,
                      &GameStateHolder::RemoveEmailPendingObject,
                      IdsOf<KVEmailPending>(&KVGameState::GetEmailPending), true}),
    [](const testing::TestParamInfo<SavedListCase>& info) { return std::string(info.param.name); });

TEST_F(HolderFixture, TheConversationHistoryTakesEntriesAndAnswersWhetherItHoldsOne)
{
    ObjectRef<KVAssetRef> conversation = Add(new KVAssetRef());
    // Without a state record the entry has nowhere to go, and the question below must answer 0 as
    // well.
    EXPECT_EQ(fHolder.AddConversationEntry(ConversationVisit(conversation->fID, 1)), 0);
    EXPECT_EQ(fHolder.HasConversationEntry(conversation.Get()), 0);

    KVGameState& state = HoldNewState();
    // A state record alone is not enough: the history is a record of its own and is not made on
    // demand.
    EXPECT_EQ(fHolder.AddConversationEntry(ConversationVisit(conversation->fID, 1)), 0) << "no history";
    // Held by the test too, because the last check looks at the history's stored body.
    ObjectRef<KVConversationHistory> history(new KVConversationHistory(), kAdoptRef);
    ASSERT_TRUE(AttachRecord(fDatabase.get(), history.Get(), &state));

    EXPECT_EQ(fHolder.AddConversationEntry(ConversationVisit(conversation->fID, 3)), 1);
    EXPECT_EQ(fHolder.HasConversationEntry(conversation.Get()), 1);
    EXPECT_EQ(fHolder.HasConversationEntry(nullptr), 0);
    // An assertion, since the next line dereferences the result.
    ASSERT_TRUE(fHolder.FindConversationEntry(conversation.Get()).has_value());
    EXPECT_EQ(fHolder.FindConversationEntry(conversation.Get())->GetVisits(), 3u);
    // The history was empty before, so 4 bytes are the one entry. Adding must update the stored
    // body as well as the list.
    EXPECT_EQ(history->fBody.GetSize(), 4u) << "the body follows the list";
}

}  // namespace
