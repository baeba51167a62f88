/*
 * Lists folders by wildcard pattern and derives flags from paths, on a temporary folder mounted as
 * drive C. A search is driven by First and then Next until one returns false, and the entry found
 * is read from the search object in between. The second half gives FileFlags a path directly and
 * compares the whole flag word. Both halves use the same handful of entries, chosen to differ in
 * size, kind, extension and write permission.
 */
#include "platform/DirectorySearch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/core/TempDrives.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

Path P(const char* text) { return Path(String(text)); }

class DirectorySearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        c = drives.Mount('C');
        TempDrives::Write(c / "SAVES" / "ONE.GAM", "12345");
        TempDrives::Write(c / "SAVES" / "TWO.GAM", "1");
        TempDrives::Write(c / "SAVES" / "SETUP.EXE", "MZ");
        // No extension and no content: it shows that the pattern *.* also matches names without a
        // dot.
        TempDrives::Write(c / "SAVES" / "NOTE", "");
        // A folder named like a saved game, so a search for *.gam has to return it along with the
        // files.
        fs::create_directories(c / "SAVES" / "OLD.GAM");
        // Without the owner's write permission the file counts as read-only.
        fs::permissions(c / "SAVES" / "TWO.GAM", fs::perms::owner_write, fs::perm_options::remove);
    }
    // Collects the names in the order found. When the search has run out, or found nothing at all,
    // the object must be back to an empty name, size 0 and no attributes.
    std::vector<std::string> Names(const char* pattern) {
        std::vector<std::string> names;
        DirectorySearch search;
        for (bool found = search.First(P(pattern)); found; found = search.Next()) {
            names.push_back(search.Name().Text().Text());
        }
        EXPECT_STREQ(search.Name().Text().Text(), "");
        EXPECT_EQ(search.Size(), 0u);
        EXPECT_EQ(search.AttributeWord(), 0u);
        return names;
    }
    TempDrives drives;
    fs::path c;
};

TEST_F(DirectorySearchTest, ListsTheEntriesThatMatch) {
    using Names_ = std::vector<std::string>;
    // Names match without regard to case, and the expected lists are in alphabetical order,
    // folders not set apart from files.
    EXPECT_EQ(Names("C:\\saves\\*.gam"), (Names_{"OLD.GAM", "ONE.GAM", "TWO.GAM"}));
    EXPECT_EQ(Names("C:\\SAVES\\*.*"), (Names_{"NOTE", "OLD.GAM", "ONE.GAM", "SETUP.EXE", "TWO.GAM"}));
    // The question mark stands for one character, so T?O fits TWO.
    EXPECT_EQ(Names("C:\\SAVES\\T?O.GAM"), (Names_{"TWO.GAM"}));
    EXPECT_EQ(Names("C:\\SAVES\\*.SAV"), (Names_{}));
    EXPECT_EQ(Names("C:\\SAVES\\ONE.GAM"), (Names_{"ONE.GAM"}));
    // A folder's path, with or without its backslash, finds the folder itself.
    EXPECT_EQ(Names("C:\\SAVES"), (Names_{"SAVES"}));
    EXPECT_EQ(Names("C:\\SAVES\\\\"), (Names_{"SAVES"}));
    // The empty pattern lists the current folder.
    ASSERT_EQ(drives.Files().SetCurrentDirectory("C:\\SAVES"), kestro::host::FileError::None);
    EXPECT_EQ(Names(""), (Names_{"NOTE", "OLD.GAM", "ONE.GAM", "SETUP.EXE", "TWO.GAM"}));
    // A path that climbs above the root of the drive finds nothing.
    EXPECT_EQ(Names("C:\\..\\*"), (Names_{}));
}

TEST_F(DirectorySearchTest, TellsEachEntrysSizeAndAttributes) {
    // A copy per entry is needed, because the search object describes only the entry it stands on.
    struct Seen {
        uint32_t size;
        uint32_t word;
        FileFlags flags;
    };
    std::map<std::string, Seen> seen;
    DirectorySearch search;
    for (bool found = search.First(P("C:\\SAVES\\*")); found; found = search.Next()) {
        seen[search.Name().Text().Text()] = {search.Size(), search.AttributeWord(), search.Attributes()};
    }
    // The five characters written in SetUp.
    EXPECT_EQ(seen["ONE.GAM"].size, 5u);
    EXPECT_EQ(seen["ONE.GAM"].word, FileFlags::kNormalAttribute);
    // Read-only takes the place of the normal attribute instead of being added to it, as the whole
    // word is compared.
    EXPECT_EQ(seen["TWO.GAM"].word, FileFlags::kReadOnlyAttribute);
    EXPECT_EQ(seen["OLD.GAM"].word, FileFlags::kDirectoryAttribute);
    EXPECT_TRUE(seen["ONE.GAM"].flags.IsFile() && seen["ONE.GAM"].flags.IsWritable());
    EXPECT_FALSE(seen["TWO.GAM"].flags.IsWritable());
    EXPECT_TRUE(seen["OLD.GAM"].flags.IsFolder() && !seen["OLD.GAM"].flags.IsFile());
    // A listing never calls an entry a program.
    EXPECT_TRUE(seen["SETUP.EXE"].flags.Exists());
    EXPECT_FALSE(seen["SETUP.EXE"].flags.IsProgram());
}

// The flags listed are the complete expectation: one that is set without being listed fails the
// case as well.
struct FlagsCase {
    const char* name;
    const char* path;
    std::vector<uint32_t> flags;
};

class FileFlagsTest : public DirectorySearchTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(FileFlagsTest, DescribeWhatThePathNames) {
    FileFlags flags;
    flags.SetFromPath(String(GetParam().path));
    FileFlags expected;
    // The expected word is built through Set, so the test does not depend on how the bits are
    // combined.
    for (uint32_t flag : GetParam().flags) expected.Set(flag, true);
    EXPECT_EQ(flags.Word(), expected.Word());
}

// The program flag comes from the text of the path: a lower-case .exe sets it even for a missing
// file, and SETUP.exe gets it although the entry is stored as SETUP.EXE. The wildcard flag
// likewise needs no match, while the flags for existence, kind and writing come from what is
// found.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileFlagsTest,
    ::testing::Values(
        FlagsCase{"File", "C:\\SAVES\\ONE.GAM", {FileFlags::kExists, FileFlags::kFile, FileFlags::kWritable}},
        FlagsCase{"ReadOnlyFile", "C:\\saves\\two.gam", {FileFlags::kExists, FileFlags::kFile}},
        FlagsCase{"Folder", "C:\\SAVES\\OLD.GAM", {FileFlags::kExists, FileFlags::kFolder, FileFlags::kWritable}},
        FlagsCase{"Program", "C:\\SAVES\\SETUP.exe", {FileFlags::kExists, FileFlags::kFile, FileFlags::kWritable, FileFlags::kProgram}},
        FlagsCase{"UpperCaseExeIsNoProgram", "C:\\SAVES\\SETUP.EXE", {FileFlags::kExists, FileFlags::kFile, FileFlags::kWritable}},
        FlagsCase{"MissingProgram", "C:\\SAVES\\GONE.exe", {FileFlags::kProgram}},
        FlagsCase{"Missing", "C:\\SAVES\\GONE.GAM", {}},
        FlagsCase{"Outside", "C:\\..\\ONE.GAM", {}},
        FlagsCase{"WildcardThatMatches", "C:\\SAVES\\ONE.*", {FileFlags::kExists, FileFlags::kFile, FileFlags::kWritable, FileFlags::kWildcards}},
        FlagsCase{"WildcardThatDoesNot", "C:\\SAVES\\*.SAV", {FileFlags::kWildcards}},
        FlagsCase{"DotEntry", "C:\\SAVES\\.", {FileFlags::kExists, FileFlags::kFolder, FileFlags::kWritable, FileFlags::kDotEntry}},
        FlagsCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
