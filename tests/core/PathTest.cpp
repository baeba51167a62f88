/*
 * Splits path texts into drive, directory, name and extension, joins them again, compares them,
 * packs them into file spec records and resolves them against mounted drives. Tables of rows drive
 * the split, compose and comparison suites, and single tests cover assignment, buffers and
 * records. The tests on files and folders share a fixture that mounts temporary host folders as
 * drives, so that a Windows path leads to a real file below its root. Constructing the environment
 * object is enough to put it in force: the tests never hand it to Path, yet Path sees its drives.
 */
#include "core/Path.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <ostream>
#include <string>

#include "core/CoreEnvironment.h"
#include "host/Host.h"
#include "host/MountedFileSystem.h"
#include "tests/TempFolder.h"
#include "tests/core/FakeCoreEnvironment.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

// A text without a buffer has a null Text(), from which a std::string must not be built, so null
// and empty both become "" here. Tests that have to tell the two apart look at Text() itself.
std::string Std(const String& text) { return text.Text() == nullptr ? std::string() : text.Text(); }

// --- Splitting ---

struct SplitCase {
    // Becomes the last part of the test's name, so it has to be unique in its suite and made of
    // letters, digits and underscores.
    const char* label;
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
    // What Compose makes of the four parts. It differs from path where a separator was added or a
    // character dropped, as in DriveRelative and ColonInNameIsRemoved.
    const char* recomposed;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.path; }

class PathSplitTest : public ::testing::TestWithParam<SplitCase> {};

// Takes the parts in two ways, all at once through Split and one by one through the accessors, and
// expects the same texts from both. FileName has no column because it is name and extension run
// together: SAVE and .GAM give SAVE.GAM. Compose gets the parts that Split returned, which makes
// the last check a round trip.
TEST_P(PathSplitTest, SplitsIntoNormalParts) {
    const SplitCase& c = GetParam();
    Path path{String(c.path)};
    String drive, dir, name, ext;
    path.Split(drive, dir, name, ext);
    EXPECT_EQ(Std(drive), c.drive);
    EXPECT_EQ(Std(dir), c.dir);
    EXPECT_EQ(Std(name), c.name);
    EXPECT_EQ(Std(ext), c.ext);

    EXPECT_EQ(Std(path.Drive()), c.drive);
    EXPECT_EQ(Std(path.Directory()), c.dir);
    EXPECT_EQ(Std(path.Name()), c.name);
    EXPECT_EQ(Std(path.Extension()), c.ext);
    EXPECT_EQ(Std(path.FileName()), std::string(c.name) + c.ext);
    EXPECT_EQ(Std(Path::Compose(drive, dir, name, ext)), c.recomposed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathSplitTest,
    ::testing::Values(
        SplitCase{"Full", "C:\\GAMES\\SAVE.GAM", "C:", "\\GAMES\\", "SAVE", ".GAM",
                  "C:\\GAMES\\SAVE.GAM"},
        SplitCase{"Unc", "\\\\server\\share\\file.txt", "\\\\server", "\\share\\", "file", ".txt",
                  "\\\\server\\share\\file.txt"},
        // The server name is the drive, not a file name as well.
        SplitCase{"UncServerOnly", "\\\\server", "\\\\server", "", "", "", "\\\\server"},
        SplitCase{"TwoBackslashesAreNoDrive", "\\\\", "", "\\\\", "", "", "\\\\"},
        SplitCase{"BareName", "file", "", "", "file", "", "file"},
        SplitCase{"Empty", "", "", "", "", "", ""},
        SplitCase{"DriveRelative", "C:GAMES\\SAVE.GAM", "C:", "\\GAMES\\", "SAVE", ".GAM",
                  "C:\\GAMES\\SAVE.GAM"},
        SplitCase{"DriveAndFileOnly", "c:FILE.TXT", "c:", "", "FILE", ".TXT", "c:FILE.TXT"},
        SplitCase{"Relative", "GAMES\\SAVE.GAM", "", "GAMES\\", "SAVE", ".GAM", "GAMES\\SAVE.GAM"},
        SplitCase{"RootedWithoutDrive", "\\GAMES\\SAVE", "", "\\GAMES\\", "SAVE", "",
                  "\\GAMES\\SAVE"},
        SplitCase{"FolderOnly", "C:\\GAMES\\", "C:", "\\GAMES\\", "", "", "C:\\GAMES\\"},
        // Dots of folder names are no extension.
        SplitCase{"DotInFolderName", "C:\\DIR.Y\\FILE", "C:", "\\DIR.Y\\", "FILE", "",
                  "C:\\DIR.Y\\FILE"},
        SplitCase{"InnerDotsStayInTheName", "C:\\a.b.c", "C:", "\\", "a.b", ".c", "C:\\a.b.c"},
        SplitCase{"TrailingDot", "C:\\FILE.", "C:", "\\", "FILE", ".", "C:\\FILE."},
        SplitCase{"LeadingDot", "C:\\.profile", "C:", "\\", "", ".profile", "C:\\.profile"},
        SplitCase{"ColonInNameIsRemoved", "C:\\A:B.TXT", "C:", "\\", "AB", ".TXT", "C:\\AB.TXT"},
        SplitCase{"DigitIsNoDriveLetter", "1:\\X", "", "1:\\", "X", "", "1:\\X"}),
    [](const auto& info) { return std::string(info.param.label); });

// The static forms skip as many characters as the given drive has, whether or not it fits the
// path. With an empty drive, C: therefore stays in the directory, and C:FILE yields the name
// CFILE, its colon dropped as a character that a name may not hold.
TEST(PathPartsTest, StaticFormsTakeTheDriveLengthFromTheCaller) {
    EXPECT_EQ(Std(Path::DirectoryPart("C:\\GAMES\\SAVE.GAM", "")), "C:\\GAMES\\");
    EXPECT_EQ(Std(Path::NamePart("C:FILE", "C:")), "FILE");
    EXPECT_EQ(Std(Path::NamePart("C:FILE", "")), "CFILE");
    EXPECT_EQ(Std(Path::ExtensionPart("C:\\GAMES\\SAVE.GAM")), ".GAM");
    EXPECT_EQ(Path::ExtensionSeparator(), '.');
}

TEST(PathPartsTest, PartsOfAPathWithoutTextAreEmptyTexts) {
    Path path;
    EXPECT_TRUE(path.IsEmpty());
    for (const String& part : {path.Drive(), path.Directory(), path.Name(), path.Extension()}) {
        // Std would turn a null into the expected empty text and hide the difference, so the
        // buffer itself is checked first.
        ASSERT_NE(part.Text(), nullptr);
        EXPECT_STREQ(part.Text(), "");
    }
}

// --- Composing ---

struct ComposeCase {
    const char* label;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
    // Expected both from the static Compose and from the four-part constructor.
    const char* path;
};

void PrintTo(const ComposeCase& c, std::ostream* os) { *os << c.label; }

class PathComposeTest : public ::testing::TestWithParam<ComposeCase> {};

// Runs the same parts through both ways of joining, so that the two cannot drift apart.
TEST_P(PathComposeTest, JoinsNormalisedParts) {
    const ComposeCase& c = GetParam();
    EXPECT_EQ(Std(Path::Compose(c.drive, c.dir, c.name, c.ext)), c.path);
    EXPECT_EQ(Std(Path(String(c.drive), String(c.dir), String(c.name), String(c.ext)).fPath),
              c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathComposeTest,
    ::testing::Values(
        ComposeCase{"BarePartsGetSeparators", "C:", "GAMES", "SAVE", "GAM", "C:\\GAMES\\SAVE.GAM"},
        ComposeCase{"LetterBecomesDrive", "c", "", "x", "", "c:x"},
        ComposeCase{"LongDriveKeepsItsLetter", "CD", "\\A\\", "B", ".C", "C:\\A\\B.C"},
        ComposeCase{"NetworkPrefix", "\\\\server", "share", "f", "txt", "\\\\server\\share\\f.txt"},
        ComposeCase{"ShortNetworkPrefixIsNoDrive", "\\\\", "A", "B", "", "A\\B"},
        ComposeCase{"OtherDriveTextIsNoDrive", "1:", "\\A\\", "B", "", "\\A\\B"},
        ComposeCase{"NoDriveNoLeadingSeparator", "", "GAMES", "SAVE", "GAM", "GAMES\\SAVE.GAM"},
        ComposeCase{"DotsInNameKept", "", "", "SAVE.OLD", "GAM", "SAVE.OLD.GAM"},
        ComposeCase{"DotNameIsNoName", "C:", "\\", ".", "", "C:\\"},
        ComposeCase{"RefusedCharactersRemoved", "", "", "a<b>|c:\\d\x01", ":G\\A|M", "abcd.GAM"},
        ComposeCase{"NothingAtAll", "", "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PathTest, FileFormTakesTheNameAndExtensionOfTheFile) {
    Path path(String("C:"), String("GAMES"), String("D:\\OLD\\SAVE.1.GAM"));
    EXPECT_EQ(Std(path.fPath), "C:\\GAMES\\SAVE.1.GAM");

    // Holds a text beforehand, to show that SetFromParts replaces it and does not add to it.
    Path replaced(String("C:\\X.Y"));
    replaced.SetFromParts("U:", "\\SAVES\\", "KESTRO", ".GAM");
    EXPECT_EQ(Std(replaced.fPath), "U:\\SAVES\\KESTRO.GAM");
}

// --- Comparison ---

struct SameCase {
    const char* label;
    const char* a;
    const char* b;
    // Expected from SameAs in both orders and from Equals.
    bool same;
};

void PrintTo(const SameCase& c, std::ostream* os) { *os << c.a << " / " << c.b; }

class PathSameAsTest : public ::testing::TestWithParam<SameCase> {};

TEST_P(PathSameAsTest, ComparesRecomposedForms) {
    const SameCase& c = GetParam();
    Path a{String(c.a)};
    Path b{String(c.b)};
    EXPECT_EQ(Path::SameAs(a, b), c.same);
    EXPECT_EQ(Path::SameAs(b, a), c.same);
    EXPECT_EQ(a.Equals(b), c.same);
}

// Several unequal pairs would look alike if the parts were taken wrongly: a.b.c and ab.c if inner
// dots were lost, \\server and \\serverserver if the server counted as drive and name at once, the
// DIR.Y pair if the extension began at the folder's dot. Case counts here, although the mounted
// drives find a file in either case.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathSameAsTest,
    ::testing::Values(
        SameCase{"EqualTexts", "C:\\GAMES\\SAVE.GAM", "C:\\GAMES\\SAVE.GAM", true},
        SameCase{"DriveRelativeDirectory", "C:\\GAMES\\SAVE.GAM", "C:GAMES\\SAVE.GAM", true},
        SameCase{"CaseMatters", "C:\\GAMES\\SAVE.GAM", "c:\\games\\save.gam", false},
        SameCase{"InnerDotsMatter", "a.b.c", "ab.c", false},
        SameCase{"FolderDotIsNoExtension", "C:\\DIR.Y\\FILE", "C:\\DIR.Y\\FILE.YFILE", false},
        SameCase{"ServerIsNoName", "\\\\server", "\\\\serverserver", false},
        SameCase{"RefusedCharactersIgnored", "C:\\A:B.TXT", "C:\\AB.TXT", true},
        SameCase{"TrailingDotMatters", "C:\\FILE.", "C:\\FILE", false},
        SameCase{"BothEmpty", "", "", true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PathCompareTest, PathWithoutTextIsTheSameAsAnEmptyOne) {
    // One side has no buffer, the other an empty one.
    EXPECT_TRUE(Path::SameAs(Path(), Path(String(""))));
}

TEST(PathCompareTest, IsGreaterFollowsTheTextOrder) {
    EXPECT_TRUE(Path::IsGreater(Path(String("C:\\B")), Path(String("C:\\A"))));
    EXPECT_FALSE(Path::IsGreater(Path(String("C:\\A")), Path(String("C:\\B"))));
    // The order is strict: equal paths are not greater.
    EXPECT_FALSE(Path::IsGreater(Path(String("C:\\A")), Path(String("C:\\A"))));
    // Case-sensitive byte order: lower case after upper case.
    EXPECT_TRUE(Path::IsGreater(Path(String("c:\\a")), Path(String("C:\\B"))));
    // A path without text ranks as an empty one, below "a" and not above "".
    EXPECT_TRUE(Path::IsGreater(Path(String("a")), Path()));
    EXPECT_FALSE(Path::IsGreater(Path(), Path(String(""))));
}

// --- Construction and assignment ---

TEST(PathTest, AssignmentCopiesTheTextAndClearKeepsTheBuffer) {
    Path a(String("C:\\GAMES\\SAVE.GAM"));
    Path b;
    b.Assign(a);
    EXPECT_EQ(Std(b.fPath), "C:\\GAMES\\SAVE.GAM");
    // Two buffers, so that a later change to one path does not show in the other.
    EXPECT_NE(b.fPath.Text(), a.fPath.Text());
    // Assigning a path to itself must not empty the text before it is copied.
    b.Assign(b);
    EXPECT_EQ(Std(b.fPath), "C:\\GAMES\\SAVE.GAM");

    // Clear empties the text in place and keeps the room for the next one. A path that had no
    // buffer is not given one either, which the null Text() of none shows.
    const uint32_t capacity = b.fPath.Capacity();
    b.Clear();
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.fPath.Capacity(), capacity);
    Path none;
    none.Clear();
    EXPECT_EQ(none.fPath.Text(), nullptr);

    b.AssignText("x.y");
    EXPECT_EQ(Std(b.Text()), "x.y");
}

TEST(PathTest, RoomConstructorGivesAnEmptyTextWithItsBuffer) {
    Path path('\0', 300);
    ASSERT_NE(path.fPath.Text(), nullptr);
    EXPECT_TRUE(path.IsEmpty());
    // More than 300, which leaves place for the closing zero behind 300 characters.
    EXPECT_GT(path.fPath.Capacity(), 300u);
}

// --- File spec record ---

TEST(PathFileSpecTest, RecordHoldsTheLengthPrefixedPathBehindZeroFields) {
    const std::string text = "C:\\GAMES\\SAVE.GAM";
    FileSpec spec;
    spec.fPadding[0] = 0x55;  // whatever was there is overwritten
    ASSERT_TRUE(Path(String(text.c_str())).MakeFileSpec(spec));

    std::array<uint8_t, FileSpec::kSize> bytes;
    spec.WriteBytes(bytes.data());
    std::array<uint8_t, FileSpec::kSize> expected{};
    // Bytes 0 to 5 hold volume and parent id, byte 6 the length and the text follows from byte 7.
    // This path has 17 characters, so it fills bytes 7 to 23, and the rest of the record has to be
    // zero.
    expected[6] = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i) expected[7 + i] = static_cast<uint8_t>(text[i]);
    EXPECT_EQ(bytes, expected);

    FileSpec back = FileSpec::FromBytes(bytes.data());
    EXPECT_EQ(Std(Path(back).fPath), text);
    Path assigned;
    assigned.AssignFileSpec(back);
    EXPECT_EQ(Std(assigned.fPath), text);
}

// The volume takes two bytes and the parent id four, low byte first: -2 is 0xFFFE and is stored as
// FE FF. Reading back has to keep the sign, or the volume would come out as 65534.
TEST(PathFileSpecTest, FieldsAreLittleEndian) {
    FileSpec spec;
    spec.SetVolume(-2);
    spec.SetParentId(0x01020304);
    std::array<uint8_t, FileSpec::kSize> bytes;
    spec.WriteBytes(bytes.data());
    EXPECT_EQ(bytes[0], 0xFE);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x04);
    EXPECT_EQ(bytes[5], 0x01);
    FileSpec back = FileSpec::FromBytes(bytes.data());
    EXPECT_EQ(back.Volume(), -2);
    EXPECT_EQ(back.ParentId(), 0x01020304);
}

TEST(PathFileSpecTest, NameOfAtMost255CharactersFitsAndALongerOneFails) {
    const std::string fits = "C:\\" + std::string(252, 'A');
    FileSpec spec = Path(String(fits.c_str())).FileSpec();
    EXPECT_EQ(spec.fName[0], 255);
    EXPECT_EQ(Std(Path(spec).fPath), fits);

    // Cut down to one byte, these lengths would read 0 and 44, so both an apparently empty and an
    // apparently valid record are tried.
    for (size_t length : {256u, 300u}) {
        const std::string tooLong = "C:\\" + std::string(length - 3, 'A');
        // Starts as a copy of a filled record, to show that a refused path clears it and does not
        // just leave it alone.
        FileSpec longSpec = spec;
        EXPECT_FALSE(Path(String(tooLong.c_str())).MakeFileSpec(longSpec)) << length;
        // No cut name that could open another file: the record is empty.
        std::array<uint8_t, FileSpec::kSize> bytes;
        longSpec.WriteBytes(bytes.data());
        EXPECT_EQ(bytes, (std::array<uint8_t, FileSpec::kSize>{})) << length;
        // FileSpec() returns no success flag; a length of 0 is its sign of failure.
        EXPECT_EQ(Path(String(tooLong.c_str())).FileSpec().fName[0], 0) << length;
    }
}

// --- Files and folders ---

// The test environment over drives of the test's own choosing; none at first.
class DrivesEnvironment : public FakeCoreEnvironment {
public:
    kestro::host::FileSystem& Files() override { return fDrives; }
    kestro::host::MountedFileSystem fDrives;
};

// A temporary install folder mounted as C:, with the Windows folder and the
// desktop mounted on request.
class PathFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Windows and desktop folders are made on the host for each test but stay unmounted
        // until MountWindowsAndDesktop runs, so that both states can be tested.
        fs::create_directories(root / "install" / "GAMES");
        fs::create_directories(root / "windows" / "SYSTEM");
        fs::create_directories(root / "desktop");
        ASSERT_TRUE(Files().Mount({kestro::host::kInstallDrive, kestro::host::DriveType::Fixed,
                                   "KESTRO", root / "install"}));
    }

    kestro::host::MountedFileSystem& Files() { return environment.fDrives; }
    // An ASSERT inside a helper leaves the helper and not the calling test, which goes on with the
    // failure recorded.
    void MountWindowsAndDesktop() {
        ASSERT_TRUE(Files().Mount({kestro::host::kWindowsDrive, kestro::host::DriveType::Fixed,
                                   "WINDOWS", root / "windows"}));
        ASSERT_TRUE(Files().Mount({kestro::host::kDesktopDrive, kestro::host::DriveType::Fixed,
                                   "DESKTOP", root / "desktop"}));
    }
    // Creates the file through the mounted drive, so C:\SAVE.GAM appears on the host as
    // install/SAVE.GAM. Nothing is written to it.
    void MakeFile(const char* windowsPath) {
        auto file = Files().Open(windowsPath, kestro::host::FileMode::CreateNew);
        ASSERT_NE(file, nullptr);
    }

    // Declared before environment and thus destroyed after it: the folders outlive the file system
    // that mounts them.
    TempFolder root{"path"};
    DrivesEnvironment environment;
};

// With C: alone mounted, an unknown folder is an empty text and not null; EXPECT_STREQ tells these
// apart.
TEST_F(PathFilesTest, FoldersOfUnmountedDrivesAreUnknown) {
    EXPECT_STREQ(Path::WindowsDirectory().Text(), "");
    EXPECT_STREQ(Path::SystemDirectory().Text(), "");
    EXPECT_STREQ(Path::DesktopFolder().Text(), "");
}

TEST_F(PathFilesTest, FoldersOfMountedDrivesEndInOneBackslash) {
    MountWindowsAndDesktop();
    EXPECT_EQ(Std(Path::WindowsDirectory()), "W:\\");
    EXPECT_EQ(Std(Path::SystemDirectory()), "W:\\SYSTEM\\");
    EXPECT_EQ(Std(Path::DesktopFolder()), "K:\\");
    EXPECT_TRUE(Files().IsDirectory(Path::SystemDirectory().Text()));
}

TEST_F(PathFilesTest, CurrentDirectoryFollowsSetCurrentDirectory) {
    EXPECT_EQ(Std(Path::CurrentDirectory()), "C:\\");
    // Given in lower case without a closing backslash, but reported in the folder's own spelling
    // with one.
    EXPECT_TRUE(Path::SetCurrentDirectory(Path(String("C:\\games"))));
    EXPECT_EQ(Std(Path::CurrentDirectory()), "C:\\GAMES\\");
    EXPECT_EQ(Std(Path(Path::CurrentDirectoryTag{}).fPath), "C:\\GAMES\\");

    // A missing folder, a path without text and an unmounted drive are refused, and the current
    // directory stays where it was.
    EXPECT_FALSE(Path::SetCurrentDirectory(Path(String("C:\\MISSING"))));
    EXPECT_FALSE(Path::SetCurrentDirectory(Path()));
    EXPECT_FALSE(Path::SetCurrentDirectory(Path(String("Q:\\"))));
    EXPECT_EQ(Std(Path::CurrentDirectory()), "C:\\GAMES\\");
}

TEST_F(PathFilesTest, CurrentDirectoryTooLongForTheQueryIsUnknownNotCut) {
    std::string windowsPath = "C:";
    fs::path host = root / "install";
    // Each round adds a backslash and 40 letters, so the length goes from 2 to 330 in eight
    // rounds. The host path grows in step, because the folder has to exist before it can become
    // current.
    while (windowsPath.size() < 300) {
        const std::string name(40, 'D');
        windowsPath += "\\" + name;
        host /= name;
    }
    fs::create_directories(host);
    // Setting the long directory succeeds; it is the query that has a limit, and a cut text could
    // name another folder.
    ASSERT_TRUE(Path::SetCurrentDirectory(Path(String(windowsPath.c_str()))));
    EXPECT_STREQ(Path::CurrentDirectory().Text(), "");
}

// Stands outside the fixture, whose SetUp would mount C:.
TEST(PathFoldersTest, CurrentDirectoryWithoutDrivesIsUnknown) {
    DrivesEnvironment environment;  // nothing mounted
    EXPECT_STREQ(Path::CurrentDirectory().Text(), "");
}

// Compares two answers and expects no set text, so it holds whichever folder was fixed first.
TEST_F(PathFilesTest, BaseFolderIsFixedAtTheFirstCall) {
    const SafeString first = MakeBaseFolderPath();
    ASSERT_TRUE(Path::SetCurrentDirectory(Path(String("C:\\GAMES"))));
    EXPECT_EQ(Std(MakeBaseFolderPath()), Std(first));
}

TEST_F(PathFilesTest, AttributesRoundTripThroughTheFile) {
    MakeFile("C:\\SAVE.GAM");
    Path save(String("C:\\save.gam"));
    FileFlags attributes = save.Attributes();
    EXPECT_FALSE(attributes.IsFolder());
    EXPECT_TRUE(attributes.IsWritable());
    EXPECT_FALSE(attributes.IsHidden());

    // Fresh flags have nothing set, and leaving kWritable out is what makes the file read-only.
    FileFlags readOnly;
    readOnly.Set(FileFlags::kHidden, true);
    EXPECT_TRUE(save.SetAttributes(readOnly));
    EXPECT_FALSE(save.Attributes().IsWritable());
    EXPECT_FALSE(save.Attributes().IsHidden());  // Linux files have no hidden attribute
    // Looks at the host file itself: read-only there means that the owner's write bit is gone.
    EXPECT_EQ(fs::status(root / "install" / "SAVE.GAM").permissions() & fs::perms::owner_write,
              fs::perms::none);

    FileFlags writable;
    writable.Set(FileFlags::kWritable, true);
    EXPECT_TRUE(Path::SetAttributes(String("C:\\SAVE.GAM"), writable));
    EXPECT_TRUE(save.Attributes().IsWritable());
}

TEST_F(PathFilesTest, FolderAttributesAndMissingFiles) {
    FileFlags folder = Path(String("C:\\GAMES\\")).Attributes();
    EXPECT_TRUE(folder.IsFolder());
    EXPECT_TRUE(folder.IsWritable());

    FileFlags writable;
    writable.Set(FileFlags::kWritable, true);
    // No such file, no path at all, and no such drive.
    for (const char* missing : {"C:\\MISSING.GAM", "", "Q:\\SAVE.GAM"}) {
        // The braces matter: Path path(String(missing)) would declare a function.
        Path path{String(missing)};
        FileFlags none = path.Attributes();
        EXPECT_FALSE(none.IsFolder() || none.IsWritable() || none.IsHidden()) << missing;
        EXPECT_FALSE(path.SetAttributes(writable)) << missing;
    }
    EXPECT_FALSE(Path::SetAttributes(String(), writable));
}

TEST(PathModuleTest, ProgramModuleIsTheExecutableInTheInstallFolder) {
    Path path(String("unchanged"));
    String title("unchanged");
    // Module 0 leaves both outputs alone, which the preset texts make visible; module 1 fills in
    // the program's path and its bare name.
    ModuleFileName(0, path, title);
    EXPECT_EQ(Std(path.fPath), "unchanged");
    EXPECT_EQ(Std(title), "unchanged");

    ModuleFileName(1, path, title);
    EXPECT_EQ(Std(path.fPath), "C:\\core_tests");
    EXPECT_EQ(Std(title), "core_tests");
}

}  // namespace
