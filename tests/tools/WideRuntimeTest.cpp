/*
 * Tests the wide-character runtime helpers. GetFullPathNameW is checked against a table of names
 * resolved inside a temporary current directory, and then at the MAX_PATH boundary with sentinel
 * characters around the buffer. _wtol is checked for parsing and for saturation at the 32-bit
 * limits.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "tests/support/TestEnvironment.h"
#include "tools/common/WideRuntime.h"

TEST(WideRuntimeTest, FullPathIsFormedAgainstTheCurrentDirectory)
{
    testsupport::TempDataFolder dir;
    // The previous directory is put back at the end so later tests do not run inside the temporary
    // folder, from whose root every relative row's expected path is built.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Root());
    std::wstring cwd;
    ASSERT_TRUE(crt::ToWide(dir.Root(), cwd));

    struct Row {
        const wchar_t* name;
        std::wstring full; // empty: no full path
        const wchar_t* filePart;
    };
    const Row rows[] = {
        {L"pump.inf", cwd + L"/pump.inf", L"pump.inf"},
        {L"./a b//./pump.inf", cwd + L"/a b/pump.inf", L"pump.inf"},
        {L"../pump.inf", cwd + L"/../pump.inf", L"pump.inf"}, // ".." is left to the system
        {L"/drivers/pump.inf", L"/drivers/pump.inf", L"pump.inf"},
        {L"drivers/", cwd + L"/drivers/", nullptr},
        {L"/", L"/", nullptr},
        {L"", L"", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.name)));
        wchar_t buffer[MAX_PATH];
        // filePart starts at the buffer, not at null, so the rows expecting no file part prove
        // that the call itself writes null when the name ends in a separator.
        wchar_t* filePart = buffer;
        DWORD length = GetFullPathNameW(row.name, MAX_PATH, buffer, &filePart);
        // The length excludes the terminator; for the empty name both it and the expected size are
        // 0, and the row stops there.
        EXPECT_EQ(length, row.full.size());
        if (row.full.empty()) continue;
        EXPECT_EQ(std::wstring(buffer), row.full);
        EXPECT_EQ(filePart ? std::wstring(filePart) : L"-", row.filePart ? row.filePart : L"-");
    }
    std::filesystem::current_path(previous);
}

TEST(WideRuntimeTest, FullPathNeverOutgrowsItsBuffer)
{
    // 259 characters fit with the terminator; one more gives the needed
    // size and leaves the buffer alone.
    const std::wstring fits = L"/" + std::wstring(258, L'a');
    const std::wstring tooLong = fits + L"b";
    wchar_t buffer[MAX_PATH + 1];
    // This sentinel sits just past the MAX_PATH characters handed to the call and must survive
    // both calls, so neither call writes beyond the size it was given.
    buffer[MAX_PATH] = L'#';
    EXPECT_EQ(GetFullPathNameW(fits.c_str(), MAX_PATH, buffer, nullptr), 259u);
    EXPECT_EQ(std::wstring(buffer), fits);
    // Resetting the first character shows that the too-long call writes nothing: its 260
    // characters need 261 with the terminator, and that count is returned instead.
    buffer[0] = L'#';
    EXPECT_EQ(GetFullPathNameW(tooLong.c_str(), MAX_PATH, buffer, nullptr), 261u);
    EXPECT_EQ(buffer[0], L'#');
    EXPECT_EQ(buffer[MAX_PATH], L'#');
}

TEST(WideRuntimeTest, DecimalValuesAreThirtyTwoBitAndSaturate)
{
    // Leading blanks and a sign are skipped, and parsing stops at the first non-digit, so " \t+7x"
    // gives 7; text with no digits gives 0. Values out of range clamp to the 32-bit limits:
    // 2147483648 is one above INT32_MAX and yields INT32_MAX.
    const std::pair<const wchar_t*, int32_t> rows[] = {
        {L"12", 12},
        {L" \t+7x", 7},
        {L"-1", -1},
        {L"abc", 0},
        {L"", 0},
        {L"2147483648", INT32_MAX},
        {L"-2147483648", INT32_MIN},
        {L"-99999999999999999999", INT32_MIN},
    };
    for (const auto& [text, value] : rows)
        EXPECT_EQ(crt::_wtol(text), value) << testing::PrintToString(std::wstring(text));
}
