// A constant-flow Download over a pseudo-terminal to the simulated pump, in
// real time: the commands of the view's plan, one reply poll every 100 ms as
// the view's timer 1 polls. A pump that answers at once takes one poll per
// command, so the wall time should stay within 10% of commands x 100 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "data/DataFolder.h"
#include "data/FactoryFiles.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "operations/DownloadPlan.h"
#include "platform/core/Clock.h"
#include "platform/core/SerialPort.h"
#include "pump/PumpComm.h"
#include "pump/PumpSequence.h"
#include "tests/support/PumpSimulator.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The registration stores this index, while the simulator below is opened on kComIndex + 1, so the
// two must change together.
constexpr int kComIndex = 2; // COM3

// Counts the messages the sequence shows; any message fails the iteration, and the other callbacks
// are ignored.
class BenchOwner : public IPumpLinkOwner {
public:
    void SetCommInProgress(int) override {}
    int IsQuietComm() const override { return 0; }
    void ShowCommError(int) override {}
    void ShowMessage(unsigned) override { ++messages; }
    int messages = 0;
};

void BM_ConstantDownloadInRealTime(benchmark::State& state)
{
    testsupport::TempDataFolder folder;
    const std::string ports = folder.Root() + "/ports";
    std::filesystem::create_directories(ports);
    // Sets NUVOLEX_PORT_DIR to the same folder the simulator is given, for as long as portDir
    // lives.
    testsupport::ScopedEnv portDir{"NUVOLEX_PORT_DIR", ports};
    factoryfiles::InstallIntoDataFolder();
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    CNUVOLEXDoc doc;
    doc.LoadSystemFiles(*d);
    d->m_nComPort = kComIndex;
    // The port lives in the registration file, so that file is saved after the port is set.
    doc.SaveRegistrationFile(*d);
    CPumpSettingRecord& w = d->m_working;
    w.m_nConstFlowRate = 100;
    w.m_nConstDuration = 500;
    // The start is two hours (7200 s) after the clock's now.
    w.m_nStartDateTime = CSystemData::PackLocalSeconds(clock_seam::Now() + 2 * 3600);
    w.m_nReadAddress = 78;
    doc.SaveProtocolFile(*d);

    testsupport::PumpSimulator sim(ports, kComIndex + 1);
    sim.Start();
    // Planned once; each iteration loads its commands into a fresh PumpLinkState.
    const DownloadPlan plan = downloadplan::Plan(w, false);
    BenchOwner owner;
    int polls = 0;
    for (auto _ : state) {
        // Reset every iteration, so a run does not see the state the last download left in the
        // simulator.
        sim.SetProfile(testsupport::SimProfile::Fresh);
        PumpLinkState link;
        pumpsequence::SetCommands(link, plan.commands);
        link.m_nStartMode = plan.startMode;
        bool failed = false;
        for (;;) {
            if (pumpsequence::SendCurrent(owner, link) != pumpsequence::SendResult::kSent) {
                failed = true;
                break;
            }
            pumpsequence::PollResult result;
            do {
                // The sleep comes before each poll, as timer 1 polls, so a pump that answers at
                // once costs one 100 ms wait per command.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ++polls;
                result = pumpsequence::Poll(owner, link);
            } while (result == pumpsequence::PollResult::kWaiting);
            if (result != pumpsequence::PollResult::kPassed) {
                failed = true;
                break;
            }
            if (!pumpsequence::HasNext(link)) break;
            pumpsequence::Advance(owner, link);
        }
        // A send not kSent, a poll other than kPassed or any shown message marks the run as
        // failed.
        if (failed || owner.messages) state.SkipWithError("the download failed");
    }
    state.counters["commands"] = static_cast<double>(plan.commands.size());
    // Averaged per iteration: three runs of 12 commands give 36 polls, reported as 12.
    state.counters["polls"] = benchmark::Counter(static_cast<double>(polls), benchmark::Counter::kAvgIterations);
}
// Real time, because the sleeps are most of the cost and CPU time would not count them.
BENCHMARK(BM_ConstantDownloadInRealTime)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
