#include "league/broker_url.h"

#include <string>

#include <gtest/gtest.h>

namespace velmora::league {
namespace {

TEST(BrokerUrlTest, ReadsWhatTheUrlSaysAndRefusesWhatIsNoUrl) {
  struct Case {
    const char* text;
    bool ok;
    bool tls = false;
    const char* user = "";
    const char* password = "";
    bool has_password = false;
    const char* host = "";
    int port = 0;
  };
  const Case cases[] = {
      {"mqtt://broker.local", true, false, "", "", false, "broker.local", 1883},
      {"mqtts://broker.local", true, true, "", "", false, "broker.local", 8883},
      {"mqtt://127.0.0.1:18830/", true, false, "", "", false, "127.0.0.1", 18830},
      {"mqtt://team@127.0.0.1", true, false, "team", "", false, "127.0.0.1", 1883},
      {"mqtt://team:s%40cr%3At@host:1884", true, false, "team", "s@cr:t", true, "host", 1884},
      {"mqtt://team:@host", true, false, "team", "", true, "host", 1883},
      {"mqtts://a:b@[::1]:8884", true, true, "a", "b", true, "::1", 8884},
      {"http://host", false},
      {"mqtt://", false},
      {"mqtt://:pw@host", false},
      {"mqtt://host:0", false},
      {"mqtt://host:65536", false},
      {"mqtt://host:", false},
      {"mqtt://host:12x", false},
      {"mqtt://host/topic", false},
      {"mqtt://a:%zz@host", false},
      {"mqtt://[::1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto url = ParseBrokerUrl(c.text, &error);
    ASSERT_EQ(url.has_value(), c.ok) << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(url->tls, c.tls);
    EXPECT_EQ(url->user, c.user);
    EXPECT_EQ(url->password, c.password);
    EXPECT_EQ(url->has_password, c.has_password);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->Shown().find(c.password[0] != '\0' ? c.password : "\x01"), std::string::npos);
  }
}

TEST(BrokerUrlTest, ATopicLevelHoldsNoSeparatorOrWildcard) {
  for (const char* good : {"car-7", "Émile's Porsche", "a b"}) {
    EXPECT_TRUE(IsTopicLevel(good)) << good;
  }
  for (const char* bad : {"", "a/b", "+", "car#1", "tab\there"}) {
    EXPECT_FALSE(IsTopicLevel(bad)) << bad;
  }
  EXPECT_TRUE(IsTopicPrefix("league/season-2"));
  for (const char* bad : {"", "/velmora", "velmora/", "a//b", "a/+/b"}) {
    EXPECT_FALSE(IsTopicPrefix(bad)) << bad;
  }
}

}  // namespace
}  // namespace velmora::league
