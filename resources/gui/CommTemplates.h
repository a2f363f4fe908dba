// Templates of the communication dialogs: "Communication Error" and the USB
// cable caution.
#pragma once

#include "DialogTemplate.h"
#include "Messages.h" // IDOK, IDCANCEL

namespace resources {

extern const DialogTemplate kDialog186; // "Communication Error"
extern const DialogTemplate kDialog192; // USB cable caution

} // namespace resources
