#include "command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace velmora::cli {
namespace {

// A command with a flag, a checked option, an option of one or two values and a positional, as the
// commands declare them.
struct Parsed {
  bool flag = false;
  std::vector<std::string> numbers;
  std::vector<std::string> pair;
  std::string word;
  std::string problem;
};

Parsed Parse(const std::vector<std::string>& arguments) {
  Parsed parsed;
  CommandLine line;
  line.Flag("--flag", parsed.flag);
  line.Option("--number", [&parsed](const std::string& value) {
    if (value.empty() || value.find_first_not_of("-0123456789") != std::string::npos) {
      return "--number takes a number, not \"" + value + "\"";
    }
    parsed.numbers.push_back(value);
    return std::string();
  });
  line.Values(
      "--pair", 1, 2,
      [&parsed](std::span<const std::string> values) {
        parsed.pair.assign(values.begin(), values.end());
        return std::string();
      },
      "--pair needs one or two values");
  line.Positional("WORD", parsed.word);
  parsed.problem = line.Parse(arguments);
  return parsed;
}

TEST(CommandLineTest, TakesOptionsInEveryForm) {
  const Parsed parsed = Parse({"--number", "-3", "w", "--pair", "a", "b", "--number=4", "--flag"});
  EXPECT_EQ(parsed.problem, "");
  EXPECT_TRUE(parsed.flag);
  // A value that looks like an option is still the value; each one is checked, the last stands.
  EXPECT_EQ(parsed.numbers, (std::vector<std::string>{"-3", "4"}));
  EXPECT_EQ(parsed.pair, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(parsed.word, "w");

  // Given again, an option of several values takes its values afresh.
  EXPECT_EQ(Parse({"w", "--pair", "a", "b", "--pair", "c"}).pair, std::vector<std::string>{"c"});

  // An option word ends a run of values; "--" lets a positional start with a dash.
  const Parsed shorter = Parse({"--pair", "a", "--flag", "--", "-w"});
  EXPECT_EQ(shorter.problem, "");
  EXPECT_EQ(shorter.pair, (std::vector<std::string>{"a"}));
  EXPECT_EQ(shorter.word, "-w");
}

TEST(CommandLineTest, SaysWhatIsWrongFirst) {
  struct Case {
    std::vector<std::string> arguments;
    const char* problem;
  };
  const Case cases[] = {
      {{"w", "--fast"}, "unknown argument \"--fast\""},
      {{"w", "x"}, "unknown argument \"x\""},
      {{"--help", "w"}, "unknown argument \"--help\""},
      // What is wrong first in the line is said.
      {{"--numbr", "5", "--number", "x"}, "unknown argument \"--numbr\""},
      {{"--number", "x", "--numbr", "5"}, "--number takes a number, not \"x\""},
      {{"w", "--number"}, "--number needs a value"},
      {{"w", "--number="}, "--number needs a value"},
      {{"w", "--pair"}, "--pair needs one or two values"},
      {{"w", "--flag=yes"}, "--flag takes no value"},
      {{"w", "--number", "1", "--number", "x"}, "--number takes a number, not \"x\""},
      {{"--flag"}, "missing WORD"},
      {{}, "missing WORD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.arguments).problem, c.problem) << ::testing::PrintToString(c.arguments);
  }
}

// A refused command line shows the same usage as the command's --help: web's, of three forms and a
// continued line, and laps', of two.
TEST(CommandLineRefusalTest, ShowsTheUsageOfTheHelp) {
  for (const char* command : {"web", "laps"}) {
    const test::Outcome help = test::RunCli({command, "--help"});
    const test::Outcome refused = test::RunCli({command, "--colour", "red"});
    EXPECT_EQ(refused.status, 2);
    const std::string usage = help.out.substr(0, help.out.find("\n\n"));
    ASSERT_TRUE(usage.starts_with("Usage: velmora-cli ")) << help.out;
    EXPECT_EQ(refused.err, std::string("velmora-cli ") + command + ": unknown argument \"--colour\"\nu" +
                               usage.substr(1) + "\n");
  }
  // A line that goes on with the form above it is not shown as a form of its own.
  const test::Outcome web = test::RunCli({"web", "--help"});
  EXPECT_NE(web.out.find("--token-file FILE]\n           [--allow-host NAME]..."), std::string::npos)
      << web.out;
}

}  // namespace
}  // namespace velmora::cli
