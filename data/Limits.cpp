// Limits from the fundamental parameters and the drive-code bytes.
#include "SystemData.h"

std::uint32_t CSystemData::LookupStep2To50(std::uint32_t index)
{
    static const std::uint32_t floors[] = {2, 5, 10, 20, 30, 40, 50};
    return index < sizeof(floors) / sizeof(floors[0]) ? floors[index] : 0;
}

void CSystemData::ComputeDriveDivider(std::uint32_t a, std::uint32_t& divider, std::uint32_t& codeNumber)
{
    std::uint32_t base, offset;
    if (a < 12) {
        base = 128;
        offset = 2;
    } else if (a < 75) {
        base = 1024;
        offset = 3;
    } else {
        base = 8192;
        offset = 4;
    }
    // Worked in 64 bits: a + offset cannot wrap to 0 for any 32-bit code.
    std::uint64_t next = static_cast<std::uint64_t>(a) + offset;
    divider = static_cast<std::uint32_t>(base / next);
    // Far beyond the drive codes in use both quotients are 0: the divider
    // stays 0 rather than wrapping below it.
    if (divider > 0 && divider == base / (next - 1)) --divider;
    codeNumber = a + 1;
}
