/*
 * Answers start-up questions about the processor, operating system, memory and drives by asking
 * the host's system object anew on each call. Host codes for the processor and system are mapped
 * to small kind numbers, which then index the name tables and decide support. Memory and disk
 * figures arrive in bytes and leave as whole KB. The DiskDrive methods pass their stored root to
 * the free functions, where a null root or a failed read gives 0 or false.
 */
#include "platform/SystemInfo.h"

#include <cstdio>
#include <limits>

#include "host/Machine.h"
#include "platform/PlatformHost.h"

namespace {

using kestro::host::SystemPlatform;

kestro::host::SystemControl& System() { return PlatformMachine().System(); }

struct KindRow {
    const char* name;
    bool supported;
};

// Indexed by the processor kind, so the order of the rows must match the numbers ProcessorKind
// returns: 3 is the 80386 and 16 the Alpha. A row inserted in the middle would shift the names and
// support flags after it.
constexpr KindRow kProcessors[] = {
    {"", false},        {"", true},      {"80286", false}, {"80386", false}, {"80486", true},
    {"Pentium", true},  {"Pentium Pro", true}, {"68000", false}, {"68010", false}, {"68020", true},
    {"68030", true},    {"68040", true}, {"601", true},    {"603", true},    {"604", true},
    {"MIPS", true},     {"Alpha", true},
};

// Indexed by the system kind in the same way; SystemKind returns 3, 4 and 5 for the three
// platforms it recognises.
constexpr const char* kSystemNames[] = {
    "", "", "Windows", "Windows 32s", "Windows NT", "Windows 95", "Mac OS System", "Mac OS PowerPC System",
};

constexpr int32_t kProcessorCount = static_cast<int32_t>(sizeof kProcessors / sizeof kProcessors[0]);
constexpr int32_t kSystemCount = static_cast<int32_t>(sizeof kSystemNames / sizeof kSystemNames[0]);

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    // The test subtracts instead of adding, because a sum past 64 bits would wrap to a small
    // number and the comparison would come too late.
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// Rounds down, so 1023 bytes count as 0 KB.
uint64_t KB(uint64_t bytes) { return bytes >> 10; }

bool ReadSpace(const char* root, kestro::host::DiskSpace& space) {
    return root != nullptr && System().Space(root, space);
}

int32_t Percent(uint64_t part, uint64_t whole) {
    if (whole == 0) return 0;
    // The product is formed in 128 bits, since a part above about 184 * 10^15 bytes times 100 no
    // longer fits in 64. The division truncates: 1 of 3 gives 33.
    return static_cast<int32_t>(static_cast<unsigned __int128>(part) * 100 / whole);
}

}  // namespace

// --- SystemInfo ---

int32_t SystemInfo::ProcessorKind() const {
    switch (System().ProcessorType()) {
        case kestro::host::kProcessor386: return 3;
        case kestro::host::kProcessor486: return 4;
        case kestro::host::kProcessorPentium: return 5;
        case kestro::host::kProcessorMips: return 15;
        case kestro::host::kProcessorAlpha: return 16;
        // A processor that is not recognised becomes kind 1, whose row has no name but counts as
        // supported. SystemKind differs: an unknown platform becomes 0, which SystemSupported
        // rejects.
        default: return 1;
    }
}

SafeString SystemInfo::ProcessorName() const {
    const int32_t kind = ProcessorKind();
    return SafeString(kind >= 0 && kind < kProcessorCount ? kProcessors[kind].name : "");
}

bool SystemInfo::ProcessorSupported() const {
    const int32_t kind = ProcessorKind();
    return kind >= 0 && kind < kProcessorCount && kProcessors[kind].supported;
}

int32_t SystemInfo::SystemKind() const {
    switch (System().Version().platform) {
        case SystemPlatform::Win32s: return 3;
        case SystemPlatform::WindowsNT: return 4;
        case SystemPlatform::Windows95: return 5;
        default: return 0;
    }
}

SafeString SystemInfo::SystemName() const {
    const int32_t kind = SystemKind();
    return SafeString(kind >= 0 && kind < kSystemCount ? kSystemNames[kind] : "");
}

bool SystemInfo::SystemSupported() const {
    switch (SystemKind()) {
        case 1:
        case 3:
        case 4:
        case 5:
        case 7: return true;
        // The minor version matters only when the major is exactly 3: 3.0 fails, 3.1 passes, and
        // 4.0 passes on its major number alone.
        case 2: return MajorVersion() > 3 || (MajorVersion() == 3 && MinorVersion() >= 1);
        case 6: return MajorVersion() >= 7;
        default: return false;
    }
}

int32_t SystemInfo::MajorVersion() const { return static_cast<int32_t>(System().Version().major & 0xFFFF); }

int32_t SystemInfo::MinorVersion() const { return static_cast<int32_t>(System().Version().minor & 0xFFFF); }

void SystemInfo::Version(int32_t* major, int32_t* minor) const {
    if (major == nullptr || minor == nullptr) return;
    *major = MajorVersion();
    *minor = MinorVersion();
}

SafeString SystemInfo::VersionText() const {
    // Each number is at most 65535 after the mask, so the longest text is 11 characters and the
    // NUL.
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d", static_cast<int>(MajorVersion()), static_cast<int>(MinorVersion()));
    return SafeString(text);
}

// --- Memory ---

uint64_t TotalMemoryKB() {
    const kestro::host::MemoryStatus memory = System().Memory();
    // Adds the bytes first and shifts afterwards, so the remainders of both figures count
    // together: 1536 and 1536 bytes give 3 KB. A saturated sum comes out as 2^54 - 1 KB.
    return KB(SaturatingAdd(memory.totalPhysical, memory.totalPageFile));
}

uint64_t FreePhysicalKB() { return KB(System().Memory().availablePhysical); }

uint64_t FreeMemoryKB() {
    const kestro::host::MemoryStatus memory = System().Memory();
    // Here each figure is cut to KB before the addition, so 1536 and 1536 bytes give 2 KB.
    // FreeMemory rounds in the same order, which keeps the two in agreement.
    return SaturatingAdd(KB(memory.availablePageFile), KB(memory.availablePhysical));
}

void FreeMemory(uint64_t* physical, uint64_t* all) {
    if (physical == nullptr || all == nullptr) return;
    *physical = 0;
    *all = 0;
    // One reading serves both results, so they describe the same moment; separate calls of
    // FreePhysicalKB and FreeMemoryKB would take two.
    const kestro::host::MemoryStatus memory = System().Memory();
    *physical = KB(memory.availablePhysical);
    *all = SaturatingAdd(*physical, KB(memory.availablePageFile));
}

// The combined figure adds before it shifts, as TotalMemoryKB does, so it can be 1 KB more than
// the sum of the two rounded parts.
void TotalMemory(uint64_t* physical, uint64_t* all) {
    if (physical == nullptr || all == nullptr) return;
    const kestro::host::MemoryStatus memory = System().Memory();
    *physical = KB(memory.totalPhysical);
    *all = KB(SaturatingAdd(memory.totalPageFile, memory.totalPhysical));
}

// --- Disks ---

uint64_t DiskFreeKB(const char* root) {
    kestro::host::DiskSpace space;
    return ReadSpace(root, space) ? KB(space.freeBytes) : 0;
}

uint64_t DiskTotalKB(const char* root) {
    kestro::host::DiskSpace space;
    return ReadSpace(root, space) ? KB(space.totalBytes) : 0;
}

int32_t DiskPercentFree(const char* root) {
    kestro::host::DiskSpace space;
    return ReadSpace(root, space) ? Percent(space.freeBytes, space.totalBytes) : 0;
}

int32_t DiskPercentUsed(const char* root) {
    kestro::host::DiskSpace space;
    // More free than total bytes would make the unsigned subtraction below wrap to a huge number,
    // so such a reading gives 0.
    if (!ReadSpace(root, space) || space.freeBytes > space.totalBytes) return 0;
    // Truncated separately from the free share, so the two need not add up to 100: with 1 of 3
    // bytes free they are 33 and 66.
    return Percent(space.totalBytes - space.freeBytes, space.totalBytes);
}

bool DiskIsRamDisk(const char* root) {
    return root != nullptr && System().TypeOfDrive(root) == kestro::host::DriveKind::RamDisk;
}

bool DiskIsFixed(const char* root) {
    return root != nullptr && System().TypeOfDrive(root) == kestro::host::DriveKind::Fixed;
}

DiskDrive::DiskDrive(const Path& path) : fRoot(Path::DrivePart(path.Text())) {}

void DiskDrive::SetLetter(char letter) {
    const char root[] = {letter, ':', '\\', '\0'};
    fRoot = String(root);
}

uint64_t DiskDrive::FreeKB() const { return DiskFreeKB(fRoot.Text()); }

uint64_t DiskDrive::TotalKB() const { return DiskTotalKB(fRoot.Text()); }

int32_t DiskDrive::PercentFree() const { return DiskPercentFree(fRoot.Text()); }

int32_t DiskDrive::PercentUsed() const { return DiskPercentUsed(fRoot.Text()); }

bool DiskDrive::IsRamDisk() const { return DiskIsRamDisk(fRoot.Text()); }

bool DiskDrive::IsFixed() const { return DiskIsFixed(fRoot.Text()); }
