// The action record: its bytes are in machine order in memory and big-endian
// in the file, field by field as the kind lays them out.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/KVAction.h"
#include "content/KVTrigger.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/file/Stream.h"
#include "tests/content/StoredRecordSupport.h"

namespace KESTRO_UNITY_ID {

// Builds a record in machine order, field by field.
class RecordBytes {
public:
    // Low byte first: the shifts by 0, 8, 16 and 24 turn 0x01020304 into 04 03 02 01. Returning
    // the builder lets a case chain its fields in the order the record has them, with no padding
    // between them.
    RecordBytes& U32(uint32_t value) {
        for (int i = 0; i < 4; ++i) fBytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    // Low byte first as in U32: 0xFFFD, which is -3 as a signed value, is stored as FD FF.
    RecordBytes& U16(uint16_t value) {
        fBytes.push_back(static_cast<uint8_t>(value));
        fBytes.push_back(static_cast<uint8_t>(value >> 8));
        return *this;
    }
    RecordBytes& U8(uint8_t value) {
        fBytes.push_back(value);
        return *this;
    }
    // Gives exactly width bytes whatever the text's length. A shorter text is filled up with
    // zeros, so "Beep" in 15 bytes is four letters and eleven zeros; a longer one would be cut and
    // have no terminator.
    RecordBytes& Text(const char* text, size_t width) {
        for (size_t i = 0; i < width; ++i) fBytes.push_back(i < std::char_traits<char>::length(text) ? text[i] : 0);
        return *this;
    }
    // Public so that a chain can end in .fBytes. The chained calls return a reference, so the
    // vector is copied out before the temporary builder goes away at the end of the expression.
    std::vector<uint8_t> fBytes;
};

// One record with its two byte forms. A null fDamage also picks the path of the test: the record
// must then read back whole, otherwise reading it must fail with that message.
struct ActionCase {
    const char* fName;
    // May carry kConditionFlag on top of the kind. The file must hold this byte unchanged, flag
    // included.
    uint8_t fKind;
    // Machine order. It is both what goes into the record and what must be there after the write
    // and after the reread.
    std::vector<uint8_t> fMemory;
    const char* fFile;  // the record's bytes as the file holds them
    // For a record whose size is not its kind's: what the failed read says.
    const char* fDamage = nullptr;
};

class ActionRecordBytesTest : public StoredRecordFixture, public testing::WithParamInterface<ActionCase> {};

// The file holds every multi-byte field big-endian; read back, the record is
// in machine order again, byte for byte what was written.
TEST_P(ActionRecordBytesTest, FileHoldsFieldsBigEndianAndMemoryGetsThemBack) {
    // RecordBytes puts the low byte first on any machine, so on a big-endian one fMemory would not
    // be in machine order and the expected file bytes would be wrong.
    static_assert(std::endian::native == std::endian::little, "the cases are written for a little-endian machine");
    const ActionCase& c = GetParam();
    const Stored stored = Store<KVAction>(
        [&](KVAction& action) {
            // Kind and bytes are set directly, not through the setters that shape a record to its
            // kind, because several cases need a size that does not fit the kind.
            action.fKind = c.fKind;
            action.fRecord.SetData(c.fMemory.data(), static_cast<uint32_t>(c.fMemory.size()));
        },
        "C:\\record.hdb",
        [&](KVAction& action) {
            // The same action is looked at again once it is written. A write that turned the bytes
            // in place and did not turn them back would show here.
            const auto* bytes = static_cast<const uint8_t*>(action.fRecord.GetDataPtr());
            EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + action.fRecord.GetSize()), c.fMemory)
                << "machine order after the write";
        });
    const std::vector<uint8_t> fields = stored.Fields();
    // Nine bytes: the place of the record's bytes in the file at 0, their size at 4 and the kind
    // at 8. The check is fatal because the next lines index up to 8.
    ASSERT_EQ(fields.size(), 9u);
    EXPECT_EQ(GetU32(fields, 4), c.fMemory.size());
    EXPECT_EQ(fields[8], c.fKind);
    // The bytes are fetched raw from the place the first field gives, so their order is the file's
    // own and no reading code has turned them back.
    const std::vector<uint8_t> file = stored.At(GetU32(fields, 0), static_cast<uint32_t>(c.fMemory.size()));
    EXPECT_TRUE(MatchesHex(file, c.fFile)) << HexOf(file);

    if (c.fDamage != nullptr) {
        // Read back, a damaged record is no action: nothing of it is taken
        // for a field.
        std::unique_ptr<CNeoObjectStore> store = NewStore("C:\\record.hdb");
        // Fatal, since without an open store the lookup below could fail for a reason that has
        // nothing to do with the record.
        ASSERT_EQ(store->Open(kGenericRead, false), 0);
        {
            // The inner block ends this scope before the store is closed, so the store is no
            // longer the current one by then.
            CurrentDatabaseScope scope(store.get());
            CNeoIDKey key(stored.fId);
            // Try runs the lambda and gives back the code of the failure that ended it. Finding
            // the object is what reads the record, so the damage must come up inside FindObject.
            EXPECT_EQ(CNeoFailure::Try([&] {
                          ObjectRef<CNeoPersist> found(
                              store->FindObject(KVAction::kClassId, &key, false, nullptr, nullptr, -1), kAdoptRef);
                          // Reached only if FindObject returns instead of failing.
                          ADD_FAILURE() << "read as an action";
                      }),
                      CNeoFailure::kBadData);
            // The message is read after Try has returned, so it must outlast the failure it
            // belongs to.
            ASSERT_NE(CNeoFailure::LastMessage(), nullptr);
            EXPECT_STREQ(CNeoFailure::LastMessage(), c.fDamage);
        }
        store->Close(false);
        return;
    }
    Reread<KVAction>(stored.fId, [&](KVAction& action) {
        EXPECT_EQ(action.fKind, c.fKind);
        const auto* bytes = static_cast<const uint8_t*>(action.fRecord.GetDataPtr());
        // Checked before the pointer is used to build a vector. Inside the lambda a fatal check
        // leaves only the lambda, not the whole test.
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + action.fRecord.GetSize()), c.fMemory);
    });
}

// Expected sizes follow from the fields. A condition takes 4 + 4 + 4 = 12 bytes in front of the
// rest, a timer 6, and a callout 15 for the name, 1 for the count and 5 for each argument. So 5
// arguments take 16 + 25 = 41, and a condition with 1 argument takes 12 + 16 + 5 = 33. In
// ShortCallout the second argument has only two of its four data bytes, so these stay as they are
// in memory: 0x5566 is 66 55 in both forms.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ActionRecordBytesTest,
    testing::Values(
        // Condition: both data turned, the kinds, operator and reserved byte not.
        ActionCase{"StatementWithCondition", KVAction::kStatement | KVAction::kConditionFlag,
                   RecordBytes()
                       .U32(0x01020304).U32(5).U8(0).U8(2).U8(4).U8(0)
                       .U32(0x0A0B0C0D).U32(0xFFFFFFFE).U8(0).U8(2).U8(3)
                       .fBytes,
                   "01020304 00000005 00 02 04 00 0A0B0C0D FFFFFFFE 00 02 03"},
        ActionCase{"Asset", KVAction::kAsset, RecordBytes().U32(17).U8(2).fBytes, "00000011 02"},
        ActionCase{"Timer", KVAction::kTimer, RecordBytes().U32(1500).U8(2).U8(0x80).fBytes, "000005DC 02 80"},
        ActionCase{"Enable", KVAction::kEnable, RecordBytes().U32(0x1234).U32(0).U8(1).fBytes,
                   "00001234 00000000 01"},
        ActionCase{"SetView", KVAction::kSetView, RecordBytes().U32(1).U32(2).U32(3).U32(0x01000004).fBytes,
                   "00000001 00000002 00000003 01000004"},
        ActionCase{"Interface", KVAction::kInterface, RecordBytes().U32(84328).U8(1).fBytes, "00014968 01"},
        // The argument count is read as one byte in either order; the kinds
        // after the data stay as they are.
        ActionCase{"Callout", KVAction::kCallout,
                   RecordBytes().Text("Beep", 15).U8(2).U32(0x11223344).U32(0x55667788).U8(2).U8(3).fBytes,
                   "42656570 00000000 00000000 000000 02 11223344 55667788 02 03"},
        ActionCase{"PositionedAsset", KVAction::kPositionedAsset,
                   RecordBytes().U32(17).U8(2).U8(0).U16(0xFFFD).U16(40).fBytes, "00000011 02 00 FFFD 0028"},
        // Records of another size than their kind's, as a kind changed in
        // memory or a damaged file leaves them. Written, only what fits is
        // turned and nothing past the end is touched; read, they are damaged.
        // This one is shorter than its argument count says.
        ActionCase{"ShortCallout", KVAction::kCallout,
                   RecordBytes().Text("Go", 15).U8(5).U32(0x11223344).U16(0x5566).fBytes,
                   "476F0000 00000000 00000000 000000 05 11223344 6655",
                   "action record of 22 bytes, where kind \"C++ Function\" with 5 arguments takes 41"},
        // Cut before its argument count: a name and no count.
        ActionCase{"CalloutWithoutItsCount", KVAction::kCallout, RecordBytes().Text("PrefInit", 11).U8(0).fBytes,
                   "50726566496E6974 000000 00",
                   "action record of 12 bytes, where kind \"C++ Function\" with 0 arguments takes 16"},
        ActionCase{"CalloutWithAConditionAndRoomLeft", KVAction::kCallout | KVAction::kConditionFlag,
                   RecordBytes().U32(1).U32(2).U8(2).U8(2).U8(0).U8(0).Text("Go", 15).U8(1).U32(7).U8(2).U8(0)
                       .fBytes,
                   "00000001 00000002 02 02 00 00 476F0000 00000000 00000000 000000 01 00000007 02 00",
                   "action record of 34 bytes, where kind \"C++ Function\" with a condition and 1 argument "
                   "takes 33"},
        ActionCase{"TimerWithAConditionCut", KVAction::kTimer | KVAction::kConditionFlag,
                   RecordBytes().U32(1).U32(2).U8(2).U8(2).U8(0).U8(0).U32(1500).fBytes,
                   "00000001 00000002 02 02 00 00 000005DC",
                   "action record of 16 bytes, where kind \"Timer\" with a condition takes 18"},
        ActionCase{"InterfaceOneByteLong", KVAction::kInterface, RecordBytes().U32(84328).U8(1).U8(0).fBytes,
                   "00014968 01 00", "action record of 6 bytes, where kind \"Interface\" takes 5"},
        // No kind: nothing to turn, and no record to have.
        ActionCase{"NoKind", 9, RecordBytes().U32(0x01020304).fBytes, "04030201",
                   "action record of 4 bytes, where kind 9 takes none"}),
    [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.fName); });

class ActionRecordTest : public StoredRecordFixture {};

// An empty record turns nothing and stores no bytes.
TEST_F(ActionRecordTest, NewActionIsAStatementWithoutRecord) {
    const Stored stored = Store<KVAction>([](KVAction&) {});
    // Place, size and kind are all zero: an empty record is given no place in the file. Its size
    // is not held against the 11 bytes a statement takes.
    EXPECT_TRUE(MatchesHex(stored.Fields(), "00000000 00000000 00")) << HexOf(stored.Fields());
    KVAction action;
    EXPECT_EQ(action.GetActionKind(), KVAction::kStatement);
    EXPECT_FALSE(action.HasCondition());
    EXPECT_STREQ(action.GetKindName().Text(), "Statement");
    EXPECT_EQ(action.GetTrigger(), nullptr);
    // Must do nothing, although the kind says there are 11 bytes of fields: with no data there is
    // nothing to turn.
    action.SwapRecordBytes();
    EXPECT_EQ(action.fRecord.GetSize(), 0u);
}

// The trigger is held by a counted reference, released when replaced.
TEST_F(ActionRecordTest, TriggerIsHeldCounted) {
    ObjectRef<KVTrigger> first(new KVTrigger(), kAdoptRef);
    ObjectRef<KVTrigger> second(new KVTrigger(), kAdoptRef);
    // Taken while only the local reference holds the trigger. The checks compare with this count,
    // for the second trigger too, as both are made in the same way.
    const uint16_t before = first->fRefCnt;
    {
        ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
        action->SetTrigger(first.Get());
        // Setting the same trigger again must not count it twice: the count is one above the
        // start, not two.
        action->SetTrigger(first.Get());
        EXPECT_EQ(first->fRefCnt, before + 1);
        EXPECT_EQ(action->GetTrigger(), first.Get());
        // Replacing must do both halves: give back the first trigger's count and take one on the
        // second.
        action->SetTrigger(second.Get());
        EXPECT_EQ(first->fRefCnt, before);
        EXPECT_EQ(second->fRefCnt, before + 1);
    }
    // The action was released at the end of the block and must have given back its trigger with
    // it.
    EXPECT_EQ(second->fRefCnt, before);
}

// A copy takes the record's bytes and the kind, never the trigger.
TEST_F(ActionRecordTest, CopyTakesRecordAndKind) {
    const std::vector<uint8_t> timer = RecordBytes().U32(1500).U8(2).U8(0x80).fBytes;
    ObjectRef<KVTrigger> trigger(new KVTrigger(), kAdoptRef);
    ObjectRef<KVAction> original(new KVAction(), kAdoptRef);
    // The flag is set but the record has only the timer's 6 bytes, not the 18 a timer with a
    // condition takes. Copying takes kind and bytes as they are and does not compare them.
    original->fKind = KVAction::kTimer | KVAction::kConditionFlag;
    original->fRecord.SetData(timer.data(), static_cast<uint32_t>(timer.size()));
    original->SetTrigger(trigger.Get());

    ObjectRef<KVAction> copy(new KVAction(*original.Get()), kAdoptRef);
    EXPECT_EQ(copy->fKind, original->fKind);
    EXPECT_EQ(copy->GetTrigger(), nullptr);
    // Fatal, because the comparison below reads timer.size() bytes from the copy.
    ASSERT_EQ(copy->fRecord.GetSize(), timer.size());
    // The copy has a buffer of its own, so changing or releasing one record does not reach the
    // other.
    EXPECT_NE(copy->fRecord.GetDataPtr(), original->fRecord.GetDataPtr());
    const auto* bytes = static_cast<const uint8_t*>(copy->fRecord.GetDataPtr());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + timer.size()), timer);

    ObjectRef<KVAction> other(new KVAction(), kAdoptRef);
    *other.Get() = *original.Get();
    // GetActionKind leaves out the condition flag, which fKind still carries after the assignment.
    EXPECT_EQ(other->GetActionKind(), KVAction::kTimer);
    EXPECT_EQ(other->fRecord.GetSize(), timer.size());
    *other.Get() = *other.Get();
    // After assigning an action to itself the record must still have its 6 bytes; dropping the old
    // data before copying would leave it empty.
    EXPECT_EQ(other->fRecord.GetSize(), timer.size());
}

// A stream that fails its nth write of any kind.
class FailingStream : public CNeoStream {
public:
    // Writes are counted from 1, so failAt 1 fails the very first. The format is a member and
    // already built when the body runs, so the pointer handed on stays good for the stream's life.
    explicit FailingStream(uint32_t failAt) : fFailAt(failAt) { SetWriteFormat(&fFormat); }

    uint32_t GetStreamKind() override { return 0; }
    bool IsRandomAccess() override { return true; }
    void ReadBytes(void*, uint32_t, uint32_t) override {}
    // Gives the caller a defined value, as nothing was ever stored to read.
    void ReadMark(uint32_t& mark, uint32_t) override { mark = 0; }
    // The three write methods drop their data and share one counter, so the nth write is found
    // whichever method makes it.
    void WriteBytes(const void*, uint32_t, uint32_t) override { Step(); }
    void WriteMark(uint32_t, uint32_t) override { Step(); }
    void WriteBlockAt(const void*, uint32_t, uint32_t, uint32_t) override { Step(); }

private:
    void Step() {
        // Compared for equality after counting, so just one write fails and any later ones go
        // through. The test needs only a code other than 0, which Try gives for success.
        if (++fWrites == fFailAt) CNeoFailure::Fail(5);
    }

    CNeoFormat fFormat{5, 0x501, true, true, true, true, 16, 6, 4, 4, 4};
    uint32_t fFailAt;
    uint32_t fWrites = 0;
};

// Wherever a write fails, the record in memory is left in machine order.
TEST_F(ActionRecordTest, FailedWriteLeavesTheRecordInMachineOrder) {
    const std::vector<uint8_t> view = RecordBytes().U32(1).U32(2).U32(3).U32(0x01000004).fBytes;
    // No end condition: nth grows by one until it is past the last write and Write succeeds. Each
    // write is thus made to fail once without the test knowing how many there are.
    for (uint32_t nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        // A fresh action each round, so that a failed write leaves nothing behind for the next
        // one.
        ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
        action->fKind = KVAction::kSetView;
        action->fRecord.SetData(view.data(), static_cast<uint32_t>(view.size()));
        // Bytes with a place in the file, waiting to be written there.
        action->fRecord.fBytes.fMark = 64;
        action->fRecord.fBytes.SetChanged(true);
        FailingStream stream(nth);
        const int32_t failed = CNeoFailure::Try([&] { action->Write(&stream, CNeoPersist::kObjectTag); });
        const auto* bytes = static_cast<const uint8_t*>(action->fRecord.GetDataPtr());
        // Checked before the loop can end, so the write that succeeds is held to the same rule as
        // those that fail.
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + view.size()), view);
        // The place 64 was made up for this test and no store gave it out. It is taken back before
        // the break, so that the action is released without it in the last round as well.
        action->fRecord.fBytes.fMark = 0;
        if (failed == 0) break;
        // Ends the test if Write never succeeds, which would otherwise loop for ever.
        ASSERT_LT(nth, 100u);
    }
}

// An action listed twice stays listed twice, in order: it runs twice.
TEST_F(ActionRecordTest, ActionListKeepsAnActionListedTwice) {
    int32_t actionId = 0;
    int32_t otherId = 0;
    const Stored stored = Store<KVActionList>([&](KVActionList& list) {
        ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
        ObjectRef<KVAction> other(new KVAction(), kAdoptRef);
        list.Items().Add(*action.Get());
        list.Items().Add(*other.Get());
        list.Items().Add(*action.Get());
        // Read after the actions are in the list. The ids are kept outside the lambda because
        // Store gives back only the list's own.
        actionId = action->fID;
        otherId = other->fID;
    });
    // An object in no store has id 0. If both ids were 0 the comparison below could hold without
    // telling the two actions apart.
    ASSERT_NE(actionId, 0);
    Reread<KVActionList>(stored.fId, [&](KVActionList& list) {
        ASSERT_EQ(list.Items().Count(), 3u);
        RefListCursorScope walk(&list.fItems);
        std::vector<int32_t> ids;
        for (list.Items().ToFirst(); list.Items().HasCurrent(); list.Items().ToNext()) {
            ids.push_back(list.Items().CurrentObject()->fID);
        }
        // Compares ids, since the reread objects are not the ones that were stored. The repeated
        // id must be in third place, not merged with the first.
        EXPECT_EQ(ids, (std::vector<int32_t>{actionId, otherId, actionId}));
    });
}

// What RecordSize and ActionKindName must give for one kind. A number that is no kind has size 0
// and an empty name.
struct SizeCase {
    uint8_t fKind;
    bool fCondition;
    uint32_t fArguments;
    uint32_t fSize;
    const char* fKindName;
};

// Needs no store, as both functions work from their arguments alone.
class ActionSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(ActionSizeTest, RecordSizeAndNameFollowTheKind) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(KVAction::RecordSize(c.fKind, c.fCondition, c.fArguments), c.fSize);
    EXPECT_STREQ(ActionKindName(c.fKind).Text(), c.fKindName);
}

// A condition adds 12 bytes: a statement goes from 11 to 23. The largest callout has 255
// arguments, all that a one-byte count can hold, and takes 16 + 1275 + 12 = 1303. Kind 8 stays at
// 0 even with a condition and arguments.
INSTANTIATE_TEST_SUITE_P(Kinds, ActionSizeTest,
                         testing::Values(SizeCase{0, false, 0, 11, "Statement"}, SizeCase{0, true, 0, 23, "Statement"},
                                         SizeCase{1, false, 0, 5, "Asset"}, SizeCase{2, true, 0, 18, "Timer"},
                                         SizeCase{3, false, 0, 9, "Enable"}, SizeCase{4, false, 0, 16, "Set View"},
                                         SizeCase{5, false, 0, 5, "Interface"},
                                         SizeCase{6, false, 0, 16, "C++ Function"},
                                         SizeCase{6, true, 255, 16 + 5 * 255 + 12, "C++ Function"},
                                         SizeCase{7, false, 0, 10, "3D Sound"}, SizeCase{8, true, 3, 0, ""},
                                         SizeCase{127, false, 0, 0, ""}));

// The lookup function is part of the case, so one test body serves all the name tables.
struct CodeNameCase {
    SafeString (*fName)(uint32_t);
    uint32_t fCode;
    const char* fText;
};

class ActionCodeNameTest : public testing::TestWithParam<CodeNameCase> {};

TEST_P(ActionCodeNameTest, CodeNamesItsEntryAndNothingPastTheTable) {
    // A code past the table must give an empty text, not a null one: the comparison tells the two
    // apart.
    EXPECT_STREQ(GetParam().fName(GetParam().fCode).Text(), GetParam().fText);
}

// Most tables are tried at their last code and the one after it, such as 7 "or" and 8 "" for
// conditions, where a wrong bound would show.
INSTANTIATE_TEST_SUITE_P(
    Tables, ActionCodeNameTest,
    testing::Values(CodeNameCase{ConditionOperatorName, 1, "!="}, CodeNameCase{ConditionOperatorName, 7, "or"},
                    CodeNameCase{ConditionOperatorName, 8, ""}, CodeNameCase{StatementOperatorName, 2, "--"},
                    CodeNameCase{StatementOperatorName, 7, "%="}, CodeNameCase{StatementOperatorName, 8, ""},
                    CodeNameCase{AssetVerbName, 1, "Play/Display (once)"}, CodeNameCase{AssetVerbName, 4, "Unload"},
                    CodeNameCase{AssetVerbName, 5, ""}, CodeNameCase{TimerVerbName, 1, "Stop"},
                    CodeNameCase{TimerVerbName, 2, ""}, CodeNameCase{InterfaceVerbName, 0, "Display"},
                    CodeNameCase{InterfaceVerbName, 1, "Unshow"}, CodeNameCase{InterfaceVerbName, 2, ""},
                    CodeNameCase{ActionKindName, 8, ""}));

}  // namespace
