#include "platform/DiscVolume.h"

#include <gtest/gtest.h>

#include <string>

#include "collections/List.h"
#include "tests/core/TempDrives.h"

namespace KESTRO_UNITY_ID {

using kestro::host::DriveType;

// Discs are folders mounted as CD-ROM drives under their labels; a fixed drive
// with a disc's label is no disc.
class DiscVolumeTest : public ::testing::Test {
protected:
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

    EXPECT_EQ(FindDiscDrive(String("kestro2"), String("")), 'e');
    EXPECT_EQ(FindDiscDrive(String("KESTRO1"), String("")), 'd');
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
    EXPECT_EQ(CountDiscsPresent(), 2);
    List<String> labels;
    labels.Add(String("before"));
    CollectVolumeLabels(labels);
    std::vector<std::string> seen;
    for (uint32_t i = 0; i < labels.Count(); ++i) seen.push_back(labels.At(static_cast<int32_t>(i))->Text());
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "Kestro1", "Kestro3"}));
}

TEST_F(DiscVolumeTest, ADriveAddedLaterIsNotSeen) {
    Disc('D', "Kestro1");
    EXPECT_EQ(CountDiscsPresent(), 1);
    Disc('E', "Kestro2");
    EXPECT_EQ(FindDiscDrive(String("Kestro2"), String("")), 0);
    EXPECT_EQ(CountDiscsPresent(), 1);
}

TEST_F(DiscVolumeTest, NoTrayOpens) {
    Disc('D', "Kestro1");
    Disc('E', "Kestro2");
    EXPECT_FALSE(EjectDrive(String("d:")));
    EXPECT_FALSE(EjectLabelledDiscs());
    EXPECT_FALSE(EjectDiscNamed(String("Kestro1"), String("")));
    EXPECT_FALSE(EjectOtherDiscs(String("Kestro1"), String("")));
    EXPECT_FALSE(DiscVolume(String("Kestro2")).EjectDrive());
    EXPECT_STREQ(DriveText(3).Text(), "d:");
}

}  // namespace
