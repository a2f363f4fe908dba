// The data folder of the main program: every data file, backup and the
// factory files live in its "Data/" subfolder.
#pragma once

#include <string>

namespace datafolder {

// The data files and backups in the "Data/" subfolder.
inline constexpr char kRegistrationFile[] = "micropump.sys";
inline constexpr char kRegistrationBackup[] = "micropump.$ys";
inline constexpr char kFundamentalsFile[] = "micropump.fdf";
inline constexpr char kProtocolFile[] = "protocol.nvf";
inline constexpr char kProtocolBackup[] = "protocol.$pf";

// The folder path as formed from the environment, with a trailing "/":
// $ALLUSERSPROFILE + "/Application Data/Nuvolexa/", or, when that variable
// is unset or empty, the user's data home ($XDG_DATA_HOME, else
// ~/.local/share) + "/Nuvolexa/". Empty when neither can be formed.
std::string FormDataFolder();

// The longest usable folder path; a path this long or longer is refused.
constexpr size_t kMaxFolderPathLength = 511;

// The folder path for a file operation. A path that is empty or too long
// shows "A File cannot be opened." and ends the program.
std::string LocateDataFolder();

// Shows "A File cannot be opened." and ends the program: the end of every
// file error in the data folder. One line on standard error names the file
// (`path`, when known) and the data folder, for whoever started the program
// from a terminal or reads a desktop session's log.
[[noreturn]] void FileErrorExit(const std::string& path = {});

// LocateDataFolder() + "Data/" + name.
std::string DataFilePath(const char* name);

// Creates the folder and its "Data/" subfolder when they are missing;
// false when that fails.
bool EnsureDataFolderExists();

} // namespace datafolder
