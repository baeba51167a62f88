#pragma once

// The command line as every program of the project reads it, and how each
// program ends.
// (1) Options are long ones ("--name"), read by getopt_long: "--name VALUE"
//     and "--name=VALUE" alike, options and operands in any order, "--" ends
//     the options.
// (2) --help prints the usage on stdout, --version "PROGRAM VERSION"; both
//     end the program with kExitDone.
// (3) Bad usage prints "PROGRAM: REASON" and the usage on stderr and ends
//     with kExitUsage.
// (4) A failure of the work itself is one line on stderr, "PROGRAM: MESSAGE",
//     where MESSAGE names the path concerned once and says why, and ends with
//     kExitFailed.

#include <string>
#include <string_view>
#include <vector>

namespace kestro::host {

enum ProgramExit : int {
    kExitDone = 0,
    kExitFailed = 1,
    kExitUsage = 2,
};

// An option a program takes besides --help and --version.
struct ProgramOption {
    std::string_view name;  // without the leading "--"
    bool takesValue = false;
};

struct GivenOption {
    std::string name;   // without the leading "--"
    std::string value;  // empty for an option without a value
};

struct ParsedCommandLine {
    std::vector<GivenOption> options;  // in the order given
    std::vector<std::string> operands;
    bool help = false;
    bool version = false;
    std::string error;  // bad usage; empty when the line reads
};

// Reads args (without the program's name) against options; --help and
// --version are always known.
ParsedCommandLine ParseCommandLine(const std::vector<ProgramOption>& options, const std::vector<std::string>& args);

// The project's version, as the build names it ("0.1").
std::string_view ProjectVersion();

class CommandLine {
public:
    CommandLine(std::string program, std::string usage, std::vector<ProgramOption> options);

    // Reads the program's arguments. False when the program is to end at once
    // (--help, --version, bad usage), with what it prints printed; ExitCode()
    // is then the program's exit status.
    bool Read(int argc, char** argv);
    int ExitCode() const { return fExitCode; }

    const std::vector<GivenOption>& Options() const { return fParsed.options; }
    const std::vector<std::string>& Operands() const { return fParsed.operands; }

    // Bad usage found after reading (a wrong number of operands, a value that
    // does not parse): prints as (3) says; answers kExitUsage.
    int UsageError(std::string_view reason) const;
    // Prints "PROGRAM: MESSAGE"; answers kExitFailed.
    int Failure(std::string_view message) const;
    // Prints "PROGRAM: PATH: WHY"; answers kExitFailed.
    int Failure(std::string_view path, std::string_view why) const;

private:
    std::string fProgram;
    std::string fUsage;
    std::vector<ProgramOption> fOptions;
    ParsedCommandLine fParsed;
    int fExitCode = kExitDone;
};

}  // namespace kestro::host
