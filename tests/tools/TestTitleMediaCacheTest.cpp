// The test title's media made by the ffmpeg command, kept in the folder that
// KESTRO_MEDIA_CACHE names so that writing the title again copies them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/ScopedEnvironment.h"
#include "tests/TempFolder.h"
#include "tools/make-test-title-src/TestTitlePictures.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int FileCount(const fs::path& folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

TEST(TestTitleMediaCacheTest, WritingAgainCopiesWhatTheCacheKeptForTheSameArguments) {
    TempFolder folder("media-cache");
    const fs::path cache = folder / "cache";
    ScopedEnvironment named("KESTRO_MEDIA_CACHE", cache.c_str());
    std::string message;

    ASSERT_TRUE(WriteWithFfmpeg(ToneArguments(440, "0.1"), folder / "first.wav", message)) << message;
    ASSERT_EQ(FileCount(cache), 1);
    const fs::path kept = fs::directory_iterator(cache)->path();
    EXPECT_EQ(kept.extension(), ".wav");
    const std::string made = Bytes(folder / "first.wav");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(Bytes(kept), made);

    // What the cache holds is what a second writing gives: the command is
    // not run again.
    std::ofstream(kept, std::ios::binary | std::ios::trunc) << "kept bytes";
    ASSERT_TRUE(WriteWithFfmpeg(ToneArguments(440, "0.1"), folder / "second.wav", message)) << message;
    EXPECT_EQ(Bytes(folder / "second.wav"), "kept bytes");

    // Other arguments, or another kind of file, are made anew and kept apart.
    ASSERT_TRUE(WriteWithFfmpeg(ToneArguments(880, "0.1"), folder / "other.wav", message)) << message;
    EXPECT_NE(Bytes(folder / "other.wav"), "kept bytes");
    ASSERT_TRUE(WriteWithFfmpeg(ToneArguments(440, "0.1"), folder / "other.amv", message)) << message;
    EXPECT_EQ(Bytes(folder / "other.amv"), made);
    EXPECT_EQ(FileCount(cache), 3);

    // A command that fails leaves nothing, in the cache or beside it.
    EXPECT_FALSE(WriteWithFfmpeg("-f lavfi -i nosuchsource", folder / "failed.wav", message));
    EXPECT_FALSE(fs::exists(folder / "failed.wav"));
    EXPECT_EQ(FileCount(cache), 3);
}

TEST(TestTitleMediaCacheTest, WithoutTheVariableNothingIsKept) {
    TempFolder folder("media-cache");
    ScopedEnvironment unnamed("KESTRO_MEDIA_CACHE", nullptr);
    std::string message;
    ASSERT_TRUE(WriteWithFfmpeg(ToneArguments(440, "0.1"), folder / "tone.wav", message)) << message;
    EXPECT_EQ(FileCount(folder.Path()), 1);
}

}  // namespace KESTRO_UNITY_ID
