/*
 * Parses text as atoi does, but in unsigned 32-bit arithmetic throughout.
 */
#include "NumberText.h"

namespace numbertext {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::uint32_t AtoiBits(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    // Negation in unsigned arithmetic, so "-5" gives 4294967291, which reads as -5 as int32_t.
    return negative ? 0u - value : value;
}

}  // namespace numbertext
