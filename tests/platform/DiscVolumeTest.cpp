/*
 * Exercises the lookup of discs by volume label and the opening of their trays, with temporary
 * folders mounted as CD-ROM drives. One fixture mounts the drives; a second, derived from it, also
 * installs a recorder as the media control interface, so tests can compare the exact commands
 * sent. The set of CD-ROM drives is remembered between calls, so the fixture drops it around each
 * test, and discs have to be mounted before the first query. The last test replaces the recorder
 * with CdAudioMci working over a made-up mount table.
 */
#include "platform/DiscVolume.h"

#include <gtest/gtest.h>

#include <string>

#include "collections/List.h"
#include "core/CoreEnvironment.h"
#include "host/CdAudioMci.h"
#include "host/headless/RecordingMci.h"
#include "platform/PlatformHost.h"
#include "tests/core/TempDrives.h"

namespace KESTRO_UNITY_ID {

using namespace kestro::host;
using Sent = RecordingMci::Sent;

// Discs are folders mounted as CD-ROM drives under their labels; a fixed drive
// with a disc's label is no disc.
class DiscVolumeTest : public ::testing::Test {
protected:
    // A set remembered from an earlier test would hide the drives this one mounts.
    void SetUp() override { ForgetCdromDriveSet(); }
    void TearDown() override { ForgetCdromDriveSet(); }
    std::filesystem::path Disc(char letter, const std::string& label) {
        return drives.Mount(letter, label, DriveType::CdRom);
    }
    TempDrives drives;
};

TEST_F(DiscVolumeTest, FindsTheFirstDriveOfALabelIgnoringCase) {
    drives.Mount('C', "Kestro2");
    Disc('D', "Kestro1");
    Disc('E', "Kestro2");
    const auto g = Disc('G', "KESTRO2");
    TempDrives::Write(g / "MEDIA" / "SCENE.MOV", "x");

    // C has the label too but is a fixed drive, so E comes first. Answers are lower-case letters,
    // and 0 means no drive.
    EXPECT_EQ(FindDiscDrive(String("kestro2"), String("")), 'e');
    EXPECT_EQ(FindDiscDrive(String("KESTRO1"), String("")), 'd');
    // E has the label but not the file, so the search goes on to G.
    EXPECT_EQ(FindDiscDrive(String("Kestro2"), String("media\\scene.mov")), 'g');
    EXPECT_EQ(FindDiscDrive(String("Kestro1"), String("MEDIA\\SCENE.MOV")), 0);
    EXPECT_EQ(FindDiscDrive(String("Kestro3"), String("")), 0);
    EXPECT_EQ(FindDiscDrive(String(""), String("")), 0);
    // A file name from outside cannot send the search to another drive.
    EXPECT_EQ(FindDiscDrive(String("Kestro2"), String("G:\\MEDIA\\SCENE.MOV")), 0);
    EXPECT_EQ(FindDiscDrive(String("Kestro1"), String("..\\MEDIA\\SCENE.MOV")), 0);

    DiscVolume volume(String("kestro2"));
    EXPECT_TRUE(volume.IsPresent());
    EXPECT_EQ(volume.DriveLetter(), 'e');
    volume.SetLabel(String("Kestro6"));
    EXPECT_FALSE(volume.IsPresent());
    EXPECT_STREQ(volume.Label().Text(), "Kestro6");
}

TEST_F(DiscVolumeTest, CountsAndListsLabelledDiscsInDriveOrder) {
    EXPECT_FALSE(AnyDiscPresent());
    EXPECT_EQ(CountDiscsPresent(), 0);
    ForgetCdromDriveSet();  // the drives below would not be seen otherwise
    Disc('F', "Kestro3");
    Disc('D', "Kestro1");
    Disc('E', "");  // an unlabelled disc
    drives.Mount('C', "INSTALL");
    EXPECT_TRUE(AnyDiscPresent());
    // Only D and F count: C is a fixed drive and E has no label.
    EXPECT_EQ(CountDiscsPresent(), 2);
    List<String> labels;
    labels.Add(String("before"));
    // Labels are appended, so the entry already in the list stays first. D comes before F although
    // F was mounted first.
    CollectVolumeLabels(labels);
    std::vector<std::string> seen;
    for (uint32_t i = 0; i < labels.Count(); ++i) seen.push_back(labels.At(static_cast<int32_t>(i))->Text());
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "Kestro1", "Kestro3"}));
}

TEST_F(DiscVolumeTest, ADriveAddedLaterIsNotSeen) {
    Disc('D', "Kestro1");
    EXPECT_EQ(CountDiscsPresent(), 1);
    // The count above fixed the set at D alone, so E stays unseen until the set is forgotten.
    Disc('E', "Kestro2");
    EXPECT_EQ(FindDiscDrive(String("Kestro2"), String("")), 0);
    EXPECT_EQ(CountDiscsPresent(), 1);
}

// The trays through a recording media control interface.
class EjectTest : public DiscVolumeTest {
protected:
    // The recorder is declared before fPrevious, so it is constructed by the time its address goes
    // into the host. The destructor puts the old host back while the recorder still exists.
    EjectTest() : fPrevious(SetPlatformHost(PlatformHost{nullptr, nullptr, nullptr, &mci})) {}
    ~EjectTest() override { SetPlatformHost(fPrevious); }
    // The commands of one ejection of the device opened with that id.
    static std::vector<Sent> Ejection(uint32_t id) {
        // The open command carries 0 because no device id exists yet; the door and close commands
        // carry the id that it returned.
        return {{0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS | MCI_WAIT, "cdaudio"},
                {id, MCI_SET, MCI_SET_DOOR_OPEN | MCI_WAIT, ""},
                {id, MCI_CLOSE, MCI_WAIT, ""}};
    }
    RecordingMci mci;

private:
    PlatformHost fPrevious;
};

TEST_F(EjectTest, ADriveIsOpenedSetAndClosedAsACdAudioDevice) {
    EXPECT_TRUE(EjectDrive(String("d:")));
    EXPECT_EQ(mci.sent, Ejection(1));
    EXPECT_EQ(mci.elementsOpened, std::vector<std::string>{"d:"});

    mci.sent.clear();
    mci.FailNext(MCI_SET, MCIERR_HARDWARE);
    EXPECT_FALSE(EjectDrive(String("e:")));
    EXPECT_EQ(mci.sent, Ejection(2)) << "the device is closed after a failed door command";

    mci.sent.clear();
    // With the open failed, the door command still goes out under id 0, and no close follows.
    mci.FailNext(MCI_OPEN, MCIERR_INVALID_DEVICE_NAME);
    mci.FailNext(MCI_SET, MCIERR_INVALID_DEVICE_ID);
    EXPECT_FALSE(EjectDrive(String("f:")));
    EXPECT_EQ(mci.sent, (std::vector<Sent>{Ejection(0)[0], Ejection(0)[1]}))
        << "the door command goes to no device and nothing is left to close";
}

TEST_F(EjectTest, EjectsTheDrivesOfLabelledDiscs) {
    Disc('D', "Kestro1");
    Disc('E', "");
    Disc('F', "Kestro2");
    Disc('G', "Kestro3");

    // F holds the label and is spared; E has no label and is passed over.
    EXPECT_TRUE(EjectOtherDiscs(String("kestro2"), String("")));
    EXPECT_EQ(mci.elementsOpened, (std::vector<std::string>{"d:", "g:"}));

    mci.elementsOpened.clear();
    // The failure meets the first door command, that of D; F and G are still tried.
    mci.FailNext(MCI_SET, MCIERR_HARDWARE);
    EXPECT_TRUE(EjectOtherDiscs(String("Kestro9"), String(""))) << "one of three opened";
    EXPECT_EQ(mci.elementsOpened, (std::vector<std::string>{"d:", "f:", "g:"})) << "no drive holds it: all";

    mci.elementsOpened.clear();
    mci.FailNext(MCI_SET, MCIERR_HARDWARE);
    EXPECT_TRUE(EjectLabelledDiscs()) << "the last one's result";
    EXPECT_EQ(mci.elementsOpened, (std::vector<std::string>{"d:", "f:", "g:"}));

    mci.elementsOpened.clear();
    EXPECT_TRUE(EjectDiscNamed(String("KESTRO3"), String("")));
    // A label that is not found sends no command, so the list checked below holds just G and D.
    EXPECT_FALSE(EjectDiscNamed(String("Kestro9"), String("")));
    EXPECT_TRUE(DiscVolume(String("Kestro1")).EjectDrive());
    EXPECT_FALSE(DiscVolume(String("Kestro9")).EjectDrive());
    EXPECT_EQ(mci.elementsOpened, (std::vector<std::string>{"g:", "d:"}));
    EXPECT_STREQ(DriveText(3).Text(), "d:");
}

TEST_F(EjectTest, NoEjectionsWithoutLabelledDiscs) {
    Disc('D', "");
    EXPECT_FALSE(EjectLabelledDiscs());
    EXPECT_FALSE(EjectOtherDiscs(String("Kestro1"), String("")));
    EXPECT_TRUE(mci.sent.empty());
}

// The program's own interface over folders standing for discs: one on a
// memory file system, one on a file that is no drive. No tray can open, and
// nothing is shown.
TEST_F(DiscVolumeTest, FolderDiscsHaveNoTrayToOpen) {
    Disc('D', "Kestro1");
    const auto e = Disc('E', "Kestro2");
    Disc('F', "Kestro3");
    const std::filesystem::path device = drives.Root() / "sr0";
    TempDrives::Write(device, "not a drive");
    const std::filesystem::path table = drives.Root() / "mountinfo";
    // The first entry covers the whole tree with a memory file system; the second places E's
    // folder on an ISO 9660 volume whose device is the plain file written above. The folder is
    // written with its links resolved, as the kernel lists mount points.
    TempDrives::Write(table, "1 0 0:1 / / rw - tmpfs tmpfs rw\n2 1 11:0 / " +
                                 std::filesystem::canonical(e).string() + " ro - iso9660 " + device.string() +
                                 " ro\n");
    CdAudioMci program([](char letter) { return DiscFolderOf(GetCoreEnvironment().Files(), letter); }, table);
    const PlatformHost previous = SetPlatformHost(PlatformHost{nullptr, nullptr, nullptr, &program});
    // F holds the label, so D and E are tried, and neither opens.
    EXPECT_FALSE(EjectOtherDiscs(String("Kestro3"), String("")));
    EXPECT_FALSE(EjectDrive(String("e:")));
    EXPECT_FALSE(EjectDrive(String("c:"))) << "no disc";
    // The installed host points at a local object, so the old one has to return before this scope
    // ends.
    SetPlatformHost(previous);
    EXPECT_TRUE(drives.Scripted().Log().empty());
}

}  // namespace
