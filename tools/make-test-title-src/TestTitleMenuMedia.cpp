// The test title's main menu media.
#include "tools/make-test-title-src/TestTitleMenuMedia.h"

#include <array>

#include "tools/make-test-title-src/TestTitlePictures.h"

namespace {

// A movie of one colour, or of a colour whose hue turns once over its length.
std::string ColourMovieArguments(const char* colour, int32_t width, int32_t height, int32_t seconds, bool turning) {
    std::string source = "color=c=" + std::string(colour) + ":size=" + std::to_string(width) + "x" +
                         std::to_string(height) + ":rate=5:duration=" + std::to_string(seconds);
    if (turning) source += ",hue=H=2*PI*t/" + std::to_string(seconds);
    return "-f lavfi -i \"" + source + "\" -c:v qtrle";
}

}  // namespace

bool WriteMenuMedia(const std::filesystem::path& folder, std::string& message) {
    using kestro::host::MakeQuad;
    const std::array left{MakeQuad(30, 30, 70), MakeQuad(60, 30, 90)};
    const std::array resume{MakeQuad(220, 180, 60)};
    return WriteTitleFile(folder / "menu-left.pic", StripedPictureFile(472, 480, left), message) &&
           WriteTitleFile(folder / "menu-resume.pic", StripedPictureFile(168, 58, resume), message) &&
           WriteWithFfmpeg(ColourMovieArguments("0x304860", 388, 310, 8, false), folder / "menu-centre.mov",
                           message) &&
           WriteWithFfmpeg(ColourMovieArguments("0xC0A040", 352, 60, 2, true), folder / "menu-title.mov", message) &&
           WriteWithFfmpeg(ColourMovieArguments("0x208040", 168, 480, 12, true), folder / "menu-buttons.mov",
                           message) &&
           WriteWithFfmpeg(ToneArguments(220, "2"), folder / "menu-sound.amv", message) &&
           WriteWithFfmpeg(ToneArguments(880, "0.2"), folder / "menu-click.amv", message);
}
