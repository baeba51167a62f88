/*
 * Tests the path from a drive letter to a CD tray: the letter gives a folder, the mount table
 * gives the device that the folder lies on, and MCI commands act on that device. The first tests
 * feed table text to the parser and look up folders. The fixture then writes a table of its own
 * and sends open, set and close commands, where the id filled in by a successful open is needed by
 * the later ones.
 */
#include "host/CdAudioMci.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/MountTable.h"
#include "tests/TempFolder.h"

namespace KESTRO_UNITY_ID {

using namespace kestro::host;

// A table as the kernel writes it: a disc, a folder of it bound elsewhere,
// names with spaces, a later mount over an earlier one, memory and overlay
// file systems.
constexpr const char* kMountInfo =
    "22 1 0:21 / / rw,relatime - overlay overlay rw,lowerdir=/a\n"
    "30 22 8:1 / /home rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "41 22 11:0 / /media/player/KESTRO\\0401 ro,nosuid shared:7 - iso9660 /dev/sr0 ro\n"
    "42 30 11:0 /MEDIA /home/player/game\\040disc ro master:7 - iso9660 /dev/sr0 ro\n"
    "43 22 0:45 / /tmp rw,nosuid - tmpfs tmpfs rw\n"
    "44 22 11:1 / /mnt/cd rw - iso9660 /dev/sr1 ro\n"
    "45 22 0:46 / /mnt/cd rw - tmpfs none rw\n"
    "not a line of either layout\n"
    "46 22 11:2 / relative ro - iso9660 /dev/sr2 ro\n";

// The shorter layout, with the device first and the mount point second. The doubled backslashes
// put octal escapes into the text: \040 is a space and \134 a backslash.
constexpr const char* kMounts =
    "/dev/sda1 / ext4 rw,relatime 0 0\n"
    "/dev/sr0 /media/player/Disc\\040Two iso9660 ro 0 0\n"
    "/dev/sda1 /srv/disc\\134two ext4 rw 0 0\n";

struct LookupCase {
    const char* name;
    const char* table;
    const char* folder;
    const char* device;  // "" for none
};

class MountTableTest : public testing::TestWithParam<LookupCase> {};

TEST_P(MountTableTest, FindsTheDeviceAFolderLiesOn) {
    // Looking up takes two steps, parsing the text into entries and then finding the mount that
    // covers the folder. No device becomes "" to fit the table below.
    const auto device = DeviceOfFolder(ParseMountTable(GetParam().table), GetParam().folder);
    EXPECT_EQ(device.value_or("").string(), GetParam().device);
}

// The deepest mount that covers the folder decides, by whole names: "KESTRO 10" is not inside
// "KESTRO 1" and falls to the overlay root, which has no device. An escape takes three octal
// digits, so \0401 reads as a space and a 1. At /mnt/cd the later tmpfs hides the disc, and the
// answer is none, not the device beneath.
INSTANTIATE_TEST_SUITE_P(
    Folders, MountTableTest,
    testing::Values(
        LookupCase{"DiscWithASpace", kMountInfo, "/media/player/KESTRO 1", "/dev/sr0"},
        LookupCase{"InsideTheDisc", kMountInfo, "/media/player/KESTRO 1/MEDIA", "/dev/sr0"},
        LookupCase{"NameThatOnlyStartsAlike", kMountInfo, "/media/player/KESTRO 10", ""},
        LookupCase{"BindMountOfTheDisc", kMountInfo, "/home/player/game disc", "/dev/sr0"},
        LookupCase{"BesideTheBindMount", kMountInfo, "/home/player/other", "/dev/sda1"},
        LookupCase{"MemoryFileSystem", kMountInfo, "/tmp/discs/d", ""},
        LookupCase{"OverlayRoot", kMountInfo, "/opt/kestro", ""},
        LookupCase{"LaterMountHidesEarlier", kMountInfo, "/mnt/cd", ""},
        LookupCase{"RelativeMountPointPassedOver", kMountInfo, "/relative", ""},
        LookupCase{"TrailingSlash", kMountInfo, "/media/player/KESTRO 1/", "/dev/sr0"},
        LookupCase{"RelativeFolder", kMountInfo, "media/player/KESTRO 1", ""},
        LookupCase{"MountsLayout", kMounts, "/media/player/Disc Two", "/dev/sr0"},
        LookupCase{"MountsLayoutBackslash", kMounts, "/srv/disc\\two/x", "/dev/sda1"},
        LookupCase{"MountsLayoutRoot", kMounts, "/opt", "/dev/sda1"},
        LookupCase{"EmptyTable", "", "/media/player/KESTRO 1", ""}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(MountTableTest, ReadsEscapesAndRefusesANulByte) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the full length; as a plain C string the table would end at the NUL byte
    // inside the last line.
    const auto table = ParseMountTable("/dev/sr0 /a\\011b\\012c iso9660 ro 0 0\n/dev/sr1 /x\\000y iso9660 ro 0 0\n"
                                       "/dev/sr2 /z\\04 iso9660 ro 0 0\n/dev/s\0r3 /w iso9660 ro 0 0\n"sv);
    // Two entries remain. \011 and \012 become tab and newline, \04 is too short for an escape and
    // stays as written, and the lines with a NUL, escaped or raw, are dropped.
    EXPECT_EQ(table, (std::vector<MountEntry>{{"/dev/sr0", "/a\tb\nc"}, {"/dev/sr2", "/z\\04"}}));
}

// Drive D: is a disc folder with a space in its name; the fixture table
// says what it is mounted from.
class CdAudioMciTest : public testing::Test {
protected:
    CdAudioMciTest() {
        // The folder has to exist before canonical() can resolve it. Resolving links gives the
        // disc folder and the mount point in the table the same spelling.
        std::filesystem::create_directories(disc);
        disc = std::filesystem::canonical(disc);
    }
    void WriteTable(const std::string& source) {
        std::string point;
        for (const char c : disc.string()) point += c == ' ' ? std::string("\\040") : std::string(1, c);
        // The stream is a temporary, closed and flushed at the end of the statement, so the table
        // is complete when a command reads it. Writing again replaces the earlier table.
        std::ofstream(table) << "1 0 0:1 / / rw - ext4 /dev/root rw\n"
                             << "2 1 11:0 / " << point << " ro - iso9660 " << source << " ro\n";
    }
    CdAudioMci Mci() {
        // Knows only the capital D, so opening "d:" works only if the letter is raised first. The
        // lambda captures the fixture, which must outlive the returned object.
        return CdAudioMci([this](char letter) { return letter == 'D' ? std::optional(disc) : std::nullopt; },
                          table);
    }
    // The block keeps the bare pointers, so callers pass string literals, which stay valid.
    static MciOpenParms Open(const char* type, const char* element) {
        MciOpenParms parms;
        parms.lpstrDeviceType = type;
        parms.lpstrElementName = element;
        parms.lpstrAlias = "cd";
        return parms;
    }
    static constexpr uint32_t kOpenFlags = MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS | MCI_WAIT;

    // Declared first because disc and table are built from it, and members are initialised in
    // order of declaration.
    TempFolder folder{"cdaudio"};
    std::filesystem::path disc = folder / "disc one";
    std::filesystem::path table = folder / "mountinfo";
};

TEST_F(CdAudioMciTest, ATrayOnAFileThatIsNoDriveDoesNotMove) {
    const std::filesystem::path device = folder / "sr0";
    std::ofstream(device) << "not a drive";
    WriteTable(device.string());
    CdAudioMci mci = Mci();
    MciOpenParms open = Open("CDAudio", "d:");
    // Opening succeeds with a plain file as the device; that it is no drive shows only when the
    // door is asked to move.
    ASSERT_EQ(mci.SendCommand(0, MCI_OPEN, kOpenFlags, &open), 0u);
    EXPECT_EQ(mci.DeviceOf(open.wDeviceID).value_or("").string(), device.string());
    MciSetParms set;
    EXPECT_EQ(mci.SendCommand(open.wDeviceID, MCI_SET, MCI_SET_DOOR_OPEN | MCI_WAIT, &set), MCIERR_HARDWARE);
    EXPECT_EQ(mci.SendCommand(open.wDeviceID, MCI_SET, MCI_SET_DOOR_CLOSED | MCI_WAIT, &set), MCIERR_HARDWARE);
    EXPECT_FALSE(mci.ErrorText(MCIERR_HARDWARE, 128).empty());
    EXPECT_EQ(mci.SendCommand(open.wDeviceID, MCI_CLOSE, MCI_WAIT, nullptr), 0u);
    // After the close the id is no longer valid, and that is reported before the device is tried.
    EXPECT_EQ(mci.SendCommand(open.wDeviceID, MCI_SET, MCI_SET_DOOR_OPEN, &set), MCIERR_INVALID_DEVICE_ID)
        << "closed";

    // With the device gone, opening still succeeds, since the table names it. The door command
    // then reports a device that is not ready, unlike the hardware error for a file that exists
    // but is no drive.
    std::filesystem::remove(device);
    ASSERT_EQ(mci.SendCommand(0, MCI_OPEN, kOpenFlags, &open), 0u);
    EXPECT_EQ(mci.SendCommand(open.wDeviceID, MCI_SET, MCI_SET_DOOR_OPEN, &set), MCIERR_DEVICE_NOT_READY);
}

TEST_F(CdAudioMciTest, OpeningNeedsACdAudioDeviceOnADiscDriveOfABlockDevice) {
    WriteTable("/dev/sr0");
    CdAudioMci mci = Mci();
    struct Row {
        uint32_t flags;
        MciOpenParms parms;
        uint32_t error;
    };
    // Type and element are both required, each with its own error when its flag is absent. The
    // element must be a bare drive: "d:" and "D:\" name one, while a folder on the disc, an empty
    // name or an unknown letter does not.
    const std::vector<Row> rows = {
        {kOpenFlags, Open("waveaudio", "d:"), MCIERR_INVALID_DEVICE_NAME},
        {MCI_OPEN_ELEMENT, Open("cdaudio", "d:"), MCIERR_DEVICE_TYPE_REQUIRED},
        {MCI_OPEN_TYPE, Open("cdaudio", "d:"), MCIERR_MISSING_PARAMETER},
        {kOpenFlags, Open("cdaudio", "e:"), MCIERR_INVALID_DEVICE_NAME},
        {kOpenFlags, Open("cdaudio", "d:\\MEDIA"), MCIERR_INVALID_DEVICE_NAME},
        {kOpenFlags, Open("cdaudio", ""), MCIERR_INVALID_DEVICE_NAME},
        {kOpenFlags, Open("cdaudio", "D:\\"), 0},
    };
    for (const Row& row : rows) {
        // A copy, because a successful open writes the device id into the block and the rows are
        // const.
        MciOpenParms parms = row.parms;
        EXPECT_EQ(mci.SendCommand(0, MCI_OPEN, row.flags, &parms), row.error) << parms.lpstrElementName;
    }
    EXPECT_EQ(mci.SendCommand(0, MCI_OPEN, kOpenFlags, nullptr), MCIERR_NULL_PARAMETER_BLOCK);

    // The same object sees the new table, so the table is read again at opening and not kept from
    // construction.
    WriteTable("tmpfs");
    MciOpenParms parms = Open("cdaudio", "d:");
    EXPECT_EQ(mci.SendCommand(0, MCI_OPEN, kOpenFlags, &parms), MCIERR_INVALID_DEVICE_NAME) << "no block device";
    std::filesystem::remove(table);
    EXPECT_EQ(mci.SendCommand(0, MCI_OPEN, kOpenFlags, &parms), MCIERR_INVALID_DEVICE_NAME) << "no table";
}

TEST_F(CdAudioMciTest, TheDoorCommandTakesOneDirection) {
    WriteTable("/dev/sr0");
    CdAudioMci mci = Mci();
    MciOpenParms open = Open("cdaudio", "d:");
    ASSERT_EQ(mci.SendCommand(0, MCI_OPEN, kOpenFlags, &open), 0u);
    MciSetParms set;
    // Both directions at once conflict, and a set command with neither has nothing it supports.
    // The commands in this test are refused for their flags or id, so the results do not depend on
    // a drive at /dev/sr0.
    EXPECT_EQ(mci.SendCommand(open.wDeviceID, MCI_SET, MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED, &set),
              MCIERR_FLAGS_NOT_COMPATIBLE);
    EXPECT_EQ(mci.SendCommand(open.wDeviceID, MCI_SET, MCI_WAIT, &set), MCIERR_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(mci.SendCommand(0, MCI_SET, MCI_SET_DOOR_OPEN, &set), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(mci.SendCommand(open.wDeviceID + 1, MCI_CLOSE, MCI_WAIT, nullptr), MCIERR_INVALID_DEVICE_ID);
    MciOpenParms element = Open("cdaudio", "track01.cda");
    // An open sent to a device that is already open, here to play a track file, is not supported.
    EXPECT_EQ(mci.SendCommand(open.wDeviceID, MCI_OPEN, MCI_OPEN_ELEMENT, &element), MCIERR_UNSUPPORTED_FUNCTION);
}

class CdAudioCommandTest : public testing::TestWithParam<uint32_t> {};

TEST_P(CdAudioCommandTest, EveryOtherCommandIsUnsupported) {
    CdAudioMci mci([](char) { return std::optional<std::filesystem::path>(); });
    EXPECT_EQ(mci.SendCommand(0, GetParam(), MCI_WAIT, nullptr), MCIERR_UNSUPPORTED_FUNCTION);
    // Id 7 was not opened, yet the answer is the unsupported command and not the invalid id: the
    // command is judged first, whatever the id or flags.
    EXPECT_EQ(mci.SendCommand(7, GetParam(), 0xFFFFFFFFu, nullptr), MCIERR_UNSUPPORTED_FUNCTION);
    EXPECT_FALSE(mci.ErrorText(MCIERR_UNSUPPORTED_FUNCTION, 128).empty());
    // The second argument limits the text, so a longer message is cut to exactly 5 characters.
    EXPECT_EQ(mci.ErrorText(MCIERR_UNSUPPORTED_FUNCTION, 5).size(), 5u);
}

// 0 and 0xFFFF stand beside the named commands to show that other numbers get the same answer.
INSTANTIATE_TEST_SUITE_P(Commands, CdAudioCommandTest,
                         testing::Values(MCI_PLAY, MCI_SEEK, MCI_STOP, MCI_PAUSE, MCI_STEP, MCI_STATUS, MCI_CUE,
                                         MCI_REALIZE, MCI_WINDOW, MCI_PUT, MCI_WHERE, MCI_FREEZE, MCI_UNFREEZE,
                                         MCI_LOAD, MCI_UPDATE, MCI_RESUME, MCI_SETAUDIO, 0u, 0xFFFFu));

}  // namespace
