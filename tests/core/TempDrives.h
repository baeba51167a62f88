#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "host/MountedFileSystem.h"
#include "tests/TempFolder.h"
#include "tests/core/FakeCoreEnvironment.h"

// The test environment over drives of the test's own choosing, each a fresh
// folder under one temporary folder that goes at the end; none at first.
class TempDrives : public FakeCoreEnvironment {
public:
    kestro::host::FileSystem& Files() override { return fDrives; }

    // Mounts a new folder as the drive; its host folder, or empty when that failed.
    std::filesystem::path Mount(char letter, const std::string& label = "",
                                kestro::host::DriveType type = kestro::host::DriveType::Fixed) {
        std::filesystem::path folder = fRoot / std::string(1, letter);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !fDrives.Mount({letter, type, label, folder})) return {};
        return folder;
    }
    // Writes a host file with these bytes, making its folders.
    static void Write(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string ReadAll(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const std::filesystem::path& Root() const { return fRoot.Path(); }
    kestro::host::MountedFileSystem fDrives;

private:
    TempFolder fRoot{"drives"};
};
