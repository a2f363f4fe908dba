// Cavorel, the updater of an installed main program.
#include "tools/updater/UpdaterApp.h"
#include "tools/updater/resources/UpdaterResources.h"

int main(int argc, char** argv)
{
    SetStringTable(cavorel::FindString);
    CUpdaterApp app;
    return AfxWinMain(app, argc, argv);
}
