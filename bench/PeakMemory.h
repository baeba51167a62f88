#pragma once

// What the database benchmarks share beside their record: the peak memory of
// a run and the memory budget they run with.
//
// Peak memory is the growth of the process's peak resident set during a run:
// freed heap is returned and the peak reset before each run (malloc_trim,
// /proc/self/clear_refs), and the peak is read after it.

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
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

// The persistent memory budget asked for with --budget=BYTES (taken out of
// argv), else fallback.
inline int32_t TakeBudgetArgument(int& argc, char** argv, int32_t fallback) {
    int32_t budget = fallback;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--budget=", 9) == 0) {
            budget = static_cast<int32_t>(std::strtol(argv[i] + 9, nullptr, 10));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[kept] = nullptr;
    return budget;
}
