/*
 * Tests a file system that takes Windows paths and serves them from host folders mounted under
 * drive letters, refusing paths that lead out of those folders. The fixture builds a fixed drive
 * C: and a disc D: in a temporary folder, with links that stay inside C: and links that leave it.
 * Tests act through fFiles with Windows paths and mostly check the outcome on the host through
 * fRoot, so the code under test does not vouch for itself. Tables of cases drive path lookup, open
 * modes, wildcards, refused replacements and the conversion of names between UTF-8 and
 * Windows-1252.
 */
#include "host/MountedFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "host/FileCalls.h"
#include "tests/TempFolder.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// Goes straight to the host, past the file system under test. Missing parent folders are made and
// old content is overwritten; the temporary stream closes at the end of its statement, so the
// bytes are in the file on return.
void WriteHostFile(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A missing file reads as an empty string, so comparing with text that is not empty also proves
// that the file exists.
std::string ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Joins the names in the order given, without sorting, so a comparison checks the order of a
// listing as well as its content. An empty list gives an empty string.
std::string Names(const std::vector<DirectoryEntry>& entries) {
    std::string names;
    for (const DirectoryEntry& entry : entries) names += (names.empty() ? "" : ",") + entry.name;
    return names;
}

// C: an install folder, D: a disc; links in C: lead inside it and out of it.
class MountedFileSystemTest : public testing::Test {
protected:
    void SetUp() override {
        WriteHostFile(fRoot / "c/Kestro/Data/Kestro.hdb", "HDB");
        WriteHostFile(fRoot / "c/Readme.txt", "readme");
        // These two names need a host file system that tells case apart; elsewhere the second
        // write would land in the first file.
        WriteHostFile(fRoot / "c/Dup/abc", "lower");
        WriteHostFile(fRoot / "c/Dup/ABC", "upper");
        // The host name holds the accent as UTF-8, C3 A9; the Windows side sees the single byte
        // E9.
        WriteHostFile(fRoot / "c/Caf\xC3\xA9.txt", "accent");
        fs::create_directories(fRoot / "c/Saves");
        WriteHostFile(fRoot / "d/MOVIES/Intro.mov", "movie");
        WriteHostFile(fRoot / "outside/secret.txt", "secret");
        // A relative link target starts from the folder that holds the link, so from c this
        // reaches the outside folder beside the mounted one.
        fs::create_directory_symlink("../outside", fRoot / "c/Escape");
        fs::create_symlink("../outside/secret.txt", fRoot / "c/Leak.txt");
        // The target does not exist. Creating a file through this link would make one outside the
        // drive, which the open tests look for.
        fs::create_symlink("../outside/new.txt", fRoot / "c/Dangling");
        fs::create_symlink("Kestro/Data/Kestro.hdb", fRoot / "c/Inner.lnk");
        fs::create_directory_symlink("Kestro", fRoot / "c/Link");
        ASSERT_TRUE(fFiles.Mount({'C', DriveType::Fixed, "KESTRO", fRoot / "c"}));
        // The letter may be given in lower case; the drive is still D:.
        ASSERT_TRUE(fFiles.Mount({'d', DriveType::CdRom, "KESTRO_1", fRoot / "d"}));
    }

    // Declared before fFiles, so it is built first and destroyed last: the folder outlives the
    // file system that serves it.
    TempFolder fRoot{"fs"};
    MountedFileSystem fFiles;
};

// One lookup: the path, the directory it starts from, and the host path or the error it must give.
// A row that expects None must name its host path, as the test joins that to the temporary folder.
struct ResolveCase {
    const char* name;
    // A view with its own length, as one case carries a NUL inside the path that a C string would
    // end at.
    std::string_view path;
    // False allows the last name to be missing, for a file about to be created. The folder above
    // it must exist even then: C:\Nowhere\New.gam is NotFound.
    bool mustExist;
    const char* currentDirectory;  // nullptr: the starting "C:\"
    const char* expected;          // under the temp folder, when error is None
    FileError error;
};

void PrintTo(const ResolveCase& c, std::ostream* out) {
    *out << c.name;
}

// An exact name wins over a case-blind match, and among several case-blind matches the smallest in
// byte order is taken: with abc and ABC on disk, Abc finds ABC, since B (0x42) comes before b
// (0x62).
class MountedFileSystemResolve : public MountedFileSystemTest,
                                 public testing::WithParamInterface<ResolveCase> {};

TEST_P(MountedFileSystemResolve, FindsHostPath) {
    const ResolveCase& c = GetParam();
    if (c.currentDirectory != nullptr) {
        ASSERT_EQ(fFiles.SetCurrentDirectory(c.currentDirectory), FileError::None);
    }
    // No case expects IoError, so a Resolve that forgets to set the error fails the test, on
    // success too.
    FileError error = FileError::IoError;
    fs::path host = fFiles.Resolve(c.path, c.mustExist, &error);
    EXPECT_EQ(error, c.error) << FileErrorText(error);
    if (c.error == FileError::None) {
        // The path keeps the names of links as they are on disk: C:\link\data\kestro.hdb gives
        // c/Link/Data/Kestro.hdb and not the folder the link leads to.
        EXPECT_EQ(host, fRoot / c.expected);
    } else {
        EXPECT_TRUE(host.empty()) << host;
    }
}

constexpr FileError kOk = FileError::None;
constexpr FileError kRefused = FileError::Refused;
constexpr FileError kNotFound = FileError::NotFound;
constexpr FileError kNotADirectory = FileError::NotADirectory;

// A drive letter without a separator starts from the current directory on that drive:
// C:Data\Kestro.hdb under C:\Kestro finds C:\Kestro\Data\Kestro.hdb, while d:movies starts at the
// root of D:. Dot-dot is worked out on the names before the disk is asked, so
// C:\Nowhere\..\Readme.txt works without a Nowhere. Trailing dots and spaces are dropped, and a
// name of nothing but dots is refused. Behind a link that leaves the drive the answer is Refused
// even for a missing file, so it does not tell what exists out there.
INSTANTIATE_TEST_SUITE_P(
    MountedFileSystem, MountedFileSystemResolve,
    testing::Values(
        ResolveCase{"Absolute", "C:\\Kestro\\Data\\Kestro.hdb", true, nullptr, "c/Kestro/Data/Kestro.hdb", kOk},
        ResolveCase{"CaseMismatch", "c:\\KESTRO\\data\\kestro.HDB", true, nullptr, "c/Kestro/Data/Kestro.hdb", kOk},
        ResolveCase{"ForwardSlashes", "C:/Kestro/Data/Kestro.hdb", true, nullptr, "c/Kestro/Data/Kestro.hdb", kOk},
        ResolveCase{"DoubledSeparators", "C:\\Kestro//Data\\\\Kestro.hdb", true, nullptr, "c/Kestro/Data/Kestro.hdb", kOk},
        ResolveCase{"DriveRoot", "C:\\", true, nullptr, "c", kOk},
        ResolveCase{"OtherDrive", "D:\\MOVIES\\Intro.mov", true, nullptr, "d/MOVIES/Intro.mov", kOk},
        ResolveCase{"DriveRelativeOnCurrentDrive", "C:Data\\Kestro.hdb", true, "C:\\Kestro", "c/Kestro/Data/Kestro.hdb", kOk},
        ResolveCase{"DriveRelativeOnOtherDrive", "d:movies\\intro.mov", true, "C:\\Kestro", "d/MOVIES/Intro.mov", kOk},
        ResolveCase{"Rooted", "\\Saves", true, "C:\\Kestro\\Data", "c/Saves", kOk},
        ResolveCase{"Relative", "Data\\Kestro.hdb", true, "C:\\Kestro", "c/Kestro/Data/Kestro.hdb", kOk},
        ResolveCase{"RelativeOnDisc", "intro.MOV", true, "D:\\MOVIES", "d/MOVIES/Intro.mov", kOk},
        ResolveCase{"DotsDropped", "C:\\.\\Kestro\\.\\Data\\Kestro.hdb", true, nullptr, "c/Kestro/Data/Kestro.hdb", kOk},
        ResolveCase{"DotDotInside", "..\\Saves", true, "C:\\Kestro", "c/Saves", kOk},
        ResolveCase{"DotDotOverMissingFolder", "C:\\Nowhere\\..\\Readme.txt", true, nullptr, "c/Readme.txt", kOk},
        ResolveCase{"TrailingDotsAndSpacesDropped", "C:\\Readme.txt. .", true, nullptr, "c/Readme.txt", kOk},
        ResolveCase{"ExactNameWins", "C:\\Dup\\abc", true, nullptr, "c/Dup/abc", kOk},
        ResolveCase{"SmallestCaseBlindMatch", "C:\\Dup\\Abc", true, nullptr, "c/Dup/ABC", kOk},
        ResolveCase{"AccentedNameInUtf8", "C:\\CAF\xC9.TXT", true, nullptr, "c/Caf\xC3\xA9.txt", kOk},
        ResolveCase{"Utf8BytesAreNotTheName", "C:\\Caf\xC3\xA9.txt", true, nullptr, nullptr, kNotFound},
        ResolveCase{"NewFileKeepsGivenName", "c:\\saves\\New.GAM", false, nullptr, "c/Saves/New.GAM", kOk},
        ResolveCase{"NewFileMatchesExisting", "C:\\README.TXT", false, nullptr, "c/Readme.txt", kOk},
        ResolveCase{"LinkToFileInside", "C:\\Inner.lnk", true, nullptr, "c/Inner.lnk", kOk},
        ResolveCase{"LinkToFolderInside", "C:\\link\\data\\kestro.hdb", true, nullptr, "c/Link/Data/Kestro.hdb", kOk},
        ResolveCase{"DotDotAboveRoot", "C:\\..\\outside\\secret.txt", true, nullptr, nullptr, kRefused},
        ResolveCase{"DotDotAboveRootAfterDescent", "C:\\Kestro\\..\\..\\outside", true, nullptr, nullptr, kRefused},
        ResolveCase{"RelativeDotDotAboveRoot", "..\\..\\x", false, "C:\\Kestro", nullptr, kRefused},
        ResolveCase{"UnmountedDrive", "E:\\x", false, nullptr, nullptr, kRefused},
        ResolveCase{"Unc", "\\\\server\\share\\x", false, nullptr, nullptr, kRefused},
        ResolveCase{"UncForwardSlashes", "//server/share/x", false, nullptr, nullptr, kRefused},
        ResolveCase{"LongPathPrefix", "\\\\?\\C:\\Readme.txt", true, nullptr, nullptr, kRefused},
        ResolveCase{"DevicePrefix", "\\\\.\\C:", true, nullptr, nullptr, kRefused},
        ResolveCase{"DeviceName", "C:\\Saves\\NUL", false, nullptr, nullptr, kRefused},
        ResolveCase{"DeviceNameWithExtension", "C:\\Saves\\com1.txt", false, nullptr, nullptr, kRefused},
        ResolveCase{"Star", "C:\\Sa*es", false, nullptr, nullptr, kRefused},
        ResolveCase{"Question", "C:\\Readme.tx?", false, nullptr, nullptr, kRefused},
        ResolveCase{"Angle", "C:\\a<b", false, nullptr, nullptr, kRefused},
        ResolveCase{"Pipe", "C:\\a|b", false, nullptr, nullptr, kRefused},
        ResolveCase{"Quote", "C:\\a\"b", false, nullptr, nullptr, kRefused},
        ResolveCase{"StreamColon", "C:\\Readme.txt:stream", false, nullptr, nullptr, kRefused},
        ResolveCase{"ControlCharacter", "C:\\a\x01z", false, nullptr, nullptr, kRefused},
        ResolveCase{"EmbeddedNul", "C:\\Readme.txt\0.x"sv, true, nullptr, nullptr, kRefused},
        ResolveCase{"OnlyDots", "C:\\...", false, nullptr, nullptr, kRefused},
        ResolveCase{"Empty", "", false, nullptr, nullptr, kNotFound},
        ResolveCase{"MissingFile", "C:\\Kestro\\Missing.hdb", true, nullptr, nullptr, kNotFound},
        ResolveCase{"MissingParent", "C:\\Nowhere\\New.gam", false, nullptr, nullptr, kNotFound},
        ResolveCase{"FileAsFolder", "C:\\Readme.txt\\x", false, nullptr, nullptr, kNotADirectory},
        ResolveCase{"LinkedFolderOutside", "C:\\Escape\\secret.txt", true, nullptr, nullptr, kRefused},
        ResolveCase{"LinkedFolderOutsideMissingFile", "C:\\Escape\\missing.txt", true, nullptr, nullptr, kRefused},
        ResolveCase{"NewFileInLinkedFolderOutside", "C:\\Escape\\new.txt", false, nullptr, nullptr, kRefused},
        ResolveCase{"LinkedFileOutside", "C:\\leak.TXT", true, nullptr, nullptr, kRefused},
        ResolveCase{"DanglingLinkOutside", "C:\\Dangling", false, nullptr, nullptr, kRefused}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

// The current directory is told with the spelling found on disk and a closing backslash, whatever
// case was asked for.
TEST_F(MountedFileSystemTest, CurrentDirectoryUsesHostCase) {
    EXPECT_EQ(fFiles.CurrentDirectory(), "C:\\");
    EXPECT_EQ(fFiles.SetCurrentDirectory("c:\\kestro\\DATA"), FileError::None);
    EXPECT_EQ(fFiles.CurrentDirectory(), "C:\\Kestro\\Data\\");
    EXPECT_EQ(fFiles.SetCurrentDirectory(".."), FileError::None);
    EXPECT_EQ(fFiles.CurrentDirectory(), "C:\\Kestro\\");
    EXPECT_EQ(fFiles.SetCurrentDirectory("d:movies"), FileError::None);
    EXPECT_EQ(fFiles.CurrentDirectory(), "D:\\MOVIES\\");
    // A bare C: leads to the root and not back to C:\Kestro\, which was current before the move to
    // D:, so the earlier directory on C: is not remembered.
    EXPECT_EQ(fFiles.SetCurrentDirectory("C:"), FileError::None);
    EXPECT_EQ(fFiles.CurrentDirectory(), "C:\\");
}

// Four failures of different kinds run in a row, and the one check at the end shows that none of
// them moved the current directory.
TEST_F(MountedFileSystemTest, SetCurrentDirectoryFailureKeepsCurrent) {
    ASSERT_EQ(fFiles.SetCurrentDirectory("C:\\Saves"), FileError::None);
    EXPECT_EQ(fFiles.SetCurrentDirectory("C:\\Readme.txt"), FileError::NotADirectory);
    EXPECT_EQ(fFiles.SetCurrentDirectory("C:\\Nowhere"), FileError::NotFound);
    // From C:\Saves the first step up reaches the root and the second would pass above it.
    EXPECT_EQ(fFiles.SetCurrentDirectory("..\\.."), FileError::Refused);
    EXPECT_EQ(fFiles.SetCurrentDirectory("C:\\Escape"), FileError::Refused);
    EXPECT_EQ(fFiles.CurrentDirectory(), "C:\\Saves\\");
}

TEST_F(MountedFileSystemTest, MountChecksLetterAndFolder) {
    MountedFileSystem files;
    // With no drive mounted there is no current directory, so a relative path has nothing to start
    // from and is refused.
    EXPECT_EQ(files.CurrentDirectory(), "");
    FileError error = FileError::None;
    EXPECT_TRUE(files.Resolve("Readme.txt", false, &error).empty());
    EXPECT_EQ(error, FileError::Refused);

    // A letter outside A to Z, a missing folder and a plain file are turned down in that order.
    // The two failed tries at e must not use up the letter, as the next mount takes it.
    EXPECT_FALSE(files.Mount({'1', DriveType::Fixed, "", fRoot / "c"}));
    EXPECT_FALSE(files.Mount({'e', DriveType::Fixed, "", fRoot / "missing"}));
    EXPECT_FALSE(files.Mount({'e', DriveType::Fixed, "", fRoot / "c/Readme.txt"}));
    EXPECT_TRUE(files.Mount({'e', DriveType::CdRom, "DISC", fRoot / "d"}));
    // Letters are compared without case, so this one is taken. The first mount stays: the label
    // checked below is still DISC.
    EXPECT_FALSE(files.Mount({'E', DriveType::Fixed, "", fRoot / "c"}));
    EXPECT_TRUE(files.Mount({'C', DriveType::Fixed, "KESTRO", fRoot / "c"}));

    std::vector<DriveInfo> drives = files.Drives();
    ASSERT_EQ(drives.size(), 2u);
    // Drives come sorted by letter, not in the order they were mounted: E was mounted before C.
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[1].letter, 'E');
    EXPECT_EQ(drives[1].volumeLabel, "DISC");
    ASSERT_TRUE(files.Drive('e').has_value());
    EXPECT_EQ(files.Drive('e')->type, DriveType::CdRom);
    EXPECT_FALSE(files.Drive('F').has_value());
    // The first drive mounted supplied the current directory, and mounting C: later did not change
    // it.
    EXPECT_EQ(files.CurrentDirectory(), "E:\\");
    EXPECT_TRUE(files.FreeSpace('c').has_value());
    // A disc reports zero free bytes whatever room the host folder has. That differs from an
    // unmounted letter, which gives no value.
    EXPECT_EQ(files.FreeSpace('E'), 0u);
    EXPECT_FALSE(files.FreeSpace('F').has_value());
}

// One open mode tried on a file that is there or is missing. When existing is true the file starts
// with ten bytes, so a length of 10 means kept and 0 means emptied or newly made.
struct OpenCase {
    const char* name;
    FileMode mode;
    bool existing;
    FileError error;
    uint64_t length;  // of the file afterwards, when one exists
};

void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.name;
}

class MountedFileSystemOpen : public MountedFileSystemTest,
                              public testing::WithParamInterface<OpenCase> {};

TEST_P(MountedFileSystemOpen, FollowsMode) {
    const OpenCase& c = GetParam();
    // The file is opened below through SAVES and looked for here under Saves, so a new file has to
    // land in the existing folder and not in a second one spelled in capitals.
    const fs::path host = fRoot / "c/Saves/Game.gam";
    if (c.existing) WriteHostFile(host, "0123456789");
    FileError error = FileError::IoError;
    std::unique_ptr<File> file = fFiles.Open("c:\\SAVES\\Game.gam", c.mode, &error);
    EXPECT_EQ(error, c.error) << FileErrorText(error);
    EXPECT_EQ(file != nullptr, c.error == FileError::None);
    if (file) {
        EXPECT_EQ(file->Length(), c.length);
    }
    // Closed before the host is asked, so the size found on disk is the final one.
    file.reset();
    // The file must be there if it was before or if the open succeeded. For a missing file opened
    // with Read or ReadWrite, this proves that the failed open did not create one.
    ASSERT_EQ(fs::exists(host), c.existing || c.error == FileError::None);
    if (fs::exists(host)) {
        EXPECT_EQ(fs::file_size(host), c.length);
    }
}

// CreateNew on an existing file fails and leaves its ten bytes; CreateAlways cuts them to zero;
// OpenAlways keeps them, or makes an empty file if there was none. Read and ReadWrite need the
// file to exist.
INSTANTIATE_TEST_SUITE_P(
    MountedFileSystem, MountedFileSystemOpen,
    testing::Values(OpenCase{"ReadExisting", FileMode::Read, true, FileError::None, 10},
                    OpenCase{"ReadMissing", FileMode::Read, false, FileError::NotFound, 0},
                    OpenCase{"ReadWriteExisting", FileMode::ReadWrite, true, FileError::None, 10},
                    OpenCase{"ReadWriteMissing", FileMode::ReadWrite, false, FileError::NotFound, 0},
                    OpenCase{"CreateNewMissing", FileMode::CreateNew, false, FileError::None, 0},
                    OpenCase{"CreateNewExisting", FileMode::CreateNew, true, FileError::Exists, 10},
                    OpenCase{"CreateAlwaysMissing", FileMode::CreateAlways, false, FileError::None, 0},
                    OpenCase{"CreateAlwaysTruncates", FileMode::CreateAlways, true, FileError::None, 0},
                    OpenCase{"OpenAlwaysMissing", FileMode::OpenAlways, false, FileError::None, 0},
                    OpenCase{"OpenAlwaysKeeps", FileMode::OpenAlways, true, FileError::None, 10}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST_F(MountedFileSystemTest, OpenRefusesFoldersDiscWritesAndBadPaths) {
    FileError error = FileError::None;
    EXPECT_EQ(fFiles.Open("C:\\Saves", FileMode::Read, &error), nullptr);
    EXPECT_EQ(error, FileError::IsADirectory);
    // OpenAlways may create what is missing, but a drive's root is a folder and is answered as
    // one.
    EXPECT_EQ(fFiles.Open("C:\\", FileMode::OpenAlways, &error), nullptr);
    EXPECT_EQ(error, FileError::IsADirectory);
    EXPECT_EQ(fFiles.Open("D:\\MOVIES\\Intro.mov", FileMode::ReadWrite, &error), nullptr);
    EXPECT_EQ(error, FileError::AccessDenied);
    EXPECT_EQ(fFiles.Open("D:\\New.txt", FileMode::CreateNew, &error), nullptr);
    EXPECT_EQ(error, FileError::AccessDenied);
    // The refusal has to come before the host file is created, or an empty file would be left on
    // the disc.
    EXPECT_FALSE(fs::exists(fRoot / "d/New.txt"));
    EXPECT_EQ(fFiles.Open("C:\\Escape\\secret.txt", FileMode::Read, &error), nullptr);
    EXPECT_EQ(error, FileError::Refused);
    // A plain host open would follow this link and create the file it names, outside the drive;
    // the check on outside/new.txt proves that it did not happen.
    EXPECT_EQ(fFiles.Open("C:\\Dangling", FileMode::CreateAlways, &error), nullptr);
    EXPECT_EQ(error, FileError::Refused);
    EXPECT_FALSE(fs::exists(fRoot / "outside/new.txt"));

    std::unique_ptr<File> movie = fFiles.Open("d:\\movies\\INTRO.MOV", FileMode::Read, &error);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(error, FileError::None);
    char byte = 0;
    // Writing to a file opened for reading takes no bytes and leaves the reason in LastError. The
    // file still reads afterwards.
    EXPECT_EQ(movie->Write("x", 1), 0u);
    EXPECT_EQ(movie->LastError(), FileError::AccessDenied);
    EXPECT_TRUE(movie->ReadAt(0, &byte, 1));
    EXPECT_EQ(byte, 'm');
}

// Gives each test a new, empty file open for reading and writing. The tests share the fixture's
// drives but not the file, as the temporary folder is built anew each time.
class MountedFileSystemIo : public MountedFileSystemTest {
protected:
    void SetUp() override {
        MountedFileSystemTest::SetUp();
        fFile = fFiles.Open("C:\\Saves\\Io.bin", FileMode::CreateNew);
        // After a fatal failure in SetUp googletest skips the test body, so the tests use fFile
        // without checking it for null.
        ASSERT_NE(fFile, nullptr);
    }

    // Reads through ReadAt, which leaves the position alone, so a test can look at the content
    // halfway and still check the position afterwards.
    std::string ReadAll() {
        std::string bytes(fFile->Length(), '\0');
        EXPECT_TRUE(fFile->ReadAt(0, bytes.data(), bytes.size()));
        return bytes;
    }

    // A member of the derived class, so it is destroyed, and the file closed, before the base's
    // file system and temporary folder go.
    std::unique_ptr<File> fFile;
};

TEST_F(MountedFileSystemIo, SequentialAccessMovesPosition) {
    EXPECT_EQ(fFile->Write("hello world", 11), 11u);
    EXPECT_EQ(fFile->Position(), 11u);
    ASSERT_TRUE(fFile->Seek(6));
    char buffer[16] = {};
    // Ten bytes are asked for at offset 6 of 11 and five come back. Running into the end is a
    // short count and not an error, and at the very end the count is 0 with the error still None.
    EXPECT_EQ(fFile->Read(buffer, 10), 5u);
    EXPECT_EQ(std::string_view(buffer, 5), "world");
    EXPECT_EQ(fFile->Position(), 11u);
    EXPECT_EQ(fFile->Read(buffer, 1), 0u);
    EXPECT_EQ(fFile->LastError(), FileError::None);

    // Seeking past the end is allowed and does not lengthen the file by itself. The write at 14
    // does: bytes 11 to 13 become zeros and the length 15.
    ASSERT_TRUE(fFile->Seek(14));
    EXPECT_EQ(fFile->Write("!", 1), 1u);
    // The sv suffix counts the zeros in the literal; as a C string it would end at the first one.
    EXPECT_EQ(ReadAll(), "hello world\0\0\0!"sv);
}

TEST_F(MountedFileSystemIo, ExactAccessLeavesPosition) {
    ASSERT_TRUE(fFile->WriteAt(0, "hello world", 11));
    ASSERT_TRUE(fFile->WriteAt(6, "WORLD", 5));
    EXPECT_EQ(fFile->Position(), 0u);
    EXPECT_EQ(ReadAll(), "hello WORLD");

    char buffer[10];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    // From offset 8 of 11 just three of the ten bytes exist. They are delivered, the rest of the
    // buffer is left as it was, hence the x, and the answer is false because the read was not
    // complete.
    EXPECT_FALSE(fFile->ReadAt(8, buffer, sizeof buffer));
    EXPECT_EQ(std::string_view(buffer, 4), "RLDx");
    EXPECT_FALSE(fFile->ReadAt(100, buffer, 1));
    EXPECT_EQ(fFile->Position(), 0u);
    // Offset 11 is the end of the file; asking for nothing there succeeds.
    EXPECT_TRUE(fFile->ReadAt(11, buffer, 0));
}

TEST_F(MountedFileSystemIo, OffsetsBeyondRangeFailCleanly) {
    char buffer[4] = {};
    EXPECT_FALSE(fFile->Seek(UINT64_MAX));
    EXPECT_FALSE(fFile->ReadAt(UINT64_MAX, buffer, 1));
    // Offset plus size passes 64 bits and wraps round to 2, so a bounds check on the plain sum
    // would take this for a small write.
    EXPECT_FALSE(fFile->WriteAt(UINT64_MAX - 1, buffer, sizeof buffer));
    EXPECT_NE(fFile->LastError(), FileError::None);
    EXPECT_FALSE(fFile->SetLength(UINT64_MAX));
    // None of the failed calls may have lengthened the file on the way.
    EXPECT_EQ(fFile->Length(), 0u);
}

TEST_F(MountedFileSystemIo, SetLengthTruncatesAndZeroFills) {
    ASSERT_TRUE(fFile->WriteAt(0, "abcdef", 6));
    ASSERT_TRUE(fFile->SetLength(3));
    EXPECT_EQ(ReadAll(), "abc");
    // Growing from 3 to 8 must give zeros in bytes 3 to 7 and not bring back the def cut off
    // before.
    ASSERT_TRUE(fFile->SetLength(8));
    EXPECT_EQ(ReadAll(), "abc\0\0\0\0\0"sv);
    // Comes before the host is read, so that bytes still held by the open file have been handed
    // over.
    EXPECT_TRUE(fFile->Flush());
    EXPECT_EQ(ReadHostFile(fRoot / "c/Saves/Io.bin"), "abc\0\0\0\0\0"sv);
}

TEST_F(MountedFileSystemTest, StatGivesHostNameAndAttributes) {
    auto entry = fFiles.Stat("c:\\kestro\\data\\KESTRO.HDB");
    ASSERT_TRUE(entry.has_value());
    // The name is the one on disk, not the spelling that was asked for.
    EXPECT_EQ(entry->name, "Kestro.hdb");
    EXPECT_FALSE(entry->isDirectory);
    EXPECT_FALSE(entry->isReadOnly);
    EXPECT_EQ(entry->size, 3u);

    entry = fFiles.Stat("c:\\SAVES");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->name, "Saves");
    EXPECT_TRUE(entry->isDirectory);
    EXPECT_TRUE(fFiles.IsDirectory("C:\\Saves"));
    EXPECT_FALSE(fFiles.IsDirectory("C:\\Readme.txt"));

    entry = fFiles.Stat("D:\\Movies\\Intro.mov");
    ASSERT_TRUE(entry.has_value());
    // The host file itself is writable; it counts as read-only because its drive is a disc.
    EXPECT_TRUE(entry->isReadOnly);
    EXPECT_FALSE(fFiles.Stat("C:\\Nowhere").has_value());
    // The link exists on the host, but it leads out of the drive, so it is treated as if it were
    // not there.
    EXPECT_FALSE(fFiles.Stat("C:\\Leak.txt").has_value());
}

// A wildcard pattern and the names it must find, joined by commas in listing order; an empty
// string means no match.
struct ListCase {
    const char* name;
    const char* pattern;
    const char* expected;
};

void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

class MountedFileSystemList : public MountedFileSystemTest,
                              public testing::WithParamInterface<ListCase> {};

TEST_P(MountedFileSystemList, MatchesWildcards) {
    // Two extensions in different case, another extension and a name without one, so that each
    // pattern has something to find and something to pass over.
    for (const char* file : {"Save1.gam", "save2.GAM", "Other.txt", "NoExt"}) {
        WriteHostFile(fRoot / "c/Saves" / file, "123");
    }
    // Folders are matched by their names just as files are.
    fs::create_directory(fRoot / "c/Saves/sub");
    EXPECT_EQ(Names(fFiles.List("c:\\SAVES", GetParam().pattern)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    MountedFileSystem, MountedFileSystemList,
    testing::Values(ListCase{"All", "*", "NoExt,Other.txt,Save1.gam,save2.GAM,sub"},
                    ListCase{"StarDotStar", "*.*", "NoExt,Other.txt,Save1.gam,save2.GAM,sub"},
                    ListCase{"Extension", "*.GAM", "Save1.gam,save2.GAM"},
                    ListCase{"QuestionMark", "SAVE?.gam", "Save1.gam,save2.GAM"},
                    ListCase{"QuestionMarkNeedsACharacter", "Save1?.gam", ""},
                    ListCase{"StarsInside", "s*e*", "Save1.gam,save2.GAM"},
                    ListCase{"ThreeCharacters", "???", "sub"},
                    ListCase{"ExactName", "other.TXT", "Other.txt"},
                    ListCase{"NoExtensionWithDotStar", "noext.*", "NoExt"},
                    ListCase{"NoMatch", "*.mov", ""}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST_F(MountedFileSystemTest, ListDescribesEntriesAndHidesEscapes) {
    // The host allows a colon in a name, but a Windows path cannot name such a file, so the
    // listing leaves it out.
    WriteHostFile(fRoot / "c/Bad:Name", "x");
    std::vector<DirectoryEntry> entries = fFiles.List("C:\\");
    // Escape, Leak.txt and Dangling are missing since they lead out of the drive, while Inner.lnk
    // and Link stay because their targets are inside it.
    EXPECT_EQ(Names(entries), "Caf\xE9.txt,Dup,Inner.lnk,Kestro,Link,Readme.txt,Saves");
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_TRUE(entries[1].isDirectory);
    // Entry 2 is Inner.lnk, and 3 is the size of the file it leads to, not of the link itself.
    EXPECT_EQ(entries[2].size, 3u);
    EXPECT_EQ(entries[5].size, 6u);
    EXPECT_FALSE(entries[5].isReadOnly);

    EXPECT_EQ(Names(fFiles.List("C:\\Dup")), "ABC,abc");
    // A file, a missing folder and a folder outside the drive give the same empty list; List does
    // not tell them apart.
    EXPECT_TRUE(fFiles.List("C:\\Readme.txt").empty());
    EXPECT_TRUE(fFiles.List("C:\\Nowhere").empty());
    EXPECT_TRUE(fFiles.List("C:\\Escape").empty());
}

TEST_F(MountedFileSystemTest, DeleteRemovesFilesAndEmptyFolders) {
    EXPECT_EQ(fFiles.Delete("c:\\readme.TXT"), FileError::None);
    EXPECT_FALSE(fs::exists(fRoot / "c/Readme.txt"));
    EXPECT_EQ(fFiles.Delete("C:\\Readme.txt"), FileError::NotFound);
    // The folder still holds Kestro.hdb. Delete does not empty folders, whereas Saves below has
    // nothing in it and goes.
    EXPECT_EQ(fFiles.Delete("C:\\Kestro\\Data"), FileError::AccessDenied);
    EXPECT_TRUE(fs::exists(fRoot / "c/Kestro/Data/Kestro.hdb"));
    EXPECT_EQ(fFiles.Delete("C:\\saves"), FileError::None);
    EXPECT_FALSE(fs::exists(fRoot / "c/Saves"));
    EXPECT_EQ(fFiles.Delete("C:\\"), FileError::Refused);
    // The link itself lies on C:, but its target is outside, and that is enough to refuse; the
    // check at the end shows the target untouched.
    EXPECT_EQ(fFiles.Delete("C:\\Leak.txt"), FileError::Refused);
    EXPECT_EQ(fFiles.Delete("D:\\MOVIES\\Intro.mov"), FileError::AccessDenied);
    EXPECT_TRUE(fs::exists(fRoot / "d/MOVIES/Intro.mov"));
    EXPECT_TRUE(fs::exists(fRoot / "outside/secret.txt"));
}

// The path names a file, but the folder that holds it is what gets synced. So the journal, which
// does not exist, still gives None, while a missing folder gives NotFound.
TEST_F(MountedFileSystemTest, SyncFolderWorksWithinTheDrivesFolders) {
    EXPECT_EQ(fFiles.SyncFolder("C:\\Kestro\\Data\\KESTRO.HDB"), FileError::None);
    EXPECT_EQ(fFiles.SyncFolder("C:\\Saves\\NotYet.db-journal"), FileError::None);
    EXPECT_EQ(fFiles.SyncFolder("C:\\Readme.txt"), FileError::None);
    EXPECT_EQ(fFiles.SyncFolder("C:\\Nowhere\\File.db"), FileError::NotFound);
    EXPECT_EQ(fFiles.SyncFolder("C:\\Escape\\secret.txt"), FileError::Refused);
    EXPECT_EQ(fFiles.SyncFolder("E:\\File.db"), FileError::Refused);
    // A sync does not count as a write, so the disc allows it where it refuses to delete or
    // rename.
    EXPECT_EQ(fFiles.SyncFolder("D:\\MOVIES\\Intro.mov"), FileError::None);
}

TEST_F(MountedFileSystemTest, RenameMovesWithinDrive) {
    EXPECT_EQ(fFiles.Rename("C:\\Readme.txt", "c:\\saves\\Moved.txt"), FileError::None);
    EXPECT_EQ(ReadHostFile(fRoot / "c/Saves/Moved.txt"), "readme");
    EXPECT_FALSE(fs::exists(fRoot / "c/Readme.txt"));

    // Rename does not overwrite. The target is matched without case, so KESTRO.HDB meets the
    // existing Kestro.hdb; taking an existing name is left to Replace.
    EXPECT_EQ(fFiles.Rename("C:\\Saves\\Moved.txt", "C:\\Kestro\\Data\\KESTRO.HDB"), FileError::Exists);
    EXPECT_EQ(ReadHostFile(fRoot / "c/Kestro/Data/Kestro.hdb"), "HDB");
    EXPECT_EQ(fFiles.Rename("C:\\Saves\\Moved.txt", "C:\\Escape\\Moved.txt"), FileError::Refused);
    EXPECT_EQ(fFiles.Rename("C:\\Saves\\Moved.txt", "C:\\..\\Moved.txt"), FileError::Refused);
    EXPECT_EQ(fFiles.Rename("C:\\Saves\\Moved.txt", "C:\\Nowhere\\Moved.txt"), FileError::NotFound);
    EXPECT_EQ(fFiles.Rename("C:\\Nowhere.txt", "C:\\Other.txt"), FileError::NotFound);
    EXPECT_EQ(fFiles.Rename("D:\\MOVIES\\Intro.mov", "D:\\MOVIES\\Outro.mov"), FileError::AccessDenied);
    // Five of the failed calls used this file as their source, and it has to be there still.
    EXPECT_TRUE(fs::exists(fRoot / "c/Saves/Moved.txt"));
}

// The new name matches an existing entry when case is ignored, but that entry is the source
// itself, so the answer must not be Exists.
TEST_F(MountedFileSystemTest, RenameCanChangeCaseOnly) {
    EXPECT_EQ(fFiles.Rename("C:\\Saves", "c:\\SAVES"), FileError::None);
    EXPECT_TRUE(fs::is_directory(fRoot / "c/SAVES"));
    EXPECT_FALSE(fs::exists(fRoot / "c/Saves"));
}

// Replace puts the new file in the old one's place whatever its case, and
// replaces a link itself: the file the link led to keeps its bytes.
TEST_F(MountedFileSystemTest, ReplaceTakesTheTargetsPlace) {
    WriteHostFile(fRoot / "c/Saves/new.tmp", "new");
    // The target is found without regard to case and its spelling on disk is kept: the content
    // lands in Readme.txt, not in a second file named README.TXT.
    EXPECT_EQ(fFiles.Replace("C:\\Saves\\new.tmp", "c:\\README.TXT"), FileError::None);
    EXPECT_EQ(ReadHostFile(fRoot / "c/Readme.txt"), "new");
    EXPECT_FALSE(fs::exists(fRoot / "c/Saves/new.tmp"));

    WriteHostFile(fRoot / "c/link.tmp", "not through the link");
    EXPECT_EQ(fFiles.Replace("C:\\link.tmp", "C:\\Inner.lnk"), FileError::None);
    EXPECT_FALSE(fs::is_symlink(fRoot / "c/Inner.lnk"));
    EXPECT_EQ(ReadHostFile(fRoot / "c/Inner.lnk"), "not through the link");
    EXPECT_EQ(ReadHostFile(fRoot / "c/Kestro/Data/Kestro.hdb"), "HDB");

    WriteHostFile(fRoot / "c/Fresh.tmp", "fresh");
    // The target need not exist; the new file then simply takes the name.
    EXPECT_EQ(fFiles.Replace("C:\\Fresh.tmp", "C:\\Saves\\Fresh.txt"), FileError::None);
    EXPECT_EQ(ReadHostFile(fRoot / "c/Saves/Fresh.txt"), "fresh");
}

// Fails its first folder syncs, as a disk whose folder writes meet an
// input/output error.
class FolderSyncFailing : public MountedFileSystem {
public:
    // Counts the call and fails while the count is within fFailures: with 1, the first call fails
    // and the second does the real sync. It relies on Replace calling SyncFolder as a virtual
    // method, for otherwise the override would not be reached.
    FileError SyncFolder(std::string_view windowsPath) override {
        ++fSyncs;
        if (fSyncs <= fFailures) return FileError::IoError;
        return MountedFileSystem::SyncFolder(windowsPath);
    }
    int fFailures = 0;
    int fSyncs = 0;
};

// A replace makes the new file last before it takes the name: the new file
// is synced, then renamed over the old, then the folder holding both is
// synced, so that a power cut at any moment leaves the old file or the
// whole new one under the name.
TEST_F(MountedFileSystemTest, ReplaceSyncsTheNewFileThenRenamesThenSyncsTheFolder) {
    WriteHostFile(fRoot / "c/Saves/Game.k", "old");
    WriteHostFile(fRoot / "c/Saves/Game.k.saving", "new");
    // A local that is destroyed before the fixture's fFiles, which is why it is detached again
    // below, before the test ends.
    RecordingFileCalls calls;
    fFiles.UseFileCalls(&calls);
    EXPECT_EQ(fFiles.Replace("C:\\Saves\\Game.k.saving", "C:\\Saves\\Game.k"), FileError::None);
    fFiles.UseFileCalls(nullptr);
    // The log is compared as text and holds resolved paths, so links on the way to the temporary
    // folder have to be resolved here too.
    const fs::path folder = fs::canonical(fRoot / "c/Saves");
    std::vector<std::string> seen;
    for (const RecordingFileCalls::Call& call : calls.Log()) seen.push_back(call.what + " " + call.path);
    // A rename is logged under the name it gives, not the one it takes away. Syncing the new file
    // after the rename would leave a moment when the final name could stand for bytes not yet on
    // disk.
    EXPECT_EQ(seen, (std::vector<std::string>{"sync " + (folder / "Game.k.saving").string(),
                                              "rename " + (folder / "Game.k").string(), "sync " + folder.string()}));
    EXPECT_EQ(ReadHostFile(fRoot / "c/Saves/Game.k"), "new");
}

// A folder sync after the rename fails: the replace still answers None, as
// the new file is in place, and the sync is tried once more; each failure
// is logged with the file it concerns.
class MountedFileSystemReplaceUnsynced : public MountedFileSystemTest, public testing::WithParamInterface<int> {};

TEST_P(MountedFileSystemReplaceUnsynced, StandsRetriesAndLogs) {
    const int failures = GetParam();
    FolderSyncFailing files;
    // A second file system over the same host folder, since the fixture's own fFiles cannot be
    // made to fail its syncs.
    ASSERT_TRUE(files.Mount({'C', DriveType::Fixed, "KESTRO", fRoot / "c"}));
    WriteHostFile(fRoot / "c/Saves/Game.k", "old");
    WriteHostFile(fRoot / "c/Saves/Game.k.saving", "new");
    files.fFailures = failures;
    // The failures are reported on standard error. Capture starts right before Replace and ends
    // right after it, so the count below covers that one call.
    testing::internal::CaptureStderr();
    EXPECT_EQ(files.Replace("C:\\Saves\\Game.k.saving", "C:\\Saves\\Game.k"), FileError::None);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadHostFile(fRoot / "c/Saves/Game.k"), "new");
    EXPECT_FALSE(fs::exists(fRoot / "c/Saves/Game.k.saving"));
    // Two calls for both parameters: after one failure the retry succeeds, and after two there is
    // no third try.
    EXPECT_EQ(files.fSyncs, 2) << "one retry, no more";
    size_t lines = 0;
    // Counts the messages by searching again from one character past each hit; there must be as
    // many as there were failures.
    for (size_t at = log.find("Game.k is in place"); at != std::string::npos; at = log.find("Game.k is in place", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, static_cast<size_t>(failures)) << log;
}

// With 1 the retry succeeds; with 2 it fails as well, and Replace still answers None.
INSTANTIATE_TEST_SUITE_P(FailedSyncs, MountedFileSystemReplaceUnsynced, testing::Values(1, 2));

// A pair of paths Replace must turn down, with the error it gives.
struct ReplaceRefusal {
    const char* name;
    std::string_view from;
    std::string_view to;
    FileError error;
};

void PrintTo(const ReplaceRefusal& c, std::ostream* out) { *out << c.name; }

class MountedFileSystemReplaceRefusal : public MountedFileSystemTest,
                                        public testing::WithParamInterface<ReplaceRefusal> {};

// A refused replacement leaves both names as they were.
TEST_P(MountedFileSystemReplaceRefusal, LeavesBothAlone) {
    const ReplaceRefusal& c = GetParam();
    EXPECT_EQ(fFiles.Replace(c.from, c.to), c.error);
    // The same three things are checked whatever the case, as the rows draw their sources and
    // targets mostly from them.
    EXPECT_EQ(ReadHostFile(fRoot / "c/Readme.txt"), "readme");
    EXPECT_TRUE(fs::is_directory(fRoot / "c/Saves"));
    EXPECT_EQ(ReadHostFile(fRoot / "d/MOVIES/Intro.mov"), "movie");
}

// Replace works on files, so a folder on either side is refused. A file on the disc cannot be the
// source, since replacing would take its name away there. A target behind the link out of C: is
// Refused, as in the other calls.
INSTANTIATE_TEST_SUITE_P(
    Cases, MountedFileSystemReplaceRefusal,
    testing::Values(ReplaceRefusal{"MissingSource", "C:\\Nowhere.txt", "C:\\Readme.txt", FileError::NotFound},
                    ReplaceRefusal{"FolderTarget", "C:\\Readme.txt", "C:\\Saves", FileError::IsADirectory},
                    ReplaceRefusal{"FolderSource", "C:\\Saves", "C:\\Other", FileError::IsADirectory},
                    ReplaceRefusal{"OtherDrive", "C:\\Readme.txt", "D:\\Readme.txt", FileError::AccessDenied},
                    ReplaceRefusal{"FromDisc", "D:\\MOVIES\\Intro.mov", "C:\\Intro.mov", FileError::AccessDenied},
                    ReplaceRefusal{"OutOfTheDrive", "C:\\Readme.txt", "C:\\Escape\\secret.txt", FileError::Refused}),
    [](const testing::TestParamInfo<ReplaceRefusal>& info) { return std::string(info.param.name); });

TEST_F(MountedFileSystemTest, CreateDirectoryNeedsParentAndNewName) {
    EXPECT_EQ(fFiles.CreateDirectory("c:\\saves\\NewDir"), FileError::None);
    EXPECT_TRUE(fs::is_directory(fRoot / "c/Saves/NewDir"));
    // The clash is found without regard to case, though the host itself would accept newdir beside
    // NewDir. A plain file of that name blocks the folder just the same.
    EXPECT_EQ(fFiles.CreateDirectory("C:\\SAVES\\newdir"), FileError::Exists);
    EXPECT_EQ(fFiles.CreateDirectory("C:\\Readme.txt"), FileError::Exists);
    EXPECT_EQ(fFiles.CreateDirectory("C:\\Nowhere\\NewDir"), FileError::NotFound);
    EXPECT_EQ(fFiles.CreateDirectory("C:\\Escape\\NewDir"), FileError::Refused);
    EXPECT_EQ(fFiles.CreateDirectory("D:\\NewDir"), FileError::AccessDenied);
    EXPECT_FALSE(fs::exists(fRoot / "d/NewDir"));
}

// Root may open a file for writing whatever its permission bits say, so the refusals here must
// come from the file system's own check and not from the host.
TEST_F(MountedFileSystemTest, ReadOnlyFilesRefuseWritesEvenForRoot) {
    const fs::path host = fRoot / "c/Readme.txt";
    ASSERT_EQ(fFiles.SetReadOnly("C:\\README.TXT", true), FileError::None);
    struct stat info {};
    ASSERT_EQ(::stat(host.c_str(), &info), 0);
    // 0222 covers the write bits of owner, group and others; all three have to be off.
    EXPECT_EQ(info.st_mode & 0222, 0u);
    EXPECT_TRUE(fFiles.Stat("C:\\Readme.txt")->isReadOnly);
    // CreateAlways must be refused before it empties the file, which the comparison with readme
    // further down proves.
    for (FileMode mode : {FileMode::ReadWrite, FileMode::CreateAlways, FileMode::OpenAlways}) {
        FileError error = FileError::None;
        EXPECT_EQ(fFiles.Open("C:\\Readme.txt", mode, &error), nullptr);
        EXPECT_EQ(error, FileError::AccessDenied);
    }
    // On the host, deleting depends on the folder's permissions and not on the file's, so this
    // refusal also needs a check of its own.
    EXPECT_EQ(fFiles.Delete("C:\\Readme.txt"), FileError::AccessDenied);
    EXPECT_EQ(ReadHostFile(host), "readme");
    EXPECT_NE(fFiles.Open("C:\\Readme.txt", FileMode::Read), nullptr);

    ASSERT_EQ(fFiles.SetReadOnly("C:\\Readme.txt", false), FileError::None);
    EXPECT_FALSE(fFiles.Stat("C:\\Readme.txt")->isReadOnly);
    ASSERT_EQ(::stat(host.c_str(), &info), 0);
    // Clearing the flag must give write permission back to the owner at least.
    EXPECT_NE(info.st_mode & S_IWUSR, 0u);
    EXPECT_NE(fFiles.Open("C:\\Readme.txt", FileMode::ReadWrite), nullptr);
    EXPECT_EQ(fFiles.SetReadOnly("D:\\MOVIES\\Intro.mov", false), FileError::AccessDenied);
    EXPECT_EQ(fFiles.SetReadOnly("C:\\Nowhere", true), FileError::NotFound);
}

// Host names are UTF-8, Windows names Windows-1252.
struct HostNameCase {
    const char* name;
    const char* hostName;     // UTF-8, in C:\Names
    const char* windowsPath;  // Windows-1252
    bool opens;
};

void PrintTo(const HostNameCase& c, std::ostream* out) {
    *out << c.name;
}

// Each case puts a single file in C:\Names under its UTF-8 name and opens it by a Windows-1252
// path, which must either find that file or answer NotFound.
class MountedFileSystemHostName : public MountedFileSystemTest,
                                  public testing::WithParamInterface<HostNameCase> {};

TEST_P(MountedFileSystemHostName, OpensByWindowsName) {
    const HostNameCase& c = GetParam();
    // The content is the name of the case, so reading it back proves that this file was opened.
    WriteHostFile(fRoot / "c/Names" / c.hostName, c.name);
    FileError error = FileError::IoError;
    std::unique_ptr<File> file = fFiles.Open(c.windowsPath, FileMode::Read, &error);
    ASSERT_EQ(file != nullptr, c.opens) << FileErrorText(error);
    if (!c.opens) {
        EXPECT_EQ(error, FileError::NotFound);
        return;
    }
    std::string content(file->Length(), '\0');
    ASSERT_TRUE(file->ReadAt(0, content.data(), content.size()));
    EXPECT_EQ(content, c.name);
    EXPECT_EQ(fFiles.Resolve(c.windowsPath, true), fRoot / "c/Names" / c.hostName);
}

// Case pairs follow the letters and not a fixed distance: DF and FF are 0x20 apart, as are D7 and
// F7, yet neither is a pair, while 9F and FF are. A byte Windows-1252 leaves undefined keeps its
// code, so 81 matches U+0081, written C2 81. Malformed UTF-8 matches nothing: C1 81 would give A
// if decoded loosely, but it is an overlong form. The literal after 8E is split because the e of
// ena would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    MountedFileSystem, MountedFileSystemHostName,
    testing::Values(
        HostNameCase{"Accent", "Caf\xC3\xA9.txt", "C:\\Names\\Caf\xE9.txt", true},
        HostNameCase{"UpperAccentMatchesLower", "Caf\xC3\xA9.txt", "C:\\NAMES\\CAF\xC9.TXT", true},
        HostNameCase{"LowerAccentMatchesUpper", "\xC3\x89T\xC3\x89.txt", "c:\\names\\\xE9t\xE9.txt", true},
        HostNameCase{"AllLatin1Pairs", "\xC3\xA0\xC3\xBE\xC3\xB8", "C:\\Names\\\xC0\xDE\xD8", true},
        HostNameCase{"SCaron", "\xC5\xA0ibenik", "C:\\Names\\\x9A" "ibenik", true},
        HostNameCase{"Oe", "\xC5\x93uvre", "C:\\Names\\\x8Cuvre", true},
        HostNameCase{"ZCaron", "\xC5\xBE" "ena", "C:\\Names\\\x8E" "ena", true},
        HostNameCase{"YDiaeresis", "\xC5\xB8.dat", "C:\\Names\\\xFF.dat", true},
        HostNameCase{"Euro", "\xE2\x82\xAC.txt", "C:\\Names\\\x80.TXT", true},
        HostNameCase{"UndefinedByteKeepsItsCode", "\xC2\x81.txt", "C:\\Names\\\x81.txt", true},
        HostNameCase{"SharpSIsNotYDiaeresis", "\xC3\x9F.txt", "C:\\Names\\\xFF.txt", false},
        HostNameCase{"TimesIsNotDivide", "\xC3\x97.txt", "C:\\Names\\\xF7.txt", false},
        HostNameCase{"OtherAccent", "Caf\xC3\xA9.txt", "C:\\Names\\Caf\xE8.txt", false},
        HostNameCase{"BrokenUtf8", "bad\xFF.txt", "C:\\Names\\bad\xFF.txt", false},
        HostNameCase{"OverlongUtf8", "\xC1\x81.txt", "C:\\Names\\A.txt", false},
        HostNameCase{"OutsideWindows1252", "\xE6\x97\xA5.txt", "C:\\Names\\\xE6\x97\xA5.txt", false}),
    [](const testing::TestParamInfo<HostNameCase>& info) { return std::string(info.param.name); });

// Names made through the file system, each given in Windows-1252.
struct NewNameCase {
    const char* name;
    const char* windowsName;
    const char* hostName;  // UTF-8
};

void PrintTo(const NewNameCase& c, std::ostream* out) {
    *out << c.name;
}

class MountedFileSystemNewName : public MountedFileSystemTest,
                                 public testing::WithParamInterface<NewNameCase> {};

// Takes one name through its life: created as a file and, with .d added, as a folder, then listed,
// described, entered, moved and deleted. A name converted differently by one of these calls would
// break a later step.
TEST_P(MountedFileSystemNewName, IsUtf8OnDiskAndWindows1252Here) {
    const NewNameCase& c = GetParam();
    const std::string file = std::string("C:\\Saves\\") + c.windowsName;
    const std::string folder = file + ".d";
    // The returned file is a temporary and closes at once, so nothing holds it open when it is
    // renamed and deleted later.
    ASSERT_NE(fFiles.Open(file, FileMode::CreateNew), nullptr);
    ASSERT_EQ(fFiles.CreateDirectory(folder), FileError::None);
    EXPECT_TRUE(fs::is_regular_file(fRoot / "c/Saves" / c.hostName));
    EXPECT_TRUE(fs::is_directory(fRoot / "c/Saves" / (std::string(c.hostName) + ".d")));
    // 9 is the length of C:\Saves\, so the bare names remain. The file comes first because its
    // name is the beginning of the folder's.
    EXPECT_EQ(Names(fFiles.List("C:\\Saves")), file.substr(9) + "," + folder.substr(9));
    ASSERT_TRUE(fFiles.Stat(file).has_value());
    EXPECT_EQ(fFiles.Stat(file)->name, c.windowsName);

    ASSERT_EQ(fFiles.SetCurrentDirectory(folder), FileError::None);
    EXPECT_EQ(fFiles.CurrentDirectory(), folder + "\\");
    ASSERT_EQ(fFiles.Rename(file, folder + "\\" + c.windowsName), FileError::None);
    EXPECT_TRUE(fs::is_regular_file(fRoot / "c/Saves" / (std::string(c.hostName) + ".d") / c.hostName));
    // A relative name: the folder became the current directory above and the file has just been
    // moved into it, so it is found and the folder is empty afterwards.
    EXPECT_EQ(fFiles.Delete(c.windowsName), FileError::None);
    EXPECT_TRUE(fs::is_empty(fRoot / "c/Saves" / (std::string(c.hostName) + ".d")));
}

// One Windows byte can become several on disk: 80 is the euro sign, E2 82 AC, and 8A becomes C5
// A0. The undefined 8D is kept as U+008D, C2 8D, so it comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    MountedFileSystem, MountedFileSystemNewName,
    testing::Values(NewNameCase{"Latin1", "R\xE9sum\xE9 \xE0 l'\xEEle", "R\xC3\xA9sum\xC3\xA9 \xC3\xA0 l'\xC3\xAEle"},
                    NewNameCase{"HighControls", "\x80\x8A\x9C\x9F", "\xE2\x82\xAC\xC5\xA0\xC5\x93\xC5\xB8"},
                    NewNameCase{"UndefinedByte", "x\x8D", "x\xC2\x8D"},
                    NewNameCase{"Ascii", "Plain", "Plain"}),
    [](const testing::TestParamInfo<NewNameCase>& info) { return std::string(info.param.name); });

TEST_F(MountedFileSystemTest, ListGivesWindows1252NamesAndHidesNamesWithoutOne) {
    // Of these ten names four can be listed. The others are invalid UTF-8 (a stray FF, an overlong
    // form and a surrogate), characters Windows-1252 lacks, or a name with a backslash, which a
    // Windows path would take for a separator.
    for (const char* name : {"\xC3\xA9t\xC3\xA9.txt", "\xC3\x89t\xC3\xA9.TXT", "Zebra", "\xC5\x92uvre",
                             "bad\xFF.txt", "\xC1\x81.txt", "\xED\xA0\x80.txt", "\xE6\x97\xA5.txt",
                             "back\\slash.txt", "\xE2\x9C\x93"}) {
        WriteHostFile(fRoot / "c/Names" / name, "x");
    }
    // Sorted case-blind as Windows-1252; the exact byte order breaks the tie.
    EXPECT_EQ(Names(fFiles.List("C:\\Names")), "Zebra,\x8Cuvre,\xC9t\xE9.TXT,\xE9t\xE9.txt");
    // Patterns are Windows-1252 too and ignore case in accented letters: C9 finds names starting
    // with C9 and E9, and 9C below finds 8C.
    EXPECT_EQ(Names(fFiles.List("C:\\Names", "\xC9*")), "\xC9t\xE9.TXT,\xE9t\xE9.txt");
    EXPECT_EQ(Names(fFiles.List("C:\\Names", "*\x9C*")), "\x8Cuvre");
    // A hidden name stays hidden even when the pattern fits it.
    EXPECT_EQ(Names(fFiles.List("C:\\Names", "back*")), "");
}

}  // namespace
}  // namespace kestro::host
