// The asset texts as they are shown, and the two caches of shared media: the
// flic movies kept for the run and the picture-flic files kept for a game.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "media/AssetPlaying.h"
#include "media/MediaFileCache.h"
#include "media/MovieCache.h"
#include "media/MovieElement.h"
#include "media/PicFlicFile.h"

namespace KESTRO_UNITY_ID {

// Mode 1 turns each line break into a single "\n", whether it comes as "\r\n", "\n\r" or a lone
// "\r". Mode 0 leaves line breaks as they are. Tabs become four spaces in both modes.
struct NormalizeCase {
    const char* text;
    int32_t mode;
    const char* shown;
};

class NormalizeAssetTextTest : public testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeAssetTextTest, ShowsTheText)
{
    // Wrapping the answer in std::string makes this compare characters; two plain char pointers
    // would be compared by address.
    EXPECT_EQ(std::string(NormalizeAssetText(String(GetParam().text), GetParam().mode).Text()), GetParam().shown);
}

// In "\r\r\n" the first "\r" has no "\n" after it, so it is a break of its own. The other two
// characters form a pair, which gives two breaks, not three.
INSTANTIATE_TEST_SUITE_P(Texts, NormalizeAssetTextTest,
                         testing::Values(NormalizeCase{"a\r\nb", 1, "a\nb"}, NormalizeCase{"a\rb", 1, "a\nb"},
                                         NormalizeCase{"a\n\rb", 1, "a\nb"}, NormalizeCase{"a\tb", 1, "a    b"},
                                         NormalizeCase{"\r\r\n", 1, "\n\n"}, NormalizeCase{"\r", 1, "\n"},
                                         NormalizeCase{"a\r\nb\rc\td", 0, "a\r\nb\rc    d"},
                                         NormalizeCase{"", 1, ""}));

TEST(MovieCacheTest, CountsTheUsesOfEachFilesMovie)
{
    MovieCache cache;
    auto* const movie = new MovieElement();
    const Path path(String("C:\\A.NMV"));
    cache.Add(path, movie, 600);
    // A second Add for a known path, even with a null movie, makes no new entry and does not
    // displace the movie: Count stays 1 and Find still answers the first pointer.
    cache.Add(path, nullptr, 600);
    EXPECT_EQ(cache.Count(), 1u);
    uint32_t scale = 0;
    EXPECT_EQ(cache.Find(path, &scale), movie);
    EXPECT_EQ(scale, 600u);
    EXPECT_EQ(cache.UseCount(movie), 2);
    EXPECT_EQ(cache.Find(Path(String("C:\\B.NMV")), &scale), nullptr);

    // Still used: the entry stays when the unused ones go.
    cache.ReleaseUnused();
    EXPECT_TRUE(cache.Contains(movie));
    // Three releases meet a use count of 2, so the last one must stop at 0 and not go below.
    // Reaching 0 does not remove the entry; that waits for ReleaseUnused.
    for (int i = 0; i < 3; ++i) cache.Release(movie);
    EXPECT_EQ(cache.UseCount(movie), 0);
    EXPECT_TRUE(cache.Contains(movie));
    cache.ReleaseUnused();
    EXPECT_FALSE(cache.Contains(movie));
    EXPECT_EQ(cache.Count(), 0u);
}

TEST(MediaFileCacheTest, FindsKeptReadersByPathUntilEmptied)
{
    MediaFileCache cache;
    const Path path(String("C:\\A.PFF"));
    EXPECT_FALSE(cache.ContainsPath(path));
    auto reader = std::make_unique<PicFlicFile>();
    // The raw pointer has to be taken before the move, because the unique_ptr is null afterwards.
    PicFlicFile* const kept = reader.get();
    cache.Add(path, std::move(reader));
    // A null reader is not kept: the count stays 1 and its path is not found.
    cache.Add(Path(String("C:\\B.PFF")), nullptr);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Find(path), kept);
    EXPECT_FALSE(cache.ContainsPath(Path(String("C:\\B.PFF"))));
    cache.DeleteAll();
    EXPECT_FALSE(cache.ContainsPath(path));
}

TEST(MediaSettingsTest, TellTheDiscInUseAndTheMediaFolder)
{
    MediaSettings settings;
    settings.fDiscNumber = 3;
    settings.fBaseFolder = SafeString("C:\\KESTRO");
    EXPECT_EQ(settings.CurrentDisc(), 3);
    SafeString folder;
    EXPECT_STREQ(settings.MediaFolder(folder).Text(), "C:\\KESTRO");
}

TEST(RectSetTest, KeepsTheEdgesAsGiven)
{
    Rect rect;
    // Left 30 lies beyond right 10, and top 40 beyond bottom 20. Set must neither swap nor sort
    // them.
    rect.Set(30, 40, 10, 20);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right, 10);
    EXPECT_EQ(rect.bottom, 20);
}

}  // namespace
