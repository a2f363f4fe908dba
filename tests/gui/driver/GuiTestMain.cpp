// The main of GUI test programs: one application object, offscreen on a
// fixed screen, with the driver answering modals.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>

#include "tests/gui/driver/GuiDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

QtMessageHandler g_standardHandler = nullptr;

// The offscreen platform reports what it cannot do (raise, size hints); that is no news in tests.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (g_standardHandler)
        g_standardHandler(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv)
{
    g_standardHandler = qInstallMessageHandler(QuietMessages);
    // A fixed 800 x 600 screen at 96 dpi without frame margins, whatever the
    // caller set; NUVOLEX_TEST_PLATFORM names another platform to look at the
    // windows on a real display (tests that rely on the fixed screen then fail).
    const QByteArray platform = qgetenv("NUVOLEX_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM",
            platform.isEmpty() ? QByteArray("offscreen:configfile=") + NUVOLEX_OFFSCREEN_CONFIG : platform);
    // Private folders for the profile, the desktop entry and the runtime
    // lock files of this run (and of the programs the tests start).
    char folder[] = "/tmp/nuvolex-gui-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (std::string(folder) + "/share").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    testsupport::InstallTestEnvironment();
    pf::test::InstallDriver();
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
