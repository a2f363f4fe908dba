// The rules of the Animals page on plain values: how an animal's set-up
// state is shown, how a typed weight is held to the study's range, when a
// reservoir is below its alarm setting and how much refills it.
//
// Units: weights in grams, volumes in hundredths of ul, alarm settings in ul.
#pragma once

#include <cstdint>

namespace animals {

// The status text of a set-up state as the page's filler shows it: 7
// "Download", 3 "Recognized", 1 "Mode Set", any other "Initial".
const char* SetupStateText(std::int32_t state);
// The painted form: 1 and 5 "Mode Set", otherwise as the filler.
const char* PaintedSetupStateText(std::int32_t state);
// The colour code of the state cell: 4 "Download", 2 "Recognized", 1 "Mode Set", 0 otherwise.
int SetupStateColour(std::int32_t state);
// A downloaded animal's row is locked (state above 3).
bool SetupStateLocked(std::int32_t state);

// A weight brought to the maximum when above it, then to the minimum when
// below it (compared unsigned, so a missing maximum does not lower it).
std::uint32_t ClampedWeight(std::uint32_t weight, std::uint32_t maxWeight, std::uint32_t minWeight);

// The alarm setting (ul) is above the remaining volume (0.01 ul), compared unsigned.
bool ReservoirAlarmed(std::int32_t alarmSetting, std::int32_t remaining);

// What fills the reservoir up to 900.00 ul from the remaining volume, never below 0.
std::uint32_t RefillingVolume(std::int32_t remaining);

} // namespace animals
