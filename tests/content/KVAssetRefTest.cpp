/*
 * Exercises an asset's descriptor, a byte string of length-prefixed fields whose layout depends on
 * the kind in the low three bits of fFlags, along with the marks and flags kept beside it. Setters
 * or raw bytes fill the descriptor, and reads then walk through it with a position that each read
 * moves on. Versions for single languages follow the main file and survive a rewrite only while a
 * mark covers their language, so the tests set marks before they add versions. Stored assets are
 * checked by reopening the database, because a value seen in memory doesn't prove that it was
 * saved.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>

#include "content/AssetFormat.h"
#include "content/KVAssetRef.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

// Takes the length from the string itself, so control bytes inside a descriptor are kept and
// compared.
std::string Text(const String& text)
{
    return {text.CharPtr(0), text.Length()};
}

// Goes around the asset's own writers, which is the way to build a descriptor they would never
// produce.
void SetDescriptor(KVAssetRef& asset, const std::string& bytes)
{
    asset.fDescriptor.AssignBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Builds one field: a length byte, then the text, so "12" becomes 02 31 32. Meant for texts under
// 128 bytes, as a length byte of 128 or more is read as the end of the descriptor.
std::string Token(const std::string& text)
{
    return std::string(1, static_cast<char>(text.size())) + text;
}

// Descriptors damaged from outside: every read must end inside the text.
struct HostileCase {
    const char* name;
    std::string descriptor;
    // What the first read returns. It also decides where the second read starts, so the two
    // expected values depend on each other.
    std::string firstToken;
    uint32_t number;  // the second field read as an unsigned number
};

class DescriptorHostileTest : public testing::TestWithParam<HostileCase> {};

// Runs two reads in a row and checks after each that the position hasn't passed the end. The
// position is passed by reference, so the second read continues where the first stopped.
TEST_P(DescriptorHostileTest, ReadsStayInsideAndEnd)
{
    const HostileCase& c = GetParam();
    KVAssetRef asset;
    SetDescriptor(asset, c.descriptor);
    const uint32_t length = asset.fDescriptor.Length();

    uint32_t pos = 0;
    EXPECT_EQ(Text(asset.ReadToken(pos)), c.firstToken);
    EXPECT_LE(pos, length);
    EXPECT_EQ(asset.ReadULongNumber(pos), c.number);
    EXPECT_LE(pos, length);

    // Kind 1 is a plain file and kind 3 a file with a clip range, so the same damaged bytes are
    // walked through both layouts. Assigning fFlags as a whole also clears the other flag bits.
    for (const int kind : {1, 3}) {
        asset.fFlags = static_cast<uint8_t>(kind);
        SetDescriptor(asset, c.descriptor);
        // Nothing below is compared. The calls have only to come back without running past the
        // text, including the text reader used on an asset that is a file.
        uint32_t start = 7;
        uint32_t end = 7;
        (void)asset.FindVersion(-1, &start, &end);
        (void)asset.FindVersion(8, &start, &end);
        (void)asset.GetFileName(&start, &end);
        AssetColor color;
        AssetRect rect;
        SafeString text;
        asset.GetTextContent(text, color, rect);
    }
}

// Some literals are split because a hex escape takes in all hex digits after it: "\x01" "5" is two
// bytes, while "\x015" would be one. In LongTextCountPastEnd the second read takes the letter a,
// 97, as its length, is cut at the end of the text, finds no number there and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Grammar, DescriptorHostileTest,
    testing::Values(
        HostileCase{"Empty", "", "", 0},
        HostileCase{"LengthByte128EndsDescriptor", std::string("\x80" "\x01" "5"), "", 0},
        HostileCase{"LengthByte255EndsDescriptor", std::string("\x02" "ab" "\xff" "\x01" "5"), "ab", 0},
        HostileCase{"LengthPastEndIsCut", std::string("\x09" "abc"), "abc", 0},
        HostileCase{"NumberCutAtEnd", Token("x") + std::string("\x05" "12"), "x", 12},
        HostileCase{"LongTextCountPastEnd", Token("99999") + "ab" + Token("3"), "99999", 0},
        HostileCase{"NumberNotDecimal", Token("a") + Token("7x"), "a", 0},
        HostileCase{"NumberLeadingZeros", Token("a") + Token("007"), "a", 7},
        HostileCase{"NumberTooLarge", Token("a") + Token("4294967296"), "a", 0},
        HostileCase{"NumberNegativeUnsigned", Token("a") + Token("-1"), "a", 0},
        HostileCase{"VersionEntriesAllDamaged", Token("0") + Token("0") + "\x7f\x7f\x90\x01\x01",
                    "0", 0}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// One token with the value each of the three readers should give; 0 stands for text that is no
// number or lies outside that reader's range.
struct NumberCase {
    const char* name;
    std::string token;
    int32_t asLong;
    uint32_t asULong;
    uint16_t asShort;
};

class DescriptorNumberTest : public testing::TestWithParam<NumberCase> {};

// Starts again at position 0 for each reader, since a read moves the position on.
TEST_P(DescriptorNumberTest, ReadsInEachRange)
{
    const NumberCase& c = GetParam();
    KVAssetRef asset;
    SetDescriptor(asset, Token(c.token));
    uint32_t pos = 0;
    EXPECT_EQ(asset.ReadLongNumber(pos), c.asLong);
    pos = 0;
    EXPECT_EQ(asset.ReadULongNumber(pos), c.asULong);
    pos = 0;
    EXPECT_EQ(asset.ReadShortNumber(pos), c.asShort);
    // Holds for refused numbers too: the token is passed over whole, so the field after a bad
    // number still starts in the right place.
    EXPECT_EQ(pos, c.token.size() + 1);
}

// A number out of range is not clamped but read as 0. Thus 65536 is 0 as a short, and 2147483648
// is 0 as a signed long yet correct as an unsigned one. The reader has to notice overflow digit by
// digit.
INSTANTIATE_TEST_SUITE_P(
    Grammar, DescriptorNumberTest,
    testing::Values(NumberCase{"Zero", "0", 0, 0, 0},
                    NumberCase{"ShortMax", "65535", 65535, 65535, 65535},
                    NumberCase{"AboveShort", "65536", 65536, 65536, 0},
                    NumberCase{"LongMin", "-2147483648", INT32_MIN, 0, 0},
                    NumberCase{"BelowLongMin", "-2147483649", 0, 0, 0},
                    NumberCase{"AboveLongMax", "2147483648", 0, 2147483648u, 0},
                    NumberCase{"ULongMax", "4294967295", 0, 4294967295u, 0},
                    NumberCase{"LoneMinus", "-", 0, 0, 0},
                    // 2^64 * 10^10 + 7: thirty digits that would wrap to 7.
                    NumberCase{"ThirtyDigits", "184467440737095516160000000007", 0, 0, 0},
                    NumberCase{"ThirtyDigitsNegative", "-184467440737095516160000000007", 0, 0, 0}),
    [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

// Every setter marks a stored asset changed: what it sets survives a commit
// and a reopen. The asset is stored as fill leaves it, then read back clean
// and changed by change alone.
struct StoredAssetSetterCase {
    const char* name;
    std::function<void(KVAssetRef&)> fill;
    std::function<void(KVAssetRef&)> change;
};

class AssetStoredSetterTest : public WorldFixture, public testing::WithParamInterface<StoredAssetSetterCase> {
protected:
    // Takes the state by value, with the descriptor's text copied, so it can be compared after the
    // asset has been let go.
    static auto StateOf(const KVAssetRef& asset)
    {
        return std::make_tuple(Text(asset.Descriptor()), asset.fNameAndLocales, asset.fTriggersAndLocales,
                               asset.fFlags, asset.fCategoryNumber);
    }
};

TEST_P(AssetStoredSetterTest, WhatIsSetReachesTheFile)
{
    const StoredAssetSetterCase& c = GetParam();
    ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
    // Runs on an asset that is already stored, so even these first values reach the file only if
    // the setters mark the asset changed.
    c.fill(*asset.Get());
    const int32_t id = asset->fID;
    // The reference is dropped before reopening, so the later lookup can't simply hand back the
    // object held here.
    asset = ObjectRef<KVAssetRef>();
    Reopen();
    ObjectRef<KVAssetRef> stored = Find<KVAssetRef>(id);
    ASSERT_FALSE(stored.IsNull());
    // Starting clean matters: if the asset were already marked changed, it would be written anyway
    // and a setter that forgot the mark would go unnoticed.
    ASSERT_EQ(stored->Dirty(), CNeoPersist::kClean);
    const auto before = StateOf(*stored.Get());
    c.change(*stored.Get());
    const auto set = StateOf(*stored.Get());
    // Without this check, a case whose change had no effect would pass, since the old state would
    // come back unaltered.
    ASSERT_NE(set, before) << "the change changes nothing";
    stored = ObjectRef<KVAssetRef>();
    Reopen();
    ObjectRef<KVAssetRef> back = Find<KVAssetRef>(id);
    ASSERT_FALSE(back.IsNull());
    EXPECT_EQ(StateOf(*back.Get()), set);
}

// Locale 1 stands for language 1, so the version added last has the mark it needs to be kept. The
// result has something in the descriptor and in the marks for each change to alter.
void AClipWithVersions(KVAssetRef& asset)
{
    asset.SetLocale(1, true);
    asset.SetFileClip(SafeString("main.mov"), 100, 900);
    asset.AddVersion(1, SafeString("en.mov"), 10, 20);
}

// Each case changes one thing on the same starting asset. Values that are already set would be
// useless here, which is why FileClip keeps the file name but takes another range.
INSTANTIATE_TEST_SUITE_P(
    Setters, AssetStoredSetterTest,
    testing::Values(
        StoredAssetSetterCase{"NameId", AClipWithVersions, [](KVAssetRef& a) { a.SetNameId(77); }},
        StoredAssetSetterCase{"TriggerListId", AClipWithVersions, [](KVAssetRef& a) { a.SetTriggerListId(78); }},
        StoredAssetSetterCase{"CategoryNumber", AClipWithVersions, [](KVAssetRef& a) { a.SetCategoryNumber(3); }},
        StoredAssetSetterCase{"Flag3", AClipWithVersions, [](KVAssetRef& a) { a.SetFlag3(true); }},
        StoredAssetSetterCase{"HasHotspots", AClipWithVersions, [](KVAssetRef& a) { a.SetHasHotspots(true); }},
        StoredAssetSetterCase{"Flag5", AClipWithVersions, [](KVAssetRef& a) { a.SetFlag5(0x20); }},
        StoredAssetSetterCase{"Flag6", AClipWithVersions, [](KVAssetRef& a) { a.SetFlag6(true); }},
        StoredAssetSetterCase{"Flag7", AClipWithVersions, [](KVAssetRef& a) { a.SetFlag7(true); }},
        StoredAssetSetterCase{"LocaleOff", AClipWithVersions, [](KVAssetRef& a) { a.SetLocale(1, false); }},
        StoredAssetSetterCase{"LocaleInTheNameWord", AClipWithVersions, [](KVAssetRef& a) { a.SetLocale(9, true); }},
        StoredAssetSetterCase{"ExtraLocale", AClipWithVersions, [](KVAssetRef& a) { a.SetExtraLocale(2, true); }},
        StoredAssetSetterCase{"CommonVersion", AClipWithVersions, [](KVAssetRef& a) { a.SetCommonVersion(true); }},
        StoredAssetSetterCase{"File", AClipWithVersions, [](KVAssetRef& a) { a.SetFile(SafeString("other.mov")); }},
        StoredAssetSetterCase{"FileClip", AClipWithVersions,
                              [](KVAssetRef& a) { a.SetFileClip(SafeString("main.mov"), 200, 300); }},
        StoredAssetSetterCase{"AddVersion", AClipWithVersions,
                              [](KVAssetRef& a) {
                                  // Locale 6 stands for language 5, so this mark is what allows
                                  // the version with index 5 to be kept.
                                  a.SetLocale(6, true);
                                  a.AddVersion(5, SafeString("it.mov"), 50, 60);
                              }},
        StoredAssetSetterCase{"RemoveVersions", AClipWithVersions, [](KVAssetRef& a) { a.RemoveVersions(); }},
        StoredAssetSetterCase{"Resource", AClipWithVersions,
                              [](KVAssetRef& a) { a.SetResource(128, 0x50494354u /* PICT */); }},
        StoredAssetSetterCase{"ColorRect", AClipWithVersions,
                              [](KVAssetRef& a) { a.SetColorRect({1, 2, 3, 0}, {4, 5, 6, 7}); }},
        StoredAssetSetterCase{"TextContent", AClipWithVersions,
                              [](KVAssetRef& a) { a.SetTextContent(SafeString("Hello"), {1, 2, 3, 0}, {4, 5, 6, 7}); }}),
    [](const testing::TestParamInfo<StoredAssetSetterCase>& info) { return std::string(info.param.name); });

// A clip set in memory changes the loaded asset only, as the game does on
// its content, which it opens for reading: the asset stays clean, a purge
// keeps the held copy with its clip, and the store and its file keep the
// asset as it was.
using AssetMemoryClipTest = WorldFixture;

TEST_F(AssetMemoryClipTest, AClipSetInMemoryIsNeverWritten)
{
    ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
    asset->SetFile(SafeString("count.mov"));
    const int32_t id = asset->fID;
    asset = ObjectRef<KVAssetRef>();
    // The database opened for reading sees only what is in the file, so the asset has to be
    // committed first.
    fDatabase->CommitContent();
    // The assignment destroys the old database before the new one opens the file. Whatever was
    // current went with it, so the new one must be made current again.
    fDatabase = std::make_unique<GameDatabase>(Path(String(kContentPath)));
    ASSERT_TRUE(fDatabase->OpenContent(GameDatabase::kModeRead));
    fDatabase->MakeCurrent();

    ObjectRef<KVAssetRef> held = Find<KVAssetRef>(id);
    ASSERT_FALSE(held.IsNull());
    // Takes the file name the asset already has and adds a range, which turns kind 1 into kind 3
    // in memory.
    held->SetFileClipInMemory(held->GetFileName(), 60000, 240000);
    EXPECT_EQ(held->Dirty(), CNeoPersist::kClean);
    EXPECT_FALSE(Content().IsDirty());
    // The reference still held keeps the loaded object through the purge, so the next lookup finds
    // the clip instead of a fresh copy from the file.
    fDatabase->Purge();
    ObjectRef<KVAssetRef> again = Find<KVAssetRef>(id);
    ASSERT_FALSE(again.IsNull());
    uint32_t start = 0;
    uint32_t end = 0;
    EXPECT_EQ(Text(again->GetFileName(&start, &end)), "count.mov");
    EXPECT_EQ(again->GetKind(), 3);
    EXPECT_EQ(start, 60000u);
    EXPECT_EQ(end, 240000u);

    // Both references go before the database does; otherwise the lookup after reopening might not
    // show what the file holds.
    held = ObjectRef<KVAssetRef>();
    again = ObjectRef<KVAssetRef>();
    // A commit here must write nothing, as the asset was never marked changed. The kind read at
    // the end is 1 again, so the clip is gone.
    fDatabase->CommitContent();
    fDatabase.reset();
    Open();
    ObjectRef<KVAssetRef> back = Find<KVAssetRef>(id);
    ASSERT_FALSE(back.IsNull());
    EXPECT_EQ(back->GetKind(), 1);
    EXPECT_EQ(Text(back->GetFileName()), "count.mov");
}

// Writes one field of each sort and reads them with the matching readers in the same order. The
// fields carry no names or types, so another order would misread them.
TEST(KVAssetRefDescriptor, FieldsWrittenReadBackInOrder)
{
    KVAssetRef asset;
    // Longer than the 127 bytes a token can hold, so it needs the long form, where a decimal count
    // is followed by the text. The token of 200 further down is cut to 127 instead.
    const std::string longText(300, 'q');
    asset.AppendLongText(SafeString(longText.c_str()));
    asset.AppendFileName(SafeString("C:\\a\\b.mov"));
    asset.AppendLongNumber(-42);
    asset.AppendColor({44, 0, 255, 0});
    asset.AppendRect({-1, 2, 300, 400});
    asset.AppendToken(SafeString(std::string(200, 'z').c_str()));

    // Backslashes are stored as something else, and ReadFileName puts them back. Reading a file
    // name as a plain token would therefore not give the path.
    EXPECT_EQ(Text(asset.Descriptor()).find('\\'), std::string::npos);
    uint32_t pos = 0;
    EXPECT_EQ(Text(asset.ReadLongText(pos)), longText);
    EXPECT_EQ(Text(asset.ReadFileName(pos)), "C:\\a\\b.mov");
    EXPECT_EQ(asset.ReadLongNumber(pos), -42);
    EXPECT_EQ(asset.ReadColor(pos), (AssetColor{44, 0, 255, 0}));
    EXPECT_EQ(asset.ReadRect(pos), (AssetRect{-1, 2, 300, 400}));
    EXPECT_EQ(Text(asset.ReadToken(pos)), std::string(127, 'z'));
    // All fields together used up the descriptor exactly.
    EXPECT_EQ(pos, asset.Descriptor().Length());
}

// The component 300 is 256 + 44, so 44 remains. It isn't clamped to 255, and it isn't treated as
// damage.
TEST(KVAssetRefDescriptor, ColourComponentKeepsItsLowByte)
{
    KVAssetRef asset;
    asset.AppendULongNumber(300);
    asset.AppendULongNumber(1);
    asset.AppendULongNumber(2);
    uint32_t pos = 0;
    EXPECT_EQ(asset.ReadColor(pos), (AssetColor{44, 1, 2, 0}));
}

// A version's index is a language, not a locale, which is why locale 6 goes with index 5. The
// marks are set first and the versions are added in rising order, which the search relies on.
void MakeClipWithVersions(KVAssetRef& asset)
{
    asset.SetLocale(1, true);  // language 1
    asset.SetLocale(6, true);  // language 5
    asset.SetFileClip(SafeString("main.mov"), 100, 900);
    asset.AddVersion(1, SafeString("en.mov"), 10, 20);
    asset.AddVersion(5, SafeString("it.mov"), 50, 60);
}

struct VersionCase {
    const char* name;
    // The language sought; -1 asks for the first entry whatever its language.
    int32_t index;
    std::string file;
    uint32_t start;
    uint32_t end;
};

class FindVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(FindVersionTest, FindsEntryOrNothing)
{
    const VersionCase& c = GetParam();
    KVAssetRef asset;
    MakeClipWithVersions(asset);
    // The 99s show that a failed search sets both ends of the range to 0 and doesn't leave the
    // caller's values.
    uint32_t start = 99;
    uint32_t end = 99;
    EXPECT_EQ(Text(asset.FindVersion(c.index, &start, &end)), c.file);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
}

// Entries exist for 1 and 5. Looking for 3 meets 5 first and gives up there, because the indexes
// rise and 3 can't follow. Index 0 lies below the first entry and finds nothing, unlike -1.
INSTANTIATE_TEST_SUITE_P(Versions, FindVersionTest,
                         testing::Values(VersionCase{"First", -1, "en.mov", 10, 20},
                                         VersionCase{"Exact", 5, "it.mov", 50, 60},
                                         VersionCase{"StopsAtGreaterIndex", 3, "", 0, 0},
                                         VersionCase{"PastLast", 8, "", 0, 0},
                                         VersionCase{"BelowFirst", 0, "", 0, 0}),
                         [](const testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

TEST(KVAssetRefVersions, RewriteKeepsMarkedVersionsOnly)
{
    KVAssetRef asset;
    MakeClipWithVersions(asset);
    uint32_t start = 0;
    uint32_t end = 0;
    // The plain getter gives the main file with its own range; a version is returned only when
    // asked for.
    EXPECT_EQ(Text(asset.GetFileName(&start, &end)), "main.mov");
    EXPECT_EQ(start, 100u);
    EXPECT_EQ(end, 900u);

    // Locale 6 was the single mark for language 5. When SetFile then rebuilds the descriptor,
    // version 1 is carried over with its range and version 5 is left out.
    asset.SetLocale(6, false);
    asset.SetFile(SafeString("plain.mov"));
    // Setting a plain file over a clip changes the kind from 3 to 1, and the main range goes with
    // it.
    EXPECT_EQ(asset.GetKind(), 1);
    EXPECT_EQ(Text(asset.GetFileName()), "plain.mov");
    EXPECT_EQ(Text(asset.FindVersion(1, &start, &end)), "en.mov");
    EXPECT_EQ(start, 10u);
    EXPECT_EQ(Text(asset.FindVersion(5)), "");

    // Takes away the versions but not the file in front of them.
    asset.RemoveVersions();
    EXPECT_EQ(Text(asset.FindVersion(-1)), "");
    EXPECT_EQ(Text(asset.GetFileName()), "plain.mov");
}

// The common version is kept under index 0 and needs no locale. Language 8 has no mark, so its
// version is gone once the file has been set.
TEST(KVAssetRefVersions, CommonVersionAloneUsesIndexZero)
{
    KVAssetRef asset;
    asset.SetCommonVersion(true);
    asset.AddVersion(0, SafeString("all.mov"), 1, 2);
    asset.AddVersion(8, SafeString("dropped.mov"), 0, 0);
    asset.SetFile(SafeString("x.mov"));
    EXPECT_EQ(Text(asset.FindVersion(0)), "all.mov");
    EXPECT_EQ(Text(asset.FindVersion(8)), "");
}

TEST(KVAssetRefVersions, TextAssetTurnedToFileKeepsNoVersions)
{
    KVAssetRef asset;
    asset.SetLocale(1, true);
    // The text itself contains 01 31, which would pass for a field of its own. It has to be read
    // by its stored count, and none of it may be taken for a version entry later.
    asset.SetTextContent(SafeString("1\x01" "1"), {1, 2, 3, 0}, {4, 5, 6, 7});
    SafeString text;
    AssetColor color;
    AssetRect rect;
    asset.GetTextContent(text, color, rect);
    EXPECT_EQ(Text(text), "1\x01" "1");
    EXPECT_EQ(rect, (AssetRect{4, 5, 6, 7}));
    // Language 1 is marked, so a version would be kept if there were one. A text's fields are not
    // versions, so the new file starts with none.
    asset.SetFile(SafeString("f.mov"));
    EXPECT_EQ(Text(asset.FindVersion(-1)), "");
    EXPECT_EQ(Text(asset.GetFileName()), "f.mov");
}

struct LocaleCase {
    const char* name;
    int locale;  // 1-15
    // The one language this locale belongs to. Several locales can share a language.
    int language;
};

class LocaleTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTest, MarkSelectsItsLanguageOnly)
{
    const LocaleCase& c = GetParam();
    KVAssetRef asset;
    // The ids share their words with the locale marks. They are filled in first so that a mark
    // written into the wrong bits would damage them and show below.
    asset.SetNameId(0x00ABCDEF);
    asset.SetTriggerListId(0x00123456);
    // Locales beyond the ordinary count go through the extra marks, numbered from 1 again: locale
    // 13 is extra 3.
    if (c.locale <= KVAssetRef::LocaleCount()) {
        asset.SetLocale(c.locale, true);
        EXPECT_TRUE(asset.HasLocale(c.locale));
    } else {
        asset.SetExtraLocale(c.locale - 10, true);
        EXPECT_TRUE(asset.HasExtraLocale(c.locale - 10));
    }
    EXPECT_TRUE(asset.HasLocales());
    EXPECT_FALSE(asset.HasCommonVersion());
    EXPECT_EQ(asset.GetNameId(), 0x00ABCDEFu);
    EXPECT_EQ(asset.GetTriggerListId(), 0x00123456u);
    // Asks for all languages from 0 to 8, so a mark that also switched on a neighbouring language,
    // or the common version, is caught.
    for (int language = 0; language <= 8; ++language) {
        EXPECT_EQ(asset.HasLanguage(language), language == c.language) << "language " << language;
    }
    // LanguageOfLocale takes the ordinary number and the extra one separately, with 0 for the one
    // that doesn't apply. Locale 13 is asked as (0, 3).
    const int code = c.locale <= 10 ? c.locale : 0;
    const int extra = c.locale <= 10 ? 0 : c.locale - 10;
    EXPECT_EQ(KVAssetRef::LanguageOfLocale(code, extra), c.language);
}

// The numbers run together only up to 4. After that locales 4, 5 and 12 share language 4, then 6,
// 13 and 14 share 5, and 8, 9, 10 and 15 share 7, so a language can't be computed from a locale.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTest,
    testing::Values(LocaleCase{"L1", 1, 1}, LocaleCase{"L2", 2, 2}, LocaleCase{"L3", 3, 3},
                    LocaleCase{"L4", 4, 4}, LocaleCase{"L5", 5, 4}, LocaleCase{"L6", 6, 5},
                    LocaleCase{"L7", 7, 6}, LocaleCase{"L8", 8, 7}, LocaleCase{"L9", 9, 7},
                    LocaleCase{"L10", 10, 7}, LocaleCase{"L11", 11, 2}, LocaleCase{"L12", 12, 4},
                    LocaleCase{"L13", 13, 5}, LocaleCase{"L14", 14, 5}, LocaleCase{"L15", 15, 7}),
    [](const testing::TestParamInfo<LocaleCase>& info) { return info.param.name; });

TEST(KVAssetRefLocales, MarksSitInTheirBits)
{
    KVAssetRef asset;
    asset.SetLocale(1, true);
    asset.SetLocale(8, true);
    asset.SetExtraLocale(5, true);
    asset.SetCommonVersion(true);
    // The common version and locale 1 take the two highest bits of the trigger word; locale 8 and
    // extra locale 5 take the highest and lowest bits of the name word's top byte. Stored assets
    // depend on these positions.
    EXPECT_EQ(asset.fTriggersAndLocales, 0xC0000000u);
    EXPECT_EQ(asset.fNameAndLocales, 0x81000000u);
    EXPECT_FALSE(asset.HasOnlyCommonVersion());
    // Numbers just outside the range, 0 and 11 for ordinary locales and 6 for extra ones, are
    // ignored. They must not spill into the bits of the ids or of other marks.
    asset.SetLocale(0, true);
    asset.SetLocale(11, true);
    asset.SetExtraLocale(6, true);
    EXPECT_FALSE(asset.HasLocale(11));
    EXPECT_FALSE(asset.HasExtraLocale(0));
    EXPECT_EQ(asset.fNameAndLocales, 0x81000000u);
    // With the three locale marks cleared, the common version is the one mark left.
    asset.SetLocale(1, false);
    asset.SetLocale(8, false);
    asset.SetExtraLocale(5, false);
    EXPECT_TRUE(asset.HasOnlyCommonVersion());
}

// The five flags add up to F8, and the new asset's kind 6 in the low three bits makes FE. Taking
// away hotspots, 10, and flag 5, 20, leaves CE with the kind untouched.
TEST(KVAssetRefFlags, EachFlagOwnsItsBitAndKeepsTheKind)
{
    KVAssetRef asset;
    asset.SetFlag3(true);
    asset.SetHasHotspots(true);
    asset.SetFlag5(0x20);
    asset.SetFlag6(true);
    asset.SetFlag7(true);
    EXPECT_EQ(asset.fFlags, 0xFE);
    EXPECT_EQ(asset.GetKind(), 6);
    // Flag 5 is set and read as its bit value 0x20, not as true or 1 like the others.
    EXPECT_EQ(asset.GetFlag5(), 0x20);
    asset.SetHasHotspots(false);
    asset.SetFlag5(0);
    EXPECT_EQ(asset.fFlags, 0xCE);
    EXPECT_TRUE(asset.GetFlag3());
    EXPECT_FALSE(asset.HasHotspots());
    EXPECT_TRUE(asset.GetFlag6());
    EXPECT_TRUE(asset.GetFlag7());
}

struct ResourceCase {
    const char* name;
    uint32_t type;
    uint32_t typeRead;  // 77: the caller's value is left alone
    // The asset format found for the resource; 31 is the unknown one.
    uint32_t format;
};

class ResourceTest : public testing::TestWithParam<ResourceCase> {};

TEST_P(ResourceTest, TypeGoesThroughItsResourceKind)
{
    const ResourceCase& c = GetParam();
    KVAssetRef asset;
    // The id is larger than a signed 32-bit number can hold, so it must be written and read as
    // unsigned.
    asset.SetResource(4000000000u, c.type);
    EXPECT_EQ(asset.GetKind(), 0);
    EXPECT_TRUE(asset.IsResource());
    // The type is an output that may stay untouched, so it needs a value that no known kind
    // returns.
    uint32_t type = 77;
    EXPECT_EQ(asset.GetResource(type), 4000000000u);
    EXPECT_EQ(type, c.typeRead);
    EXPECT_EQ(asset.GetResourceFormat(), c.format);
}

// The type read back is a small number of another set, not the code passed in: 7 comes back as 8.
// Three of the types, among them the sound, are accepted but leave the caller's value alone, while
// a type nobody knows is read as 0.
INSTANTIATE_TEST_SUITE_P(Resources, ResourceTest,
                         testing::Values(ResourceCase{"Cursor", 0x63727372u /* crsr */, 1, 6},
                                         ResourceCase{"Icon", 0x6369636Eu /* cicn */, 3, 12},
                                         ResourceCase{"Font", 7, 8, 7},
                                         ResourceCase{"Pattern", 0x00504154u /* PAT */, 77, 31},
                                         ResourceCase{"Picture", 0x50494354u /* PICT */, 2, 13},
                                         ResourceCase{"Sound", 0x00736E64u /* snd */, 77, 31},
                                         ResourceCase{"Text", 0x54455854u /* TEXT */, 6, 26},
                                         ResourceCase{"ColourTable", 0x636C7574u /* clut */, 77, 31},
                                         ResourceCase{"Other", 0x58595A5Au, 0, 31}),
                         [](const testing::TestParamInfo<ResourceCase>& info) { return info.param.name; });

// Builds the two fields by hand with the kind -3. The id after it is still read correctly, so an
// unknown kind spoils only the type and the format.
TEST(KVAssetRefResources, KindOutsideTheTableReadsUnknown)
{
    KVAssetRef asset;
    asset.AppendLongNumber(-3);
    asset.AppendULongNumber(5);
    uint32_t type = 77;
    EXPECT_EQ(asset.GetResource(type), 5u);
    EXPECT_EQ(type, 77u);
    EXPECT_EQ(asset.GetResourceFormat(), 31u);
}

// Each kind's format and media category; a file also by its extension, in
// either case, and by the version the language has.
struct FormatCase {
    const char* name;
    // A plain function pointer, so the lambdas in the cases can't capture anything.
    void (*make)(KVAssetRef&);
    uint32_t format;
    uint32_t category;
    uint32_t formatForLanguage2;
};

class AssetFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(AssetFormatTest, KindDecidesFormatAndCategory)
{
    const FormatCase& c = GetParam();
    KVAssetRef asset;
    c.make(asset);
    EXPECT_EQ(asset.GetFormat(), c.format);
    EXPECT_EQ(asset.GetMediaCategory(), c.category);
    EXPECT_EQ(asset.GetFormatForLanguage(2), c.formatForLanguage2);
}

// For a file, language 2 needs a version of its own: the movie has none and answers 31 there,
// though its own format is 23. Kinds without files give the same format for any language.
INSTANTIATE_TEST_SUITE_P(
    Formats, AssetFormatTest,
    testing::Values(
        FormatCase{"NewAsset", [](KVAssetRef&) {}, 31, 5, 31},
        FormatCase{"Movie", [](KVAssetRef& a) { a.SetFile(SafeString("C:\\film\\Intro.MOV")); }, 23, 1, 31},
        FormatCase{"FrameFileClip", [](KVAssetRef& a) { a.SetFileClip(SafeString("walk.pff"), 1, 2); }, 18, 3, 31},
        FormatCase{"NoExtension", [](KVAssetRef& a) { a.SetFile(SafeString("C:\\README")); }, 31, 5, 31},
        FormatCase{"LanguageVersion",
                   [](KVAssetRef& a) {
                       // Marks language 2 so that the version is kept. Sound and picture then
                       // differ on purpose: the asset's own format is 30 and that of the language
                       // is 14.
                       a.SetLocale(2, true);
                       a.SetFile(SafeString("talk.wav"));
                       a.AddVersion(2, SafeString("talk-fr.jpg"), 0, 0);
                   },
                   30, 0, 14},
        FormatCase{"PictureResource", [](KVAssetRef& a) { a.SetResource(128, 0x50494354u /* PICT */); }, 13, 2, 13},
        FormatCase{"SoundResource", [](KVAssetRef& a) { a.SetResource(9, 0x00736E64u /* snd */); }, 31, 5, 31},
        FormatCase{"Text", [](KVAssetRef& a) { a.SetTextContent(SafeString("hi"), {}, {}); }, 27, 4, 27},
        FormatCase{"ColorRect", [](KVAssetRef& a) { a.SetColorRect({}, {}); }, 5, 2, 5},
        FormatCase{"KindTwo", [](KVAssetRef& a) { a.SetKind(2); }, 31, 5, 31},
        FormatCase{"KindSeven", [](KVAssetRef& a) { a.SetKind(7); }, 31, 5, 31}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// Bytes after the last field of a kind's layout are counted; the written
// layouts have none, and a file's version entries run to the end.
struct TailCase {
    const char* name;
    void (*make)(KVAssetRef&);
    // Counts bytes, not fields, so a field left over includes its length byte.
    uint32_t after;
};

class DescriptorTailTest : public testing::TestWithParam<TailCase> {};

// The count matters for telling a descriptor that is longer than its layout from one that fits.
TEST_P(DescriptorTailTest, CountsWhatFollowsTheLastField)
{
    KVAssetRef asset;
    GetParam().make(asset);
    EXPECT_EQ(asset.BytesAfterLastField(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DescriptorTailTest,
    testing::Values(
        TailCase{"Text", [](KVAssetRef& a) { a.SetTextContent(SafeString("Forgive me"), {}, {0, 0, 280, 14}); }, 0},
        TailCase{"TextWithANumberMore",
                 [](KVAssetRef& a) {
                     // The number 14 is stored as 02 31 34, which makes the three bytes expected.
                     a.SetTextContent(SafeString("Forgive me"), {}, {0, 0, 0, 280});
                     a.AppendULongNumber(14);
                 },
                 3},
        TailCase{"TextWithAByteMore",
                 [](KVAssetRef& a) {
                     a.SetTextContent(SafeString("hi"), {}, {});
                     a.AppendByte(7);
                 },
                 1},
        TailCase{"TextCutShort",
                 [](KVAssetRef& a) {
                     // The count promises 12 bytes and only 5 are there. The text is cut at the
                     // end, the fields after it are missing, and nothing remains to be counted.
                     a.SetKind(4);
                     SetDescriptor(a, Token("12") + "short");
                 },
                 0},
        TailCase{"ColorRectWithATokenMore",
                 [](KVAssetRef& a) {
                     // Two letters and a length byte give 3.
                     a.SetColorRect({}, {});
                     a.AppendToken(SafeString("xy"));
                 },
                 3},
        TailCase{"ResourceWithANumberMore",
                 [](KVAssetRef& a) {
                     a.SetResource(128, 0x50494354u /* PICT */);
                     a.AppendULongNumber(7);
                 },
                 2},
        TailCase{"FileWithVersions",
                 [](KVAssetRef& a) {
                     // The version's fields come after the file's but belong to the layout, so
                     // they are not left over.
                     a.SetLocale(2, true);
                     a.SetFile(SafeString("talk.wav"));
                     a.AddVersion(2, SafeString("talk-fr.wav"), 0, 0);
                 },
                 0},
        TailCase{"KindSeven",
                 [](KVAssetRef& a) {
                     // Kind 7 has no known layout and thus no last field to count from, so the
                     // answer is 0 in spite of the token.
                     a.SetKind(7);
                     a.AppendToken(SafeString("anything"));
                 },
                 0}),
    [](const testing::TestParamInfo<TailCase>& info) { return info.param.name; });

TEST(AssetFormatTables, ExtensionsAndNames)
{
    struct Case {
        const char* extension;
        uint32_t format;
    };
    // Leading dots and letter case don't matter, but the rest must match a whole extension: "MO"
    // is not taken for a movie. An empty text and a lone dot are unknown.
    for (const Case c : {Case{".mov", 23}, Case{"..Jpg", 14}, Case{"PICT", 19}, Case{"hot", 9}, Case{"uni", 29},
                         Case{"mp3", 31}, Case{"", 31}, Case{".", 31}, Case{"MO", 31}}) {
        EXPECT_EQ(AssetFormat::FromExtension(std::string_view(c.extension)), c.format) << c.extension;
    }
    // The dot in the folder name must not count; only the last part of the path decides.
    EXPECT_EQ(AssetFormat::FromPath(SafeString("C:\\a.b\\c.Wav")), 30u);
    EXPECT_STREQ(AssetFormatName(5), "Color/Rect");
    EXPECT_STREQ(AssetFormatName(31), "Unknown");
    // One past the last format gives an empty name, which differs from the "Unknown" that format
    // 31 itself is called.
    EXPECT_STREQ(AssetFormatName(32), "");
    EXPECT_STREQ(AssetCategoryName(3), "Animation");
    EXPECT_STREQ(AssetCategoryName(6), "");
    EXPECT_EQ(AssetFormat::CategoryOf(2), 1u);
    // A format far outside the table falls back on category 5, the one unknown formats have, so
    // callers needn't check the range first.
    EXPECT_EQ(AssetFormat::CategoryOf(200), 5u);
}

}  // namespace
