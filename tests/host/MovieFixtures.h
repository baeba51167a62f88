#pragma once

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

// Movies the ffmpeg command makes at test time, each once a run, in the
// host fixture folder. Pictures: red for the first half second, blue for the
// second, 64 x 48 at 10 frames a second.
namespace movie_test {

// The pictures as a filter graph, and the option that maps them: the inputs
// come between the two.
inline const char* kTwoColours =
    "-filter_complex \"color=c=red:s=64x48:r=10:d=0.5[a];color=c=blue:s=64x48:r=10:d=0.5[b];"
    "[a][b]concat=n=2:v=1:a=0[v]\"";
inline const char* kPictures = " -map \"[v]\" ";

// Runs ffmpeg with inputs and options, writing name; the file's path.
inline std::filesystem::path MakeMovie(const std::string& name, const std::string& arguments) {
    static std::set<std::string> made;
    const std::filesystem::path path = std::filesystem::path(KESTRO_HOST_FIXTURE_DIR) / name;
    if (made.insert(name).second) {
        const std::string command = std::string(KESTRO_FFMPEG) + " -v error -y -nostdin " + arguments + " \"" +
                                    path.string() + "\"";
        if (std::system(command.c_str()) != 0) std::filesystem::remove(path);
    }
    return path;
}

}  // namespace movie_test
