// The four pick lists of the study header as the User Registration File
// keeps them, addressed by number: 0 "Section Name", 1 "Animal Species",
// 2 "Animal Strain", 3 "Administration Route". Each holds its entries in
// positions 0 .. count-1, in the order they were added.
#pragma once

#include <cstdint>

#include "platform/core/CString.h"
#include "data/UserRegistration.h"

namespace picklists {

inline constexpr int kLists = 4;
inline constexpr int kMaxEntries = CUserRegistration::kPickListSize;

struct PickList {
    std::int32_t& count;
    CString (&entries)[kMaxEntries];

    // The entries that count: the stored count read unsigned and never more
    // than the list holds, so a count from a damaged file reads as a full list.
    int Size() const;
};

// List `list` (0..3) of the registration block; any other number gives list 0.
PickList Of(CUserRegistration& registration, int list);

} // namespace picklists
