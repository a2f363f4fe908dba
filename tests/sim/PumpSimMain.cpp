// pumpsim: a simulated pump on a pseudo-terminal, for trying the program by
// hand. It publishes COM<n> in a port folder and prints every frame it
// receives until it is interrupted.
//
//   pumpsim --dir FOLDER [--com N] [--profile NAME] [--id PUMPID] [--cal FACTOR]
//
// Start the program with NUVOLEX_PORT_DIR=FOLDER and choose port COM<N>.
// Profiles: fresh, programmed, running, lowBattery, used, noProgram.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "tests/support/PumpSimulator.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: pumpsim --dir FOLDER [--com N] [--profile fresh|programmed|running|lowBattery|used|noProgram]"
                 " [--id PUMPID] [--cal FACTOR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using testsupport::SimProfile;
    const std::map<std::string, SimProfile> profiles = {
        {"fresh", SimProfile::Fresh},     {"programmed", SimProfile::Programmed},
        {"running", SimProfile::Running}, {"lowBattery", SimProfile::LowBattery},
        {"used", SimProfile::Used},       {"noProgram", SimProfile::NoProgram},
    };
    std::string folder;
    int com = 3;
    SimProfile profile = SimProfile::Fresh;
    long pumpId = -1, cal = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return Usage();
        std::string value = argv[++i];
        if (arg == "--dir") {
            folder = value;
        } else if (arg == "--com") {
            com = std::atoi(value.c_str());
        } else if (arg == "--profile" && profiles.count(value)) {
            profile = profiles.at(value);
        } else if (arg == "--id") {
            pumpId = std::atol(value.c_str());
        } else if (arg == "--cal") {
            cal = std::atol(value.c_str());
        } else {
            return Usage();
        }
    }
    if (folder.empty() || com < 1 || com > 8) return Usage();

    testsupport::PumpSimulator sim(folder, com);
    sim.SetProfile(profile);
    testsupport::SimPumpState state = sim.State();
    if (pumpId >= 0) state.pumpId = static_cast<uint32_t>(pumpId);
    if (cal >= 0) state.calibrationFactor = static_cast<uint16_t>(cal);
    sim.SetState(state);
    sim.Start();
    std::printf("%s -> %s (pump ID %u)\n", sim.LinkPath().c_str(), sim.DevicePath().c_str(), state.pumpId);
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    size_t shownFrames = 0, shownViolations = 0;
    while (!g_stop) {
        sim.WaitForFrames(shownFrames + 1, std::chrono::milliseconds(100));
        auto frames = sim.Frames();
        for (; shownFrames < frames.size(); ++shownFrames)
            std::printf("%s\n", frames[shownFrames].Describe().c_str());
        auto violations = sim.Violations();
        for (; shownViolations < violations.size(); ++shownViolations)
            std::printf("violation: %s\n", violations[shownViolations].c_str());
        std::fflush(stdout);
    }
    sim.Stop();
    return 0;
}
