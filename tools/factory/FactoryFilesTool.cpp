// nuvolex-factory-files: places the factory data files into the data folder
// without replacing any file there, or, with "--output FOLDER", writes both
// into FOLDER.
#include <cstdio>
#include <cstring>

#include "data/DataFolder.h"
#include "data/FactoryFiles.h"
#include "platform/core/FileIo.h"

// Exit code 0 on success or help, 1 when writing into the given folder throws a CFileException,
// and 2 for any other command line.
int main(int argc, char** argv)
{
    // "--output" must be followed by exactly one argument; any other use of it falls through to
    // the usage error.
    if (argc == 3 && std::strcmp(argv[1], "--output") == 0) {
        try {
            factoryfiles::WriteInto(argv[2]);
        } catch (const CFileException& e) {
            std::fprintf(stderr, "nuvolex-factory-files: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    const char usage[] = "usage: nuvolex-factory-files [--output FOLDER]\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Only the files that InstallIntoDataFolder actually placed are reported; a file already in
    // the data folder gives no line.
    factoryfiles::Installed installed = factoryfiles::InstallIntoDataFolder();
    std::string data = datafolder::LocateDataFolder() + "Data/";
    if (installed.fundamentals) std::printf("Placed %s%s\n", data.c_str(), datafolder::kFundamentalsFile);
    if (installed.registration) std::printf("Placed %s%s\n", data.c_str(), datafolder::kRegistrationFile);
    return 0;
}
