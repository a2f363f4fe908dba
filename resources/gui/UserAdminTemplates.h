// Templates of the login and user-administration dialogs.
#pragma once

#include "platform/gui/DialogTemplate.h"
#include "platform/core/Messages.h" // IDOK, IDCANCEL

namespace resources {

extern const DialogTemplate kDialog158; // "Password" (login)
extern const DialogTemplate kDialog130; // "User Registration"
extern const DialogTemplate kDialog133; // "Operator Registration"
extern const DialogTemplate kDialog132; // "Registration Information"

} // namespace resources
