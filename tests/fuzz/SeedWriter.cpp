// fuzz_seed_writer CORPUS-ROOT: writes the seed inputs of the fuzz targets
// into CORPUS-ROOT/<target>/ as "seed-*" files, replacing older seeds and
// leaving every other file (the regression inputs) alone.
//
// Data files of the current versions come from the program's own writers,
// older versions from the independent test writers. Files stay small: the
// parameter files of the larger versions are cut after their first few
// kilobytes (the parameter-file target also reads every input padded out to
// a whole file). Typed values come from the program's own formatting, pump
// replies from the pump simulator.
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/Archive.h"
#include "tests/support/DataFileFixtures.h"
#include "data/FactoryFiles.h"
#include "tests/fuzz/LinkFuzzInput.h"
#include "data/NuvolexDoc.h"
#include "data/ProtocolFile.h"
#include "pump/PumpSequence.h"
#include "tests/support/PumpSimulator.h"
#include "data/RegistrationFile.h"
#include "platform/core/SerialPort.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"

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
    "File Version 0.52A", "File Version 0.52", "File Version 0.51",  "File Version 0.51A", "File Version 0.50",
    "File Version 0.50A", "File Version 0.35", "File Version 0.35A", "File Version 0.34",  "File Version 0.34A",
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

// Input byte 0 picks the decimals (low three bits, modulo 5) and the unit
// code (next bits, modulo 5); the rest is the text.
void ValueSeeds()
{
    auto put = [](const std::string& name, uint8_t selector, const CString& text) {
        Bytes bytes{selector};
        bytes.insert(bytes.end(), text.str().begin(), text.str().end());
        Put("values", name, bytes);
    };
    const PackedDateTime leapDay = CSystemData::ParseDateTime("20/02/29 12:30");
    put("date", 0, CSystemData::FormatPackedDateTime(leapDay));
    put("date-long", 0, CSystemData::FormatPackedDateTimeLong(leapDay));
    put("date-hour-24", 0, "48/12/31 24:60");
    put("date-plus-duration", 0, CSystemData::FormatDateTimePlusDuration(leapDay, 2405));
    put("flow", 1, CSystemData::FormatFlowByUnit(1234, 1) + CSystemData::FlowUnitText(1));
    put("dose", 2 | 3 << 3, CSystemData::FormatDose(170000, 3) + CSystemData::DoseUnitText(3));
    put("concentration", 1 | 2 << 3, CSystemData::FormatConcentration(25, 2));
    put("hours", 1 | 2 << 3, CSystemData::FormatHoursByUnit(1680, 2));
    put("signed", 1, "-12.5");
    put("pump-id", 0, CSystemData::FormatPumpSerial(611000001u + 400000u));
    put("pump-id-month", 0, CSystemData::FormatPumpSerial(1211009999u));
}

// The pump simulator's replies to every command, as link inputs: whole, and
// a few the way a pump fails (split, refused, stray bytes first).
void LinkSeeds(const testsupport::TempDataFolder& folder)
{
    auto record = std::make_unique<CSystemData>();
    record->ResetToDefaults();
    record->m_registration.m_strFileVersion = registrationfile::kCurrentVersion;
    record->m_nComPort = 2; // COM3
    CNUVOLEXDoc().SaveRegistrationFile(*record);
    const std::string ports = folder.Root() + "/ports";
    setenv("NUVOLEX_PORT_DIR", ports.c_str(), 1);
    testsupport::PumpSimulator sim(ports, 3);
    sim.Start();

    struct Owner : IPumpLinkOwner {
        void SetCommInProgress(int) override {}
        int IsQuietComm() const override { return 0; }
        void ShowCommError(int) override {}
    } owner;
    auto input = [](size_t index, uint8_t flags, std::initializer_list<Bytes> chunks) {
        Bytes bytes{static_cast<uint8_t>(index), flags};
        for (const Bytes& chunk : chunks) {
            bytes.push_back(static_cast<uint8_t>(chunk.size()));
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        }
        return bytes;
    };
    for (size_t i = 0; i < linkfuzz::kLinkCommandCount; ++i) {
        const PumpCode command = linkfuzz::kLinkCommands[i];
        const uint8_t code = Byte(command);
        if (command == PumpCode::kStatusRequest) continue; // the probe's request goes out through the probe
        PumpLinkState state;
        const PumpCode codes[] = {command};
        pumpsequence::SetCommands(state, codes);
        if (pumpsequence::SendCurrent(owner, state) != pumpsequence::SendResult::kSent) continue;
        {
            CPumpComm link(owner, state);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            uint32_t queued = 0;
            while (state.m_pPort && state.m_pPort->QueuedInput(queued) &&
                   queued < uint32_t(link.ExpectedReplyLength()) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        pumpsequence::PollResult result = pumpsequence::Poll(owner, state);
        if (result != pumpsequence::PollResult::kPassed) continue;
        const Bytes reply(state.m_rxBuffer.begin(), state.m_rxBuffer.begin() + state.m_nRxCount);
        char name[32];
        std::snprintf(name, sizeof name, "%02X", code);
        Put("link", name, input(i, 0, {reply}));
        if (reply.size() > 2 && (command == PumpCode::kReadPumpId || command == PumpCode::kReadBlock ||
                                 command == PumpCode::kWriteIdentity || command == PumpCode::kStopForUpload)) {
            const auto half = reply.begin() + static_cast<std::ptrdiff_t>(reply.size() / 2);
            Put("link", std::string(name) + "-split",
                input(i, 0, {Bytes(reply.begin(), half), {}, Bytes(half, reply.end())}));
            Bytes refused = reply;
            refused[0] = 0x31;
            Put("link", std::string(name) + "-refused",
                input(i, command == PumpCode::kStopForUpload ? linkfuzz::kUploadStop : 0, {refused}));
            Bytes stray(3, 0xA5);
            stray.insert(stray.end(), reply.begin(), reply.end());
            Put("link", std::string(name) + "-stray", input(i, linkfuzz::kQuietOwner, {stray}));
        }
    }
    Put("link", "12-probe", input(0, linkfuzz::kQuietOwner, {{0x22, 0x00}}));
    Put("link", "silence", input(1, 0, {}));
    sim.Stop();
}

} // namespace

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
    ValueSeeds();
    LinkSeeds(folder);
    return 0;
}
