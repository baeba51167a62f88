/*
 * Checks the service that takes pictures from frame files, picture files and movies, crops and
 * scales them, and turns them into stored bytes and back. Most sources are half red and half blue,
 * so a few pixels tell whether the right part was taken and scaled. The service is tried first on
 * its own and then through KVPhoto, which makes its picture from an asset once and must later draw
 * it without that asset. The movie tests need the host's movie opener in place while a movie is
 * read.
 */
#include "media/PhotoImagingService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/PictureSurface.h"
#include "host/quickdraw/PictReader.h"
#include "host/quickdraw/PictWriter.h"
#include "media/PicFlicFile.h"
#include "platform/QuickTimeMovies.h"
#include "tests/core/TempDrives.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;
using kestro::host::MakeQuad;
using kestro::host::PixelRect;

Path P(const std::string& text) { return Path(String(text.c_str())); }

// A picture of the frame: its left half red, its right half blue.
std::vector<uint8_t> HalvesBytes(const PixelRect& frame) {
    kestro::host::PictWriter writer(frame);
    // For a frame 16 wide the middle is 8: columns 0 to 7 are red and 8 to 15 blue. The tests work
    // out their expected edges from this.
    const int32_t middle = (frame.left + frame.right) / 2;
    writer.PaintRect({frame.left, frame.top, middle, frame.bottom}, MakeQuad(255, 0, 0));
    writer.PaintRect({middle, frame.top, frame.right, frame.bottom}, MakeQuad(0, 0, 255));
    return writer.Finish();
}

// Wraps the same bytes as a picture surface. The new Picture is handed to the surface and is not
// deleted here.
SurfaceRef Halves(const PixelRect& frame) {
    auto* picture = new kestro::host::Picture;
    picture->bytes = HalvesBytes(frame);
    return SurfaceRef(new PictureSurface(picture, 0, 1));
}

// Starts from an empty rectangle, which is also what the take cases expect for a picture that
// could not be taken.
Rect BoundsOf(const SurfaceRef& surface) {
    Rect bounds;
    surface.GetBounds(bounds);
    return bounds;
}

// Colours compared loosely, for pictures that went through a lossy codec.
bool Near(const Color& a, const Color& b) {
    // Each component is judged alone and the limit is inclusive: a difference of 24 passes, 25
    // does not.
    return std::abs(a.red - b.red) <= 24 && std::abs(a.green - b.green) <= 24 && std::abs(a.blue - b.blue) <= 24;
}

const Color kRed(255, 0, 0);
const Color kBlue(0, 0, 255);

// Gives each test a drive C of its own with one frame file and one picture file.
class PhotoImagingServiceTest : public media_test::MediaTest {
protected:
    void SetUp() override {
        c = drives.Mount('C');
        ASSERT_FALSE(c.empty());
        // A frame file of three frames of different sizes, and a picture file.
        PictureSequence sequence;
        // The sizes all differ, so the bounds alone tell which frame was taken.
        sequence.pictures = {Halves({0, 0, 8, 6}), Halves({0, 0, 20, 12}), Halves({0, 0, 6, 4})};
        sequence.times = {Milliseconds(0), Milliseconds(500), Milliseconds(1000)};
        PicFlicFile file;
        ASSERT_TRUE(file.Reopen(P("C:\\FRAMES.PFF"), FileAccess::kCreate));
        ASSERT_TRUE(file.WriteAll(sequence));
        // Closed here because the service opens the file again by its path.
        file.Close();
        const std::vector<uint8_t> picture = HalvesBytes({0, 0, 16, 10});
        // A picture file carries a header in front of the picture, filled with zeros here. The
        // bytes given to DrawStored elsewhere have no such header.
        TempDrives::Write(c / "STILL.PIC", std::string(kestro::host::kPictFileHeaderSize, '\0') +
                                               std::string(picture.begin(), picture.end()));
    }

    TempDrives drives;
    fs::path c;
    PhotoImagingService service;
};

struct TakeCase {
    const char* name;
    const char* path;
    uint32_t format;
    uint32_t position;
    Rect bounds;  // empty: nothing is taken
};

class PhotoTakeTest : public PhotoImagingServiceTest, public testing::WithParamInterface<TakeCase> {};

// The validity and the bounds are both checked, so a case with empty bounds demands an invalid
// surface and not merely an empty one.
TEST_P(PhotoTakeTest, TakesTheAssetsPictureAtThePosition) {
    const TakeCase& t = GetParam();
    const SurfaceRef picture = service.TakePicture(P(t.path), t.format, t.position);
    EXPECT_EQ(picture.IsValid(), !t.bounds.IsEmpty());
    EXPECT_EQ(BoundsOf(picture), t.bounds);
}

// In these cases format 18 takes the position as a frame index, while 19 takes a whole picture
// file whatever the position. Index 3 is the first past the end of three frames, and 0x80000000
// would turn negative as a signed 32-bit index. The format has to suit the file: STILL.PIC taken
// as frames gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoTakeTest,
    testing::Values(TakeCase{"FirstFrame", "C:\\FRAMES.PFF", 18, 0, Rect(0, 0, 8, 6)},
                    TakeCase{"LaterFrame", "C:\\FRAMES.PFF", 18, 1, Rect(0, 0, 20, 12)},
                    TakeCase{"FramePastTheEnd", "C:\\FRAMES.PFF", 18, 3, Rect()},
                    TakeCase{"FrameHugePosition", "C:\\FRAMES.PFF", 18, 0x80000000u, Rect()},
                    TakeCase{"PictureFile", "C:\\STILL.PIC", 19, 0, Rect(0, 0, 16, 10)},
                    TakeCase{"PictureFilePositionIgnored", "C:\\STILL.PIC", 19, 5, Rect(0, 0, 16, 10)},
                    TakeCase{"PictureFileReadAsFrames", "C:\\STILL.PIC", 18, 0, Rect()},
                    TakeCase{"MissingFile", "C:\\NONE.PIC", 19, 0, Rect()},
                    TakeCase{"OtherFormat", "C:\\STILL.PIC", 24, 0, Rect()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhotoImagingServiceTest, TheCropIsScaledToFillTheDestination) {
    const SurfaceRef picture = Halves({0, 0, 16, 10});
    // The crop straddles the halves: scaled twice over, the left three columns
    // of it (6 pixels) are red, the rest blue.
    SurfaceRef drawn = service.DrawCropped(picture, Rect(5, 2, 11, 6), Rect(100, 100, 112, 108));
    ASSERT_TRUE(drawn.IsValid());
    // Only the size of the destination counts: it lies at (100, 100), but the drawn surface starts
    // at (0, 0).
    EXPECT_EQ(BoundsOf(drawn), Rect(0, 0, 12, 8));
    // Columns 5 and 6 lie on either side of the change of colour and are compared exactly, so
    // scaling must not blend them. The first and last rows show that the full height is filled.
    for (const int32_t y : {0, 7}) {
        EXPECT_EQ(media_test::PixelAt(drawn, Point(0, y)), kRed);
        EXPECT_EQ(media_test::PixelAt(drawn, Point(5, y)), kRed);
        EXPECT_EQ(media_test::PixelAt(drawn, Point(6, y)), kBlue);
        EXPECT_EQ(media_test::PixelAt(drawn, Point(11, y)), kBlue);
    }
    // No source, a crop without width and a destination without width must each give an invalid
    // surface.
    EXPECT_FALSE(service.DrawCropped(SurfaceRef(), Rect(0, 0, 4, 4), Rect(0, 0, 4, 4)).IsValid());
    EXPECT_FALSE(service.DrawCropped(picture, Rect(4, 4, 4, 8), Rect(0, 0, 4, 4)).IsValid());
    EXPECT_FALSE(service.DrawCropped(picture, Rect(0, 0, 4, 4), Rect(0, 0, 0, 4)).IsValid());
}

TEST_F(PhotoImagingServiceTest, StoredBytesAreDrawnScaledToTheDestination) {
    const std::vector<uint8_t> bytes = HalvesBytes({0, 0, 4, 2});
    SurfaceRef drawn = service.DrawStored(bytes, Rect(0, 0, 8, 4));
    ASSERT_TRUE(drawn.IsValid());
    EXPECT_EQ(BoundsOf(drawn), Rect(0, 0, 8, 4));
    // The 4x2 picture is doubled, so its middle moves from 2 to 4: column 3 is the last red one
    // and column 4 the first blue one.
    EXPECT_EQ(media_test::PixelAt(drawn, Point(3, 3)), kRed);
    EXPECT_EQ(media_test::PixelAt(drawn, Point(4, 0)), kBlue);
}

struct DamageCase {
    const char* name;
    int32_t keep;      // bytes kept of the picture (negative: all)
    size_t at;         // byte overwritten, when value is not negative
    int32_t value;
};

class PhotoDamagedTest : public PhotoImagingServiceTest, public testing::WithParamInterface<DamageCase> {};

// Shortens a good picture or overwrites one byte of it, and expects no surface at all rather than
// a partly drawn one.
TEST_P(PhotoDamagedTest, DamagedStoredBytesDrawNothing) {
    const DamageCase& d = GetParam();
    std::vector<uint8_t> bytes = HalvesBytes({0, 0, 4, 2});
    if (d.keep >= 0) bytes.resize(static_cast<size_t>(d.keep));
    // The cut comes first, and at() throws for a place beyond it, so a case cannot quietly
    // overwrite a byte it has removed.
    if (d.value >= 0) bytes.at(d.at) = static_cast<uint8_t>(d.value);
    EXPECT_FALSE(service.DrawStored(bytes, Rect(0, 0, 8, 4)).IsValid());
}

// The cuts fall after the two-byte size, inside the eight-byte frame, right behind the frame at
// 10, and among the records that follow. The last case keeps the full length and spoils one byte
// in the records.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoDamagedTest,
    testing::Values(DamageCase{"Empty", 0, 0, -1}, DamageCase{"SizeOnly", 2, 0, -1},
                    DamageCase{"FrameCut", 7, 0, -1}, DamageCase{"NoRecords", 10, 0, -1},
                    DamageCase{"RecordsCut", 20, 0, -1}, DamageCase{"UnknownRecord", -1, 12, 0xFF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhotoImagingServiceTest, CompressedPicturesDrawBackAsTheyWere) {
    // Makes a 32x20 surface by scaling, so that the loop can compress a drawn surface as well as a
    // picture surface of the same size.
    const SurfaceRef world = service.DrawCropped(Halves({0, 0, 16, 10}), Rect(0, 0, 16, 10), Rect(0, 0, 32, 20));
    ASSERT_TRUE(world.IsValid());
    for (const SurfaceRef& source : {world, Halves({0, 0, 32, 20})}) {
        const std::vector<uint8_t> jpeg = service.Compress(source, PictureSurface::kJpegCodec, 768);
        // The compressed result is itself a picture with a frame, which is why its size can be
        // read this way and the same bytes go straight to DrawStored.
        const auto info = kestro::host::ReadPictInfo(jpeg);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->frame.right - info->frame.left, 32);
        EXPECT_EQ(info->frame.bottom - info->frame.top, 20);
        SurfaceRef drawn = service.DrawStored(jpeg, Rect(0, 0, 32, 20));
        ASSERT_TRUE(drawn.IsValid());
        // Columns 4 and 28 lie 12 pixels from the change at 16, where the lossy codec may smear
        // the two colours into each other.
        EXPECT_TRUE(Near(media_test::PixelAt(drawn, Point(4, 10)), kRed));
        EXPECT_TRUE(Near(media_test::PixelAt(drawn, Point(28, 10)), kBlue));
    }
    // A codec other than JPEG, or a source without a surface, gives empty bytes.
    EXPECT_TRUE(service.Compress(world, 0x706E6720 /* "png " */, 768).empty());
    EXPECT_TRUE(service.Compress(SurfaceRef(), PictureSurface::kJpegCodec, 768).empty());
}

// A photo's asset, position and crop, with the colours expected near the left and right edges of
// what is drawn.
struct PhotoCase {
    const char* name;
    const char* path;
    uint32_t position;
    Rect crop;
    Color left;
    Color right;
};

class PhotoEndToEndTest : public PhotoImagingServiceTest, public testing::WithParamInterface<PhotoCase> {};

TEST_P(PhotoEndToEndTest, APhotosOwnPictureDrawsWithoutItsAsset) {
    const PhotoCase& p = GetParam();
    KVPhoto photo(nullptr, P(p.path), p.crop, p.position, 2);
    const Rect destination(0, 0, 24, 16);
    ASSERT_TRUE(photo.MakePicture(service, destination));
    ASSERT_TRUE(photo.HasPicture());
    EXPECT_EQ(photo.PictureFrame(), destination);
    // Another disc in use: the stored picture is all there is to draw.
    for (const uint8_t disc : {uint8_t{2}, uint8_t{3}}) {
        // On the second round the path is empty and the disc is 3, so the photo has no asset to go
        // back to.
        SurfaceRef drawn = photo.Draw(service, destination, disc == 2 ? P(p.path) : Path(), disc);
        ASSERT_TRUE(drawn.IsValid());
        EXPECT_EQ(BoundsOf(drawn), destination);
        EXPECT_TRUE(Near(media_test::PixelAt(drawn, Point(2, 8)), p.left));
        EXPECT_TRUE(Near(media_test::PixelAt(drawn, Point(21, 8)), p.right));
    }
}

// The second frame is 20 wide with its middle at 10. Cropped from 10 to 20 it is blue on both
// sides, which would fail if the crop were ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoEndToEndTest,
    testing::Values(PhotoCase{"FrameFile", "C:\\FRAMES.PFF", 1, Rect(0, 0, 20, 12), kRed, kBlue},
                    PhotoCase{"FrameFileRightHalf", "C:\\FRAMES.PFF", 1, Rect(10, 0, 20, 12), kBlue, kBlue},
                    PhotoCase{"PictureFile", "C:\\STILL.PIC", 0, Rect(0, 0, 16, 10), kRed, kBlue}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhotoImagingServiceTest, NoPictureIsMadeFromAnAssetThatCannotBeRead) {
    KVPhoto photo(nullptr, P("C:\\NONE.PFF"), Rect(0, 0, 8, 6), 0, 2);
    EXPECT_FALSE(photo.MakePicture(service, Rect(0, 0, 24, 16)));
    EXPECT_FALSE(photo.HasPicture());
}

// A one-second 64x48 movie, red for its first half and blue for its second,
// made by the ffmpeg command once per run; its host path, or "" when ffmpeg failed.
std::string RedThenBlueMovie() {
    // A function-local static is initialised once, on the first call, so the command runs once
    // however many tests ask, and a failure is remembered as well.
    static const std::string path = [] {
        const fs::path file = fs::path(KESTRO_MEDIA_FIXTURE_DIR) / "PHOTO-RED-BLUE.MOV";
        const std::string command =
            std::string(KESTRO_FFMPEG) +
            " -v error -y -nostdin -filter_complex \"color=c=red:s=64x48:r=10:d=0.5[a];"
            "color=c=blue:s=64x48:r=10:d=0.5[b];[a][b]concat=n=2:v=1:a=0[v]\" -map \"[v]\" -c:v qtrle \"" +
            file.string() + "\"";
        return std::system(command.c_str()) == 0 ? file.string() : std::string();
    }();
    return path;
}

// Stands apart from the drive fixture: the movie is given by its host path. The opener is put in
// place for the whole life of each test.
class PhotoMovieTest : public media_test::MediaTest, public testing::WithParamInterface<uint32_t> {
protected:
    PhotoMovieTest() : fPrevious(UseMovieOpener(&OpenHostMovie)) {}
    ~PhotoMovieTest() override { UseMovieOpener(fPrevious); }

    MovieOpener fPrevious;
    PhotoImagingService service;
};

TEST_P(PhotoMovieTest, TakesTheFrameAtATimeInTheMoviesScale) {
    const std::string file = RedThenBlueMovie();
    ASSERT_FALSE(file.empty());
    const std::unique_ptr<QtMovie> movie = QtMovie::NewFromFile(file);
    ASSERT_NE(movie, nullptr);
    const uint32_t scale = movie->TimeScale();
    const Path path = P(file);
    // The scale is the number of units in a second, so a quarter of it is 250 ms, in the red, and
    // three quarters is 750 ms, in the blue. With a scale of 600 these are 150 and 450.
    for (const auto& [time, colour] : {std::pair{0u, kRed}, std::pair{scale / 4, kRed}, std::pair{scale * 3 / 4, kBlue}}) {
        SurfaceRef frame = service.TakePicture(path, GetParam(), time);
        ASSERT_TRUE(frame.IsValid()) << time;
        EXPECT_EQ(BoundsOf(frame), Rect(0, 0, 64, 48));
        for (const Point& p : {Point(0, 0), Point(63, 47), Point(32, 24)}) {
            EXPECT_TRUE(Near(media_test::PixelAt(frame, p), colour)) << time;
        }
    }
    EXPECT_FALSE(service.TakePicture(P(file + ".none"), GetParam(), 0).IsValid());
}

// Both formats must give the same frames for a movie file.
INSTANTIATE_TEST_SUITE_P(Formats, PhotoMovieTest, testing::Values(22u, 23u));

TEST_F(PhotoImagingServiceTest, APhotoOfAMovieKeepsTheCroppedFrame) {
    const MovieOpener previous = UseMovieOpener(&OpenHostMovie);
    const std::string file = RedThenBlueMovie();
    ASSERT_FALSE(file.empty());
    const std::unique_ptr<QtMovie> movie = QtMovie::NewFromFile(file);
    ASSERT_NE(movie, nullptr);
    // Three quarters of a second in, the frame is blue. The crop is 32 by 32, the size of the
    // destination, so nothing is scaled.
    KVPhoto photo(nullptr, P(file), Rect(16, 8, 48, 40), movie->TimeScale() * 3 / 4, 2);
    const bool made = photo.MakePicture(service, Rect(0, 0, 32, 32));
    // The opener is put back before Draw. Together with the empty path and the other disc number,
    // this leaves the stored picture as the only source.
    UseMovieOpener(previous);
    ASSERT_TRUE(made);
    SurfaceRef drawn = photo.Draw(service, Rect(0, 0, 32, 32), Path(), 3);
    ASSERT_TRUE(drawn.IsValid());
    EXPECT_TRUE(Near(media_test::PixelAt(drawn, Point(16, 16)), kBlue));
}

}  // namespace
