/*
 * Checks how FileFlags turns file attributes into its bit word, and that the word survives being
 * written to a record stream and read back.
 */
#include "core/FileFlags.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/MemoryRecordStream.h"

namespace KESTRO_UNITY_ID {

TEST(FileFlagsValue, BuildsFromAttributes) {
    // With kNoAttributes the second argument adds no bit: the word is 0 even though true is
    // passed.
    EXPECT_EQ(FileFlags(FileFlags::kNoAttributes, true).Word(), 0u);
    FileFlags hidden(FileFlags::kHiddenAttribute | FileFlags::kReadOnlyAttribute, true);
    EXPECT_TRUE(hidden.Exists() && hidden.IsFile() && hidden.IsHidden() && hidden.IsProgram());
    EXPECT_FALSE(hidden.IsWritable() || hidden.IsFolder());
    FileFlags copy;
    copy.Assign(hidden);
    EXPECT_TRUE(copy == hidden);
    copy.SetHidden(false);
    EXPECT_TRUE(copy != hidden);
}

// The stored form: the bit word as one big-endian long of 4 bytes.
TEST(FileFlagsStored, WritesTheBitWordAsOneLong) {
    MemoryRecordStream stream;
    const FileFlags flags(FileFlags::kDirectoryAttribute | FileFlags::kHiddenAttribute, false);
    EXPECT_EQ(flags.StoredSize(nullptr), 4u);
    // Bits 5, 1, 2 and 4 add up as 0x20 + 0x02 + 0x04 + 0x10 = 0x36; writable is set because the
    // read-only attribute is absent.
    flags.WriteTo(&stream, 0x46464C47);
    // exists (5), folder (1), writable (2), hidden (4): 0x36.
    const std::vector<uint8_t> golden{0x00, 0x00, 0x00, 0x36};
    EXPECT_EQ(stream.Data(), golden);

    stream.Rewind();
    FileFlags read;
    read.ReadFrom(&stream, 0x46464C47, nullptr);
    EXPECT_TRUE(read == flags);
    EXPECT_TRUE(read.IsFolder() && read.IsWritable() && read.IsHidden() && read.Exists());
}

}  // namespace
