#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace velmora::cli {

// What is wrong with a value, said for the user; empty when it is good.
using TakeValue = std::function<std::string(const std::string& value)>;
using TakeValues = std::function<std::string(std::span<const std::string> values)>;

// The options of one command. CLI11 splits the words into options, their values and the words that are
// not options (`--name VALUE`, `--name=VALUE`, flags, `--` before words that start with a dash); each
// option says what its values may be, in the words a user of this program reads.
class CommandLine final {
 public:
  CommandLine();
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // --name, which sets `on`.
  void Flag(const std::string& name, bool& on);
  // --name VALUE, as often as it is given: `take` sees each value in turn, so the last one stands.
  void Option(const std::string& name, TakeValue take);
  // --name VALUE..., as often as it is given, each time with `fewest` to `most` values that `take` sees
  // together; after the fewest, a word that looks like an option ends them. `needs` is what to say when
  // the option comes last, without any.
  void Values(const std::string& name, int fewest, int most, TakeValues take, std::string needs);
  // A word that is not an option; positionals take the words in the order they are declared.
  void Positional(const std::string& name, TakeValue take);
  void Positional(const std::string& name, std::string& value);

  // Empty when every word was taken; otherwise the first thing wrong in the line: `unknown argument "X"`,
  // `X needs a value`, `missing NAME` for a positional, or what an option's `take` said.
  std::string Parse(std::span<const std::string> arguments);

  // Whether the option was given.
  bool Given(const std::string& name) const;

 private:
  std::unique_ptr<CLI::App> app_;
  // Option names with what to say when one comes last without its value.
  std::vector<std::pair<std::string, std::string>> value_options_;
  std::vector<std::string> flags_;
  std::vector<std::string> positionals_;
};

}  // namespace velmora::cli
