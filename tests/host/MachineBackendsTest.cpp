/*
 * Checks the host side of the machine interface: cursor images built from two bit planes, drive
 * queries, and an SDL host's keys, cursors and screen. The fixture makes an install and a disc
 * folder under a temporary root and names them in HostPaths; one test mounts those paths and asks
 * about the drives, another starts a whole host from them. The SDL test is one long sequence on
 * one machine, so later steps rest on the state that earlier ones left.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/CursorPlanes.h"
#include "host/MountedFileSystem.h"
#include "host/PosixSystemControl.h"
#include "host/VirtualKeys.h"
#include "host/sdl/SdlHost.h"

namespace kestro::host {
namespace {

struct PlaneCase {
    const char* name;
    uint8_t andBit;
    uint8_t xorBit;
    uint32_t pixel;
};

class CursorPlanesTest : public ::testing::TestWithParam<PlaneCase> {};

// A 20-pixel cursor has rows of two 16-bit words; the pixel tested is (9, 2),
// the second byte of its row, bit 0x40.
TEST_P(CursorPlanesTest, EachBitPairGivesItsPixel) {
    const PlaneCase& c = GetParam();
    // A row of 20 bits takes 3 bytes, rounded up to 4. AND ones with XOR zeros are see-through
    // everywhere, so just the tested pixel can differ.
    std::vector<uint8_t> andPlane(20 * 4, 0xFF);
    std::vector<uint8_t> xorPlane(20 * 4, 0x00);
    // Row 2 starts at byte 8 and x = 9 falls in the byte after it; within that byte the mask is
    // 0x80 >> 1, the high bit being leftmost.
    const size_t byte = 2 * 4 + 1;
    if (c.andBit == 0) andPlane[byte] &= static_cast<uint8_t>(~0x40);
    if (c.xorBit != 0) xorPlane[byte] |= 0x40;

    const CursorImage image = CursorFromPlanes(20, 3, 4, andPlane.data(), xorPlane.data());
    ASSERT_EQ(image.width, 20);
    // 20 * 20: the 12 padding bits at the end of each row give no pixels.
    ASSERT_EQ(image.pixels.size(), 400u);
    EXPECT_EQ(image.hotX, 3);
    EXPECT_EQ(image.hotY, 4);
    EXPECT_EQ(image.pixels[2 * 20 + 9], c.pixel);
    // A mask one bit off would show here, a wrong row length in the check below.
    EXPECT_EQ(image.pixels[2 * 20 + 8], 0u) << "its neighbour stays see-through";
    EXPECT_EQ(image.pixels[3 * 20 + 9], 0u);
}

// A pixel that inverts the screen has no colour of its own, so it is given as opaque black.
INSTANTIATE_TEST_SUITE_P(Bits, CursorPlanesTest,
                         ::testing::Values(PlaneCase{"SeeThrough", 1, 0, 0x00000000},
                                           PlaneCase{"Black", 0, 0, 0xFF000000},
                                           PlaneCase{"White", 0, 1, 0xFFFFFFFF},
                                           PlaneCase{"InvertShownBlack", 1, 1, 0xFF000000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CursorPlanes, NoPlaneOrNoSizeGivesNoImage) {
    // Four bytes are less than the 32 a 16-pixel plane takes, so the call must give up on the null
    // plane before reading rows.
    const uint8_t plane[4] = {};
    EXPECT_TRUE(CursorFromPlanes(16, 0, 0, plane, nullptr).pixels.empty());
    EXPECT_TRUE(CursorFromPlanes(0, 0, 0, plane, plane).pixels.empty());
}

class MachineBackendsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // folders.
        root = std::filesystem::temp_directory_path() /
               ("kestro-machine-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run whose process id comes round again may have left files here.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "install");
        std::filesystem::create_directories(root / "disc");
        paths.installFolder = root / "install";
        paths.discs.push_back({root / "disc", "KESTRO_1"});
        paths.userDataFolder = root / "data";
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
    HostPaths paths;
};

TEST_F(MachineBackendsTest, SystemControlMeasuresTheProgramsDrives) {
    MountedFileSystem files;
    ASSERT_TRUE(MountHostFolders(files, paths, nullptr));
    PosixSystemControl system(files);

    EXPECT_EQ(system.TypeOfDrive("C:\\"), DriveKind::Fixed);
    EXPECT_EQ(system.TypeOfDrive("d:"), DriveKind::CdRom);
    EXPECT_EQ(system.TypeOfDrive("Q:\\"), DriveKind::NoRoot);
    EXPECT_EQ(system.TypeOfDrive("\\\\server\\share"), DriveKind::NoRoot);

    DiskSpace space;
    ASSERT_TRUE(system.Space("c:", space));
    EXPECT_GT(space.totalBytes, 0u);
    EXPECT_LE(space.freeBytes, space.totalBytes);
    EXPECT_FALSE(system.Space("Q:\\", space));
    EXPECT_EQ(system.Version().platform, SystemPlatform::WindowsNT);
}

TEST_F(MachineBackendsTest, SdlMachineQueuesKeysMakesCursorsAndTakesTheScreen) {
    paths.settingsFile.clear();
    std::string error;
    auto host = SdlHost::Create(paths, &error);
    ASSERT_NE(host, nullptr) << error;
    Machine& machine = host->GetMachine();

    machine.Keyboard().QueueKey(vk::kF1, true);
    machine.Keyboard().QueueKey(vk::kF1, false);
    HostEvent event;
    ASSERT_TRUE(host->GetEvents().Poll(event));
    EXPECT_EQ(event.type, HostEventType::KeyDown);
    EXPECT_EQ(event.virtualKey, vk::kF1);
    ASSERT_TRUE(host->GetEvents().Poll(event));
    EXPECT_EQ(event.type, HostEventType::KeyUp);
    EXPECT_FALSE(machine.Keyboard().IsKeyDown(vk::kF1));

    CursorControl& cursors = machine.Cursors();
    EXPECT_EQ(cursors.StandardCursor(5), 0u);
    // 32 rows of 4 bytes; one array can serve as both planes.
    const uint8_t plane[32 * 4] = {};
    const CursorHandle made = cursors.CreateCursor(1, 1, 32, plane, plane);
    ASSERT_NE(made, 0u);
    cursors.SetCursor(made);
    EXPECT_EQ(cursors.CurrentCursor(), made);
    cursors.DestroyCursor(made);
    // Destroying the cursor in use must also stop it being the current one.
    EXPECT_NE(cursors.CurrentCursor(), made);
    cursors.SetCursor(cursors.StandardCursor(3));
    EXPECT_EQ(cursors.CurrentCursor(), cursors.StandardCursor(3));
    // The result is a running count: hiding takes it from 0 to -1, showing brings it back to 0,
    // and the cursor is visible again at 0.
    EXPECT_EQ(cursors.ShowCursor(false), -1);
    EXPECT_FALSE(host->GetDisplay().IsCursorVisible());
    EXPECT_EQ(cursors.ShowCursor(true), 0);
    EXPECT_TRUE(host->GetDisplay().IsCursorVisible());

    ScreenControl& screen = machine.Screen();
    ASSERT_TRUE(screen.OpenDisplay());
    ASSERT_TRUE(screen.SetCooperation(true));
    // Just the size differs between these two calls, so the size is what gets the second refused.
    EXPECT_TRUE(screen.SetDisplayMode(DisplayMode{640, 480, 16}));
    EXPECT_FALSE(screen.SetDisplayMode(DisplayMode{800, 600, 16}));
    EXPECT_EQ(screen.Depth(), 16);
    EXPECT_EQ(screen.CreatePrimarySurface(), 16);
    screen.CloseDisplay();
    EXPECT_FALSE(host->GetDisplay().IsFullscreen());
}

}  // namespace
}  // namespace kestro::host
