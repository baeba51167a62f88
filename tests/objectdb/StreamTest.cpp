/*
 * Pins down the byte format of the database streams. The parameterized tests write a value through
 * a file stream, compare the file with literal bytes, then read it with a second stream and
 * require that it stops exactly at the end. Further tests cover select framing, nested lists,
 * strings cut to a buffer, bulk reads of index entries and which format a stream reports. The last
 * group runs the base stream over a plain vector, where values stay in memory order instead of
 * big-endian. Failures are caught with CNeoFailure::Try, which answers 0 when nothing failed.
 */
#include "objectdb/file/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/file/FileStream.h"
#include "tests/objectdb/StreamTestSupport.h"

namespace KESTRO_UNITY_ID {

// With this format a mark takes eight bytes in the file instead of four. It lives at file scope
// because the cases and the streams refer to it by address.
const CNeoFormat kWideMarks(5, 0x501, true, true, true, true, 16, 6, 6, 4, 4);

// Gives the stream tests a suite name of their own while sharing the memory-file setup of the base
// fixture.
class FileStreamFixture : public MemoryStreamFixture {};

// --- Golden bytes of every encoding --------------------------------------

struct EncodingCase {
    // Becomes part of the test's name, so it must be unique in the suite and made of letters and
    // digits.
    const char* name;
    std::function<void(CNeoStream&)> write;
    std::vector<uint8_t> bytes;
    // Holds its own expectations, since what comes back differs in type from case to case.
    std::function<void(CNeoStream&)> read;
    // Null leaves the stream without a format set by the case; marks then take four bytes.
    const CNeoFormat* format = nullptr;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class StreamEncodingTest : public FileStreamFixture, public testing::WithParamInterface<EncodingCase> {};

TEST_P(StreamEncodingTest, WritesTheGoldenBytesAndReadsThemBack) {
    const EncodingCase& c = GetParam();
    CNeoFileStream& writer = OpenStream();
    // The format has to be set before the write, since it decides how wide a mark is. The reader
    // below gets the same one, or it would take the wrong number of bytes.
    writer.SetWriteFormat(c.format);
    ASSERT_EQ(CNeoFailure::Try([&] {
                  c.write(writer);
                  // The file's bytes are compared next, so buffered data must be out by then.
                  writer.Flush(true);
              }),
              0);
    EXPECT_EQ(fData->fBytes, c.bytes);
    // A case that opened a list without closing it would show up here.
    EXPECT_EQ(writer.GetListDepth(), 0);

    // A second stream starts from the file alone and cannot lean on anything the writer kept in
    // memory.
    CNeoFileStream& reader = OpenStream(kGenericRead);
    reader.SetReadFormat(c.format);
    ASSERT_EQ(CNeoFailure::Try([&] {
                  reader.Prefetch(0, 0);
                  c.read(reader);
              }),
              0);
    // Right values are not enough: a reader that takes too few or too many bytes would shift every
    // field after this one in a real record.
    EXPECT_EQ(reader.GetMark(), c.bytes.size()) << "the reader did not take exactly the bytes written";
    EXPECT_EQ(reader.GetListDepth(), 0);
}

std::string Repeated(char ch, size_t count) { return std::string(count, ch); }

// The length is one byte, so the text may have at most 255 characters; with more, the byte would
// wrap and no longer match the text.
std::vector<uint8_t> LengthAndText(const std::string& text) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// The buffer is filled with '#' first so that the terminator has to come from ReadString and not
// from memory that happened to be zero. The 256 bytes hold the longest text, 255 characters and a
// NUL. A size of 0 sets no limit of its own: the case with 300 characters reads all 255 stored
// ones that way.
std::string ReadText(CNeoStream& stream, uint16_t size) {
    char buffer[256];
    std::memset(buffer, '#', sizeof buffer);
    stream.ReadString(buffer, size, kNeoNullTag);
    return buffer;
}

// An arbitrary tag for calls that need one; it leaves no trace in the expected bytes.
const uint32_t kTag = NeoCode("NPfl");

// Numbers are big-endian, and true is stored as 0xFF though a stored 1 also reads as true. The
// extended format takes ten bytes: sign and exponent in two, with a bias of 16383, then a 64-bit
// mantissa whose leading 1 is stored. So -2.5, which is -1.25 times 2, has exponent 16383 + 1 =
// 0x4000, becomes 0xC000 with the sign, and has the mantissa 0xA0 followed by zeros. Zero is
// special: it is stored with exponent 0x3C00 and the leading bit set, and must still read as 0.0.
INSTANTIATE_TEST_SUITE_P(
    Encodings, StreamEncodingTest,
    testing::Values(
        EncodingCase{"BooleanTrue", [](CNeoStream& s) { s.WriteBoolean(true, kTag); }, Bytes({0xFF}),
                     [](CNeoStream& s) { EXPECT_TRUE(s.ReadBoolean(kTag)); }},
        EncodingCase{"BooleanFalse", [](CNeoStream& s) { s.WriteBoolean(false, kTag); }, Bytes({0x00}),
                     [](CNeoStream& s) { EXPECT_FALSE(s.ReadBoolean(kTag)); }},
        EncodingCase{"StoredOneReadsAsTrue", [](CNeoStream& s) { s.WriteChar(1, kTag); }, Bytes({0x01}),
                     [](CNeoStream& s) { EXPECT_TRUE(s.ReadBoolean(kTag)); }},
        EncodingCase{"Char", [](CNeoStream& s) { s.WriteChar('A', kTag); }, Bytes({0x41}),
                     [](CNeoStream& s) { EXPECT_EQ(s.ReadChar(kTag), 'A'); }},
        EncodingCase{"Short", [](CNeoStream& s) { s.WriteShort(-2, kTag); }, Bytes({0xFF, 0xFE}),
                     [](CNeoStream& s) { EXPECT_EQ(s.ReadShort(kTag), -2); }},
        EncodingCase{"UShort", [](CNeoStream& s) { s.WriteUShort(0xBEEF, kTag); }, Bytes({0xBE, 0xEF}),
                     [](CNeoStream& s) { EXPECT_EQ(s.ReadUShort(kTag), 0xBEEF); }},
        EncodingCase{"Long", [](CNeoStream& s) { s.WriteLong(-2, kTag); }, Bytes({0xFF, 0xFF, 0xFF, 0xFE}),
                     [](CNeoStream& s) { EXPECT_EQ(s.ReadLong(kTag), -2); }},
        EncodingCase{"ULong", [](CNeoStream& s) { s.WriteULong(0x01020304, kTag); }, Bytes({1, 2, 3, 4}),
                     [](CNeoStream& s) { EXPECT_EQ(s.ReadULong(kTag), 0x01020304u); }},
        EncodingCase{"Integer", [](CNeoStream& s) { s.WriteInteger(-5, kTag); }, Bytes({0xFF, 0xFF, 0xFF, 0xFB}),
                     [](CNeoStream& s) { EXPECT_EQ(s.ReadInteger(kTag), -5); }},
        EncodingCase{"UnsignedInteger", [](CNeoStream& s) { s.WriteUnsignedInteger(0x80000001u, kTag); },
                     Bytes({0x80, 0, 0, 1}),
                     [](CNeoStream& s) { EXPECT_EQ(s.ReadUnsignedInteger(kTag), 0x80000001u); }},
        EncodingCase{"TagsTakeNoSpace",
                     [](CNeoStream& s) {
                         // Written under one tag and read under another below: tags are neither
                         // stored nor compared for plain values.
                         s.WriteLong(1, NeoCode("NPfl"));
                         s.WriteLong(2, kNeoNullTag);
                     },
                     Bytes({0, 0, 0, 1, 0, 0, 0, 2}),
                     [](CNeoStream& s) {
                         EXPECT_EQ(s.ReadLong(NeoCode("vers")), 1);
                         EXPECT_EQ(s.ReadLong(kNeoNullTag), 2);
                     }},
        EncodingCase{"Float", [](CNeoStream& s) { s.WriteFloat(-0.5f, kTag); }, Bytes({0xBF, 0, 0, 0}),
                     [](CNeoStream& s) { EXPECT_EQ(s.ReadFloat(kTag), -0.5f); }},
        EncodingCase{"Double", [](CNeoStream& s) { s.WriteDouble(-2.5, kTag); },
                     Bytes({0xC0, 0x04, 0, 0, 0, 0, 0, 0}),
                     [](CNeoStream& s) { EXPECT_EQ(s.ReadDouble(kTag), -2.5); }},
        EncodingCase{"ExtendedOne", [](CNeoStream& s) { s.WriteExtended(1.0, kTag); },
                     Bytes({0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}),
                     [](CNeoStream& s) { EXPECT_EQ(s.ReadExtended(kTag), 1.0); }},
        EncodingCase{"ExtendedZero", [](CNeoStream& s) { s.WriteExtended(0.0, kTag); },
                     Bytes({0x3C, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}),
                     [](CNeoStream& s) { EXPECT_EQ(s.ReadExtended(kTag), 0.0); }},
        EncodingCase{"ExtendedNegativeFraction", [](CNeoStream& s) { s.WriteExtended(-2.5, kTag); },
                     Bytes({0xC0, 0x00, 0xA0, 0, 0, 0, 0, 0, 0, 0}),
                     [](CNeoStream& s) { EXPECT_EQ(s.ReadExtended(kTag), -2.5); }},
        EncodingCase{"ExtendedTiny", [](CNeoStream& s) { s.WriteExtended(1e-300, kTag); },
                     Bytes({0x3C, 0x1A, 0xAB, 0x70, 0xFE, 0x17, 0xC7, 0x9A, 0xC8, 0x00}),
                     [](CNeoStream& s) { EXPECT_EQ(s.ReadExtended(kTag), 1e-300); }},
        EncodingCase{"Mark", [](CNeoStream& s) { s.WriteMark(0x00010200, kTag); }, Bytes({0, 1, 2, 0}),
                     [](CNeoStream& s) {
                         // The mark comes back through a reference, so the start value of 0 makes
                         // a read that stores nothing fail the check.
                         uint32_t mark = 0;
                         s.ReadMark(mark, kTag);
                         EXPECT_EQ(mark, 0x00010200u);
                     }},
        EncodingCase{"WideMark", [](CNeoStream& s) { s.WriteMark(0x00010200, kTag); },
                     Bytes({0, 1, 2, 0, 0, 0, 0, 0}),
                     [](CNeoStream& s) {
                         // The value sits in the first four of the eight bytes and zeros fill the
                         // rest. The reader must consume those too, which the final check of the
                         // mark confirms.
                         uint32_t mark = 0;
                         s.ReadMark(mark, kTag);
                         EXPECT_EQ(mark, 0x00010200u);
                     },
                     &kWideMarks},
        EncodingCase{"String", [](CNeoStream& s) { s.WriteString("abc", 256, kTag); },
                     Bytes({3, 'a', 'b', 'c'}), [](CNeoStream& s) { EXPECT_EQ(ReadText(s, 256), "abc"); }},
        EncodingCase{"EmptyAndNullStrings",
                     [](CNeoStream& s) {
                         // Both are stored as a single zero length byte, so a null string cannot
                         // be told from an empty one after reading.
                         s.WriteString("", 256, kTag);
                         s.WriteString(nullptr, 256, kTag);
                     },
                     Bytes({0, 0}),
                     [](CNeoStream& s) {
                         EXPECT_EQ(ReadText(s, 256), "");
                         EXPECT_EQ(ReadText(s, 256), "");
                     }},
        EncodingCase{"StringCutToSize", [](CNeoStream& s) { s.WriteString("abcdef", 4, kTag); },
                     Bytes({3, 'a', 'b', 'c'}), [](CNeoStream& s) { EXPECT_EQ(ReadText(s, 4), "abc"); }},
        EncodingCase{"StringOf300CutTo255", [](CNeoStream& s) { s.WriteString(Repeated('x', 300).c_str(), 256, kTag); },
                     LengthAndText(Repeated('x', 255)),
                     [](CNeoStream& s) { EXPECT_EQ(ReadText(s, 0), Repeated('x', 255)); }},
        EncodingCase{"Bits",
                     [](CNeoStream& s) {
                         // Each byte is stored with its bits in reverse order: 0x01 becomes 0x80,
                         // and 0x07, binary 00000111, becomes 0xE0, binary 11100000.
                         const uint8_t flags[3] = {0x01, 0x80, 0x07};
                         s.WriteBits(flags, 3, kTag);
                     },
                     Bytes({0x80, 0x01, 0xE0}),
                     [](CNeoStream& s) {
                         // Reading reverses the bits again, which restores the original flags.
                         uint8_t flags[3] = {};
                         s.ReadBits(flags, 3, kTag);
                         EXPECT_EQ(std::vector<uint8_t>(flags, flags + 3), Bytes({0x01, 0x80, 0x07}));
                     }},
        EncodingCase{"RawBytesAndChars",
                     [](CNeoStream& s) {
                         // Bytes and characters are copied as they are, with no length and no
                         // terminator, so the reader has to know both counts.
                         const uint8_t raw[3] = {1, 2, 0xFE};
                         s.WriteBytes(raw, 3, kTag);
                         s.WriteChars("hi", 2, kTag);
                     },
                     Bytes({1, 2, 0xFE, 'h', 'i'}),
                     [](CNeoStream& s) {
                         uint8_t raw[3] = {};
                         s.ReadBytes(raw, 3, kTag);
                         // There is no room for a NUL here, hence the string built from an
                         // explicit count below.
                         char chars[2] = {};
                         s.ReadChars(chars, 2, kTag);
                         EXPECT_EQ(std::vector<uint8_t>(raw, raw + 3), Bytes({1, 2, 0xFE}));
                         EXPECT_EQ(std::string(chars, 2), "hi");
                     }},
        EncodingCase{"NativeShortInMemoryOrder",
                     [](CNeoStream& s) {
                         // The low byte comes first, unlike WriteShort, because the value is
                         // copied as it lies in memory on a little-endian machine.
                         const uint16_t value = 0x1234;
                         s.WriteNativeShort(value, kTag);
                     },
                     Bytes({0x34, 0x12}), [](CNeoStream& s) { EXPECT_EQ(s.ReadNativeShort(kTag), 0x1234); }},
        EncodingCase{"NestedListsCountedAroundPlainValues",
                     [](CNeoStream& s) {
                         // A list starts with a two-byte count of the lists directly inside it.
                         // Plain values are not counted, so the outer list stores 2 although it
                         // also holds two shorts, and both inner lists store 0. The outer count
                         // stands before lists that are not yet written, so its final value can be
                         // settled only after they have been.
                         s.WriteLong(7, kTag);
                         s.BeginList();
                         s.WriteShort(1, kTag);
                         s.BeginList();
                         s.WriteChar('a', kTag);
                         s.EndList();
                         s.BeginList();
                         s.EndList();
                         s.WriteShort(2, kTag);
                         s.EndList();
                     },
                     Bytes({0, 0, 0, 7, 0, 2, 0, 1, 0, 0, 'a', 0, 0, 0, 2}),
                     [](CNeoStream& s) {
                         // The reads must follow the order of the writes exactly, since nothing in
                         // the bytes marks where a plain value or a list begins.
                         EXPECT_EQ(s.ReadLong(kTag), 7);
                         s.BeginList();
                         EXPECT_EQ(s.GetListCount(), 2);
                         EXPECT_TRUE(s.HasListItems());
                         EXPECT_EQ(s.GetListTag(), kNeoListTag);
                         EXPECT_EQ(s.ReadShort(kTag), 1);
                         s.BeginList();
                         // The list holds a character, yet its count is 0 because it has no list
                         // inside.
                         EXPECT_EQ(s.GetListCount(), 0);
                         EXPECT_EQ(s.ReadChar(kTag), 'a');
                         s.EndList();
                         // One of the two inner lists has been read, so another is due.
                         EXPECT_TRUE(s.NextListItem());
                         s.BeginList();
                         s.EndList();
                         // Both are used up now. The short after them still belongs to the outer
                         // list and is read before that list is closed.
                         EXPECT_FALSE(s.NextListItem());
                         EXPECT_EQ(s.ReadShort(kTag), 2);
                         s.EndList();
                     }},
        EncodingCase{"PeekListTag",
                     [](CNeoStream& s) { s.WriteULong(NeoCode("ID  "), kTag); },
                     Bytes({'I', 'D', ' ', ' '}),
                     [](CNeoStream& s) {
                         // Peeking looks at the next four bytes without taking them: the mark
                         // stays at 0 and the same tag can still be read as an ordinary value.
                         EXPECT_EQ(s.PeekListTag(), NeoCode("ID  "));
                         EXPECT_EQ(s.GetMark(), 0u);
                         EXPECT_EQ(s.GetListTag(), NeoCode("ID  "));
                         EXPECT_EQ(s.ReadULong(kTag), NeoCode("ID  "));
                     }},
        EncodingCase{"Compound",
                     [](CNeoStream& s) {
                         // A compound is framed by its tag, a four-byte 2 and the tag again, the
                         // same order in which a select stores its class tag, mask and kind.
                         // Closing this empty one adds no further bytes.
                         s.BeginCompound(NeoCode("AND "));
                         s.EndCompound();
                     },
                     Bytes({'A', 'N', 'D', ' ', 0, 0, 0, 2, 'A', 'N', 'D', ' '}),
                     [](CNeoStream& s) {
                         EXPECT_EQ(s.ReadULong(kTag), NeoCode("AND "));
                         EXPECT_EQ(s.ReadLong(kTag), 2);
                         EXPECT_EQ(s.ReadULong(kTag), NeoCode("AND "));
                     }}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

// --- Select framing ------------------------------------------------------

struct SelectCase {
    const char* name;
    uint32_t classTag;
    uint32_t kind;
    uint32_t mask;
    uint8_t flags;
    std::vector<uint8_t> bytes;
    // False where the flag stored in the file differs from the one the select was made with, so
    // that comparing the two after reading could not succeed.
    bool readsBack;
};

// Shows the case's name in a failure message instead of the raw bytes of the struct.
void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class SelectFramingTest : public FileStreamFixture, public testing::WithParamInterface<SelectCase> {
protected:
    // Stays in force for the whole test, because ReadSelect can build only those classes that are
    // registered.
    SelectFactoryScope fFactory;
};

TEST_P(SelectFramingTest, WritesTheHeaderAndReadsTheSelectBack) {
    // The expected layout is class tag, mask and kind at four bytes each, a two-byte list count of
    // 0, one flag byte and then the value. A plain select of a long is 4 + 4 + 4 + 2 + 1 + 4 = 19
    // bytes.
    const SelectCase& c = GetParam();
    CNeoFileStream& writer = OpenStream();
    FakeSelect select(c.classTag, c.kind, c.mask, c.flags, 12);
    ASSERT_EQ(CNeoFailure::Try([&] {
                  select.WriteSelect(&writer);
                  writer.Flush(false);
              }),
              0);
    EXPECT_EQ(fData->fBytes, c.bytes);
    if (!c.readsBack) return;

    CNeoFileStream& reader = OpenStream(kGenericRead);
    std::unique_ptr<StreamSelect> read;
    // The caller owns the select it gets back, so it goes straight into the smart pointer.
    ASSERT_EQ(CNeoFailure::Try([&] { read.reset(reader.ReadSelect(kNeoNullTag)); }), 0);
    ASSERT_NE(read, nullptr);
    auto* back = static_cast<FakeSelect*>(read.get());
    EXPECT_EQ(back->fKind, c.kind);
    EXPECT_EQ(back->fMask, c.mask);
    // Only the lowest flag bit is stored, as 0x00 or 0xFF, so only that bit can be compared.
    EXPECT_EQ(back->fFlags & 1, c.flags & 1);
    // A select that matches everything is stored without a value in the case that is read back, so
    // there is nothing to compare.
    if ((c.flags & 1) == 0) {
        EXPECT_EQ(back->fValue, 12);
    }
    EXPECT_EQ(reader.GetMark(), c.bytes.size());
    EXPECT_EQ(reader.GetListDepth(), 0);
}

// The second case ends at its flag, giving 15 bytes. The third writes its value even though the
// stored flag is set, because the select itself was made with the flag clear.
INSTANTIATE_TEST_SUITE_P(
    Selects, SelectFramingTest,
    testing::Values(
        SelectCase{"ValueSelect", NeoCode("long"), NeoCode("ID  "), 2, 0,
                   Bytes({'l', 'o', 'n', 'g', 0, 0, 0, 2, 'I', 'D', ' ', ' ', 0, 0, 0x00, 0, 0, 0, 12}), true},
        SelectCase{"MatchesEverything", NeoCode("ID  "), NeoCode("ID  "), 2, 1,
                   Bytes({'I', 'D', ' ', ' ', 0, 0, 0, 2, 'I', 'D', ' ', ' ', 0, 0, 0xFF}), true},
        // A mask of 7 matches everything too: the flag is stored true.
        SelectCase{"MaskSevenStoresTheFlag", NeoCode("long"), NeoCode("name"), 7, 0,
                   Bytes({'l', 'o', 'n', 'g', 0, 0, 0, 7, 'n', 'a', 'm', 'e', 0, 0, 0xFF, 0, 0, 0, 12}), false}),
    [](const testing::TestParamInfo<SelectCase>& info) { return std::string(info.param.name); });

TEST_F(FileStreamFixture, WriteSelectPairWritesEachKindBeforeItsSelect) {
    CNeoFileStream& writer = OpenStream();
    // The two differ in mask and value, so a swapped or repeated select would show in the bytes.
    FakeSelect low(NeoCode("long"), NeoCode("age "), 6, 0, 1);
    FakeSelect high(NeoCode("long"), NeoCode("age "), 3, 0, 9);
    ASSERT_EQ(CNeoFailure::Try([&] {
                  writer.WriteSelectPair(&low, &high, kNeoNullTag);
                  writer.Flush(false);
              }),
              0);
    // Each half is the four-byte kind and a 19-byte select, so the pair takes 46 bytes. The kind
    // therefore appears twice per half, once in front and once inside the select's own header.
    const std::vector<uint8_t> expected = Bytes({'a', 'g', 'e', ' ',                          // low kind
                                                 'l', 'o', 'n', 'g', 0, 0, 0, 6, 'a', 'g', 'e', ' ', 0, 0, 0, 0, 0, 0, 1,
                                                 'a', 'g', 'e', ' ',                          // high kind
                                                 'l', 'o', 'n', 'g', 0, 0, 0, 3, 'a', 'g', 'e', ' ', 0, 0, 0, 0, 0, 0, 9});
    EXPECT_EQ(fData->fBytes, expected);
}

TEST_F(FileStreamFixture, ReadSelectOfAnUnregisteredClassFailsWithNothingLeftOpen) {
    SelectFactoryScope factory;
    // A complete header followed by an empty list count. The failure thus comes from the unknown
    // class tag and not from missing bytes.
    fFiles.Add("C:\\T.DB", Bytes({'A', 'N', 'D', ' ', 0, 0, 0, 2, 'A', 'N', 'D', ' ', 0, 0}));
    CNeoFileStream& reader = OpenStream(kGenericRead);
    StreamSelect* read = nullptr;
    EXPECT_EQ(CNeoFailure::Try([&] { read = reader.ReadSelect(kNeoNullTag); }), CNeoFailure::kUnhandledType);
    EXPECT_EQ(read, nullptr);
    // The failure must also undo the reader's list state; a list left open would count against the
    // depth of whatever is read next.
    EXPECT_EQ(reader.GetListDepth(), 0);
    EXPECT_EQ(FakeSelect::sLive, 0);
}

TEST_F(FileStreamFixture, ReadSelectCutShortFailsWithNothingLeftOpen) {
    SelectFactoryScope factory;
    // The header and the flag are there; the value is cut off.
    fFiles.Add("C:\\T.DB", Bytes({'l', 'o', 'n', 'g', 0, 0, 0, 2, 'I', 'D', ' ', ' ', 0, 0, 0x00, 0, 0}));
    CNeoFileStream& reader = OpenStream(kGenericRead);
    StreamSelect* read = nullptr;
    // The value needs four bytes and only two are left, so the read fails after the header has
    // already been accepted.
    EXPECT_EQ(CNeoFailure::Try([&] { read = reader.ReadSelect(kNeoNullTag); }), 38);
    EXPECT_STREQ(CNeoFailure::LastMessage(), CNeoFileStream::kReadFailed);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(reader.GetListDepth(), 0);
    // A select built before the value was read must be destroyed on the way out, because the
    // caller never receives it.
    EXPECT_EQ(FakeSelect::sLive, 0);
}

// --- Lists ---------------------------------------------------------------

TEST_F(FileStreamFixture, ATenthOpenListFailsAsBadDataAndChangesNothing) {
    CNeoFileStream& writer = OpenStream();
    int32_t failed = CNeoFailure::Try([&] {
        writer.WriteLong(0, kTag);
        // Nine is the deepest nesting a stream accepts.
        for (int i = 0; i < 9; ++i) writer.BeginList();
        EXPECT_EQ(writer.GetListDepth(), 9);
        const uint32_t mark = writer.GetMark();
        // The inner Try keeps this expected failure from ending the outer one, so the lists can
        // still be closed and the depth checked.
        EXPECT_EQ(CNeoFailure::Try([&] { writer.BeginList(); }), CNeoFailure::kBadData);
        EXPECT_EQ(writer.GetListDepth(), 9);
        // A refused list must not leave a count behind in the output, or the bytes after it would
        // be shifted.
        EXPECT_EQ(writer.GetMark(), mark);
        for (int i = 0; i < 9; ++i) writer.EndList();
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(writer.GetListDepth(), 0);
}

TEST_F(FileStreamFixture, ListQueriesBeforeAnyListAnswerZeros) {
    CNeoFileStream& stream = OpenStream();
    EXPECT_EQ(stream.GetListCount(), 0);
    EXPECT_FALSE(stream.HasListItems());
    EXPECT_EQ(stream.GetListTag(), 0u);
    EXPECT_FALSE(stream.NextListItem());
    // Closing with no list open is harmless and must not take the depth below 0.
    stream.EndList();
    EXPECT_EQ(stream.GetListDepth(), 0);
}

// --- Strings read into short buffers -------------------------------------

TEST_F(FileStreamFixture, AStringLongerThanTheBufferIsCutAndTheRestSkipped) {
    std::vector<uint8_t> bytes = LengthAndText(Repeated('s', 40));
    // The value 0x1234 as a big-endian long, placed right after the string to show where the
    // reader stands afterwards.
    for (int b : {0, 0, 0x12, 0x34}) bytes.push_back(static_cast<uint8_t>(b));
    fFiles.Add("C:\\T.DB", bytes);
    CNeoFileStream& reader = OpenStream(kGenericRead);
    std::string text;
    int32_t next = 0;
    ASSERT_EQ(CNeoFailure::Try([&] {
                  reader.Prefetch(0, 0);
                  // A buffer of 32 holds 31 characters and the NUL. The other 9 of the 40 must be
                  // skipped, so that the next read starts at offset 41, behind the length byte and
                  // the whole text.
                  text = ReadText(reader, 32);
                  next = reader.ReadLong(kTag);
              }),
              0);
    EXPECT_EQ(text, Repeated('s', 31));
    EXPECT_EQ(next, 0x1234);
}

TEST_F(FileStreamFixture, ATruncatedStringFailsAndLeavesTheBufferAlone) {
    // The length byte promises 10 characters but only two follow.
    fFiles.Add("C:\\T.DB", Bytes({10, 'a', 'b'}));
    CNeoFileStream& reader = OpenStream(kGenericRead);
    char buffer[16] = "untouched";
    EXPECT_EQ(CNeoFailure::Try([&] { reader.ReadString(buffer, sizeof buffer, kTag); }), 38);
    // The buffer is written only once the read has succeeded, so a caller that catches the failure
    // keeps its old text.
    EXPECT_STREQ(buffer, "untouched");
}

// An index leaf's entries come back in one read of their bytes: the same
// values as read pair by pair, for both mark widths, past the pairs the read
// takes at once, and a read that runs past the end fails as a lone read does.
TEST_F(FileStreamFixture, MarkIntegerPairsReadAsPairByPairReadsDo) {
    constexpr int16_t kPairs = 70;
    for (const CNeoFormat* format : {static_cast<const CNeoFormat*>(nullptr), &kWideMarks}) {
        SCOPED_TRACE(format == nullptr ? "narrow marks" : "wide marks");
        // Both rounds use the same file, and bytes left from the first would upset the size check
        // of the second.
        fData->fBytes.clear();
        CNeoFileStream& writer = OpenStream();
        writer.SetWriteFormat(format);
        ASSERT_EQ(CNeoFailure::Try([&] {
                      for (int16_t i = 0; i < kPairs; ++i) {
                          // The step of 0x10001 changes two bytes of the mark from pair to pair,
                          // so mixed-up pairs or bytes show: pair 3 has the mark 0x01050303.
                          writer.WriteMark(0x01020300u + static_cast<uint32_t>(i) * 0x10001u, kTag);
                          // Even pairs are zero or negative and odd ones large, which tests sign
                          // and all bytes of the integer; pair 3 holds 3000009. The largest, 69 *
                          // 1000003, still fits in 32 bits.
                          writer.WriteInteger(i % 2 == 0 ? -i : i * 1000003, kTag);
                      }
                      writer.Flush(true);
                  }),
                  0);

        CNeoFileStream& reader = OpenStream(kGenericRead);
        reader.SetReadFormat(format);
        uint32_t marks[kPairs] = {};
        int32_t values[kPairs] = {};
        ASSERT_EQ(CNeoFailure::Try([&] {
                      reader.Prefetch(0, 0);
                      reader.ReadMarkIntegerPairs(marks, values, kPairs);
                  }),
                  0);
        // A pair takes 8 bytes with narrow marks and 12 with wide ones, so the bulk read must end
        // at 560 or 840.
        EXPECT_EQ(reader.GetMark(), fData->fBytes.size());
        // Goes back to the start so the same bytes can be read again one value at a time, as the
        // reference for the bulk result.
        ASSERT_EQ(CNeoFailure::Try([&] { reader.SetMark(0); }), 0);
        for (int16_t i = 0; i < kPairs; ++i) {
            uint32_t mark = 0;
            int32_t value = 0;
            ASSERT_EQ(CNeoFailure::Try([&] {
                          reader.ReadMark(mark, kTag);
                          value = reader.ReadInteger(kTag);
                      }),
                      0);
            EXPECT_EQ(marks[i], mark) << "pair " << i;
            EXPECT_EQ(values[i], value) << "pair " << i;
        }

        ASSERT_EQ(CNeoFailure::Try([&] { reader.SetMark(0); }), 0);
        // Room for one pair more than the file holds, so the failing read stays inside the arrays
        // whatever it stores before it fails.
        uint32_t moreMarks[kPairs + 1] = {};
        int32_t moreValues[kPairs + 1] = {};
        EXPECT_NE(CNeoFailure::Try([&] { reader.ReadMarkIntegerPairs(moreMarks, moreValues, kPairs + 1); }), 0);
    }
}

// --- The base stream: values in memory order ----------------------------

// The base stream over a byte vector.
class VectorStream : public CNeoStream {
public:
    uint32_t GetStreamKind() override { return NeoCode("vect"); }
    // Past the end it delivers zeros and still moves the mark. It never fails, unlike the file
    // stream.
    void ReadBytes(void* buffer, uint32_t count, uint32_t /*tag*/) override {
        for (uint32_t i = 0; i < count; ++i) {
            static_cast<uint8_t*>(buffer)[i] = fMark < fBytes.size() ? fBytes[fMark] : 0;
            ++fMark;
        }
    }
    // Overwrites at the mark and grows the vector only when the mark is at or past its end, so a
    // test can go back with SetMark and write again.
    void WriteBytes(const void* buffer, uint32_t count, uint32_t /*tag*/) override {
        for (uint32_t i = 0; i < count; ++i) {
            if (fMark >= fBytes.size()) fBytes.resize(fMark + 1);
            fBytes[fMark++] = static_cast<const uint8_t*>(buffer)[i];
        }
    }
    // A mark here is a plain four-byte value and no format is consulted.
    void ReadMark(uint32_t& mark, uint32_t tag) override { mark = ReadULong(tag); }
    void WriteMark(uint32_t mark, uint32_t tag) override { WriteULong(mark, tag); }

    std::vector<uint8_t> fBytes;
};

struct BaseCase {
    const char* name;
    std::function<void(CNeoStream&)> write;
    std::vector<uint8_t> bytes;
};

// Keeps the printed parameter readable, as for the other case types.
void PrintTo(const BaseCase& c, std::ostream* os) { *os << c.name; }

class BaseStreamTest : public testing::TestWithParam<BaseCase> {};

// Only the bytes are checked; a case that also wants to test reading must write what it read back
// into the stream.
TEST_P(BaseStreamTest, MovesValuesInMemoryOrder) {
    VectorStream stream;
    GetParam().write(stream);
    EXPECT_EQ(stream.fBytes, GetParam().bytes);
}

// The expected bytes are those of a little-endian machine. An extended value is simply an
// eight-byte double here, so 1.0 ends in 0xF0, 0x3F. A string fills a field of fixed size: "ab" in
// a field of 5 is the length byte, two characters and two zeros.
INSTANTIATE_TEST_SUITE_P(
    BaseEncodings, BaseStreamTest,
    testing::Values(BaseCase{"Long", [](CNeoStream& s) { s.WriteLong(0x01020304, kTag); }, Bytes({4, 3, 2, 1})},
                    BaseCase{"UShort", [](CNeoStream& s) { s.WriteUShort(0xBEEF, kTag); }, Bytes({0xEF, 0xBE})},
                    BaseCase{"Boolean", [](CNeoStream& s) { s.WriteBoolean(true, kTag); }, Bytes({0xFF})},
                    BaseCase{"DoubleAsExtended", [](CNeoStream& s) { s.WriteExtended(1.0, kTag); },
                             Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
                    BaseCase{"StringField", [](CNeoStream& s) { s.WriteString("ab", 5, kTag); },
                             Bytes({2, 'a', 'b', 0, 0})},
                    BaseCase{"MarkIntegerPairsEachAsItsOwnReads",
                             [](CNeoStream& s) {
                                 s.WriteULong(0x01020304, kTag);
                                 s.WriteLong(-2, kTag);
                                 s.WriteULong(7, kTag);
                                 s.WriteLong(9, kTag);
                                 // Returns to the start so that the two pairs just written are
                                 // what the bulk read finds.
                                 s.SetMark(0);
                                 uint32_t marks[2] = {};
                                 int32_t values[2] = {};
                                 s.ReadMarkIntegerPairs(marks, values, 2);
                                 // The mark is now at 16, behind both pairs, so these values are
                                 // appended. Choosing the second mark and the first integer, 7 and
                                 // -2, shows that both arrays were filled in the right order.
                                 s.WriteULong(marks[1], kTag);
                                 s.WriteLong(values[0], kTag);
                             },
                             Bytes({4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 9, 0, 0, 0, 7, 0, 0, 0, 0xFE, 0xFF,
                                    0xFF, 0xFF})},
                    BaseCase{"BitsUnchanged",
                             [](CNeoStream& s) {
                                 // The base stream copies flag bytes as they are; reversing the
                                 // bits is left to the file stream.
                                 const uint8_t flags[2] = {0x01, 0x80};
                                 s.WriteBits(flags, 2, kTag);
                             },
                             Bytes({0x01, 0x80})}),
    [](const testing::TestParamInfo<BaseCase>& info) { return std::string(info.param.name); });

TEST(BaseStreamFieldTest, ReadsAStringFieldOfTheGivenSize) {
    VectorStream stream;
    // The length byte claims 9 characters, but a field of 5 has room for only 4 after it. The
    // field size wins over the stored length.
    stream.fBytes = Bytes({9, 'a', 'b', 'c', 'd', 0x2A});
    char buffer[8] = {};
    stream.ReadString(buffer, 5, kTag);
    EXPECT_STREQ(buffer, "abcd");
    // The mark moves by the whole field, so the byte 0x2A behind it is the next one read.
    EXPECT_EQ(stream.GetMark(), 5u);
    EXPECT_EQ(stream.ReadChar(kTag), 0x2A);
}

TEST(BaseStreamFieldTest, FramingDoesNothingAndRecordsAreLimitedByTheLength) {
    VectorStream stream;
    stream.BeginList();
    stream.BeginCompound(NeoCode("AND "));
    // Lists and compounds have no representation in this stream, so neither call may write a byte.
    EXPECT_TRUE(stream.fBytes.empty());
    EXPECT_EQ(stream.GetListTag(), kNeoNullTag);
    // With no framing to read, the answer is null and not a failure.
    EXPECT_EQ(stream.ReadSelect(kTag), nullptr);
    stream.SetLength(24, false);
    // The limit for records is the length that was set, even though the vector itself is still
    // empty.
    EXPECT_EQ(stream.RecordLimit(), 24u);
    EXPECT_FALSE(stream.IsRandomAccess());
}

TEST_F(FileStreamFixture, RecordsPassTheFormatOfTheDirectionTheStreamMoves) {
    CNeoFileStream& stream = OpenStream();
    // Differs from the write format, and the checks compare addresses, so the stream must hand
    // back the very object it was given.
    const CNeoFormat readFormat(5, 0x400, true, true, true, true, 16, 6, 4, 4, 4);
    stream.SetReadFormat(&readFormat);
    stream.SetWriteFormat(&kWideMarks);
    EXPECT_EQ(stream.Format(), &readFormat);
    ASSERT_EQ(CNeoFailure::Try([&] { stream.WriteLong(1, kTag); }), 0);
    // A pending write turns the stream to its write format; the flush below ends that and the read
    // format applies again.
    EXPECT_EQ(stream.Format(), &kWideMarks);
    ASSERT_EQ(CNeoFailure::Try([&] { stream.Flush(false); }), 0);
    EXPECT_EQ(stream.Format(), &readFormat);
}

}  // namespace
