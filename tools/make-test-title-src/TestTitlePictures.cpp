#include "tools/make-test-title-src/TestTitlePictures.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "host/quickdraw/PictWriter.h"

namespace {

// Picture files start with a header that readers skip.
constexpr size_t kHeaderSize = 512;

// Where the folder that the environment's KESTRO_MEDIA_CACHE names keeps what
// the ffmpeg command wrote for these arguments into a file of path's kind: the
// same arguments and extension give the same bytes. Empty when no folder is
// named. The test runs write the test title many times over, and the
// command's start-up costs more than writing the file.
std::filesystem::path CachedFile(const std::string& arguments, const std::filesystem::path& path) {
    const char* folder = std::getenv("KESTRO_MEDIA_CACHE");
    if (folder == nullptr) return {};
    uint64_t hash = 14695981039346656037u;
    for (const char c : arguments + "|" + path.extension().string()) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return std::filesystem::path(folder) / (name + path.extension().string());
}

// Keeps a copy of the written file in the cache. The copy takes its name
// only when whole, so that runs side by side never read half a file.
void KeepInCache(const std::filesystem::path& path, const std::filesystem::path& cached) {
    std::error_code error;
    std::filesystem::create_directories(cached.parent_path(), error);
    const std::filesystem::path partial =
        cached.parent_path() / ("." + cached.filename().string() + "." + std::to_string(std::random_device()()));
    if (std::filesystem::copy_file(path, partial, std::filesystem::copy_options::overwrite_existing, error)) {
        std::filesystem::rename(partial, cached, error);
    }
    std::filesystem::remove(partial, error);
}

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
    // A copy that fails part way is written over by the command.
    const std::filesystem::path cached = CachedFile(arguments, path);
    std::error_code error;
    if (!cached.empty() &&
        std::filesystem::copy_file(cached, path, std::filesystem::copy_options::overwrite_existing, error)) {
        return true;
    }
    const std::string command =
        std::string(KESTRO_FFMPEG) + " -v error -y -nostdin " + arguments + " \"" + target + "\"";
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove(path);
        message = "the ffmpeg command could not write " + target;
        return false;
    }
    if (!cached.empty()) KeepInCache(path, cached);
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
