/*
 * Checks how entries of string tables reach String and SafeString objects, either out of a library
 * held by a ResourceModule or out of the program's own table. SetUp fills a fake install folder
 * and sets the program's table before a test body runs, because a new ResourceModule and
 * String::LoadString both read that table. The expected texts and ids are tied to the two fixture
 * libraries, so a change to an entry there has to be followed here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "core/ResourceModule.h"
#include "core/String.h"
#include "host/ResourceLibrary.h"
#include "tests/core/FakeCoreEnvironment.h"

namespace KESTRO_UNITY_ID {

// The 300-character entries (id 4) of fixtures/messages.rc and fixtures/program.rc.
std::string Repeat(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}
// The two long texts use different letters, so a text read from the wrong table fails on its
// content as well as its length.
const std::string kLibraryLong = Repeat("0123456789", 30);
const std::string kProgramLong = Repeat("ABCDEFGHIJ", 30);

// A std::string must not be built from a null pointer, so a string without text becomes a marker
// that cannot be taken for an empty one.
std::string TextOf(const String& s) { return s.Text() != nullptr ? s.Text() : "<no text>"; }

// An install folder holding messages.dll (as "Messages.dll") and a file that is
// no library, with program.dll as the program's own string table.
class ResourceTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path fixtures = KESTRO_CORE_FIXTURE_DIR;
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a
        // half-filled folder.
        ASSERT_TRUE(fEnvironment.Install(fixtures / "messages.dll", "Messages.dll"));
        ASSERT_TRUE(fEnvironment.Install(fixtures / "program.dll", "Program.dll"));
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test opens it.
        std::ofstream(fEnvironment.InstallFolder() / "Bogus.dll") << "MZ but nothing more";
        std::string error;
        auto program = kestro::host::ResourceLibrary::Open(fEnvironment.Files(), "C:\\", "Program.dll", &error);
        ASSERT_NE(program, nullptr) << error;
        // The table is handed over here; a test that needs it afterwards asks
        // fEnvironment.ProgramStrings().
        fEnvironment.SetProgramStrings(std::move(program));
    }

    FakeCoreEnvironment fEnvironment;
};

// Entry 4 has 300 characters. Both ways of reading it from a library stop after 254, so the last
// character kept is the '3' at index 253.
TEST_F(ResourceTextTest, LongEntryArrivesAs254CharactersFromALibrary) {
    ResourceModule module;
    ASSERT_TRUE(module.Load("Messages.dll"));
    SafeString target("previous");
    EXPECT_TRUE(LoadResourceString(module, 4, target));
    EXPECT_EQ(TextOf(target), kLibraryLong.substr(0, 254));
    EXPECT_EQ(TextOf(module.LoadText(4)), kLibraryLong.substr(0, 254));
}

TEST_F(ResourceTextTest, LongEntryArrivesAs255CharactersFromTheProgram) {
    String target;
    // LoadString answers the length after the cut, one character more than a library gives.
    EXPECT_EQ(target.LoadString(4), 255);
    EXPECT_EQ(TextOf(target), kProgramLong.substr(0, 255));
}

TEST_F(ResourceTextTest, ProgramTextMissingOrEmptyLeavesTheStringAsItWas) {
    // 70000 does not fit in 16 bits, the size of a string id in a resource table.
    for (const uint32_t id : {2u, 3u, 70000u}) {
        SCOPED_TRACE(id);
        String target("kept");
        EXPECT_EQ(target.LoadString(id), 0);
        EXPECT_EQ(TextOf(target), "kept");
    }
    String target("kept");
    // A successful load replaces the old text whole and answers its length, here 16.
    EXPECT_EQ(target.LoadString(1), 16);
    EXPECT_EQ(TextOf(target), "From the program");

    // Entry 4 loads while the table is set; without a table the same id gives 0 and the string
    // keeps its text.
    fEnvironment.SetProgramStrings(nullptr);
    EXPECT_EQ(target.LoadString(4), 0);
    EXPECT_EQ(TextOf(target), "From the program");
}

TEST_F(ResourceTextTest, TargetWithoutTextReceivesTheText) {
    ResourceModule module;
    ASSERT_TRUE(module.Load("Messages.dll"));
    String target;
    EXPECT_TRUE(LoadResourceString(module, 1, target));
    EXPECT_EQ(TextOf(target), "Please insert disc %d.");
}

TEST_F(ResourceTextTest, MissingOrEmptyEntryLeavesTheTargetEmpty) {
    ResourceModule module;
    ASSERT_TRUE(module.Load("Messages.dll"));
    // Unlike String::LoadString, which keeps the old text, this path clears "previous" when it
    // finds nothing.
    for (const uint32_t id : {2u, 6u, 4000u}) {
        SCOPED_TRACE(id);
        SafeString target("previous");
        EXPECT_FALSE(LoadResourceString(module, id, target));
        EXPECT_EQ(TextOf(target), "");
    }
    SafeString blank;
    // Entry 5 is a single blank. It counts as text, so the load succeeds.
    EXPECT_TRUE(LoadResourceString(module, 5, blank));
    EXPECT_EQ(TextOf(blank), " ");
}

TEST_F(ResourceTextTest, HolderReadsTheProgramsTableUntilALibraryIsLoaded) {
    ResourceModule module;
    EXPECT_EQ(TextOf(module.LoadText(1)), "From the program");
    ASSERT_TRUE(module.Load("Messages.dll"));
    EXPECT_EQ(TextOf(module.LoadText(1)), "Please insert disc %d.");
    EXPECT_EQ(module.UseProgram(), fEnvironment.ProgramStrings());
    EXPECT_EQ(TextOf(module.LoadText(1)), "From the program");
}

TEST_F(ResourceTextTest, LoadReplacesTheLibraryAndMatchesNamesWithoutCase) {
    ResourceModule module;
    ASSERT_TRUE(module.Load("MESSAGES.DLL"));
    EXPECT_EQ(TextOf(module.LoadText(3)), "Disc %s is missing.");
    // The program's table has no text under id 3, so an empty answer shows that nothing of the
    // first library is still in use.
    ASSERT_TRUE(module.Load(String("program.dll")));
    EXPECT_EQ(TextOf(module.LoadText(3)), "");
}

// Library names are only ever bare file names in the install folder.
class ResourceModuleLoadTest : public ResourceTextTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ResourceModuleLoadTest, RefusedNameLeavesTheProgramsTable) {
    ResourceModule module;
    // A working library is loaded first, to show that a refused name also drops the library held
    // so far.
    ASSERT_TRUE(module.Load("Messages.dll"));
    EXPECT_FALSE(module.Load(GetParam()));
    EXPECT_EQ(TextOf(module.LoadText(1)), "From the program");
}

// The first five put a folder or drive before the name of an installed library. Missing.dll and
// Bogus.dll are bare names, one without a file and one whose file is no library.
INSTANTIATE_TEST_SUITE_P(Names, ResourceModuleLoadTest,
                         ::testing::Values("..\\Messages.dll", "sub\\Messages.dll", "C:\\Messages.dll",
                                           "C:Messages.dll", "/Messages.dll", "..", "", nullptr,
                                           "Missing.dll", "Bogus.dll"));

TEST_F(ResourceTextTest, LibraryFormatTextsAreSafeWithWrongArguments) {
    ResourceModule module;
    ASSERT_TRUE(module.Load("Messages.dll"));
    SafeString prompt;
    ASSERT_TRUE(LoadResourceString(module, 1, prompt));
    SafeString text;
    text.Format(prompt.Text(), 3);
    EXPECT_EQ(TextOf(text), "Please insert disc 3.");
    // A text does not fit %d, so the result is the format itself with its %d still in place.
    text.Format(prompt.Text(), "three");
    EXPECT_EQ(TextOf(text), "Please insert disc %d.");

    ASSERT_TRUE(LoadResourceString(module, 3, prompt));
    // Here a number meets %s, which C's printf would read as an address.
    text.Format(prompt.Text(), 3);
    EXPECT_EQ(TextOf(text), "Disc %s is missing.");
}

}  // namespace
