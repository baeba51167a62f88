// The test title's main menu media.
#include "tools/make-test-title-src/TestTitleMenuMedia.h"

#include <array>

#include "tools/make-test-title-src/TestTitlePictures.h"

namespace {

// A movie of one colour with a frame drawn inside its edges, or of a colour
// whose hue turns once over its length: each picture shows where its edges
// lie, so that a picture drawn out of place shows.
std::string FramedMovieArguments(const char* colour, const char* edge, int32_t width, int32_t height,
                                 int32_t seconds, bool turning) {
    std::string source = "color=c=" + std::string(colour) + ":size=" + std::to_string(width) + "x" +
                         std::to_string(height) + ":rate=10:duration=" + std::to_string(seconds);
    if (turning) source += ",hue=H=2*PI*t/" + std::to_string(seconds);
    source += ",drawbox=x=4:y=4:w=" + std::to_string(width - 8) + ":h=" + std::to_string(height - 8) +
              ":color=" + edge + ":t=3";
    return "-f lavfi -i \"" + source + "\" -c:v qtrle";
}

// The menu's button column: each of the seven buttons drawn at its place,
// lit from its rollover time until a little after its highlight time (the
// menu shows the highlight time when the button is clicked), dark at every
// other time, the idle frame among them.
std::string ButtonColumnArguments() {
    struct Button {
        int32_t top;
        int32_t rollover;  // milliseconds
        int32_t highlight;
    };
    constexpr Button kButtons[] = {{78, 6200, 6700},   {126, 7000, 7500}, {175, 7800, 8300}, {225, 8600, 9100},
                                   {275, 9400, 9900},  {330, 10200, 10700}, {385, 11000, 11500}};
    constexpr int32_t kWidth = 166;
    constexpr int32_t kHeight = 36;
    std::string source = "color=c=0x208040:size=168x480:rate=10:duration=12";
    for (const Button& button : kButtons) {
        const std::string place = "x=0:y=" + std::to_string(button.top) + ":w=" + std::to_string(kWidth) +
                                  ":h=" + std::to_string(kHeight);
        source += ",drawbox=" + place + ":color=0x103820:t=fill";
        source += ",drawbox=" + place + ":color=0xE0E070:t=fill:enable='between(t," +
                  std::to_string(button.rollover / 1000.0) + "," + std::to_string(button.highlight / 1000.0 + 0.15) +
                  ")'";
        source += ",drawbox=" + place + ":color=0xF0F0F0:t=2";
    }
    return "-f lavfi -i \"" + source + "\" -c:v qtrle";
}

}  // namespace

std::string MenuScreenPictureFile(const MenuScreenMedia& screen) {
    return StripedPictureFile(640, 480, screen.fStripes);
}

std::string MenuScreenBackFile(const MenuScreenMedia& screen) {
    return StripedPictureFile(screen.fBack.Width(), screen.fBack.Height(), screen.fBackStripes);
}

bool WriteMenuMedia(const std::filesystem::path& folder, std::string& message) {
    using kestro::host::MakeQuad;
    for (const MenuScreenMedia& screen : kMenuScreens) {
        if (!WriteTitleFile(folder / screen.fPicture, MenuScreenPictureFile(screen), message) ||
            !WriteTitleFile(folder / screen.fBackPicture, MenuScreenBackFile(screen), message)) {
            return false;
        }
    }
    const std::array left{MakeQuad(30, 30, 70), MakeQuad(60, 30, 90)};
    const std::array resume{MakeQuad(220, 180, 60)};
    return WriteTitleFile(folder / "menu-left.pic", StripedPictureFile(472, 480, left), message) &&
           WriteTitleFile(folder / "menu-resume.pic", StripedPictureFile(168, 58, resume), message) &&
           WriteWithFfmpeg(FramedMovieArguments("0x304860", "0x90B0D0", 388, 310, 8, false),
                           folder / "menu-centre.mov", message) &&
           WriteWithFfmpeg(FramedMovieArguments("0xC0A040", "0x402010", 352, 60, 2, true), folder / "menu-title.mov",
                           message) &&
           WriteWithFfmpeg(ButtonColumnArguments(), folder / "menu-buttons.mov", message) &&
           WriteWithFfmpeg(ToneArguments(220, "2"), folder / "menu-sound.amv", message) &&
           WriteWithFfmpeg(ToneArguments(880, "0.2"), folder / "menu-click.amv", message);
}
