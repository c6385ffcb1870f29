/*
 * Tests ViewBuilder, which turns each server record into a ViewState of keys whose values are JSON
 * texts, and the ChangeMessage and FullMessage helpers that send that state to viewers. Apply
 * takes a record and returns the whole state, SetStatus changes only the feed status, and State
 * reads it back. The cases trace unit conversions and colours, chart points on an injected clock,
 * lap rows and laps left from fuel, absurd figures shown as null, and a lap history held to
 * kKeptLaps rows. ChangeMessage carries only keys whose text differs, with removed keys as null.
 */
#include "web/view_state.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "manual_steady_clock.h"
#include "web/state_message.h"

namespace velmora::web {
namespace {

// A record as the stand-in sends it from the garage: every datum 0 but those a case sets.
struct Case {
  const char* what;
  std::function<void(TGameData&)> set;
  const char* key;
  // This is the value's JSON text, so strings carry their quotes while numbers, arrays and null do
  // not.
  const char* shown;
  const char* colour = nullptr;  // of a panel, under key + "c"
};

TEST(ViewStateTest, PanelsAreWordedAndColouredAsTheDashboardShowsThem) {
  // Worked figures from the expectations: 353.15 less 273.15 is 80, and 80 × 9/5 + 32 is 176.
  // 374.0 gives 100.85 and 213.53, cut to 100 and 213. 200 kPa is about 29 psi. 50 becomes 180 by
  // × 3.6. 0.456 shows as 46. A session of 1800 s with 754.6 s gone leaves 1045.4 s, shown as
  // 17:25. Of 0x0101, only the low byte counts.
  const Case cases[] = {
      {"tread in the band, both unit systems", [](TGameData& r) { r.PneuAvantGaucheTempMilieu = 353.15; },
       "flm", R"("80|176")", R"("00ff80")"},
      {"tread above the band", [](TGameData& r) { r.PneuArriereDroitTempInterieure = 373.15; }, "rri",
       R"("100|212")", R"("ff4040")"},
      {"tread below the band", [](TGameData& r) { r.PneuAvantDroitTempExterieure = 300.0; }, "fro",
       R"("27|80")", R"("0080ff")"},
      {"a flat tyre", [](TGameData& r) { r.PneuArriereGauchePression = 30.0; }, "rlp", R"("XXX|XXX")",
       R"("ff4040")"},
      {"pressure in kPa and psi", [](TGameData& r) { r.PneuAvantGauchePression = 200.0; }, "flp",
       R"("200|29")", R"("00ff80")"},
      {"brake disc truncated", [](TGameData& r) { r.PneuAvantGaucheDisqueFrein = 374.0; }, "flb",
       R"("100|213")", R"("0080ff")"},
      {"water on the hot edge", [](TGameData& r) { r.Eau = 373.15; }, "wa", R"("99|211")", R"("ff4040")"},
      {"engine wear, low",
       [](TGameData& r) {
         // 40 of a reference 100 shows as 40%, with its colour in the same array rather than under
         // a separate c key.
         r.UsureMoteur = 40.0;
         r.UsureMoteurReference = 100.0;
       },
       "ew", R"(["40%","ff8000"])"},
      {"reverse gear", [](TGameData& r) { r.RapportVitesse = -1; }, "g", R"("R")"},
      {"tread gauge of a used tyre", [](TGameData& r) { r.PneuAvantGaucheUsure = 0.9; }, "flw", "50"},
      {"speed in km/h", [](TGameData& r) { r.Vitesse = 50.0F; }, "sp", "180"},
      {"throttle in percent", [](TGameData& r) { r.Acceleration = 0.456F; }, "th", "46"},
      {"stability lamp from its low byte", [](TGameData& r) { r.Stabilite = 0x0101; }, "stb", "1"},
      {"timed session",
       [](TGameData& r) {
         r.TypeSession = 3;
         r.TempsSession = 1800.0F;
         r.TimerSession = 754.6F;
       },
       "sc", R"("17:25")"},
      {"session name", [](TGameData& r) { r.TypeSession = 3; }, "ses", R"("Qualifying")"},
      {"race on laps",
       [](TGameData& r) {
         r.TypeSession = 6;
         r.NbDeToursSession = 12;
       },
       "sc", R"("12 laps")"},
      {"race on time, out of the car",
       [](TGameData& r) {
         r.TypeSession = 7;
         r.NbDeToursSession = -1;
       },
       "sc", R"("N/A")"},
      {"no lap time yet", [](TGameData& r) { r.TempsDernierTour = -1.0F; }, "lt", "null"},
      {"best lap", [](TGameData& r) { r.TempsMeilleurTour = 91.25F; }, "bt", "91.250"},
  };
  for (const Case& c : cases) {
    // A fresh builder for each case, so no case sees a value or lap left over from another.
    ViewBuilder builder;
    TGameData record{};
    c.set(record);
    const ViewState& state = builder.Apply(record);
    ASSERT_TRUE(state.contains(c.key)) << c.what;
    EXPECT_EQ(state.at(c.key), c.shown) << c.what;
    if (c.colour != nullptr) {
      EXPECT_EQ(state.at(std::string(c.key) + "c"), c.colour) << c.what;
    }
  }
}

// The charts take their points on the builder's clock, from its start.
TEST(ViewStateTest, ChartPointsFollowTheClockFromTheBuildersStart) {
  velmora::test::ManualSteadyClock clock;
  clock.Advance(std::chrono::hours(5));  // a relay that started long after the machine
  // Points are at least 1.0 s apart: at 0.999 s no second point appears, at 1.0 s it does, and 2.5
  // s later the third lands at 3.5.
  ViewBuilder builder(1.0, clock);
  const TGameData record{};
  // The five hours already on the clock do not show: the first point is at 0.0, so times count
  // from construction. rfind at position 0 checks that the text begins with the time.
  EXPECT_EQ(builder.Apply(record).at("h0").rfind("[0.0,", 0), 0U);
  clock.Advance(std::chrono::milliseconds(999));
  EXPECT_FALSE(builder.Apply(record).contains("h1"));
  clock.Advance(std::chrono::milliseconds(1));
  EXPECT_EQ(builder.Apply(record).at("h1").rfind("[1.0,", 0), 0U);
  clock.Advance(std::chrono::milliseconds(2500));
  EXPECT_EQ(builder.Apply(record).at("h2").rfind("[3.5,", 0), 0U);
}

// Before any record the status is lost. Apply marks it ok, and SetStatus replaces only st, so the
// gear 3 of the last record stays while the feed has no data.
TEST(ViewStateTest, StatusFollowsTheFeedAndKeepsTheLastValues) {
  ViewBuilder builder;
  EXPECT_EQ(builder.State().at("st"), R"("lost")");
  TGameData record{};
  record.RapportVitesse = 3;
  EXPECT_EQ(builder.Apply(record).at("st"), R"("ok")");
  EXPECT_EQ(builder.SetStatus(FeedStatus::kNoData).at("st"), R"("nodata")");
  EXPECT_EQ(builder.State().at("g"), R"("3")");
  EXPECT_EQ(builder.SetStatus(FeedStatus::kLost).at("st"), R"("lost")");
}

TEST(ViewStateTest, CompletedLapsBecomeRowsAndTheirFuelGivesTheLapsLeft) {
  ViewBuilder builder;
  TGameData record{};
  record.NombreTour = 0;
  record.Fuel = 50.0;
  builder.Apply(record);
  EXPECT_FALSE(builder.State().contains("L1"));
  EXPECT_EQ(builder.State().at("ll"), "null");

  // The lap is counted a record before its times arrive; the row follows the times.
  record.NombreTour = 1;
  record.Fuel = 47.5;
  builder.Apply(record);
  // TempsDernierTour is still 0 here, so lap 1 has no row yet.
  EXPECT_FALSE(builder.State().contains("L1"));
  record.TempsDernierTour = 90.5F;
  record.TempsDernierTourSecteur1 = 30.0F;
  record.TempsDernierTourSecteur2 = 60.0F;
  builder.Apply(record);
  // Sectors from the intermediates are 30, 60 − 30 = 30 and 90.5 − 60 = 30.5. The lap used 50 −
  // 47.5 = 2.50, and 47.5 / 2.5 leaves 19.0 laps.
  EXPECT_EQ(builder.State().at("L1"), "[1,90.500,30.000,30.000,30.500]");
  EXPECT_EQ(builder.State().at("lf1"), "2.50");
  EXPECT_EQ(builder.State().at("ll"), "19.0");

  // A refuelled lap tells nothing about consumption: no fuel for its row, the average stays. A lap whose
  // intermediates do not fit its time gets no sectors.
  record.NombreTour = 2;
  record.Fuel = 80.0;
  record.TempsDernierTour = 120.0F;
  record.TempsDernierTourSecteur2 = 20.0F;
  builder.Apply(record);
  // Intermediate 2 at 20 falls below intermediate 1 at 30, so the sectors are null. Fuel rose from
  // 47.5 to 80, so there is no lf2, and 80 / 2.5 gives 32.0 from lap 1's use alone.
  EXPECT_EQ(builder.State().at("L2"), "[2,120.000,null,null,null]");
  EXPECT_FALSE(builder.State().contains("lf2"));
  EXPECT_EQ(builder.State().at("ll"), "32.0");

  // A new session starts its laps again: the old rows are taken off, and the viewers told once, the
  // average starts afresh.
  const ViewState before = builder.State();
  record.NombreTour = 0;
  builder.Apply(record);
  // The change is taken across the reset, so the removed rows must appear in it as null.
  const std::string change = ChangeMessage(before, builder.State());
  for (const char* key : {"L1", "L2", "lf1"}) {
    EXPECT_FALSE(builder.State().contains(key)) << key;
    EXPECT_NE(change.find("\"" + std::string(key) + "\":null"), std::string::npos) << key << " " << change;
  }
  EXPECT_EQ(builder.State().at("ll"), "null");
}

// Every key's value parses as JSON on its own and the whole state as one message, strings as valid UTF-8.
void ExpectValidJson(const ViewState& state, const std::string& what) {
  for (const auto& [key, value] : state) {
    EXPECT_TRUE(nlohmann::json::accept(value)) << what << ": " << key << " = " << value;
  }
  EXPECT_TRUE(nlohmann::json::accept(FullMessage(state))) << what;
}

TEST(ViewStateTest, AbsurdFiguresFromAServerShowAsNoneAndEveryValueIsJson) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  struct Hostile {
    const char* what;
    // Applied in turn, from a record of zeros.
    std::vector<std::function<void(TGameData&)>> records;
    const char* key;
    const char* shown;
  };
  const Hostile cases[] = {
      {"a full tank over a lap that used almost nothing",
       {[](TGameData& r) { r.Fuel = 1e-45; }, [](TGameData& r) { r.NombreTour = 1; },
        [](TGameData& r) {
          // The second record has fuel 0 at lap 1, so lap 1 used 1e-45. The full tank divided by
          // that overflows, and laps left shows null.
          r.NombreTour = 1;
          r.Fuel = 3.4e38;
        }},
       "ll",
       "null"},
      {"fuel beyond any tank", {[](TGameData& r) { r.Fuel = 3.4e38; }}, "fu", "null"},
      {"fuel not a number", {[](TGameData& r) { r.Fuel = kNan; }}, "fu", "null"},
      {"fuel infinite", {[](TGameData& r) { r.Fuel = -kInfinity; }}, "fu", "null"},
      {"speed infinite",
       {[](TGameData& r) { r.Vitesse = std::numeric_limits<float>::infinity(); }},
       "sp",
       "null"},
      {"speed beyond any car", {[](TGameData& r) { r.Vitesse = 3.0e38F; }}, "sp", "null"},
      {"lap time of a lifetime", {[](TGameData& r) { r.TempsMeilleurTour = 3.0e38F; }}, "bt", "null"},
      {"lap time not a number", {[](TGameData& r) { r.TempsDernierTour = std::nanf(""); }}, "lt", "null"},
      {"a negative lap count", {[](TGameData& r) { r.NombreTour = -7; }}, "lap", "null"},
      {"a lap count no session reaches", {[](TGameData& r) { r.NombreTour = 32000; }}, "lap", "null"},
      {"the largest plausible lap count", {[](TGameData& r) { r.NombreTour = 9999; }}, "lap", "9999"},
      {"a lap that used an absurd amount",
       {[](TGameData& r) { r.Fuel = 3.0e38; },
        [](TGameData& r) {
          // A lap whose use is 3.0e38 − (−3.0e38) also gives no laps-left figure.
          r.NombreTour = 1;
          r.Fuel = -3.0e38;
        }},
       "ll",
       "null"},
  };
  for (const Hostile& c : cases) {
    ViewBuilder builder;
    for (const auto& set : c.records) {
      // Each record starts from zeros, so a field set by an earlier record in the list does not
      // carry over.
      TGameData record{};
      set(record);
      const ViewState before = builder.State();
      builder.Apply(record);
      // Every change message along the way must parse too, not just the final state.
      EXPECT_TRUE(nlohmann::json::accept(ChangeMessage(before, builder.State()))) << c.what;
    }
    ASSERT_TRUE(builder.State().contains(c.key)) << c.what;
    EXPECT_EQ(builder.State().at(c.key), c.shown) << c.what;
    ExpectValidJson(builder.State(), c.what);
  }
}

TEST(ViewStateTest, LapsRisingAtEveryPollKeepTheStateBounded) {
  // The charts' history, bounded on its own, takes no point past the first while this runs.
  constexpr double kNoChartPoints_s = 1e9;
  ViewBuilder builder(kNoChartPoints_s);
  TGameData record{};
  record.TempsDernierTour = 61.0F;
  ViewState before;
  std::size_t largest_state = 0;
  std::size_t largest_full = 0;
  for (int poll = 0; poll < 100000; ++poll) {
    // An int16 lap count wraps: the relay sees every lap number, including the absurd ones, many times.
    record.NombreTour = static_cast<std::int16_t>(poll);
    // Fuel falls 0.05 a poll and refills every 1000 polls, so 999 laps in each 1000 get a
    // consumption and the rest see a refuel.
    record.Fuel = 100.0 - (poll % 1000) * 0.05;
    const ViewState& state = builder.Apply(record);
    largest_state = std::max(largest_state, state.size());
    // Sampled at every 997th poll; since 997 does not divide 1000, the samples fall at different
    // points of the fuel cycle.
    if (poll % 997 == 0) {
      largest_full = std::max(largest_full, FullMessage(state).size());
    }
  }
  // The fixed keys and two per kept lap.
  const std::size_t fixed_keys = ViewBuilder(kNoChartPoints_s).Apply(TGameData{}).size();
  EXPECT_LE(largest_state, fixed_keys + 2 * ViewBuilder::kKeptLaps);
  EXPECT_LT(largest_full, 8u * 1024u);
  std::size_t rows = 0;
  for (const auto& [key, value] : builder.State()) {
    // Only keys beginning with an upper-case L are counted; ll, lf and lap begin lower-case.
    rows += key.starts_with("L") ? 1 : 0;
  }
  EXPECT_EQ(rows, static_cast<std::size_t>(ViewBuilder::kKeptLaps));
}

TEST(StateMessageTest, ChangesCarryOnlyWhatChanged) {
  // Values are JSON texts that the messages embed raw, so "1" becomes the number 1 and the quoted
  // x becomes a string.
  const ViewState before{{"a", "1"}, {"b", R"("x")"}, {"c", "[1,2]"}};
  struct MessageCase {
    const char* what;
    ViewState after;
    const char* message;
  };
  const MessageCase cases[] = {
      {"nothing changed", before, ""},
      {"one value", {{"a", "1"}, {"b", R"("y")"}, {"c", "[1,2]"}}, R"({"v":{"b":"y"}})"},
      {"a new key between",
       {{"a", "1"}, {"ab", "null"}, {"b", R"("x")"}, {"c", "[1,2]"}},
       R"({"v":{"ab":null}})"},
      {"first and last", {{"a", "2"}, {"b", R"("x")"}, {"c", "[1,3]"}}, R"({"v":{"a":2,"c":[1,3]}})"},
  };
  for (const MessageCase& c : cases) {
    // Only keys whose text differs appear, in key order. Equal states give an empty string rather
    // than an empty object.
    EXPECT_EQ(ChangeMessage(before, c.after), c.message) << c.what;
  }
  // FullMessage has every key, plus "full":1 ahead of "v".
  EXPECT_EQ(FullMessage(before), R"({"full":1,"v":{"a":1,"b":"x","c":[1,2]}})");
}

TEST(StateMessageTest, RemovedKeysAreSentOnceAsNull) {
  const ViewState before{{"L1", "[1]"}, {"L2", "[2]"}, {"ll", "3.0"}, {"x", "1"}};
  const ViewState after{{"L2", "[2]"}, {"ll", "3.0"}};
  // Keys present only before, L1 and x, go out as null. Comparing the result with itself then
  // yields nothing, so each removal is sent once.
  EXPECT_EQ(ChangeMessage(before, after), R"({"v":{"L1":null,"x":null}})");
  EXPECT_EQ(ChangeMessage(after, after), "");
}

}  // namespace
}  // namespace velmora::web
