#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/MemoryFile.h"

// What the raw-bytes check found in a database file.
struct CheckResult {
    std::vector<std::string> fViolations;
    std::vector<DatabaseCheckClass> fClasses;
    std::vector<DatabaseCheckExtent> fFreeExtents;
    std::vector<DatabaseCheckPart> fParts;
    DatabaseCheckHeader fHeader;
    size_t fLength = 0;
    // File bytes that neither a record, a node, a data block nor the free
    // list accounts for: space that was lost.
    uint64_t fUnaccounted = 0;

    std::string Text() const {
        std::string text;
        for (const std::string& line : fViolations) text += "  " + line + "\n";
        return text;
    }
    const DatabaseCheckClass* Class(int32_t classId) const {
        for (const DatabaseCheckClass& entry : fClasses)
            if (entry.fClassId == classId) return &entry;
        return nullptr;
    }
};

// Checks the bytes of a database file; records are measured by layout, or
// by the class registry without one.
inline CheckResult CheckFileBytes(const std::vector<uint8_t>& bytes,
                                  const DatabaseCheck::LayoutFunction& layout = nullptr) {
    MemoryFile file(std::make_shared<MemoryFileData>(bytes), false);
    DatabaseCheck check(file);
    if (layout) check.SetLayout(layout);
    CheckResult result;
    result.fViolations = check.Run();
    result.fClasses = check.Classes();
    result.fFreeExtents = check.FreeExtents();
    result.fParts = check.Parts();
    result.fHeader = check.Header();
    result.fLength = bytes.size();
    uint64_t covered = 0;
    for (const DatabaseCheckExtent& extent : check.Extents()) covered += extent.fLength;
    for (const DatabaseCheckExtent& extent : check.FreeExtents()) covered += extent.fLength;
    result.fUnaccounted = covered < bytes.size() ? bytes.size() - covered : 0;
    return result;
}

// The file holds together and every byte of it is accounted for; answers the
// number of parts the check walked.
inline size_t ExpectFileHolds(const std::vector<uint8_t>& bytes) {
    const CheckResult result = CheckFileBytes(bytes);
    EXPECT_TRUE(result.fViolations.empty()) << result.Text();
    EXPECT_EQ(result.fUnaccounted, 0u);
    return result.fParts.size();
}
