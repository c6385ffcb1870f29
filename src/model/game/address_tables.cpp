/*
 * Maps each game-model member to its dotted name and the kind of datum the simulator keeps for it,
 * using a constexpr table indexed by the enumerator and checked at compile time. It gives each
 * datum's byte size, counts an entry's places and finds its least certain origin, and lists the
 * members a table only estimates. Lookups walk the rules from AddressTableRules in order,
 * comparing version and title texts while ignoring ASCII case. FindAddressTable goes through
 * FindAddressTableRule, while FindAddressTableForVersion matches on the version alone.
 */
#include "game/address_tables.h"

#include <algorithm>

namespace velmora {
namespace {

// One row per enumerator, holding the member, the name MemberName returns, and the datum
// MemberDatum returns.
struct MemberInfo {
  Member member;
  std::string_view name;
  Datum datum;
};

using enum Member;

// Row 0 is the fallback Info uses for values outside the enumeration. FRecLongueur, FMoyenneFuel
// and FSession carry Datum::None because their datums are described elsewhere or nothing is read.
constexpr MemberInfo kMembers[] = {
    {None, "", Datum::None},
    {FInCokpit, "FInCokpit", Datum::Byte},
    {FContact, "FContact", Datum::Byte},
    {FPneuAvantGauche_FVitesse, "FPneuAvantGauche.FVitesse", Datum::Double},
    {FPneuAvantGauche_FRayon, "FPneuAvantGauche.FRayon", Datum::Double},
    {FPneuAvantGauche_FTempExterieure, "FPneuAvantGauche.FTempExterieure", Datum::Double},
    {FPneuAvantGauche_FTempMilieu, "FPneuAvantGauche.FTempMilieu", Datum::Double},
    {FPneuAvantGauche_FTempInterieure, "FPneuAvantGauche.FTempInterieure", Datum::Double},
    {FPneuAvantGauche_FPression, "FPneuAvantGauche.FPression", Datum::Double},
    {FPneuAvantGauche_FDisqueFrein, "FPneuAvantGauche.FDisqueFrein", Datum::Double},
    {FPneuAvantGauche_FUsure, "FPneuAvantGauche.FUsure", Datum::Double},
    {FPneuAvantDroit_FVitesse, "FPneuAvantDroit.FVitesse", Datum::Double},
    {FPneuAvantDroit_FRayon, "FPneuAvantDroit.FRayon", Datum::Double},
    {FPneuAvantDroit_FTempExterieure, "FPneuAvantDroit.FTempExterieure", Datum::Double},
    {FPneuAvantDroit_FTempMilieu, "FPneuAvantDroit.FTempMilieu", Datum::Double},
    {FPneuAvantDroit_FTempInterieure, "FPneuAvantDroit.FTempInterieure", Datum::Double},
    {FPneuAvantDroit_FPression, "FPneuAvantDroit.FPression", Datum::Double},
    {FPneuAvantDroit_FDisqueFrein, "FPneuAvantDroit.FDisqueFrein", Datum::Double},
    {FPneuAvantDroit_FUsure, "FPneuAvantDroit.FUsure", Datum::Double},
    {FPneuArriereGauche_FVitesse, "FPneuArriereGauche.FVitesse", Datum::Double},
    {FPneuArriereGauche_FRayon, "FPneuArriereGauche.FRayon", Datum::Double},
    {FPneuArriereGauche_FTempExterieure, "FPneuArriereGauche.FTempExterieure", Datum::Double},
    {FPneuArriereGauche_FTempMilieu, "FPneuArriereGauche.FTempMilieu", Datum::Double},
    {FPneuArriereGauche_FTempInterieure, "FPneuArriereGauche.FTempInterieure", Datum::Double},
    {FPneuArriereGauche_FPression, "FPneuArriereGauche.FPression", Datum::Double},
    {FPneuArriereGauche_FDisqueFrein, "FPneuArriereGauche.FDisqueFrein", Datum::Double},
    {FPneuArriereGauche_FUsure, "FPneuArriereGauche.FUsure", Datum::Double},
    {FPneuArriereDroit_FVitesse, "FPneuArriereDroit.FVitesse", Datum::Double},
    {FPneuArriereDroit_FRayon, "FPneuArriereDroit.FRayon", Datum::Double},
    {FPneuArriereDroit_FTempExterieure, "FPneuArriereDroit.FTempExterieure", Datum::Double},
    {FPneuArriereDroit_FTempMilieu, "FPneuArriereDroit.FTempMilieu", Datum::Double},
    {FPneuArriereDroit_FTempInterieure, "FPneuArriereDroit.FTempInterieure", Datum::Double},
    {FPneuArriereDroit_FPression, "FPneuArriereDroit.FPression", Datum::Double},
    {FPneuArriereDroit_FDisqueFrein, "FPneuArriereDroit.FDisqueFrein", Datum::Double},
    {FPneuArriereDroit_FUsure, "FPneuArriereDroit.FUsure", Datum::Double},
    {FABS, "FABS", Datum::SmallInt},
    {FEau, "FEau", Datum::Double},
    {FEmbrayageLed, "FEmbrayageLed", Datum::Byte},
    {FHuille, "FHuille", Datum::Double},
    {FStabilite, "FStabilite", Datum::Byte},
    {FTraction, "FTraction", Datum::SmallInt},
    {FFuel, "FFuel", Datum::Double},
    {FRapportVitesse, "FRapportVitesse", Datum::SmallInt},
    {FAcceleration, "FAcceleration", Datum::Single},
    {FFreinage, "FFreinage", Datum::Single},
    {FEmbrayage, "FEmbrayage", Datum::Single},
    {FNombreJoueur, "FNombreJoueur", Datum::SmallInt},
    {FTemperatureAir, "FTemperatureAir", Datum::Single},
    {FTemperaturePiste, "FTemperaturePiste", Datum::Single},
    {FLongueurCircuit, "FLongueurCircuit", Datum::Single},
    {FSlotJoueur, "FSlotJoueur", Datum::Byte},
    {FRecLongueur, "FRecLongueur", Datum::None},
    {FPhares, "FPhares", Datum::Byte},
    {FLimiteur, "FLimiteur", Datum::Byte},
    {FInPIT, "FInPIT", Datum::Byte},
    {FPitIn, "FPitIn", Datum::Byte},
    {FNombreTour, "FNombreTour", Datum::SmallInt},
    {FTemps, "FTemps", Datum::Single},
    {FMoyenneFuel, "FMoyenneFuel", Datum::None},
    {FSecteur, "FSecteur", Datum::SmallInt},
    {FMotorRPM, "FMotorRPM", Datum::Single},
    {FDistance, "FDistance", Datum::Single},
    {FVitesse, "FVitesse", Datum::Single},
    {FNomPilote, "FNomPilote", Datum::Text},
    {FPosition, "FPosition", Datum::SmallInt},
    {FUsureMoteur, "FUsureMoteur", Datum::Double},
    {FHumidityRainfall, "FHumidityRainfall", Datum::Single},
    {FHumidityOnPath, "FHumidityOnPath", Datum::Single},
    {FHumidityOffPath, "FHumidityOffPath", Datum::Single},
    {FPrevisionMeteo, "FPrevisionMeteo", Datum::Single},
    {FSession, "FSession", Datum::None},
    {FNomVoiture, "FNomVoiture", Datum::Text},
};

// The table is indexed by the enumerator, so its rows must stay in the enumeration's order.
constexpr bool InEnumOrder() {
  for (std::size_t i = 0; i < std::size(kMembers); ++i) {
    if (static_cast<std::size_t>(kMembers[i].member) != i) {
      return false;
    }
  }
  // With the loop above, this check catches a missing row. If an enumerator is added after
  // FNomVoiture, kMemberCount grows and the assert fails until a matching row is added.
  return std::size(kMembers) == kMemberCount;
}
// A misordered or missing row stops the build instead of giving wrong names at run time.
static_assert(InEnumOrder());

const MemberInfo& Info(Member member) {
  const auto index = static_cast<std::size_t>(member);
  // A value cast from a byte past FNomVoiture falls back to the None row. MemberName then gives an
  // empty view and MemberDatum gives None, and nothing is read past the array.
  return index < std::size(kMembers) ? kMembers[index] : kMembers[0];
}

constexpr char AsciiLower(char c) {
  // Only 'A' to 'Z' are shifted. Every other byte, including non-ASCII ones, is compared
  // unchanged.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Strings of different lengths never match, so "1.0 " and "1.0" differ, and so do "1.0" and
  // "1.00".
  return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace

std::string_view MemberName(Member member) {
  return Info(member).name;
}

Datum MemberDatum(Member member) {
  return Info(member).datum;
}

std::uint32_t DatumSize(Datum datum) {
  switch (datum) {
    case Datum::Byte:
    case Datum::Text:
      return 1;
    case Datum::SmallInt:
      return 2;
    case Datum::Integer:
    case Datum::Single:
      return 4;
    case Datum::Double:
      return 8;
    case Datum::None:
      return 0;
  }
  // Reached only for a value outside the enumeration; such a value is treated as taking no bytes.
  return 0;
}

std::size_t AddressTableEntry::PlaceCount() const {
  switch (kind) {
    case EntryKind::Session:
      // places is a fixed array of five, so a session always counts five places, one per
      // SessionPlace.
      return places.size();
    case EntryKind::ActiveOnly:
    case EntryKind::RecordLength:
      return 0;
    // These kinds store only places[0]. The engine wear's reference and the lap timing's further
    // addresses come from the fixed deltas, not from stored places.
    default:
      return 1;
  }
}

Origin AddressTableEntry::WeakestOrigin() const {
  // Origins are ordered Given < Layout < Extrapolated, so std::max keeps the least certain one.
  // For example, session places that are Given, Given, Layout, Extrapolated and Given yield
  // Extrapolated. Entries with no places keep Given.
  Origin weakest = Origin::Given;
  for (std::size_t i = 0; i < PlaceCount(); ++i) {
    weakest = std::max(weakest, places[i].origin);
  }
  return weakest;
}

std::vector<Member> EstimatedMembers(const AddressTable& table) {
  std::vector<Member> members;
  for (const AddressTableEntry& entry : table.entries) {
    // Only carried-over distances count here. Addresses fixed by the shared layout are not listed,
    // and the members stay in the table's order.
    if (entry.WeakestOrigin() == Origin::Extrapolated) {
      members.push_back(entry.member);
    }
  }
  return members;
}

const AddressTableEntry* AddressTable::Find(Member member) const {
  // A linear scan that returns the first entry naming the member.
  const auto found = std::ranges::find(entries, member, &AddressTableEntry::member);
  return found == entries.end() ? nullptr : &*found;
}

const AddressTableRule* FindAddressTableRule(std::string_view title, std::string_view version) {
  for (const AddressTableRule& rule : AddressTableRules()) {
    // The version is checked first, so the titles of a rule with another version are never looked
    // at.
    if (!EqualIgnoringAsciiCase(rule.version, version)) {
      continue;
    }
    for (std::string_view accepted : rule.titles) {
      if (EqualIgnoringAsciiCase(accepted, title)) {
        // The first rule in AddressTableRules order wins, so an earlier rule shadows any later one
        // that accepts the same pair.
        return &rule;
      }
    }
  }
  return nullptr;
}

const AddressTable* FindAddressTable(std::string_view title, std::string_view version) {
  const AddressTableRule* rule = FindAddressTableRule(title, version);
  // An unmatched title or version gives null, not a default table.
  return rule == nullptr ? nullptr : rule->table;
}

const AddressTable* FindAddressTableForVersion(std::string_view version) {
  for (const AddressTableRule& rule : AddressTableRules()) {
    // The title is ignored here. If several rules share a version, this takes the first, which may
    // differ from the rule FindAddressTable picks for a title only a later rule accepts.
    if (EqualIgnoringAsciiCase(rule.version, version)) {
      return rule.table;
    }
  }
  return nullptr;
}

}  // namespace velmora
