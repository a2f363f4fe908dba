// The updater's resources: its dialog templates and string table. Its icon
// 128 is compiled in from resources/icons.
#pragma once

#include "platform/gui/DialogTemplate.h"

namespace cavorel {

extern const DialogTemplate kDialog102; // "Nuvolex Vevevezava System Update"
extern const DialogTemplate kDialog100; // "About Cavorel"

// The updater's string table (installed with SetStringTable).
const char* FindString(unsigned id);

} // namespace cavorel
