/*
 * Checks FileAccess and the path functions around it: kind detection, reads, seeks, copies,
 * renames, folder creation and the limits on which names may be opened. Tests prepare and inspect
 * files through host folders, while the code under test sees them as DOS paths on mounted drives.
 * Detection, terminated texts, seeks and stored names run from tables, one test per row. Several
 * tests go on with one open file, so the position or path left by one call is what the next one
 * starts from.
 */
#include "platform/FileAccess.h"

#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <string>
#include <vector>

#include "content/AssetFormat.h"
#include "tests/TempFolder.h"
#include "tests/core/TempDrives.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

Path P(const char* text) { return Path(String(text)); }

// The bytes of a picture file: the 512-byte header of its own, then the start of
// the picture at 512.
std::string PictureFile(const std::string& atPicture, size_t length) {
    // The length counts the whole file, header included, and the last resize pads or cuts to it. A
    // length of 532 leaves 20 bytes for the picture.
    std::string bytes(512, '\0');
    bytes += atPicture;
    bytes.resize(length, '\0');
    return bytes;
}

// A size word of 0x004F, eight bytes of frame, then the version opcode 0x11 with version 1. The
// first piece needs its explicit length because it starts with a NUL.
const std::string kVersion1 = std::string("\x00\x4F", 2) + std::string(8, '\0') + "\x11\x01";
// The size word is arbitrary here, since version 2 is known by what follows the frame: opcode
// 0x0011, version 0x02FF, then header opcode 0x0C00.
const std::string kVersion2 = std::string("\x12\x34", 2) + std::string(8, '\0') + std::string("\x00\x11\x02\xFF\x0C\x00", 6);

// The name becomes part of the test's name, where GoogleTest accepts only letters and digits. The
// kind is the AssetFormat value expected for the bytes.
struct SniffCase {
    const char* name;
    std::string bytes;
    uint32_t kind;
};

// The explicit length keeps embedded NULs, at which a string built from the pointer alone would
// end.
std::string Bytes(const char* text, size_t length) { return std::string(text, length); }

// Rows that nearly match show where each test draws its line. A bitmap needs a header size of 40
// (0x28) or 12 (0x0C) at offset 14: 0x29 is refused, and so is a file that ends at 16 bytes. A
// picture needs 532 bytes, and 531 are too few. The row with both FORM and mdat matches two kinds,
// and the earlier test wins. In the first row the literal is split before AIFF because the hex
// escape would otherwise take in the A.
const SniffCase kSniffCases[] = {
    {"Aiff", Bytes("FORM\0\0\0\x10" "AIFF", 12), AssetFormat::kAiff},
    {"Avi", Bytes("RIFF\0\0\0\0AVI ", 12), AssetFormat::kAvi},
    {"Palette", Bytes("RIFF\0\0\0\0PAL ", 12), AssetFormat::kPalette},
    {"Wave", Bytes("RIFF\0\0\0\0WAVE", 12), AssetFormat::kWav},
    {"RiffOfAnotherFormGoesOnToTheTextTest", "RIFFsizeMIDIdata", AssetFormat::kText},
    {"BmpInfoHeader", Bytes("BM\0\0\0\0\0\0\0\0\0\0\0\0\x28\0\0\0", 18), AssetFormat::kBmp},
    {"BmpCoreHeader", Bytes("BM\0\0\0\0\0\0\0\0\0\0\0\0\x0C\0\0\0", 18), AssetFormat::kBmp},
    {"BmpOfAnotherHeaderSize", Bytes("BM\0\0\0\0\0\0\0\0\0\0\0\0\x29\0\0\0", 18), AssetFormat::kBinary},
    {"BmpCutShort", Bytes("BM\0\0\0\0\0\0\0\0\0\0\0\0\x28\0", 16), AssetFormat::kBinary},
    {"Cursor", Bytes("\0\0\x02\0\x02\0\x20\x20", 8), AssetFormat::kCursor},
    {"Icon", Bytes("\0\0\x01\0\x02\0\x20\x20", 8), AssetFormat::kIcon},
    {"Gif87", "GIF87a", AssetFormat::kGif},
    {"Gif89", "GIF89a", AssetFormat::kGif},
    {"GifOfNoKnownVersion", "GIF88a", AssetFormat::kText},
    {"Hff", "HFF rest", AssetFormat::kHff},
    {"Jpeg", "\xFF\xD8\xFF\xE0", AssetFormat::kJpeg},
    {"Midi", Bytes("MThd\0\0\0\x06", 8), AssetFormat::kMidi},
    {"MidiCutShort", "MTh", AssetFormat::kText},
    {"PictVersion1", PictureFile(kVersion1, 532), AssetFormat::kPict},
    {"PictVersion2", PictureFile(kVersion2, 532), AssetFormat::kPict},
    // Version 1 pictures are known only by the size word 0x004F: any other size
    // leaves the file to the later tests.
    {"PictVersion1OfAnotherSize", PictureFile(std::string("\x00\x50", 2) + kVersion1.substr(2), 532), AssetFormat::kBinary},
    {"PictOneByteShort", PictureFile(kVersion2, 531), AssetFormat::kBinary},
    {"PictWithoutTheHeader", kVersion2 + std::string(600, ' '), AssetFormat::kBinary},
    {"QuickTimeMovie", Bytes("\0\0\0\x10mdat", 8), AssetFormat::kQuickTimeMovie},
    {"PicFlic", "PFF data", AssetFormat::kPicFlic},
    {"HotFlic", "TFF data", AssetFormat::kHotFlic},
    {"AiffBeforeEveryLaterTest", Bytes("FORMmdatAIFF", 12), AssetFormat::kAiff},
    {"PlainText", "Hello,\tworld.\r\n", AssetFormat::kText},
    {"Empty", "", AssetFormat::kText},
    {"UpperCaseHtml", "<HTML><BODY>hi</BODY></HTML>", AssetFormat::kHtml},
    {"LowerCaseHtml", "text then <html>", AssetFormat::kHtml},
    {"MixedCaseHtmlIsText", "<Html>hi</Html>", AssetFormat::kText},
    {"HtmlWithALatin1Letter", "<html>caf\xE9</html>", AssetFormat::kBinary},
    {"TextWithOneNul", Bytes("line one\nline\0two\n", 18), AssetFormat::kBinary},
    {"TextWithDelete", "abc\x7F", AssetFormat::kBinary},
};

// What no signature claims is judged as text. Printable ASCII with tabs and line ends passes, and
// so does an empty file, while one NUL, 0x7F or byte above ASCII makes it binary. An html tag
// anywhere turns text into HTML, but only when written wholly in upper or lower case.
class MediaKindTest : public ::testing::TestWithParam<SniffCase> {};

TEST_P(MediaKindTest, TheFirstTestThatHoldsGivesTheKind) {
    const SniffCase& sample = GetParam();
    const auto* bytes = reinterpret_cast<const uint8_t*>(sample.bytes.data());
    EXPECT_EQ(MediaKindOfBytes({bytes, sample.bytes.size()}), sample.kind);

    // The same bytes in a file, whose name says nothing.
    TempDrives drives;
    const fs::path c = drives.Mount('C');
    TempDrives::Write(c / "SAMPLE.ZZZ", sample.bytes);
    FileAccess file(P("C:\\SAMPLE.ZZZ"), FileAccess::kRead);
    ASSERT_TRUE(file.IsOpen());
    // The extension ZZZ gives no kind, so even the mode that tries the name first has to fall back
    // on the content.
    EXPECT_EQ(file.DetectMediaKind(FileAccess::kNameFirst), sample.kind);
    // This form opens the file by itself, and finds it although the path is in the other case.
    EXPECT_EQ(DetectMediaKindOfPath(P("C:\\sample.zzz"), FileAccess::kByContent), sample.kind);
}

INSTANTIATE_TEST_SUITE_P(Prefixes, MediaKindTest, ::testing::ValuesIn(kSniffCases),
                         [](const auto& info) { return std::string(info.param.name); });

class FileAccessTest : public ::testing::Test {
protected:
    void SetUp() override { c = drives.Mount('C'); }
    TempDrives drives;
    // The host folder behind drive C, used to write and check files without going through
    // FileAccess.
    fs::path c;
};

TEST_F(FileAccessTest, TheTextTestReadsOnFromWhereTheCallerWas) {
    std::string bytes(700, 'a');
    // Offset 650 lies beyond the first piece, which is taken from the file's start whatever the
    // caller's position, and before 660, where the second detection reads on.
    bytes[650] = '\0';
    TempDrives::Write(c / "LONG.TXT", bytes);
    FileAccess file(P("C:\\LONG.TXT"), FileAccess::kRead);

    // At the start, the NUL beyond the first piece is found.
    EXPECT_EQ(file.DetectMediaKind(FileAccess::kByContent), AssetFormat::kBinary);
    // At 660 the further pieces start past it, and the file passes as text.
    ASSERT_TRUE(file.SeekTo(660));
    EXPECT_EQ(file.DetectMediaKind(FileAccess::kByContent), AssetFormat::kText);
    // Text is the one result that moves the position: the test has to read to the end of the file
    // to be sure.
    EXPECT_EQ(file.Position(), 700u);

    // Any other outcome leaves the caller's position.
    TempDrives::Write(c / "SONG.MID", "MThd and more");
    FileAccess song(P("C:\\SONG.MID"), FileAccess::kRead);
    ASSERT_TRUE(song.SeekTo(5));
    EXPECT_EQ(song.DetectMediaKind(FileAccess::kByContent), AssetFormat::kMidi);
    EXPECT_EQ(song.Position(), 5u);
}

TEST_F(FileAccessTest, NameModesLookAtTheExtensionFirst) {
    TempDrives::Write(c / "TUNE.MOV", "MThd");
    TempDrives::Write(c / "TUNE.ZZZ", "MThd");
    // The name says movie and the bytes say MIDI, so the answer shows which of them a mode relied
    // on.
    EXPECT_EQ(DetectMediaKindOfPath(P("C:\\tune.mov"), FileAccess::kByName), AssetFormat::kQuickTimeMovie);
    EXPECT_EQ(DetectMediaKindOfPath(P("C:\\tune.mov"), FileAccess::kNameFirst), AssetFormat::kQuickTimeMovie);
    // A mode value that is neither of the name modes goes by content.
    EXPECT_EQ(DetectMediaKindOfPath(P("C:\\tune.mov"), 7), AssetFormat::kMidi);
    // With the name alone to go by, an extension that is not known gives no kind, though the bytes
    // would.
    EXPECT_EQ(DetectMediaKindOfPath(P("C:\\TUNE.ZZZ"), FileAccess::kByName), AssetFormat::kUnknown);
    EXPECT_EQ(DetectMediaKindOfPath(P("C:\\TUNE.ZZZ"), FileAccess::kNameFirst), AssetFormat::kMidi);
    // A mode-0 answer needs no file at all; content needs one.
    EXPECT_EQ(DetectMediaKindOfPath(P("C:\\GONE.MOV"), FileAccess::kByName), AssetFormat::kQuickTimeMovie);
    EXPECT_EQ(DetectMediaKindOfPath(P("C:\\GONE.MOV"), FileAccess::kByContent), AssetFormat::kUnknown);
    EXPECT_EQ(FileAccess().DetectMediaKind(FileAccess::kByContent), AssetFormat::kUnknown);
}

TEST_F(FileAccessTest, AShortReadIsAFailureThatStillCountsItsBytes) {
    TempDrives::Write(c / "TEN.BIN", "0123456789");
    FileAccess file(P("C:\\TEN.BIN"), FileAccess::kRead);
    char buffer[16] = {};
    // A value that no read here can produce, so that an untouched count can be told from a written
    // one.
    uint32_t done = 99;
    EXPECT_TRUE(file.Read(buffer, 4, &done));
    EXPECT_EQ(done, 4u);
    // Four of the ten bytes are gone, so a request for 16 gets the remaining 6 and reports
    // failure.
    EXPECT_FALSE(file.Read(buffer, 16, &done));
    EXPECT_EQ(done, 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    // The length comes before the offset: four bytes from offset 8 meet the end after two. Asking
    // for exactly those two succeeds.
    EXPECT_FALSE(file.ReadAt(buffer, 4, 8, &done));
    EXPECT_EQ(done, 2u);
    EXPECT_TRUE(file.ReadAt(buffer, 2, 8, &done));

    // Nothing asked, nowhere to put it, or no file: false, and no count.
    done = 99;
    EXPECT_FALSE(file.Read(buffer, 0, &done));
    EXPECT_FALSE(file.Read(nullptr, 4, &done));
    EXPECT_FALSE(FileAccess().Read(buffer, 4, &done));
    EXPECT_FALSE(file.Write(buffer, 0, &done));
    EXPECT_EQ(done, 99u);
    // A read-only file takes no bytes.
    EXPECT_FALSE(file.Write("x", 1, &done));
}

// Texts read one after another: each ends at its NUL (or the file's end),
// and the next read starts just past that NUL, wherever the 256-byte reads
// that found it stopped.
struct TerminatedCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> texts;
    // A position counts the NUL: after "abc" and its NUL it is 4.
    std::vector<uint32_t> positions;  // after each text
};

// Takes its rows through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in that base a second time.
class TerminatedTextTest : public FileAccessTest, public ::testing::WithParamInterface<TerminatedCase> {};

TEST_P(TerminatedTextTest, EndsAtTheNulAndLeavesThePositionJustPastIt) {
    const TerminatedCase& sample = GetParam();
    TempDrives::Write(c / "TEXTS.BIN", sample.bytes);
    FileAccess file(P("C:\\TEXTS.BIN"), FileAccess::kRead);
    // The loop indexes both lists by the same number, so a row with fewer positions than texts
    // must stop here.
    ASSERT_EQ(sample.texts.size(), sample.positions.size());
    for (size_t i = 0; i < sample.texts.size(); ++i) {
        const SafeString text = file.ReadTerminatedText();
        EXPECT_EQ(std::string(text.Text()), sample.texts[i]) << "text " << i;
        EXPECT_EQ(file.Position(), sample.positions[i]) << "text " << i;
    }
}

// Most of the rows turn on where the NUL falls. With 256 letters the first read is full and the
// NUL at offset 256 opens the next one, so the position becomes 257; "yz" then ends at the NUL at
// 259 and leaves 260. With 300 letters the NUL is found inside the second read, and the position
// must come back to 301 from wherever that read stopped. A last text without a NUL leaves the
// position at the file's end.
INSTANTIATE_TEST_SUITE_P(
    Texts, TerminatedTextTest,
    ::testing::Values(TerminatedCase{"TwoShortTexts", Bytes("abc\0de\0", 7), {"abc", "de"}, {4, 7}},
                      TerminatedCase{"LastTextWithoutItsNul", Bytes("abc\0de", 6), {"abc", "de"}, {4, 6}},
                      TerminatedCase{"EmptyText", Bytes("\0x\0", 3), {"", "x"}, {1, 3}},
                      TerminatedCase{"NulRightAfterAWholeRead", std::string(256, 'a') + Bytes("\0yz\0", 4),
                                     {std::string(256, 'a'), "yz"}, {257, 260}},
                      TerminatedCase{"NulInTheSecondRead", std::string(300, 'b') + Bytes("\0q\0", 3),
                                     {std::string(300, 'b'), "q"}, {301, 303}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SeekCase {
    const char* name;
    uint32_t from;
    int32_t distance;
    // 0 counts from the start, 1 from the current position and 2 from the end.
    int32_t origin;
    // The result expected from Seek. A move that is cut short at either end of the file still
    // counts as made.
    bool moved;
    uint32_t to;
};

class FileSeekTest : public FileAccessTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(FileSeekTest, MovesWithinTheFile) {
    const SeekCase& seek = GetParam();
    TempDrives::Write(c / "TEN.BIN", "0123456789");
    FileAccess file(P("C:\\TEN.BIN"), FileAccess::kRead);
    ASSERT_TRUE(file.SeekTo(seek.from));
    EXPECT_EQ(file.Seek(seek.distance, seek.origin), seek.moved);
    EXPECT_EQ(file.Position(), seek.to);
}

// All rows start at 4 in a file of ten bytes. Going back 10 from there stops at 0, and going 5
// past the end stops at 10, both with success. Going back 11 from the end is different: it fails
// and leaves the position at 4 instead of stopping at zero.
INSTANTIATE_TEST_SUITE_P(Origins, FileSeekTest,
                         ::testing::Values(SeekCase{"FromStart", 4, 7, 0, true, 7},
                                           SeekCase{"BeforeTheStartStopsAtZero", 4, -3, 0, true, 0},
                                           SeekCase{"BackFromCurrent", 4, -3, 1, true, 1},
                                           SeekCase{"TooFarBackFromCurrentStopsAtZero", 4, -10, 1, true, 0},
                                           SeekCase{"OnFromCurrent", 4, 3, 1, true, 7},
                                           SeekCase{"BackFromTheEnd", 4, -3, 2, true, 7},
                                           SeekCase{"PastTheEndStopsAtTheEnd", 4, 5, 2, true, 10},
                                           SeekCase{"BeforeTheStartFromTheEndFails", 4, -11, 2, false, 4},
                                           SeekCase{"UnknownOriginDoesNotMove", 4, 1, 3, false, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileAccessTest, SizeAndExistenceFollowThePathWhenClosed) {
    TempDrives::Write(c / "TEN.BIN", "0123456789");
    // An object that never opened a file has no path to ask about, so it answers with zero and
    // false.
    FileAccess never;
    EXPECT_EQ(never.Size(), 0u);
    EXPECT_FALSE(never.Exists());
    FileAccess file(P("C:\\ten.bin"), FileAccess::kRead);
    // Closing keeps the path, and the size and existence below are looked up through it.
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Size(), 10u);
    EXPECT_TRUE(file.Exists());
    // Wildcards are accepted: the pattern finds TEN.BIN and gives the size of that file.
    EXPECT_EQ(FileSizeOf(P("C:\\T*.BIN")), 10u);
    EXPECT_TRUE(FileExists(P("C:\\T?N.BIN")));
    EXPECT_FALSE(FileExists(P("C:\\NONE.BIN")));

    // A failed open keeps the path of the last file opened.
    EXPECT_FALSE(file.Open(P("C:\\NONE.BIN"), FileAccess::kReadWrite));
    // The path stays as the caller spelled it, not as the file is named on the disk.
    EXPECT_STREQ(file.GetPath().Text().Text(), "C:\\ten.bin");
}

TEST_F(FileAccessTest, AnAdoptedFileIsClosedOnlyByItsOwner) {
    std::unique_ptr<kestro::host::File> handle = drives.Files().Open("C:\\NEW.BIN", kestro::host::FileMode::CreateNew);
    ASSERT_NE(handle, nullptr);
    {
        // False means that the handle belongs to someone else. Close then does nothing: the object
        // stays open and can still write.
        FileAccess borrowed(handle.get(), false);
        borrowed.Close();
        EXPECT_TRUE(borrowed.IsOpen());
        EXPECT_TRUE(borrowed.Write("abc", 3));
    }
    EXPECT_EQ(handle->Length(), 3u);
    FileAccess forgetting(handle.get(), false);
    // Unlike Close, Reset lets go of a borrowed handle, yet the handle itself stays open, as the
    // write below shows.
    forgetting.Reset();
    EXPECT_FALSE(forgetting.IsOpen());
    EXPECT_TRUE(handle->Write("d", 1) == 1);
    // Ownership has to leave the unique_ptr here, or both would destroy the same file.
    FileAccess owner(handle.release(), true);
    owner.Close();
    EXPECT_FALSE(owner.IsOpen());
    // An owned file that is reset is closed, not leaked (the leak checker sees it).
    FileAccess reset(P("C:\\NEW.BIN"), FileAccess::kRead);
    reset.Reset();
    EXPECT_FALSE(reset.IsOpen());
    // Reset drops the path as well, so the size is 0 although the file on disk holds four bytes.
    EXPECT_EQ(reset.Size(), 0u);
}

TEST_F(FileAccessTest, CopiesWholeFilesAcrossTheBuffer) {
    // Nothing, exactly 65536 bytes, and two such runs with 17 bytes over, so that both an even end
    // and a partial last piece are met.
    for (size_t length : {size_t{0}, size_t{65536}, size_t{65536 * 2 + 17}}) {
        std::string bytes(length, '\0');
        // Multiplying by 7 alone would repeat every 256 bytes and hide a piece copied to the wrong
        // place. The added quotient shifts the pattern: byte 0 is 0, while byte 65536 is 5.
        for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
        TempDrives::Write(c / "SOURCE.BIN", bytes);
        FileAccess source(P("C:\\SOURCE.BIN"), FileAccess::kRead);
        // Starting from the middle shows that the copy takes the whole file and then returns to
        // where the caller was.
        ASSERT_TRUE(source.SeekTo(length / 2));
        EXPECT_TRUE(source.CopyToKeepingPosition(P("C:\\COPY.BIN"))) << length;
        EXPECT_EQ(source.Position(), length / 2);
        EXPECT_EQ(TempDrives::ReadAll(c / "COPY.BIN"), bytes) << length;
        // The destination comes first and the source second.
        EXPECT_TRUE(CopyFile(P("C:\\AGAIN.BIN"), P("C:\\SOURCE.BIN")));
        EXPECT_EQ(TempDrives::ReadAll(c / "AGAIN.BIN"), bytes) << length;
    }
    EXPECT_FALSE(CopyFile(P("C:\\AGAIN.BIN"), P("C:\\NONE.BIN")));
    EXPECT_FALSE(FileAccess().CopyToKeepingPosition(P("C:\\X.BIN")));
}

// What stands at a copy's name, or at the name of its temporary, may lead to
// another file: the copy takes the name and leaves that file as it was.
TEST_F(FileAccessTest, ACopyReplacesALinkAtItsNameAndStepsOverAStaleTemporary) {
    // Lies apart from the mounted drives, so a write through one of the links would land outside
    // them.
    const TempFolder outside("outside");
    const fs::path victim = outside / "victim.txt";
    TempDrives::Write(victim, "keep me");
    TempDrives::Write(c / "INSIDE.TXT", "keep me too");
    TempDrives::Write(c / "SOURCE.BIN", "the copy");
    struct Case {
        const char* name;
        // Receives the host path of the copy's name and plants the obstacle there or beside it.
        std::function<void(const fs::path&)> make;
        // The file that the obstacle leads to, whose content must survive the copy.
        fs::path victim;
    };
    // The last row leaves the copy's own name free and blocks the temporary's instead. Its suffix
    // is appended to a copy of the path, and += adds it without a separator, giving
    // STALE.BIN.copying.
    const Case cases[] = {
        {"HARD.BIN", [&](const fs::path& at) { fs::create_hard_link(c / "INSIDE.TXT", at); }, c / "INSIDE.TXT"},
        {"SOFT.BIN", [&](const fs::path& at) { fs::create_symlink(victim, at); }, victim},
        {"STALE.BIN", [&](const fs::path& at) { fs::create_symlink(victim, fs::path(at) += ".copying"); }, victim},
    };
    for (const Case& row : cases) {
        row.make(c / row.name);
        // Read again for each row, because the hard link and the symbolic links lead to different
        // files.
        const std::string before = TempDrives::ReadAll(row.victim);
        EXPECT_TRUE(CopyFile(P((std::string("C:\\") + row.name).c_str()), P("C:\\SOURCE.BIN"))) << row.name;
        EXPECT_EQ(TempDrives::ReadAll(c / row.name), "the copy") << row.name;
        EXPECT_FALSE(fs::is_symlink(c / row.name)) << row.name;
        EXPECT_EQ(TempDrives::ReadAll(row.victim), before) << row.name;
    }
    EXPECT_TRUE(fs::is_symlink(c / "STALE.BIN.copying")) << "what could not be removed is left";
    // The blocked temporary makes the copy try the same name with .1 added, which must not remain
    // after the rename.
    EXPECT_FALSE(fs::exists(c / "STALE.BIN.copying.1")) << "the temporary used instead is gone";
}

TEST_F(FileAccessTest, RenamesAndDeletesByItsPath) {
    FileAccess file(P("C:\\OLD.BIN"), FileAccess::kCreate);
    ASSERT_TRUE(file.WriteText(String("data")));
    EXPECT_FALSE(file.WriteText(String("")));
    // The file is still open at this point. Rename closes it and makes the new name the object's
    // path.
    EXPECT_TRUE(file.Rename(P("C:\\NEW.BIN")));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_STREQ(file.GetPath().Text().Text(), "C:\\NEW.BIN");
    EXPECT_EQ(TempDrives::ReadAll(c / "NEW.BIN"), "data");
    Path renamed = P("C:\\NEW.BIN");
    // The caller's path is updated in place, so it can be used for the next open.
    EXPECT_TRUE(RenameFile(renamed, P("C:\\LAST.BIN")));
    EXPECT_STREQ(renamed.Text().Text(), "C:\\LAST.BIN");
    FileAccess last(renamed, FileAccess::kReadWrite);
    // Deletes the file that this object itself holds open; the second call fails because nothing
    // is left at the path.
    EXPECT_TRUE(last.Delete());
    EXPECT_FALSE(fs::exists(c / "LAST.BIN"));
    EXPECT_FALSE(last.Delete());
}

TEST_F(FileAccessTest, MakesEveryMissingFolderOfAPath) {
    EXPECT_TRUE(CreateDirectoryPath(P("C:\\ONE\\TWO\\THREE")));
    EXPECT_TRUE(fs::is_directory(c / "ONE" / "TWO" / "THREE"));
    // Folders that exist are matched without regard to case, so FOUR lands inside ONE\TWO instead
    // of a second tree. The trailing backslash adds no further folder.
    EXPECT_TRUE(CreateDirectoryPath(P("C:\\one\\two\\FOUR\\")));
    EXPECT_TRUE(fs::is_directory(c / "ONE" / "TWO" / "FOUR"));
    // The extension is dropped: GAME.DIR gives a folder named GAME.
    EXPECT_TRUE(CreateDirectoryForPath(P("C:\\SAVES\\GAME.DIR")));
    EXPECT_TRUE(fs::is_directory(c / "SAVES" / "GAME"));
    // A file in the way stops the walk; the folders before it stay.
    TempDrives::Write(c / "ONE" / "FILE", "x");
    EXPECT_FALSE(CreateDirectoryPath(P("C:\\ONE\\FILE\\FIVE")));
    // A parent step is refused outright, and the check below makes sure that no folder appeared
    // above the drive.
    EXPECT_FALSE(CreateDirectoryPath(P("C:\\..\\OUT")));
    EXPECT_FALSE(fs::exists(drives.Root() / "OUT"));
}

TEST_F(FileAccessTest, OpensOnlyInsideTheGamesFolders) {
    // Lies one level above drive C, where a parent step would reach it.
    TempDrives::Write(drives.Root() / "SECRET.TXT", "outside");
    // The name is opened below with the single byte C9, the capital letter in Windows-1252, so it
    // has to be both converted to UTF-8 and matched across case.
    TempDrives::Write(c / "caf\xC3\xA9.txt", "inside");  // UTF-8 on the host
    FileAccess file;
    EXPECT_FALSE(file.Open(P("C:\\..\\SECRET.TXT"), FileAccess::kRead));
    // No drive Z is mounted, so the path leads to no folder at all.
    EXPECT_FALSE(file.Open(P("Z:\\SECRET.TXT"), FileAccess::kRead));
    // Creating is held to the same limit as reading, and a refused attempt leaves no file behind.
    EXPECT_FALSE(file.Open(P("C:\\..\\NEW.TXT"), FileAccess::kCreate));
    EXPECT_FALSE(fs::exists(drives.Root() / "NEW.TXT"));
    EXPECT_FALSE(FileExists(P("C:\\..\\SECRET.TXT")));
    // Windows-1252 names, matched without regard to case.
    ASSERT_TRUE(file.Open(P("C:\\CAF\xC9.TXT"), FileAccess::kRead));
    char buffer[6];
    EXPECT_TRUE(file.Read(buffer, 6));
    EXPECT_EQ(std::string(buffer, 6), "inside");
}

struct JoinCase {
    const char* name;
    const char* stored;
    const char* joined;  // null: refused
};

class StoredNameTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(StoredNameTest, StaysInsideTheFolder) {
    const JoinCase& join = GetParam();
    // Starts with a known text, so that a refused join can be seen to leave the output alone.
    Path out = P("untouched");
    EXPECT_EQ(JoinStoredName(P("D:\\GAME"), String(join.stored), out), join.joined != nullptr);
    EXPECT_STREQ(out.Text().Text(), join.joined != nullptr ? join.joined : "untouched");
}

// Both kinds of slash separate folders. A name is refused if it starts at a root, names a drive or
// has a parent step anywhere, even one that would still end inside the folder, such as MEDIA\.. in
// the last place. Windows drops trailing dots and spaces from a name, so three dots, or two dots
// and a space, count as a parent step too. Two dots inside a longer name are harmless, and a
// single dot is kept in the result as written.
INSTANTIATE_TEST_SUITE_P(Names, StoredNameTest,
                         ::testing::Values(JoinCase{"Plain", "SCENE1.MOV", "D:\\GAME\\SCENE1.MOV"},
                                           JoinCase{"InASubfolder", "MEDIA\\SCENE1.MOV", "D:\\GAME\\MEDIA\\SCENE1.MOV"},
                                           JoinCase{"ThroughTheSameFolder", ".\\SCENE1.MOV", "D:\\GAME\\.\\SCENE1.MOV"},
                                           JoinCase{"DotsInAName", "A..B.MOV", "D:\\GAME\\A..B.MOV"},
                                           JoinCase{"Empty", "", nullptr},
                                           JoinCase{"Absolute", "\\WINDOWS\\WIN.INI", nullptr},
                                           JoinCase{"Share", "\\\\server\\share\\x", nullptr},
                                           JoinCase{"SlashAbsolute", "/etc/passwd", nullptr},
                                           JoinCase{"DriveQualified", "C:\\AUTOEXEC.BAT", nullptr},
                                           JoinCase{"DriveRelative", "C:SECRET", nullptr},
                                           JoinCase{"Parent", "..\\SAVES\\X.GAM", nullptr},
                                           JoinCase{"ParentInside", "MEDIA\\..\\..\\X", nullptr},
                                           JoinCase{"ParentLast", "MEDIA\\..", nullptr},
                                           JoinCase{"ParentBySlash", "MEDIA/../../X", nullptr},
                                           JoinCase{"ParentWithTrailingDots", "...\\X", nullptr},
                                           JoinCase{"ParentWithTrailingSpace", ".. \\X", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
