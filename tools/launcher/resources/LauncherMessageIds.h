// The setup launcher's strings by name: the numbers of the entries of its
// string table (tools/launcher/resources/LauncherResources.cpp).
#pragma once

namespace ondarix::msg {

inline constexpr unsigned kAboutMenuItem = 101;       // "&About Ondarix..."
inline constexpr unsigned kCannotExecute = 102;       // "Can't execute the install program."
inline constexpr unsigned kDriverInstalled = 103;     // "Driver's installation succeeded."
inline constexpr unsigned kCannotOpen = 104;          // "A File cannot be opened."
inline constexpr unsigned kAdministratorNeeded = 105; // "An administrator right is needed to install."

} // namespace ondarix::msg
