/*
 * Maps each Member enumerator to the model object it names and describes in text where the
 * attached address table put it. MemberOf returns a variant holding a pointer into the given game,
 * or std::monostate for None. DescribeAssignment visits it and lets overload resolution pick a
 * Describe: dedicated ones for the record length, the fuel average, engine wear, timing and the
 * session, and a template for every other value that prints its base address or its own address.
 */
#include "game/game_member.h"

#include <cstdio>
#include <type_traits>

namespace velmora {

// Each pointer points into `game`, so it stays usable only as long as that game does.
GameMember MemberOf(TGame& game, Member member) {
  using enum Member;
  switch (member) {
    case None:
      return std::monostate{};
    case FInCokpit:
      return &game.FInCokpit;
    case FContact:
      return &game.FContact;
    case FPneuAvantGauche_FVitesse:
      return &game.FPneuAvantGauche.FVitesse;
    case FPneuAvantGauche_FRayon:
      return &game.FPneuAvantGauche.FRayon;
    case FPneuAvantGauche_FTempExterieure:
      return &game.FPneuAvantGauche.FTempExterieure;
    case FPneuAvantGauche_FTempMilieu:
      return &game.FPneuAvantGauche.FTempMilieu;
    case FPneuAvantGauche_FTempInterieure:
      return &game.FPneuAvantGauche.FTempInterieure;
    case FPneuAvantGauche_FPression:
      return &game.FPneuAvantGauche.FPression;
    case FPneuAvantGauche_FDisqueFrein:
      return &game.FPneuAvantGauche.FDisqueFrein;
    case FPneuAvantGauche_FUsure:
      return &game.FPneuAvantGauche.FUsure;
    case FPneuAvantDroit_FVitesse:
      return &game.FPneuAvantDroit.FVitesse;
    case FPneuAvantDroit_FRayon:
      return &game.FPneuAvantDroit.FRayon;
    case FPneuAvantDroit_FTempExterieure:
      return &game.FPneuAvantDroit.FTempExterieure;
    case FPneuAvantDroit_FTempMilieu:
      return &game.FPneuAvantDroit.FTempMilieu;
    case FPneuAvantDroit_FTempInterieure:
      return &game.FPneuAvantDroit.FTempInterieure;
    case FPneuAvantDroit_FPression:
      return &game.FPneuAvantDroit.FPression;
    case FPneuAvantDroit_FDisqueFrein:
      return &game.FPneuAvantDroit.FDisqueFrein;
    case FPneuAvantDroit_FUsure:
      return &game.FPneuAvantDroit.FUsure;
    case FPneuArriereGauche_FVitesse:
      return &game.FPneuArriereGauche.FVitesse;
    case FPneuArriereGauche_FRayon:
      return &game.FPneuArriereGauche.FRayon;
    case FPneuArriereGauche_FTempExterieure:
      return &game.FPneuArriereGauche.FTempExterieure;
    case FPneuArriereGauche_FTempMilieu:
      return &game.FPneuArriereGauche.FTempMilieu;
    case FPneuArriereGauche_FTempInterieure:
      return &game.FPneuArriereGauche.FTempInterieure;
    case FPneuArriereGauche_FPression:
      return &game.FPneuArriereGauche.FPression;
    case FPneuArriereGauche_FDisqueFrein:
      return &game.FPneuArriereGauche.FDisqueFrein;
    case FPneuArriereGauche_FUsure:
      return &game.FPneuArriereGauche.FUsure;
    case FPneuArriereDroit_FVitesse:
      return &game.FPneuArriereDroit.FVitesse;
    case FPneuArriereDroit_FRayon:
      return &game.FPneuArriereDroit.FRayon;
    case FPneuArriereDroit_FTempExterieure:
      return &game.FPneuArriereDroit.FTempExterieure;
    case FPneuArriereDroit_FTempMilieu:
      return &game.FPneuArriereDroit.FTempMilieu;
    case FPneuArriereDroit_FTempInterieure:
      return &game.FPneuArriereDroit.FTempInterieure;
    case FPneuArriereDroit_FPression:
      return &game.FPneuArriereDroit.FPression;
    case FPneuArriereDroit_FDisqueFrein:
      return &game.FPneuArriereDroit.FDisqueFrein;
    case FPneuArriereDroit_FUsure:
      return &game.FPneuArriereDroit.FUsure;
    case FABS:
      return &game.FABS;
    case FEau:
      return &game.FEau;
    case FEmbrayageLed:
      return &game.FEmbrayageLed;
    case FHuille:
      return &game.FHuille;
    case FStabilite:
      return &game.FStabilite;
    case FTraction:
      return &game.FTraction;
    case FFuel:
      return &game.FFuel;
    case FRapportVitesse:
      return &game.FRapportVitesse;
    case FAcceleration:
      return &game.FAcceleration;
    case FFreinage:
      return &game.FFreinage;
    case FEmbrayage:
      return &game.FEmbrayage;
    case FNombreJoueur:
      return &game.FNombreJoueur;
    case FTemperatureAir:
      return &game.FTemperatureAir;
    case FTemperaturePiste:
      return &game.FTemperaturePiste;
    case FLongueurCircuit:
      return &game.FLongueurCircuit;
    case FSlotJoueur:
      return &game.FSlotJoueur;
    // The record length is a plain integer field, so the variant holds a std::uint32_t pointer
    // here.
    case FRecLongueur:
      return &game.FRecLongueur;
    case FPhares:
      return &game.FPhares;
    case FLimiteur:
      return &game.FLimiteur;
    case FInPIT:
      return &game.FInPIT;
    case FPitIn:
      return &game.FPitIn;
    case FNombreTour:
      return &game.FNombreTour;
    case FTemps:
      return &game.FTemps;
    case FMoyenneFuel:
      return &game.FMoyenneFuel;
    case FSecteur:
      return &game.FSecteur;
    case FMotorRPM:
      return &game.FMotorRPM;
    case FDistance:
      return &game.FDistance;
    case FVitesse:
      return &game.FVitesse;
    case FNomPilote:
      return &game.FNomPilote;
    case FPosition:
      return &game.FPosition;
    case FUsureMoteur:
      return &game.FUsureMoteur;
    case FHumidityRainfall:
      return &game.FHumidityRainfall;
    case FHumidityOnPath:
      return &game.FHumidityOnPath;
    case FHumidityOffPath:
      return &game.FHumidityOffPath;
    case FPrevisionMeteo:
      return &game.FPrevisionMeteo;
    case FSession:
      return &game.FSession;
    case FNomVoiture:
      return &game.FNomVoiture;
  }
  // Reached only for a value outside the listed enumerators, such as an integer cast to Member; it
  // then reads as None.
  return std::monostate{};
}

namespace {

// Upper-case hex with a 0x prefix: 4096 gives "0x1000"; the longest, "0xFFFFFFFF", needs 11 bytes
// with its terminator, within the 16.
std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

std::string Describe(const std::monostate&) {
  return {};
}

std::string Describe(const std::uint32_t& record_length) {
  return "length " + std::to_string(record_length);
}

// The fuel average is described by its FActive flag alone.
std::string Describe(const TMoyenneFuel& average) {
  return average.FActive ? "active" : "inactive";
}

// The reference is shown as its distance from the wear address: 0x2000 and 0x2008 give "address
// 0x2000 delta 8".
std::string Describe(const TUsureMoteurValue& wear) {
  return "address " + Hex(wear.FAddress) + " delta " +
         std::to_string(wear.FAddressUsureReference - wear.FAddress);
}

// The five deltas print in the order of the list below, so "base 0x1000 deltas 4 8 12 16 20"
// matches them by place.
std::string Describe(const TTemps& timing) {
  std::string text = "base " + Hex(timing.FBaseAddress) + " deltas";
  for (std::uint32_t delta :
       {timing.FDeltaAddressDernierTourSecteur1, timing.FDeltaAddressDernierTourSecteur2,
        timing.FDeltaAddressMeilleurTourFinal, timing.FDeltaAddressMeilleurTourSecteur1,
        timing.FDeltaAddressMeilleurTourSecteur2}) {
    text += " " + std::to_string(delta);
  }
  return text;
}

// The five session addresses follow "session" in the listed order, each in hex.
std::string Describe(const TSessionGTR& session) {
  std::string text = "session";
  for (std::uint32_t address :
       {session.FTypeSession.FAddress, session.FTimerSession.FAddress, session.FTempsSesion.FAddress,
        session.FTempsGreenFlag.FAddress, session.FNbDeToursSession.FAddress}) {
    text += " " + Hex(address);
  }
  return text;
}

// A per-driver value is known by its place in the record of slot 0, any other by its own address.
template <typename Value>
std::string Describe(const Value& value) {
  // Decided at compile time: a type without FBaseAddress takes the else branch, which needs
  // FAddress instead.
  if constexpr (requires { value.FBaseAddress; }) {
    return "base " + Hex(value.FBaseAddress);
  } else {
    return "address " + Hex(value.FAddress);
  }
}

}  // namespace

// Returns the member's name, a space, and its description; for None the description is empty, so
// the text ends in the space.
std::string DescribeAssignment(TGame& game, Member member) {
  const std::string description = std::visit(
      [](auto target) {
        // A monostate has nothing to dereference, so it goes to its own Describe; every other
        // alternative is a pointer and is dereferenced to pick the overload for its type.
        if constexpr (std::is_same_v<decltype(target), std::monostate>) {
          return Describe(target);
        } else {
          return Describe(*target);
        }
      },
      MemberOf(game, member));
  return std::string(MemberName(member)) + " " + description;
}

}  // namespace velmora
