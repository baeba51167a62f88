#pragma once

#include <cstdint>

#include "core/Path.h"
#include "core/String.h"

// What the game checks of the machine before it starts: the processor, the
// operating system, the memory and the free space of its drive.
// (1) Every answer is read from the machine at the moment of the call.
// (2) Memory and disk figures are 64-bit counts of KB and sums saturate: a
//     machine of today has more than 4 GB and disks of many terabytes, and
//     those must pass a start-up check that asks for a few megabytes.

// Processor kinds 0..16 and operating-system kinds 0..7; the codes also name
// machines the program never runs on.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    int32_t ProcessorKind() const;
    SafeString ProcessorName() const;
    virtual bool ProcessorSupported() const;

    int32_t SystemKind() const;
    SafeString SystemName() const;
    virtual bool SystemSupported() const;

    // The low 16 bits of the system's version numbers.
    int32_t MajorVersion() const;
    int32_t MinorVersion() const;
    // Nothing when either pointer is null.
    void Version(int32_t* major, int32_t* minor) const;
    // "major.minor".
    SafeString VersionText() const;
};

// Physical memory plus the page file, in KB.
uint64_t TotalMemoryKB();
uint64_t FreePhysicalKB();
uint64_t FreeMemoryKB();
// Physical memory and physical plus page file, in KB; nothing when either
// pointer is null.
void FreeMemory(uint64_t* physical, uint64_t* all);
void TotalMemory(uint64_t* physical, uint64_t* all);

// A drive by its root ("C:\"); space in KB, 0 when the drive cannot be read.
class DiskDrive {
public:
    DiskDrive() = default;
    explicit DiskDrive(const String& root) : fRoot(root) {}
    // The drive of the path.
    explicit DiskDrive(const Path& path);
    virtual ~DiskDrive() = default;

    void SetRoot(const String& root) { fRoot = root; }
    void SetRoot(const char* root) { fRoot = String(root); }
    // The letter as given, a colon and a backslash.
    void SetLetter(char letter);
    const String& Root() const { return fRoot; }

    uint64_t FreeKB() const;
    uint64_t TotalKB() const;
    // Whole percentages, truncated; both 0 for a drive whose space cannot be read.
    int32_t PercentFree() const;
    int32_t PercentUsed() const;
    bool IsRamDisk() const;
    bool IsFixed() const;

private:
    String fRoot;
};

// The same questions of a drive given by its root.
uint64_t DiskFreeKB(const char* root);
uint64_t DiskTotalKB(const char* root);
int32_t DiskPercentFree(const char* root);
int32_t DiskPercentUsed(const char* root);
bool DiskIsRamDisk(const char* root);
bool DiskIsFixed(const char* root);
