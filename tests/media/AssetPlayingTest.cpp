#include "media/AssetPlaying.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "content/KVAssetRef.h"

namespace {

struct Entry {
    uint32_t index;
    const char* name;
    uint32_t start;
    uint32_t end;
};

// A file asset with these entries as they lie in its descriptor, in index order
// and whatever its marks say.
void WriteFile(KVAssetRef& asset, const char* main, const std::vector<Entry>& entries) {
    asset.SetFile(String(main));
    for (const Entry& entry : entries) {
        asset.AppendULongNumber(entry.index);
        asset.AppendFileName(String(entry.name));
        asset.AppendMilliseconds(entry.start);
        asset.AppendMilliseconds(entry.end);
    }
}

struct LocateCase {
    const char* name;
    int32_t mode;
    uint32_t first;
    uint32_t second;
    int32_t disc;
    const char* located;
    const char* alternative;
};

class MediaLocatorTest : public testing::TestWithParam<LocateCase> {};

std::string Text(const Path& path) {
    const String text = path.Text();
    return text.Text() != nullptr ? text.Text() : "";
}

// The asset's file for the minimal installation (0), discs 1 and 3 (with its
// two values), and the medium installation (8); the one for disc 1 tries to
// climb out of its folder. first and second are the asset's location words.
TEST_P(MediaLocatorTest, FindsTheFileInTheInstallationFolderOrOnTheDisc) {
    const LocateCase& c = GetParam();
    KVAssetRef asset;
    WriteFile(asset, "main.mov",
              {{0, "min.mov", 0, 0}, {1, "..\\secret.mov", 0, 0}, {3, "disc3.mov", 300, 900}, {8, "med.mov", 0, 0}});
    MediaSettings settings;
    settings.fLocationMode = c.mode;
    settings.fDiscNumber = c.disc;
    settings.fDiscRoot = "D:\\";
    settings.fBaseFolder = "C:\\GAME";
    asset.fNameAndLocales = c.first;
    asset.fTriggersAndLocales = c.second;

    Path path(String("C:\\stale"));
    uint32_t start = 7, end = 7;
    EXPECT_EQ(MediaLocator::TryLocate(settings, &asset, path, &start, &end), *c.located != '\0');
    EXPECT_EQ(Text(path), c.located);
    const bool onDisc3 = Text(path) == "D:\\disc3.mov";
    EXPECT_EQ(start, onDisc3 ? 300u : 0u);
    EXPECT_EQ(end, onDisc3 ? 900u : 0u);
    path = Path(String("C:\\stale"));
    EXPECT_EQ(MediaLocator::TryLocateAlt(settings, &asset, path), *c.alternative != '\0');
    EXPECT_EQ(Text(path), c.alternative);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaLocatorTest,
    testing::Values(
        LocateCase{"ModeZeroMinimal", 0, 0, 0x80000000u, 3, "C:\\GAME\\min.mov", "D:\\disc3.mov"},
        LocateCase{"ModeZeroMarkedFirstWord", 0, 0x01000000u, 0x80000000u, 3, "D:\\disc3.mov", "C:\\GAME\\med.mov"},
        LocateCase{"ModeZeroDiscMarks", 0, 0, 0x84000000u, 3, "D:\\disc3.mov", "C:\\GAME\\med.mov"},
        LocateCase{"ModeOneInstalled", 1, 0x01000000u, 0x84000000u, 3, "C:\\GAME\\med.mov", "D:\\disc3.mov"},
        LocateCase{"ModeOneNotInstalled", 1, 0, 0, 3, "D:\\disc3.mov", ""},
        LocateCase{"ModeTwoTakesTheFirstFile", 2, 0, 0, 3, "C:\\GAME\\min.mov", "D:\\disc3.mov"},
        LocateCase{"DiscWithoutAFile", 0, 0, 0, 5, "", ""},
        LocateCase{"NameLeavingItsFolder", 0, 0, 0, 1, "", ""}),
    [](const testing::TestParamInfo<LocateCase>& info) { return std::string(info.param.name); });

TEST(MediaLocatorNoAssetTest, GivesNoPath) {
    MediaSettings settings;
    Path path(String("C:\\stale"));
    EXPECT_FALSE(MediaLocator::TryLocate(settings, nullptr, path));
    EXPECT_TRUE(path.IsEmpty());
}

struct FormatCase {
    const char* name;
    int32_t disc;
    bool installed;
    uint32_t format;
};

class AssetFormatChoiceTest : public testing::TestWithParam<FormatCase> {};

// The asset lies on discs 2 and 3; its default file is a picture file, the one
// for disc 3 a movie.
TEST_P(AssetFormatChoiceTest, FollowsTheFileForTheDiscInTheDrive) {
    KVAssetRef asset;
    WriteFile(asset, "main.bin", {{0, "shot.pct", 0, 0}, {2, "clip2.pff", 0, 0}, {3, "clip3.mov", 0, 0}});
    asset.SetLocale(2, true);
    asset.SetLocale(3, true);
    asset.SetCommonVersion(GetParam().installed);
    MediaSettings settings;
    settings.fDiscNumber = GetParam().disc;
    EXPECT_EQ(GetAssetFormat(settings, &asset), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(Discs, AssetFormatChoiceTest,
                         testing::Values(FormatCase{"OnDiscThree", 3, false, 23}, FormatCase{"OnDiscTwo", 2, false, 18},
                                         FormatCase{"DiscFiveTakesTheDefault", 5, false, 19},
                                         FormatCase{"InstalledTakesTheDefault", 3, true, 19}),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(AssetFormatFallbackTest, UnknownFilesAndOtherKindsTakeTheirKindsFormat) {
    MediaSettings settings;
    EXPECT_EQ(GetAssetFormat(settings, nullptr), 31u);

    KVAssetRef file;
    WriteFile(file, "intro.mov", {{0, "intro.xyz", 0, 0}});
    EXPECT_EQ(GetAssetFormat(settings, &file), 23u) << "the main file's extension when the chosen one is unknown";

    KVAssetRef text;
    text.SetTextContent(String("Hello"), AssetColor(), AssetRect());
    EXPECT_EQ(GetAssetFormat(settings, &text), 27u);

    KVAssetRef colour;
    colour.SetColorRect(AssetColor(), AssetRect());
    EXPECT_EQ(GetAssetFormat(settings, &colour), 5u);

    KVAssetRef cursor;
    cursor.SetResource(12, 1);
    EXPECT_EQ(GetAssetFormat(settings, &cursor), 6u);
    KVAssetRef sound;
    sound.SetResource(12, 0x00736E64);
    EXPECT_EQ(GetAssetFormat(settings, &sound), 31u) << "a stored sound kind reads back no type";
}

}  // namespace
