// The main program's menu bar and accelerator table (resource 128).
#pragma once

#include "platform/gui/Menu.h"

namespace resources {

extern const MenuTemplate kMenu128;
extern const AcceleratorTemplate kAccelerators128;

} // namespace resources
