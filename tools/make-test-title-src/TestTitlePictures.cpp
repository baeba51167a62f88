#include "tools/make-test-title-src/TestTitlePictures.h"

#include <fstream>
#include <vector>

#include "host/quickdraw/PictWriter.h"

namespace {

// Picture files start with a header that readers skip.
constexpr size_t kHeaderSize = 512;

}  // namespace

std::string ViewPictureFile(const ViewPicture& picture) {
    kestro::host::PictWriter writer({0, 0, kViewPictureWidth, kViewPictureHeight});
    for (size_t i = 0; i < picture.fStripes.size(); ++i) {
        const int32_t left = static_cast<int32_t>(i) * kViewPictureStripe;
        writer.PaintRect({left, 0, left + kViewPictureStripe, kViewPictureHeight}, picture.fStripes[i]);
    }
    const std::vector<uint8_t> data = writer.Finish();
    std::string file(kHeaderSize, '\0');
    file.append(data.begin(), data.end());
    return file;
}

bool WriteViewPictures(const std::filesystem::path& folder, std::string& message) {
    for (const ViewPicture& picture : kViewPictures) {
        const std::filesystem::path path = folder / picture.fName;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string bytes = ViewPictureFile(picture);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            message = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}
