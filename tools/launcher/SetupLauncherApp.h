// The setup launcher's application: its one window runs modally and the
// program ends with it.
#pragma once

#include "platform/gui/App.h"

class CSetupLauncherApp : public CWinApp {
public:
    BOOL InitInstance() override;
};
