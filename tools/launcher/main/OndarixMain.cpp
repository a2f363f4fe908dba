// Ondarix, the setup launcher of the distribution medium.
#include "tools/launcher/resources/LauncherResources.h"
#include "tools/launcher/SetupLauncherApp.h"

int main(int argc, char** argv)
{
    SetStringTable(ondarix::FindString);
    CSetupLauncherApp app;
    return AfxWinMain(app, argc, argv);
}
