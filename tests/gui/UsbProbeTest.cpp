// The main view's USB status probe against a simulated communication device
// published as COM3, with the view in the main frame so that status pane 1
// shows the result; and "I/O(USB) Setup" opened while a probe waits.
#include <chrono>
#include <functional>
#include <memory>

#include "app/NuvolexView.h"
#include "data/DataFolder.h"
#include "data/NuvolexDoc.h"
#include "platform/core/SerialPort.h"
#include "platform/gui/StatusBar.h"
#include "pump/LinkData.h"
#include "resources/MessageIds.h"
#include "tests/gui/SimulatedPumpFixture.h"
#include "tests/support/PumpSimulator.h"
#include "tests/support/NamedCases.h"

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

using namespace std::chrono_literals;

constexpr UINT kIoUsbSetup = 32775;
const CString kProblem = "USB COM : Problem";

class UsbProbeTest : public SimulatedPumpTest {
protected:
    UsbProbeTest() : SimulatedPumpTest(Probe::Running, CommErrors::Shown) {}

    void SetUp() override
    {
        SimulatedPumpTest::SetUp();
        if (HasFatalFailure()) return;
        bar = dynamic_cast<CStatusBar*>(app.m_pMainWnd->GetDescendantWindow(AFX_IDW_STATUS_BAR));
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(view->m_nProbeTimer, 0u);
    }

    size_t Frames() const { return sim->Frames().size(); }

    // Virtual time since the probe timer was started.
    void Advance(int ms)
    {
        elapsed += ms;
        AdvanceTimers(ms);
    }
    // To the next tick of the probe timer (every 3000 ms).
    void ToNextTick() { Advance(3000 - elapsed % 3000); }

    // The next probe period: the tick of timer 10, then, when a status
    // request went out, its arrival at the device and `replyBytes` of the
    // answer back in the port's input queue.
    void ProbeTick(size_t replyBytes)
    {
        const size_t before = Frames();
        ToNextTick();
        if (!view->m_bProbeRunning) return;
        ASSERT_TRUE(sim->WaitForFrames(before + 1, 2s));
        if (replyBytes) {
            ASSERT_TRUE(sim->WaitForQueuedInput(replyBytes, 2s));
        }
    }
    // A whole probe answered by the device: pane 1 reads OK.
    void AnsweredProbe()
    {
        ProbeTick(2);
        Advance(100);
        ASSERT_EQ(Ui(app.m_pMainWnd).Pane(1), kUsbOk);
        ASSERT_EQ(view->m_bProbeRunning, 0);
    }
    void ExpectPane(const CString& text)
    {
        EXPECT_EQ(Ui(app.m_pMainWnd).Pane(1), text);
        EXPECT_EQ(bar->GetPaneIcon(1), text == kUsbOk ? view->m_hIconUsbOk : view->m_hIconUsbProblem);
    }
    // The probe let the port go: it opens again, and the link is idle.
    void ExpectPortFree()
    {
        EXPECT_EQ(view->m_linkState.m_pPort, nullptr);
        EXPECT_EQ(view->m_linkState.m_bAwaitingReply, 0);
        EXPECT_EQ(view->m_bQuietComm, 0);
        EXPECT_EQ(view->m_bProbeRunning, 0);
        EXPECT_EQ(view->m_nProbePollTimer, 0u);
        EXPECT_EQ(view->m_nProbeEndTimer, 0u);
        const serial::Handle port = serial::Open("COM3");
        EXPECT_NE(port, serial::kInvalidHandle);
        serial::Close(port);
    }

    CStatusBar* bar = nullptr;
    int elapsed = 0;
};

TEST_F(UsbProbeTest, TheFirstProbePeriodTurnsThePaneToOk)
{
    ExpectPane(kProblem); // the first update's state
    AnsweredProbe();
    ExpectPane(kUsbOk);
    ASSERT_EQ(sim->Frames().size(), 1u);
    EXPECT_EQ(sim->Frames()[0].bytes, (std::vector<uint8_t>{0x12, 0x12}));
    ExpectPortFree();
    EXPECT_TRUE(MessageBoxesShown().empty());
}

// ---- one probe period from "USB COM : OK", by what the device does ----------------------

struct ProbeCase {
    const char* name;
    std::function<void(PumpSimulator&, CNUVOLEXView&)> arrange;
    bool sent;         // a status request reaches the device
    size_t replyBytes; // bytes of the answer to wait for before the first poll
    bool doneAt100;    // the probe has ended at the first poll
    CString pane;      // pane 1 at the end of the period
};

class UsbProbeCaseTest : public UsbProbeTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(UsbProbeCaseTest, OneProbePeriod)
{
    const ProbeCase& c = GetParam();
    AnsweredProbe();
    sim->ClearFrames();
    c.arrange(*sim, *view);

    ProbeTick(c.replyBytes);
    EXPECT_EQ(Frames(), c.sent ? 1u : 0u);
    EXPECT_EQ(view->m_bProbeRunning, c.sent ? 1 : 0);
    if (c.sent) {
        EXPECT_EQ(view->m_bQuietComm, 1);
        Advance(100);
        EXPECT_EQ(view->m_bProbeRunning, c.doneAt100 ? 0 : 1);
        if (!c.doneAt100) {
            Advance(300);
            ExpectPane(kUsbOk); // still waiting 400 ms after the write
            EXPECT_EQ(view->m_bProbeRunning, 1);
        }
        Advance(100); // 500 ms after the write the probe has ended
    }
    ExpectPane(c.pane);
    EXPECT_TRUE(MessageBoxesShown().empty());
    // What a test changed to hold the probe back is put right; the port is free.
    view->m_linkState.m_bAwaitingReply = 0;
    view->m_bCommInProgress = 0;
    sim->Replug();
    ExpectPortFree();
}

const SimFault kSilent{SimFaultKind::DeviceSilent, 0, 0, -1};
const SimFault kWrongFirst{SimFaultKind::WrongFirstByte, 0x23, 0, -1, 0x12};
const SimFault kShort{SimFaultKind::Short, 0, 0, -1, 0x12};

INSTANTIATE_TEST_SUITE_P(
    Device, UsbProbeCaseTest,
    ::testing::Values(
        ProbeCase{"Answers", [](PumpSimulator&, CNUVOLEXView&) {}, true, 2, true, kUsbOk},
        ProbeCase{"Silent", [](PumpSimulator& s, CNUVOLEXView&) { s.Inject(kSilent); }, true, 0, false, kProblem},
        ProbeCase{"WrongFirstByte", [](PumpSimulator& s, CNUVOLEXView&) { s.Inject(kWrongFirst); }, true, 2, true,
                  kProblem},
        ProbeCase{"ShortReply", [](PumpSimulator& s, CNUVOLEXView&) { s.Inject(kShort); }, true, 1, false, kProblem},
        ProbeCase{"Unplugged", [](PumpSimulator& s, CNUVOLEXView&) { s.Unplug(); }, false, 0, false, kProblem},
        ProbeCase{"LinkAwaitsAReply", [](PumpSimulator&, CNUVOLEXView& v) { v.m_linkState.m_bAwaitingReply = 1; },
                  false, 0, false, kUsbOk},
        ProbeCase{"CommandUnderWay", [](PumpSimulator&, CNUVOLEXView& v) { v.m_bCommInProgress = 1; }, false, 0, false,
                  kUsbOk}),
    testsupport::CaseName());

TEST_F(UsbProbeTest, AFailedWriteLeavesThePaneAsItWas)
{
    for (const CString& before : {kUsbOk, kProblem}) {
        SCOPED_TRACE(before.str());
        ports.SetFaults({});
        if (before == kUsbOk) {
            AnsweredProbe();
        } else {
            ports.SetFaults({.failConfigure = true}); // the open fails
            ToNextTick();
        }
        ExpectPane(before);
        sim->ClearFrames();
        ports.SetFaults({.failWrite = true});
        ToNextTick();
        EXPECT_EQ(Frames(), 0u);
        ExpectPane(before);
        ports.SetFaults({});
        ExpectPortFree();
    }
    EXPECT_TRUE(MessageBoxesShown().empty());
}

// The re-use mark of Pump Recognition lasts seven probe periods, whether
// the probe runs or is held back by a command under way.
TEST_F(UsbProbeTest, TheReuseMarkClearsAtTheSeventhProbeTick)
{
    for (const int commandUnderWay : {0, 1}) {
        SCOPED_TRACE(commandUnderWay);
        view->m_bCommInProgress = commandUnderWay;
        view->m_bProbeHold = 1;
        view->m_nProbeHoldTicks = 0;
        for (int tick = 1; tick <= 6; ++tick) {
            ProbeTick(commandUnderWay ? 0 : 2);
            EXPECT_EQ(view->m_bProbeRunning, commandUnderWay ? 0 : 1);
            EXPECT_EQ(view->m_bProbeHold, 1);
            EXPECT_EQ(view->m_nProbeHoldTicks, tick);
            Advance(100);
        }
        ToNextTick();
        EXPECT_EQ(view->m_bProbeHold, 0);
        EXPECT_EQ(view->m_nProbeHoldTicks, 0);
        Advance(500);
        view->m_bCommInProgress = 0;
    }
}

// ---- I/O(USB) Setup while the probe runs ------------------------------------------------------

// A probe waiting for its reply when the command opens the dialog is ended
// first, so the dialog's search finds the port free and the device there.
TEST_F(UsbProbeTest, SetupOpenedWhileAProbeWaitsFindsTheDevice)
{
    AnsweredProbe();
    ProbeTick(2); // written and answered, not yet polled
    ASSERT_EQ(view->m_bProbeRunning, 1);
    sim->ClearFrames();

    ExpectDialog(134, [this](Ui& ui) {
        EXPECT_EQ(view->m_bProbeRunning, 0);
        EXPECT_EQ(view->m_bCommInProgress, 1);
        EXPECT_EQ(view->m_linkState.m_pPort, nullptr);
        Advance(3000); // no probe while the dialog is open
        EXPECT_EQ(Frames(), 0u);
        ExpectMessageBox(msg::kAskSearchPort, IDOK);
        ExpectMessageBox(msg::kPortFound, IDOK);
        ui.Click(1906);
        ASSERT_TRUE(sim->WaitForFrames(1, 2s));
        ASSERT_TRUE(sim->WaitForQueuedInput(2, 2s));
        Advance(100);
    });
    view->SendMessage(WM_COMMAND, kIoUsbSetup, 0);

    EXPECT_EQ(linkdata::StoredComPort(), kComIndex);
    EXPECT_EQ(view->m_bCommInProgress, 0);
    ASSERT_NE(view->m_nProbeTimer, 0u);
    // The next probe period answers again.
    ProbeTick(2);
    Advance(100);
    ExpectPane(kUsbOk);
    ExpectPortFree();
}

} // namespace
