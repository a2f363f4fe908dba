// Templates of the communication dialogs: "Communication Error" and the USB
// cable caution.
#pragma once

#include "platform/gui/DialogTemplate.h"
#include "platform/core/Messages.h" // IDOK, IDCANCEL

namespace resources {

extern const DialogTemplate kDialog186; // "Communication Error"
extern const DialogTemplate kDialog192; // USB cable caution

} // namespace resources
