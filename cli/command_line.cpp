#include "command_line.h"

#include <algorithm>
#include <utility>

#include <CLI/CLI.hpp>

namespace velmora::cli {
namespace {

// What a value's check said, carried out of CLI11's parse.
struct Refused {
  std::string what;
};

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

CommandLine::CommandLine() : app_(std::make_unique<CLI::App>()) {
  // Every command's --help is its own text, printed before any parsing; elsewhere --help is a word this
  // parser does not know, as it always was.
  app_->set_help_flag();
  // Unknown words are collected rather than thrown, so that the first of them can be named; values are
  // checked as they come, so that what is wrong first in the line is what is said.
  app_->allow_extras();
}

CommandLine::~CommandLine() = default;

void CommandLine::Flag(const std::string& name, bool& on) {
  app_->add_flag(name, on)->disable_flag_override();
  flags_.push_back(name);
}

void CommandLine::Option(const std::string& name, TakeValue take) {
  app_->add_option(name,
                   [take = std::move(take)](const CLI::results_t& values) {
                     for (const std::string& value : values) {
                       if (std::string problem = take(value); !problem.empty()) {
                         throw Refused{std::move(problem)};
                       }
                     }
                     return true;
                   })
      ->expected(1)
      ->trigger_on_parse();
  value_options_.emplace_back(name, name + " needs a value");
}

void CommandLine::Values(const std::string& name, int fewest, int most, TakeValues take, std::string needs) {
  app_->add_option(name,
                   [take = std::move(take)](const CLI::results_t& values) {
                     if (std::string problem = take(values); !problem.empty()) {
                       throw Refused{std::move(problem)};
                     }
                     return true;
                   })
      ->expected(fewest, most)
      ->trigger_on_parse();
  value_options_.emplace_back(name, std::move(needs));
}

void CommandLine::Positional(const std::string& name, TakeValue take) {
  // CLI11 allows only plain names; the user's name (HOST[:PORT]) is kept for the messages.
  app_->add_option("positional" + std::to_string(positionals_.size()),
                   [take = std::move(take)](const CLI::results_t& values) {
                     if (std::string problem = take(values.front()); !problem.empty()) {
                       throw Refused{std::move(problem)};
                     }
                     return true;
                   })
      ->expected(1);
  positionals_.push_back(name);
}

void CommandLine::Positional(const std::string& name, std::string& value) {
  Positional(name, [&value](const std::string& word) {
    value = word;
    return std::string();
  });
}

std::string CommandLine::Parse(std::span<const std::string> arguments) {
  // CLI11 takes the words last first.
  std::vector<std::string> words(arguments.rbegin(), arguments.rend());
  std::string problem;
  try {
    app_->parse(words);
  } catch (const Refused& refused) {
    problem = refused.what;
  } catch (const CLI::ArgumentMismatch& error) {
    // An option's values are taken whatever they look like, so one misses its value only when it is
    // the last word, or when it is written "--name=".
    const auto missing = std::find_if(value_options_.begin(), value_options_.end(), [&](const auto& option) {
      return (!arguments.empty() && option.first == arguments.back()) ||
             std::find(arguments.begin(), arguments.end(), option.first + "=") != arguments.end();
    });
    const auto flag_with_value =
        std::find_if(arguments.begin(), arguments.end(), [&](const std::string& word) {
          return std::any_of(flags_.begin(), flags_.end(),
                             [&](const std::string& flag) { return word.starts_with(flag + "="); });
        });
    problem = missing != value_options_.end() ? missing->second
              : flag_with_value != arguments.end()
                  ? flag_with_value->substr(0, flag_with_value->find('=')) + " takes no value"
                  : std::string(error.what());
  } catch (const CLI::Error& error) {
    problem = error.what();
  }
  // A word this command does not know says more than what followed from it.
  // CLI11 keeps the "--" that ends the options among the words it did not take.
  std::vector<std::string> unknown = app_->remaining();
  std::erase(unknown, "--");
  if (!unknown.empty()) {
    return "unknown argument " + Quoted(unknown.front());
  }
  if (!problem.empty()) {
    return problem;
  }
  for (std::size_t i = 0; i < positionals_.size(); ++i) {
    if (app_->count("positional" + std::to_string(i)) == 0) {
      return "missing " + positionals_[i];
    }
  }
  return {};
}

bool CommandLine::Given(const std::string& name) const {
  return app_->count(name) > 0;
}

}  // namespace velmora::cli
