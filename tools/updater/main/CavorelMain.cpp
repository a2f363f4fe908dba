// Cavorel, the updater of an installed main program.
#include "UpdaterApp.h"
#include "UpdaterResources.h"

int main(int argc, char** argv)
{
    SetStringTable(cavorel::FindString);
    CUpdaterApp app;
    return AfxWinMain(app, argc, argv);
}
