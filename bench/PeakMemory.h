#pragma once

// The peak memory of a run of the database benchmarks.
//
// Peak memory is the growth of the process's peak resident set during a run:
// freed heap is returned and the peak reset before each run (malloc_trim,
// /proc/self/clear_refs), and the peak is read after it.

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

inline uint64_t StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) return std::stoull(line.substr(length + 1));
    }
    return 0;
}

class PeakMemory {
public:
    PeakMemory() {
        // Heap that an earlier run freed goes back to the system first, so
        // that its pages do not hide this run's growth.
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        fStartKiB = StatusKiB("VmRSS");
    }
    double GrowthMiB() const {
        const uint64_t peak = StatusKiB("VmHWM");
        return peak > fStartKiB ? static_cast<double>(peak - fStartKiB) / 1024.0 : 0.0;
    }

private:
    uint64_t fStartKiB;
};
