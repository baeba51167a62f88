/*
 * Checks how Settings turns numbers, texts, rectangles, lists and raw bytes into stored values and
 * back, and which keys it creates and deletes. Most tests work from both ends: they write through
 * Settings and inspect the host's settings store, or plant a value in the store and read it
 * through Settings. That pins the stored form itself and not just the round trip. The helpers that
 * reach the store directly use a fixed key path, which must agree with the names given to the
 * fixture's Settings and with the shared section constant.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "collections/List.h"
#include "host/SettingsStore.h"
#include "platform/ApplicationBase.h"
#include "tests/platform/PlatformTestHost.h"

using kestro::host::SettingsRoot;
using kestro::host::SettingsValue;

namespace KESTRO_UNITY_ID {

// Holds publisher, product and section below Software, without the root, which is passed apart.
// Changing the product name in the fixture or kSection means changing this too.
constexpr const char* kSectionPath = "Software\\Vantrell\\Kestro\\Preferences";

std::vector<std::string> Items(List<String>& list) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < static_cast<int32_t>(list.Count()); ++i) items.emplace_back(list.SeekValue(i)->Text());
    return items;
}

void FillList(List<String>& list, const std::vector<std::string>& items) {
    for (const std::string& item : items) list.AddTail(String(item.c_str()));
}

class SettingsTest : public ::testing::Test {
protected:
    std::optional<SettingsValue> Stored(const char* name, SettingsRoot root = SettingsRoot::CurrentUser) {
        // Asks the store directly, so a test sees the raw type and bytes and not what Settings
        // makes of them. An empty optional means that there is no such value.
        return fHost.SettingsStore().QueryValue(root, kSectionPath, name);
    }
    void Put(const char* name, const SettingsValue& value) {
        // The key is created first so that a value can be planted before Settings has written
        // anything.
        fHost.SettingsStore().CreateKey(SettingsRoot::CurrentUser, kSectionPath);
        fHost.SettingsStore().SetValue(SettingsRoot::CurrentUser, kSectionPath, name, value);
    }

    PlatformTestHost fHost;
    Settings fSettings{String("Kestro"), String("")};
};

// Each kind of value: what it is stored as, byte for byte, and what reads back.
struct EncodingCase {
    const char* name;
    // Has to write to kSection and kName, since the shared test body looks for the result under
    // that path and name.
    std::function<void(Settings&)> write;
    SettingsValue stored;
    std::function<void(const Settings&)> checkRead;
};

class SettingsEncodingTest : public SettingsTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(SettingsEncodingTest, StoresTheEncodingAndReadsItBack) {
    const EncodingCase& c = GetParam();
    c.write(fSettings);
    const std::optional<SettingsValue> stored = Stored("Value");
    // Stops here when nothing was stored, because the lines below dereference the optional.
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, c.stored.type);
    EXPECT_EQ(stored->data, c.stored.data);
    c.checkRead(fSettings);
}

const String kSection("Preferences");
const String kName("Value");

// Numbers are stored as 32-bit values. Reals become text with six decimals; 0.25 and -2.5 are
// exact in binary, so they can be compared for equality after the round trip. A rectangle becomes
// four decimal numbers with a space between them, and a list becomes one text with the byte 0x7F
// between items.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsEncodingTest,
    ::testing::Values(
        EncodingCase{"Number", [](Settings& s) { s.WriteNumber(kSection, kName, 0x12345678); },
                     SettingsValue::Number(0x12345678),
                     [](const Settings& s) { EXPECT_EQ(s.ReadNumber(kSection, kName), 0x12345678); }},
        EncodingCase{"NegativeShortKeepsItsSign", [](Settings& s) { s.WriteShort(kSection, kName, -2); },
                     SettingsValue::Number(0xFFFFFFFE),
                     [](const Settings& s) {
                         // -2 was widened with its sign to 0xFFFFFFFE. Read as an unsigned short,
                         // the low 16 bits are 0xFFFE, which is 65534.
                         EXPECT_EQ(s.ReadNumber(kSection, kName), -2);
                         EXPECT_EQ(s.ReadShort(kSection, kName), -2);
                         EXPECT_EQ(s.ReadUShort(kSection, kName), 65534);
                     }},
        EncodingCase{"UnsignedShortWidensWithZeros", [](Settings& s) { s.WriteUShort(kSection, kName, 65534); },
                     SettingsValue::Number(65534),
                     [](const Settings& s) {
                         // Here the upper half is zero, so the full number is 65534, while the
                         // same low 16 bits read as a signed short give -2.
                         EXPECT_EQ(s.ReadNumber(kSection, kName), 65534);
                         EXPECT_EQ(s.ReadShort(kSection, kName), -2);
                         EXPECT_EQ(s.ReadUShort(kSection, kName), 65534);
                     }},
        EncodingCase{"Text", [](Settings& s) { s.WriteText(kSection, kName, String("Caf\xE9 au lait")); },
                     SettingsValue::Text("Caf\xE9 au lait"),
                     [](const Settings& s) { EXPECT_STREQ(s.ReadText(kSection, kName).Text(), "Caf\xE9 au lait"); }},
        EncodingCase{"RealWithSixDecimals", [](Settings& s) { s.WriteReal(kSection, kName, 0.25); },
                     SettingsValue::Text("0.250000"),
                     [](const Settings& s) { EXPECT_EQ(s.ReadReal(kSection, kName), 0.25); }},
        EncodingCase{"NegativeReal", [](Settings& s) { s.WriteReal(kSection, kName, -2.5); },
                     SettingsValue::Text("-2.500000"),
                     [](const Settings& s) { EXPECT_EQ(s.ReadReal(kSection, kName), -2.5); }},
        EncodingCase{"Rect", [](Settings& s) { s.WriteRect(kSection, kName, Rect(0, 90, 640, 330)); },
                     SettingsValue::Text("0 90 640 330"),
                     [](const Settings& s) { EXPECT_EQ(s.ReadRect(kSection, kName), Rect(0, 90, 640, 330)); }},
        EncodingCase{"RectWithNegativeEdges", [](Settings& s) { s.WriteRect(kSection, kName, Rect(-5, -1, 3, 4)); },
                     SettingsValue::Text("-5 -1 3 4"),
                     [](const Settings& s) { EXPECT_EQ(s.ReadRect(kSection, kName), Rect(-5, -1, 3, 4)); }},
        EncodingCase{"ListKeepsInnerEmptyItems",
                     [](Settings& s) {
                         List<String> list;
                         // Two separators in a row stand for the empty item between a and b. The
                         // expected literal is split before the b, because b is a hexadecimal
                         // digit and would otherwise be taken into the \x7F escape.
                         FillList(list, {"a", "", "b"});
                         s.WriteTextList(kSection, kName, list);
                     },
                     SettingsValue::Text("a\x7F\x7F"
                                         "b"),
                     [](const Settings& s) {
                         List<String> list;
                         // The list starts with an item of its own to show that ReadTextList
                         // replaces the contents and does not append to them.
                         FillList(list, {"stale"});
                         s.ReadTextList(kSection, kName, list);
                         EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "", "b"}));
                     }},
        EncodingCase{"ListDropsLeadingEmptyItems",
                     [](Settings& s) {
                         List<String> list;
                         FillList(list, {"", "x"});
                         s.WriteTextList(kSection, kName, list);
                     },
                     SettingsValue::Text("x"),
                     [](const Settings& s) {
                         List<String> list;
                         s.ReadTextList(kSection, kName, list);
                         EXPECT_EQ(Items(list), (std::vector<std::string>{"x"}));
                     }},
        EncodingCase{"EmptyList",
                     [](Settings& s) {
                         List<String> list;
                         s.WriteTextList(kSection, kName, list);
                     },
                     SettingsValue::Text(""),
                     [](const Settings& s) {
                         List<String> list;
                         FillList(list, {"stale"});
                         s.ReadTextList(kSection, kName, list);
                         EXPECT_EQ(list.Count(), 0u);
                     }},
        EncodingCase{"Bytes",
                     [](Settings& s) {
                         // The zero in the middle shows that the length, not a terminator, bounds
                         // the value.
                         const uint8_t bytes[] = {1, 0, 0xFF};
                         s.WriteBytes(kSection, kName, bytes, sizeof bytes);
                     },
                     SettingsValue::Bytes("\x01\x00\xFF", 3),
                     [](const Settings& s) {
                         uint8_t bytes[3] = {};
                         EXPECT_TRUE(s.ReadBytes(kSection, kName, bytes, sizeof bytes));
                         EXPECT_EQ(std::memcmp(bytes, "\x01\x00\xFF", 3), 0);
                         EXPECT_EQ(s.ValueSize(kSection, kName), 3u);
                     }}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

// Rectangles stored by hand: each edge is the next space-separated piece, and
// once the spaces run out the rest of the text serves every edge left.
struct RectTextCase {
    const char* name;
    const char* text;
    Rect expected;
};

class SettingsRectTextTest : public SettingsTest, public ::testing::WithParamInterface<RectTextCase> {};

TEST_P(SettingsRectTextTest, ReadsTheEdgesItFinds) {
    // Plants the text directly, as WriteRect would not produce most of these forms.
    Put("Value", SettingsValue::Text(GetParam().text));
    EXPECT_EQ(fSettings.ReadRect(kSection, kName), GetParam().expected);
}

// In "10 20" the first piece is 10 and no space follows the 20, so 20 serves the other three
// edges. A piece that is not a number reads as 0 and the walk goes on, so "1 x 3 4" gives 1, 0, 3,
// 4. A number that does not fit in 32 bits also gives 0, and a fifth piece is left unread.
INSTANTIATE_TEST_SUITE_P(Texts, SettingsRectTextTest,
                         ::testing::Values(RectTextCase{"Empty", "", Rect(0, 0, 0, 0)},
                                           RectTextCase{"TwoNumbers", "10 20", Rect(10, 20, 20, 20)},
                                           RectTextCase{"OneNumber", "7", Rect(7, 7, 7, 7)},
                                           RectTextCase{"PieceNotANumber", "1 x 3 4", Rect(1, 0, 3, 4)},
                                           RectTextCase{"ExtraPiecesIgnored", "1 2 3 4 5", Rect(1, 2, 3, 4)},
                                           RectTextCase{"TooLargeForInt32", "1 2 3 99999999999", Rect(1, 2, 3, 0)}),
                         [](const ::testing::TestParamInfo<RectTextCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, MissingValuesReadAsNothing) {
    EXPECT_EQ(fSettings.ReadNumber(kSection, kName), 0);
    EXPECT_EQ(fSettings.ReadShort(kSection, kName), 0);
    EXPECT_EQ(fSettings.ReadUShort(kSection, kName), 0);
    EXPECT_TRUE(fSettings.ReadText(kSection, kName).IsEmpty());
    EXPECT_EQ(fSettings.ReadReal(kSection, kName), 0.0);
    EXPECT_EQ(fSettings.ReadRect(kSection, kName), Rect());
    EXPECT_EQ(fSettings.ValueSize(kSection, kName), 0u);
    EXPECT_FALSE(fSettings.ValueExists(kSection, kName));
    EXPECT_FALSE(fSettings.SectionExists(kSection));
    EXPECT_FALSE(fSettings.ProductKeyExists());
    EXPECT_FALSE(fSettings.PublisherKeyExists());
    // Reading never creates keys.
    EXPECT_FALSE(fHost.SettingsStore().KeyExists(SettingsRoot::CurrentUser, "Software"));
}

TEST_F(SettingsTest, NumbersAreAnyFourBytesOrFewer) {
    Put("Long", SettingsValue::Text("twenty characters!!"));
    Put("Short", SettingsValue::Bytes("\x34\x12", 2));
    Put("NotNumber", SettingsValue::Text("12"));
    // The stored type is not checked, only the size: this text takes more than four bytes, so it
    // reads as 0.
    EXPECT_EQ(fSettings.ReadNumber(kSection, String("Long")), 0);
    // Two bytes fill the low half, lowest first, and the rest is zero: 34 12 becomes 0x1234. In
    // the same way the text "12" has the character codes 0x31 and 0x32 and reads as 0x3231.
    EXPECT_EQ(fSettings.ReadNumber(kSection, String("Short")), 0x1234);
    EXPECT_EQ(fSettings.ReadNumber(kSection, String("NotNumber")), 0x3231);
}

TEST_F(SettingsTest, RealsThatAreNotNumbersReadAsZero) {
    Put("Word", SettingsValue::Text("fast"));
    Put("Plain", SettingsValue::Text("3"));
    EXPECT_EQ(fSettings.ReadReal(kSection, String("Word")), 0.0);
    EXPECT_EQ(fSettings.ReadReal(kSection, String("Plain")), 3.0);
}

TEST_F(SettingsTest, TextEndsAtItsFirstNul) {
    Put("Value", SettingsValue::Bytes("ab\0cd", 5));
    EXPECT_STREQ(fSettings.ReadText(kSection, kName).Text(), "ab");
    // These three bytes have no terminator, so the stored size has to end the text. Both values
    // are stored as raw bytes, which ReadText accepts.
    Put("Value", SettingsValue::Bytes("abc", 3));
    EXPECT_STREQ(fSettings.ReadText(kSection, kName).Text(), "abc");
}

TEST_F(SettingsTest, ReadBytesSucceedsOnlyForExactlyTheSizeAsked) {
    const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    fSettings.WriteBytes(kSection, kName, eight, sizeof eight);

    uint8_t buffer[16];
    std::memset(buffer, 0xAA, sizeof buffer);
    // Eight bytes are stored and sixteen asked for: the call answers false, yet the eight bytes
    // are copied, so a false result does not mean an untouched buffer.
    EXPECT_FALSE(fSettings.ReadBytes(kSection, kName, buffer, sizeof buffer));
    EXPECT_EQ(std::memcmp(buffer, eight, sizeof eight), 0);

    uint8_t four[4];
    std::memset(four, 0xAA, sizeof four);
    // With a buffer smaller than the value nothing is copied in part; the four bytes are cleared
    // to zero. A missing value clears the buffer as well.
    EXPECT_FALSE(fSettings.ReadBytes(kSection, kName, four, sizeof four));
    EXPECT_EQ(std::memcmp(four, "\0\0\0\0", 4), 0);

    std::memset(buffer, 0xAA, sizeof buffer);
    EXPECT_FALSE(fSettings.ReadBytes(kSection, String("Missing"), buffer, sizeof buffer));
    EXPECT_EQ(std::count(buffer, buffer + sizeof buffer, 0), 16);

    std::memset(buffer, 0xAA, sizeof buffer);
    EXPECT_FALSE(fSettings.ReadBytes(String(""), kName, buffer, sizeof buffer));
    // A size of 0 or a null buffer is refused before any clearing, so the 0xAA filling must still
    // be there.
    EXPECT_FALSE(fSettings.ReadBytes(kSection, kName, buffer, 0));
    EXPECT_FALSE(fSettings.ReadBytes(kSection, kName, nullptr, 8));
    EXPECT_EQ(std::count(buffer, buffer + sizeof buffer, 0xAA), 16);
}

TEST_F(SettingsTest, WritingNoBytesCreatesTheKeysOnly) {
    // With a length of 0 the section's key is created but no value is, so SectionExists and
    // ValueExists give different answers.
    fSettings.WriteBytes(kSection, kName, "x", 0);
    EXPECT_TRUE(fSettings.SectionExists(kSection));
    EXPECT_FALSE(fSettings.ValueExists(kSection, kName));
}

TEST_F(SettingsTest, KeyPathUsesTheDefaultPublisherAndTheApplicationsName) {
    ApplicationBase app(SafeString("Kestro"));
    Settings settings(String(""), String(""));
    settings.WriteNumber(kSection, kName, 7);
    EXPECT_EQ(Stored("Value"), SettingsValue::Number(7));

    // Scope 1 is the machine's settings, anything else the user's.
    settings.WriteNumber(kSection, String("Machine"), 9, Settings::kMachineScope);
    EXPECT_EQ(Stored("Machine", SettingsRoot::LocalMachine), SettingsValue::Number(9));
    EXPECT_FALSE(Stored("Machine").has_value());
    // Scope 5 is not the machine's scope, so the read goes to the user's settings, where Machine
    // was never written, and gives 0.
    EXPECT_EQ(settings.ReadNumber(kSection, String("Machine"), 5), 0);
}

TEST_F(SettingsTest, DeletersRemoveOnlyWhatExists) {
    fSettings.WriteNumber(kSection, kName, 1);
    EXPECT_TRUE(fSettings.DeleteValue(kSection, kName));
    EXPECT_FALSE(fSettings.DeleteValue(kSection, kName));
    EXPECT_TRUE(fSettings.DeleteSection(kSection));
    EXPECT_FALSE(fSettings.DeleteSection(kSection));
    // Deletion goes from the inside out, and each step leaves the level above in place: the
    // product key outlives its section, the publisher key outlives the product, and Software
    // outlives them all.
    EXPECT_TRUE(fSettings.ProductKeyExists());
    EXPECT_TRUE(fSettings.DeleteProductKey());
    EXPECT_FALSE(fSettings.DeleteProductKey());
    EXPECT_TRUE(fSettings.PublisherKeyExists());
    EXPECT_TRUE(fSettings.DeletePublisherKey());
    EXPECT_FALSE(fSettings.PublisherKeyExists());
    EXPECT_TRUE(fHost.SettingsStore().KeyExists(SettingsRoot::CurrentUser, "Software"));
}

TEST_F(SettingsTest, DeletingTheProductKeyRemovesEveryKeyBelowIt) {
    Settings other(String("Other"), String(""));
    other.WriteNumber(kSection, kName, 1);
    fSettings.WriteNumber(String("A"), kName, 1);
    // A backslash in a section name makes nested keys, so the product key now has keys several
    // levels deep and with names of different lengths. Deleting it has to clear them from the
    // bottom up or as whole trees.
    fSettings.WriteNumber(String("Much longer section name\\Nested deeper still"), kName, 2);
    fSettings.WriteNumber(String("B\\C\\D"), kName, 3);

    EXPECT_TRUE(fSettings.DeleteProductKey());
    EXPECT_FALSE(fSettings.ProductKeyExists());
    // The other product lies beside the deleted one under the same publisher, so its value must
    // survive.
    EXPECT_EQ(other.ReadNumber(kSection, kName), 1);
}

TEST_F(SettingsTest, NamesCompareAsTexts) {
    Settings same(String("Kestro"), String("Vantrell"));
    // Differs from same in the case of one letter, which is enough to make the two unequal.
    Settings otherCase(String("kestro"), String("Vantrell"));
    EXPECT_TRUE(fSettings == same);
    EXPECT_TRUE(fSettings != otherCase);
    Settings copy = otherCase;
    EXPECT_TRUE(copy.Equals(otherCase));
}

}  // namespace
