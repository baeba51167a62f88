/*
 * Checks a small big-endian record buffer from both sides, against a stream in memory that logs
 * each record with its tag and bytes. A writer collects values and hands its record over in one
 * piece, at Close or, if left open, in its destructor. A reader fetches its whole record while it
 * is constructed and then serves values from it. Both settle the record's size at the start and
 * refuse a value that does not fit as a whole. The last tests settle when a record goes out, above
 * all while an exception unwinds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/MemoryRecordStream.h"
#include "core/RecordBuffer.h"

namespace KESTRO_UNITY_ID {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kTag = 0x52656374;  // 'Rect'

// --- Golden bytes of every kind of value ---

TEST(RecordWriterTest, StoresEveryKindBigEndian) {
    MemoryRecordStream stream;
    {
        RecordWriter writer(&stream, kTag, 32);
        EXPECT_EQ(writer.WriteByte(0x1AB), 1u);  // only the low 8 bits
        // The upper half is cut off in the same way, which leaves 0x1234.
        EXPECT_EQ(writer.WriteShort(0xFFFF1234), 2u);
        EXPECT_EQ(writer.WriteLong(1), 4u);
        EXPECT_EQ(writer.WriteLong(static_cast<uint32_t>(-2)), 4u);
        EXPECT_EQ(writer.WriteDouble(1.0), 8u);
        EXPECT_EQ(writer.WriteDouble(-2.5), 8u);
        EXPECT_EQ(writer.WriteBytes("xyz", 3), 3u);
        // 1 + 2 + 4 + 4 + 8 + 8 + 3 = 30, two short of the record's 32.
        EXPECT_EQ(writer.Position(), 30u);
        writer.Close();
    }
    // -2.5 is -1.25 times 2: the sign bit and the exponent 1023 + 1 give C00, the fraction 0.25
    // gives 4, hence C0 04 and zeros.
    const Bytes expected = {0xAB,                                            // byte
                            0x12, 0x34,                                      // short
                            0x00, 0x00, 0x00, 0x01,                          // long 1
                            0xFF, 0xFF, 0xFF, 0xFE,                          // long -2
                            0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 1.0
                            0xC0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // -2.5
                            'x',  'y',  'z',                                 // raw bytes
                            0x00, 0x00};                                     // unwritten rest
    ASSERT_EQ(stream.Written().size(), 1u);
    EXPECT_EQ(stream.Written()[0].tag, kTag);
    EXPECT_EQ(stream.Written()[0].bytes, expected);
    EXPECT_EQ(stream.Data(), expected);
}

TEST(RecordReaderTest, ReadsBackWhatWasWritten) {
    MemoryRecordStream stream;
    {
        RecordWriter writer(&stream, kTag, 32);
        writer.WriteByte(0xAB);
        writer.WriteShort(0x1234);
        writer.WriteLong(0x89ABCDEF);
        writer.WriteDouble(-2.5);
        writer.WriteBytes("xyz", 3);
        writer.Close();
    }
    // Back to the start of the record, where the reader's fetch has to begin.
    stream.Rewind();
    // A record carries no description of its fields, so they have to be read in the order and
    // widths in which they were written.
    RecordReader reader(&stream, kTag, 32);
    ASSERT_EQ(stream.Read().size(), 1u);
    EXPECT_EQ(stream.Read()[0].tag, kTag);
    // The fetch takes the full size, although just 18 bytes hold values.
    EXPECT_EQ(stream.Read()[0].bytes.size(), 32u);
    EXPECT_EQ(reader.ReadByte(), 0xAB);
    EXPECT_EQ(reader.ReadShort(), 0x1234);
    EXPECT_EQ(reader.ReadLong(), 0x89ABCDEFu);
    EXPECT_EQ(reader.ReadDouble(), -2.5);
    // One zero more than is read, which ends the text for the comparison.
    char text[4] = {};
    EXPECT_EQ(reader.ReadBytes(text, 3), 3u);
    EXPECT_STREQ(text, "xyz");
    EXPECT_EQ(reader.Position(), 18u);
}

// --- Record size: the least of the request, 32 and the stream's limit ---

struct SizeCase {
    const char* name;
    uint32_t requested;
    uint32_t limit;
    uint32_t size;
};

class RecordSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(RecordSizeTest, WriterAndReaderAgree) {
    const SizeCase& c = GetParam();
    // 64 bytes are more than the largest record, so the content never limits the size here.
    MemoryRecordStream stream(Bytes(64, 0x5A));
    stream.SetRecordLimit(c.limit);
    {
        // A request of 16 with a stream limit of 6 gives 6, the least of 16, 32 and 6.
        RecordReader reader(&stream, kTag, c.requested);
        EXPECT_EQ(reader.Size(), c.size);
    }
    RecordWriter writer(&stream, kTag, c.requested);
    EXPECT_EQ(writer.Size(), c.size);
    writer.Close();
    // Size 0 means no transfer at all: the stream sees neither a read nor an empty record.
    if (c.size == 0) {
        EXPECT_TRUE(stream.Read().empty());
        EXPECT_TRUE(stream.Written().empty());
    } else {
        ASSERT_EQ(stream.Written().size(), 1u);
        EXPECT_EQ(stream.Written()[0].bytes.size(), c.size);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecordSizeTest,
                         testing::Values(SizeCase{"AsRequested", 16, 0xFFFFFFFF, 16},
                                         SizeCase{"CappedAt32", 40, 0xFFFFFFFF, 32},
                                         SizeCase{"HugeRequestCapped", 0xFFFFFFFF, 0xFFFFFFFF, 32},
                                         SizeCase{"StreamLimitWins", 16, 6, 6},
                                         SizeCase{"LimitAboveRequest", 8, 20, 8},
                                         SizeCase{"LimitZero", 16, 0, 0},
                                         SizeCase{"RequestZero", 0, 0xFFFFFFFF, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Values that do not fit ---

TEST(RecordWriterTest, DropsAValueThatDoesNotFit) {
    MemoryRecordStream stream;
    RecordWriter writer(&stream, kTag, 6);
    EXPECT_EQ(writer.WriteLong(0x01020304), 4u);
    // Two bytes are left, too few for a long. The value is refused whole, the result is 0 and the
    // position stays, which leaves both bytes to the short below.
    EXPECT_EQ(writer.WriteLong(0x05060708), 0u);
    EXPECT_EQ(writer.WriteDouble(1.0), 0u);
    EXPECT_EQ(writer.WriteBytes("abc", 3), 0u);
    EXPECT_EQ(writer.Position(), 4u);
    EXPECT_EQ(writer.WriteShort(0x0A0B), 2u);  // a smaller value still fits
    EXPECT_EQ(writer.WriteByte(0xFF), 0u);
    writer.Close();
    ASSERT_EQ(stream.Written().size(), 1u);
    EXPECT_EQ(stream.Written()[0].bytes, (Bytes{1, 2, 3, 4, 0x0A, 0x0B}));
}

TEST(RecordReaderTest, ReadsZeroWhenAValueDoesNotFit) {
    MemoryRecordStream stream(Bytes{0, 0, 0, 7, 9, 9, 9, 9});
    RecordReader reader(&stream, kTag, 4);
    EXPECT_EQ(reader.ReadLong(), 7u);
    // The stream still has four bytes, but the record ends after its own four and the reader does
    // not go back for more.
    EXPECT_EQ(reader.ReadLong(), 0u);
    EXPECT_EQ(reader.ReadShort(), 0u);
    EXPECT_EQ(reader.ReadByte(), 0u);
    EXPECT_EQ(reader.ReadDouble(), 0.0);
    // The marks show that a refused ReadBytes leaves the target as it was.
    uint8_t target[2] = {0xEE, 0xEE};
    EXPECT_EQ(reader.ReadBytes(target, 2), 0u);
    EXPECT_EQ(target[0], 0xEE);
    EXPECT_EQ(target[1], 0xEE);
    EXPECT_EQ(reader.Position(), 4u);
    // The reader fetched exactly its record.
    EXPECT_EQ(stream.Position(), 4u);
}

TEST(RecordWriterTest, HandsOverTheWholeRecordEvenWhenPartlyWritten) {
    MemoryRecordStream stream;
    // The length that goes out depends on the record's size and not on what was written: 8 bytes
    // of values and 8 zeros.
    RecordWriter writer(&stream, kTag, 16);
    writer.WriteLong(0xAABBCCDD);
    writer.WriteLong(0x11223344);
    writer.Close();
    ASSERT_EQ(stream.Written().size(), 1u);
    EXPECT_EQ(stream.Written()[0].bytes,
              (Bytes{0xAA, 0xBB, 0xCC, 0xDD, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(RecordReaderTest, RecordSizeZeroReadsNothingAndYieldsZero) {
    MemoryRecordStream stream(Bytes{1, 2, 3, 4});
    // Set before the reader is made, because the size is settled and the record fetched in its
    // constructor.
    stream.SetRecordLimit(0);
    RecordReader reader(&stream, kTag, 4);
    EXPECT_EQ(reader.ReadLong(), 0u);
    EXPECT_TRUE(stream.Read().empty());
    EXPECT_EQ(stream.Position(), 0u);
}

TEST(RecordBufferTest, WithoutAStreamNothingHappens) {
    {
        // Without a stream the size is 0, so no value fits, and Close has nothing to hand over.
        RecordWriter writer(nullptr, kTag, 8);
        EXPECT_EQ(writer.Size(), 0u);
        EXPECT_EQ(writer.WriteLong(1), 0u);
        writer.Close();
    }
    RecordReader reader(nullptr, kTag, 8);
    EXPECT_EQ(reader.Size(), 0u);
    EXPECT_EQ(reader.ReadLong(), 0u);
}

// --- When the record reaches the stream ---

TEST(RecordWriterTest, CloseHandsOverOnceAndEndsWriting) {
    MemoryRecordStream stream;
    {
        RecordWriter writer(&stream, kTag, 4);
        writer.WriteShort(0x0102);
        writer.Close();
        EXPECT_TRUE(writer.IsClosed());
        // Two bytes are still free, but Close has ended the writing. Neither the second Close nor
        // the destructor at the end of the block sends the record again, hence one record below.
        EXPECT_EQ(writer.WriteShort(0x0304), 0u);
        writer.Close();
    }
    ASSERT_EQ(stream.Written().size(), 1u);
    EXPECT_EQ(stream.Written()[0].bytes, (Bytes{1, 2, 0, 0}));
}

TEST(RecordWriterTest, WriterLeftOpenOnANormalPathStillHandsOver) {
    MemoryRecordStream stream;
    {
        // Not closed on purpose: the end of the block destroys the writer, and the destructor
        // hands the record over.
        RecordWriter writer(&stream, kTag, 4);
        writer.WriteLong(42);
    }
    ASSERT_EQ(stream.Written().size(), 1u);
    EXPECT_EQ(stream.Written()[0].bytes, (Bytes{0, 0, 0, 42}));
}

TEST(RecordWriterTest, NothingReachesTheStreamWhileAnExceptionUnwinds) {
    MemoryRecordStream stream;
    try {
        // Destroyed by the exception with one field of the record written. A half-filled record
        // has the same length as a full one, so a reader could not tell them apart, and it is
        // dropped.
        RecordWriter writer(&stream, kTag, 8);
        writer.WriteLong(1);
        throw std::runtime_error("field failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(stream.Written().empty());
    EXPECT_TRUE(stream.Data().empty());
}

// A writer made and left by a destructor that runs during unwinding is on its own
// normal path: its record still goes out.
struct WritesOnDestruction {
    MemoryRecordStream* stream;
    // A destructor is noexcept by default, so an exception from the stream would end the program
    // here; the stream used with it does not throw.
    ~WritesOnDestruction() {
        RecordWriter writer(stream, kTag, 2);
        writer.WriteShort(0x0708);
    }
};

TEST(RecordWriterTest, WriterMadeDuringUnwindingStillHandsOver) {
    MemoryRecordStream stream;
    try {
        // Its destructor runs with an exception in flight. Asking whether any exception is active
        // would drop this record too; what counts is whether one began during the writer's own
        // life.
        WritesOnDestruction guard{&stream};
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
    }
    ASSERT_EQ(stream.Written().size(), 1u);
    EXPECT_EQ(stream.Written()[0].bytes, (Bytes{7, 8}));
}

class FailingStream : public MemoryRecordStream {
public:
    // Just the handing over fails; values still go into the writer's own buffer as usual.
    void WriteTaggedBytes(const void*, uint32_t, uint32_t) override { throw std::runtime_error("disk full"); }
};

TEST(RecordWriterTest, StreamFailuresReachTheCaller) {
    FailingStream stream;
    RecordWriter closed(&stream, kTag, 4);
    // The writer counts as closed even though the stream threw.
    EXPECT_THROW(closed.Close(), std::runtime_error);
    // Not retried by the destructor.
    EXPECT_TRUE(closed.IsClosed());
    // Leaves the writer by the normal path, so that the failure has to come out of its destructor.
    // That works with a destructor declared to allow exceptions; with the default one the program
    // would end.
    const auto leaveOpen = [&stream] {
        RecordWriter open(&stream, kTag, 4);
        open.WriteLong(1);
    };
    EXPECT_THROW(leaveOpen(), std::runtime_error);
}

}  // namespace
