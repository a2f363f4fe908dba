// The groups of this process's access token, by security identifier.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The built-in groups the platform reports.
inline constexpr const char* kAdministratorsSid = "S-1-5-32-544";
inline constexpr const char* kUsersSid = "S-1-5-32-545";

namespace pf {

// The security identifiers of the process's groups; false when they cannot
// be read. Every process is in Users; it is in Administrators when its
// effective user is root or it is a member of the group "sudo", "wheel" or
// "admin" (the groups that may act as root on Linux systems).
bool ProcessTokenGroups(std::vector<std::string>& sids);

} // namespace pf

namespace security_seam {

// Makes ProcessTokenGroups report `sids` (std::nullopt returns to the real groups).
void SetTokenGroupsForTest(std::optional<std::vector<std::string>> sids);

} // namespace security_seam
