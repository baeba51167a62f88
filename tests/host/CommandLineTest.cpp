// The command line as every program reads it: long options with their values
// in either form, operands around them, "--", and bad usage said in words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/CommandLine.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

// One command line and what reading it should give. The two flags come last with defaults, so a
// row names them only when it expects help or version.
struct LineCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<GivenOption> options;  // as given, in order
    std::vector<std::string> operands;
    std::string error;                 // "" when the line reads
    bool help = false;
    bool version = false;
};

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, ReadsOptionsAndOperands) {
    const LineCase& c = GetParam();
    // Two options are declared, flag without a value and file with one. The table also expects
    // --help and --version to be understood, though neither is declared here.
    const ParsedCommandLine parsed = ParseCommandLine({{"flag", false}, {"file", true}}, c.args);
    EXPECT_EQ(parsed.error, c.error);
    // For a line that should fail only the message counts; the empty lists in those rows say
    // nothing about what was parsed before the error.
    if (!c.error.empty()) return;
    // Stops the test on a differing count, since the loop below indexes both lists by the same i.
    ASSERT_EQ(parsed.options.size(), c.options.size());
    for (size_t i = 0; i < c.options.size(); ++i) {
        EXPECT_EQ(parsed.options[i].name, c.options[i].name);
        EXPECT_EQ(parsed.options[i].value, c.options[i].value);
    }
    EXPECT_EQ(parsed.operands, c.operands);
    EXPECT_EQ(parsed.help, c.help);
    EXPECT_EQ(parsed.version, c.version);
}

// The value starts after the first equals sign, so --file=x=y gives "x=y". An abbreviation is
// reported under its full name: --fl comes back as flag. In OptionsAmongOperands f.hdb stays an
// operand, because the flag before it takes no value. An unknown option is named without its
// value, so --nope=1 is reported as --nope.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        LineCase{"Nothing", {}, {}, {}, ""},
        LineCase{"ValueAsNextWord", {"--file", "a b"}, {{"file", "a b"}}, {}, ""},
        LineCase{"ValueAfterEquals", {"--file=x=y"}, {{"file", "x=y"}}, {}, ""},
        LineCase{"EmptyValue", {"--file="}, {{"file", ""}}, {}, ""},
        LineCase{"OptionsAmongOperands", {"dump", "--flag", "f.hdb", "--file", "v"},
                 {{"flag", ""}, {"file", "v"}}, {"dump", "f.hdb"}, ""},
        LineCase{"RepeatedInOrder", {"--file", "1", "--file", "2"}, {{"file", "1"}, {"file", "2"}}, {}, ""},
        LineCase{"DashDashEndsOptions", {"--", "--flag", "-x"}, {}, {"--flag", "-x"}, ""},
        LineCase{"ALoneDashIsAnOperand", {"-"}, {}, {"-"}, ""},
        LineCase{"UniqueAbbreviation", {"--fl"}, {{"flag", ""}}, {}, ""},
        LineCase{"Help", {"x", "--help"}, {}, {"x"}, "", true, false},
        LineCase{"Version", {"--version"}, {}, {}, "", false, true},
        LineCase{"Unknown", {"--nope=1"}, {}, {}, "unknown option --nope"},
        LineCase{"UnknownShort", {"-x"}, {}, {}, "unknown option -x"},
        LineCase{"MissingValue", {"--file"}, {}, {}, "--file needs a value"},
        LineCase{"ValueForAFlag", {"--flag=1"}, {}, {}, "--flag takes no value"},
        LineCase{"ValueForHelp", {"--help=1"}, {}, {}, "--help takes no value"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// getopt_long keeps its place between calls; each reading starts afresh.
TEST(CommandLineReadTest, EachReadingStartsAfresh) {
    const std::vector<ProgramOption> options = {{"file", true}};
    EXPECT_EQ(ParseCommandLine(options, {"a", "--file", "1", "b"}).operands, (std::vector<std::string>{"a", "b"}));
    // This line has two words where the first had four, so a position kept from the first reading
    // would miss its option or operand.
    const ParsedCommandLine again = ParseCommandLine(options, {"--file=2", "c"});
    ASSERT_EQ(again.options.size(), 1u);
    EXPECT_EQ(again.options[0].value, "2");
    EXPECT_EQ(again.operands, std::vector<std::string>{"c"});
}

}  // namespace
}  // namespace kestro::host
