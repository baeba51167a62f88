/*
 * Checks how an asset's descriptor, its location marks and the media settings decide which file is
 * used, which format number it has and which builder makes its display element. The first tests
 * call MediaLocator and GetAssetFormat() directly on assets laid out by WriteFile(). The later
 * ones call PlayAsset() through PlayAssetTest::Played(), with FakePlayers in place of the real
 * builders. The fake logs each builder call as text in calls, which grows until a test clears it,
 * so a test can compare the whole sequence or just the last entry.
 */
#include "media/AssetPlaying.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "content/KVAssetRef.h"
#include "media/StageElement.h"
#include "media/TextElement.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

// start and end are in milliseconds. index is what a lookup matches against, such as the number of
// the disc in the drive or 0 for the default file.
struct Entry {
    uint32_t index;
    const char* name;
    uint32_t start;
    uint32_t end;
};

// A file asset with these entries as they lie in its descriptor, in index order
// and whatever its marks say.
void WriteFile(KVAssetRef& asset, const char* main, const std::vector<Entry>& entries) {
    // The main file is set first, then each entry as index, name, start and end. The descriptor is
    // a plain run of values, so this order must not change. Without entries the asset has its main
    // file alone.
    asset.SetFile(String(main));
    for (const Entry& entry : entries) {
        asset.AppendULongNumber(entry.index);
        asset.AppendFileName(String(entry.name));
        asset.AppendMilliseconds(entry.start);
        asset.AppendMilliseconds(entry.end);
    }
}

// first and second are copied into the asset's two location words. An empty located or alternative
// means that the lookup must fail.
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

// An empty path may give a null pointer, from which a std::string must not be built, so null
// becomes "".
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
    // The disc root ends in a backslash and the base folder does not; the expected paths have a
    // single separator in both cases.
    settings.fDiscRoot = "D:\\";
    settings.fBaseFolder = "C:\\GAME";
    // Written after the descriptor, so these words replace whatever marks building it may have
    // left.
    asset.fNameAndLocales = c.first;
    asset.fTriggersAndLocales = c.second;

    // The old path and the sevens show whether a lookup really writes its results: a failed one
    // must clear the path and set both times to 0.
    Path path(String("C:\\stale"));
    uint32_t start = 7, end = 7;
    EXPECT_EQ(MediaLocator::TryLocate(settings, &asset, path, &start, &end), *c.located != '\0');
    EXPECT_EQ(Text(path), c.located);
    // The entry for disc 3 is the one with times, so 300 and 900 may appear with that file and no
    // other.
    const bool onDisc3 = Text(path) == "D:\\disc3.mov";
    EXPECT_EQ(start, onDisc3 ? 300u : 0u);
    EXPECT_EQ(end, onDisc3 ? 900u : 0u);
    // Made stale again, so that the second lookup cannot pass on the first one's result.
    path = Path(String("C:\\stale"));
    EXPECT_EQ(MediaLocator::TryLocateAlt(settings, &asset, path), *c.alternative != '\0');
    EXPECT_EQ(Text(path), c.alternative);
}

// ModeZeroMarkedFirstWord and ModeOneInstalled show the two modes choosing in opposite order: disc
// file with the medium file as alternative in mode 0, the reverse in mode 1. Disc 5 has no entry,
// so nothing is found, and main.mov is not used instead. For disc 1 the name starts with "..\" and
// is refused, so it gives no path at all.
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

// start and end are left out here, as callers may do. Without an asset the lookup fails and still
// clears the old path.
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
    // Discs 2 and 3 are marked as holding the asset. Disc 5 is not, so with it the default entry,
    // shot.pct, decides.
    asset.SetLocale(2, true);
    asset.SetLocale(3, true);
    // When this is set, the default file wins even with disc 3 in the drive: the answer is 19 for
    // shot.pct, not 23 for clip3.mov.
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

// The extension of the chosen entry is tried first, then that of the main file: .xyz is unknown,
// so intro.mov gives 23. Assets without a file get their number from their kind, and 31 is the
// answer when nothing fits.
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

// Records which builder was asked for what; each answers a text element as a
// token, or null when told to fail.
class FakePlayers final : public AssetPlayers {
public:
    // Logged like a builder, so the tests can require it to come first, even when nothing is built
    // afterwards.
    void ServiceAssetPlayers() override { calls.push_back("service"); }
    SoundVolume MusicVolume() override { return music; }
    DisplayElement* BuildFill(const KVAssetRef&) override { return Built("fill"); }
    // A sequence has a time line, as a flic of more than one picture does.
    DisplayElement* BuildPictureSequence(const KVAssetRef&) override {
        calls.push_back("sequence");
        return fail ? nullptr : new StageElement();
    }
    DisplayElement* BuildPaintedFill(const KVAssetRef&) override { return Built("painted"); }
    DisplayElement* BuildMovie(const KVAssetRef&, const ScaledTime& start, const ScaledTime& end, bool* loop,
                               int32_t* movieResult, DisplayElement**, bool*) override {
        // Set before the fail flag is looked at, so a failing movie builder reports 9 too.
        if (movieResult != nullptr) *movieResult = 9;
        // The log keeps three loop states apart: a null pointer is "no-loop", a pointer to true is
        // "loop" and a pointer to false is "once".
        return Built("movie " + std::to_string(start.Count()) + "-" + std::to_string(end.Count()) + "/" +
                     std::to_string(start.Scale()) + (loop == nullptr ? " no-loop" : *loop ? " loop" : " once"));
    }
    SafeString ReadTextFile(const KVAssetRef&, int32_t flag) override {
        calls.push_back("read " + std::to_string(flag));
        return SafeString("from the file");
    }

    // The new element belongs to whoever asked for it. The call is logged even when the builder is
    // told to fail.
    DisplayElement* Built(const std::string& what) {
        calls.push_back(what);
        return fail ? nullptr : new TextElement();
    }

    // Not zero, so music plays unless a test turns it off.
    SoundVolume music{1};
    bool fail = false;
    std::vector<std::string> calls;
};

class PlayAssetTest : public media_test::MediaTest {
protected:
    // Plays the asset; answers whether an element came back, and deletes it.
    bool Played(const KVAssetRef* asset, const ScaledTime& start, const ScaledTime& end, bool* loop = nullptr) {
        // These values are reset before each play, so a result from an earlier one cannot pass for
        // a new one. movieResult still being -1 afterwards means that no movie builder wrote it.
        status = -1;
        format = 99;
        movieResult = -1;
        DisplayElement* element = PlayAsset(settings, players, asset, start, end, &status, &format, loop, &movieResult,
                                            nullptr, nullptr);
        // The text is copied out before the element is deleted. The cast gives null for a missing
        // element or another kind, and shownText then keeps its earlier value.
        if (auto* text = dynamic_cast<TextElement*>(element)) shownText = text->GetText().Text();
        delete element;
        return element != nullptr;
    }

    // Declared first, so it is set up before the members below and torn down after them.
    FakeCoreEnvironment environment;
    MediaSettings settings;
    FakePlayers players;
    int32_t status = -1;
    uint32_t format = 99;
    int32_t movieResult = -1;
    std::string shownText;
};

TEST_F(PlayAssetTest, EachFormatGoesToItsBuilder) {
    // A null built means that no builder may be called and no element may come back.
    struct Row {
        const char* file;
        uint32_t format;
        const char* built;
        int32_t status;
    };
    // Scale 600 with counts 30 and 90; the movie builder must receive them unchanged, as
    // "30-90/600".
    const ScaledTime start(600, 30), end(600, 90);
    for (const Row row : {Row{"a.pff", 18, "sequence", kBuiltAnimation}, Row{"a.pct", 19, "painted", kBuiltPicture},
                          Row{"a.mov", 23, "movie 30-90/600 no-loop", kBuiltMovie},
                          Row{"a.amv", 20, "movie 30-90/600 no-loop", kBuiltMovie},
                          Row{"a.wav", 30, nullptr, kBuiltNothing}, Row{"a.zzz", 31, nullptr, kBuiltNothing}}) {
        KVAssetRef asset;
        WriteFile(asset, row.file, {});
        players.calls.clear();
        EXPECT_EQ(Played(&asset, start, end), row.built != nullptr) << row.file;
        EXPECT_EQ(format, row.format) << row.file;
        EXPECT_EQ(status, row.status) << row.file;
        std::vector<std::string> expected = {"service"};
        if (row.built != nullptr) expected.push_back(row.built);
        EXPECT_EQ(players.calls, expected) << row.file;
    }
    EXPECT_EQ(movieResult, -1) << "only the movie builder reports a result";
    KVAssetRef colour;
    colour.SetColorRect(AssetColor(), AssetRect());
    players.calls.clear();
    EXPECT_TRUE(Played(&colour, start, end));
    EXPECT_EQ(players.calls, (std::vector<std::string>{"service", "fill"}));
    EXPECT_EQ(status, kBuiltPicture);

    // The same colour asset worked just above, so the null now comes from the builder and not from
    // the choice of format.
    players.fail = true;
    EXPECT_FALSE(Played(&colour, start, end)) << "a failing builder gives null";
    EXPECT_EQ(status, kBuiltNothing) << "and reports that nothing was built";
    EXPECT_FALSE(Played(nullptr, start, end));
}

TEST_F(PlayAssetTest, TextAssetsBecomeTextElementsWithStatusThree) {
    KVAssetRef inline_;
    inline_.SetTextContent(String("Hello there"), AssetColor(), AssetRect());
    const ScaledTime zero(1000, 0);
    ASSERT_TRUE(Played(&inline_, zero, zero));
    EXPECT_EQ(format, 27u);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(shownText, "Hello there");

    KVAssetRef file;
    WriteFile(file, "notes.txt", {});
    ASSERT_TRUE(Played(&file, zero, zero));
    EXPECT_EQ(shownText, "from the file");
    EXPECT_EQ(players.calls.back(), "read 1") << "text files are read with flag 1";
    // The old text must be replaced by what is read. The movie at the end must give an empty
    // string, not the text left from the call before.
    SafeString text("stale");
    EXPECT_STREQ(GetAssetText(text, settings, players, &file, 0).Text(), "from the file");
    EXPECT_EQ(players.calls.back(), "read 0");
    KVAssetRef movie;
    WriteFile(movie, "a.mov", {});
    EXPECT_STREQ(GetAssetText(text, settings, players, &movie, 0).Text(), "");
}

// Music goes to the movie builder, loop request included. At volume 0 the players are still
// serviced, but no builder is called and no element comes back.
TEST_F(PlayAssetTest, MusicIsNotPlayedWhileItIsSwitchedOff) {
    KVAssetRef music;
    WriteFile(music, "theme.mus", {});
    const ScaledTime zero(1000, 0);
    bool loop = true;
    EXPECT_TRUE(Played(&music, zero, zero, &loop));
    EXPECT_EQ(players.calls.back(), "movie 0-0/1000 loop");
    EXPECT_EQ(movieResult, 9);
    players.music = SoundVolume(0);
    players.calls.clear();
    EXPECT_FALSE(Played(&music, zero, zero, &loop));
    EXPECT_EQ(players.calls, (std::vector<std::string>{"service"}));
}

// Without looping a null pointer is passed, logged as "no-loop", and not a pointer to false, which
// would read "once". Both times are zero at scale 1000. The caller owns the returned element and
// deletes it.
TEST_F(PlayAssetTest, PlayAssetSimplePassesALoopRequestOnlyWhenLooping) {
    KVAssetRef movie;
    WriteFile(movie, "a.mov", {});
    for (const bool loop : {false, true}) {
        delete PlayAssetSimple(settings, players, &movie, loop);
        EXPECT_EQ(players.calls.back(), loop ? "movie 0-0/1000 loop" : "movie 0-0/1000 no-loop");
    }
}

}  // namespace
