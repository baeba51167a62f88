/*
 * Checks ConvertValue, which reads a value of one tagged type at one address and writes it as
 * another type at a second address. Most conversions are table rows of a source, a destination
 * with starting contents and a check, run inside CNeoFailure::Try, which answers 0 when nothing
 * fails. Separate tests use raw buffers where memory matters: pointers into the source, the length
 * limit of TEXT and blobs without a terminator. A last table lists pairs of types that are
 * refused, each with its failure code, and makes sure the destination stays untouched.
 */
#include "objectdb/base/ValueConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "objectdb/base/FailureFrame.h"

namespace KESTRO_UNITY_ID {

// A blob as conversion sees it: bytes that need not end in NUL.
class FakeBlob : public BlobValue {
public:
    explicit FakeBlob(std::vector<uint8_t> bytes = {}) : fBytes(std::move(bytes)) {}
    virtual ~FakeBlob() = default;

    // An empty blob answers null with length 0, so conversion has to cope with a null byte
    // pointer.
    void* BlobBytes() override { return fBytes.empty() ? nullptr : fBytes.data(); }
    uint32_t BlobLength() override { return static_cast<uint32_t>(fBytes.size()); }
    // An empty source gives a null pointer and length 0, which makes an empty range and clears
    // fBytes.
    void CopyBlobFrom(BlobValue& other) override {
        auto* bytes = static_cast<uint8_t*>(other.BlobBytes());
        fBytes.assign(bytes, bytes + other.BlobLength());
    }
    // Takes exactly the given length, so a terminator is kept only if the caller counts it.
    void SetBlobBytes(const void* source, uint32_t length) override {
        auto* bytes = static_cast<const uint8_t*>(source);
        fBytes.assign(bytes, bytes + length);
    }

    std::vector<uint8_t> fBytes;
};

// A value of any of the thirteen types, held where conversion can reach it.
struct Value {
    // Decides which field Address hands out; the other fields are then ignored.
    uint32_t type = 0;
    // Longer than the 255 characters a TEXT value can hold, so a source can exceed the limit and
    // an overlong result stays inside the array.
    char text[600] = {};
    const char* pointer = nullptr;
    BlobValue* blob = nullptr;
    uint8_t boolean = 0;
    int16_t shor = 0;
    uint16_t ushr = 0;
    int32_t lng = 0;
    uint32_t ulng = 0;
    float sing = 0;
    double doub = 0;

    // Text types answer the characters themselves, while the string, pointer and blob types answer
    // the address of the pointer field, so conversion follows one more step for them. The address
    // points into this object, so a copy of the Value needs its own call.
    void* Address() {
        switch (type) {
            case kValueTEXT:
            case kValueText: return text;
            case kValueStrp:
            case kValuePtr: return &pointer;
            case kValueBlob: return &blob;
            case kValueBool: return &boolean;
            case kValueShor: return &shor;
            case kValueUshr: return &ushr;
            case kValueLong: return &lng;
            case kValueULong: return &ulng;
            case kValueSing: return &sing;
            // Serves both kValueDoub and kValueExte, which share the double field.
            default: return &doub;
        }
    }
};

Value Text(uint32_t type, const char* text) {
    Value value;
    value.type = type;
    // The array starts zeroed and its last byte is never copied over, so the text ends in NUL even
    // when it is cut.
    std::strncpy(value.text, text, sizeof value.text - 1);
    return value;
}
// Only the pointer is kept, so the text must outlive the Value; string literals do. Null is
// allowed and is tested as a source.
Value Strp(const char* text) {
    Value value;
    value.type = kValueStrp;
    value.pointer = text;
    return value;
}
Value Ptr(const char* pointer) {
    Value value;
    value.type = kValuePtr;
    value.pointer = pointer;
    return value;
}
Value Bool(bool b) {
    Value value;
    value.type = kValueBool;
    value.boolean = b ? 1 : 0;
    return value;
}
Value Short(int16_t n) {
    Value value;
    value.type = kValueShor;
    value.shor = n;
    return value;
}
Value UShort(uint16_t n) {
    Value value;
    value.type = kValueUshr;
    value.ushr = n;
    return value;
}
Value Long(int32_t n) {
    Value value;
    value.type = kValueLong;
    value.lng = n;
    return value;
}
Value ULong(uint32_t n) {
    Value value;
    value.type = kValueULong;
    value.ulng = n;
    return value;
}
Value Single(float n) {
    Value value;
    value.type = kValueSing;
    value.sing = n;
    return value;
}
// The type can be given so that the same field also serves as an extended value.
Value Double(double n, uint32_t type = kValueDoub) {
    Value value;
    value.type = type;
    value.doub = n;
    return value;
}
// All fields are zero or null. A test that something stays unwritten needs other starting
// contents, such as Long(77).
Value Empty(uint32_t type) {
    Value value;
    value.type = type;
    return value;
}

struct ConversionCase {
    // Also serves as the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    Value source;
    // Chosen so that an unwanted write, or a missing one, shows up in the check.
    Value destination;  // its starting contents
    // Runs after the conversion and gets the destination to inspect.
    std::function<void(Value&)> check;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class ConvertValueTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertValueTest, WritesTheConvertedValue) {
    // The parameter is const, but Address needs a changeable Value and the conversion writes into
    // the destination, so the test works on a copy.
    ConversionCase c = GetParam();
    ASSERT_EQ(CNeoFailure::Try([&] { ConvertValue(c.source.Address(), c.source.type, c.destination.Address(),
                                                  c.destination.type); }),
              0);
    c.check(c.destination);
}

// Integers keep their low bits: 65535 is 0xFFFF and becomes -1 as a short, and 0x12345678 becomes
// 0x5678. Doubles lose their fraction toward zero, so -2.7 gives -2. A float has 24 bits of
// precision, so 16777217 becomes 16777216. Text is true only for certain spellings: "1" and "t"
// count, "yes" and "TRUE " with a space don't. Text without a number leaves the destination as it
// was, hence the 77 and the 3.0. A null string empties a Text, while an empty TEXT leaves a TEXT
// unwritten.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ConvertValueTest,
    testing::Values(
        ConversionCase{"BoolTrueToText", Bool(true), Empty(kValueText),
                       [](Value& v) { EXPECT_STREQ(v.text, "TRUE"); }},
        ConversionCase{"BoolFalseToTEXT", Bool(false), Empty(kValueTEXT),
                       [](Value& v) { EXPECT_STREQ(v.text, "FALSE"); }},
        ConversionCase{"LongToTEXT", Long(42), Empty(kValueTEXT), [](Value& v) { EXPECT_STREQ(v.text, "42"); }},
        ConversionCase{"ShortToText", Short(-5), Empty(kValueText), [](Value& v) { EXPECT_STREQ(v.text, "-5"); }},
        ConversionCase{"UShortToText", UShort(65535), Empty(kValueText),
                       [](Value& v) { EXPECT_STREQ(v.text, "65535"); }},
        ConversionCase{"ULongToText", ULong(4294967295u), Empty(kValueText),
                       [](Value& v) { EXPECT_STREQ(v.text, "4294967295"); }},
        ConversionCase{"DoubleToTextAsPercentE", Double(-2.5), Empty(kValueText),
                       [](Value& v) { EXPECT_STREQ(v.text, "-2.500000e+00"); }},
        ConversionCase{"SingleToTextWidened", Single(0.5f), Empty(kValueTEXT),
                       [](Value& v) { EXPECT_STREQ(v.text, "5.000000e-01"); }},
        ConversionCase{"ExtendedToText", Double(12345.678, kValueExte), Empty(kValueText),
                       [](Value& v) { EXPECT_STREQ(v.text, "1.234568e+04"); }},
        ConversionCase{"TextToText", Text(kValueText, "hello"), Empty(kValueText),
                       [](Value& v) { EXPECT_STREQ(v.text, "hello"); }},
        ConversionCase{"NullStrpToTextIsEmpty", Strp(nullptr), Text(kValueText, "old"),
                       [](Value& v) { EXPECT_STREQ(v.text, ""); }},
        ConversionCase{"EmptyTEXTLeavesTEXTUnwritten", Text(kValueTEXT, ""), Text(kValueTEXT, "old"),
                       [](Value& v) { EXPECT_STREQ(v.text, "old"); }},
        ConversionCase{"LongTextIntoTEXTIsCutAt255", Text(kValueText, std::string(400, 'q').c_str()),
                       Empty(kValueTEXT),
                       [](Value& v) {
                           // 255 characters and the terminator fill the 256 bytes of a TEXT value.
                           EXPECT_EQ(std::strlen(v.text), 255u);
                           // The first byte past those 256; it started as zero and must not
                           // receive a 'q' from the 400-character source.
                           EXPECT_EQ(v.text[256], '\0');
                       }},
        ConversionCase{"TextYesToBoolIsFalse", Text(kValueText, "yes"), Bool(true),
                       [](Value& v) { EXPECT_EQ(v.boolean, 0); }},
        ConversionCase{"TextOneToBoolIsTrue", Text(kValueText, "1"), Empty(kValueBool),
                       [](Value& v) { EXPECT_NE(v.boolean, 0); }},
        ConversionCase{"TEXTLowerTToBool", Text(kValueTEXT, "t"), Empty(kValueBool),
                       [](Value& v) { EXPECT_NE(v.boolean, 0); }},
        ConversionCase{"TextTRUEWithSpaceIsFalse", Text(kValueText, "TRUE "), Bool(true),
                       [](Value& v) { EXPECT_EQ(v.boolean, 0); }},
        ConversionCase{"NegativeZeroToBoolIsFalse", Double(-0.0), Bool(true),
                       [](Value& v) { EXPECT_EQ(v.boolean, 0); }},
        ConversionCase{"PointerToBool", Ptr("x"), Empty(kValueBool), [](Value& v) { EXPECT_NE(v.boolean, 0); }},
        ConversionCase{"NullPointerToBool", Ptr(nullptr), Bool(true), [](Value& v) { EXPECT_EQ(v.boolean, 0); }},
        ConversionCase{"StrpOtherTextToBool", Strp("x"), Bool(true), [](Value& v) { EXPECT_EQ(v.boolean, 0); }},
        ConversionCase{"NullStrpToBool", Strp(nullptr), Bool(true), [](Value& v) { EXPECT_EQ(v.boolean, 0); }},
        ConversionCase{"DoubleToLongTruncates", Double(-2.7), Empty(kValueLong),
                       [](Value& v) { EXPECT_EQ(v.lng, -2); }},
        ConversionCase{"UShortToShortWraps", UShort(65535), Empty(kValueShor),
                       [](Value& v) { EXPECT_EQ(v.shor, -1); }},
        ConversionCase{"ShortToULongSignExtends", Short(-1), Empty(kValueULong),
                       [](Value& v) { EXPECT_EQ(v.ulng, 4294967295u); }},
        ConversionCase{"LongToShortKeepsLowBits", Long(0x12345678), Empty(kValueShor),
                       [](Value& v) { EXPECT_EQ(v.shor, 0x5678); }},
        ConversionCase{"HugeDoubleToLongSaturatesFirst", Double(1e300), Empty(kValueULong),
                       [](Value& v) { EXPECT_EQ(v.ulng, 0xFFFFFFFFu); }},
        ConversionCase{"BoolToUShort", Bool(true), Empty(kValueUshr), [](Value& v) { EXPECT_EQ(v.ushr, 1); }},
        ConversionCase{"TextToShort", Text(kValueText, "  -123xyz"), Empty(kValueShor),
                       [](Value& v) { EXPECT_EQ(v.shor, -123); }},
        ConversionCase{"TextToULongOfNegative", Text(kValueText, "-1"), Empty(kValueULong),
                       [](Value& v) { EXPECT_EQ(v.ulng, 4294967295u); }},
        ConversionCase{"TextWithoutNumberLeavesTheInteger", Text(kValueText, "abc"), Long(77),
                       [](Value& v) { EXPECT_EQ(v.lng, 77); }},
        ConversionCase{"TextToDouble", Text(kValueText, " 2.5e1"), Empty(kValueDoub),
                       [](Value& v) { EXPECT_EQ(v.doub, 25.0); }},
        ConversionCase{"TextToSingle", Text(kValueText, "+0.1"), Empty(kValueSing),
                       [](Value& v) { EXPECT_EQ(v.sing, 0.1f); }},
        ConversionCase{"TextWithoutNumberLeavesTheDouble", Text(kValueText, "."), Double(3.0),
                       [](Value& v) { EXPECT_EQ(v.doub, 3.0); }},
        ConversionCase{"LongToSingle", Long(16777217), Empty(kValueSing),
                       [](Value& v) { EXPECT_EQ(v.sing, 16777216.0f); }},
        ConversionCase{"DoubleToExtended", Double(0.1), Empty(kValueExte),
                       [](Value& v) { EXPECT_EQ(v.doub, 0.1); }},
        ConversionCase{"HugeDoubleToSingleIsInfinite", Double(-1e300), Empty(kValueSing),
                       [](Value& v) { EXPECT_TRUE(std::isinf(v.sing) && v.sing < 0); }},
        ConversionCase{"BoolToDouble", Bool(true), Empty(kValueDoub), [](Value& v) { EXPECT_EQ(v.doub, 1.0); }},
        ConversionCase{"StrpToPtrCopiesThePointer", Strp("abc"), Empty(kValuePtr),
                       [](Value& v) { EXPECT_STREQ(v.pointer, "abc"); }}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

// No characters are copied: the pointer leads into the source, so it is good only as long as the
// source is.
TEST(ConvertValuePlainTest, TextToPointerAnswersTheSourceItself) {
    char text[] = "inline";
    const char* pointer = nullptr;
    ASSERT_EQ(CNeoFailure::Try([&] { ConvertValue(text, kValueText, &pointer, kValuePtr); }), 0);
    EXPECT_EQ(pointer, text);
    ASSERT_EQ(CNeoFailure::Try([&] { ConvertValue(text, kValueTEXT, &pointer, kValueStrp); }), 0);
    EXPECT_EQ(pointer, text);
}

TEST(ConvertValuePlainTest, ALongStrpIntoTEXTIsCutAt255) {
    const std::string long_text(1000, 'z');
    const char* pointer = long_text.c_str();
    // A TEXT value takes 256 bytes; the 16 extra ones, filled with '#', reveal a write past its
    // end.
    char text[256 + 16];
    std::memset(text, '#', sizeof text);
    ASSERT_EQ(CNeoFailure::Try([&] { ConvertValue(&pointer, kValueStrp, text, kValueTEXT); }), 0);
    // The string ends at the first NUL, so this also proves that the terminator stands at index
    // 255.
    EXPECT_EQ(std::string(text), std::string(255, 'z'));
    EXPECT_EQ(text[256], '#') << "written past the TEXT value";
}

// Each blob goes into the same buffer, so each result must also replace the one before it.
TEST(ConvertValuePlainTest, BlobBytesNeedNotEndInNul) {
    FakeBlob blob(std::vector<uint8_t>{'a', 'b', 'c'});
    BlobValue* pointer = &blob;
    char text[16];
    // With '#' in every byte, a missing terminator would make the text read "abc#" and so on
    // instead of "abc".
    std::memset(text, '#', sizeof text);
    ASSERT_EQ(CNeoFailure::Try([&] { ConvertValue(&pointer, kValueBlob, text, kValueText); }), 0);
    EXPECT_STREQ(text, "abc");
    // A NUL inside the blob ends the text as a reader sees it, so the 'y' after it is lost
    // although the blob has three bytes.
    FakeBlob withNul(std::vector<uint8_t>{'x', 0, 'y'});
    pointer = &withNul;
    ASSERT_EQ(CNeoFailure::Try([&] { ConvertValue(&pointer, kValueBlob, text, kValueTEXT); }), 0);
    EXPECT_STREQ(text, "x");
    // No bytes at all still writes an empty text over the earlier "x".
    FakeBlob empty;
    pointer = &empty;
    ASSERT_EQ(CNeoFailure::Try([&] { ConvertValue(&pointer, kValueBlob, text, kValueText); }), 0);
    EXPECT_STREQ(text, "");
}

TEST(ConvertValuePlainTest, ABigBlobIntoTEXTIsCutAt255) {
    // 600 bytes with no NUL among them, so the cut at 255 has to come from the size of a TEXT
    // value and not from the data.
    FakeBlob blob(std::vector<uint8_t>(600, 'b'));
    BlobValue* pointer = &blob;
    char text[256 + 16];
    std::memset(text, '#', sizeof text);
    ASSERT_EQ(CNeoFailure::Try([&] { ConvertValue(&pointer, kValueBlob, text, kValueTEXT); }), 0);
    EXPECT_EQ(std::string(text), std::string(255, 'b'));
    EXPECT_EQ(text[256], '#');
}

// The blob arguments are addresses of BlobValue pointers, and the conversion fills the object
// behind the pointer rather than replacing the pointer.
TEST(ConvertValuePlainTest, TextIntoABlobKeepsItsTerminator) {
    FakeBlob blob;
    BlobValue* target = &blob;
    char text[] = "hi";
    ASSERT_EQ(CNeoFailure::Try([&] { ConvertValue(text, kValueText, &target, kValueBlob); }), 0);
    // Two characters give three bytes, because the terminator is counted in.
    EXPECT_EQ(blob.fBytes, (std::vector<uint8_t>{'h', 'i', 0}));
    // A null string is not a failure: the call succeeds and changes nothing.
    const char* none = nullptr;
    ASSERT_EQ(CNeoFailure::Try([&] { ConvertValue(&none, kValueStrp, &target, kValueBlob); }), 0);
    EXPECT_EQ(blob.fBytes.size(), 3u) << "a null text leaves the blob as it was";
    FakeBlob other(std::vector<uint8_t>{9, 8, 7, 6});
    BlobValue* source = &other;
    ASSERT_EQ(CNeoFailure::Try([&] { ConvertValue(&source, kValueBlob, &target, kValueBlob); }), 0);
    // The old three bytes are replaced as a whole, so the blob's length changes to 4 with its
    // contents.
    EXPECT_EQ(blob.fBytes, other.fBytes);
    void* bytes = nullptr;
    ASSERT_EQ(CNeoFailure::Try([&] { ConvertValue(&source, kValueBlob, &bytes, kValuePtr); }), 0);
    // The answer is the blob's own storage, not a copy, so it lasts only while those bytes stay
    // where they are.
    EXPECT_EQ(bytes, other.fBytes.data());
}

struct RefusalCase {
    const char* name;
    uint32_t from;
    uint32_t to;
    // The code Try must answer; it tells a known but impossible pair from an unknown type.
    int32_t code;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ConvertValueRefusalTest : public testing::TestWithParam<RefusalCase> {};

// A refusal has to come before anything is written, so a caller's destination keeps its old
// contents.
TEST_P(ConvertValueRefusalTest, FailsAndLeavesTheDestination) {
    const RefusalCase& c = GetParam();
    // These bytes are no usable address, so for a pointer, string or blob source the refusal must
    // come before the source is followed.
    uint8_t source[16] = {1, 2, 3, 4};
    uint8_t destination[16];
    // A fill that no partial result would match in all 16 bytes.
    std::memset(destination, 0x5A, sizeof destination);
    EXPECT_EQ(CNeoFailure::Try([&] { ConvertValue(source, c.from, destination, c.to); }), c.code);
    for (uint8_t byte : destination) EXPECT_EQ(byte, 0x5A);
}

// Not a type that conversion knows, as its kUnhandledType cases show.
const uint32_t kMark = 0x6D61726B;

// Two known types without a conversion between them give kBadData, and an unknown type on either
// side gives kUnhandledType. The last row combines both problems: kMark is unknown and the
// destination is a pointer, which a long can't become either. The unknown type wins, so types are
// recognized before the pair is judged. TEXT is narrower than Text here: Text converts to a long
// and to a blob, while TEXT is refused for both.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ConvertValueRefusalTest,
    testing::Values(RefusalCase{"LongToPtr", kValueLong, kValuePtr, CNeoFailure::kBadData},
                    RefusalCase{"PtrToText", kValuePtr, kValueText, CNeoFailure::kBadData},
                    RefusalCase{"BlobToBool", kValueBlob, kValueBool, CNeoFailure::kBadData},
                    RefusalCase{"TEXTToLong", kValueTEXT, kValueLong, CNeoFailure::kBadData},
                    RefusalCase{"StrpToDouble", kValueStrp, kValueDoub, CNeoFailure::kBadData},
                    RefusalCase{"BoolToStrp", kValueBool, kValueStrp, CNeoFailure::kBadData},
                    RefusalCase{"TEXTToBlob", kValueTEXT, kValueBlob, CNeoFailure::kBadData},
                    RefusalCase{"UnknownSource", kMark, kValueLong, CNeoFailure::kUnhandledType},
                    RefusalCase{"UnknownDestination", kValueLong, kMark, CNeoFailure::kUnhandledType},
                    RefusalCase{"UnknownBeforeUnconvertible", kMark, kValuePtr, CNeoFailure::kUnhandledType}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
