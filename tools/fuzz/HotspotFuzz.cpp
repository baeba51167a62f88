// Reads the fuzzer's bytes as a hotspot file, writes what was read to a second
// file and reads that again. Whatever the bytes, this must end without a crash,
// a leak or undefined behaviour, and what was accepted must hold:
//   - no more records are taken than whole records follow the header, and each
//     is the file's bytes at its place;
//   - written back, the records come back equal and in the same order.
// A broken rule aborts, so that the fuzzer keeps the input.
//
// With KESTRO_HOTSPOT_SEEDS set to a folder, the program writes its seed files
// there with the file writer and ends, so that the seeds are our own files.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/HotspotFile.h"
#include "tools/fuzz/MemoryEnvironment.h"

namespace {

using fuzz::Check;
using fuzz::Environment;
using fuzz::WriteSeed;

const Path kRead(String("C:\\F.HOT"));
const Path kWritten(String("C:\\W.HOT"));

std::vector<HotspotRecord> Records(HotspotList& list) {
    std::vector<HotspotRecord> out;
    for (Position p = list.FirstPosition(); p != list.EndPosition(); p = list.NextPosition(p)) {
        out.push_back(*list.ValueAtPosition(p));
    }
    return out;
}

// Seeds: no records, one, and several with edges and times at their limits.
void WriteSeeds(const std::string& folder) {
    struct Seed {
        const char* name;
        std::vector<HotspotRecord> records;
    };
    const Seed seeds[] = {
        {"empty", {}},
        {"one", {HotspotRecord(1, Rect(10, 10, 50, 40), Milliseconds(0), Milliseconds(1000))}},
        {"several",
         {HotspotRecord(4, Rect(0, 0, 640, 480), Milliseconds(250), Milliseconds(750)),
          HotspotRecord(-9, Rect(65535, 1, 32768, 2), Milliseconds(0xFFFFFFFF), Milliseconds(3)),
          HotspotRecord(),
          HotspotRecord(12, Rect(5, 6, 7, 8), Milliseconds(100), Milliseconds(100))}},
    };
    for (const Seed& seed : seeds) {
        Environment().fFiles.Add("C:\\F.HOT");
        HotspotFile file;
        Check(file.OpenPath(kRead, FileAccess::kReadWrite));
        for (const HotspotRecord& record : seed.records) Check(file.HotspotsIfOpen()->AddTail(record));
        Check(file.Write());
        file.Close();
        const std::vector<uint8_t>& bytes = Environment().fFiles.Find("C:\\F.HOT")->fBytes;
        WriteSeed(folder + "/" + seed.name + ".hot", bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Environment();
    if (const char* folder = std::getenv("KESTRO_HOTSPOT_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Environment().fFiles.Add("C:\\F.HOT", std::vector<uint8_t>(data, data + size));
    HotspotFile file;
    Check(file.OpenPath(kRead, FileAccess::kRead));
    const bool magic = size >= 4 && std::memcmp(data, "HSPT", 4) == 0;
    if (!file.Read()) {
        Check(!magic && file.HotspotsIfOpen()->Count() == 0);
        return 0;
    }
    Check(magic);
    const std::vector<HotspotRecord> read = Records(*file.HotspotsIfOpen());
    const size_t present = size >= HotspotFile::kHeaderSize ? (size - HotspotFile::kHeaderSize) / 20 : 0;
    Check(read.size() <= present);
    for (size_t i = 0; i < read.size(); ++i) {
        Check(read[i] == HotspotRecord::FromBytes(data + HotspotFile::kHeaderSize + 20 * i));
    }

    Environment().fFiles.Add("C:\\W.HOT");
    HotspotFile copy;
    Check(copy.OpenPath(kWritten, FileAccess::kReadWrite));
    for (const HotspotRecord& record : read) Check(copy.HotspotsIfOpen()->AddTail(record));
    Check(copy.Write());
    copy.Close();
    Check(copy.OpenPath(kWritten, FileAccess::kRead));
    Check(copy.Read());
    const std::vector<HotspotRecord> again = Records(*copy.HotspotsIfOpen());
    Check(again.size() == read.size());
    for (size_t i = 0; i < read.size(); ++i) Check(again[i] == read[i]);
    return 0;
}
