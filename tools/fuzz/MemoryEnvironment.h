#pragma once

// The environment a fuzz program runs the engine in: the program's own, with
// its files in memory, so that every input is read and written as a file
// without touching the disk.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/CoreEnvironment.h"
#include "objectdb/file/MemoryFile.h"

namespace fuzz {

// A broken rule aborts, so that the fuzzer keeps the input.
inline void Check(bool rule) {
    if (!rule) std::abort();
}

// One seed file, written by the program itself so that the fuzzer starts from
// the files our own writers make.
inline void WriteSeed(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class MemoryEnvironment : public CoreEnvironment {
public:
    explicit MemoryEnvironment(CoreEnvironment& base) : fBase(base) {}
    std::string ApplicationName() override { return fBase.ApplicationName(); }
    std::string ApplicationClassName() override { return fBase.ApplicationClassName(); }
    bool HasMainWindow() override { return false; }
    kestro::host::Dialogs& Dialogs() override { return fBase.Dialogs(); }
    kestro::host::FileSystem& Files() override { return fFiles; }
    kestro::host::Clock& Clock() override { return fBase.Clock(); }
    kestro::host::FontService& Fonts() override { return fBase.Fonts(); }
    const kestro::host::ResourceLibrary* ProgramStrings() override { return nullptr; }
    uintptr_t CurrentCursor() override { return 0; }
    void MakeCursorCurrent(uintptr_t) override {}
    uintptr_t StandardCursor(int) override { return 0; }
    void SetApplicationCursor(int, uintptr_t) override {}
    void CaptureMouse(Window*) override {}
    void ReleaseMouseCapture() override {}

    MemoryFileSystem fFiles;

private:
    CoreEnvironment& fBase;
};

// Installed on first use, for the life of the program.
inline MemoryEnvironment& Environment() {
    static MemoryEnvironment* environment = [] {
        auto* made = new MemoryEnvironment(GetCoreEnvironment());
        SetCoreEnvironment(made);
        return made;
    }();
    return *environment;
}

}  // namespace fuzz
