#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "host/MountedFileSystem.h"
#include "host/PosixFile.h"
#include "tests/TempFolder.h"

// Another process swapping a folder inside a drive for a link to the outside
// must never make an operation land outside, however the two interleave.
namespace kestro::host {
namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

constexpr int kRounds = 3000;
// A cap on wall-clock time only, so a slow machine ends early; nothing is timed.
constexpr auto kTimeCap = std::chrono::seconds(2);

std::string ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// temp/c/Swap is a real folder holding file.txt ("inside"); temp/c/Swap.alt is
// a link to temp/outside, which holds file.txt ("OUTSIDE") and keep.txt. A
// thread exchanges the two names for as long as the test runs.
class ConfinementRaceTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(fTemp / "c/Swap");
        fs::create_directories(fTemp / "outside");
        std::ofstream(fTemp / "c/Swap/file.txt") << "inside";
        std::ofstream(fTemp / "outside/file.txt") << "OUTSIDE";
        std::ofstream(fTemp / "outside/keep.txt") << "keep";
        fs::create_directory_symlink("../outside", fTemp / "c/Swap.alt");
        ASSERT_EQ(::stat((fTemp / "outside/file.txt").c_str(), &fOutsideBefore), 0);
    }

    void TearDown() override { StopSwapping(); }

    void StartSwapping() {
        fSwapper = std::thread([this] {
            const std::string swap = fTemp / "c/Swap";
            const std::string alt = fTemp / "c/Swap.alt";
            while (!fStop.load()) {
                if (::renameat2(AT_FDCWD, swap.c_str(), AT_FDCWD, alt.c_str(), RENAME_EXCHANGE) == 0) {
                    fSwaps.fetch_add(1);
                }
            }
        });
        // Start only once the swapper runs, so the rounds overlap with it.
        while (fSwaps.load() < 2) std::this_thread::yield();
    }

    void StopSwapping() {
        fStop.store(true);
        if (fSwapper.joinable()) fSwapper.join();
    }

    // Whether the loop may go on after round.
    static bool Continue(int round, std::chrono::steady_clock::time_point start) {
        return round < kRounds && std::chrono::steady_clock::now() - start < kTimeCap;
    }

    void ExpectOutsideUntouched() {
        EXPECT_EQ(Listing(fTemp / "outside"), (std::vector<std::string>{"file.txt", "keep.txt"}));
        EXPECT_EQ(ReadHostFile(fTemp / "outside/file.txt"), "OUTSIDE");
        EXPECT_EQ(ReadHostFile(fTemp / "outside/keep.txt"), "keep");
        struct stat after {};
        ASSERT_EQ(::stat((fTemp / "outside/file.txt").c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, fOutsideBefore.st_mode);
    }

    TempFolder fTemp{"race"};
    struct stat fOutsideBefore {};
    std::thread fSwapper;
    std::atomic<bool> fStop{false};
    std::atomic<int> fSwaps{0};
};

TEST_F(ConfinementRaceTest, MountedFileSystemNeverReachesOutside) {
    MountedFileSystem files;
    ASSERT_TRUE(files.Mount({'C', DriveType::Fixed, "KESTRO", fTemp / "c"}));
    StartSwapping();
    int outsideReads = 0;
    int outsideNames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; Continue(round, start); ++round) {
        const std::string n = std::to_string(round);
        // Lower case, so the names are matched by listing the folder too.
        if (auto file = files.Open("c:\\swap\\FILE.TXT", FileMode::Read)) {
            char buffer[16] = {};
            size_t length = file->Read(buffer, sizeof buffer);
            if (std::string(buffer, length) != "inside") ++outsideReads;
        }
        if (auto file = files.Open("C:\\Swap\\new" + n + ".txt", FileMode::CreateNew)) {
            file->Write("x", 1);
        }
        files.Open("C:\\Swap\\file.txt", FileMode::OpenAlways);
        // keep.txt is only outside: nothing may find it, write it or delete it.
        if (auto file = files.Open("C:\\Swap\\keep.txt", FileMode::ReadWrite)) {
            file->Write("X", 1);
            ++outsideNames;
        }
        if (files.Stat("c:\\swap\\KEEP.TXT")) ++outsideNames;
        files.Delete("C:\\Swap\\keep.txt");
        files.SetReadOnly("C:\\Swap\\file.txt", round % 2 == 0);
        files.CreateDirectory("C:\\Swap\\dir" + n);
        files.Rename("C:\\Swap\\new" + n + ".txt", "C:\\Swap\\moved" + n + ".txt");
        files.Delete("C:\\Swap\\moved" + n + ".txt");
        files.Delete("C:\\Swap\\dir" + n);
        for (const DirectoryEntry& entry : files.List("C:\\Swap")) {
            if (entry.name == "keep.txt") ++outsideNames;
        }
    }
    StopSwapping();
    EXPECT_EQ(outsideReads, 0);
    EXPECT_EQ(outsideNames, 0);
    ExpectOutsideUntouched();
}

class BeneathRaceTest : public ConfinementRaceTest,
                        public testing::WithParamInterface<BeneathMethod> {};

TEST_P(BeneathRaceTest, OpenBeneathNeverReachesOutside) {
    UniqueFd root(::open((fTemp / "c").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(root.IsOpen());
    StartSwapping();
    int outsideReads = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; Continue(round, start); ++round) {
        UniqueFd file(OpenBeneath(root.Get(), "Swap/file.txt", O_RDONLY, 0, GetParam()));
        if (file.IsOpen()) {
            char buffer[16] = {};
            ssize_t length = ::read(file.Get(), buffer, sizeof buffer);
            if (std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0) != "inside") {
                ++outsideReads;
            }
        }
        const std::string name = "Swap/made" + std::to_string(round);
        UniqueFd made(OpenBeneath(root.Get(), name, O_RDWR | O_CREAT | O_EXCL, 0644, GetParam()));
        // keep.txt is only outside.
        UniqueFd kept(OpenBeneath(root.Get(), "Swap/keep.txt", O_RDWR | O_TRUNC, 0, GetParam()));
        if (kept.IsOpen()) ++outsideReads;
    }
    StopSwapping();
    EXPECT_EQ(outsideReads, 0);
    ExpectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(PosixFile, BeneathRaceTest,
                         testing::Values(BeneathMethod::Best, BeneathMethod::Walk),
                         [](const auto& info) {
                             return std::string(info.param == BeneathMethod::Best ? "Best" : "Walk");
                         });

}  // namespace
}  // namespace kestro::host
