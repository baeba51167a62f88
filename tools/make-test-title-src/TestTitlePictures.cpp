#include "tools/make-test-title-src/TestTitlePictures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "host/quickdraw/PictWriter.h"

namespace {

// Picture files start with a header that readers skip.
constexpr size_t kHeaderSize = 512;

}  // namespace

std::string StripedPictureFile(int32_t width, int32_t height, std::span<const kestro::host::Quad> stripes) {
    kestro::host::PictWriter writer({0, 0, width, height});
    const int32_t stripe = width / static_cast<int32_t>(stripes.size());
    for (size_t i = 0; i < stripes.size(); ++i) {
        const int32_t left = static_cast<int32_t>(i) * stripe;
        writer.PaintRect({left, 0, left + stripe, height}, stripes[i]);
    }
    return PictureFile(writer.Finish());
}

std::string PictureFile(std::span<const uint8_t> data) {
    std::string file(kHeaderSize, '\0');
    file.append(data.begin(), data.end());
    return file;
}

std::string ViewPictureFile(const ViewPicture& picture) {
    return StripedPictureFile(kViewPictureWidth, kViewPictureHeight, picture.fStripes);
}

bool WriteTitleFile(const std::filesystem::path& path, const std::string& bytes, std::string& message) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        message = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool WriteViewPictures(const std::filesystem::path& folder, std::string& message) {
    for (const ViewPicture& picture : kViewPictures) {
        if (!WriteTitleFile(folder / picture.fName, ViewPictureFile(picture), message)) return false;
    }
    return true;
}

bool WriteWithFfmpeg(const std::string& arguments, const std::filesystem::path& path, std::string& message) {
    const std::string target = path.string();
    // The path goes to the shell between double quotes.
    if (target.find_first_of("\"$`\\") != std::string::npos) {
        message = "cannot name " + target + " to the ffmpeg command";
        return false;
    }
    const std::string command =
        std::string(KESTRO_FFMPEG) + " -v error -y -nostdin " + arguments + " \"" + target + "\"";
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove(path);
        message = "the ffmpeg command could not write " + target;
        return false;
    }
    return true;
}

bool WriteViewMovie(const std::filesystem::path& folder, std::string& message) {
    // QuickTime Animation in a QuickTime file, ten frames a second.
    return WriteWithFfmpeg("-f lavfi -i testsrc=size=" + std::to_string(kViewPictureWidth) + "x" +
                               std::to_string(kViewPictureHeight) +
                               ":rate=10:duration=" + std::to_string(kViewMovieMilliseconds / 1000) + " -c:v qtrle",
                           folder / kViewMovieName, message);
}

bool WriteBeaconMovie(const std::filesystem::path& folder, std::string& message) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "0x%06X", static_cast<unsigned>(kBeaconMovieColour & 0xFFFFFFu));
    return WriteWithFfmpeg(std::string("-f lavfi -i color=c=") + colour + ":size=" +
                               std::to_string(kBeaconMovieWidth) + "x" + std::to_string(kBeaconMovieHeight) +
                               ":rate=10:duration=3 -c:v qtrle",
                           folder / kBeaconMovieName, message);
}

std::string ToneArguments(int32_t frequency, const char* seconds) {
    return "-f lavfi -i sine=frequency=" + std::to_string(frequency) + ":duration=" + seconds +
           ":sample_rate=11025 -c:a pcm_s16le -f wav";
}

bool WriteNavBeep(const std::filesystem::path& folder, std::string& message) {
    return WriteWithFfmpeg(ToneArguments(1320, "0.15"), folder / kNavBeepName, message);
}
