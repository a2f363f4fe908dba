// The string table of the main program, sorted by number.
#include "resources/StringTable.h"

#include <algorithm>
#include <iterator>

namespace resources {

namespace {

const StringEntry kStrings[] = {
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
    {61553, "Please enter the right password."},
    {61557, "The right value is not set up."},
    {61558, "The maximum number of registrations was reached."},
    {61559, "Please choose a value from a list."},
    {61560, "Please set up Animal ID first."},
    {61561, "Other Animal ID is under setup."},
    {61563, "Are you sure the pump will be activated ?"},
    {61565, "An effective communication port was found. Automatic USB configuration was completed."},
    {61566, "There is no effective communication port."},
    {61567,
     "The communication port is setup automatically. Please check that the data communication unit is connected."},
    {61568, "System Time out. Communication Error."},
    {61569, "Operation was started."},
    {61570, "Operation was stopped."},
    {61571, "Operation was not able to be performed."},
    {61572, "Are you sure the pump will be not activated ?"},
    {61573, "Communication port was not opened."},
    {61576, "Communication processing besides is under execution."},
    {61577, "The outputting of the data to communication port went wrong."},
    {61578, "Communication error. Click on OK to get detailed error message."},
    {61579, "The error occurred during the setting data transfer to micro pump."},
    {61580, "Calibration was started."},
    {61581, "Please enter required fields."},
    {61582, "Please set up weight first."},
    {61584, "Please enter the right ID and password."},
    {61586, "The study registration list filled."},
    {61587, "Please set up Data / Time or Volume first."},
    {61588, "Please set up Volume first."},
    {61589, "Time(Hr(s))"},
    {61590, "Time(Day(s))"},
    {61591, "Volume(ul)"},
    {61592, "Times New Roman"},
    {61598, "A File cannot be opened."},
    {61599, "Since the version of User Registration File is old, it cannot read."},
    {61600, "Since the version of Infusion Protocol Setup File is old, it cannot read."},
    {61601, "Since the version of Fundamental Parameters File is old, it cannot read."},
    {61605, "Does it really delete?"},
    {61610, "This Pump ID is invalid."},
    {61611, "This Pump ID is not registered."},
    {61616, "Are you sure you want to Register?"},
    {61624, "Are you sure?"},
    {61625, "Please enter the right Date / Time."},
    {61626, "Is the data saved?"},
    {61630, "This Pump ID is not in agreement."},
    {61631, "A new brush was not able to be acquired."},
    {61633, "This Cal. Factor is invalid."},
    {61635, "There is the same Group Number. Please input a different Group Number."},
    {61636, "Same Animal ID exists. Please input a different Animal ID."},
    {61638, "Are you sure to delete a last Progress of Refill (Log)?"},
    {61639, "There is no Progress of Refill (Log) data."},
    {61640, "You will exceed reservoir capacity if you refill with this volume."},
    {61643, "If number of  groups becomes fewer, there is a possibility that some inputted data already will be "
            "eliminated. Are you sure?"},
    {61644, "If number of animals becomes fewer, there is a possibility that some inputted data already will be "
            "eliminated. Are you sure?"},
    {61645, "The input Date/Time has already passed or the format is not correct."},
    {61646, "RCV Start Date / Time is not set up."},
    {61647, "It has already passed over valid RCV Start Date / Time."},
    {61648, "Infusion Protocol should downloaded at least 6 minutes prior to start time."},
    {61649, "Administration Start Date / Time is not set up."},
    {61650, "It is invalid RCV Start Date / Time."},
    {61656, "Please enter the right parameter."},
    {61657, "Volume(ml)"},
    {61658, "Please register at least one operator before starting New Infusion Protocol Setup at "
            "Registration|Operator menu."},
    {61659, "Please set the Pull Down Menu list items before starting New Infusion Protocol Setup at Customize|New "
            "Registration menu."},
    {61660, "It is not an effective printer."},
    {61662, "Low Battery, do not use."},
    {61663, "There is the same Pump ID. Please input a different Pump ID."},
    {61666, "USB COM : OK"},
    {61667, "USB COM : Problem"},
    {61668, "There is the same Name. Input a different Name."},
    {61669, "There is the same ID. Input a different ID."},
    {61670, "Please enter the right Institution Name."},
    {61671, "Please enter the right Department Name."},
    {61676, "Please re-try. Status of communication device was being verified by software."},
    {61677, "Infusion protocol Setup recovered. Do you wish to open recovered protocol?"},
    {61679, "Please enter the right Estimated Max Animal Weight(g)."},
    {61680, "Please enter the right Estimated Min Animal Weight(g)."},
    {61682, "Please enter the right Estimated Max Animal Weight(g) first."},
    {61688, "The pump was activated."},
    {61689, "Flow Rate Mode"},
    {61690, "Step No."},
    {61691, "Program No."},
    {61692, "Total Time"},
    {61693, "Total Volume"},
    {61694, "Reason of Stop"},
    {61695, "A battery is insufficient."},
    {61696, "The program has already downloaded. Please perform Upload processing first."},
    {61698, "Pump is already running. Re-activation is not required."},
    {61699, "This pump is setting for re-use. Please try again after twenty, thirty seconds."},
    {61700, "/ Times(n)"},
    {61701, "You have exceeded the number of groups allowed. (50 groups max)"},
    {61702, "You have exceeded the number of animals per group allowed. (50 animals max)"},
    {61703, "Pump was not activated. Please check that the protocol was correctly downloaded and activated within the "
            "allowed time window."},
    {61706, "Insufficient battery life to complete programmed protocol. The protocol has been modified "
            "automatically.\n\nPlease modify protocol by reducing repeat times and/or duration of the least important "
            "part of your infusion protocol.\n\nPlease consider to recommended method especially when trying to obtain "
            "maximum infusion duration."},
    {61709, "New Animal ID (or Group Number & ID) is invalid. Animal ID (or Group Number & ID) may overlap. Data "
            "couldn't be copied."},
    {61710, "This volume is invalid."},
};

} // namespace

const char* LookUpString(std::span<const StringEntry> table, unsigned id)
{
    auto it =
        std::lower_bound(table.begin(), table.end(), id, [](const StringEntry& e, unsigned key) { return e.id < key; });
    if (it == table.end() || it->id != id) return nullptr;
    return it->text;
}

const char* FindString(unsigned id)
{
    return LookUpString(kStrings, id);
}

} // namespace resources
