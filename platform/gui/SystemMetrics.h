// Sizes of the screen that windows place themselves by.
#pragma once

#include "WinTypes.h"

enum : int { SM_CXSCREEN = 0, SM_CYSCREEN = 1 };

// The primary screen's width or height in pixels; 0 for an unknown index.
int GetSystemMetrics(int index);
