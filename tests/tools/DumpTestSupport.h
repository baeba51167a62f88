/*
 * Opens bytes read-only as a store in a file system that lives only for the call, and returns a
 * summary that can then be searched by class id.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/store/ObjectStore.h"
#include "tools/kestro-db-src/DatabaseDump.h"

// The summary of a file held in memory, read through the database's own code.
inline DatabaseSummary SummarizeBytes(const std::vector<uint8_t>& bytes, int32_t& failure) {
    MemoryFileSystem files;
    files.Add("C:\\GOLDEN.HDB", bytes);
    kestro::host::FileSystem* previous = SetDatabaseFileSystem(&files);
    DatabaseSummary summary;
    int16_t openCode = 0;
    failure = CNeoFailure::Try([&] {
        ClosingObjectStore store;
        store.SetFileName("C:\\GOLDEN.HDB");
        openCode = store.Open(kGenericRead, false);
        if (openCode == 0) summary = SummarizeDatabase(store, true);
    });
    // A failure thrown inside Try takes precedence over the code from Open; with a non-zero
    // openCode the summary stays empty.
    if (failure == 0) failure = openCode;
    SetDatabaseFileSystem(previous);
    return summary;
}

// Points into summary, so it must not outlive it.
inline const DumpClass* FindClass(const DatabaseSummary& summary, int32_t classId) {
    for (const DumpClass& dumped : summary.fClasses) {
        if (dumped.fClassId == classId) return &dumped;
    }
    return nullptr;
}
