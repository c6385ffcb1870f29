#include "game/select_address_table.h"

#include <variant>

#include "game/game.h"
#include "game/game_member.h"

namespace velmora {
namespace {

void Apply(std::monostate, const AddressTableEntry&) {}

void Apply(std::uint32_t* record_length, const AddressTableEntry& entry) {
  *record_length = entry.record_length;
}

void Apply(TMoyenneFuel* average, const AddressTableEntry&) {
  average->Affectation(true);
}

void Apply(TUsureMoteurValue* wear, const AddressTableEntry& entry) {
  wear->Affectation(entry.Address(), kEngineWearReferenceDelta, true);
}

void Apply(TTemps* timing, const AddressTableEntry& entry) {
  const auto& d = kLapTimingDeltas;
  timing->Affectation(entry.Address(), d[0], d[1], d[2], d[3], d[4], true);
}

void Apply(TSessionGTR* session, const AddressTableEntry& entry) {
  const auto& p = entry.places;
  session->Affectation(p[0].address, p[1].address, p[2].address, p[3].address, p[4].address, true);
}

// Plain and per-driver values alike: a per-driver value takes the address as its base address.
template <typename Value>
void Apply(Value* value, const AddressTableEntry& entry) {
  value->Affectation(entry.Address(), true);
}

// Switching a member off takes the same call that switches it on, so that its value is cleared alike.
void Deactivate(std::monostate) {}
void Deactivate(std::uint32_t*) {}
void Deactivate(TMoyenneFuel* average) {
  average->Affectation(false);
}
void Deactivate(TUsureMoteurValue* wear) {
  wear->Affectation(0, kEngineWearReferenceDelta, false);
}
void Deactivate(TTemps* timing) {
  const auto& d = kLapTimingDeltas;
  timing->Affectation(0, d[0], d[1], d[2], d[3], d[4], false);
}
void Deactivate(TSessionGTR* session) {
  session->Affectation(0, 0, 0, 0, 0, false);
}
template <typename Value>
void Deactivate(Value* value) {
  value->Affectation(0, false);
}

}  // namespace

void DeactivateAddressTable(TGame& game) {
  for (std::size_t index = 1; index < kMemberCount; ++index) {
    std::visit([](auto target) { Deactivate(target); }, MemberOf(game, static_cast<Member>(index)));
  }
}

void ApplyAddressTable(const AddressTable& table, TGame& game) {
  for (const AddressTableEntry& entry : table.entries) {
    std::visit([&](auto target) { Apply(target, entry); }, MemberOf(game, entry.member));
  }
}

bool SelectAddressTable(std::string_view title, std::string_view version, TGame& game) {
  const AddressTable* table = FindAddressTable(title, version);
  if (table == nullptr) {
    // An earlier table's addresses mean nothing in this executable: read there, they would show another
    // program's memory as live values.
    DeactivateAddressTable(game);
    return false;
  }
  ApplyAddressTable(*table, game);
  return true;
}

}  // namespace velmora
