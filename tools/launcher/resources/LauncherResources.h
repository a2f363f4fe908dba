// The setup launcher's resources: its dialog templates and string table.
// Its pictures (bitmap 131, icon 128) are compiled in from resources/bitmaps
// and resources/icons.
#pragma once

#include "platform/gui/DialogTemplate.h"

namespace ondarix {

extern const DialogTemplate kDialog102; // "Nuvolex Vevevezava System Setup"
extern const DialogTemplate kDialog100; // "About Ondarix"

// The launcher's string table (installed with SetStringTable).
const char* FindString(unsigned id);

} // namespace ondarix
