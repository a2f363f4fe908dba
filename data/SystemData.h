// CSystemData: the one record that holds everything the system keeps, and
// the value routines (dates, numbers, units, display texts, limits) that
// every screen, report, frame and export uses.
#pragma once

#include <cstdint>

#include "CString.h"

class CSystemData {
public:
    // ===================================================================
    // The record: members, construction, reset to defaults (SystemData.cpp)
    // ===================================================================





    // ===================================================================
    // Packed dates and durations (DateTime.cpp)
    // ===================================================================





    // ===================================================================
    // Number parsing and unit conversions (Units.cpp)
    // ===================================================================





    // ===================================================================
    // Display texts, pick-list lookups, pump IDs, status flags (DisplayTexts.cpp)
    // ===================================================================





    // ===================================================================
    // Limits from the fundamental parameters (Limits.cpp)
    // ===================================================================





};
