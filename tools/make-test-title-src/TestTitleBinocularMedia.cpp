// The test title's binoculars picture and its twin view pictures.
#include "tools/make-test-title-src/TestTitleBinocularMedia.h"

// Stops at the first file that cannot be written and passes on the message from WriteTitleFile.
// Pictures written before it stay in the folder, so a failure can leave a partial set.
bool WriteBinocularMedia(const std::filesystem::path& folder, std::string& message) {
    if (!WriteTitleFile(folder / kBinocularsPictureName,
                        StripedPictureFile(kBinocularsPictureWidth, kBinocularsPictureHeight, kBinocularsStripes),
                        message)) {
        return false;
    }
    for (const ViewPicture& picture : kTwinViewPictures) {
        if (!WriteTitleFile(folder / picture.fName, ViewPictureFile(picture), message)) return false;
    }
    return true;
}
