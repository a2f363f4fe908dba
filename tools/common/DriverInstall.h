// The driver-package library: keeps driver packages (INF files) in a driver
// store folder and installs them for the USB devices they name.
//
// The store is the folder $NUVOLEX_DRIVER_STORE, or, when that is unset or
// empty, "Nuvolexa/DriverStore" in the user's data home ($XDG_DATA_HOME,
// else ~/.local/share). A package is kept there as
// "<inf name>_<16 hex digits of a hash of its content>/<inf name>"; two INF
// files are the same package when name and content are the same. A package
// installed for devices also has the marker "<its folder name>.installed"
// beside its folder.
//
// The devices are the entries of /sys/bus/usb/devices (or of the folder
// $NUVOLEX_USB_DEVICES, laid out the same way) that have the files idVendor
// and idProduct. A device matches a package when a model of the INF (the
// sections its [Manufacturer] section names) has the hardware ID
// USB\VID_vvvv&PID_pppp with the device's numbers (further parts of the ID,
// such as &REV_ or &MI_, are not compared). The library does not rebind a
// device: a device takes a changed driver when it is next connected or the
// machine restarts, so an install or uninstall that concerns a present
// device sets the reboot indicator.
//
// Every call returns 0 on success or an error code (namespace winerror);
// each reports its outcome through the log callback as one event whose
// error is the result (event type success, warning for the results that
// describe the state of the store or the devices, error for the others).
//
// The calls are meant for one thread at a time.
#pragma once

#include <cstdint>

using DWORD = uint32_t;
using BOOL = int;

// Flags of the preinstall, install and uninstall calls.
constexpr DWORD DRIVER_PACKAGE_REPAIR = 0x00000001; // store or install again what is already there
constexpr DWORD DRIVER_PACKAGE_SILENT = 0x00000002; // no user interface (the library never has one)
constexpr DWORD DRIVER_PACKAGE_FORCE = 0x00000004;  // install even where the package is already installed
constexpr DWORD DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT = 0x00000008; // store nothing without a matching device
constexpr DWORD DRIVER_PACKAGE_LEGACY = 0x00000010;                 // accepted; no signature is checked
constexpr DWORD DRIVER_PACKAGE_DELETE_FILES = 0x00000020;           // accepted; the package has no other files

namespace winerror {
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 0x2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 0x3;
constexpr DWORD ERROR_ACCESS_DENIED = 0x5;
constexpr DWORD ERROR_INVALID_DATA = 0xD; // the file is no INF file: it has no [Version] signature
constexpr DWORD ERROR_WRITE_FAULT = 0x1D;
constexpr DWORD ERROR_READ_FAULT = 0x1E;
constexpr DWORD ERROR_INVALID_PARAMETER = 0x57;
constexpr DWORD ERROR_DISK_FULL = 0x70;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 0x7A;
constexpr DWORD ERROR_ALREADY_EXISTS = 0xB7; // the package is already in the store
constexpr DWORD ERROR_NO_MORE_ITEMS = 0x103; // every matching device already has the package
constexpr DWORD ERROR_INVALID_FLAGS = 0x3EC;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 0x459;
constexpr DWORD ERROR_NOT_FOUND = 0x490;            // the package is not in the store
constexpr DWORD ERROR_NO_SUCH_DEVINST = 0xE000020B; // no device present with a hardware ID of the INF
} // namespace winerror

// Event types of the log callback.
enum DifxLogEvent : DWORD {
    DIFX_LOG_SUCCESS = 0,
    DIFX_LOG_INFO = 1,
    DIFX_LOG_WARNING = 2,
    DIFX_LOG_ERROR = 3,
};

using DifxLogCallback = void (*)(DifxLogEvent eventType, DWORD error, const wchar_t* eventDescription,
                                 void* callbackContext);

// Sets the callback that receives the events of the following calls, with
// callbackContext passed through; a null callback ends the logging.
void DIFXAPISetLogCallbackW(DifxLogCallback logCallback, void* callbackContext);

// Copies the INF file into the store. ERROR_ALREADY_EXISTS when the same
// package is there already (without DRIVER_PACKAGE_REPAIR).
DWORD DriverPackagePreinstallW(const wchar_t* driverPackageInfPath, DWORD flags);

// Preinstalls the package and installs it for the present matching devices:
// ERROR_NO_SUCH_DEVINST when none is present (the package stays stored
// unless DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT is given);
// ERROR_NO_MORE_ITEMS when it is installed already (without
// DRIVER_PACKAGE_FORCE or DRIVER_PACKAGE_REPAIR). installerInfo is not
// recorded: callers pass nullptr. *needReboot, when given, is set to TRUE
// (1) on success and to 0 otherwise.
DWORD DriverPackageInstallW(const wchar_t* driverPackageInfPath, DWORD flags, const void* installerInfo,
                            BOOL* needReboot);

// Removes the package from the store (and its installed state).
// ERROR_NOT_FOUND when it is not there. *needReboot, when given, is set to
// 1 when it was installed and a matching device is present, else to 0.
DWORD DriverPackageUninstallW(const wchar_t* driverPackageInfPath, DWORD flags, const void* installerInfo,
                              BOOL* needReboot);

// Writes the path of the package's INF file in the store into destInfPath
// (*numOfChars wide characters, the terminator included) and sets
// *numOfChars to the length used with the terminator. ERROR_NOT_FOUND when
// the package is not in the store; ERROR_INSUFFICIENT_BUFFER, with
// *numOfChars set to the length needed, when the path does not fit.
DWORD DriverPackageGetPathW(const wchar_t* driverPackageInfPath, wchar_t* destInfPath, DWORD* numOfChars);
