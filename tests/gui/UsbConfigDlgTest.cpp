// The USB Interface Configuration dialog against simulated devices on
// pseudo-terminals published as COM ports in a temporary port folder.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gui/App.h"
#include "tests/gui/driver/GuiDriver.h"
#include "pump/LinkData.h"
#include "data/NuvolexDoc.h"
#include "tests/support/PumpSimulator.h"
#include "platform/core/SerialPort.h"
#include "tests/support/FaultyPorts.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/NamedCases.h"
#include "operations/UsbConfigDlg.h"
#include "resources/MessageIds.h"

using pf::test::AdvanceTimers;
using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::MessageBoxesShown;
using pf::test::Ui;
using testsupport::PumpSimulator;
using testsupport::SimFault;
using testsupport::SimFaultKind;

namespace {

using testsupport::PrintTo;

constexpr UINT kMethodCombo = 1104;
constexpr UINT kPortCombo = 1904;
constexpr UINT kDetect = 1906;
constexpr UINT kApply = 1803;

constexpr int kPortBefore = 6; // COM7, stored before each test

// What answers behind a present port.
enum class Device { Silent, WrongReply, Pump };

using Ports = std::map<int, Device>; // port index (0 = COM1) -> device

class UsbConfigDlgTest : public pf::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        std::filesystem::create_directories(portFolder);
        auto record = std::make_unique<CSystemData>();
        record->ResetToDefaults();
        record->m_registration.m_strFileVersion = "File Version 0.35A";
        record->m_nComPort = kPortBefore;
        CNUVOLEXDoc().SaveRegistrationFile(*record);
    }
    void TearDown() override
    {
        for (auto& sim : sims)
            EXPECT_TRUE(sim->Violations().empty());
        sims.clear();
        GuiTest::TearDown();
    }

    void Publish(const Ports& ports)
    {
        for (const auto& [index, device] : ports) {
            auto sim = std::make_unique<PumpSimulator>(portFolder, index + 1);
            if (device == Device::Silent) sim->Inject(SimFault{SimFaultKind::DeviceSilent, 0, 0, -1});
            if (device == Device::WrongReply) sim->Inject(SimFault{SimFaultKind::WrongFirstByte, 0x23, 0, -1});
            sim->Start();
            sims.push_back(std::move(sim));
        }
    }

    // Plays the search out in port order: once the probed device has the
    // status request, a silent one costs ten empty polls, one that answers
    // is polled once its reply has arrived.
    void RunSearch(CUsbConfigDlg& dlg, const Ports& ports)
    {
        size_t k = 0;
        for (const auto& [index, device] : ports) {
            PumpSimulator& sim = *sims[k++];
            if (!dlg.GetSafeHwnd() || dlg.m_nPollTimer == 0) return;
            EXPECT_EQ(dlg.m_nCandidate, index);
            EXPECT_TRUE(sim.WaitForFrames(1, std::chrono::seconds(2)));
            if (device == Device::Silent) {
                AdvanceTimers(1000);
                continue;
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            uint32_t queued = 0;
            while (!(dlg.m_link.m_pPort && dlg.m_link.m_pPort->QueuedInput(queued) && queued >= 2) &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            AdvanceTimers(100);
        }
    }

    // The frames each published device received.
    std::vector<size_t> FramesSeen() const
    {
        std::vector<size_t> counts;
        for (const auto& sim : sims)
            counts.push_back(sim->Frames().size());
        return counts;
    }

    testsupport::TempDataFolder folder;
    std::string portFolder = folder.Root() + "/ports";
    testsupport::ScopedEnv portDir{"NUVOLEX_PORT_DIR", portFolder};
    std::vector<std::unique_ptr<PumpSimulator>> sims;
};

struct SearchCase {
    const char* name;
    Ports ports;
    int autoStart;
    int foundPort;        // -1: none answers
    bool tooSlow = false; // every port reports 19200 baud as its maximum
};

class UsbSearchTest : public UsbConfigDlgTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(UsbSearchTest, ProbesThePresentPortsInOrderAndStoresTheFirstThatAnswers)
{
    const SearchCase& c = GetParam();
    Publish(c.ports);
    testsupport::FaultyPorts ports;
    if (c.tooSlow) ports.SetFaults({.maxBaud = serial::BAUD_19200});
    // Whether any port opens for a probe; when none does, the search ends at once.
    const bool probes = !c.ports.empty() && !c.tooSlow;
    CUsbConfigDlg dlg(nullptr, ports);
    dlg.m_bAutoStart = c.autoStart;
    if (c.autoStart) ExpectMessageBox(msg::kAskSearchPort, IDOK);
    ExpectDialog(134, [&](Ui& ui) {
        if (!c.autoStart) {
            EXPECT_FALSE(ui.Enabled(kApply));
            EXPECT_FALSE(ui.Enabled(kPortCombo));
            ExpectMessageBox(msg::kAskSearchPort, IDOK);
            if (!probes) ExpectMessageBox(msg::kNoPort, IDOK);
            ui.Click(kDetect);
        }
        if (probes) {
            EXPECT_FALSE(ui.Enabled(kDetect));
            EXPECT_FALSE(ui.Enabled(IDCANCEL));
            EXPECT_GT(pf::WaitCursorDepth(), 0);
        }
        if (c.foundPort >= 0 && !c.autoStart) ExpectMessageBox(msg::kPortFound, IDOK);
        if (c.foundPort < 0 && probes) ExpectMessageBox(msg::kNoPort, IDOK);
        RunSearch(dlg, c.ports);
        if (c.foundPort >= 0) return; // the dialog ended itself
        // Nothing found: the port stored before is back and the dialog usable.
        EXPECT_EQ(pf::WaitCursorDepth(), 0);
        EXPECT_EQ(ui.Text(kPortCombo), CSystemData::ComPortText(kPortBefore));
        EXPECT_TRUE(ui.Enabled(kDetect));
        EXPECT_FALSE(ui.Enabled(kApply));
        ui.Click(IDCANCEL);
    });

    EXPECT_EQ(dlg.DoModal(), c.foundPort >= 0 ? IDOK : IDCANCEL);
    EXPECT_EQ(linkdata::StoredComPort(), c.foundPort >= 0 ? c.foundPort : kPortBefore);
    EXPECT_EQ(pf::WaitCursorDepth(), 0);
    // Each present port got one status request up to the one that answered.
    std::vector<size_t> expected;
    for (const auto& [index, device] : c.ports)
        expected.push_back(probes && (c.foundPort < 0 || index <= c.foundPort) ? 1 : 0);
    EXPECT_EQ(FramesSeen(), expected);
    // The ports are free again.
    for (const auto& [index, device] : c.ports) {
        const serial::Handle port = serial::Open(CSystemData::ComPortText(index).str());
        EXPECT_NE(port, serial::kInvalidHandle);
        serial::Close(port);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, UsbSearchTest,
    ::testing::Values(SearchCase{"PumpOnTheThirdPortFromTheMenu",
                                 {{0, Device::Silent}, {1, Device::WrongReply}, {2, Device::Pump}, {4, Device::Pump}},
                                 0,
                                 2},
                      SearchCase{
                          "PumpFoundAtFirstRunWithoutMessage", {{1, Device::WrongReply}, {3, Device::Pump}}, 1, 3},
                      SearchCase{"NoDeviceAnswers", {{1, Device::Silent}, {5, Device::WrongReply}}, 0, -1},
                      SearchCase{"NoPortPresent", {}, 0, -1},
                      SearchCase{"PumpBehindATooSlowPortIsSkipped", {{2, Device::Pump}}, 0, -1, true}),
    [](const auto& info) { return info.param.name; });

// The maximum rate is a property of each port: a device behind a port that
// reports 19200 baud is not taken, and the search goes on to the next.
TEST_F(UsbConfigDlgTest, APortReportingAtMost19200IsSkippedEvenWhenADeviceAnswersThere)
{
    Publish({{1, Device::Pump}, {2, Device::Pump}});
    testsupport::FaultyPorts ports;
    ports.SetPortFaults("COM2", {.maxBaud = serial::BAUD_19200});
    CUsbConfigDlg dlg(nullptr, ports);
    dlg.m_bAutoStart = 1;
    ExpectMessageBox(msg::kAskSearchPort, IDOK);
    ExpectDialog(134, [&](Ui&) {
        EXPECT_EQ(dlg.m_nCandidate, 2); // COM2 refused at its opening, COM3 probed
        ASSERT_TRUE(sims[1]->WaitForFrames(1, std::chrono::seconds(2)));
        ASSERT_TRUE(sims[1]->WaitForQueuedInput(2, std::chrono::seconds(2)));
        AdvanceTimers(100);
    });

    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(linkdata::StoredComPort(), 2);
    EXPECT_EQ(FramesSeen(), (std::vector<size_t>{0, 1}));
}

// A silent device costs ten polls (one second), a wrong answer only the
// poll that reads it; neither waits for the per-port time-out.
TEST_F(UsbConfigDlgTest, ASilentDeviceIsLeftAfterTenPollsAndAWrongReplyAtOnce)
{
    Publish({{0, Device::Silent}, {1, Device::WrongReply}, {2, Device::Pump}});
    CUsbConfigDlg dlg;
    dlg.m_bAutoStart = 1;
    ExpectMessageBox(msg::kAskSearchPort, IDOK);
    ExpectDialog(134, [&](Ui&) {
        ASSERT_EQ(dlg.m_nCandidate, 0);
        ASSERT_TRUE(sims[0]->WaitForFrames(1, std::chrono::seconds(2)));
        AdvanceTimers(900);
        EXPECT_EQ(dlg.m_nCandidate, 0); // nine empty polls
        AdvanceTimers(100);
        ASSERT_EQ(dlg.m_nCandidate, 1); // the tenth gives the port up
        ASSERT_TRUE(sims[1]->WaitForFrames(1, std::chrono::seconds(2)));
        ASSERT_TRUE(sims[1]->WaitForQueuedInput(2, std::chrono::seconds(2)));
        AdvanceTimers(100);
        ASSERT_EQ(dlg.m_nCandidate, 2); // the wrong first byte, read at the first poll
        ASSERT_TRUE(sims[2]->WaitForFrames(1, std::chrono::seconds(2)));
        ASSERT_TRUE(sims[2]->WaitForQueuedInput(2, std::chrono::seconds(2)));
        AdvanceTimers(100);
    });

    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(linkdata::StoredComPort(), 2);
    EXPECT_EQ(FramesSeen(), (std::vector<size_t>{1, 1, 1}));
}

// Without a port folder the COM names are the system's serial devices by
// their stable names: the search finds the pump link there with no set-up.
TEST_F(UsbConfigDlgTest, DetectionFindsThePumpAmongTheByIdDevicesWithoutAPortFolder)
{
    if (std::filesystem::exists("/etc/nuvolexa/ports")) GTEST_SKIP() << "this machine has a port folder";
    testsupport::ScopedEnvironment noPortFolder("NUVOLEX_PORT_DIR", nullptr);
    const std::string byId = folder.Root() + "/by-id";
    testsupport::ScopedEnvironment byIdFolder("NUVOLEX_SERIAL_BY_ID", byId.c_str());
    // Two adapters: a silent one first in name order, then the pump link.
    sims.push_back(std::make_unique<PumpSimulator>(byId, "usb-Maker_Adapter_A1-if00-port0"));
    sims.back()->Inject(SimFault{SimFaultKind::DeviceSilent, 0, 0, -1});
    sims.push_back(std::make_unique<PumpSimulator>(byId, "usb-Maker_Pump_Link_B2-if00-port0"));
    for (auto& sim : sims)
        sim->Start();

    CUsbConfigDlg dlg;
    dlg.m_bAutoStart = 1;
    ExpectMessageBox(msg::kAskSearchPort, IDOK);
    ExpectDialog(134, [&](Ui&) { RunSearch(dlg, {{0, Device::Silent}, {1, Device::Pump}}); });

    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(linkdata::StoredComPort(), 1); // COM2: the second device by name
    EXPECT_EQ(FramesSeen(), (std::vector<size_t>{1, 1}));
}

TEST_F(UsbConfigDlgTest, ManualChoiceIsStoredByApplyAndNothingByCancel)
{
    for (const int answer : {IDCANCEL, IDOK}) {
        CUsbConfigDlg dlg;
        ExpectDialog(134, [answer](Ui& ui) {
            EXPECT_EQ(ui.Text(kMethodCombo), "Auto");
            EXPECT_EQ(ui.Text(kPortCombo), "COM7");
            ui.Select(kMethodCombo, 1);
            EXPECT_TRUE(ui.Enabled(kPortCombo));
            EXPECT_TRUE(ui.Enabled(kApply));
            EXPECT_FALSE(ui.Enabled(kDetect));
            ui.Select(kPortCombo, 4);
            ui.Enter(); // never ends the dialog
            EXPECT_TRUE(ui.IsOpen());
            ui.Click(answer == IDOK ? kApply : static_cast<UINT>(IDCANCEL));
        });
        EXPECT_EQ(dlg.DoModal(), answer);
        EXPECT_EQ(linkdata::StoredComPort(), answer == IDOK ? 4 : kPortBefore);
    }
    EXPECT_TRUE(MessageBoxesShown().empty());
}

TEST_F(UsbConfigDlgTest, CancellingTheQuestionAtFirstRunEndsTheDialog)
{
    Publish({{2, Device::Pump}});
    CUsbConfigDlg dlg;
    dlg.m_bAutoStart = 1;
    ExpectMessageBox(msg::kAskSearchPort, IDCANCEL);

    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(linkdata::StoredComPort(), kPortBefore);
    EXPECT_EQ(FramesSeen(), std::vector<size_t>{0});
}

TEST_F(UsbConfigDlgTest, ClosingDuringTheSearchPutsTheStoredPortBackAndFreesThePort)
{
    Publish({{0, Device::Silent}});
    CUsbConfigDlg dlg;
    dlg.m_bAutoStart = 1;
    ExpectMessageBox(msg::kAskSearchPort, IDOK);
    ExpectDialog(134, [&](Ui& ui) {
        EXPECT_EQ(linkdata::StoredComPort(), 0); // the link reads the probed port from the file
        AdvanceTimers(500);
        ui.Escape();
    });

    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(linkdata::StoredComPort(), kPortBefore);
    EXPECT_EQ(pf::WaitCursorDepth(), 0);
    const serial::Handle port = serial::Open("COM1");
    EXPECT_NE(port, serial::kInvalidHandle);
    serial::Close(port);
    AdvanceTimers(30000); // no timer of the ended dialog is left
}

} // namespace
