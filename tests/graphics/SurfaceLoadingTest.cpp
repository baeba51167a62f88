/*
 * Checks how a surface kind is chosen for an image and that loading creates a surface of that
 * kind. A bitmap file leads to a DIB section, other formats to a graphics world. The choice comes
 * from a detected format, a source type or the path's extension, and the load functions then ask
 * the installed kinds for a surface and load into it.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/AssetFormat.h"
#include "core/Path.h"
#include "core/String.h"
#include "graphics/SurfaceLoading.h"
#include "platform/FileAccess.h"
#include "tests/core/FakeSurface.h"

namespace KESTRO_UNITY_ID {

TEST(SurfaceLoadingTest, OnlyBmpImagesGoIntoADibSection)
{
    EXPECT_EQ(ImageKindForFormat(AssetFormat::kBmp), Surface::kDib);
    // The casts give the list elements one type, which the loop's initializer list needs. 999
    // stands for a number outside the named formats.
    for (uint32_t format : {uint32_t{AssetFormat::kPict}, uint32_t{AssetFormat::kJpeg}, uint32_t{AssetFormat::kGif},
                            uint32_t{AssetFormat::kImageResource}, uint32_t{AssetFormat::kUnknown}, 999u}) {
        EXPECT_EQ(ImageKindForFormat(format), Surface::kGWorld) << "format " << format;
    }
}

struct PathCase {
    const char* name;
    const char* path;
    int32_t sourceType;
    int32_t kind;
};

class ImageKindForPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ImageKindForPathTest, ChoosesByTheSourceType)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(ImageKindForPath(Path(String(c.path)), c.sourceType), c.kind);
}

// Source type 0 leaves the choice to the extension, matched without regard to case. Other types
// override the name: 3 makes room.pct a DIB section, while 2 and -1 make room.bmp a graphics
// world.
INSTANTIATE_TEST_SUITE_P(
    SurfaceLoading, ImageKindForPathTest,
    ::testing::Values(PathCase{"BmpExtension", "art\\room.BMP", 0, Surface::kDib},
                      PathCase{"PictExtension", "art\\room.pct", 0, Surface::kGWorld},
                      PathCase{"NoExtension", "art\\room", 0, Surface::kGWorld},
                      PathCase{"BmpWhateverTheName", "art\\room.pct", 3, Surface::kDib},
                      PathCase{"PictWhateverTheName", "art\\room.bmp", 2, Surface::kGWorld},
                      PathCase{"NegativeType", "art\\room.bmp", -1, Surface::kGWorld}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(SurfaceLoadingTest, LoadsGiveTheReferenceASurfaceOfTheChosenKind)
{
    FakeSurfaceKinds kinds;
    FileAccess file;  // not open: nothing to detect, the source type decides
    SurfaceRef bmp;
    // The 3 is the source type, the same number that picks a DIB section in the path cases above.
    EXPECT_EQ(LoadSurfaceFromFile(bmp, file, 5, 3, 1), 1);
    EXPECT_EQ(bmp.Kind(), Surface::kDib);
    EXPECT_EQ(RefCounted::IsShared(bmp.GetSurface()), 1u);
    // The surface made last has recorded one call, the load from an open file.
    EXPECT_EQ(kinds.fMade.back()->Names(), std::vector<std::string>{"open file"});

    SurfaceRef unknown;
    EXPECT_EQ(LoadSurfaceFromFile(unknown, file, 0, 1, 0), 1);
    EXPECT_EQ(unknown.Kind(), Surface::kGWorld);

    SurfaceRef resource;
    EXPECT_EQ(LoadSurfaceFromResource(resource, 128, 2, 0), 1);  // a bitmap resource
    EXPECT_EQ(resource.Kind(), Surface::kGWorld);
    EXPECT_EQ(kinds.fMade.back()->Names(), std::vector<std::string>{"resource"});

    // From here on the fake refuses to make surfaces, and both loads must report 0 instead of
    // loading into nothing. It is set last because the loads above need it to succeed.
    kinds.fCanMake = false;
    SurfaceRef none;
    EXPECT_EQ(LoadSurfaceFromResource(none, 128, 2, 0), 0);
    EXPECT_EQ(LoadSurfaceFromFile(none, file, 0, 3, 0), 0);
}

}  // namespace
