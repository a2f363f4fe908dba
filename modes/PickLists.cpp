/*
 * Gives each of the four study-header pick lists as references to the registration block's own
 * count and entries, so changes through a returned list change the block.
 */
#include "modes/PickLists.h"

#include <algorithm>

namespace picklists {

int PickList::Size() const
{
    return static_cast<int>(std::min(static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(kMaxEntries)));
}

PickList Of(CUserRegistration& r, int list)
{
    switch (list) {
    case 1:
        return {r.m_nAnimalSpeciesCount, r.m_strAnimalSpecies};
    case 2:
        return {r.m_nAnimalStrainCount, r.m_strAnimalStrain};
    case 3:
        return {r.m_nAdministrationRouteCount, r.m_strAdministrationRoute};
    // Every number outside 1..3, negatives included, falls to the Section Name list.
    default:
        return {r.m_nSectionNameCount, r.m_strSectionName};
    }
}

} // namespace picklists
