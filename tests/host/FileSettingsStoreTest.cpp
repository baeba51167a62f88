/*
 * Checks a store of registry-like keys and typed values under two roots, first as a tree in memory
 * and then through the text file that holds it. A store reads its file when it is constructed, and
 * a change outside a set rewrites the whole text through a sibling temporary file and a rename. So
 * the file tests change one store and then build a second one on the same path, which can know
 * only what reached the disk. Loading has separate outcomes that the later suites pin down: a
 * malformed file is moved aside whole, a value whose bytes do not fit its type is dropped alone,
 * and a path that is not a regular file is left as it is. Failed writes return false but keep the
 * change in memory for a later write.
 */
#include "host/FileSettingsStore.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/FileCalls.h"
#include "host/TextEncoding.h"
#include "tests/TempFolder.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;
constexpr SettingsRoot kUser = SettingsRoot::CurrentUser;
constexpr SettingsRoot kMachine = SettingsRoot::LocalMachine;

// Reads in binary so that carriage returns, NULs and high bytes compare exactly. A file that
// cannot be opened gives an empty string, the same as an empty file, so tests that care about the
// difference ask fs::exists.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed by the end
// of the statement and a store built on the next line sees the whole text. Parent folders are not
// made and a failure is not reported, so the folder must already exist.
void WriteFile(const fs::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Builds the expected list in the order given, because the tests compare order as well as content.
// The names come in as C strings and would end at an inner NUL, so the round-trip test builds its
// vectors from std::string instead.
std::vector<std::string> Names(std::initializer_list<const char*> names) {
    return {names.begin(), names.end()};
}

// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so the names are sorted to make a comparison with a
    // fixed list hold on any file system.
    std::sort(names.begin(), names.end());
    return names;
}

// Takes the bytes as they are, with no NUL added and no length checked, so it can build values
// that do not fit their type. A plain literal passed here ends at its first NUL; bytes that
// contain one need a string_view with an explicit length.
SettingsValue Raw(SettingsValueType type, std::string_view bytes) {
    return {type, {bytes.begin(), bytes.end()}};
}

// Fixes the byte layouts that the other tests rely on. A number is four bytes, lowest first:
// 0x01020304 becomes 04 03 02 01. A text carries its closing NUL in the data, so "ab" is three
// bytes and the empty text is one, while binary data gets nothing added and may have no bytes at
// all.
TEST(FileSettingsStoreValueTest, HelpersBuildTheRegistryLayouts) {
    EXPECT_EQ(SettingsValue::Number(0x01020304), Raw(SettingsValueType::Number, "\x04\x03\x02\x01"));
    EXPECT_EQ(SettingsValue::Text("ab"), Raw(SettingsValueType::Text, std::string_view("ab\0", 3)));
    EXPECT_EQ(SettingsValue::Text(""), Raw(SettingsValueType::Text, std::string_view("\0", 1)));
    EXPECT_EQ(SettingsValue::Bytes("\xFF\x00", 2),
              Raw(SettingsValueType::Binary, std::string_view("\xFF\x00", 2)));
    EXPECT_EQ(SettingsValue::Bytes(nullptr, 0), Raw(SettingsValueType::Binary, ""));
}

// The store is built without a path, so these tests see the rules of the key tree alone, with no
// file involved. Each test gets a new fixture object and with it an empty store.
class FileSettingsStoreKeyTest : public testing::Test {
protected:
    FileSettingsStore store_;
};

TEST_F(FileSettingsStoreKeyTest, NamesMatchWithoutAsciiCaseAndKeepTheirFirstSpelling) {
    ASSERT_TRUE(store_.CreateKey(kUser, "Software\\Vantrell"));
    EXPECT_TRUE(store_.KeyExists(kUser, "SOFTWARE\\vantrell"));
    // The first two components match the existing key in other letters, so only the last one is
    // created. If the match were exact, the root would list a second "software" beside "Software".
    ASSERT_TRUE(store_.CreateKey(kUser, "software\\VANTRELL\\Kestro"));
    EXPECT_EQ(store_.SubKeys(kUser, ""), Names({"Software"}));
    EXPECT_EQ(store_.SubKeys(kUser, "software"), Names({"Vantrell"}));

    ASSERT_TRUE(store_.SetValue(kUser, "Software", "Volume", SettingsValue::Number(1)));
    // Setting under another spelling replaces the data but not the name: one value remains, still
    // listed as "Volume", and it now holds 2.
    ASSERT_TRUE(store_.SetValue(kUser, "SOFTWARE", "VOLUME", SettingsValue::Number(2)));
    EXPECT_EQ(store_.ValueNames(kUser, "Software"), Names({"Volume"}));
    EXPECT_EQ(store_.QueryValue(kUser, "software", "volume"), SettingsValue::Number(2));

    // Only ASCII letters fold: E-acute in either case are different names.
    ASSERT_TRUE(store_.CreateKey(kUser, "\xC9"));
    EXPECT_FALSE(store_.KeyExists(kUser, "\xE9"));
}

TEST_F(FileSettingsStoreKeyTest, PathsIgnoreEmptyComponentsButDotsAreNames) {
    // Split at backslashes this is an empty part, A, an empty part, B and an empty part; with the
    // empty ones skipped it is the same path as A\B. The file parser is stricter and refuses an
    // empty name in a section header.
    ASSERT_TRUE(store_.CreateKey(kUser, "\\A\\\\B\\"));
    EXPECT_TRUE(store_.KeyExists(kUser, "A\\B"));
    EXPECT_EQ(store_.SubKeys(kUser, ""), Names({"A"}));

    // Creates a key named ".." under A and a key named "." inside that. Nothing climbs to a
    // parent, so a caller cannot use dots to reach a key outside the path it names.
    ASSERT_TRUE(store_.CreateKey(kUser, "A\\..\\."));
    EXPECT_EQ(store_.SubKeys(kUser, "A"), Names({"B", ".."}));
    EXPECT_EQ(store_.SubKeys(kUser, "A\\.."), Names({"."}));
    EXPECT_FALSE(store_.KeyExists(kUser, "B"));
}

TEST_F(FileSettingsStoreKeyTest, TheRootAlwaysExistsAndHoldsValuesButCannotBeDeleted) {
    EXPECT_TRUE(store_.KeyExists(kUser, ""));
    EXPECT_TRUE(store_.KeyExists(kUser, "\\"));
    // The empty path is the root itself and the empty value name is an ordinary name, so a value
    // can sit on the root with no key created first.
    ASSERT_TRUE(store_.SetValue(kUser, "", "", SettingsValue::Text("default")));
    EXPECT_EQ(store_.QueryValue(kUser, "\\", ""), SettingsValue::Text("default"));
    EXPECT_FALSE(store_.DeleteKey(kUser, ""));
}

TEST_F(FileSettingsStoreKeyTest, DeleteKeyRemovesOnlyLeavesWithTheirValues) {
    ASSERT_TRUE(store_.CreateKey(kUser, "A\\B"));
    ASSERT_TRUE(store_.SetValue(kUser, "A\\B", "x", SettingsValue::Number(7)));
    EXPECT_FALSE(store_.DeleteKey(kUser, "A"));  // has a subkey
    EXPECT_FALSE(store_.DeleteKey(kUser, "A\\Missing"));
    // A missing parent and a missing leaf both answer false, and neither lookup creates anything
    // on the way.
    EXPECT_FALSE(store_.DeleteKey(kUser, "Missing\\B"));
    EXPECT_TRUE(store_.DeleteKey(kUser, "a\\b"));
    EXPECT_FALSE(store_.KeyExists(kUser, "A\\B"));

    // Making the key again under the same name shows that its value went with it. Had the delete
    // only hidden the key, "x" would come back here with the 7.
    ASSERT_TRUE(store_.CreateKey(kUser, "A\\B"));
    EXPECT_TRUE(store_.ValueNames(kUser, "A\\B").empty());
    EXPECT_FALSE(store_.QueryValue(kUser, "A\\B", "x").has_value());
    EXPECT_TRUE(store_.DeleteKey(kUser, "A\\B"));
    // A was refused while it had a subkey; with B gone it is a leaf and can go too. A tree must
    // therefore be deleted from its leaves upwards.
    EXPECT_TRUE(store_.DeleteKey(kUser, "A"));
    EXPECT_TRUE(store_.SubKeys(kUser, "").empty());
}

// CreateKey makes the missing keys along its path, but SetValue does not, and a refused set leaves
// no key behind. Reads of a missing key give an empty list or no value, so a caller must ask
// KeyExists to tell a missing key from an empty one.
TEST_F(FileSettingsStoreKeyTest, ValuesNeedAnExistingKey) {
    EXPECT_FALSE(store_.SetValue(kUser, "Missing", "x", SettingsValue::Number(1)));
    EXPECT_FALSE(store_.KeyExists(kUser, "Missing"));
    EXPECT_FALSE(store_.QueryValue(kUser, "Missing", "x").has_value());
    EXPECT_FALSE(store_.DeleteValue(kUser, "Missing", "x"));
    EXPECT_TRUE(store_.ValueNames(kUser, "Missing").empty());
    EXPECT_TRUE(store_.SubKeys(kUser, "Missing").empty());
}

// The file could not give these back as they were, so they are not taken.
TEST_F(FileSettingsStoreKeyTest, SetValueRefusesBytesThatDoNotFitTheType) {
    ASSERT_TRUE(store_.CreateKey(kUser, "K"));
    ASSERT_TRUE(store_.SetValue(kUser, "K", "v", SettingsValue::Text("old")));
    // A number must be exactly four bytes, so three, five and none are refused. A text must end
    // with a NUL, so "abc", no bytes at all, and a NUL followed by 'a' are refused.
    for (const SettingsValue& value :
         {Raw(SettingsValueType::Number, "\x01\x02\x03"), Raw(SettingsValueType::Number, "\x01\x02\x03\x04\x05"),
          Raw(SettingsValueType::Number, ""), Raw(SettingsValueType::Text, "abc"),
          Raw(SettingsValueType::Text, ""), Raw(SettingsValueType::Text, std::string_view("\0a", 2))}) {
        // Prints the bytes of the current value when a check fails, as the loop would otherwise
        // not show which of the six it was.
        SCOPED_TRACE(testing::PrintToString(value.data));
        EXPECT_FALSE(store_.SetValue(kUser, "K", "v", value));
        // The same bytes are tried under a new name as well, because a refusal that came after
        // adding the name would leave an empty "new" value. The list checked after the loop would
        // show it.
        EXPECT_FALSE(store_.SetValue(kUser, "K", "new", value));
    }
    EXPECT_EQ(store_.ValueNames(kUser, "K"), Names({"v"}));
    EXPECT_EQ(store_.QueryValue(kUser, "K", "v"), SettingsValue::Text("old"));
}

TEST_F(FileSettingsStoreKeyTest, DeleteValueRemovesOnlyThatValue) {
    ASSERT_TRUE(store_.CreateKey(kUser, "K"));
    ASSERT_TRUE(store_.SetValue(kUser, "K", "a", SettingsValue::Number(1)));
    ASSERT_TRUE(store_.SetValue(kUser, "K", "b", SettingsValue::Number(2)));
    // Deleting folds case like every lookup here, so "A" removes "a". The second delete finds
    // nothing and answers false, and "b" is untouched.
    EXPECT_TRUE(store_.DeleteValue(kUser, "K", "A"));
    EXPECT_FALSE(store_.QueryValue(kUser, "K", "a").has_value());
    EXPECT_FALSE(store_.DeleteValue(kUser, "K", "a"));
    EXPECT_EQ(store_.ValueNames(kUser, "K"), Names({"b"}));
}

TEST_F(FileSettingsStoreKeyTest, ListsFollowCreationOrder) {
    for (const char* name : {"b", "a", "c"}) {
        // The first pass creates K as the parent of K\b, which is why the SetValue on K below
        // succeeds without a CreateKey of its own.
        ASSERT_TRUE(store_.CreateKey(kUser, std::string("K\\") + name));
        ASSERT_TRUE(store_.SetValue(kUser, "K", name, SettingsValue::Number(0)));
    }
    // Deleting and creating again moves a name to the end. The keys go from b, a, c to b, c and
    // then b, c, a; the values, where b is the one replaced, end as a, c, b. Overwriting an
    // existing value does not move it.
    ASSERT_TRUE(store_.DeleteKey(kUser, "K\\a"));
    ASSERT_TRUE(store_.CreateKey(kUser, "K\\a"));
    ASSERT_TRUE(store_.DeleteValue(kUser, "K", "b"));
    ASSERT_TRUE(store_.SetValue(kUser, "K", "b", SettingsValue::Number(0)));
    EXPECT_EQ(store_.SubKeys(kUser, "K"), Names({"b", "c", "a"}));
    EXPECT_EQ(store_.ValueNames(kUser, "K"), Names({"a", "c", "b"}));
}

TEST_F(FileSettingsStoreKeyTest, TheTwoRootsAreIndependent) {
    ASSERT_TRUE(store_.CreateKey(kUser, "Software\\Kestro"));
    EXPECT_FALSE(store_.KeyExists(kMachine, "Software"));
    // The same path is made under both roots, so the values 1 and 2 below would overwrite each
    // other if the roots shared a tree, and the delete would take both keys.
    ASSERT_TRUE(store_.CreateKey(kMachine, "Software\\Kestro"));
    ASSERT_TRUE(store_.SetValue(kUser, "Software\\Kestro", "v", SettingsValue::Number(1)));
    ASSERT_TRUE(store_.SetValue(kMachine, "Software\\Kestro", "v", SettingsValue::Number(2)));
    EXPECT_EQ(store_.QueryValue(kUser, "Software\\Kestro", "v"), SettingsValue::Number(1));
    EXPECT_EQ(store_.QueryValue(kMachine, "Software\\Kestro", "v"), SettingsValue::Number(2));
    ASSERT_TRUE(store_.DeleteKey(kMachine, "Software\\Kestro"));
    EXPECT_TRUE(store_.KeyExists(kUser, "Software\\Kestro"));
}

// The path is 512 components long, each named k, with the leading backslash adding none. One more
// component is refused. The parser has the same bound, which the TooDeep case passes with 513, so
// a tree built through the API can be loaded again.
TEST_F(FileSettingsStoreKeyTest, KeysNestAtMost512Deep) {
    std::string path;
    for (int i = 0; i < 512; ++i) path += "\\k";
    EXPECT_TRUE(store_.CreateKey(kUser, path));
    EXPECT_FALSE(store_.CreateKey(kUser, path + "\\k"));
}

// Every kind of name and byte must come back exactly from a freshly loaded file.
struct RoundTripCase {
    // Becomes part of the test's name, so it must be unique in its suite and made of letters,
    // digits and underscores.
    const char* name;
    SettingsRoot root;
    // Written without leading, trailing or doubled backslashes, because the test cuts it at the
    // last backslash to get the parent and the key's own name.
    std::string keyPath;
    std::string valueName;
    SettingsValue value;
};

// Gives the bytes 0 to 255 in order. The counter is an int because a byte-sized one would wrap to
// 0 before it reached 256. The string starts with a NUL, so it must be passed on as a std::string
// and not through c_str().
std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

class FileSettingsStoreRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(FileSettingsStoreRoundTripTest, AFreshStoreReadsBackTheSameNamesAndBytes) {
    const RoundTripCase& c = GetParam();
    TempFolder temp{"settings"};
    const fs::path file = temp.Path() / "settings.ini";
    {
        // The writing store lives in a scope of its own and is gone before the file is read, so
        // nothing below can come from its memory.
        FileSettingsStore store(file);
        ASSERT_TRUE(store.CreateKey(c.root, c.keyPath));
        ASSERT_TRUE(store.SetValue(c.root, c.keyPath, c.valueName, c.value));
    }
    // The file stays valid UTF-8 text without stray control characters.
    std::string text = ReadFile(file);
    EXPECT_EQ(Windows1252ToUtf8(Utf8ToWindows1252(text)), text);
    // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
    // comparison. A newline is the one control character let through, so a tab or carriage return
    // inside a name has to reach the file in escaped form.
    for (char ch : text) EXPECT_TRUE(ch == '\n' || static_cast<uint8_t>(ch) >= 0x20) << int(ch);

    FileSettingsStore reloaded(file);
    EXPECT_EQ(reloaded.LoadWarning(), "");
    EXPECT_EQ(reloaded.QueryValue(c.root, c.keyPath, c.valueName), c.value);
    // QueryValue finds a name in any letter case, so it cannot show that the spelling survived.
    // Listing the names compares them byte for byte, and also shows that no extra value appeared.
    EXPECT_EQ(reloaded.ValueNames(c.root, c.keyPath), std::vector<std::string>{c.valueName});
    std::string parent;
    size_t cut = c.keyPath.rfind('\\');
    if (cut != std::string::npos) parent = c.keyPath.substr(0, cut);
    if (!c.keyPath.empty()) {
        // For "Software\Vantrell" the parent is "Software" and the name "Vantrell". For "K" there
        // is no backslash: cut is npos, cut + 1 wraps to 0, and substr gives the whole name with
        // the root as parent. The empty path is skipped, since the root is in no list.
        EXPECT_EQ(reloaded.SubKeys(c.root, parent), std::vector<std::string>{c.keyPath.substr(cut + 1)});
    }
}

// Holds the characters the file's own syntax uses, such as quotes, brackets, percent, equals and
// semicolon, and ends in a space so that a reader that trims would be caught.
const std::string kAwkward = "a\"b%c\\d[e]f;g=h #' ";

// Cases with a NUL inside give an explicit length, as a plain literal would stop there: "A\x",
// NUL, "y" is five bytes. The case with type 7 covers a type that has no helper here, whose bytes
// must come back without being checked as a text or a number. The dot case makes sure that "." and
// ".." are stored as names and not resolved on loading.
INSTANTIATE_TEST_SUITE_P(
    FileSettingsStore, FileSettingsStoreRoundTripTest,
    testing::Values(
        RoundTripCase{"Number", kUser, "Software\\Vantrell", "Volume", SettingsValue::Number(75)},
        RoundTripCase{"NumberAllOnes", kUser, "K", "n", SettingsValue::Number(0xFFFFFFFF)},
        RoundTripCase{"Text", kUser, "K", "Name", SettingsValue::Text("Vantrell Kestro")},
        RoundTripCase{"TextEmpty", kUser, "K", "t", SettingsValue::Text("")},
        RoundTripCase{"TextAwkwardPunctuation", kUser, "K", "t", SettingsValue::Text(kAwkward)},
        RoundTripCase{"TextAllBytes", kUser, "K", "t", SettingsValue::Text(AllBytes())},
        RoundTripCase{"TextInnerNul", kUser, "K", "t",
                      Raw(SettingsValueType::Text, std::string_view("ab\0cd\0", 6))},
        RoundTripCase{"BinaryEmpty", kUser, "K", "b", SettingsValue::Bytes(nullptr, 0)},
        RoundTripCase{"BinaryAllBytes", kUser, "K", "b", Raw(SettingsValueType::Binary, AllBytes())},
        RoundTripCase{"OtherType", kUser, "K", "m",
                      Raw(static_cast<SettingsValueType>(7), std::string_view("a\0b\0\0", 5))},
        RoundTripCase{"DefaultValue", kUser, "K", "", SettingsValue::Number(1)},
        RoundTripCase{"ValueOnTheRoot", kMachine, "", "v", SettingsValue::Number(2)},
        RoundTripCase{"AwkwardValueName", kUser, "K", kAwkward, SettingsValue::Number(3)},
        RoundTripCase{"ValueNameAllBytes", kUser, "K", AllBytes(), SettingsValue::Number(4)},
        RoundTripCase{"AwkwardKeyName", kMachine, "Software\\a\"b%c[d]e;=f #' ", "v",
                      SettingsValue::Number(5)},
        RoundTripCase{"KeyNameControlAndHighBytes", kUser,
                      std::string("A\\\x01\t\r\n\x7F\x81\x80\xE9\xFF", 11), "v", SettingsValue::Number(6)},
        RoundTripCase{"KeyNameWithNul", kUser, std::string("A\\x\0y", 5), "v", SettingsValue::Number(7)},
        RoundTripCase{"DotKeyNames", kUser, "..\\.", "v", SettingsValue::Number(8)}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

class FileSettingsStoreFileTest : public testing::Test {
protected:
    fs::path File() const { return temp_.Path() / "settings.ini"; }
    // The name the store gives its temporary file, as the recorded calls below confirm. Several
    // tests put a folder, link or FIFO here to block the write; if the store chose another name,
    // they would no longer block anything.
    fs::path Temp() const { return temp_.Path() / "settings.ini.tmp"; }
    // A folder of its own for each test, since a new fixture is made each time. Tests that list
    // the folder rely on it holding nothing but what they and the store put there.
    TempFolder temp_{"settings"};
};

TEST_F(FileSettingsStoreFileTest, TheWholeTreePersistsInOrderWithEmptyKeys) {
    {
        FileSettingsStore store(File());
        // One call makes four nested keys, of which the last has neither values nor subkeys. A
        // file that recorded only values would lose it, along with "Empty" and "Only".
        ASSERT_TRUE(store.CreateKey(kUser, "Software\\Zeta\\Deep\\Empty"));
        ASSERT_TRUE(store.CreateKey(kUser, "Software\\Alpha"));
        ASSERT_TRUE(store.CreateKey(kUser, "Empty"));
        ASSERT_TRUE(store.CreateKey(kMachine, "Only"));
        // The names are out of alphabetical order on purpose, so sorting anywhere on the way to
        // the file or back would show.
        for (const char* name : {"z", "a", "m"}) {
            ASSERT_TRUE(store.SetValue(kUser, "Software\\Zeta", name, SettingsValue::Text(name)));
        }
    }
    FileSettingsStore store(File());
    EXPECT_EQ(store.SubKeys(kUser, ""), Names({"Software", "Empty"}));
    EXPECT_EQ(store.SubKeys(kUser, "Software"), Names({"Zeta", "Alpha"}));
    EXPECT_TRUE(store.KeyExists(kUser, "Software\\Zeta\\Deep\\Empty"));
    EXPECT_EQ(store.SubKeys(kMachine, ""), Names({"Only"}));
    EXPECT_EQ(store.ValueNames(kUser, "Software\\Zeta"), Names({"z", "a", "m"}));
    EXPECT_EQ(store.QueryValue(kUser, "Software\\Zeta", "a"), SettingsValue::Text("a"));
}

TEST_F(FileSettingsStoreFileTest, TheFileIsReadableText) {
    FileSettingsStore store(File());
    ASSERT_TRUE(store.CreateKey(kUser, "Software\\Vantrell"));
    ASSERT_TRUE(store.SetValue(kUser, "Software\\Vantrell", "Volume", SettingsValue::Number(75)));
    ASSERT_TRUE(
        store.SetValue(kUser, "Software\\Vantrell", "Name", SettingsValue::Text("Caf\xE9 \"C:\\x\"")));
    ASSERT_TRUE(store.SetValue(kUser, "Software\\Vantrell", "Blob", SettingsValue::Bytes("\x01\xFF", 2)));
    // Shows the escaping side by side: the quote becomes %22, since a bare one would end the text,
    // while the backslash stays as it is. The byte E9 is written as the UTF-8 pair C3 A9. Only
    // this section is searched for, so the test does not fix what surrounds it.
    EXPECT_NE(ReadFile(File()).find("[HKEY_CURRENT_USER\\Software\\Vantrell]\n"
                                    "\"Volume\"=number:75\n"
                                    "\"Name\"=text:\"Caf\xC3\xA9 %22C:\\x%22\"\n"
                                    "\"Blob\"=hex:01,FF\n"),
              std::string::npos)
        << ReadFile(File());
    EXPECT_EQ(store.ToText(), ReadFile(File()));
}

TEST_F(FileSettingsStoreFileTest, AcceptsHandEditedText) {
    // Mixes what an editor or a person may leave: both kinds of line end, a comment, a blank line,
    // a root in small letters and hex digits in either case. The Game section is opened a second
    // time as "game" after its subkey, and its value must join the first one.
    WriteFile(File(),
              "; my settings\r\n"
              "\r\n"
              "[hkey_local_machine\\Game]\r\n"
              "\"Hex\"=hex:0a,Bc\r\n"
              "\"List\"=hex(7):61,00,00\n"
              "\"HexNumber\"=hex(4):2a,00,00,00\n"
              "\"HexText\"=hex(1):41,00\n"
              "\"Quoted\"=text:\"%5b%5D \xE2\x82\xAC\"\n"
              "[HKEY_LOCAL_MACHINE\\Game\\Sub]\n"
              "[HKEY_LOCAL_MACHINE\\game]\n"
              "\"More\"=number:007\n");
    FileSettingsStore store(File());
    EXPECT_EQ(store.LoadWarning(), "");
    EXPECT_EQ(store.QueryValue(kMachine, "Game", "Hex"), SettingsValue::Bytes("\x0A\xBC", 2));
    EXPECT_EQ(store.QueryValue(kMachine, "Game", "List"),
              Raw(static_cast<SettingsValueType>(7), std::string_view("a\0\0", 3)));
    // The euro sign is three bytes in the file, E2 82 AC, but the single byte 80 in the store,
    // whose strings are Windows-1252. The escapes %5b and %5D are the two brackets, with either
    // case of hex digit.
    EXPECT_EQ(store.QueryValue(kMachine, "Game", "Quoted"), SettingsValue::Text("[] \x80"));
    EXPECT_EQ(store.QueryValue(kMachine, "Game", "More"), SettingsValue::Number(7));
    // Type 4 in hex form is the same type as number: the bytes 2a 00 00 00, lowest first, are 42.
    // In the same way hex(1) with 41 00 is the text "A".
    EXPECT_EQ(store.QueryValue(kMachine, "Game", "HexNumber"), SettingsValue::Number(42));
    EXPECT_EQ(store.QueryValue(kMachine, "Game", "HexText"), SettingsValue::Text("A"));
    EXPECT_EQ(store.SubKeys(kMachine, ""), Names({"Game"}));
    EXPECT_EQ(store.SubKeys(kMachine, "Game"), Names({"Sub"}));
}

TEST_F(FileSettingsStoreFileTest, AMissingFileGivesAnEmptyStoreAndIsWrittenOnlyOnChange) {
    // Neither "new" nor "folders" exists. A missing file is no damage and gives no warning, and
    // the first write has to make both folders.
    const fs::path file = temp_.Path() / "new" / "folders" / "settings.ini";
    FileSettingsStore store(file);
    EXPECT_EQ(store.LoadWarning(), "");
    EXPECT_TRUE(store.SubKeys(kUser, "").empty());
    // A delete that is refused changes nothing, so it must not bring the file into being either.
    EXPECT_FALSE(store.DeleteKey(kUser, "Missing"));
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(store.CreateKey(kUser, "K"));
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(FileSettingsStoreFileTest, ReplacingLeavesNoTemporaryFile) {
    // An ordinary file left at the temporary path must not stop later writes; it is replaced by
    // the first one and gone after its rename.
    WriteFile(Temp(), "left over from a crash");
    FileSettingsStore store(File());
    ASSERT_TRUE(store.CreateKey(kUser, "K"));
    ASSERT_TRUE(store.SetValue(kUser, "K", "v", SettingsValue::Number(1)));
    ASSERT_TRUE(store.DeleteValue(kUser, "K", "v"));
    EXPECT_FALSE(fs::exists(Temp()));
    // A nameless store is built for each question, so both answers come from the file and not from
    // the store that made the changes.
    EXPECT_TRUE(FileSettingsStore(File()).ValueNames(kUser, "K").empty());
    EXPECT_TRUE(FileSettingsStore(File()).KeyExists(kUser, "K"));
}

// A write that fails keeps the old file; the change stays in memory and is
// saved by the next write that works.
TEST_F(FileSettingsStoreFileTest, AFailedWriteKeepsTheOldFile) {
    FileSettingsStore store(File());
    ASSERT_TRUE(store.CreateKey(kUser, "K"));
    ASSERT_TRUE(store.SetValue(kUser, "K", "v", SettingsValue::Number(1)));
    const std::string before = ReadFile(File());

    fs::create_directory(Temp());  // the temporary file cannot be made
    // The three changes answer false because none could be saved, yet all of them are made in
    // memory. False from a change therefore does not by itself mean that the tree is as it was.
    EXPECT_FALSE(store.SetValue(kUser, "K", "v", SettingsValue::Number(2)));
    EXPECT_FALSE(store.CreateKey(kUser, "K\\New"));
    EXPECT_FALSE(store.DeleteValue(kUser, "K", "v"));
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_TRUE(fs::is_directory(Temp()));
    EXPECT_TRUE(store.KeyExists(kUser, "K\\New"));

    fs::remove(Temp());
    // One working write carries everything that was held back: K\New is there, and v is gone
    // because its delete failed only on disk. That leaves w as the only value.
    ASSERT_TRUE(store.SetValue(kUser, "K", "w", SettingsValue::Number(3)));
    FileSettingsStore reloaded(File());
    EXPECT_TRUE(reloaded.KeyExists(kUser, "K\\New"));
    EXPECT_EQ(reloaded.ValueNames(kUser, "K"), Names({"w"}));
}

// The changes of one set are written together, once, when the outermost set
// ends: one write of the text, one sync of it, the rename, the folder's
// sync. A value set as it stands is no change and writes nothing.
TEST_F(FileSettingsStoreFileTest, ASetOfChangesIsWrittenOnceWhenItEnds) {
    FileSettingsStore store(File());
    ASSERT_TRUE(store.CreateKey(kUser, "K"));
    RecordingFileCalls calls;
    // Set after the CreateKey above, so that call's write is not in the log. The store keeps a
    // bare pointer to calls, which is declared later and so destroyed first; the test takes the
    // pointer back at its end.
    store.UseFileCalls(&calls);
    store.BeginChanges();
    // Sets nest, and two begins need two ends. The first EndChanges answers true though nothing
    // has been written; only the second one, which closes the outermost set, touches the file.
    store.BeginChanges();
    // Inside a set, true says that the change was made in memory. Whether it was saved is known
    // only from the EndChanges that closes the outermost set.
    ASSERT_TRUE(store.CreateKey(kUser, "K\\Sub"));
    for (uint32_t i = 0; i < 30; ++i) ASSERT_TRUE(store.SetValue(kUser, "K", "v" + std::to_string(i), SettingsValue::Number(i)));
    EXPECT_TRUE(store.EndChanges());
    EXPECT_TRUE(calls.Log().empty()) << "written before the outermost set ended";
    EXPECT_TRUE(store.EndChanges());
    // The store is expected to log the temporary file and the folder under their resolved paths,
    // so the folder is made canonical here in case the test folder is reached through a link. The
    // rename is expected under the path the store was given.
    const std::string folder = fs::canonical(temp_.Path()).string();
    std::vector<std::string> seen;
    for (const RecordingFileCalls::Call& call : calls.Log()) seen.push_back(call.what + " " + call.path);
    // The order is what protects the settings. The text is synced before the rename, so after a
    // crash the name cannot lead to a file whose content never reached the disk. The folder is
    // synced last, because the rename itself is an entry in the folder.
    EXPECT_EQ(seen, (std::vector<std::string>{"write " + folder + "/settings.ini.tmp", "sync " + folder + "/settings.ini.tmp",
                                              "rename " + File().string(), "sync " + folder}));
    FileSettingsStore reloaded(File());
    EXPECT_EQ(reloaded.QueryValue(kUser, "K", "v29"), SettingsValue::Number(29));
    EXPECT_TRUE(reloaded.KeyExists(kUser, "K\\Sub"));

    // The check below expects an empty log although four calls were recorded above, so the test
    // counts on Plan starting the log afresh.
    calls.Plan(RecordingFileCalls::Fault::None, 0);
    store.BeginChanges();
    // The loop gave v3 the value 3, so this sets what is already there, as creating K\Sub again
    // does. Both answer true, because the store holds what was asked for. The v4 line checks the
    // same outside a set, where a real change would be written at once.
    EXPECT_TRUE(store.SetValue(kUser, "K", "v3", SettingsValue::Number(3)));
    EXPECT_TRUE(store.CreateKey(kUser, "K\\Sub"));
    EXPECT_TRUE(store.EndChanges());
    EXPECT_TRUE(store.SetValue(kUser, "K", "v4", SettingsValue::Number(4)));
    EXPECT_TRUE(calls.Log().empty()) << "unchanged values were written";
    store.UseFileCalls(nullptr);
}

// A set whose write fails is answered false and said on stderr with the
// cause; the file keeps what it held, and the next set writes both.
TEST_F(FileSettingsStoreFileTest, ASetThatCannotBeWrittenIsSaidAndWrittenWithTheNext) {
    FileSettingsStore store(File());
    ASSERT_TRUE(store.CreateKey(kUser, "K"));
    const std::string before = ReadFile(File());
    RecordingFileCalls calls;
    store.UseFileCalls(&calls);
    calls.Plan(RecordingFileCalls::Fault::IoError, 1);
    store.BeginChanges();
    // Answers true although the save will fail, because the write is not tried before the set
    // ends.
    ASSERT_TRUE(store.SetValue(kUser, "K", "a", SettingsValue::Number(1)));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.EndChanges());
    const std::string told = testing::internal::GetCapturedStderr();
    // Compared whole, so the path, the system's text for the error and the line end are all fixed,
    // and a second line for the same failure would fail the test.
    EXPECT_EQ(told, "kestro: the settings could not be saved to " + File().string() +
                        " (Input/output error); the changes last until the game ends\n");
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_FALSE(fs::exists(Temp()));
    // This set holds no change of its own. The store must remember that its memory is ahead of the
    // file and write at the end all the same, and the recorded fault no longer stands in the way.
    store.BeginChanges();
    EXPECT_TRUE(store.EndChanges()) << "the set left unsaved is written with the next";
    EXPECT_EQ(FileSettingsStore(File()).QueryValue(kUser, "K", "a"), SettingsValue::Number(1));
    store.UseFileCalls(nullptr);
}

// The game never writes a file the store would not read back: text of more
// than 64 KB is refused and the file keeps what it held.
TEST_F(FileSettingsStoreFileTest, TextOfMoreThanSixtyFourKilobytesIsNeverWritten) {
    FileSettingsStore store(File());
    ASSERT_TRUE(store.CreateKey(kUser, "K"));
    ASSERT_TRUE(store.SetValue(kUser, "K", "small", SettingsValue::Text("kept")));
    const std::string before = ReadFile(File());
    testing::internal::CaptureStderr();
    // The text alone is 65536 bytes, exactly 64 KB, so the section header, the name and the quotes
    // take the file over the bound. The bound applies to the text of the whole file, not to the
    // size of one value.
    EXPECT_FALSE(store.SetValue(kUser, "K", "large", SettingsValue::Text(std::string(64 << 10, 'x'))));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("they would take more than 64 KB"), std::string::npos);
    EXPECT_EQ(ReadFile(File()), before);
}

TEST_F(FileSettingsStoreFileTest, AFailedRenameRemovesTheTemporaryFile) {
    FileSettingsStore store(File());
    // Made after the store has loaded, so loading meets no folder and only the write does.
    // Creating the child also makes settings.ini itself a folder, one that is not empty.
    fs::create_directories(File() / "occupied");  // a folder now stands where the file goes
    EXPECT_FALSE(store.CreateKey(kUser, "K"));
    EXPECT_FALSE(fs::exists(Temp()));
    EXPECT_TRUE(fs::is_directory(File() / "occupied"));
}

TEST_F(FileSettingsStoreFileTest, AFileInPlaceOfTheFolderFailsTheWrite) {
    const fs::path blocker = temp_.Path() / "blocker";
    WriteFile(blocker, "not a folder");
    // The path runs through a regular file, so nothing can exist there. Loading treats that as a
    // missing file and stays quiet; the failure comes with the first write, when the folder cannot
    // be made.
    FileSettingsStore store(blocker / "settings.ini");
    EXPECT_EQ(store.LoadWarning(), "");
    EXPECT_FALSE(store.CreateKey(kUser, "K"));
    EXPECT_EQ(ReadFile(blocker), "not a folder");
}

// A link left where the temporary file goes is removed, not written through.
TEST_F(FileSettingsStoreFileTest, ALinkInPlaceOfTheTemporaryFileIsNotFollowed) {
    const fs::path victim = temp_.Path() / "victim";
    WriteFile(victim, "keep me");
    fs::create_symlink(victim, Temp());
    FileSettingsStore store(File());
    ASSERT_TRUE(store.CreateKey(kUser, "K"));
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_EQ(FolderEntries(temp_.Path()), Names({"settings.ini", "victim"}));
    // symlink_status does not follow links. If the link itself had been renamed into place, status
    // would still say regular file here, as it would look at the victim.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
    EXPECT_TRUE(FileSettingsStore(File()).KeyExists(kUser, "K"));
}

// Opening a FIFO for writing would wait for a reader.
TEST_F(FileSettingsStoreFileTest, AFifoInPlaceOfTheTemporaryFileFailsTheWriteAndStays) {
    ASSERT_EQ(::mkfifo(Temp().c_str(), 0600), 0);
    FileSettingsStore store(File());
    EXPECT_FALSE(store.CreateKey(kUser, "K"));
    // Unlike a leftover file or a link, a FIFO at the temporary path is not cleared away. The
    // write gives up at once instead, and the settings file is never made.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(Temp())));
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(FileSettingsStoreFileTest, ReplacingKeepsTheFilePermissions) {
    WriteFile(File(), "[HKEY_CURRENT_USER\\K]\n");
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(File(), ownerOnly);
    FileSettingsStore store(File());
    ASSERT_TRUE(store.SetValue(kUser, "K", "v", SettingsValue::Number(1)));
    // The write puts a new file in the old one's place, and a new file would get its permissions
    // from the umask. The store has to carry them over, or settings readable by their owner alone
    // could become readable by others.
    EXPECT_EQ(fs::status(File()).permissions(), ownerOnly);
}

// A settings path the user linked to a file kept elsewhere stays a link.
TEST_F(FileSettingsStoreFileTest, ALinkedFileIsReadAndReplacedThroughTheLink) {
    const fs::path real = temp_.Path() / "kept" / "real.ini";
    fs::create_directory(real.parent_path());
    WriteFile(real, "[HKEY_CURRENT_USER\\Old]\n\"v\"=number:1\n");
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory, so a store that follows the link by hand must join it to that folder.
    fs::create_symlink("kept/real.ini", File());
    FileSettingsStore store(File());
    EXPECT_EQ(store.LoadWarning(), "");
    EXPECT_EQ(store.QueryValue(kUser, "Old", "v"), SettingsValue::Number(1));

    ASSERT_TRUE(store.CreateKey(kUser, "New"));
    // A rename onto the link's own path would replace the link with a regular file and leave the
    // linked one out of date. Reading the link back shows that it stands, and the listing below
    // shows that no temporary file stayed beside the target.
    EXPECT_EQ(fs::read_symlink(File()), fs::path("kept/real.ini"));
    EXPECT_EQ(FolderEntries(real.parent_path()), Names({"real.ini"}));
    FileSettingsStore target(real);
    EXPECT_TRUE(target.KeyExists(kUser, "New"));
    EXPECT_EQ(target.QueryValue(kUser, "Old", "v"), SettingsValue::Number(1));
}

// Loading keeps the order of values and keys and finds names in any case,
// in a file near the largest the store reads.
TEST_F(FileSettingsStoreFileTest, LoadsEightHundredValuesAndKeysInTheirOrder) {
    constexpr int kCount = 800;
    std::string text = "[HKEY_CURRENT_USER\\Many]\n";
    std::vector<std::string> valueNames;
    std::vector<std::string> keyNames;
    for (int i = 0; i < kCount; ++i) {
        // The names count down from 800 while the values count up from 0, so the file's order
        // differs from sorted order, and the letter case alternates from one name to the next:
        // VALUE800, Value799, VALUE798.
        valueNames.push_back((i % 2 == 0 ? "VALUE" : "Value") + std::to_string(kCount - i));
        text += "\"" + valueNames.back() + "\"=number:" + std::to_string(i) + "\n";
    }
    for (int i = 0; i < kCount; ++i) {
        // 7919 and 800 have no common factor, so the products modulo 800 meet each number from 0
        // to 799 once: 0, 719, 638 and so on. A repeated number would open an earlier section
        // again and make its "v" a duplicate.
        keyNames.push_back("Key" + std::to_string(i * 7919 % kCount));  // every number once, unsorted
        text += "[HKEY_CURRENT_USER\\Many\\" + keyNames.back() + "]\n\"v\"=text:\"" + keyNames.back() + "\"\n";
    }
    WriteFile(File(), text);
    {
        FileSettingsStore store(File());
        EXPECT_EQ(store.LoadWarning(), "");
        EXPECT_EQ(store.ValueNames(kUser, "Many"), valueNames);
        EXPECT_EQ(store.SubKeys(kUser, "many"), keyNames);
        // Samples the first, second, middle and last entry. The lookup name is all small letters,
        // which matches neither spelling used in the file, so each hit depends on folding case.
        for (int i : {0, 1, kCount / 2, kCount - 1}) {
            const std::string otherCase = "value" + std::to_string(kCount - i);
            EXPECT_EQ(store.QueryValue(kUser, "Many", otherCase), SettingsValue::Number(static_cast<uint32_t>(i)));
            const std::string& key = keyNames[static_cast<size_t>(i)];
            EXPECT_EQ(store.QueryValue(kUser, "MANY\\" + key, "V"), SettingsValue::Text(key));
        }
    }
    // The first name once more, in other letters, is still a duplicate.
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    WriteFile(File(), text + "[HKEY_CURRENT_USER\\MANY]\n\"value800\"=number:1\n");
    FileSettingsStore store(File());
    EXPECT_NE(store.LoadWarning().find("line " + std::to_string(lines + 2) + ": duplicate value"), std::string::npos)
        << store.LoadWarning();
}

// Paths that are not regular files. Reading one could wait for ever (a FIFO)
// or act on a device, and renaming or replacing one would take it from its
// owner: they are reported, left alone and never written.
struct NotAFileCase {
    const char* name;
    // Called with a path where nothing exists yet, and must leave the thing standing there when it
    // returns.
    void (*make)(const fs::path&);
    // The words the warning uses for what the path leads to. For a link this is the kind of its
    // target, not "a link".
    const char* kind;
};

void MakeFolder(const fs::path& path) { fs::create_directory(path); }
// ASSERT_EQ returns only from the helper it stands in, and it needs that helper to return void.
// The tests therefore wrap the call in ASSERT_NO_FATAL_FAILURE, so that they stop too.
void MakeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }
// A null device node of its own, so that a fault could never replace the
// system's; making one needs privileges the test may not have.
void MakeCharacterDevice(const fs::path& path) {
    // The skip leaves only this helper. It is no failure either, so the caller has to ask
    // IsSkipped() and return by itself, or it would go on with no file made.
    if (::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device node";
}
void MakeLinkToFifo(const fs::path& path) {
    fs::path fifo = path;
    // += adds to the file name and gives settings.ini.fifo beside the link, where / would name a
    // child of settings.ini. The folder then holds two entries, so the tests record its listing
    // instead of assuming one name.
    fifo += ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo.filename(), path);
}
void MakeSocket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that one byte stays free for the closing NUL. The copy below does not
    // bring one; it comes from the address having been zeroed.
    ASSERT_LT(path.native().size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Binding is what makes the socket file, and closing the descriptor does not remove it, so the
    // path remains a socket after the return. EXPECT is used because an ASSERT that failed would
    // return before the close.
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

class FileSettingsStoreNotAFileTest : public testing::TestWithParam<NotAFileCase> {
protected:
    fs::path File() const { return temp_.Path() / "settings.ini"; }
    // Still what it was made as, and nothing new beside it.
    void ExpectUntouched(fs::file_type linkType, fs::file_type type, const std::vector<std::string>& entries) const {
        // The first check looks at the path itself and the second at what it leads to. They differ
        // only in the case of the link, where replacing the link and replacing its target would
        // each be caught by one of them.
        EXPECT_EQ(fs::symlink_status(File()).type(), linkType);
        EXPECT_EQ(fs::status(File()).type(), type);
        EXPECT_EQ(FolderEntries(temp_.Path()), entries);
    }
    TempFolder temp_{"settings"};
};

TEST_P(FileSettingsStoreNotAFileTest, IsReportedLeftAloneAndNeverWritten) {
    const NotAFileCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.make(File()));
    if (IsSkipped()) return;
    const fs::file_type linkType = fs::symlink_status(File()).type();
    const fs::file_type type = fs::status(File()).type();
    // Taken after the thing is made and before the store is, so any temporary or set-aside file
    // the store adds shows up as a difference.
    const std::vector<std::string> entries = FolderEntries(temp_.Path());

    FileSettingsStore store(File());
    EXPECT_EQ(store.LoadWarning(), "settings file " + File().string() + " cannot be read (it is " + c.kind +
                                       ", not a regular file); using defaults; changes will not be saved");
    EXPECT_TRUE(store.SubKeys(kUser, "").empty());
    EXPECT_FALSE(store.CreateKey(kUser, "K"));
    // Sets a value on the root, which needs no key, so the false can come only from the failed
    // save. The CreateKey before it likewise answers false and still takes effect in memory.
    EXPECT_FALSE(store.SetValue(kUser, "", "v", SettingsValue::Number(1)));
    EXPECT_TRUE(store.KeyExists(kUser, "K"));  // the session goes on with its changes
    ExpectUntouched(linkType, type, entries);
}

TEST_P(FileSettingsStoreNotAFileTest, TakingTheFilesPlaceLaterStopsTheWrites) {
    const NotAFileCase& c = GetParam();
    FileSettingsStore store(File());
    // This store has loaded without complaint and saved once, so what it learned while loading
    // says nothing against the path. The write after the swap has to look at the path again, or it
    // would put a regular file in place of the new thing.
    ASSERT_TRUE(store.CreateKey(kUser, "K"));
    fs::remove(File());
    ASSERT_NO_FATAL_FAILURE(c.make(File()));
    if (IsSkipped()) return;
    const fs::file_type linkType = fs::symlink_status(File()).type();
    const fs::file_type type = fs::status(File()).type();
    const std::vector<std::string> entries = FolderEntries(temp_.Path());

    EXPECT_FALSE(store.SetValue(kUser, "K", "v", SettingsValue::Number(1)));
    ExpectUntouched(linkType, type, entries);
}

INSTANTIATE_TEST_SUITE_P(FileSettingsStore, FileSettingsStoreNotAFileTest,
                         testing::Values(NotAFileCase{"Folder", MakeFolder, "a folder"},
                                         NotAFileCase{"Fifo", MakeFifo, "a FIFO"},
                                         NotAFileCase{"CharacterDevice", MakeCharacterDevice, "a character device"},
                                         NotAFileCase{"LinkToFifo", MakeLinkToFifo, "a FIFO"},
                                         NotAFileCase{"Socket", MakeSocket, "a socket"}),
                         [](const testing::TestParamInfo<NotAFileCase>& info) { return std::string(info.param.name); });

// The environment belongs to the whole process, so the variables are saved before each test and
// put back after it; otherwise later tests would run with the made-up folders.
class FileSettingsStoreDefaultPathTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt and not as an empty string, so that TearDown
            // can unset it again. Set but empty and not set at all are different states.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(FileSettingsStoreDefaultPathTest, FollowsXdgConfigHomeThenHome) {
    ::setenv("HOME", "/home/player", 1);
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(FileSettingsStore::DefaultPath(), fs::path("/cfg/kestro/settings.ini"));
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    // A relative XDG_CONFIG_HOME is passed over as if it were not set, so the settings do not move
    // with the working directory. HOME then gives the path, with .config added.
    EXPECT_EQ(FileSettingsStore::DefaultPath(), fs::path("/home/player/.config/kestro/settings.ini"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(FileSettingsStore::DefaultPath(), fs::path("/home/player/.config/kestro/settings.ini"));
}

// A damaged file must not be half-read: the valid lines before the fault are
// dropped too, and the file is kept aside untouched.
struct DamagedCase {
    const char* name;
    std::string text;
    // Only a part of the warning is searched for, so a case may give the line number or leave it
    // out.
    const char* reason;
};

const std::string kGood = "[HKEY_CURRENT_USER\\Good]\n\"Kept\"=number:1\n";

// Each step adds one component, so a depth of 2 gives the header of k\k. Called with 513 it is one
// deeper than a key may be.
std::string DeepHeader(int depth) {
    std::string header = "[HKEY_CURRENT_USER";
    for (int i = 0; i < depth; ++i) header += "\\k";
    return header + "]\n";
}

// count sections, each a header of depth keys named by the section's number.
std::string ManySections(int count, int depth) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "[HKEY_CURRENT_USER";
        // Naming every level by its section keeps the paths from sharing keys: a count of 2 and a
        // depth of 2 give k0\k0 and k1\k1, four keys in all. With 200 sections of 512 levels that
        // is 102400 keys from only 200 headers.
        for (int level = 0; level < depth; ++level) text += "\\k" + std::to_string(i);
        text += "]\n";
    }
    return text;
}

std::string ManyValues(int count) {
    std::string text = "[HKEY_CURRENT_USER\\Many]\n";
    for (int i = 0; i < count; ++i) text += "\"v" + std::to_string(i) + "\"=number:1\n";
    return text;
}

class FileSettingsStoreDamagedTest : public testing::TestWithParam<DamagedCase> {};

// A well-formed file of 64 KB, padded by a comment.
std::string FileOfSize(size_t size) {
    std::string text = kGood + ";";
    // One byte is held back for the newline. The good section and the semicolon are 42 bytes, so
    // for 65536 this adds 65493 and the newline completes the size. A size below 43 would make the
    // unsigned subtraction wrap.
    text.append(size - text.size() - 1, 'x');
    return text + "\n";
}

// The bound is inclusive: 65536 bytes load. The damaged cases have its partner, one byte longer,
// which is refused, so together they fix the limit from both sides.
TEST(FileSettingsStoreBoundTest, AFileOfExactlySixtyFourKilobytesLoads) {
    TempFolder temp{"settings"};
    const fs::path file = temp.Path() / "settings.ini";
    WriteFile(file, FileOfSize(64 << 10));
    FileSettingsStore store(file);
    EXPECT_EQ(store.LoadWarning(), "");
    EXPECT_EQ(store.QueryValue(kUser, "Good", "Kept"), SettingsValue::Number(1));
}

TEST_P(FileSettingsStoreDamagedTest, GivesAnEmptyStoreAWarningAndKeepsTheFileAside) {
    const DamagedCase& c = GetParam();
    TempFolder temp{"settings"};
    const fs::path file = temp.Path() / "settings.ini";
    const fs::path aside = temp.Path() / "settings.ini.damaged";
    WriteFile(file, c.text);

    FileSettingsStore store(file);
    EXPECT_NE(store.LoadWarning().find("settings file " + file.string() + " is damaged ("), std::string::npos)
        << store.LoadWarning();
    EXPECT_NE(store.LoadWarning().find(c.reason), std::string::npos) << store.LoadWarning();
    // Both roots and the root's own values must be empty. Keeping Good would be worse than
    // starting empty, because the next write would then save the half that was read as if it were
    // everything.
    EXPECT_TRUE(store.SubKeys(kUser, "").empty());
    EXPECT_TRUE(store.SubKeys(kMachine, "").empty());
    EXPECT_TRUE(store.ValueNames(kUser, "").empty());
    EXPECT_EQ(ReadFile(aside), c.text);

    ASSERT_TRUE(store.CreateKey(kUser, "Fresh"));
    // With the damaged file moved away, its path is free for a new one, and the store may save
    // there. The copy is compared again below, as this write must not touch it.
    EXPECT_TRUE(FileSettingsStore(file).KeyExists(kUser, "Fresh"));
    EXPECT_EQ(ReadFile(aside), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    FileSettingsStore, FileSettingsStoreDamagedTest,
    testing::Values(
        DamagedCase{"UnknownRoot", kGood + "[HKEY_CLASSES_ROOT\\A]\n", "line 3: unknown root"},
        DamagedCase{"EmptyHeader", kGood + "[]\n", "unknown root"},
        DamagedCase{"BadEscapeDigit", kGood + "\"a\"=text:\"%4G\"\n", "bad escape"},
        DamagedCase{"EscapeCutShort", kGood + "\"a%4\"=number:1\n", "bad escape"},
        DamagedCase{"BadHexDigit", kGood + "\"a\"=hex:01,0g\n", "bad hex data"},
        DamagedCase{"HexSingleDigit", kGood + "\"a\"=hex:1,02\n", "bad hex data"},
        DamagedCase{"HexTrailingComma", kGood + "\"a\"=hex:01,\n", "bad hex data"},
        DamagedCase{"HexNoComma", kGood + "\"a\"=hex:0102\n", "bad hex data"},
        DamagedCase{"BadValueType", kGood + "\"a\"=hex(x):01\n", "bad value type"},
        DamagedCase{"ValueOutsideSection", "\"a\"=number:1\n" + kGood, "line 1: value outside a section"},
        DamagedCase{"TruncatedText", kGood + "\"a\"=text:\"abc\n", "truncated"},
        DamagedCase{"TextWithTrailingJunk", kGood + "\"a\"=text:\"abc\" x\n", "unterminated text"},
        DamagedCase{"TruncatedName", kGood + "\"abc\n", "truncated line"},
        DamagedCase{"TruncatedAfterName", kGood + "\"abc\"\n", "truncated line"},
        DamagedCase{"TruncatedAfterEquals", kGood + "\"abc\"=\n", "truncated line"},
        DamagedCase{"TruncatedHeader", kGood + "[HKEY_CURRENT_USER\\A\n", "truncated section header"},
        DamagedCase{"CutShortWithoutLineEnd", kGood + "\"a\"=text:\"ab", "unterminated text"},
        DamagedCase{"MissingEquals", kGood + "\"a\" number:1\n", "expected '='"},
        DamagedCase{"UnknownValueType", kGood + "\"a\"=dword:1\n", "unknown value type"},
        DamagedCase{"NumberTooBig", kGood + "\"a\"=number:4294967296\n", "bad number"},
        DamagedCase{"NumberNegative", kGood + "\"a\"=number:-1\n", "bad number"},
        DamagedCase{"NumberEmpty", kGood + "\"a\"=number:\n", "bad number"},
        DamagedCase{"EmptyKeyName", kGood + "[HKEY_CURRENT_USER\\A\\\\B]\n", "empty key name"},
        DamagedCase{"BackslashInKeyName", kGood + "[HKEY_CURRENT_USER\\A%5CB]\n", "backslash in a key name"},
        DamagedCase{"TooDeep", kGood + DeepHeader(513), "nested too deep"},
        DamagedCase{"TwoHundredThousandKeys", kGood + ManySections(200000, 1), "too large"},
        DamagedCase{"OneKeyTooMany", kGood + ManySections(65536, 1), "too large"},
        DamagedCase{"DistinctDeepSections", ManySections(200, 512), "too large"},
        DamagedCase{"TooManyValues", ManyValues(262144), "too large"},
        DamagedCase{"OneByteMoreThanSixtyFourKilobytes", FileOfSize((64 << 10) + 1), "too large"},
        DamagedCase{"DuplicateValue", kGood + "\"kept\"=number:2\n", "duplicate value"},
        DamagedCase{"RawControlCharacter", kGood + "\"a\tb\"=number:1\n", "unescaped character"},
        DamagedCase{"RawNul", kGood + std::string("\"a\0\"=number:1\n", 14), "unescaped character"},
        DamagedCase{"RawQuoteInText", kGood + "\"a\"=text:\"x\"y\"\n", "unescaped character"},
        DamagedCase{"RawBracketInKeyName", kGood + "[HKEY_CURRENT_USER\\a]b]\n", "unescaped character"},
        DamagedCase{"BadUtf8", kGood + "\"a\"=text:\"\xC3\"\n", "bad UTF-8"},
        DamagedCase{"Latin1Byte", kGood + "\"\xE9\"=number:1\n", "bad UTF-8"},
        DamagedCase{"OverlongUtf8", kGood + "\"\xE0\x82\xA9\"=number:1\n", "bad UTF-8"},
        DamagedCase{"OutsideWindows1252", kGood + "\"a\"=text:\"\xE2\x9C\x93\"\n", "outside Windows-1252"},
        DamagedCase{"UnexpectedLine", kGood + "Volume=75\n", "unexpected text"},
        DamagedCase{"IndentedLine", kGood + " \"a\"=number:1\n", "unexpected text"}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST(FileSettingsStoreDamagedFileTest, WarnsOnceAndNeverOverwritesAnEarlierDamagedFile) {
    TempFolder temp{"settings"};
    const fs::path file = temp.Path() / "settings.ini";
    WriteFile(file, "first damage\n");
    // This store finds the first damage, moves it to settings.ini.damaged and saves a fresh file
    // with K. The next line overwrites that fresh file, so the second store meets new damage while
    // the first copy is still there.
    FileSettingsStore(file).CreateKey(kUser, "K");
    WriteFile(file, "second damage\n");

    testing::internal::CaptureStderr();
    // Built while stderr is captured, because the warning is printed during construction.
    // Comparing the whole output with LoadWarning() shows that it is printed once.
    FileSettingsStore store(file);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "kestro: " + store.LoadWarning() + "\n");
    const std::string expected =
        "kestro: settings file " + file.string() + " is damaged (line 1: unexpected text); using defaults";
    // rfind with position 0 can match only at the start, so this tests for a prefix. The message
    // goes on after it, and that part is left open here.
    EXPECT_EQ(printed.rfind(expected, 0), 0u) << printed;
    EXPECT_EQ(ReadFile(temp.Path() / "settings.ini.damaged"), "first damage\n");
    // The first name is taken, so the copy gets a number. Renaming onto the earlier one would have
    // destroyed the only copy of the first damage.
    EXPECT_EQ(ReadFile(temp.Path() / "settings.ini.damaged.1"), "second damage\n");
    EXPECT_FALSE(store.KeyExists(kUser, "K"));
}

// The last line's end may be missing; the line is read as any other.
struct LastLineCase {
    const char* name;
    std::string line;
    std::string keyPath;
    std::string valueName;
    // nullopt stands for a value that must not be found, for lines that hold a header or a
    // comment.
    std::optional<SettingsValue> value;
};

class FileSettingsStoreLastLineTest : public testing::TestWithParam<LastLineCase> {};

TEST_P(FileSettingsStoreLastLineTest, WithoutItsLineEndIsRead) {
    const LastLineCase& c = GetParam();
    TempFolder temp{"settings"};
    const fs::path file = temp.Path() / "settings.ini";
    WriteFile(file, kGood + c.line);
    FileSettingsStore store(file);
    EXPECT_EQ(store.LoadWarning(), "");
    EXPECT_EQ(store.QueryValue(kUser, "Good", "Kept"), SettingsValue::Number(1));
    EXPECT_TRUE(store.KeyExists(kUser, c.keyPath));
    EXPECT_EQ(store.QueryValue(kUser, c.keyPath, c.valueName), c.value);
    // Nothing was set aside, so the missing line end did not count as damage, and the TempFolder
    // holds just the file as written.
    EXPECT_EQ(FolderEntries(temp.Path()), Names({"settings.ini"}));
}

// The carriage return alone at the end is taken as what is left of a CRLF and not as part of the
// value. CutShortWithoutLineEnd in the damaged cases is the other side of this: a last line that
// breaks off within a text is still refused.
INSTANTIATE_TEST_SUITE_P(
    FileSettingsStore, FileSettingsStoreLastLineTest,
    testing::Values(LastLineCase{"Value", "\"a\"=number:7", "Good", "a", SettingsValue::Number(7)},
                    LastLineCase{"ValueEndingInCarriageReturn", "\"a\"=text:\"x\"\r", "Good", "a",
                                 SettingsValue::Text("x")},
                    LastLineCase{"SectionHeader", "[HKEY_CURRENT_USER\\Last]", "Last", "v", std::nullopt},
                    LastLineCase{"Comment", "; the end", "Good", "a", std::nullopt}),
    [](const testing::TestParamInfo<LastLineCase>& info) { return std::string(info.param.name); });

// A value whose bytes do not fit its type is the damage of that value alone:
// it is left out with a warning, and the rest of the file is kept in place.
struct DroppedValueCase {
    const char* name;
    // What stands after the equals sign. It is well-formed hex, so the line parses and only the
    // byte count or the last byte is wrong; a bad digit would condemn the whole file.
    const char* form;
    const char* fault;
};

class FileSettingsStoreDroppedValueTest : public testing::TestWithParam<DroppedValueCase> {};

TEST_P(FileSettingsStoreDroppedValueTest, IsLeftOutAndTheRestOfTheFileKept) {
    const DroppedValueCase& c = GetParam();
    TempFolder temp{"settings"};
    const fs::path file = temp.Path() / "settings.ini";
    const std::string text = std::string("[HKEY_CURRENT_USER\\K]\n\"before\"=number:1\n\"bad\"=") + c.form +
                             "\n\"after\"=number:2\n[HKEY_CURRENT_USER\\K\\Sub]\n\"x\"=text:\"y\"\n";
    WriteFile(file, text);

    FileSettingsStore store(file);
    EXPECT_EQ(store.LoadWarning(), "settings file " + file.string() + ": 1 damaged value left out (line 3: \"bad\": " +
                                       c.fault + ")");
    EXPECT_EQ(store.ValueNames(kUser, "K"), Names({"before", "after"}));
    EXPECT_EQ(store.QueryValue(kUser, "K\\Sub", "x"), SettingsValue::Text("y"));
    // Loading only reads: the faulty line stays in the file, where the user can still mend it, and
    // no copy is set aside. It is lost with the next write, which is tested below.
    EXPECT_EQ(ReadFile(file), text);
    EXPECT_EQ(FolderEntries(temp.Path()), Names({"settings.ini"}));

    // The next write leaves it out of the file too.
    ASSERT_TRUE(store.CreateKey(kUser, "New"));
    FileSettingsStore reloaded(file);
    EXPECT_EQ(reloaded.LoadWarning(), "");
    EXPECT_EQ(reloaded.ValueNames(kUser, "K"), Names({"before", "after"}));
    EXPECT_TRUE(reloaded.KeyExists(kUser, "K\\Sub"));
}

INSTANTIATE_TEST_SUITE_P(
    FileSettingsStore, FileSettingsStoreDroppedValueTest,
    testing::Values(DroppedValueCase{"NumberShort", "hex(4):01,02,03", "a number must be 4 bytes"},
                    DroppedValueCase{"NumberLong", "hex(4):01,02,03,04,05", "a number must be 4 bytes"},
                    DroppedValueCase{"NumberEmpty", "hex(4):", "a number must be 4 bytes"},
                    DroppedValueCase{"TextWithoutNul", "hex(1):41,42", "a text must end with a NUL"},
                    DroppedValueCase{"TextEmpty", "hex(1):", "a text must end with a NUL"},
                    DroppedValueCase{"TextNulNotLast", "hex(1):00,41", "a text must end with a NUL"}),
    [](const testing::TestParamInfo<DroppedValueCase>& info) { return std::string(info.param.name); });

TEST(FileSettingsStoreDroppedValuesTest, AreCountedAndDoNotMakeTheirNameADuplicate) {
    TempFolder temp{"settings"};
    const fs::path file = temp.Path() / "settings.ini";
    // "a" is dropped for its single byte, so "A" on the next line is the first of that name and is
    // taken with 5. The third value, b% once its escape is read, is dropped too.
    WriteFile(file, "[HKEY_CURRENT_USER\\K]\n\"a\"=hex(4):01\n\"A\"=number:5\n\"b%25\"=hex(1):\n");

    testing::internal::CaptureStderr();
    FileSettingsStore store(file);
    const std::string printed = testing::internal::GetCapturedStderr();
    // The count covers both dropped values, but only the first is described and the other becomes
    // "and 1 more", so a file with many of them still gives a short warning.
    EXPECT_EQ(store.LoadWarning(), "settings file " + file.string() +
                                       ": 2 damaged values left out (line 2: \"a\": a number must be 4 bytes; "
                                       "and 1 more)");
    EXPECT_EQ(printed, "kestro: " + store.LoadWarning() + "\n");
    EXPECT_EQ(store.ValueNames(kUser, "K"), Names({"A"}));
    EXPECT_EQ(store.QueryValue(kUser, "K", "a"), SettingsValue::Number(5));
}

TEST(FileSettingsStoreTextTest, ReadsTextAsFromAFileWithoutPrinting) {
    testing::internal::CaptureStderr();
    auto good = FileSettingsStore::FromText(kGood + "\"n\"=hex(4):01");
    auto damaged = FileSettingsStore::FromText(kGood + "Volume=75\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(good->LoadWarning(), "settings text: 1 damaged value left out (line 3: \"n\": a number must be 4 bytes)");
    EXPECT_EQ(good->QueryValue(kUser, "Good", "Kept"), SettingsValue::Number(1));
    // Text has no path to name and no file to set aside, so the message is shorter than the one
    // for a file, but the rule is the same: the good first lines are dropped as well.
    EXPECT_EQ(damaged->LoadWarning(), "settings text is damaged (line 3: unexpected text)");
    EXPECT_TRUE(damaged->SubKeys(kUser, "").empty());

    // It keeps changes in memory, and its text reads back as the same store.
    ASSERT_TRUE(good->CreateKey(kMachine, "M"));
    auto again = FileSettingsStore::FromText(good->ToText());
    EXPECT_EQ(again->LoadWarning(), "");
    EXPECT_TRUE(again->KeyExists(kMachine, "M"));
    // Writing the reloaded store gives the same text again, so saving and loading repeatedly does
    // not make the file drift. The value dropped earlier is no longer in the text, which is why
    // this load has no warning.
    EXPECT_EQ(again->ToText(), good->ToText());
}

}  // namespace
}  // namespace kestro::host
