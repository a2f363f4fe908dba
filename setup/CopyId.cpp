/*
 * Builds the ID for a copied row by counting up the source ID's trailing digits by an offset,
 * using digit-string addition so that any length works, or by appending a copy number when there
 * are no trailing digits.
 */
#include "setup/CopyId.h"

#include <algorithm>

namespace copyid {

namespace {

// The sum of two decimal numbers written as digit strings without leading
// zeros ("0" for nought).
std::string AddDecimal(std::string_view a, std::string_view b)
{
    // Digits are added from the right with a carry, and the loop runs once more for a final carry,
    // so "99" + "1" gives "001", reversed to "100"; two empty inputs give "0".
    std::string sum;
    int carry = 0;
    auto ia = a.rbegin();
    auto ib = b.rbegin();
    while (ia != a.rend() || ib != b.rend() || carry) {
        int digit = carry;
        if (ia != a.rend()) digit += *ia++ - '0';
        if (ib != b.rend()) digit += *ib++ - '0';
        sum.push_back(static_cast<char>('0' + digit % 10));
        carry = digit / 10;
    }
    if (sum.empty()) sum.push_back('0');
    std::reverse(sum.begin(), sum.end());
    return sum;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::string MakeCopyId(std::string_view id, int offset, int copyNumber, bool& ok)
{
    std::size_t stem = id.size();
    while (stem > 0 && IsDigit(id[stem - 1]))
        --stem;
    std::string result(id.substr(0, stem));
    if (stem < id.size()) {
        std::string_view digits = id.substr(stem);
        const std::size_t firstNonZero = digits.find_first_not_of('0');
        // An all-zero run becomes empty, which AddDecimal treats as nought: "A007" with offset 3
        // gives "A" + "7" + "3" = "A10".
        digits = firstNonZero == std::string_view::npos ? std::string_view() : digits.substr(firstNonZero);
        result += AddDecimal(digits, std::to_string(std::max(offset, 0)));
    } else {
        result += std::to_string(std::max(copyNumber, 0));
    }
    // The result is returned even when too long; only ok reports it.
    ok = result.size() <= kMaxIdLength;
    return result;
}

} // namespace copyid
