/*
 * Tests the reading of strings and raw resources out of PE files, on fixture DLLs loaded as bytes.
 * Helpers read and write little-endian fields, and Locate walks the headers of an intact image to
 * find the offsets that later tests overwrite. Well-formed files check lookup by id, name and
 * language; damaged copies check that loading fails with a fitting message, or that just the
 * damaged part goes missing. The last tests load through a file system held in memory, which
 * records opens, so they can tell which paths were asked for.
 */
#include "host/ResourceLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace kestro::host {
namespace KESTRO_UNITY_ID {

// A file that cannot be opened gives an empty vector, not an error, so tests that go on to index
// the image check its size first.
std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(KESTRO_HOST_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian: the bytes 0B 02 give 0x20B. at() throws past the end, so a wrong offset fails the
// test at once.
uint16_t Get16(const std::vector<uint8_t>& image, size_t at) {
    return static_cast<uint16_t>(image.at(at) | image.at(at + 1) << 8);
}
uint32_t Get32(const std::vector<uint8_t>& image, size_t at) {
    // Widened before the shift, since a high half of 0x8000 or more, moved up 16 bits, would not
    // fit in an int.
    return Get16(image, at) | uint32_t{Get16(image, at + 2)} << 16;
}
void Put16(std::vector<uint8_t>& image, size_t at, uint16_t value) {
    image.at(at) = static_cast<uint8_t>(value);
    image.at(at + 1) = static_cast<uint8_t>(value >> 8);
}
void Put32(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    Put16(image, at, static_cast<uint16_t>(value));
    Put16(image, at + 2, static_cast<uint16_t>(value >> 16));
}

// One language's copy of a string block as the linker laid it out.
struct StringData {
    // One-based id from the directory: block N holds the strings (N - 1) * 16 to (N - 1) * 16 +
    // 15.
    uint32_t block = 0;
    uint32_t language = 0;
    size_t dataEntry = 0;  // file offset of the data entry
    size_t data = 0;       // file offset of the 16 strings
    uint32_t size = 0;
};

// File offsets of the structures in a DLL linked from strings.rc, found by
// following the headers of a well-formed file, so tests can break one field.
struct Layout {
    size_t pe = 0;
    size_t optional = 0;
    size_t resourceDirectory = 0;  // data directory entry 2
    size_t root = 0;               // resource root directory
    uint32_t rootSpan = 0;         // bytes of the .rsrc section from the root on
    size_t stringTypeEntry = 0;    // the root's entry for RT_STRING
    size_t stringTypeDirectory = 0;
    size_t firstBlockEntry = 0;
    size_t firstLanguageEntry = 0;
    std::vector<StringData> strings;
};

Layout Locate(const std::vector<uint8_t>& image) {
    Layout layout;
    // The 32-bit field at 0x3C of the MZ header holds the file offset of the PE signature.
    layout.pe = Get32(image, 0x3C);
    // 4 bytes of signature and 20 of COFF header come before the optional header.
    layout.optional = layout.pe + 24;
    const bool pe32Plus = Get16(image, layout.optional) == 0x20B;
    // The data directories begin 112 bytes into a PE32+ optional header and 96 into a PE32 one.
    // Entries take 8 bytes, so entry 2 is 16 further: at 128 or 112.
    layout.resourceDirectory = layout.optional + (pe32Plus ? 112 : 96) + 16;
    const uint32_t resourceRva = Get32(image, layout.resourceDirectory);
    // The section table follows the optional header, whose size stands at pe + 20.
    const size_t sections = layout.optional + Get16(image, layout.pe + 20);
    uint32_t sectionRva = 0;
    for (size_t i = 0; i < Get16(image, layout.pe + 6); ++i) {
        const size_t header = sections + i * 40;
        if (std::memcmp(&image.at(header), ".rsrc", 5) == 0) {
            sectionRva = Get32(image, header + 12);
            // Turns an address into a file offset: the section's raw data pointer plus the
            // distance from the section's address. A section at address 0x3000 with its data at
            // 0x600 and resources at 0x3000 gives 0x600.
            layout.root = Get32(image, header + 20) + (resourceRva - sectionRva);
            layout.rootSpan = std::min(Get32(image, header + 8), Get32(image, header + 16)) -
                              (resourceRva - sectionRva);
        }
    }
    // Offsets in directory entries count from the resource root, and their top bit marks a
    // subdirectory. Masking it lets the same helper follow entries to directories and to data
    // entries.
    const auto target = [&](size_t entry) { return layout.root + (Get32(image, entry + 4) & 0x7FFFFFFF); };
    layout.stringTypeEntry = layout.root + 16;  // strings.rc makes no other type
    layout.stringTypeDirectory = target(layout.stringTypeEntry);
    layout.firstBlockEntry = layout.stringTypeDirectory + 16;
    layout.firstLanguageEntry = target(layout.firstBlockEntry) + 16;
    // directory + 14 counts the entries with numeric ids. Named entries would come before them,
    // and the fixture is taken to have none at these levels.
    for (size_t b = 0; b < Get16(image, layout.stringTypeDirectory + 14); ++b) {
        const size_t blockEntry = layout.firstBlockEntry + b * 8;
        const size_t languages = target(blockEntry);
        for (size_t l = 0; l < Get16(image, languages + 14); ++l) {
            const size_t languageEntry = languages + 16 + l * 8;
            StringData data;
            data.block = Get32(image, blockEntry);
            data.language = Get32(image, languageEntry);
            data.dataEntry = target(languageEntry);
            // Unlike the offsets in directories, a data entry holds an address in the loaded
            // image, so resourceRva is taken off before adding the root.
            data.data = layout.root + (Get32(image, data.dataEntry) - resourceRva);
            data.size = Get32(image, data.dataEntry + 4);
            layout.strings.push_back(data);
        }
    }
    return layout;
}

struct FixtureDll {
    const char* name;
    const char* file;
    uint16_t magic;  // proves which optional header form the file exercises
};

// gtest calls this to show the parameter in its messages, where it would otherwise print the
// struct's bytes.
void PrintTo(const FixtureDll& dll, std::ostream* out) { *out << dll.file; }

class ResourceLibraryFixtureTest : public ::testing::TestWithParam<FixtureDll> {
protected:
    void SetUp() override {
        std::vector<uint8_t> image = ReadFixture(GetParam().file);
        ASSERT_GT(image.size(), 0x40u) << "fixture missing: " << GetParam().file;
        ASSERT_EQ(Get16(image, Get32(image, 0x3C) + 24), GetParam().magic);
        std::string error;
        library_ = ResourceLibrary::FromBytes(std::move(image), &error);
        ASSERT_NE(library_, nullptr) << error;
    }

    std::unique_ptr<ResourceLibrary> library_;
};

// The ids sit on block borders: id / 16 + 1 puts 15 in block 1, 16 in block 2 and 65535 in block
// 4096. 303 comes right after the empty 302, so a reader has to step over a string of length zero
// to reach it.
TEST_P(ResourceLibraryFixtureTest, LoadsStringsFromEveryBlock) {
    const std::map<uint32_t, std::string> expected = {
        {1, "First"},
        {2, "Second"},
        {15, "Last of the first block"},
        {16, "First of the second block"},
        {300, "Three hundred"},
        {303, "After the empty one"},
        {65535, "Highest id"},
    };
    for (const auto& [id, text] : expected) {
        EXPECT_EQ(library_->LoadString(id), text) << "id " << id;
    }
}

TEST_P(ResourceLibraryFixtureTest, ConvertsTextToWindows1252) {
    EXPECT_EQ(library_->LoadString(301),
              "Caf\xE9, M\xFCller & S\xF6hne: 5 \x80 for a \x93quoted\x94 \x91text\x92");
    // The literal is split because a hex escape takes in all hex digits that follow, and the a of
    // "ais" would become part of it.
    EXPECT_EQ(library_->LoadString(48, 0x040C), "Fran\xE7" "ais");
}

TEST_P(ResourceLibraryFixtureTest, AbsentAndEmptyStringsAreMissing) {
    // 0 and 14 share a block with present strings; 302 is empty; 17 and 65534
    // have blocks of their own; 100 and 1000 have no block; 65536 is out of range.
    for (const uint32_t id : {0u, 14u, 17u, 100u, 302u, 1000u, 65534u, 65536u, 0xFFFFFFFFu}) {
        // Cut to 16 bits, 0xFFFFFFFF would become 65535, which exists, so the range has to be
        // checked on the full value.
        EXPECT_EQ(library_->LoadString(id), std::nullopt) << "id " << id;
    }
}

// The language is chosen for the whole block and not for the single string. Block 1 has a neutral
// copy without string 3, so id 3 is missing although the US English copy has it.
TEST_P(ResourceLibraryFixtureTest, PrefersNeutralThenUsEnglishThenFirstLanguage) {
    EXPECT_EQ(library_->LoadString(1), "First");     // neutral over German
    EXPECT_EQ(library_->LoadString(2), "Second");    // neutral over US English
    EXPECT_EQ(library_->LoadString(3), std::nullopt);  // the neutral block decides, no fallback
    EXPECT_EQ(library_->LoadString(32), "English");  // US English over German
    EXPECT_EQ(library_->LoadString(48), "Deutsch");  // first of German and French
}

// With a language given, no other copy is tried. In block 1, string 1 exists in neutral and German
// but not in US English, so asking for 0x0409 gives nothing.
TEST_P(ResourceLibraryFixtureTest, LoadsOnlyTheLanguageAskedFor) {
    EXPECT_EQ(library_->LoadString(1, 0x0407), "Erste");
    EXPECT_EQ(library_->LoadString(2, 0x0409), "Second (US)");
    EXPECT_EQ(library_->LoadString(3, 0x0409), "Only in US English");
    EXPECT_EQ(library_->LoadString(32, 0x0407), "Deutsch");
    EXPECT_EQ(library_->LoadString(1, 0x0409), std::nullopt);   // block there, string not
    EXPECT_EQ(library_->LoadString(32, 0x0000), std::nullopt);  // no neutral copy of the block
    EXPECT_EQ(library_->LoadString(16, 0x0407), std::nullopt);
}

// German occurs in several blocks yet is listed once, and the ids are expected in ascending order.
TEST_P(ResourceLibraryFixtureTest, ListsStringLanguages) {
    EXPECT_EQ(library_->StringLanguages(), (std::vector<uint16_t>{0x0000, 0x0407, 0x0409, 0x040C}));
}

INSTANTIATE_TEST_SUITE_P(ResourceLibrary, ResourceLibraryFixtureTest,
                         ::testing::Values(FixtureDll{"Pe32Plus", "strings64.dll", 0x20B},
                                           FixtureDll{"Pe32", "strings32.dll", 0x10B}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResourceLibraryDataTest, FindsRawResourcesByTypeAndIdInTheChosenLanguage) {
    std::string error;
    const auto library = ResourceLibrary::FromBytes(ReadFixture("data32.dll"), &error);
    ASSERT_NE(library, nullptr) << error;
    const auto text = [&](uint16_t type, uint16_t id) -> std::optional<std::string> {
        const auto bytes = library->FindResource(type, id);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    };
    EXPECT_EQ(text(10, 7), "neutral");      // neutral over US English
    EXPECT_EQ(text(10, 8), "nur Deutsch");  // else the only language there is
    EXPECT_EQ(text(10, 9), std::nullopt);
    // Id 7 exists under type 10; the type is part of the key, so it is not found under type 2.
    EXPECT_EQ(text(2, 7), std::nullopt);
    EXPECT_FALSE(library->LoadString(7).has_value());
    EXPECT_FALSE(ResourceLibrary::Empty()->FindResource(10, 7).has_value());
}

TEST(ResourceLibraryDataTest, FindsNamedResourcesWithoutRegardToCase) {
    std::string error;
    const auto library = ResourceLibrary::FromBytes(ReadFixture("data32.dll"), &error);
    ASSERT_NE(library, nullptr) << error;
    const auto text = [&](uint16_t type, std::string_view name) -> std::optional<std::string> {
        const auto bytes = library->FindResource(type, name);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    };
    EXPECT_EQ(text(10, "APPICON"), "by name");  // neutral over US English, as by id
    EXPECT_EQ(text(10, "appicon"), "by name");
    EXPECT_EQ(text(10, "App Icon2"), "spaced");
    // APPICO is the beginning of a stored name; the whole name has to match.
    EXPECT_EQ(text(10, "APPICO"), std::nullopt);
    EXPECT_EQ(text(10, ""), std::nullopt);
    EXPECT_EQ(text(3, "APPICON"), std::nullopt);  // another type
    EXPECT_EQ(library->FindResource(10, 7).has_value(), true) << "named entries leave numbered ones as they were";
    EXPECT_FALSE(ResourceLibrary::Empty()->FindResource(10, "APPICON").has_value());
}

// A damaged name drops only its own resource: the library still loads, and
// every other resource is found as before.
struct DamagedName {
    const char* name;
    uint16_t length;     // written over the name's unit count
    uint16_t firstUnit;  // written over its first unit
};

void PrintTo(const DamagedName& damage, std::ostream* out) { *out << damage.name; }

class ResourceLibraryDamagedNameTest : public ::testing::TestWithParam<DamagedName> {};

TEST_P(ResourceLibraryDamagedNameTest, DropsOnlyThatResource) {
    std::vector<uint8_t> image = ReadFixture("data32.dll");
    // Names are stored as UTF-16. On a little-endian machine this string has the same bytes in
    // memory, so a byte search finds it.
    std::u16string spaced = u"APP ICON2";
    const std::string_view units(reinterpret_cast<const char*>(spaced.data()), spaced.size() * 2);
    const auto at = std::search(image.begin(), image.end(), units.begin(), units.end());
    ASSERT_NE(at, image.end()) << "the fixture keeps names in upper case";
    const auto name = static_cast<size_t>(at - image.begin());
    // The name's 16-bit unit count stands right before its first unit.
    Put16(image, name - 2, GetParam().length);
    Put16(image, name, GetParam().firstUnit);

    // A copy sized exactly to the data, so that a sanitizer can notice a read past its end.
    std::vector<uint8_t> exact(image.begin(), image.end());
    std::string error;
    const auto library = ResourceLibrary::FromBytes(std::move(exact), &error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_FALSE(library->FindResource(10, "APP ICON2").has_value());
    EXPECT_TRUE(library->FindResource(10, "APPICON").has_value());
    EXPECT_TRUE(library->FindResource(10, 7).has_value());
}

// APP ICON2 has 9 units and starts with A, so the first two cases change just the count and the
// last two just the first unit.
INSTANTIATE_TEST_SUITE_P(ResourceLibrary, ResourceLibraryDamagedNameTest,
                         ::testing::Values(DamagedName{"LengthRunsPastTheResources", 0xFFFF, u'A'},
                                           DamagedName{"EmptyName", 0, u'A'},
                                           DamagedName{"NotAskableInAscii", 9, 0x00C4},
                                           DamagedName{"NulInTheName", 9, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HostileImage {
    const char* name;
    // Gets the offsets found before the damage, so it can reach a field directly.
    std::function<void(std::vector<uint8_t>&, const Layout&)> damage;
    const char* errorMentions;
};

void PrintTo(const HostileImage& image, std::ostream* out) { *out << image.name; }

class ResourceLibraryHostileTest : public ::testing::TestWithParam<HostileImage> {};

TEST_P(ResourceLibraryHostileTest, FailsWithMessage) {
    std::vector<uint8_t> image = ReadFixture("strings64.dll");
    ASSERT_GT(image.size(), 0x40u);
    // Locate does not check the headers it follows, so it has to run before the image is damaged.
    const Layout layout = Locate(image);
    GetParam().damage(image, layout);
    // Exactly sized, so a read past the end is a heap overflow the sanitizer sees.
    std::vector<uint8_t> exact(image.begin(), image.end());
    std::string error;
    EXPECT_EQ(ResourceLibrary::FromBytes(std::move(exact), &error), nullptr);
    EXPECT_NE(error.find(GetParam().errorMentions), std::string::npos) << error;
}

// Top bit of a directory entry's second field: set for a subdirectory, clear for a data entry.
constexpr uint32_t kSubdirectory = 0x80000000u;

// The cases go roughly from the outer headers inwards, starting from an intact file. Some values
// aim at 32-bit sums: a PE offset of 0xFFFFFFF8 plus 24 wraps to 0x10 and would look as if inside
// the file, and a data size of 0xFFFFFFFF would put the end one byte before the start. An entry
// value of kSubdirectory alone is offset 0, the root itself, which makes a loop.
INSTANTIATE_TEST_SUITE_P(
    ResourceLibrary, ResourceLibraryHostileTest,
    ::testing::Values(
        HostileImage{"Empty", [](auto& image, auto&) { image.clear(); }, "MZ"},
        HostileImage{"MzOnly", [](auto& image, auto&) { image.resize(2); }, "truncated MZ header"},
        HostileImage{"PeHeaderBeyondEnd",
                     [](auto& image, auto&) { Put32(image, 0x3C, static_cast<uint32_t>(image.size())); },
                     "truncated PE header"},
        HostileImage{"PeHeaderOffsetWraps", [](auto& image, auto&) { Put32(image, 0x3C, 0xFFFFFFF8); },
                     "truncated PE header"},
        HostileImage{"BadPeSignature", [](auto& image, auto& at) { image[at.pe + 1] = 'X'; },
                     "PE signature"},
        HostileImage{"TruncatedOptionalHeader", [](auto& image, auto& at) { image.resize(at.optional + 40); },
                     "truncated optional header"},
        HostileImage{"OptionalHeaderTooShortForItsForm",
                     [](auto& image, auto& at) { Put16(image, at.pe + 20, 64); },
                     "truncated optional header"},
        HostileImage{"UnknownOptionalHeaderMagic",
                     [](auto& image, auto& at) { Put16(image, at.optional, 0x107); }, "magic"},
        HostileImage{"SectionCountOverruns", [](auto& image, auto& at) { Put16(image, at.pe + 6, 0xFFFF); },
                     "section table"},
        HostileImage{"ResourceRvaInNoSection",
                     [](auto& image, auto& at) { Put32(image, at.resourceDirectory, 0x7FFF0000); },
                     "not in any section"},
        HostileImage{"RootEntryCountsOverrun", [](auto& image, auto& at) { Put16(image, at.root + 14, 0xFFFF); },
                     "overrun"},
        HostileImage{"RootNamedEntryCountOverruns",
                     [](auto& image, auto& at) { Put16(image, at.root + 12, 0x8000); }, "overrun"},
        // Fits its own room, but claims the bytes the deeper directories use too.
        HostileImage{"EntriesOverlapDeeperDirectories",
                     [](auto& image, auto& at) {
                         // As many 8-byte entries as fit after the 16-byte header: a span of 1024
                         // gives (1024 - 16) / 8 = 126.
                         Put16(image, at.root + 14, static_cast<uint16_t>((at.rootSpan - 16) / 8));
                     },
                     "overrun"},
        HostileImage{"SubdirectoryOutsideResources",
                     [](auto& image, auto& at) {
                         Put32(image, at.stringTypeEntry + 4, kSubdirectory | 0x7FFFFFF0);
                     },
                     "out of range"},
        HostileImage{"RootContainsItself",
                     [](auto& image, auto& at) { Put32(image, at.stringTypeEntry + 4, kSubdirectory); }, "loop"},
        HostileImage{"BlockPointsBackToTypeDirectory",
                     [](auto& image, auto& at) {
                         // Offset of the type directory itself, one level up, so a walk that kept
                         // no track of where it had been would go round without end.
                         Put32(image, at.firstBlockEntry + 4,
                               kSubdirectory | static_cast<uint32_t>(at.stringTypeDirectory - at.root));
                     },
                     "loop"},
        HostileImage{"StringTypeIsNotADirectory",
                     [](auto& image, auto& at) {
                         // The offset stays and only the bit is cleared, so what fails is the kind
                         // of entry and not its range.
                         const size_t value = at.stringTypeEntry + 4;
                         Put32(image, value, Get32(image, value) & ~kSubdirectory);
                     },
                     "not a directory"},
        HostileImage{"LanguageLevelIsADirectory",
                     [](auto& image, auto& at) {
                         // The levels are type, block and language, and the language level has to
                         // lead to data; a set bit asks for a fourth level.
                         const size_t value = at.firstLanguageEntry + 4;
                         Put32(image, value, Get32(image, value) | kSubdirectory);
                     },
                     "is a directory"},
        HostileImage{"DataEntryOutsideResources",
                     [](auto& image, auto& at) { Put32(image, at.firstLanguageEntry + 4, 0x7FFFFFF0); },
                     "data entry out of range"},
        HostileImage{"StringDataRunsPastEndOfFile",
                     [](auto& image, auto& at) { Put32(image, at.strings.front().dataEntry + 4, 0x7FFFFFFF); },
                     "resource data out of range"},
        HostileImage{"StringDataSizeWraps",
                     [](auto& image, auto& at) { Put32(image, at.strings.front().dataEntry + 4, 0xFFFFFFFF); },
                     "resource data out of range"},
        // The section header still claims the bytes the file no longer has.
        HostileImage{"FileEndsInsideStringData",
                     [](auto& image, auto& at) { image.resize(at.strings.front().data + 2); },
                     "resource data out of range"},
        HostileImage{"StringDataRvaInNoSection",
                     [](auto& image, auto& at) { Put32(image, at.strings.front().dataEntry, 0x10); },
                     "resource data out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

// The block laid out last in the file, cut short at every length: the strings
// that still fit load as before, the rest are missing, nothing is read past the
// end of the image.
TEST(ResourceLibraryTruncatedBlockTest, StringsRunningPastTheBlockAreMissing) {
    const std::vector<uint8_t> image = ReadFixture("strings64.dll");
    ASSERT_GT(image.size(), 0x40u);
    const Layout layout = Locate(image);
    // The block with the highest file offset is the one cut, so that the blocks before it stay
    // whole.
    const StringData last = *std::max_element(
        layout.strings.begin(), layout.strings.end(),
        [](const StringData& a, const StringData& b) { return a.data < b.data; });
    const auto intact = ResourceLibrary::FromBytes(image);
    ASSERT_NE(intact, nullptr);
    const uint32_t firstId = (last.block - 1) * 16;
    const auto language = static_cast<uint16_t>(last.language);
    // The last of the 16 slots must hold text, because the loop expects a loss of even one byte to
    // make it missing.
    const std::optional<std::string> lastString = intact->LoadString(firstId + 15, language);
    ASSERT_NE(lastString, std::nullopt) << "the last block should end with id " << firstId + 15;

    for (uint32_t kept = 0; kept < last.size; ++kept) {
        std::vector<uint8_t> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(last.data + kept));
        // The data entry gets the shortened size too. With the old one the library would be
        // refused as out of range, as in FileEndsInsideStringData, and no string would be tested.
        Put32(cut, last.dataEntry + 4, kept);
        std::string error;
        const auto library = ResourceLibrary::FromBytes(std::move(cut), &error);
        ASSERT_NE(library, nullptr) << "kept " << kept << ": " << error;
        for (uint32_t id = firstId; id < firstId + 16; ++id) {
            const std::optional<std::string> text = library->LoadString(id, language);
            // A string is either whole or missing; a shortened text fails the test.
            EXPECT_TRUE(text == std::nullopt || text == intact->LoadString(id, language)) << "id " << id;
        }
        EXPECT_EQ(library->LoadString(firstId + 15, language), std::nullopt) << "kept " << kept;
    }
}

// Serves files from memory a little at a time, and notes every open.
class MemoryFile : public File {
public:
    explicit MemoryFile(std::vector<uint8_t> data) : data_(std::move(data)) {}
    size_t Read(void* buffer, size_t count) override {
        // At most 1000 bytes per call, so a caller that takes one Read for the whole file gets a
        // short image. position_ stays within the data, so the subtraction cannot wrap, and at the
        // end the result is 0.
        const size_t moved = std::min({count, data_.size() - position_, size_t{1000}});
        std::memcpy(buffer, data_.data() + position_, moved);
        position_ += moved;
        return moved;
    }
    size_t Write(const void*, size_t) override { return 0; }
    bool Seek(uint64_t position) override {
        // A position equal to the length is allowed and makes the next Read return 0; anything
        // beyond is refused and leaves position_ as it was.
        if (position > data_.size()) return false;
        position_ = static_cast<size_t>(position);
        return true;
    }
    uint64_t Position() const override { return position_; }
    bool ReadAt(uint64_t, void*, size_t) override { return false; }
    bool WriteAt(uint64_t, const void*, size_t) override { return false; }
    uint64_t Length() const override { return data_.size(); }
    bool SetLength(uint64_t) override { return false; }
    bool Flush() override { return true; }
    FileError LastError() const override { return FileError::None; }

private:
    std::vector<uint8_t> data_;
    size_t position_ = 0;
};

class MemoryFileSystem : public FileSystem {
public:
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<std::pair<std::string, FileMode>> opens;

    std::vector<DriveInfo> Drives() const override { return {DriveInfo{}}; }
    std::optional<DriveInfo> Drive(char) const override { return std::nullopt; }
    std::optional<uint64_t> FreeSpace(char) const override { return std::nullopt; }
    std::string CurrentDirectory() const override { return "C:\\"; }
    FileError SetCurrentDirectory(std::string_view) override { return FileError::Refused; }
    FileError SyncFolder(std::string_view) override { return FileError::None; }
    std::filesystem::path Resolve(std::string_view, bool, FileError* error) const override {
        if (error != nullptr) *error = FileError::Refused;
        return {};
    }
    std::unique_ptr<File> Open(std::string_view path, FileMode mode, FileError* error) override {
        // Noted before the lookup, so failed opens are recorded as well.
        opens.emplace_back(std::string(path), mode);
        const auto found = files.find(std::string(path));
        if (found == files.end()) {
            if (error != nullptr) *error = FileError::NotFound;
            return nullptr;
        }
        // The file gets its own copy of the bytes, so opens are independent and the stored bytes
        // stay unchanged.
        return std::make_unique<MemoryFile>(found->second);
    }
    bool Exists(std::string_view path) const override { return files.count(std::string(path)) != 0; }
    bool IsDirectory(std::string_view) const override { return false; }
    std::optional<DirectoryEntry> Stat(std::string_view) const override { return std::nullopt; }
    std::vector<DirectoryEntry> List(std::string_view, std::string_view) const override { return {}; }
    FileError Delete(std::string_view) override { return FileError::Refused; }
    FileError Rename(std::string_view, std::string_view) override { return FileError::Refused; }
    FileError Replace(std::string_view, std::string_view) override { return FileError::Refused; }
    FileError CreateDirectory(std::string_view) override { return FileError::Refused; }
    FileError SetReadOnly(std::string_view, bool) override { return FileError::Refused; }
};

TEST(ResourceLibraryOpenTest, ReadsTheLibraryFromTheFolder) {
    MemoryFileSystem files;
    files.files["C:\\KestroE.dll"] = ReadFixture("strings64.dll");
    files.files["C:\\GAME\\KestroE.dll"] = ReadFixture("strings32.dll");
    // One folder ends in a backslash and the other does not; the opened paths checked below show
    // that a separator is added just where it is missing.
    for (const char* folder : {"C:\\", "C:\\GAME"}) {
        SCOPED_TRACE(folder);
        std::string error;
        const auto library = ResourceLibrary::Open(files, folder, "KestroE.dll", &error);
        ASSERT_NE(library, nullptr) << error;
        EXPECT_EQ(library->LoadString(300), "Three hundred");
    }
    using Opened = std::pair<std::string, FileMode>;
    EXPECT_EQ(files.opens, (std::vector<Opened>{{"C:\\KestroE.dll", FileMode::Read},
                                                {"C:\\GAME\\KestroE.dll", FileMode::Read}}));
}

TEST(ResourceLibraryOpenTest, ReportsMissingAndMalformedFilesByName) {
    MemoryFileSystem files;
    // The signature is right, so the failure comes from the length: 4 bytes are too few for an MZ
    // header.
    files.files["C:\\Broken.dll"] = {'M', 'Z', 0, 0};
    std::string error;
    EXPECT_EQ(ResourceLibrary::Open(files, "C:\\", "KestroE.dll", &error), nullptr);
    EXPECT_NE(error.find("KestroE.dll"), std::string::npos) << error;
    EXPECT_NE(error.find(FileErrorText(FileError::NotFound)), std::string::npos) << error;
    EXPECT_EQ(ResourceLibrary::Open(files, "C:\\", "Broken.dll", &error), nullptr);
    EXPECT_NE(error.find("Broken.dll"), std::string::npos) << error;
    EXPECT_NE(error.find("truncated MZ header"), std::string::npos) << error;
}

struct RefusedName {
    const char* name;
    const char* value;
};

void PrintTo(const RefusedName& name, std::ostream* out) { *out << '"' << name.value << '"'; }

class ResourceLibraryRefusedNameTest : public ::testing::TestWithParam<RefusedName> {};

TEST_P(ResourceLibraryRefusedNameTest, NeverReachesTheFileSystem) {
    MemoryFileSystem files;
    // A file that would load is present, so a refusal is due to the name and not to an empty file
    // system.
    files.files["C:\\KestroE.dll"] = ReadFixture("strings64.dll");
    std::string error;
    EXPECT_EQ(ResourceLibrary::Open(files, "C:\\", GetParam().value, &error), nullptr);
    EXPECT_FALSE(error.empty());
    // An empty list shows that the name was refused before any open was tried.
    EXPECT_TRUE(files.opens.empty());
}

// Separators, a drive colon, .. alone and an empty name are refused, since joined to the folder
// they could lead elsewhere or to no file.
INSTANTIATE_TEST_SUITE_P(ResourceLibrary, ResourceLibraryRefusedNameTest,
                         ::testing::Values(RefusedName{"ParentFolder", "..\\KestroE.dll"},
                                           RefusedName{"ForwardSlash", "a/b.dll"},
                                           RefusedName{"DriveRelative", "C:x.dll"},
                                           RefusedName{"Subfolder", "sub\\x.dll"},
                                           RefusedName{"Empty", ""},
                                           RefusedName{"DotDot", ".."},
                                           RefusedName{"AbsolutePath", "C:\\KestroE.dll"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestro::host
