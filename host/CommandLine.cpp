/*
 * Turns a program's arguments into options, operands or one error text, and prints how a program
 * ends. Read hands the arguments to ParseCommandLine, which runs getopt_long over private copies,
 * then settles an error, --help or --version into output and an exit code. Parsing itself prints
 * nothing, so error lines go out through CommandLine in one form. getopt_long keeps its state in
 * globals, so two parses must not overlap.
 */
#include "host/CommandLine.h"

#include <getopt.h>

#include <cstdio>
#include <utility>

namespace kestro::host {

namespace {

// getopt_long answers an option by this number plus its index in the table.
constexpr int kFirstOption = 0x100;

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<ProgramOption>& options, const std::vector<std::string>& args) {
    // The two built-in options go last, and an entry's index here is also its index in names and
    // table: after two options of the caller's, --help is answered as 0x102.
    std::vector<ProgramOption> known = options;
    known.push_back({"help", false});
    known.push_back({"version", false});
    // getopt_long wants NUL-terminated names and a writable argument vector,
    // which it reorders.
    std::vector<std::string> names;
    // The table keeps pointers into these strings. Growth would move them and leave the pointers
    // dangling, so all the room is taken first.
    names.reserve(known.size());
    std::vector<option> table;
    for (size_t i = 0; i < known.size(); ++i) {
        names.emplace_back(known[i].name);
        table.push_back({names.back().c_str(), known[i].takesValue ? required_argument : no_argument, nullptr,
                         kFirstOption + static_cast<int>(i)});
    }
    table.push_back({nullptr, 0, nullptr, 0});
    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    words.emplace_back("program");
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    ParsedCommandLine parsed;
    // Keeps getopt_long from printing a message of its own; the error is worded below.
    opterr = 0;
    optind = 0;  // 0, not 1: glibc starts its scan afresh
    // The leading ':' tells a missing value apart from an unknown option; no
    // short options are taken.
    for (int found; (found = getopt_long(argc, argv.data(), ":", table.data(), nullptr)) != -1;) {
        if (found >= kFirstOption && found < kFirstOption + static_cast<int>(known.size())) {
            const std::string& name = names[static_cast<size_t>(found - kFirstOption)];
            if (name == "help") {
                parsed.help = true;
            } else if (name == "version") {
                parsed.version = true;
            } else {
                parsed.options.push_back({name, optarg != nullptr ? optarg : ""});
            }
            continue;
        }
        // optopt holds the option's number when a known option is misused, the letter for an
        // unknown short one and 0 for an unknown long one. Numbers from 0x100 up cannot be
        // mistaken for a letter.
        const bool named = optopt >= kFirstOption && optopt < kFirstOption + static_cast<int>(known.size());
        const std::string name = named ? "--" + names[static_cast<size_t>(optopt - kFirstOption)] : "";
        if (found == ':') {
            parsed.error = name + " needs a value";
        } else if (named) {
            parsed.error = name + " takes no value";
        } else if (optopt != 0) {
            parsed.error = std::string("unknown option -") + static_cast<char>(optopt);
        } else {
            // optind has already moved past the word at fault. The cut at '=' makes "--bad=3" read
            // "unknown option --bad"; without an '=' the whole word stays.
            std::string given = argv[static_cast<size_t>(optind - 1)];
            given = given.substr(0, given.find('='));
            parsed.error = "unknown option " + given;
        }
        return parsed;
    }
    // By now getopt_long has moved the operands behind the options, so they run from optind to the
    // end.
    for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(argv[static_cast<size_t>(i)]);
    return parsed;
}

std::string_view ProjectVersion() { return KESTRO_VERSION; }

CommandLine::CommandLine(std::string program, std::string usage, std::vector<ProgramOption> options)
    : fProgram(std::move(program)), fUsage(std::move(usage)), fOptions(std::move(options)) {
    if (!fUsage.empty() && fUsage.back() != '\n') fUsage += '\n';
}

bool CommandLine::Read(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    fParsed = ParseCommandLine(fOptions, args);
    // An error wins over --help: "--help --bad" ends with kExitUsage.
    if (!fParsed.error.empty()) {
        fExitCode = UsageError(fParsed.error);
        return false;
    }
    if (fParsed.help) {
        std::fputs(fUsage.c_str(), stdout);
        fExitCode = kExitDone;
        return false;
    }
    if (fParsed.version) {
        std::printf("%s %.*s\n", fProgram.c_str(), static_cast<int>(ProjectVersion().size()), ProjectVersion().data());
        fExitCode = kExitDone;
        return false;
    }
    return true;
}

int CommandLine::UsageError(std::string_view reason) const {
    std::fprintf(stderr, "%s: %.*s\n%s", fProgram.c_str(), static_cast<int>(reason.size()), reason.data(),
                 fUsage.c_str());
    return kExitUsage;
}

int CommandLine::Failure(std::string_view message) const {
    std::fprintf(stderr, "%s: %.*s\n", fProgram.c_str(), static_cast<int>(message.size()), message.data());
    return kExitFailed;
}

int CommandLine::Failure(std::string_view path, std::string_view why) const {
    std::fprintf(stderr, "%s: %.*s: %.*s\n", fProgram.c_str(), static_cast<int>(path.size()), path.data(),
                 static_cast<int>(why.size()), why.data());
    return kExitFailed;
}

}  // namespace kestro::host
