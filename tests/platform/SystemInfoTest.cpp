/*
 * Sets facts on a scripted machine and checks what the engine reports about processor, operating
 * system, memory and disks. A test first writes a value through the fixture's machine, then asks
 * the info object, a memory function or a DiskDrive and compares. The info object is built before
 * the test body runs, so its answers must come from the machine's state at the moment of the call.
 * Sizes go in as bytes and come out as KB, with the large cases placed where 32-bit or wrapping
 * arithmetic would go wrong.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tests/platform/PlatformTestHost.h"

namespace KESTRO_UNITY_ID {

using kestro::host::DiskSpace;
using kestro::host::DriveKind;
using kestro::host::HeadlessMachine;
using kestro::host::MemoryStatus;
using kestro::host::SystemPlatform;
using kestro::host::SystemVersion;

// The operand is widened before the shift, so products such as 16 * kGB (2^34) are computed in 64
// bits. With a plain int 1 they would overflow, and the 40-bit shift below would not be defined at
// all.
constexpr uint64_t kGB = uint64_t{1} << 30;
constexpr uint64_t kTB = uint64_t{1} << 40;

class SystemInfoTest : public ::testing::Test {
protected:
    HeadlessMachine& machine() { return host.Machine(); }

    // Declared before info, so the host exists when info is constructed and outlives it on
    // destruction.
    PlatformTestHost host;
    SystemInfo info;
};

// The type is the input given to the machine; kind, text and supported are the expected answers.
struct ProcessorCase {
    const char* name;
    uint32_t type;
    int32_t kind;
    const char* text;
    bool supported;
};

class ProcessorTest : public SystemInfoTest, public ::testing::WithParamInterface<ProcessorCase> {};

TEST_P(ProcessorTest, KindNameAndSupport) {
    const ProcessorCase& c = GetParam();
    machine().SetProcessorType(c.type);
    EXPECT_EQ(info.ProcessorKind(), c.kind);
    // Compares characters rather than pointers, so the name may live in any buffer.
    EXPECT_STREQ(info.ProcessorName().Text(), c.text);
    EXPECT_EQ(info.ProcessorSupported(), c.supported);
}

// The kind does not follow from the type by arithmetic: 586 gives 5 but 4000 gives 15. Type 8664
// stands for the fallback, where an unlisted processor gets kind 1 and still counts as supported,
// unlike the 386. The lambda turns each name into a test name suffix, so names must be unique
// within the list.
INSTANTIATE_TEST_SUITE_P(Processors, ProcessorTest,
                         ::testing::Values(ProcessorCase{"I386", 386, 3, "80386", false},
                                           ProcessorCase{"I486", 486, 4, "80486", true},
                                           ProcessorCase{"Pentium", 586, 5, "Pentium", true},
                                           ProcessorCase{"Mips", 4000, 15, "MIPS", true},
                                           ProcessorCase{"Alpha", 21064, 16, "Alpha", true},
                                           ProcessorCase{"Unknown", 8664, 1, "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SystemCase {
    const char* name;
    SystemVersion version;
    int32_t kind;
    const char* text;
    bool supported;
};

class SystemKindTest : public SystemInfoTest, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(SystemKindTest, KindNameAndSupport) {
    const SystemCase& c = GetParam();
    machine().SetVersion(c.version);
    EXPECT_EQ(info.SystemKind(), c.kind);
    EXPECT_STREQ(info.SystemName().Text(), c.text);
    EXPECT_EQ(info.SystemSupported(), c.supported);
}

// Windows 95 and Windows NT both carry version 4.0 here yet give kinds 5 and 4, so the kind has to
// come from the platform value. An unlisted platform gives kind 0 and is unsupported, the opposite
// of an unlisted processor.
INSTANTIATE_TEST_SUITE_P(
    Systems, SystemKindTest,
    ::testing::Values(SystemCase{"Windows95", {SystemPlatform::Windows95, 4, 0}, 5, "Windows 95", true},
                      SystemCase{"WindowsNT", {SystemPlatform::WindowsNT, 4, 0}, 4, "Windows NT", true},
                      SystemCase{"Win32s", {SystemPlatform::Win32s, 3, 11}, 3, "Windows 32s", true},
                      SystemCase{"Other", {SystemPlatform::Other, 10, 0}, 0, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemInfoTest, VersionNumbersKeepTheirLow16Bits) {
    // 0x10004 is 65540; its low 16 bits are 4, which is the major version expected below.
    machine().SetVersion({SystemPlatform::Windows95, 0x10004, 10});
    EXPECT_EQ(info.MajorVersion(), 4);
    EXPECT_EQ(info.MinorVersion(), 10);
    EXPECT_STREQ(info.VersionText().Text(), "4.10");
    // A version cut to 16 bits cannot be -1, so this start value shows whether anything was
    // written.
    int32_t major = -1;
    int32_t minor = -1;
    info.Version(&major, nullptr);
    EXPECT_EQ(major, -1) << "nothing is written when either pointer is null";
    info.Version(&major, &minor);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 10);
}

TEST_F(SystemInfoTest, MemoryOfAModernMachineIsCountedWhole) {
    // The order is total then free for physical memory, then total then free for the second pool.
    // The sums are therefore 16 + 8 = 24 GB in total and 6 + 5 = 11 GB free, both beyond 32 bits
    // when counted in bytes.
    machine().SetMemory(MemoryStatus{16 * kGB, 6 * kGB, 8 * kGB, 5 * kGB});
    EXPECT_EQ(TotalMemoryKB(), 24 * kGB / 1024);
    EXPECT_EQ(FreePhysicalKB(), 6 * kGB / 1024);
    EXPECT_EQ(FreeMemoryKB(), 11 * kGB / 1024);
    uint64_t physical = 1;
    uint64_t all = 1;
    FreeMemory(&physical, &all);
    EXPECT_EQ(physical, 6 * kGB / 1024);
    EXPECT_EQ(all, 11 * kGB / 1024);
    TotalMemory(&physical, &all);
    EXPECT_EQ(physical, 16 * kGB / 1024);
    EXPECT_EQ(all, 24 * kGB / 1024);
    // At this point all still holds the 24 GB total from the call above. A write by FreeMemory
    // would change it to 11 GB.
    FreeMemory(nullptr, &all);
    EXPECT_EQ(all, 24 * kGB / 1024) << "nothing is written when either pointer is null";
}

TEST_F(SystemInfoTest, MemorySumsSaturateInsteadOfWrapping) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // Wrapped, the total would come to 2047 bytes: 1 KB.
    machine().SetMemory(MemoryStatus{kMax, kMax, 2048, 2048});
    // The byte sum stops at 2^64 - 1 and is then shifted, giving 2^54 - 1 KB.
    EXPECT_EQ(TotalMemoryKB(), kMax >> 10);
    uint64_t physical = 0;
    uint64_t all = 0;
    TotalMemory(&physical, &all);
    EXPECT_EQ(all, kMax >> 10);
    // The free sum converts each part to KB before adding: 2^54 - 1 plus 2048 / 1024 = 2. It
    // cannot overflow, so it comes out 2 KB above the saturated total.
    EXPECT_EQ(FreeMemoryKB(), (kMax >> 10) + 2);
}

// The space holds free bytes first, then total bytes; the other numbers are the expected answers.
struct DiskCase {
    const char* name;
    DiskSpace space;
    uint64_t freeKB;
    uint64_t totalKB;
    int32_t percentFree;
    int32_t percentUsed;
};

class DiskSpaceTest : public SystemInfoTest, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(DiskSpaceTest, SpaceInKBAndPercentages) {
    const DiskCase& c = GetParam();
    machine().AddDrive("C:\\", DriveKind::Fixed, c.space);
    DiskDrive drive(String("C:\\"));
    EXPECT_EQ(drive.FreeKB(), c.freeKB);
    EXPECT_EQ(drive.TotalKB(), c.totalKB);
    EXPECT_EQ(drive.PercentFree(), c.percentFree);
    EXPECT_EQ(drive.PercentUsed(), c.percentUsed);
    // The lower-case root must find the drive that was added as upper-case C.
    EXPECT_EQ(DiskFreeKB("c:\\"), c.freeKB);
}

// Each percentage is cut down on its own: 5 of 8 is 62.5, giving 62, and the used 3 of 8 is 37.5,
// giving 37, so the two may add up to 99. A total of 0 gives 0 for both instead of dividing by
// zero, which sets it apart from a full disk with 100 used.
INSTANTIATE_TEST_SUITE_P(
    Drives, DiskSpaceTest,
    ::testing::Values(DiskCase{"Small", {300 << 20, 1200 << 20}, 300 << 10, 1200 << 10, 25, 75},
                      DiskCase{"BeyondFourGB", {5 * kGB, 8 * kGB}, 5 * kGB / 1024, 8 * kGB / 1024, 62, 37},
                      DiskCase{"MultiTerabyte", {5 * kTB, 8 * kTB}, 5 * kTB / 1024, 8 * kTB / 1024, 62, 37},
                      DiskCase{"Full", {0, 2 * kTB}, 0, 2 * kTB / 1024, 0, 100},
                      DiskCase{"EmptyTotal", {0, 0}, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemInfoTest, AMultiTerabyteDiskHasRoomForAFewMegabytes) {
    // Free space of a multiple of 4 TB is a multiple of 2^32 KB: cut to 32 bits
    // it would read as no room at all.
    machine().AddDrive("C:\\", DriveKind::Fixed, DiskSpace{4 * kTB, 12 * kTB});
    // 20 << 10 KB is 20 MB, the kind of small requirement a caller would compare with.
    EXPECT_GE(DiskDrive(String("C:\\")).FreeKB(), uint64_t{20} << 10);
    EXPECT_EQ(DiskDrive(String("C:\\")).FreeKB(), uint64_t{1} << 32);
}

TEST_F(SystemInfoTest, AnUnreadableDriveReportsNothing) {
    DiskDrive drive;
    // The test adds no drive Q, so each query must fall back to zero or false.
    drive.SetLetter('Q');
    EXPECT_EQ(drive.FreeKB(), 0u);
    EXPECT_EQ(drive.TotalKB(), 0u);
    EXPECT_EQ(drive.PercentFree(), 0);
    EXPECT_EQ(drive.PercentUsed(), 0);
    EXPECT_FALSE(drive.IsFixed());
    // A null root and, below, a drive whose root was not set take the same zero answer.
    EXPECT_EQ(DiskFreeKB(nullptr), 0u);
    EXPECT_EQ(DiskDrive().FreeKB(), 0u);
}

TEST_F(SystemInfoTest, DrivesAreNamedByLetterRootOrPath) {
    // The two drives differ in kind, so the answer shows which one was looked up.
    machine().AddDrive("D:\\", DriveKind::RamDisk, DiskSpace{kGB, 2 * kGB});
    machine().AddDrive("E:\\", DriveKind::Fixed, DiskSpace{kGB, 2 * kGB});

    DiskDrive drive;
    drive.SetLetter('d');
    EXPECT_STREQ(drive.Root().Text(), "d:\\") << "the letter keeps its case";
    EXPECT_TRUE(drive.IsRamDisk());
    EXPECT_FALSE(drive.IsFixed());

    DiskDrive byPath(Path(String("E:\\GAME\\SAVES\\ONE.SAV")));
    EXPECT_STREQ(byPath.Root().Text(), "E:");
    EXPECT_TRUE(byPath.IsFixed());
    EXPECT_EQ(byPath.TotalKB(), 2 * kGB / 1024);
    EXPECT_TRUE(DiskIsRamDisk("D:\\"));
}

}  // namespace
