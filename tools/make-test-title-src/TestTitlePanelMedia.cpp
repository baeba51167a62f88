// The test title's panel media.
#include "tools/make-test-title-src/TestTitlePanelMedia.h"

#include <array>

#include "tools/make-test-title-src/TestTitlePictures.h"

// Writes two opaque striped pictures, the beam and then the key; if the beam fails, the key is not
// tried.
bool WritePanelMedia(const std::filesystem::path& folder, std::string& message) {
    using kestro::host::MakeQuad;
    // Stripes are 300 / 4 = 75 pixels wide, so the two white ones join into a 150-pixel core.
    const std::array beam{MakeQuad(230, 230, 210), MakeQuad(255, 255, 255), MakeQuad(255, 255, 255),
                          MakeQuad(230, 230, 210)};
    // 40 / 3 gives 13-pixel stripes, so the repeated brass covers columns 0 to 25.
    const std::array key{MakeQuad(200, 160, 40), MakeQuad(200, 160, 40), MakeQuad(90, 60, 20)};
    return WriteTitleFile(folder / "flashlight.pic",
                          StripedPictureFile(kFlashlightPictureWidth, kFlashlightPictureHeight, beam), message) &&
           WriteTitleFile(folder / kKeyIconPictureName,
                          StripedPictureFile(kKeyIconPictureWidth, kKeyIconPictureHeight, key), message);
}
