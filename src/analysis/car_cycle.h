#pragma once

namespace velmora::analysis {

// What one read cycle of the driven car says about its lap. A live caller fills it from the record it
// just read or received; a recorded lap fills it from a row of the history file's samples.
struct CarCycle {
  // A clock that runs with the simulator's own time: the session clock (`TimerSession`) where it runs,
  // else the caller's steady clock. Lap times are differences of it, so its origin does not matter.
  double clock_s = 0.0;
  int lap_count = 0;            // laps completed, as the record's `NombreTour`
  double distance_m = 0.0;      // the record's `Distance`: metres since the session began, or this lap's
  double track_length_m = 0.0;  // the record's `LongueurCircuit`
  bool in_pit_lane = false;     // the record's `InPit`
  // The record's `Vitesse`; 0 when unknown. The clock and the distance come from separate reads, and a
  // cycle whose clock moved out of step with the distance it covered at this speed (a read that fell
  // between two of the simulator's updates) has its clock set where the speed puts it.
  double speed_m_s = 0.0;
  // The simulator's time of the last completed lap (the record's `TempsDernierTour`); 0 or less: none.
  double last_lap_s = 0.0;
};

// Metres past the line on the lap the car is on. The simulator counts `distance_m` from the start of the
// session, so what lies past the completed laps is this lap's (a tenth of a lap either way is allowed for
// a counter read a step before or after the distance). A distance that already is a lap's (a source that
// resets it at the line) is taken as it is, except in the last tenth of the second lap, where the two
// cannot be told apart. Held to 0 .. track length.
double LapDistance(const CarCycle& cycle);

}  // namespace velmora::analysis
