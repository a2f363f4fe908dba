// The string table of the main program, sorted by number (the messages' numbers
// are named in resources/MessageIds.h).
#include "resources/StringTable.h"

#include <algorithm>
#include <iterator>

#include "resources/MessageIds.h"

namespace resources {

namespace {

// Entries must sit in rising order of number, with the msg:: names placed by their values among
// the plain numbers. A new text goes where its number falls, not at the end, and a number may
// appear only once. The texts are string literals, so the pointers handed out stay valid for the
// whole run. Several texts hold two parts split by a newline, and lookups return the whole text,
// split at nothing. Keep each text as written, including its spacing, since it is returned
// unchanged.
constexpr StringEntry kStrings[] = {
    {128, "Nuvolex\n\nNUVOLE\n\n\nNUVOLEX.Document\nNUVOLE Document"},
    {32771, "Register the institution, the department and the director\nUser Info"},
    {32772, "Register and delete operators\nOperator"},
    {32773, "Show the registered institution, director and operators\nInformation"},
    {32775, "Configure the USB interface of the pump communication device\nI/O(USB) Setup"},
    {32778, "Show help\nHelp"},
    {32779, "Edit the pull-down lists of the Header page\nNew Registration"},
    {32782, "Open a registered study for monitoring\nMonitor"},
    {32784, "Export the open study as a CSV file\nExport"},
    {57344, "Nuvolex Vevevezava System"},
    {57345, "Ready"},
    {57600, "Start a new infusion protocol\nNew"},
    {57601, "Open an infusion protocol file\nOpen"},
    {57602, "Close the open infusion protocol\nClose"},
    {57603, "Save the open infusion protocol\nSave"},
    {57604, "Save the open infusion protocol under a new name\nSave As"},
    {57607, "Print the open study\nPrint"},
    {57664, "Show the program's version\nAbout"},
    {57665, "Quit the program\nExit"},
    {59137, "CAP"},
    {59138, "NUM"},
    {59139, "SCRL"},
    {msg::kWrongPassword, "Please enter the right password."},
    {msg::kValueNotSetUp, "The right value is not set up."},
    {msg::kRegistrationsFull, "The maximum number of registrations was reached."},
    {msg::kChooseFromList, "Please choose a value from a list."},
    {msg::kSetUpAnimalIdFirst, "Please set up Animal ID first."},
    {msg::kOtherAnimalUnderSetup, "Other Animal ID is under setup."},
    {msg::kAskReplaceFactor, "Are you sure you wish to replace the current calibration factor?"},
    {msg::kAskActivatePump, "Are you sure the pump will be activated ?"},
    {msg::kPortFound, "An effective communication port was found. Automatic USB configuration was completed."},
    {msg::kNoPort, "There is no effective communication port."},
    {msg::kAskSearchPort,
     "The communication port is setup automatically. Please check that the data communication unit is connected."},
    {msg::kCommTimeOut, "System Time out. Communication Error."},
    {msg::kOperationStarted, "Operation was started."},
    {msg::kOperationStopped, "Operation was stopped."},
    {msg::kOperationFailed, "Operation was not able to be performed."},
    {msg::kAskDeactivatePump, "Are you sure the pump will be not activated ?"},
    {msg::kPortNotOpened, "Communication port was not opened."},
    {msg::kCommBusy, "Communication processing besides is under execution."},
    {msg::kWriteFailed, "The outputting of the data to communication port went wrong."},
    {msg::kCommError, "Communication error. Click on OK to get detailed error message."},
    {msg::kTransferFailed, "The error occurred during the setting data transfer to micro pump."},
    {msg::kCalibrationStarted, "Calibration was started."},
    {msg::kEnterRequiredFields, "Please enter required fields."},
    {msg::kSetUpWeightFirst, "Please set up weight first."},
    {msg::kWrongIdOrPassword, "Please enter the right ID and password."},
    {msg::kAskOtherGroups, "Is the data of other groups also downloaded ?"},
    {msg::kStudyListFull, "The study registration list filled."},
    {msg::kSetUpDateOrVolumeFirst, "Please set up Data / Time or Volume first."},
    {msg::kSetUpVolumeFirst, "Please set up Volume first."},
    {msg::kTimeHoursLabel, "Time(Hr(s))"},
    {msg::kTimeDaysLabel, "Time(Day(s))"},
    {msg::kVolumeMicrolitreLabel, "Volume(ul)"},
    {msg::kPrintFontName, "Times New Roman"},
    {msg::kFileCannotBeOpened, "A File cannot be opened."},
    {msg::kRegistrationVersionOld, "Since the version of User Registration File is old, it cannot read."},
    {msg::kProtocolVersionOld, "Since the version of Infusion Protocol Setup File is old, it cannot read."},
    {msg::kFundamentalsVersionOld, "Since the version of Fundamental Parameters File is old, it cannot read."},
    {msg::kAskDelete, "Does it really delete?"},
    {msg::kPumpIdInvalid, "This Pump ID is invalid."},
    {msg::kPumpIdNotRegistered, "This Pump ID is not registered."},
    {msg::kAskUpload, "Infomation will be uploaded from the Pump. To do this, the pump will stopped. Is this OK?"},
    {msg::kAskNoStartDownload, "It is whether Start Date / Time is not set up or invalid value. Does it download?"},
    {msg::kAskRegister, "Are you sure you want to Register?"},
    {msg::kAskSure, "Are you sure?"},
    {msg::kWrongDateTime, "Please enter the right Date / Time."},
    {msg::kAskSaved, "Is the data saved?"},
    {msg::kAskNewFactorDownload, "Is a new Cal. Factor downloaded?"},
    {msg::kPumpIdMismatch, "This Pump ID is not in agreement."},
    {msg::kNoBrush, "A new brush was not able to be acquired."},
    {msg::kCalFactorInvalid, "This Cal. Factor is invalid."},
    {msg::kSameGroupNumber, "There is the same Group Number. Please input a different Group Number."},
    {msg::kSameAnimalId, "Same Animal ID exists. Please input a different Animal ID."},
    {msg::kAskDeleteLastRefill, "Are you sure to delete a last Progress of Refill (Log)?"},
    {msg::kNoRefillLog, "There is no Progress of Refill (Log) data."},
    {msg::kRefillOverCapacity, "You will exceed reservoir capacity if you refill with this volume."},
    {msg::kAskFewerGroups,
     "If number of  groups becomes fewer, there is a possibility that some inputted data already will be "
     "eliminated. Are you sure?"},
    {msg::kAskFewerAnimals,
     "If number of animals becomes fewer, there is a possibility that some inputted data already will be "
     "eliminated. Are you sure?"},
    {msg::kDateTimeRefused, "The input Date/Time has already passed or the format is not correct."},
    {msg::kRcvStartNotSet, "RCV Start Date / Time is not set up."},
    {msg::kRcvStartPassed, "It has already passed over valid RCV Start Date / Time."},
    {msg::kDownloadTooLate, "Infusion Protocol should downloaded at least 6 minutes prior to start time."},
    {msg::kAdministrationStartNotSet, "Administration Start Date / Time is not set up."},
    {msg::kRcvStartInvalid, "It is invalid RCV Start Date / Time."},
    {msg::kAskLeaveNotUpdated, "Is it all right although Pump ID or Cal. Factor are not updated?"},
    {msg::kWrongParameter, "Please enter the right parameter."},
    {msg::kVolumeMillilitreLabel, "Volume(ml)"},
    {msg::kNoOperator, "Please register at least one operator before starting New Infusion Protocol Setup at "
                       "Registration|Operator menu."},
    {msg::kNoPickLists,
     "Please set the Pull Down Menu list items before starting New Infusion Protocol Setup at Customize|New "
     "Registration menu."},
    {msg::kNoPrinter, "It is not an effective printer."},
    {msg::kAskReusePump, "This pump has been previously activated.  Pump operation is not guaranteed when re-used.  "
                         "Would you like to continue to use this pump?"},
    {msg::kLowBattery, "Low Battery, do not use."},
    {msg::kSamePumpId, "There is the same Pump ID. Please input a different Pump ID."},
    {msg::kAskCalibrationWindow, "The calibration window is for advanced users. Inappropriate use may invalidate "
                                 "your pump. Do you wish to continue?"},
    {msg::kUsbOk, "USB COM : OK"},
    {msg::kUsbProblem, "USB COM : Problem"},
    {msg::kSameName, "There is the same Name. Input a different Name."},
    {msg::kSameId, "There is the same ID. Input a different ID."},
    {msg::kNoInstitution, "Please enter the right Institution Name."},
    {msg::kNoDepartment, "Please enter the right Department Name."},
    {msg::kDeviceBeingVerified, "Please re-try. Status of communication device was being verified by software."},
    {msg::kAskOpenRecovered, "Infusion protocol Setup recovered. Do you wish to open recovered protocol?"},
    {msg::kAskSaveNow, "Save infusion protocol immediately. Do you agree?"},
    {msg::kWrongMaxWeight, "Please enter the right Estimated Max Animal Weight(g)."},
    {msg::kWrongMinWeight, "Please enter the right Estimated Min Animal Weight(g)."},
    {msg::kMaxWeightFirst, "Please enter the right Estimated Max Animal Weight(g) first."},
    {msg::kPatternTimeLabel, "Flow pattern / Times (Hr(s))"},
    {msg::kPatternRateLabel, "Flow Rate (ul/hr)"},
    {msg::kAskActivate, "Do you wish to activate pump?"},
    {msg::kPumpActivated, "The pump was activated."},
    {msg::kFlowRateModeLabel, "Flow Rate Mode"},
    {msg::kStepNoLabel, "Step No."},
    {msg::kProgramNoLabel, "Program No."},
    {msg::kTotalTimeLabel, "Total Time"},
    {msg::kTotalVolumeLabel, "Total Volume"},
    {msg::kReasonOfStopLabel, "Reason of Stop"},
    {msg::kBatteryInsufficient, "A battery is insufficient."},
    {msg::kAlreadyDownloaded, "The program has already downloaded. Please perform Upload processing first."},
    {msg::kAskOverwritePump, "This pump is already programmed. Do you wish to overwrite?"},
    {msg::kPumpAlreadyRunning, "Pump is already running. Re-activation is not required."},
    {msg::kPumpSetForReuse, "This pump is setting for re-use. Please try again after twenty, thirty seconds."},
    {msg::kTimesLabel, "/ Times(n)"},
    {msg::kTooManyGroups, "You have exceeded the number of groups allowed. (50 groups max)"},
    {msg::kTooManyAnimals, "You have exceeded the number of animals per group allowed. (50 animals max)"},
    {msg::kPumpNotActivated,
     "Pump was not activated. Please check that the protocol was correctly downloaded and activated within the "
     "allowed time window."},
    {msg::kProtocolShortened,
     "Insufficient battery life to complete programmed protocol. The protocol has been modified "
     "automatically.\n\nPlease modify protocol by reducing repeat times and/or duration of the least important "
     "part of your infusion protocol.\n\nPlease consider to recommended method especially when trying to obtain "
     "maximum infusion duration."},
    {msg::kCopyRefused,
     "New Animal ID (or Group Number & ID) is invalid. Animal ID (or Group Number & ID) may overlap. Data "
     "couldn't be copied."},
    {msg::kVolumeInvalid, "This volume is invalid."},
    {msg::kStartTooFar,
     "The Start Date / Time is too far ahead. A pump can be programmed at most 97 days (8388607 seconds) before "
     "its start."},
    {msg::kRecoveryTooLong,
     "The post-recovery period is too long. A pump can run it for at most 194 days (16777215 seconds)."},
    {msg::kNoInstanceLock,
     "The program cannot start: no private folder can hold the lock that keeps it to one running copy."},
};
// Strict order is checked because lower_bound assumes it. An entry out of place would not be
// found, since the search would pass it by, and a repeated number would let only one of its texts
// be reached. The check runs at compile time, so renumbering a message in MessageIds.h in a way
// that breaks the order stops the build here rather than failing at run time.
static_assert(IsSortedTable(kStrings), "the string table must be sorted by number");

} // namespace

// Binary search over any table passed in, in about log2(n) comparisons. It trusts the caller's
// table to be sorted, because nothing is checked at run time. An empty span returns nullptr at
// once, since begin equals end. Example with ids {32771, 32772}: asking for 32772 lands on the
// second entry and returns its text. Asking for 32773 runs past the end and returns nullptr.
// Asking for 32000 stops at 32771, which does not match, so it also returns nullptr.
const char* LookUpString(std::span<const StringEntry> table, unsigned id)
{
    // The comparator takes the entry first and the key second, as lower_bound requires. It yields
    // the first entry whose id is not below the one asked for, which is the match if there is one
    // and otherwise the place where it would be inserted.
    auto it =
        std::lower_bound(table.begin(), table.end(), id, [](const StringEntry& e, unsigned key) { return e.id < key; });
    // Both tests are needed because lower_bound returns a position, not a hit. Without the id
    // comparison, a missing number would return the text of the next higher number, and without
    // the end test the iterator past the table would be read.
    if (it == table.end() || it->id != id) return nullptr;
    // The pointer refers into the table itself, so the caller does not own it and must not free or
    // change it.
    return it->text;
}

// Always searches kStrings, so every caller shares one table, and a message number missing from it
// yields nullptr that the caller must check before use.
const char* FindString(unsigned id)
{
    // The array converts to a span whose length is deduced from kStrings, so adding entries needs
    // no count kept in step elsewhere.
    return LookUpString(kStrings, id);
}

} // namespace resources
