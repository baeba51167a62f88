// The one-value streamer: its stored bytes, the round trip through a record
// stream, and what a null stream and a copy leave.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/FieldStreamer.h"
#include "core/MemoryRecordStream.h"

namespace KESTRO_UNITY_ID {

// The tag is passed beside the value and shows up in the stream's write and read logs; Data() is
// expected to hold the four value bytes alone.
constexpr uint32_t kTag = 0x76616C75;  // 'valu'

struct ValueCase {
    const char* fName;
    int32_t fValue;
    // Expected bytes, most significant first. For example, -5 is 0xFFFFFFFB in 32-bit two's
    // complement, so its list ends in 0xFB.
    std::vector<uint8_t> fBytes;
};

class FieldStreamerTest : public testing::TestWithParam<ValueCase> {};

TEST_P(FieldStreamerTest, WritesFourBytesHighFirstAndReadsThemBack) {
    const ValueCase& c = GetParam();
    // The streamer takes an unsigned word, so a negative value goes in modulo 2^32 and is cast
    // back to signed for the comparison below.
    const FieldStreamer written(static_cast<uint32_t>(c.fValue));
    EXPECT_EQ(written.StoredSize(nullptr), 4u);

    MemoryRecordStream stream;
    written.WriteTo(&stream, kTag);
    ASSERT_EQ(stream.Written().size(), 1u);
    EXPECT_EQ(stream.Written()[0].tag, kTag);
    EXPECT_EQ(stream.Data(), c.fBytes);

    stream.Rewind();
    // This starting value equals none of the cases, so a read that changed nothing would fail even
    // for zero.
    FieldStreamer read(0x5A5A5A5A);
    read.ReadFrom(&stream, kTag, nullptr);
    EXPECT_EQ(static_cast<int32_t>(read.Value()), c.fValue);
    ASSERT_EQ(stream.Read().size(), 1u);
    EXPECT_EQ(stream.Read()[0].tag, kTag);
}

INSTANTIATE_TEST_SUITE_P(
    App, FieldStreamerTest,
    testing::Values(ValueCase{"Zero", 0, {0, 0, 0, 0}}, ValueCase{"One", 1, {0, 0, 0, 1}},
                    ValueCase{"Mixed", 0x12345678, {0x12, 0x34, 0x56, 0x78}},
                    ValueCase{"Largest", 0x7FFFFFFF, {0x7F, 0xFF, 0xFF, 0xFF}},
                    ValueCase{"MinusOne", -1, {0xFF, 0xFF, 0xFF, 0xFF}},
                    ValueCase{"MinusFive", -5, {0xFF, 0xFF, 0xFF, 0xFB}},
                    ValueCase{"Smallest", INT32_MIN, {0x80, 0, 0, 0}}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.fName); });

TEST(FieldStreamerNullStreamTest, NeitherWritesNorChangesTheValue) {
    FieldStreamer value(77);
    value.WriteTo(nullptr, kTag);
    value.ReadFrom(nullptr, kTag, nullptr);
    EXPECT_EQ(value.Value(), 77u);
}

// A copy holds its own word: changing either leaves the other as it was.
TEST(FieldStreamerCopyTest, CopiesKeepTheirOwnValue) {
    FieldStreamer original(1);
    FieldStreamer copy(original);
    FieldStreamer assigned;
    assigned = original;
    // Changed only after both copies are made, by construction and by assignment: a word shared
    // with either would now read 2 instead of 1. Setting the copy to 3 then checks the other
    // direction.
    original.SetValue(2);
    EXPECT_EQ(copy.Value(), 1u);
    EXPECT_EQ(assigned.Value(), 1u);
    copy.SetValue(3);
    EXPECT_EQ(original.Value(), 2u);
}

}  // namespace
