/*
 * Forms the data folder path from environment variables and builds paths inside its "Data/"
 * subfolder. File operations reach the folder through LocateDataFolder, which calls FileErrorExit
 * when the path is empty or too long, so it never returns an unusable folder. FileErrorExit
 * reports, shows a message box and ends the process.
 */
#include "data/DataFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/core/FileIo.h"
#include "platform/core/Messages.h"
#include "resources/MessageIds.h"

namespace datafolder {

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

} // namespace

std::string FormDataFolder()
{
    std::string profile = Env("ALLUSERSPROFILE");
    if (!profile.empty()) return profile + "/Application Data/Nuvolexa/";
    std::string dataHome = Env("XDG_DATA_HOME");
    if (dataHome.empty()) {
        std::string home = Env("HOME");
        // With HOME unset as well, the empty result makes LocateDataFolder end the program.
        if (home.empty()) return std::string();
        dataHome = home + "/.local/share";
    }
    return dataHome + "/Nuvolexa/";
}

std::string LocateDataFolder()
{
    std::string folder = FormDataFolder();
    if (folder.empty() || folder.size() >= kMaxFolderPathLength) FileErrorExit();
    return folder;
}

void FileErrorExit(const std::string& path)
{
    // Uses FormDataFolder rather than LocateDataFolder, because the latter calls back here when
    // the path is unusable.
    const std::string folder = FormDataFolder() + "Data/";
    std::fprintf(stderr, "%s: ended: %s cannot be opened (data folder %s)\n", program_invocation_short_name,
                 path.empty() ? "a data file" : path.c_str(), folder.c_str());
    std::fflush(stderr);
    AfxMessageBox(msg::kFileCannotBeOpened);
    FatalExit(1);
}

std::string DataFilePath(const char* name)
{
    return LocateDataFolder() + "Data/" + name;
}

bool EnsureDataFolderExists()
{
    std::string folder = LocateDataFolder();
    // Create every missing level of the folder path, then "Data/".
    for (size_t pos = 1; pos < folder.size(); ++pos) {
        // Starting at position 1 skips the leading '/' of an absolute path. Each later '/' ends
        // one level, and the trailing '/' of the folder makes its last level get created too.
        if (folder[pos] == '/') {
            std::string level = folder.substr(0, pos);
            if (!fileio::DirectoryExists(level) && !fileio::CreateDirectory(level)) return false;
        }
    }
    return fileio::CreateDirectory(folder + "Data");
}

} // namespace datafolder
