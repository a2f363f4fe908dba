// The updater's strings by name: the numbers of the entries of its string
// table (tools/updater/resources/UpdaterResources.cpp).
#pragma once

namespace cavorel::msg {

inline constexpr unsigned kAboutMenuItem = 101;   // "&About Cavorel..."
inline constexpr unsigned kCopyFailed = 105;      // "A file couldn't be copied."
inline constexpr unsigned kUpdateSucceeded = 106; // "An update succeeded."

} // namespace cavorel::msg
