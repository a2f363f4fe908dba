// Drovane: preinstalls, installs, uninstalls or locates a driver package
// from the command line and prints what happened on standard output.
//
//   Drovane /p|/i|/u|/g <inf-filename> [flag values...]
//
// Exit code 0: the command line was not usable (usage shown, an argument
// that is not valid text, a flag of value 0, an empty INF name or one that
// gives no full path within MAX_PATH);
// exit code 1: an operation was attempted, whatever its result, or the
// option letter was none of p, i, u and g.
#include <cwchar>
#include <cwctype>
#include <string>

#include "tools/common/DriverInstall.h"
#include "tools/common/WideRuntime.h"

namespace {

struct FlagName {
    const wchar_t* name;
    DWORD value;
};

constexpr FlagName kFlagNames[] = {
    {L"DRIVER_PACKAGE_REPAIR", DRIVER_PACKAGE_REPAIR},
    {L"DRIVER_PACKAGE_SILENT", DRIVER_PACKAGE_SILENT},
    {L"DRIVER_PACKAGE_FORCE", DRIVER_PACKAGE_FORCE},
    {L"DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT", DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT},
    {L"DRIVER_PACKAGE_LEGACY", DRIVER_PACKAGE_LEGACY},
    {L"DRIVER_PACKAGE_DELETE_FILES", DRIVER_PACKAGE_DELETE_FILES},
};

void PrintUsage()
{
    std::wprintf(L"USAGE: test /p /i /u /g <inf-filename> [Flag(s)]\n");
    std::wprintf(L"\nOptions:\n");
    std::wprintf(L"/p : preinstall driver package.\n");
    std::wprintf(L"/i : install driver package.\n");
    std::wprintf(L"/u : uninstall driver package.\n");
    std::wprintf(L"/g : get driver package path.\n");
    std::wprintf(L"\n<inf-filename> : has to be in the current directory.\n");
    std::wprintf(L"\nFlags:\n");
    for (const FlagName& flag : kFlagNames) {
        std::wstring label = std::wstring(flag.name) + L":";
        std::wprintf(L"%-39ls0x%08X (%2u)\n", label.c_str(), flag.value, flag.value);
    }
}

void LogCallback(DifxLogEvent eventType, DWORD error, const wchar_t* eventDescription, void* context)
{
    if (error == 0)
        std::wprintf(L"LOG Event: %u, %ls\n", static_cast<unsigned>(eventType), eventDescription);
    else
        std::wprintf(L"LOG Event: %u, Error = %u, %ls\n", static_cast<unsigned>(eventType), error, eventDescription);
}

void PrintError(DWORD result)
{
    std::wprintf(L"ERROR: failed with error code 0x%X\n", result);
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc < 3) {
        PrintUsage();
        return 0;
    }

    // The letter after the first character; none (printed as nothing) when
    // the option is shorter.
    const wchar_t option = std::wcslen(argv[1]) >= 2 ? static_cast<wchar_t>(std::towlower(argv[1][1])) : L'\0';
    const wchar_t optionText[2] = {option, L'\0'};
    DWORD flags = 0;
    for (int i = 3; i < argc; ++i) {
        int32_t value = crt::_wtol(argv[i]);
        if (value == 0) {
            std::wprintf(L"An invalid flag was specified.");
            return 0;
        }
        flags |= static_cast<DWORD>(value);
    }

    if (argv[2][0] == L'\0') {
        std::wprintf(L"ERROR: the INF file name is empty.\n");
        return 0;
    }
    wchar_t fullPath[MAX_PATH];
    DWORD length = GetFullPathNameW(argv[2], MAX_PATH, fullPath, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        std::wprintf(L"ERROR: the INF file name gives no full path of at most %u characters.\n", MAX_PATH - 1);
        return 0;
    }

    std::wprintf(L"INFO: Option \"/%ls\"\n", optionText);
    std::wprintf(L"INFO: Input file \"%ls\"\n", fullPath);
    std::wprintf(L"INFO: Flags 0x%X (%u)\n\n", flags, flags);

    DIFXAPISetLogCallbackW(LogCallback, nullptr);
    BOOL reboot = 0;
    DWORD result = 0;
    switch (option) {
    case L'p':
        std::wprintf(L"TEST: preinstalling driver package.\n");
        result = DriverPackagePreinstallW(fullPath, flags);
        if (result == winerror::ERROR_SUCCESS)
            std::wprintf(L"INFO: preinstalled package.\n");
        else if (result == winerror::ERROR_ALREADY_EXISTS)
            std::wprintf(L"INFO: package was already in store.\n");
        else
            PrintError(result);
        break;
    case L'i':
        std::wprintf(L"TEST: installing driver package.\n");
        result = DriverPackageInstallW(fullPath, flags, nullptr, &reboot);
        if (result == winerror::ERROR_SUCCESS)
            std::wprintf(L"SUCCESS: installed package %ls.\n", fullPath);
        else if (result == winerror::ERROR_NO_MORE_ITEMS)
            std::wprintf(L"INFO: All devices found already have a better driver than what is contained in the "
                         L"specified inf file. To force an install, use the ForceIfNotBetter flag.\n");
        else if (result == winerror::ERROR_NO_SUCH_DEVINST)
            std::wprintf(L"INFO: There aren't any live devnodes with the DeviceId contained in the INF.\n");
        else
            PrintError(result);
        if (reboot) std::wprintf(L"INFO: Machine will have to be rebooted to complete install.");
        break;
    case L'u':
        std::wprintf(L"TEST: uninstalling driver package.\n");
        result = DriverPackageUninstallW(fullPath, flags, nullptr, &reboot);
        if (result == winerror::ERROR_SUCCESS)
            std::wprintf(L"SUCCESS: uninstalled driver package %ls.\n", fullPath);
        else
            PrintError(result);
        if (reboot) std::wprintf(L"INFO: Machine will have to be rebooted to complete uninstall.");
        break;
    case L'g': {
        std::wprintf(L"TEST: getting driver package path.\n");
        wchar_t storedPath[MAX_PATH];
        DWORD size = MAX_PATH;
        result = DriverPackageGetPathW(fullPath, storedPath, &size);
        if (result == winerror::ERROR_SUCCESS)
            std::wprintf(L"INFO: INF path is %ls\n", storedPath);
        else
            PrintError(result);
        break;
    }
    default:
        std::wprintf(L"ERROR: invalid command line option /%ls.\n", optionText);
        break;
    }
    DIFXAPISetLogCallbackW(nullptr, nullptr);
    return 1;
}

int main(int argc, char** argv)
{
    // The first line of every run, also of one that stops at an argument
    // that is not valid text before wmain is reached.
    crt::SelectLocale();
    std::wprintf(L"DIFxAPI Sample Program\n");
    return crt::StartWideMain(argc, argv, wmain);
}
