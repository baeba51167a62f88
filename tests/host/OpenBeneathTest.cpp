/*
 * Checks that OpenBeneath opens what lies in a given folder and refuses what leads out of it, for
 * both the Best and the Walk method. A fixture builds a tree of files and links and opens its root
 * before a test body runs. A table then pairs paths and flags with the content or the errno value
 * they should give. Further tests cover creating through a link, the limit on links passed in one
 * open, and the ownership a UniqueFd keeps through moves and release.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <tuple>

#include "host/PosixFile.h"
#include "tests/TempFolder.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

// root/ is the folder opened beneath; outside/ sits next to it.
class OpenBeneathTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(fTemp / "root/dir");
        fs::create_directories(fTemp / "root/deep/sub");
        fs::create_directories(fTemp / "outside");
        std::ofstream(fTemp / "root/dir/file") << "in";
        std::ofstream(fTemp / "outside/file") << "out";
        fs::create_symlink("dir/file", fTemp / "root/inlink");
        fs::create_directory_symlink("dir", fTemp / "root/dirlink");
        // A link's target is resolved from the folder holding the link. From deep/sub the two
        // steps up reach root/ and stay inside, while outlink below starts in root/ itself, so its
        // single step up already leaves.
        fs::create_symlink("../../dir/file", fTemp / "root/deep/sub/uplink");
        fs::create_symlink("dirlink/file", fTemp / "root/chain");
        fs::create_symlink("../outside/file", fTemp / "root/outlink");
        fs::create_directory_symlink("../outside", fTemp / "root/outdir");
        fs::create_symlink(fTemp / "outside/file", fTemp / "root/abslink");
        // The target does not exist, so an O_CREAT that followed this link would make a file in
        // outside/.
        fs::create_symlink("../outside/new", fTemp / "root/outdangling");
        fs::create_symlink("made", fTemp / "root/dangling");
        fs::create_symlink("loop2", fTemp / "root/loop1");
        fs::create_symlink("loop1", fTemp / "root/loop2");
        fRoot = ::open((fTemp / "root").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fRoot, 0);
    }

    void TearDown() override {
        // gtest runs TearDown even when SetUp has failed, and fRoot may then still be -1.
        if (fRoot >= 0) ::close(fRoot);
    }

    TempFolder fTemp{"beneath"};
    int fRoot = -1;
};

struct BeneathCase {
    const char* name;
    const char* path;
    int flags;
    const char* content;  // read from what was opened; nullptr: a folder or nothing
    int error;            // 0 when the open succeeds
};

void PrintTo(const BeneathCase& c, std::ostream* out) {
    *out << c.name;
}

class OpenBeneathCase
    : public OpenBeneathTest,
      public testing::WithParamInterface<std::tuple<BeneathMethod, BeneathCase>> {};

TEST_P(OpenBeneathCase, StaysBeneath) {
    const auto& [method, c] = GetParam();
    errno = 0;
    UniqueFd fd(OpenBeneath(fRoot, c.path, c.flags, 0644, method));
    // errno is taken before further calls can change it, and success becomes 0, so one comparison
    // covers both outcomes.
    const int error = fd.IsOpen() ? 0 : errno;
    EXPECT_EQ(error, c.error) << std::strerror(error);
    if (fd.IsOpen() && c.content != nullptr) {
        char buffer[16] = {};
        ssize_t length = ::read(fd.Get(), buffer, sizeof buffer);
        // A failed read returns -1 and is compared as an empty string, which cannot match the
        // expected text.
        EXPECT_EQ(std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0), c.content);
    }
    if (fd.IsOpen()) {
        // No flags in the table include O_CLOEXEC, so OpenBeneath has to add it by itself.
        EXPECT_NE(::fcntl(fd.Get(), F_GETFD) & FD_CLOEXEC, 0);
    }
    EXPECT_FALSE(fs::exists(fTemp / "outside/new"));
}

constexpr int kRead = O_RDONLY;
constexpr int kFolder = O_PATH | O_DIRECTORY;

// The 23 cases run under both methods, 46 tests in all. EXDEV marks a path that leaves the folder:
// dir/../../outside/file goes one level down and two up. With O_EXCL a link at the end of the path
// is not followed, so dangling gives EEXIST although its target is missing.
INSTANTIATE_TEST_SUITE_P(
    PosixFile, OpenBeneathCase,
    testing::Combine(
        testing::Values(BeneathMethod::Best, BeneathMethod::Walk),
        testing::Values(
            BeneathCase{"Plain", "dir/file", kRead, "in", 0},
            BeneathCase{"LinkInside", "inlink", kRead, "in", 0},
            BeneathCase{"LinkedFolderInside", "dirlink/file", kRead, "in", 0},
            BeneathCase{"LinkUpButInside", "deep/sub/uplink", kRead, "in", 0},
            BeneathCase{"LinkToLinkedFolder", "chain", kRead, "in", 0},
            BeneathCase{"DotDotAfterLinkedFolder", "dirlink/../inlink", kRead, "in", 0},
            BeneathCase{"DotsAndDoubledSlashes", "./dir//./file", kRead, "in", 0},
            BeneathCase{"EmptyIsTheFolder", "", kFolder, nullptr, 0},
            BeneathCase{"DotDotBackToTheFolder", "dir/..", kFolder, nullptr, 0},
            BeneathCase{"LinkedFolderAsFolder", "dirlink", kFolder, nullptr, 0},
            BeneathCase{"LinkOutside", "outlink", kRead, nullptr, EXDEV},
            BeneathCase{"LinkedFolderOutside", "outdir/file", kRead, nullptr, EXDEV},
            BeneathCase{"AbsoluteLink", "abslink", kRead, nullptr, EXDEV},
            BeneathCase{"DotDotOutside", "dir/../../outside/file", kRead, nullptr, EXDEV},
            BeneathCase{"LeadingDotDot", "..", kFolder, nullptr, EXDEV},
            BeneathCase{"LinkLoop", "loop1", kRead, nullptr, ELOOP},
            BeneathCase{"Missing", "dir/missing", kRead, nullptr, ENOENT},
            BeneathCase{"DanglingInside", "dangling", kRead, nullptr, ENOENT},
            BeneathCase{"FileAsFolder", "dir/file/x", kRead, nullptr, ENOTDIR},
            BeneathCase{"FileOpenedAsFolder", "inlink", kFolder, nullptr, ENOTDIR},
            BeneathCase{"ExclusiveCreateOnLink", "dangling", O_RDWR | O_CREAT | O_EXCL, nullptr, EEXIST},
            BeneathCase{"CreateThroughLinkOutside", "outdangling", O_RDWR | O_CREAT, nullptr, EXDEV},
            BeneathCase{"CreateInLinkedFolderOutside", "outdir/new", O_RDWR | O_CREAT, nullptr, EXDEV})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == BeneathMethod::Best ? "Best_" : "Walk_") +
               std::get<1>(info.param).name;
    });

TEST_F(OpenBeneathTest, BothWaysCreateWhereALinkInsideLeads) {
    for (BeneathMethod method : {BeneathMethod::Best, BeneathMethod::Walk}) {
        std::error_code ec;
        // Removes what the first method made, so that the second has to create the file too and
        // does not just open it.
        fs::remove(fTemp / "root/made", ec);
        UniqueFd fd(OpenBeneath(fRoot, "dangling", O_RDWR | O_CREAT, 0644, method));
        ASSERT_TRUE(fd.IsOpen()) << std::strerror(errno);
        EXPECT_TRUE(fs::is_regular_file(fTemp / "root/made"));
    }
}

TEST_F(OpenBeneathTest, WalkHandlesLongChainsAndRefusesTooMany) {
    // 39 more links in front of inlink: 40 in all, as many as one open may pass.
    std::string previous = "inlink";
    // hop0 leads to inlink and each later hop to the one before. hop38 passes 39 hops and then
    // inlink, 40 links; hop39 passes 41.
    for (int i = 0; i < 40; ++i) {
        std::string name = "hop" + std::to_string(i);
        fs::create_symlink(previous, fTemp / "root" / name);
        previous = name;
    }
    for (BeneathMethod method : {BeneathMethod::Best, BeneathMethod::Walk}) {
        UniqueFd fd(OpenBeneath(fRoot, "hop38", O_RDONLY, 0, method));
        EXPECT_TRUE(fd.IsOpen()) << std::strerror(errno);
        errno = 0;
        EXPECT_EQ(OpenBeneath(fRoot, "hop39", O_RDONLY, 0, method), -1);
        EXPECT_EQ(errno, ELOOP);
    }
}

TEST(UniqueFdTest, ClosesOnceAndHandsOver) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        UniqueFd reader(fds[0]);
        UniqueFd moved(std::move(reader));
        EXPECT_FALSE(reader.IsOpen());
        UniqueFd writer(fds[1]);
        moved = std::move(writer);  // closes the read end
        EXPECT_EQ(::fcntl(fds[0], F_GETFD), -1);
        int kept = moved.Release();
        EXPECT_EQ(kept, fds[1]);
        EXPECT_FALSE(moved.IsOpen());
    }
    // Release gave up ownership, so the end of the block left the write end open and the test must
    // close it.
    EXPECT_NE(::fcntl(fds[1], F_GETFD), -1);
    ::close(fds[1]);
}

}  // namespace
}  // namespace kestro::host
