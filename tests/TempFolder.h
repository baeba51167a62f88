#pragma once

// A fresh, empty folder of the test's own under the temporary folder (TMPDIR,
// else /tmp), removed with everything in it when the object goes: at the end of
// the scope or fixture that holds it, whether the test passed or an assertion
// returned early. Every test that needs files on disk makes them in one of
// these, so a run leaves nothing behind in the temporary folder.
// (1) Path() names a folder that this object made and no other test shares.
// (2) A folder that cannot be made throws, so no test writes beside it instead.
// (3) A folder that cannot be removed fails the test that made it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

class TempFolder {
public:
    // The folder's name starts with kestro-<label>-, so that one left behind by
    // a killed run says which test made it.
    explicit TempFolder(const std::string& label = "test") {
        std::string pattern = (std::filesystem::temp_directory_path() / ("kestro-" + label + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "cannot make a folder like " + pattern);
        }
        fPath = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(fPath, error);
        if (error) ADD_FAILURE() << "cannot remove " << fPath << ": " << error.message();
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return fPath; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return fPath / name; }

private:
    std::filesystem::path fPath;
};
