// fuzz_seed_writer CORPUS-ROOT: writes the seed inputs of the file-reader
// fuzz targets into CORPUS-ROOT/<target>/ as "seed-*" files, replacing older
// seeds and leaving every other file (the regression inputs) alone.
//
// Current versions come from the program's own writers, older versions from
// the independent test writers. Files stay small: the parameter files of the
// larger versions are cut after their first few kilobytes (the parameter-file
// target also reads every input padded out to a whole file).
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Archive.h"
#include "DataFileFixtures.h"
#include "FactoryFiles.h"
#include "ProtocolFile.h"
#include "SystemData.h"
#include "TestEnvironment.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::filesystem::path g_root;

void Put(const std::string& target, const std::string& name, Bytes bytes, size_t keep = SIZE_MAX)
{
    if (bytes.size() > keep) bytes.resize(keep);
    std::filesystem::create_directories(g_root / target);
    std::ofstream out(g_root / target / ("seed-" + name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write seed " + name);
}

const char* const kRegistrationVersions[] = {"File Version 0.35A", "File Version 0.35", "File Version 0.34",
                                             "File Version 0.34A", "File Version 0.33", "File Version 0.32",
                                             "File Version 0.22"};
const char* const kProtocolVersions[] = {
    "File Version 0.52A", "File Version 0.52",  "File Version 0.51", "File Version 0.51A", "File Version 0.50",
    "File Version 0.50A", "File Version 0.35",  "File Version 0.35A", "File Version 0.34", "File Version 0.34A",
    "File Version 0.33",  "File Version 0.32", "File Version 0.22"};

std::string Tag(const std::string& version)
{
    return version.substr(std::string("File Version ").size());
}

void RegistrationSeeds(const factoryfiles::Contents& factory)
{
    Put("registration", "factory.sys", factory.registration);
    for (const char* v : kRegistrationVersions) {
        // Empty fields keep the older layouts small; the smallest also comes
        // filled, so that texts and numbers have content to mutate.
        Put("registration", Tag(v) + ".sys", testsupport::SysFixture(v).bytes());
    }
    Put("registration", "0.22-filled.sys", testsupport::SysFixture("File Version 0.22").fillPattern().bytes());
    Put("registration", "refused.sys", testsupport::ArchiveBytes().scr("File Version 0.36").bytes());
    Put("registration", "factory-cut.sys", factory.registration, factory.registration.size() / 2);
}

void FundamentalsSeeds(const factoryfiles::Contents& factory)
{
    std::array<int32_t, 107> values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int32_t>(1000 + 37 * i) * (i % 2 ? -1 : 1);
    Put("fundamentals", "factory.fdf", factory.fundamentals);
    Put("fundamentals", "distinct.fdf", testsupport::FdfFixture("File Version 0.35\n", values).bytes());
    Put("fundamentals", "suffix.fdf", testsupport::FdfFixture("File Version 0.35B extra\n", values).bytes());
    Put("fundamentals", "no-line-feed.fdf", testsupport::FdfFixture("File Version 0.35", values).bytes());
    Put("fundamentals", "refused.fdf", testsupport::FdfFixture("File Version 0.34\n", values).bytes(2));
    Put("fundamentals", "cut.fdf", testsupport::FdfFixture("File Version 0.35\n", values).bytes(60));
}

void ProtocolSeeds()
{
    constexpr size_t kHead = 3000;
    // The program's own writer for the current version, from a reset record.
    auto record = std::make_unique<CSystemData>();
    record->ResetToDefaults();
    archive::Writer current;
    protocolfile::Write(*record, current);
    Put("protocol", "current-head.nvf", current.Bytes(), kHead);

    for (const char* v : kProtocolVersions) {
        testsupport::NvfFixture f(v);
        f.fillPattern();
        Put("protocol", Tag(v) + "-head.nvf", f.bytes(), kHead);
    }
    Put("protocol", "refused.nvf", testsupport::ArchiveBytes().str("File Version 0.53").bytes());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_writer CORPUS-ROOT\n");
        return 2;
    }
    g_root = argv[1];
    testsupport::InstallTestEnvironment();
    testsupport::TempDataFolder folder; // the resets read an empty data folder, never the user's
    testsupport::RecordedMessages quiet;
    const factoryfiles::Contents factory = factoryfiles::Build();
    RegistrationSeeds(factory);
    FundamentalsSeeds(factory);
    ProtocolSeeds();
    return 0;
}
