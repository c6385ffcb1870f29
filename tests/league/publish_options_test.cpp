// publish's command line: names and prefixes refused before anything is contacted, and the warnings about
// how the broker's password travels. Where a case gets past the command line, its car is read from a
// server on a loopback port where nothing listens: that source is tried before any broker, so the
// program ends there (status 4) and no case reaches a broker.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "broker_login.h"
#include "run_program.h"

namespace velmora::cli {
namespace {

constexpr const char* kNoServer = "127.0.0.1:1";

// publish with `arguments`, with VELMORA_MQTT_PASSWORD set to `password` unless it is empty.
test::Outcome Publish(const std::vector<std::string>& arguments, const std::string& password = "") {
  std::vector<std::string> argv{"/usr/bin/env", "-u", "VELMORA_MQTT_PASSWORD"};
  if (!password.empty()) {
    argv.push_back("VELMORA_MQTT_PASSWORD=" + password);
  }
  argv.push_back(VELMORA_CLI_PATH);
  argv.push_back("publish");
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return test::RunProgram(argv);
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class PublishOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        ("velmora_publish_options_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string File(const std::string& name, const std::string& text) const {
    const auto path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  std::filesystem::path folder_;
};

TEST_F(PublishOptionsTest, NamesAndPrefixesThatNoBrokerShouldSeeAreRefusedAtOnce) {
  const std::string password_with_nul = File("password", std::string("pit\0wall\n", 9));
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  };
  const Case cases[] = {
      {{"--car", "\xff\xfe"}, "this one is not valid UTF-8"},
      {{"--car", "pit\xc2\x85wall"}, "this one holds a control character"},  // U+0085, a C1 control
      {{"--car", "car\x7f"}, "this one holds a control character"},
      {{"--car", std::string(65, 'a')}, "this one is longer than 64 bytes"},
      {{"--car", "\xed\xa0\x80"}, "this one is not valid UTF-8"},  // a surrogate's encoding
      {{"--car", "\xc0\xaf"}, "this one is not valid UTF-8"},      // '/' written too long
      {{"--car", "a", "--topic-prefix", "$SYS/velmora"}, "this one starts with '$'"},
      {{"--car", "a", "--topic-prefix", "league/\xc3"}, "this one has a level that is not valid UTF-8"},
      {{"--car", "a", "--topic-prefix", "league//a"}, "this one has a level that is empty"},
      {{"--car", "a", "--broker", "mqtt://team:pit%00wall@127.0.0.1"}, "cannot hold a NUL character (%00)"},
      {{"--car", "a", "--password-file", password_with_nul}, "cannot hold a NUL character (%00)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"--broker", "mqtt://team@127.0.0.1", "--from", kNoServer};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const test::Outcome run = Publish(arguments);
    EXPECT_EQ(run.status, 2) << c.says << ": " << run.err;
    EXPECT_TRUE(run.err.starts_with("velmora-cli publish: ")) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\nusage: velmora-cli publish --broker URL --car NAME"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(PublishOptionsTest, NamesAtTheBoundsGetPastTheCommandLine) {
  std::string name;
  for (int i = 0; i < 32; ++i) {
    name += "\xc3\xa9";  // é, two bytes: 64 in all
  }
  const test::Outcome run = Publish({"--broker", "mqtt://127.0.0.1", "--car", name, "--topic-prefix",
                                     "ligue/\xc3\xa9t\xc3\xa9", "--from", kNoServer});
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_EQ(run.err, "Impossible connection\n");
}

TEST_F(PublishOptionsTest, APasswordInTheUrlIsWarnedOfOnce) {
  const test::Outcome in_url =
      Publish({"--broker", "mqtt://team:pit%20wall@127.0.0.1", "--car", "a", "--from", kNoServer});
  EXPECT_EQ(in_url.status, 4) << in_url.err;
  EXPECT_EQ(Count(in_url.err, "warning"), 1U) << in_url.err;
  EXPECT_NE(
      in_url.err.find("velmora-cli publish: warning: the password in the broker's URL can be read by every "
                      "user of this machine (ps)"),
      std::string::npos)
      << in_url.err;

  // The same password from the environment, to a name that stands for loopback addresses only: nothing
  // to warn of.
  const test::Outcome from_environment =
      Publish({"--broker", "mqtt://team@localhost", "--car", "a", "--from", kNoServer}, "pit wall");
  EXPECT_EQ(from_environment.status, 4) << from_environment.err;
  EXPECT_EQ(from_environment.err, "Impossible connection\n");
}

// The check that decides the warnings, without a program: the hosts that are not loopback are only
// looked at, never contacted.
TEST_F(PublishOptionsTest, APasswordSentInClearBeyondThisMachineIsWarnedOf) {
  const std::string password_file = File("password", "pit wall\n");
  struct Case {
    const char* url;
    bool warned;
  };
  const Case cases[] = {
      {"mqtt://team@192.0.2.1", true},  // documentation address: never routed
      {"mqtt://team@[2001:db8::1]:1884", true}, {"mqtt://team@127.0.0.1", false},
      {"mqtt://team@127.3.2.1", false},         {"mqtt://team@[::1]", false},
      {"mqtt://team@localhost", false},         {"mqtts://team@192.0.2.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    BrokerLogin login;
    std::string why;
    login.url = *league::ParseBrokerUrl(c.url, &why);
    login.password_file = password_file;
    std::vector<std::string> warnings;
    EXPECT_EQ(CompleteBrokerLogin(login, warnings), "");
    EXPECT_EQ(login.url.password, "pit wall");
    ASSERT_EQ(warnings.size(), c.warned ? 1U : 0U);
    if (c.warned) {
      EXPECT_NE(warnings[0].find("unencrypted over mqtt://"), std::string::npos) << warnings[0];
    }
  }
  // Without a password there is nothing to give away.
  BrokerLogin anonymous;
  std::string why;
  anonymous.url = *league::ParseBrokerUrl("mqtt://192.0.2.1", &why);
  std::vector<std::string> warnings;
  EXPECT_EQ(CompleteBrokerLogin(anonymous, warnings), "");
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace velmora::cli
