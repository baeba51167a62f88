#pragma once

// The command line that the database benchmarks share, taken out of argv
// before the rest goes to Google Benchmark:
//   --budget=BYTES     the persistent memory budget, and SQLite's page cache
//                      (default 4 MiB, the largest budget the application
//                      gives itself)
//   --objects=N[,N...] the sizes of database to run at (default 10,000, so
//                      that a smoke run stays small; the README's figures
//                      come from --objects=10000,100000,1000000)
//   --runs=N           runs of every figure; the summary shows their median
//                      (default 1)

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct DatabaseBenchOptions {
    int32_t fBudget = 4194304;
    std::vector<int> fSizes{10000};
    int fRuns = 1;

    // The lines of a program's --help that tell these options.
    static void PrintOptions(std::FILE* out) {
        std::fprintf(out,
                     "  --objects=N[,N...]  the sizes of database to run at (default 10000)\n"
                     "  --runs=N            runs of every figure; the summary shows their median (default 1)\n"
                     "  --budget=BYTES      the persistent memory budget and SQLite's page cache\n"
                     "                      (default 4194304)\n");
    }

    // False (with a line on stderr) for a value that is no positive number.
    bool Take(int& argc, char** argv) {
        int kept = 1;
        bool good = true;
        for (int i = 1; i < argc; ++i) {
            const char* argument = argv[i];
            if (const char* value = ValueOf(argument, "--budget=")) {
                good = Positive(value, fBudget) && good;
            } else if (const char* list = ValueOf(argument, "--objects=")) {
                fSizes.clear();
                std::string text(list);
                for (size_t start = 0; start <= text.size();) {
                    const size_t comma = std::min(text.find(',', start), text.size());
                    int32_t size = 0;
                    good = Positive(text.substr(start, comma - start).c_str(), size) && good;
                    fSizes.push_back(size);
                    start = comma + 1;
                }
            } else if (const char* count = ValueOf(argument, "--runs=")) {
                int32_t runs = 0;
                good = Positive(count, runs) && good;
                fRuns = runs;
            } else {
                argv[kept++] = argv[i];
            }
        }
        argc = kept;
        argv[kept] = nullptr;
        return good;
    }

private:
    static const char* ValueOf(const char* argument, const char* option) {
        const size_t length = std::strlen(option);
        return std::strncmp(argument, option, length) == 0 ? argument + length : nullptr;
    }
    static bool Positive(const char* text, int32_t& value) {
        char* end = nullptr;
        const long parsed = std::strtol(text, &end, 10);
        if (end == text || *end != '\0' || parsed <= 0 || parsed > INT32_MAX) {
            std::fprintf(stderr, "not a positive number: \"%s\"\n", text);
            return false;
        }
        value = static_cast<int32_t>(parsed);
        return true;
    }
};

// The middle value (of an even count, the upper middle one); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
