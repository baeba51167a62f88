// The fault injector over real folders: one small save-like sequence (a new
// file written, synced and put in place of another) with each fault at each
// of its calls, and what the disk holds after it.

#include "host/FaultingFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/MountedFileSystem.h"
#include "tests/TempFolder.h"

namespace KESTRO_UNITY_ID {

using kestro::host::DriveType;
using kestro::host::FaultingFileSystem;
using kestro::host::FileError;
using kestro::host::FileMode;
using Fault = FaultingFileSystem::Fault;

std::optional<std::string> HostText(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FaultCase {
    const char* name;
    Fault fault;
    uint64_t nth;
    std::optional<std::string> temporary;  // what U:\NEW.tmp holds after the sequence
    std::optional<std::string> target;     // and U:\SAVE.k
    FileError replaced;                    // what the Replace answered
};

class FaultingFileSystemTest : public testing::TestWithParam<FaultCase> {
protected:
    FaultingFileSystemTest() {
        std::filesystem::create_directories(fRoot / "u");
        std::filesystem::create_directories(fRoot / "c");
        std::ofstream(fRoot / "u" / "SAVE.k", std::ios::binary) << "old";
        EXPECT_TRUE(fMounted.Mount({'C', DriveType::Fixed, "C", fRoot / "c"}));
        EXPECT_TRUE(fMounted.Mount({'U', DriveType::Fixed, "U", fRoot / "u"}));
    }

    // Writes "new" into U:\NEW.tmp, syncs it and puts it in place of
    // U:\SAVE.k, going on whatever fails, as a careless caller would; the
    // Replace's answer.
    FileError Save() {
        std::unique_ptr<kestro::host::File> file = fFiles.Open("U:\\NEW.tmp", FileMode::CreateAlways);
        if (file != nullptr) {
            file->WriteAt(0, "new", 3);
            file->Flush();
        }
        file.reset();
        return fFiles.Replace("U:\\NEW.tmp", "U:\\SAVE.k");
    }

    TempFolder fRoot{"faulting"};
    kestro::host::MountedFileSystem fMounted;
    FaultingFileSystem fFiles{fMounted, 'u'};
};

// The calls counted: the Open, the WriteAt, the Flush, and the Replace as
// its rename and its folder sync.
TEST_F(FaultingFileSystemTest, CountsEachCallOnTheDriveThatReachesTheDisk) {
    fFiles.Plan(Fault::None, 0);
    EXPECT_EQ(Save(), FileError::None);
    std::vector<std::string> calls;
    for (const auto& call : fFiles.Log()) calls.push_back(call.what + " " + call.path);
    EXPECT_EQ(calls, (std::vector<std::string>{"Open U:\\NEW.tmp", "WriteAt U:\\NEW.tmp", "Flush U:\\NEW.tmp",
                                               "Replace U:\\SAVE.k", "Replace: folder sync U:\\SAVE.k"}));
    EXPECT_EQ(HostText(fRoot / "u" / "SAVE.k"), "new");
}

// Calls on another drive are neither counted nor failed.
TEST_F(FaultingFileSystemTest, LeavesOtherDrivesAlone) {
    fFiles.Plan(Fault::Kill, 1);
    std::unique_ptr<kestro::host::File> file = fFiles.Open("C:\\OTHER", FileMode::CreateAlways);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->WriteAt(0, "x", 1));
    EXPECT_EQ(fFiles.Calls(), 0u);
    EXPECT_FALSE(fFiles.Struck());
    EXPECT_EQ(HostText(fRoot / "c" / "OTHER"), "x");
}

TEST_P(FaultingFileSystemTest, TheDiskHoldsWhatTheFaultLeft) {
    const FaultCase& fault = GetParam();
    fFiles.Plan(fault.fault, fault.nth);
    EXPECT_EQ(Save(), fault.replaced);
    EXPECT_TRUE(fFiles.Struck());
    EXPECT_EQ(fFiles.Killed(), fault.fault == Fault::Kill);
    EXPECT_EQ(HostText(fRoot / "u" / "NEW.tmp"), fault.temporary);
    EXPECT_EQ(HostText(fRoot / "u" / "SAVE.k"), fault.target);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultingFileSystemTest,
    testing::Values(
        // A kill: nothing from the call on reaches the disk.
        FaultCase{"KillAtTheOpen", Fault::Kill, 1, std::nullopt, "old", FileError::IoError},
        FaultCase{"KillAtTheWrite", Fault::Kill, 2, "", "old", FileError::IoError},
        FaultCase{"KillAtTheRename", Fault::Kill, 4, "new", "old", FileError::IoError},
        FaultCase{"KillAtTheFolderSync", Fault::Kill, 5, "new", "old", FileError::IoError},
        // An I/O error fails that call only; a failed folder sync leaves the
        // new file in place and, as the mounted replace, reports nothing.
        FaultCase{"IoErrorAtTheWrite", Fault::IoError, 2, std::nullopt, "", FileError::None},
        FaultCase{"IoErrorAtTheRename", Fault::IoError, 4, "new", "old", FileError::IoError},
        FaultCase{"IoErrorAtTheFolderSync", Fault::IoError, 5, std::nullopt, "new", FileError::None},
        // A full disk stays full: whatever takes room fails from then on.
        FaultCase{"FullAtTheWrite", Fault::NoSpace, 2, "", "old", FileError::NoSpace},
        FaultCase{"FullAtTheFolderSync", Fault::NoSpace, 5, std::nullopt, "new", FileError::None}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace KESTRO_UNITY_ID
