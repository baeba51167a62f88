// What is wrong with a path a user gave, as each kind of use sees it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/PathProblems.h"
#include "tests/TempFolder.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

// One folder holding a thing of every kind; "" stands for a path that is fit.
class PathProblemsTest : public ::testing::Test {
protected:
    // Runs once for the suite, so the cases share one tree and what one case creates stays for the
    // others. The folder called missing must therefore stay unmade; the case that makes a new
    // folder uses unmade instead.
    static void SetUpTestSuite() {
        sFolder = std::make_unique<TempFolder>("path-problems");
        sRoot = sFolder->Path();
        fs::create_directories(sRoot / "folder");
        fs::create_directories(sRoot / "locked");
        // Opening a FIFO for reading normally blocks until a writer comes, so a check that opened
        // it plainly would hang here.
        ASSERT_EQ(::mkfifo((sRoot / "fifo").c_str(), 0600), 0);
        std::ofstream(sRoot / "empty");
        std::ofstream(sRoot / "file") << "bytes";
        std::ofstream(sRoot / "unreadable") << "bytes";
        // Rights are taken away last, since the file must still be writable when its bytes go in.
        fs::permissions(sRoot / "unreadable", fs::perms::none);
        // Without search permission a name below locked cannot be looked up, whether it exists or
        // not.
        fs::permissions(sRoot / "locked", fs::perms::none);
    }
    static void TearDownTestSuite() {
        // Rights come back before sFolder goes, because entries in a folder without rights cannot
        // be listed or removed.
        fs::permissions(sRoot / "locked", fs::perms::owner_all);
        sFolder.reset();
    }

    // Names are joined below sRoot, so file/x asks for something beneath a plain file; device is
    // the one name that leads out of the tree.
    static fs::path Path(const std::string& name) { return name == "device" ? fs::path("/dev/null") : sRoot / name; }

    // Static because gtest makes a new fixture object for each test, while the folder has to
    // outlast them.
    static std::unique_ptr<TempFolder> sFolder;
    static fs::path sRoot;
};

std::unique_ptr<TempFolder> PathProblemsTest::sFolder;
fs::path PathProblemsTest::sRoot;

struct ProblemCase {
    const char* name;
    const char* path;  // under the test's folder; "device" is /dev/null
    // One signature lets the plain checks and the wrappers ReadWhole and MadeFolder stand in the
    // same table.
    std::function<std::optional<std::string>(const fs::path&)> check;
    const char* problem;  // "" for none
};

class PathProblemsCaseTest : public PathProblemsTest, public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(PathProblemsCaseTest, SaysWhatIsWrong) {
    const ProblemCase& c = GetParam();
    // Root may read and write anything.
    if (std::string(c.problem) == "permission denied" && ::geteuid() == 0) GTEST_SKIP() << "root passes permissions";
    const std::optional<std::string> problem = c.check(Path(c.path));
    // No problem becomes "", so one comparison covers fit and unfit paths.
    EXPECT_EQ(problem.value_or(""), c.problem);
}

// Adapts ReadInputFile to the table's signature and also checks its output: bytes must be filled
// when no problem is reported and stay empty when one is.
std::optional<std::string> ReadWhole(const fs::path& path) {
    std::vector<uint8_t> bytes;
    const auto problem = ReadInputFile(path, bytes);
    EXPECT_EQ(bytes.empty(), problem.has_value());
    return problem;
}

// MakeOutputFolder, which must leave a folder behind when it answers nothing.
std::optional<std::string> MadeFolder(const fs::path& path) {
    const auto problem = MakeOutputFolder(path);
    EXPECT_EQ(fs::is_directory(path), !problem.has_value());
    return problem;
}

// The same path gets a different answer by use. missing is "no such file" as input and "no such
// folder" as a folder, while missing/deeper is fit as an output folder, whose parents may be made
// too. An output file does not get that: missing/new fails because its folder does not exist.
// OutputFolderProblem must not create anything, or later cases would find missing in place.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathProblemsCaseTest,
    ::testing::Values(
        ProblemCase{"InputFile", "file", InputFileProblem, ""},
        ProblemCase{"InputFolder", "folder", InputFileProblem, "is a folder, not a file"},
        ProblemCase{"InputFifo", "fifo", InputFileProblem, "is a FIFO, not a file"},
        ProblemCase{"InputDevice", "device", InputFileProblem, "is a device, not a file"},
        ProblemCase{"InputEmpty", "empty", InputFileProblem, "is empty"},
        ProblemCase{"InputUnreadable", "unreadable", InputFileProblem, "permission denied"},
        ProblemCase{"InputMissing", "missing", InputFileProblem, "no such file"},
        ProblemCase{"InputBelowAFile", "file/x", InputFileProblem, "a part of the path is not a folder"},
        ProblemCase{"ReadFile", "file", ReadWhole, ""},
        ProblemCase{"ReadFifo", "fifo", ReadWhole, "is a FIFO, not a file"},
        ProblemCase{"ReadUnreadable", "unreadable", ReadWhole, "permission denied"},
        ProblemCase{"OutputNew", "new", OutputFileProblem, ""},
        ProblemCase{"OutputFile", "file", OutputFileProblem, ""},
        ProblemCase{"OutputFolder", "folder", OutputFileProblem, "is a folder, not a file"},
        ProblemCase{"OutputFifo", "fifo", OutputFileProblem, "is a FIFO, not a file"},
        ProblemCase{"OutputDevice", "device", OutputFileProblem, "is a device, not a file"},
        ProblemCase{"OutputInMissingFolder", "missing/new", OutputFileProblem, "its folder does not exist"},
        ProblemCase{"OutputBelowAFile", "file/new", OutputFileProblem, "a part of the path is not a folder"},
        ProblemCase{"OutputInLockedFolder", "locked/new", OutputFileProblem, "permission denied"},
        ProblemCase{"Folder", "folder", FolderProblem, ""},
        ProblemCase{"FolderIsAFile", "file", FolderProblem, "is a file, not a folder"},
        ProblemCase{"FolderIsAFifo", "fifo", FolderProblem, "is a FIFO, not a folder"},
        ProblemCase{"FolderIsADevice", "device", FolderProblem, "is a device, not a folder"},
        ProblemCase{"FolderMissing", "missing", FolderProblem, "no such folder"},
        ProblemCase{"FolderLocked", "locked", FolderProblem, "permission denied"},
        ProblemCase{"OutputFolderMadeWithItsParents", "missing/deeper", OutputFolderProblem, ""},
        ProblemCase{"OutputFolderIsAFile", "file", OutputFolderProblem, "is a file, not a folder"},
        ProblemCase{"OutputFolderBelowAFile", "file/deeper/x", OutputFolderProblem,
                    "a part of the path is not a folder"},
        ProblemCase{"OutputFolderInLockedFolder", "locked/x", OutputFolderProblem, "permission denied"},
        ProblemCase{"MadeWithItsParents", "unmade/deeper", MadeFolder, ""},
        ProblemCase{"MadeWhereItIs", "folder", MadeFolder, ""},
        ProblemCase{"NotMadeOverAFile", "file", MadeFolder, "is a file, not a folder"},
        ProblemCase{"NotMadeBelowAFile", "file/deeper/x", MadeFolder, "a part of the path is not a folder"},
        ProblemCase{"NotMadeInALockedFolder", "locked/x", MadeFolder, "permission denied"}),
    [](const ::testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestro::host
