#pragma once

// A fresh folder of one benchmark run's own under the temporary folder (TMPDIR,
// else /tmp), removed with everything in it when the object goes: at the end
// of main, or at exit for one held in a static. Benchmarks make their files
// in one of these, so that a run leaves nothing behind, and two runs at once
// never share a file.

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

class BenchFolder {
public:
    // The folder's name starts with kestro-<label>-, so that one left behind by
    // a killed run says which benchmark made it.
    explicit BenchFolder(const std::string& label) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("kestro-" + label + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "cannot make a folder like " + pattern);
        }
        fPath = pattern;
    }
    ~BenchFolder() {
        std::error_code error;
        std::filesystem::remove_all(fPath, error);
        if (error) std::fprintf(stderr, "cannot remove %s: %s\n", fPath.c_str(), error.message().c_str());
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& Path() const { return fPath; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return fPath / name; }

private:
    std::filesystem::path fPath;
};
