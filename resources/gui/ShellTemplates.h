// Templates of the shell dialogs: splash, start hint, save prompt, About
// and Factory Setup.
#pragma once

#include "platform/gui/DialogTemplate.h"
#include "platform/core/Messages.h" // IDOK, IDCANCEL

namespace resources {

extern const DialogTemplate kDialog164; // splash
extern const DialogTemplate kDialog193; // start hint
extern const DialogTemplate kDialog188; // save prompt
extern const DialogTemplate kDialog100; // About
extern const DialogTemplate kDialog135; // "Factory Setup"

} // namespace resources
