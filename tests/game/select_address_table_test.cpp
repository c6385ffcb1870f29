/*
 * Checks SelectAddressTable, which picks an address table from the executable's version string and
 * writes that table's addresses and active flags into a TGame. The Held helpers read each member's
 * address and flag straight from TGame's fields through member pointers. The first test compares
 * those fields with the table's entries, matched by MemberName. The other tests cover an unknown
 * version switching everything off, table A laid over table H, table A alone, reapplying a table,
 * and two versions that must assign the same.
 */
#include "game/select_address_table.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_member.h"
#include "manual_clock.h"

namespace velmora {
namespace {

// Each test gets a fresh TGame built with no process handle and a manual clock, so nothing is
// attached before the first SelectAddressTable call.
class SelectAddressTableTest : public ::testing::Test {
 protected:
  // Declared before game_ because members are constructed in declaration order and game_ takes
  // this clock.
  test::ManualClock clock_;
  TGame game_{nullptr, clock_};
};

// Each member as the game holds it, read straight from its fields.
struct Held {
  // Must equal MemberName of the table entry it is checked against, or the lookup in the first
  // test finds nothing.
  std::string name;
  std::function<std::uint32_t(TGame&)> address;
  std::function<bool(TGame&)> active;
};

// For members that keep their one address in FAddress.
template <typename Value>
Held Plain(const char* name, Value TGame::*member) {
  return {name, [member](TGame& g) { return (g.*member).FAddress; },
          [member](TGame& g) { return (g.*member).FActive; }};
}

// Per-driver members keep only FBaseAddress from the table, so that field is the one compared.
template <typename Value>
Held PerDriver(const char* name, Value TGame::*member) {
  return {name, [member](TGame& g) { return (g.*member).FBaseAddress; },
          [member](TGame& g) { return (g.*member).FActive; }};
}

// Goes through two member pointers: first the tyre inside TGame, then the datum inside TPneu.
template <typename Value>
Held Tyre(std::string name, TPneu TGame::*tyre, Value TPneu::*member) {
  return {name, [tyre, member](TGame& g) { return ((g.*tyre).*member).FAddress; },
          [tyre, member](TGame& g) { return ((g.*tyre).*member).FActive; }};
}

// Gives the eight data of one tyre, each named "tyre.datum", for example
// "FPneuAvantGauche.FVitesse".
std::vector<Held> TyreMembers(const char* tyre_name, TPneu TGame::*tyre) {
  const auto name = [&](const char* datum) { return std::string(tyre_name) + "." + datum; };
  return {Tyre(name("FVitesse"), tyre, &TPneu::FVitesse),
          Tyre(name("FRayon"), tyre, &TPneu::FRayon),
          Tyre(name("FTempExterieure"), tyre, &TPneu::FTempExterieure),
          Tyre(name("FTempMilieu"), tyre, &TPneu::FTempMilieu),
          Tyre(name("FTempInterieure"), tyre, &TPneu::FTempInterieure),
          Tyre(name("FPression"), tyre, &TPneu::FPression),
          Tyre(name("FDisqueFrein"), tyre, &TPneu::FDisqueFrein),
          Tyre(name("FUsure"), tyre, &TPneu::FUsure)};
}

// Every member that takes one address, read through its own fields.
std::vector<Held> SingleAddressMembers() {
  // Lists 33 members. The four tyres add 4 × 8 = 32 more, which gives the 65 checked in the first
  // test.
  std::vector<Held> held = {
      Plain("FInCokpit", &TGame::FInCokpit),
      Plain("FContact", &TGame::FContact),
      Plain("FABS", &TGame::FABS),
      Plain("FEau", &TGame::FEau),
      Plain("FEmbrayageLed", &TGame::FEmbrayageLed),
      Plain("FHuille", &TGame::FHuille),
      Plain("FStabilite", &TGame::FStabilite),
      Plain("FTraction", &TGame::FTraction),
      Plain("FFuel", &TGame::FFuel),
      Plain("FRapportVitesse", &TGame::FRapportVitesse),
      Plain("FAcceleration", &TGame::FAcceleration),
      Plain("FFreinage", &TGame::FFreinage),
      Plain("FEmbrayage", &TGame::FEmbrayage),
      Plain("FNombreJoueur", &TGame::FNombreJoueur),
      Plain("FTemperatureAir", &TGame::FTemperatureAir),
      Plain("FTemperaturePiste", &TGame::FTemperaturePiste),
      Plain("FLongueurCircuit", &TGame::FLongueurCircuit),
      Plain("FSlotJoueur", &TGame::FSlotJoueur),
      PerDriver("FPhares", &TGame::FPhares),
      PerDriver("FLimiteur", &TGame::FLimiteur),
      PerDriver("FInPIT", &TGame::FInPIT),
      PerDriver("FPitIn", &TGame::FPitIn),
      PerDriver("FNombreTour", &TGame::FNombreTour),
      PerDriver("FSecteur", &TGame::FSecteur),
      PerDriver("FMotorRPM", &TGame::FMotorRPM),
      PerDriver("FDistance", &TGame::FDistance),
      PerDriver("FVitesse", &TGame::FVitesse),
      PerDriver("FNomPilote", &TGame::FNomPilote),
      PerDriver("FPosition", &TGame::FPosition),
      Plain("FHumidityRainfall", &TGame::FHumidityRainfall),
      Plain("FHumidityOnPath", &TGame::FHumidityOnPath),
      Plain("FHumidityOffPath", &TGame::FHumidityOffPath),
      Plain("FPrevisionMeteo", &TGame::FPrevisionMeteo),
  };
  // Each pair deduces to a name and a TPneu TGame::* pointer, so one loop covers all four wheels.
  for (auto [tyre_name, tyre] : {std::pair{"FPneuAvantGauche", &TGame::FPneuAvantGauche},
                                 std::pair{"FPneuAvantDroit", &TGame::FPneuAvantDroit},
                                 std::pair{"FPneuArriereGauche", &TGame::FPneuArriereGauche},
                                 std::pair{"FPneuArriereDroit", &TGame::FPneuArriereDroit}}) {
    const auto members = TyreMembers(tyre_name, tyre);
    held.insert(held.end(), members.begin(), members.end());
  }
  return held;
}

TEST_F(SelectAddressTableTest, TableHReachesEveryMemberThroughItsOwnFields) {
  ASSERT_TRUE(SelectAddressTable("Race 07", "1, 2, 1, 9", game_));
  const std::vector<Held> held = SingleAddressMembers();

  // Dereferenced without a check because the assert above already showed this version has a table.
  const AddressTable& h = *FindAddressTableForVersion("1, 2, 1, 9");
  for (const Held& member : held) {
    SCOPED_TRACE(member.name);
    const AddressTableEntry* entry = nullptr;
    // With no break, a name listed twice would match its last entry.
    for (const AddressTableEntry& candidate : h.entries) {
      if (MemberName(candidate.member) == member.name) {
        entry = &candidate;
      }
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(member.address(game_), entry->Address());
    EXPECT_TRUE(member.active(game_));
  }
  // This count catches a member dropped from or added to SingleAddressMembers without the table
  // changing too.
  EXPECT_EQ(held.size(), 65u);  // every single-address entry of the 70

  // Per-driver values get their base address only; the address read follows from the player's slot.
  EXPECT_EQ(game_.FPhares.FAddress, 0u);
  // Engine wear takes two addresses, so it is not in the single-address list and is checked here.
  EXPECT_EQ(game_.FUsureMoteur.FAddress, 0xD7E5C8u);
  EXPECT_EQ(game_.FUsureMoteur.FAddressUsureReference, 0xD7E5D0u);
  EXPECT_TRUE(game_.FUsureMoteur.FActive);
  // Lap times take one base address plus fixed byte offsets for each time read.
  EXPECT_EQ(game_.FTemps.FBaseAddress, 0xA21138u);
  EXPECT_EQ(game_.FTemps.FDeltaAddressDernierTourSecteur1, 4u);
  EXPECT_EQ(game_.FTemps.FDeltaAddressDernierTourSecteur2, 8u);
  EXPECT_EQ(game_.FTemps.FDeltaAddressMeilleurTourFinal, 188u);
  EXPECT_EQ(game_.FTemps.FDeltaAddressMeilleurTourSecteur1, 192u);
  EXPECT_EQ(game_.FTemps.FDeltaAddressMeilleurTourSecteur2, 196u);
  EXPECT_TRUE(game_.FTemps.FActive);
  EXPECT_EQ(game_.FSession.FTypeSession.FAddress, 0x913748u);
  EXPECT_EQ(game_.FSession.FTimerSession.FAddress, 0x91374Cu);
  EXPECT_EQ(game_.FSession.FTempsSesion.FAddress, 0x11640F0u);
  EXPECT_EQ(game_.FSession.FTempsGreenFlag.FAddress, 0x11640ECu);
  EXPECT_EQ(game_.FSession.FNbDeToursSession.FAddress, 0x11640E8u);
  EXPECT_TRUE(game_.FSession.FNbDeToursSession.FActive);
  EXPECT_TRUE(game_.FMoyenneFuel.FActive);
  // The record length comes from table H.
  EXPECT_EQ(game_.FRecLongueur, 33696u);
  // The car name is table A's alone.
  EXPECT_FALSE(game_.FNomVoiture.FActive);
}

// An executable no table knows after one that table H knew: H's addresses mean nothing in it, so nothing
// is read and no value of the earlier simulator stays.
TEST_F(SelectAddressTableTest, NoRuleSwitchesEveryMemberOffAndClearsItsValue) {
  // With no table applied yet, an unknown version leaves members inactive with a zero address.
  EXPECT_FALSE(SelectAddressTable("RACE On", "1, 2, 0, 8", game_));
  EXPECT_FALSE(game_.FInCokpit.FActive);
  EXPECT_EQ(game_.FInCokpit.FAddress, 0u);

  // The simulator name differs from the later call, yet this succeeds, so the version string is
  // what selects the table here.
  ASSERT_TRUE(SelectAddressTable("RACE On", "1, 2, 1, 9", game_));
  game_.FEau.FValue = 360.0;
  game_.FTemps.FMeilleurTour = 91.5F;
  game_.FMoyenneFuel.FValue = 2.5;
  // The trailing space makes the version unknown, so the match is exact and not trimmed.
  EXPECT_FALSE(SelectAddressTable("Race 07", "1, 2, 1, 9 ", game_));
  for (const Held& member : SingleAddressMembers()) {
    EXPECT_FALSE(member.active(game_)) << member.name;
  }
  EXPECT_FALSE(game_.FUsureMoteur.FActive);
  EXPECT_FALSE(game_.FTemps.FActive);
  EXPECT_FALSE(game_.FSession.FTypeSession.FActive);
  EXPECT_FALSE(game_.FSession.FNbDeToursSession.FActive);
  EXPECT_FALSE(game_.FMoyenneFuel.FActive);
  // Values seeded above are reset to zero, along with the members being switched off.
  EXPECT_EQ(game_.FEau.FValue, 0.0);
  EXPECT_EQ(game_.FTemps.FMeilleurTour, 0.0F);
  EXPECT_EQ(game_.FMoyenneFuel.FValue, 0.0);
}

// The two calls spell the simulator name with different letter case, and both succeed.
TEST_F(SelectAddressTableTest, TableAAfterTableHKeepsWhatADoesNotList) {
  ASSERT_TRUE(SelectAddressTable("RACE 07", "1, 2, 1, 9", game_));
  ASSERT_TRUE(SelectAddressTable("race 07", "1, 1, 1, 2", game_));

  // FFuel, FSlotJoueur, the record length, lap count, tyre speed and session type are not listed
  // by A, so they keep H's assignments.
  EXPECT_EQ(game_.FFuel.FAddress, 0xD7C350u);
  EXPECT_TRUE(game_.FFuel.FActive);
  EXPECT_EQ(game_.FSlotJoueur.FAddress, 0x82E3CCu);
  EXPECT_TRUE(game_.FSlotJoueur.FActive);
  EXPECT_EQ(game_.FRecLongueur, 33696u);
  EXPECT_EQ(game_.FNombreTour.FBaseAddress, 0xA21124u);
  EXPECT_EQ(game_.FPneuAvantGauche.FVitesse.FAddress, 0xD7C510u);
  EXPECT_EQ(game_.FSession.FTypeSession.FAddress, 0x913748u);
  // What A lists is A's.
  EXPECT_EQ(game_.FInCokpit.FAddress, 0xD569FAu);
  EXPECT_EQ(game_.FPneuAvantGauche.FTempExterieure.FAddress, 0xD54E78u);
  EXPECT_EQ(game_.FNomVoiture.FBaseAddress, 0x9FC648u);
  EXPECT_TRUE(game_.FNomVoiture.FActive);
}

// With no H applied first, nothing supplies the slot, the record length or the fuel address.
TEST_F(SelectAddressTableTest, TableAFirstLeavesSlotAndRecordLengthUnset) {
  ASSERT_TRUE(SelectAddressTable("RACE 07", "1, 1, 1, 2", game_));
  EXPECT_FALSE(game_.FSlotJoueur.FActive);
  EXPECT_EQ(game_.FSlotJoueur.FAddress, 0u);
  EXPECT_EQ(game_.FRecLongueur, 0u);
  // FPhares is active from A, but as a per-driver member it gets a base address, so FAddress stays
  // zero.
  EXPECT_TRUE(game_.FPhares.FActive);
  EXPECT_EQ(game_.FPhares.FAddress, 0u);
  EXPECT_FALSE(game_.FFuel.FActive);
}

// Applying the same table again changes no address, yet every listed value is still reset. These
// are strings, integers, floats and doubles, nested session members and the lap-time block.
TEST_F(SelectAddressTableTest, ApplyingClearsTheValuesOfListedMembersAlsoAtTheSameAddresses) {
  ASSERT_TRUE(SelectAddressTable("RACE 07", "1, 2, 1, 9", game_));
  game_.FEau.FValue = 360.0;
  game_.FPneuAvantDroit.FTempExterieure.FValue = 350.0;
  game_.FPhares.FValue = 1;
  game_.FTraction.FValue = 2;
  game_.FTemperatureAir.FValue = 290.0F;
  game_.FNomPilote.FValue = "Driver";
  game_.FUsureMoteur.FValue = 0.5;
  game_.FUsureMoteur.FUsureReference = 1.0;
  game_.FTemps.FMeilleurTour = 91.5F;
  game_.FSession.FTypeSession.FValue = 3;
  game_.FSession.FTempsSesion.FValue = 600.0F;
  game_.FMoyenneFuel.FValue = 2.5;

  // Same version as before, so every assignment is the same and only the value clearing can be
  // seen.
  ASSERT_TRUE(SelectAddressTable("RACE 07", "1, 2, 1, 9", game_));

  EXPECT_EQ(game_.FEau.FValue, 0.0);
  EXPECT_EQ(game_.FPneuAvantDroit.FTempExterieure.FValue, 0.0);
  EXPECT_EQ(game_.FPhares.FValue, 0);
  EXPECT_EQ(game_.FTraction.FValue, 0);
  EXPECT_EQ(game_.FTemperatureAir.FValue, 0.0F);
  EXPECT_EQ(game_.FNomPilote.FValue, "");
  EXPECT_EQ(game_.FUsureMoteur.FValue, 0.0);
  EXPECT_EQ(game_.FTemps.FMeilleurTour, 0.0F);
  EXPECT_EQ(game_.FSession.FTypeSession.FValue, 0);
  EXPECT_EQ(game_.FSession.FTempsSesion.FValue, 0.0F);
  EXPECT_EQ(game_.FMoyenneFuel.FValue, 0.0);
  // The engine's reference belongs to the engine, not to the attach.
  EXPECT_EQ(game_.FUsureMoteur.FUsureReference, 1.0);
}

// A second game with its own clock, so the two assignments are made independently.
TEST_F(SelectAddressTableTest, Versions1212And1215GiveIdenticalAssignments) {
  test::ManualClock clock;
  TGame other(nullptr, clock);
  ASSERT_TRUE(SelectAddressTable("RACE On", "1, 2, 1, 2", game_));
  ASSERT_TRUE(SelectAddressTable("RACE On", "1, 2, 1, 5", other));
  // Starts at 1, so the Member value 0 is not compared.
  for (std::size_t i = 1; i < kMemberCount; ++i) {
    const auto member = static_cast<Member>(i);
    EXPECT_EQ(DescribeAssignment(game_, member), DescribeAssignment(other, member));
  }
  // Pins the text format, so the loop cannot pass just because both sides describe nothing.
  EXPECT_EQ(DescribeAssignment(game_, Member::FInCokpit), "FInCokpit address 0xD756D8");
}

}  // namespace
}  // namespace velmora
