// The saved game's records: the id records, the game state, photos and blob
// values, as they store, read back and join the file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/KVAction.h"
#include "content/KVGameState.h"
#include "content/KVPhoto.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVTrigger.h"
#include "content/KVValueObjects.h"
#include "content/KVVariable.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/objects/PersistentMemory.h"
#include "tests/content/StoredRecordSupport.h"

namespace KESTRO_UNITY_ID {

// A stand-in for a content object the records name by id.
class Named : public KVTrigger {
public:
    // The id is assigned directly; the object never joins a store in these tests.
    explicit Named(int32_t id) { fID = id; }
};

// The body the record names in the file.
std::vector<uint8_t> BodyOf(const StoredRecordFixture::Stored& stored) {
    // An id record's fields are two 32-bit numbers, the position of its body in the file and the
    // body's size in bytes. If the fields have any other length, the single byte EE is returned,
    // which none of the expected bodies contains, so the comparison fails instead of reading at a
    // wrong place.
    const std::vector<uint8_t> fields = stored.Fields();
    if (fields.size() != 8) return {0xEE};
    return stored.At(GetU32(fields, 0), GetU32(fields, 4));
}

struct BodyCase {
    const char* fName;
    // The fixture is passed in as an argument because the rows are built before a test object
    // exists.
    std::function<StoredRecordFixture::Stored(StoredRecordFixture&)> fStore;
    // The expected bytes in hex; the spaces separate the ids for the reader. An empty string
    // stands for a body of no bytes.
    const char* fBody;
};

class IdRecordBodyTest : public StoredRecordFixture, public testing::WithParamInterface<BodyCase> {};

TEST_P(IdRecordBodyTest, BodyHoldsTheIdsLittleEndianInListOrder) {
    const Stored stored = GetParam().fStore(*this);
    EXPECT_TRUE(MatchesHex(BodyOf(stored), GetParam().fBody)) << HexOf(BodyOf(stored));
}

// Stores a record of class C after making all the additions and then all the removals. Each Named
// object lasts for one turn of its loop, so the expected bodies depend on its id being taken while
// it exists.
template <class C>
StoredRecordFixture::Stored AddAndRemove(StoredRecordFixture& f, const std::vector<int32_t>& add,
                                         const std::vector<int32_t>& remove) {
    return f.Store<C>([&](C& record) {
        for (int32_t id : add) {
            const Named object(id);
            record.Add(&object);
        }
        for (int32_t id : remove) {
            const Named object(id);
            record.Remove(&object);
        }
    });
}

// The same input 7, 3, 7 separates the list kinds. E-mail keeps it as it is, notes sort it to 3,
// 7, 7, and the read list, after one removal of 7, loses the first and keeps 3, 7. The id
// 0x01020304 has four different bytes, so its body 04 03 02 01 shows the byte order.
INSTANTIATE_TEST_SUITE_P(
    Records, IdRecordBodyTest,
    testing::Values(
        BodyCase{"EmailInOrderAdded", [](auto& f) { return AddAndRemove<KVEmail>(f, {7, 3, 7}, {}); },
                 "07000000 03000000 07000000"},
        BodyCase{"NotesAscending", [](auto& f) { return AddAndRemove<KVPDANotes>(f, {7, 3, 7}, {}); },
                 "03000000 07000000 07000000"},
        BodyCase{"EmailReadRemovesTheFirstEqual", [](auto& f) { return AddAndRemove<KVEmailRead>(f, {7, 3, 7}, {7}); },
                 "03000000 07000000"},
        BodyCase{"PendingRemovingAnUnlistedIdKeepsTheBody",
                 [](auto& f) { return AddAndRemove<KVEmailPending>(f, {0x01020304}, {9}); }, "04030201"},
        BodyCase{"EmailRemovingTheLastEmpties", [](auto& f) { return AddAndRemove<KVEmail>(f, {5}, {5}); }, ""},
        BodyCase{"HistoryAscendingById",
                 [](auto& f) {
                     // The word template is required because f has a deduced type in this generic
                     // lambda, and the compiler would otherwise take the angle bracket for a
                     // comparison.
                     return f.template Store<KVConversationHistory>([](KVConversationHistory& history) {
                         history.Add(ConversationVisit(9, 1));
                         history.Add(ConversationVisit(2, 4));
                         history.Add(ConversationVisit(5, 1));
                         // The entry is removed with count 0 although it was added with count 1.
                         // This works because entries match by id alone, and it leaves 2 and 9.
                         history.Remove(ConversationVisit(5, 0));
                     });
                 },
                 "02000000 09000000"}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.fName); });

struct VisitOrderCase {
    const char* fName;
    ConversationVisit fA;
    ConversationVisit fB;
    bool fEqual;
    bool fGreater;  // a greater than b
};

class ConversationVisitOrderTest : public testing::TestWithParam<VisitOrderCase> {};

// Entries compare by conversation id alone, unsigned; the list keeps them in
// that order and finds an entry whatever count it is searched with.
TEST_P(ConversationVisitOrderTest, ComparedByConversationIdAlone) {
    const VisitOrderCase& c = GetParam();
    ConversationVisitList list;
    EXPECT_EQ(list.ElementsEqual(&c.fA, &c.fB), c.fEqual);
    EXPECT_EQ(list.ElementGreater(&c.fA, &c.fB), c.fGreater);

    // The second entry goes in first. In the row SmallerId that means 7 and then 5, so the list
    // has to place 5 in front of an entry it already holds.
    list.Add(c.fB);
    list.Add(c.fA);
    // The search uses count 0, which none of the rows has, so a match cannot depend on the count.
    const Position found = list.Find(ConversationVisit(c.fA.GetConversationId(), 0));
    ASSERT_NE(found, list.EndPosition());
    EXPECT_EQ(list.RefAtPosition(found)->GetConversationId(), c.fA.GetConversationId());
    // The last entry must carry the greater id. With equal ids either entry will do, since just
    // the id is compared.
    EXPECT_EQ(list.RefAtIndex(list.Count() - 1)->GetConversationId(),
              (c.fGreater ? c.fA : c.fB).GetConversationId());
}

// In the row HighBitIsGreater the id 0x80000000 is negative as a signed number and would sort
// before 5. Compared unsigned it is larger, and that is the order the list must use.
INSTANTIATE_TEST_SUITE_P(
    Visits, ConversationVisitOrderTest,
    testing::Values(VisitOrderCase{"SameIdOtherCount", ConversationVisit(5, 1), ConversationVisit(5, 3), true, false},
                    VisitOrderCase{"GreaterId", ConversationVisit(7, 1), ConversationVisit(5, 3), false, true},
                    VisitOrderCase{"SmallerId", ConversationVisit(5, 9), ConversationVisit(7, 1), false, false},
                    VisitOrderCase{"HighBitIsGreater", ConversationVisit(static_cast<int32_t>(0x80000000), 1),
                                   ConversationVisit(5, 1), false, true}),
    [](const testing::TestParamInfo<VisitOrderCase>& info) { return std::string(info.param.fName); });

class SavedStateRecordTest : public StoredRecordFixture {};

// Filler for buffers, used in lengths of up to 16 bytes. The tests that use it look at sizes,
// positions and failures, not at what the bytes mean.
const uint8_t kSomeBytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// A record never given an id stores an empty body: no position, no bytes.
TEST_F(SavedStateRecordTest, NewIdRecordStoresAnEmptyBody) {
    const Stored stored = Store<KVEmailRead>([](KVEmailRead&) {});
    EXPECT_TRUE(MatchesHex(stored.Fields(), "00000000 00000000")) << HexOf(stored.Fields());
}

// Reading gives back the ids of the body; the visit counts are not stored.
TEST_F(SavedStateRecordTest, ReadingRebuildsTheListAndCountsEachVisitOnce) {
    // Conversation 4 is stored with 5 visits so that the loss of the count is visible: it reads
    // back as 1.
    const Stored stored = Store<KVConversationHistory>([](KVConversationHistory& history) {
        history.Add(ConversationVisit(4, 5));
        history.Add(ConversationVisit(8, 1));
    });
    Reread<KVConversationHistory>(stored.fId, [](KVConversationHistory& history) {
        ASSERT_EQ(history.Items().Count(), 2u);
        const Named four(4);
        const Named six(6);
        // The entry is found through an object that has the same id. An object with an unlisted id
        // is not contained, and a null object finds nothing.
        ConversationVisit* visit = history.Find(&four);
        ASSERT_NE(visit, nullptr);
        EXPECT_EQ(visit->GetVisits(), 1u);
        EXPECT_FALSE(history.Contains(&six));
        EXPECT_EQ(history.Find(nullptr), nullptr);
        // Raising a count in memory leaves the body alone.
        visit->SetVisits(2);
        // The body stays at two ids of four bytes each. A visit count lives in memory only and
        // would not survive a save through this record.
        EXPECT_EQ(history.fBody.GetSize(), 8u);
    });

    const Stored notes = AddAndRemove<KVPDANotes>(*this, {30, 10, 20}, {});
    Reread<KVPDANotes>(notes.fId, [](KVPDANotes& record) {
        std::vector<int32_t> ids;
        // Walks the list by position until the end position is reached, the way code without an
        // index does. The ids were added as 30, 10, 20 and come out ascending.
        for (Position p = record.Items().FirstPosition(); p != record.Items().EndPosition();
             p = record.Items().NextPosition(p)) {
            ids.push_back(*record.Items().RefAtPosition(p));
        }
        EXPECT_EQ(ids, (std::vector<int32_t>{10, 20, 30}));
    });
}

// A body cut short reads back its complete ids only.
TEST_F(SavedStateRecordTest, TrailingPartOfAnIdIsIgnored) {
    // Six bytes make one whole id, 7, and half of another. The body is set directly because Add
    // writes complete ids and could not produce this.
    const uint8_t body[] = {7, 0, 0, 0, 9, 0};
    const Stored stored = Store<KVEmail>([&](KVEmail& record) { record.fBody.SetData(body, sizeof body); });
    Reread<KVEmail>(stored.fId, [](KVEmail& record) {
        ASSERT_EQ(record.Items().Count(), 1u);
        EXPECT_EQ(*record.Items().RefAtIndex(0), 7);
    });
}

// Reading a record again (as after abandoning its changes) gives the ids of
// the body once, not twice.
TEST_F(SavedStateRecordTest, ReadingAgainDoesNotRepeatTheIds) {
    const Stored stored = AddAndRemove<KVEmail>(*this, {1, 2}, {});
    std::unique_ptr<CNeoObjectStore> store = NewStore("C:\\record.hdb");
    ASSERT_EQ(store->Open(kGenericRead, false), 0);
    CurrentDatabaseScope scope(store.get());
    EXPECT_EQ(CNeoFailure::Try([&] {
                  // The first read happens in FindObject. The stream is then set back to the
                  // record's own position and the record is read a second time into the same
                  // object. A read that appended without clearing would give 4 entries instead of
                  // 2.
                  CNeoIDKey key(stored.fId);
                  ObjectRef<CNeoPersist> found(
                      store->FindObject(KVEmail::kClassId, &key, false, nullptr, nullptr, -1), kAdoptRef);
                  auto* record = dynamic_cast<KVEmail*>(found.Get());
                  ASSERT_NE(record, nullptr);
                  CNeoStream* stream = store->GetStream();
                  stream->SetMark(record->fMark);
                  record->Read(stream, CNeoPersist::kObjectTag);
                  EXPECT_EQ(record->Items().Count(), 2u);
              }),
              0);
    store->Close(false);
}

TEST_F(SavedStateRecordTest, RecordsAreEqualWithTheSameIdsInTheSameOrder) {
    KVEmail a;
    KVEmail b;
    const Named one(1);
    const Named two(2);
    // The first record lists 1, 2 and the second 2, 1, so they differ although they hold the same
    // ids. Removing 2 from the second and adding it again moves it to the end, giving 1, 2 and
    // making them equal.
    a.Add(&one);
    a.Add(&two);
    b.Add(&two);
    b.Add(&one);
    EXPECT_FALSE(a.Equals(b));
    b.Remove(&two);
    b.Add(&two);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.Greater(b));
}

// Every field in tag order; the movie's flag (129) before its time (130),
// the activation mode in 16 bits.
TEST_F(SavedStateRecordTest, GameStateRecordInTagOrder) {
    // Neighbouring fields get different values, so two of them written in the wrong order would
    // show in the hex. The dots in the expected text cover the position of the timer body, which
    // depends on where the file placed it.
    const Stored stored = Store<KVGameState>([](KVGameState& state) {
        state.SetNodeId(1);
        state.SetLocationId(2);
        state.SetViewPointId(3);
        state.SetViewId(4);
        state.SetHistoryId(5);
        state.SetNotesId(6);
        state.SetEmailId(7);
        state.SetEmailReadId(8);
        state.SetEmailPendingId(9);
        state.SetPhotoCount(24);
        state.SetRunActionListId(0x70);
        state.SetFocusHighlight(2);
        // One timer record of nine bytes: id 2, then 0x05DC or 1500 milliseconds, both
        // little-endian, then the flag 1. The record's own fields are big-endian, but this body
        // must reach the file unturned.
        const uint8_t timer[9] = {2, 0, 0, 0, 0xDC, 5, 0, 0, 1};
        state.fTimers.SetData(timer, sizeof timer);
        state.SetFlags(KVGameState::Flags{{1, 2, 3}, 1, {10, 20, 30}});
        state.SetViewMovie(0x0A, 0x01020304, 1);
        state.SetOpenCharViewId(0x0B);
        // 57082 is DEFA in hex, and the activation mode -2 below becomes FFFE in its 16 bits.
        state.SetOpenLayoutId(57082);
        state.SetActivationMode(-2);
    });
    EXPECT_TRUE(MatchesHex(stored.Fields(),
                           "00000001 00000002 00000003 00000004 00000005 00000006 00000007 00000008 00000009"
                           "00000001 00000018 00000070 00000000 00000002 FFFFFFFF"
                           "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 ........ 00000009"
                           "010203 01 0A141E 0000000A 01 01020304 0000000B 0000DEFA FFFE"))
        << HexOf(stored.Fields());
    const std::vector<uint8_t> fields = stored.Fields();
    // Fifteen four-byte fields make 60 bytes and the fields after the bodies make 26, together 86.
    // Between them lie five body references of eight bytes each.
    ASSERT_EQ(fields.size(), 86u + 5 * 8);
    // The bodies are the runtime's bytes, stored as they are.
    EXPECT_EQ(HexOf(stored.At(GetU32(fields, 92), 9)), "02000000DC05000001");
}

// A new game state: disc 1, no typist value (all bits), activation mode 1,
// every body empty, 86 bytes and five body references.
TEST_F(SavedStateRecordTest, NewGameStateStoresItsDefaults) {
    const Stored stored = Store<KVGameState>([](KVGameState&) {});
    EXPECT_TRUE(MatchesHex(stored.Fields(),
                           "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"
                           "00000001 00000000 00000000 00000000 00000000 FFFFFFFF"
                           "0000000000000000 0000000000000000 0000000000000000 0000000000000000 0000000000000000"
                           "000000 00 000000 00000000 00 00000000 00000000 00000000 0001"))
        << HexOf(stored.Fields());
}

TEST_F(SavedStateRecordTest, GameStateKeepsItsExtremeValues) {
    // The two ends of the signed 16-bit range must come back with their sign. Zero is included
    // because a new record starts at 1, so a stored 0 must not be mistaken for a missing value.
    for (int32_t mode : {-32768, 32767, 0}) {
        SCOPED_TRACE(mode);
        const Stored stored = Store<KVGameState>([&](KVGameState& state) { state.SetActivationMode(mode); });
        Reread<KVGameState>(stored.fId, [&](KVGameState& state) {
            EXPECT_EQ(state.GetActivationMode(), mode);
            EXPECT_EQ(state.GetTypistValue(), 0xFFFFFFFFu);
            // The same typist value read as a signed number is -1.
            EXPECT_EQ(static_cast<int32_t>(state.GetTypistValue()), -1);
            EXPECT_EQ(state.GetDisc(), 1u);
        });
    }
}

// The arrays go into their bodies record by record, little-endian, and come
// back whole; an empty list empties its body, and a body cut short gives its
// complete records only.
TEST_F(SavedStateRecordTest, GameStateArraysExchangeRecords) {
    KVGameState state;
    List<TimedEntry> playing;
    // A timed entry takes nine bytes: four for the id, four for the milliseconds and one for the
    // flag. 1500 is 0x05DC and is written DC 05 00 00. The second entry has four different bytes
    // in its time, which fixes the byte order.
    playing.Add(TimedEntry{0x35, 1500, 1});
    playing.Add(TimedEntry{0x36, 0x01020304, 0});
    state.StorePlayingAssets(playing);
    ASSERT_EQ(state.fPlayingAssets.GetSize(), 18u);
    const auto* body = static_cast<const uint8_t*>(state.fPlayingAssets.GetDataPtr());
    const std::vector<uint8_t> bytes(body, body + 18);
    EXPECT_TRUE(MatchesHex(bytes, "35000000 DC050000 01 36000000 04030201 00")) << HexOf(bytes);

    List<TimedEntry> timers;
    // The same list goes through the timers and back, which checks the loading side against
    // entries whose bytes were verified above.
    state.StoreTimers(playing);
    state.LoadTimers(timers);
    ASSERT_EQ(timers.Count(), 2u);
    EXPECT_EQ(timers.RefAtIndex(1)->fId, 0x36);
    EXPECT_EQ(timers.RefAtIndex(1)->fMilliseconds, 0x01020304u);
    EXPECT_EQ(timers.RefAtIndex(0)->fFlag, 1);

    List<TimedEntry> none;
    // Storing an empty list must replace the 18 bytes already there, or the old entries would
    // return with the next load. Loading the empty body then adds nothing.
    state.StorePlayingAssets(none);
    EXPECT_EQ(state.fPlayingAssets.GetSize(), 0u);
    state.LoadPlayingAssets(none);
    EXPECT_EQ(none.Count(), 0u);

    List<FlaggedEntry> evidence;
    evidence.Add(FlaggedEntry{7, 1});
    evidence.Add(FlaggedEntry{8, 0});
    evidence.Add(FlaggedEntry{9, 1});
    state.StoreEvidenceEntries(evidence);
    // A flagged entry takes five bytes, four for the id and one for the flag, so three entries
    // make 15.
    ASSERT_EQ(state.fEvidenceEntries.GetSize(), 15u);
    const auto* entries = static_cast<const uint8_t*>(state.fEvidenceEntries.GetDataPtr());
    // Twelve bytes are two whole entries and two bytes of the third. They are copied out first
    // because the pointer leads into the buffer that SetData is about to replace.
    const std::vector<uint8_t> cut(entries, entries + 12);
    state.fEvidenceEntries.SetData(cut.data(), 12);
    List<FlaggedEntry> loaded;
    state.LoadEvidenceEntries(loaded);
    ASSERT_EQ(loaded.Count(), 2u);
    EXPECT_EQ(loaded.RefAtIndex(1)->fId, 8);
    EXPECT_EQ(loaded.RefAtIndex(0)->fFlag, 1);

    IdList inventory;
    inventory.Add(3);
    inventory.Add(-1);
    state.StoreInventoryIds(inventory);
    state.StoreEvidenceIds(inventory);
    IdList ids;
    state.LoadInventoryIds(ids);
    state.LoadEvidenceIds(ids);
    // Both loads go into the same list, and the second adds to what the first left there: 3, -1,
    // 3, -1. A caller that wants just the stored ids must pass an empty list. The -1 shows that
    // negative ids survive.
    ASSERT_EQ(ids.Count(), 4u);
    EXPECT_EQ(*ids.RefAtIndex(1), -1);
    EXPECT_EQ(*ids.RefAtIndex(2), 3);
}

TEST_F(SavedStateRecordTest, DiscIsOneToSeven) {
    KVGameState state;
    // These are the values on either side of the allowed range and the largest unsigned number.
    // Each is refused and the disc stays at 1.
    for (uint32_t disc : {0u, 8u, 0xFFFFFFFFu}) {
        state.SetDisc(disc);
        EXPECT_EQ(state.GetDisc(), 1u) << disc;
    }
    state.SetDisc(7);
    EXPECT_EQ(state.GetDisc(), 7u);
}

// Every setter of the game state marks it, so a capture that changes only
// the disc or the run in progress is still written with the save.
TEST_F(SavedStateRecordTest, GameStateSettersMarkTheRecord) {
    // A setter missing from this list is not checked, so a new setter of the game state needs a
    // line here.
    const std::vector<std::function<void(KVGameState&)>> setters = {
        [](KVGameState& s) { s.SetDisc(3); },
        [](KVGameState& s) { s.SetRunActionListId(1); },
        [](KVGameState& s) { s.SetRunTriggerId(1); },
        [](KVGameState& s) { s.SetFocusHighlight(2); },
        [](KVGameState& s) { s.SetOpenCharViewId(1); },
        [](KVGameState& s) { s.SetOpenLayoutId(1); },
        [](KVGameState& s) { s.SetActivationMode(0); },
        [](KVGameState& s) { s.SetFlags(KVGameState::Flags{}); },
        [](KVGameState& s) { s.SetViewMovie(1, 2, 3); },
        [](KVGameState& s) { s.SetTypistValue(4); },
    };
    for (size_t i = 0; i < setters.size(); ++i) {
        // A fresh record is made for each setter, so a mark left by one cannot hide that the next
        // one sets none.
        PosingAsStored<KVGameState> state;
        setters[i](*state);
        EXPECT_TRUE(state.Marked()) << "setter " << i;
    }
    PosingAsStored<KVGameState> state;
    // Disc 9 is out of range. A refused value changes nothing and must not mark the record either.
    state->SetDisc(9);
    EXPECT_FALSE(state.Marked());
}

TEST_F(SavedStateRecordTest, PhotoRecord) {
    const Named asset(0x35);
    // A new photo stores 26 bytes of zero: the picture's position and size, the asset id and the
    // position in four bytes each, the crop in four 16-bit numbers, and one byte each for the disc
    // and the album flag.
    const Stored fresh = Store<KVPhoto>([](KVPhoto&) {});
    EXPECT_TRUE(MatchesHex(fresh.Fields(), "00000000 00000000 00000000 00000000 0000 0000 0000 0000 00 00"))
        << HexOf(fresh.Fields());

    const Stored taken = Store<KVPhoto>([&](KVPhoto& photo) {
        // The photo made by the constructor is used as a source of values, which are copied to the
        // one being stored. In the expected fields the crop reads left, top, right, bottom, with
        // 300 as 012C and 240 as 00F0.
        KVPhoto made(&asset, Path(String("C:\\A.PFF")), Rect(0, 0, 300, 240), 0x10, 3);
        photo.fAssetId = made.GetAssetId();
        photo.fCrop = made.GetCrop();
        photo.fPosition = made.GetPosition();
        photo.fDisc = made.GetDisc();
        EXPECT_EQ(made.InAlbum(), 0);
        EXPECT_FALSE(made.HasPicture());
    });
    EXPECT_TRUE(MatchesHex(taken.Fields(), "00000000 00000000 00000035 00000010 0000 0000 012C 00F0 03 00"))
        << HexOf(taken.Fields());
}

TEST_F(SavedStateRecordTest, OnlyAPhotoWithAPictureGoesIntoTheAlbum) {
    KVPhoto photo;
    // Without a picture the call returns false and the flag stays 0. The same call succeeds below
    // once the picture has bytes.
    EXPECT_FALSE(photo.SetInAlbum(1));
    EXPECT_EQ(photo.InAlbum(), 0);
    const uint8_t picture[] = {0, 10, 0, 0, 0, 0, 0, 240, 1, 44};
    photo.fPicture.SetData(picture, sizeof picture);
    EXPECT_TRUE(photo.SetInAlbum(1));
    EXPECT_EQ(photo.InAlbum(), 1);
}

struct DrawSizeCase {
    const char* fName;
    std::vector<uint8_t> fPicture;
    // The disc in use. Zero means it is not known, which is treated like the photo's own disc and
    // not like a different one.
    uint8_t fCurrentDisc;
    Rect fFrame;
    Rect fDrawSize;
};

class PhotoDrawSizeTest : public testing::TestWithParam<DrawSizeCase> {};

// The frame is read big-endian from bytes 2 to 9 (top, left, bottom,
// right); a picture smaller than the crop is drawn at the crop's size unless
// the asset's disc is not the one in use.
TEST_P(PhotoDrawSizeTest, FrameAndDrawSize) {
    const DrawSizeCase& c = GetParam();
    KVPhoto photo;
    photo.fDisc = 2;
    // The crop is 300 by 240 but does not start at the origin. The expected draw sizes start at 0,
    // 0, so the crop gives its extent and not its place.
    photo.fCrop = Rect(10, 20, 310, 260);
    // With no bytes in the row, the buffer is left as the constructor made it, which is the case
    // of a photo without a picture.
    if (!c.fPicture.empty()) photo.fPicture.SetData(c.fPicture.data(), static_cast<uint32_t>(c.fPicture.size()));
    EXPECT_EQ(photo.PictureFrame(), c.fFrame);
    Rect size;
    EXPECT_EQ(photo.DrawSize(size, c.fCurrentDisc), c.fDrawSize);
}

// Bytes 2 to 9 give top 5, left -2 (FFFE), bottom 100 and right 150, a frame of 152 by 95 and so
// smaller than the crop. The negative left shows that the numbers are signed, and the extra last
// byte must be ignored.
const std::vector<uint8_t> kSmallPicture = {0, 10, 0, 5, 0xFF, 0xFE, 0, 100, 0, 150, 0xAA};
// The last two bytes are 1 * 256 + 44 = 300, the right edge, so this frame is exactly as large as
// the crop.
const std::vector<uint8_t> kFullPicture = {0, 10, 0, 0, 0, 0, 0, 240, 1, 44};

// The small picture keeps its own frame in one row alone, where the disc in use is 5 and the
// photo's is 2. A picture of five bytes cannot hold a frame, so the frame is empty and the crop's
// size is used, as with no picture at all.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PhotoDrawSizeTest,
    testing::Values(DrawSizeCase{"Complete", kFullPicture, 2, Rect(0, 0, 300, 240), Rect(0, 0, 300, 240)},
                    DrawSizeCase{"SmallSameDisc", kSmallPicture, 2, Rect(-2, 5, 150, 100), Rect(0, 0, 300, 240)},
                    DrawSizeCase{"SmallOtherDisc", kSmallPicture, 5, Rect(-2, 5, 150, 100), Rect(-2, 5, 150, 100)},
                    DrawSizeCase{"SmallDiscUnknown", kSmallPicture, 0, Rect(-2, 5, 150, 100), Rect(0, 0, 300, 240)},
                    DrawSizeCase{"TooShortForAFrame", {0, 10, 0, 5, 0}, 2, Rect(), Rect(0, 0, 300, 240)},
                    DrawSizeCase{"None", {}, 2, Rect(), Rect(0, 0, 300, 240)}),
    [](const testing::TestParamInfo<DrawSizeCase>& info) { return std::string(info.param.fName); });

TEST_F(SavedStateRecordTest, BlobValueKeepsItsBytes) {
    // The zero in the middle shows that the length comes from the given size and not from a
    // terminator.
    const uint8_t bytes[] = {1, 2, 3, 0, 5};
    const Stored stored = Store<KVBlob>([&](KVBlob& blob) { blob.SetData(bytes, sizeof bytes); });
    Reread<KVBlob>(stored.fId, [&](KVBlob& blob) {
        ASSERT_EQ(blob.GetSize(), sizeof bytes);
        const auto* data = static_cast<const uint8_t*>(blob.GetData());
        EXPECT_EQ(std::vector<uint8_t>(data, data + blob.GetSize()), std::vector<uint8_t>(bytes, bytes + 5));
    });
    KVBlob copy(bytes, 3);
    // The constructor is told to take three of the five bytes, and the size must follow the
    // argument.
    EXPECT_EQ(copy.GetSize(), 3u);
}

// A file holding one of each of these records, with every buffer and text
// filled, holds together: each buffer and text lies in space of its own,
// also after some buffers changed size and one record left the file.
TEST_F(SavedStateRecordTest, FileOfEveryRecordHoldsTogether) {
    MakeEmptyDatabase("C:\\all.hdb");
    std::unique_ptr<CNeoObjectStore> store = NewStore("C:\\all.hdb");
    ASSERT_EQ(store->Open(kGenericRead | kGenericWrite, false), 0);
    {
        CurrentDatabaseScope scope(store.get());
        EXPECT_EQ(CNeoFailure::Try([&] {
                      // Holds a reference to each added object until the lambda ends, so the
                      // pointers used below stay valid, including the history's after it has been
                      // removed from the store.
                      std::vector<ObjectRef<CNeoPersist>> held;
                      const auto add = [&](CNeoPersist* object) {
                          held.emplace_back(object, kAdoptRef);
                          store->AddObject(object, 0, 0);
                          return object;
                      };
                      // Kinds, buffers and names are filled in after the objects have joined the
                      // store, so the first commit has to write out contents that arrived later.
                      auto* action = static_cast<KVAction*>(add(new KVAction()));
                      action->fKind = KVAction::kSetView;
                      action->fRecord.SetData(kSomeBytes, 16);
                      auto* list = static_cast<KVActionList*>(add(new KVActionList()));
                      list->Items().Add(*action);
                      auto* state = static_cast<KVGameState*>(add(new KVGameState()));
                      // The five bodies get different sizes, which makes it easier to see in a
                      // finding which of them is concerned.
                      state->fPlayingAssets.SetData(kSomeBytes, 9);
                      state->fInventoryIds.SetData(kSomeBytes, 8);
                      state->fEvidenceEntries.SetData(kSomeBytes, 5);
                      state->fEvidenceIds.SetData(kSomeBytes, 4);
                      state->fTimers.SetData(kSomeBytes, 16);
                      auto* photo = static_cast<KVPhoto*>(add(new KVPhoto()));
                      photo->fPicture.SetData(kSomeBytes, 16);
                      auto* email = static_cast<KVEmail*>(add(new KVEmail()));
                      const Named one(1);
                      email->Add(&one);
                      auto* history = static_cast<KVConversationHistory*>(add(new KVConversationHistory()));
                      history->Add(ConversationVisit(3, 1));
                      add(new KVBlob(kSomeBytes, 12));
                      add(new KVString("text"));
                      auto* variable = static_cast<KVVariable*>(add(new KVVariable()));
                      variable->SetName("Counter");
                      // This commit puts the records and their buffers into the file. The changes
                      // below need it, as they are about buffers that already have a place.
                      store->Commit(false);

                      // Other sizes move the buffers; a removed record gives its space back.
                      state->fTimers.SetData(kSomeBytes, 3);
                      email->Add(&one);
                      photo->fPicture.SetData(nullptr, 0);
                      store->RemoveObject(history, true);
                      store->Commit(false);
                  }),
                  0);
    }
    // The store is closed before its bytes are fetched, so the check sees the finished file.
    store->Close(false);
    const std::vector<uint8_t> file = Bytes("C:\\all.hdb");
    // The check returns one text per problem found. Comparing with an empty list makes a failure
    // print those texts.
    EXPECT_EQ(DatabaseCheck::CheckBytes(file), std::vector<std::string>{});
}

struct DamageCase {
    const char* fName;
    std::function<StoredRecordFixture::Stored(StoredRecordFixture&)> fStore;
    // In these records offset 0 is the position of the buffer and offset 4 its size in bytes.
    uint32_t fOffset;  // in the record, after the persistent prefix
    uint32_t fValue;   // written there, big-endian
};

class DamagedBufferTest : public StoredRecordFixture, public testing::WithParamInterface<DamageCase> {};

// A record whose buffer runs past the end of the file (a damaged saved game)
// fails to read as bad data, without reading or allocating for it; the
// records that turn or unpack their bytes as they are read are the ones at
// risk.
TEST_P(DamagedBufferTest, BufferPastTheFileFailsAsBadData) {
    const DamageCase& c = GetParam();
    const Stored stored = c.fStore(*this);
    std::vector<uint8_t> file = stored.fFile;
    // The record is stored in good order and then four bytes of a copy are overwritten. The place
    // is the record's position plus the persistent prefix plus the row's offset. The altered copy
    // gets a file name of its own.
    PutU32(file, stored.fMark + kPrefixLength + c.fOffset, c.fValue);
    fFiles.Add("C:\\damaged.hdb", file);

    std::unique_ptr<CNeoObjectStore> store = NewStore("C:\\damaged.hdb");
    ASSERT_EQ(store->Open(kGenericRead, false), 0);
    {
        CurrentDatabaseScope scope(store.get());
        // The failure has to come out of FindObject itself, since these records take in their
        // buffers while they are being read.
        const int32_t failed = CNeoFailure::Try([&] {
            CNeoIDKey key(stored.fId);
            ObjectRef<CNeoPersist> found(store->FindObject(stored.fClassId, &key, false, nullptr, nullptr, -1),
                                         kAdoptRef);
        });
        EXPECT_EQ(failed, CNeoFailure::kBadData);
    }
    store->Close(false);
}

// The sizes and positions are chosen to lie far outside a small file in different ways. 0x7FFFFFF0
// is still positive as a signed number. 0xFFFFFFFC is a whole number of ids, and added to a
// position in 32 bits it wraps round to four bytes below it, so a plain sum would seem to fit.
INSTANTIATE_TEST_SUITE_P(
    Records, DamagedBufferTest,
    testing::Values(
        DamageCase{"EmailBodyCount", [](auto& f) { return AddAndRemove<KVEmail>(f, {1}, {}); }, 4, 0x7FFFFFF0},
        DamageCase{"EmailBodyMark", [](auto& f) { return AddAndRemove<KVEmail>(f, {1}, {}); }, 0, 0xFFFFFF00},
        DamageCase{"HistoryBodyCount",
                   [](auto& f) {
                       return f.template Store<KVConversationHistory>(
                           [](KVConversationHistory& history) { history.Add(ConversationVisit(3, 1)); });
                   },
                   4, 0xFFFFFFFC},
        DamageCase{"ActionRecordCount",
                   [](auto& f) {
                       // The kind is set before the bytes, because an action's record is unpacked
                       // according to its kind. The size written over it, 0x00100000, is a modest
                       // 1048576 bytes but still more than the file holds.
                       return f.template Store<KVAction>([](KVAction& a) {
                           a.fKind = KVAction::kTimer;
                           a.fRecord.SetData(kSomeBytes, 6);
                       });
                   },
                   4, 0x00100000}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.fName); });

struct DamagedArrayCase {
    const char* fName;
    uint32_t fOffset;  // of the body's reference in the record, after the persistent prefix
    // Calls the one load function that belongs to the damaged body.
    std::function<void(KVGameState&)> fLoad;
};

class DamagedGameStateTest : public StoredRecordFixture, public testing::WithParamInterface<DamagedArrayCase> {};

// The game state reads its arrays only when the runtime loads them: a body
// whose count runs past the end of the file leaves the record readable and
// fails that load as bad data, before any memory is taken for it.
TEST_P(DamagedGameStateTest, ArrayPastTheFileFailsToLoadAsBadData) {
    const DamagedArrayCase& c = GetParam();
    const Stored stored = Store<KVGameState>([](KVGameState& state) {
        // The node id is read back later to show that the rest of the record was not affected by
        // the damage.
        state.SetNodeId(5);
        // All five bodies get bytes, so whichever reference the row damages belongs to a body that
        // was really stored.
        for (EmbeddedBlob* body : {&state.fPlayingAssets, &state.fInventoryIds, &state.fEvidenceEntries,
                                   &state.fEvidenceIds, &state.fTimers}) {
            body->SetData(kSomeBytes, 9);
        }
    });
    std::vector<uint8_t> file = stored.fFile;
    // The 4 skips the position and reaches the size in the same reference. The position stays as
    // it was, so the size alone makes the body run past the end.
    PutU32(file, stored.fMark + kPrefixLength + c.fOffset + 4, 0x7FFFFFF0);
    fFiles.Add("C:\\damaged.hdb", file);

    std::unique_ptr<CNeoObjectStore> store = NewStore("C:\\damaged.hdb");
    ASSERT_EQ(store->Open(kGenericRead, false), 0);
    {
        CurrentDatabaseScope scope(store.get());
        EXPECT_EQ(CNeoFailure::Try([&] {
                      CNeoIDKey key(stored.fId);
                      ObjectRef<CNeoPersist> found(
                          store->FindObject(KVGameState::kClassId, &key, false, nullptr, nullptr, -1), kAdoptRef);
                      auto* state = dynamic_cast<KVGameState*>(found.Get());
                      ASSERT_NE(state, nullptr);
                      EXPECT_EQ(state->GetNodeId(), 5);
                      // The amount is taken after the record has been read, so the comparison
                      // below covers the load alone.
                      const int32_t inUse = PersistentMemoryInUse;
                      // This inner Try catches the expected failure. The outer one must still
                      // return 0, which shows that finding and reading the record did not fail.
                      EXPECT_EQ(CNeoFailure::Try([&] { c.fLoad(*state); }), CNeoFailure::kBadData);
                      EXPECT_EQ(PersistentMemoryInUse, inUse);
                  }),
                  0);
    }
    store->Close(false);
}

// Wraps a load function of the game state so that arrays of different entry types fit the same
// table. The list is made anew for each call, and a load that returned normally would have to
// leave it empty.
template <class T>
std::function<void(KVGameState&)> Loads(void (KVGameState::*load)(Sequence<T>&)) {
    return [load](KVGameState& state) {
        List<T> list;
        (state.*load)(list);
        EXPECT_EQ(list.Count(), 0u);
    };
}

// The references follow the fifteen four-byte fields at the start of the record, so they begin at
// 60 and lie eight bytes apart: 60, 68, 76, 84, 92. A field added before them would move all five
// numbers.
INSTANTIATE_TEST_SUITE_P(
    Arrays, DamagedGameStateTest,
    testing::Values(DamagedArrayCase{"PlayingAssets", 60, Loads<TimedEntry>(&KVGameState::LoadPlayingAssets)},
                    DamagedArrayCase{"InventoryIds", 68, Loads<int32_t>(&KVGameState::LoadInventoryIds)},
                    DamagedArrayCase{"EvidenceEntries", 76, Loads<FlaggedEntry>(&KVGameState::LoadEvidenceEntries)},
                    DamagedArrayCase{"EvidenceIds", 84, Loads<int32_t>(&KVGameState::LoadEvidenceIds)},
                    DamagedArrayCase{"Timers", 92, Loads<TimedEntry>(&KVGameState::LoadTimers)}),
    [](const testing::TestParamInfo<DamagedArrayCase>& info) { return std::string(info.param.fName); });

struct AddOrderCase {
    const char* fName;
    std::function<CNeoPersist*()> fMake;  // with bytes in its buffer
    // Reaches the buffer through the base type. It casts without a check, so it must be paired
    // with the fMake of the same row.
    std::function<const EmbeddedBlob&(CNeoPersist&)> fBuffer;
    // True where the buffer is expected at a lower position than the record.
    bool fBufferFirst;
};

class BufferAddOrderTest : public StoredRecordFixture, public testing::WithParamInterface<AddOrderCase> {};

// Actions and photos give their buffer file space before their own record,
// the others after it: in a new file the first placed lies lower.
TEST_P(BufferAddOrderTest, BufferJoinsTheFileInItsTurn) {
    const AddOrderCase& c = GetParam();
    // An empty file is needed because space freed earlier could be handed out again, and then the
    // lower position would no longer mean the earlier one.
    MakeEmptyDatabase("C:\\order.hdb");
    std::unique_ptr<CNeoObjectStore> store = NewStore("C:\\order.hdb");
    ASSERT_EQ(store->Open(kGenericRead | kGenericWrite, false), 0);
    CurrentDatabaseScope scope(store.get());
    EXPECT_EQ(CNeoFailure::Try([&] {
                  // The buffer has its bytes before the object is added. An empty buffer takes no
                  // space and would have no position to compare.
                  ObjectRef<CNeoPersist> object(c.fMake(), kAdoptRef);
                  store->AddObject(object.Get(), 0, 0);
                  const uint32_t buffer = c.fBuffer(*object.Get()).Mark();
                  // Zero means that no position was given. Both are checked first, as a zero would
                  // make the comparison below true or false for the wrong reason.
                  ASSERT_NE(buffer, 0u);
                  ASSERT_NE(object->fMark, 0u);
                  EXPECT_EQ(buffer < object->fMark, c.fBufferFirst);
                  store->RemoveObject(object.Get(), true);
              }),
              0);
    store->Close(false);
}

// The order is part of how each class joins the store, so the rows have one class per line, two
// with the buffer first and two with the record first.
INSTANTIATE_TEST_SUITE_P(
    Classes, BufferAddOrderTest,
    testing::Values(
        AddOrderCase{"Action",
                     [] {
                         auto* action = new KVAction();
                         action->fKind = KVAction::kSetView;
                         action->fRecord.SetData(kSomeBytes, 16);
                         return action;
                     },
                     [](CNeoPersist& o) -> const EmbeddedBlob& { return static_cast<KVAction&>(o).fRecord; }, true},
        AddOrderCase{"Photo",
                     [] {
                         auto* photo = new KVPhoto();
                         photo->fPicture.SetData(kSomeBytes, 16);
                         return photo;
                     },
                     [](CNeoPersist& o) -> const EmbeddedBlob& { return static_cast<KVPhoto&>(o).fPicture; }, true},
        AddOrderCase{"Blob", [] { return new KVBlob(kSomeBytes, 16); },
                     [](CNeoPersist& o) -> const EmbeddedBlob& { return static_cast<KVBlob&>(o).fBody; }, false},
        AddOrderCase{"GameState",
                     [] {
                         auto* state = new KVGameState();
                         state->fInventoryIds.SetData(kSomeBytes, 16);
                         return state;
                     },
                     [](CNeoPersist& o) -> const EmbeddedBlob& { return static_cast<KVGameState&>(o).fInventoryIds; },
                     false}),
    [](const testing::TestParamInfo<AddOrderCase>& info) { return std::string(info.param.fName); });

// The history's entry list keeps its own copies in ascending id order, ids
// compared unsigned, equal ids both kept; its value getters read the entries.
TEST(ConversationVisitListTest, KeepsCopiesInIdOrder) {
    ConversationVisitList visits;
    ConversationVisit added(5, 2);
    for (const ConversationVisit& visit :
         {ConversationVisit(9, 1), added, ConversationVisit(static_cast<int32_t>(0x80000000u), 1),
          ConversationVisit(5, 7)}) {
        // The entries are added at the tail in the order 9, 5, 0x80000000, 5, yet the list puts
        // them in place by id. The same holds for AddHead: the caller does not decide the
        // position.
        visits.AddTail(visit);
    }
    visits.AddHead(ConversationVisit(1, 1));

    const int32_t order[] = {1, 5, 5, 9, static_cast<int32_t>(0x80000000u)};
    ASSERT_EQ(visits.Count(), 5u);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(visits.RefAtIndex(i)->fConversationId, order[i]) << i;
        // Access by reference and by value must agree on the order, so both are checked against
        // the same table.
        EXPECT_EQ(visits.ValueAtIndex(i)->fConversationId, order[i]) << i;
    }
    EXPECT_NE(visits.RefAtIndex(1), &added);
    // The two entries with id 5 have counts 2 and 7. Their sum is tested because their order among
    // themselves is not fixed here; 9 shows that both were kept and neither replaced the other.
    EXPECT_EQ(visits.RefAtIndex(1)->fVisits + visits.RefAtIndex(2)->fVisits, 9u);
    EXPECT_EQ(visits.FirstValue()->fConversationId, 1);
    // Searching with count 0 still finds the entry, at index 3 behind 1, 5 and 5.
    EXPECT_EQ(visits.IndexOf(ConversationVisit(9, 0)), 3);
    visits.RemoveAll();
    EXPECT_TRUE(visits.IsEmpty());
}

}  // namespace
