#include "tools/make-test-title-src/TestTitlePictures.h"

#include <cstdlib>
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

bool WriteViewMovie(const std::filesystem::path& folder, std::string& message) {
    const std::filesystem::path path = folder / kViewMovieName;
    const std::string target = path.string();
    // The path goes to the shell between double quotes.
    if (target.find_first_of("\"$`\\") != std::string::npos) {
        message = "cannot name " + target + " to the ffmpeg command";
        return false;
    }
    // QuickTime Animation in a QuickTime file, ten frames a second.
    const std::string command = std::string(KESTRO_FFMPEG) +
                                " -v error -y -nostdin -f lavfi -i testsrc=size=" + std::to_string(kViewPictureWidth) +
                                "x" + std::to_string(kViewPictureHeight) + ":rate=10:duration=" +
                                std::to_string(kViewMovieMilliseconds / 1000) + " -c:v qtrle \"" + target + "\"";
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove(path);
        message = "the ffmpeg command could not write " + target;
        return false;
    }
    return true;
}
