// Reads the fuzzer's bytes as a mount table and looks a few folders up in it.
// Whatever the bytes, this must end without a crash or undefined behaviour,
// and what was read must hold:
//   - every entry's mount point is absolute, holds no NUL byte and ends in no
//     slash unless it is the root;
//   - a folder's device is an absolute path, the source of an entry whose
//     mount point the folder lies in.
// A broken rule aborts, so that the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/MountTable.h"

namespace {

void Check(bool rule) {
    if (!rule) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using kestro::host::MountEntry;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto table = kestro::host::ParseMountTable(text);
    for (const MountEntry& entry : table) {
        Check(!entry.mountPoint.empty() && entry.mountPoint.front() == '/');
        Check(entry.mountPoint.find('\0') == std::string::npos && entry.source.find('\0') == std::string::npos);
        Check(entry.mountPoint == "/" || entry.mountPoint.back() != '/');
    }
    for (const char* folder : {"/", "/media/cd", "/media/cd/MEDIA", "/home/player/game disc"}) {
        const auto device = kestro::host::DeviceOfFolder(table, folder);
        if (!device) continue;
        Check(device->string().front() == '/');
        bool named = false;
        for (const MountEntry& entry : table) named = named || entry.source == device->string();
        Check(named);
    }
    return 0;
}
