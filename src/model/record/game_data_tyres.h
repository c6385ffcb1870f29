/*
 * Pointer-to-member tables that name, for each wheel, its eight double members in TGameData. Code
 * that reads or applies a tyre can take one wheel's TyreFields instead of spelling out the member
 * names four times. The exchange code passes these to its ReadTyre and ApplyTyre helpers, which
 * dereference each pointer against one record.
 */
#pragma once

#include "record/game_data.h"

namespace velmora {

// Where one tyre's values lie in the record.
struct TyreFields {
  // Each member points at a double of TGameData rather than holding an offset; d.*exterieure
  // reaches that member of a given record d.
  double TGameData::*exterieure;
  double TGameData::*milieu;
  double TGameData::*interieure;
  double TGameData::*pression;
  double TGameData::*disque;
  double TGameData::*usure;
  double TGameData::*rayon;
  double TGameData::*vitesse;
};

// inline constexpr, so every file that includes this header shares one definition, usable at
// compile time.
inline constexpr TyreFields kAvantGauche{
    &TGameData::PneuAvantGaucheTempExterieure, &TGameData::PneuAvantGaucheTempMilieu,
    &TGameData::PneuAvantGaucheTempInterieure, &TGameData::PneuAvantGauchePression,
    &TGameData::PneuAvantGaucheDisqueFrein,    &TGameData::PneuAvantGaucheUsure,
    &TGameData::PneuAvantGaucheRayon,          &TGameData::PneuAvantGaucheVitesse};
inline constexpr TyreFields kAvantDroit{
    &TGameData::PneuAvantDroitTempExterieure, &TGameData::PneuAvantDroitTempMilieu,
    &TGameData::PneuAvantDroitTempInterieure, &TGameData::PneuAvantDroitPression,
    &TGameData::PneuAvantDroitDisqueFrein,    &TGameData::PneuAvantDroitUsure,
    &TGameData::PneuAvantDroitRayon,          &TGameData::PneuAvantDroitVitesse};
inline constexpr TyreFields kArriereGauche{
    &TGameData::PneuArriereGaucheTempExterieure, &TGameData::PneuArriereGaucheTempMilieu,
    &TGameData::PneuArriereGaucheTempInterieure, &TGameData::PneuArriereGauchePression,
    &TGameData::PneuArriereGaucheDisqueFrein,    &TGameData::PneuArriereGaucheUsure,
    &TGameData::PneuArriereGaucheRayon,          &TGameData::PneuArriereGaucheVitesse};
inline constexpr TyreFields kArriereDroit{
    &TGameData::PneuArriereDroitTempExterieure, &TGameData::PneuArriereDroitTempMilieu,
    &TGameData::PneuArriereDroitTempInterieure, &TGameData::PneuArriereDroitPression,
    &TGameData::PneuArriereDroitDisqueFrein,    &TGameData::PneuArriereDroitUsure,
    &TGameData::PneuArriereDroitRayon,          &TGameData::PneuArriereDroitVitesse};

}  // namespace velmora
