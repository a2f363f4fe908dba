// The main program: the application object runs start-up and, when the main
// window came up, the message loop. A start-up that failed ends with code 1;
// one the user ended, or a second start while the program runs, with 0.
#include "app/NuvolexApp.h"

int main(int argc, char** argv)
{
    CNUVOLEXApp app;
    const int code = AfxWinMain(app, argc, argv);
    return code != 0 ? code : app.StartupExitCode();
}
