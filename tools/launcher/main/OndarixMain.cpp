// Ondarix, the setup launcher of the distribution medium.
#include "LauncherResources.h"
#include "SetupLauncherApp.h"

int main(int argc, char** argv)
{
    SetStringTable(ondarix::FindString);
    CSetupLauncherApp app;
    return AfxWinMain(app, argc, argv);
}
