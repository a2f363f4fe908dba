/*
 * Holds the Animals page's rules as pure functions on plain values, keeping no state of their own.
 */
#include "setup/AnimalRules.h"

namespace animals {

namespace {

// A full reservoir, 0.01 ul.
constexpr std::int64_t kFullReservoir = 90000;

} // namespace

const char* SetupStateText(std::int32_t state)
{
    switch (state) {
    case 7:
        return "Download";
    case 3:
        return "Recognized";
    case 1:
        return "Mode Set";
    default:
        return "Initial";
    }
}

const char* PaintedSetupStateText(std::int32_t state)
{
    return state == 5 ? "Mode Set" : SetupStateText(state);
}

int SetupStateColour(std::int32_t state)
{
    switch (state) {
    case 7:
        return 4;
    case 3:
        return 2;
    case 1:
        return 1;
    default:
        return 0;
    }
}

bool SetupStateLocked(std::int32_t state)
{
    // After the cast -1 becomes 4294967295, so negative states count as locked as well.
    return static_cast<std::uint32_t>(state) > 3;
}

std::uint32_t ClampedWeight(std::uint32_t weight, std::uint32_t maxWeight, std::uint32_t minWeight)
{
    if (weight > maxWeight) weight = maxWeight;
    if (weight < minWeight) weight = minWeight;
    return weight;
}

bool ReservoirAlarmed(std::int32_t alarmSetting, std::int32_t remaining)
{
    // Multiplying by 100 brings the setting to hundredths of ul: a setting of 50 alarms when 4999
    // or less remains. A negative remaining volume becomes a large unsigned number and never
    // alarms.
    return static_cast<std::uint32_t>(alarmSetting) * 100u > static_cast<std::uint32_t>(remaining);
}

std::uint32_t RefillingVolume(std::int32_t remaining)
{
    // Worked in 64 bits before the floor at 0: 12345 remaining needs 77655 (776.55 ul), and
    // anything from 90000 up gives 0.
    const std::int64_t volume = kFullReservoir - remaining;
    return volume > 0 ? static_cast<std::uint32_t>(volume) : 0u;
}

} // namespace animals
