/*
 * Reports the process's groups as security identifiers. A list set for tests replaces the real
 * groups. Otherwise Users is always reported, plus Administrators when the effective user is root
 * or any supplementary or effective group is named sudo, wheel or admin.
 */
#include "tools/common/Security.h"

#include <grp.h>
#include <unistd.h>

namespace {

std::optional<std::vector<std::string>> g_testGroups;

bool MayActAsRoot()
{
    if (::geteuid() == 0) return true;
    const int count = ::getgroups(0, nullptr);
    if (count < 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(count) + 1);
    const int n = ::getgroups(count, groups.data());
    if (n < 0) return false;
    groups.resize(static_cast<size_t>(n));
    // getgroups need not include the effective group, so it is added before the names are
    // compared.
    groups.push_back(::getegid());
    for (const char* name : {"sudo", "wheel", "admin"}) {
        const struct group* entry = ::getgrnam(name);
        if (!entry) continue;
        for (gid_t gid : groups) {
            if (gid == entry->gr_gid) return true;
        }
    }
    return false;
}

} // namespace

namespace pf {

bool ProcessTokenGroups(std::vector<std::string>& sids)
{
    if (g_testGroups) {
        sids = *g_testGroups;
        return true;
    }
    sids = {kUsersSid};
    if (MayActAsRoot()) sids.push_back(kAdministratorsSid);
    return true;
}

} // namespace pf

namespace security_seam {

void SetTokenGroupsForTest(std::optional<std::vector<std::string>> sids)
{
    g_testGroups = std::move(sids);
}

} // namespace security_seam
