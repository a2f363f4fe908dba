// GUI tests of the main view against the simulated pump published as COM3:
// the factory files of a finished set-up with COM3 chosen, the simulator on
// its pseudo-terminal, and the main frame around a view that opens its ports
// through the test's port double.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/DialogSupport.h"
#include "app/MainFrame.h"
#include "app/NuvolexApp.h"
#include "app/NuvolexView.h"
#include "data/DataFolder.h"
#include "data/FactoryFiles.h"
#include "data/NuvolexDoc.h"
#include "platform/core/SerialPort.h"
#include "pump/PumpComm.h"
#include "resources/gui/Menus.h"
#include "tests/gui/UserFilesFixture.h"
#include "tests/support/FaultyPorts.h"
#include "tests/support/PumpSimulator.h"

inline constexpr int kComIndex = 2; // COM3
inline const CString kUsbOk = "USB COM : OK";

// The pump ID the tests give animal k.
constexpr std::uint32_t PumpIdOf(int k)
{
    return 1301000100u + static_cast<std::uint32_t>(k);
}

// The main view, opening its ports through the test's port double; when
// asked, the Communication Error dialog is recorded by its mode instead of
// opening its window.
class PortView : public CNUVOLEXView {
public:
    PortView(testsupport::FaultyPorts& ports, bool recordCommErrors)
        : m_ports(ports), m_recordCommErrors(recordCommErrors)
    {
    }
    serial::PortOpener& Ports() override { return m_ports; }
    void ShowCommError(int mode) override
    {
        if (m_recordCommErrors)
            commErrors.push_back(mode);
        else
            CNUVOLEXView::ShowCommError(mode);
    }
    std::vector<int> commErrors;

private:
    testsupport::FaultyPorts& m_ports;
    bool m_recordCommErrors;
};

class SimulatedPumpTest : public UserFilesTest {
protected:
    // Whether the view's status probe keeps running after the set-up, or
    // rests after one probe has made status pane 1 read OK, so that the
    // frame logs hold the frames of the test's own sequences only.
    enum class Probe { Running, Resting };
    // Whether the view records the Communication Error dialog (PortView).
    enum class CommErrors { Shown, Recorded };

    SimulatedPumpTest(Probe probe, CommErrors commErrors) : m_probe(probe), m_commErrors(commErrors) {}

    void SetUp() override
    {
        using namespace std::chrono_literals;
        UserFilesTest::SetUp();
        const factoryfiles::Contents files = factoryfiles::Build();
        folder.Put(datafolder::kRegistrationFile, files.registration);
        folder.Put(datafolder::kFundamentalsFile, files.fundamentals);
        FinishSetup();
        auto record = Stored();
        record->m_nComPort = kComIndex;
        dialogsupport::SaveRegistration(*record);

        std::filesystem::create_directories(portFolder);
        sim = std::make_unique<testsupport::PumpSimulator>(portFolder, kComIndex + 1);
        sim->Start();

        auto* frame = new CMainFrame;
        const bool recordCommErrors = m_commErrors == CommErrors::Recorded;
        ASSERT_TRUE(frame->LoadFrame(
            &resources::kMenu128, &resources::kAccelerators128, "Nuvolex",
            [this, recordCommErrors] { return view = new PortView(ports, recordCommErrors); }, &document));
        app.m_pMainWnd = frame;
        ExpectCautionAndStartHint();
        frame->InitialUpdateFrame(&document, TRUE);
        if (m_probe == Probe::Running) return;

        pf::test::AdvanceTimers(3000);
        ASSERT_TRUE(sim->WaitForQueuedInput(2, 2s));
        pf::test::AdvanceTimers(100);
        ASSERT_EQ(pf::test::Ui(app.m_pMainWnd).Pane(1), kUsbOk);
        view->KillTimer(10);
        view->m_nProbeTimer = 0;
        sim->ClearFrames();
    }
    void TearDown() override
    {
        if (view) view->m_bModified = 0; // no closing prompt
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        if (sim) {
            EXPECT_TRUE(sim->Violations().empty());
        }
        sim.reset();
        UserFilesTest::TearDown();
    }

    // Whether `owner` (the view or one of its pump dialogs) has a link
    // sequence under way.
    template <class Owner> static bool LinkRunning(const Owner& owner)
    {
        return owner.m_nPollTimer || owner.m_nRetryTimer || owner.m_nTimeoutTimer;
    }
    // One period of timer 1: when a frame of `owner`'s link is on its way
    // and its reply is coming, first waits until the reply waits in the port.
    template <class Owner> void PollLink(const Owner& owner, bool replyComing = true)
    {
        if (replyComing && owner.m_linkState.m_bAwaitingReply) {
            CPumpComm link(*view, owner.m_linkState);
            sim->WaitForQueuedInput(static_cast<size_t>(link.ExpectedReplyLength()), std::chrono::seconds(2));
        }
        pf::test::AdvanceTimers(100);
    }
    // Polls until `owner`'s sequence has ended.
    template <class Owner> void RunLinkToEnd(const Owner& owner, bool replies = true, int limit = 400)
    {
        for (int i = 0; i < limit && LinkRunning(owner); ++i)
            PollLink(owner, replies);
        ASSERT_FALSE(LinkRunning(owner));
    }

    // The codes of the frames the device received.
    std::vector<uint8_t> Codes() const
    {
        std::vector<uint8_t> codes;
        for (const auto& f : sim->Frames())
            codes.push_back(f.Code());
        return codes;
    }

    CNUVOLEXApp app;
    CNUVOLEXDoc document;
    std::string portFolder = folder.Root() + "/ports";
    testsupport::ScopedEnv portDir{"NUVOLEX_PORT_DIR", portFolder};
    testsupport::FaultyPorts ports;
    std::unique_ptr<testsupport::PumpSimulator> sim;
    PortView* view = nullptr;

private:
    Probe m_probe;
    CommErrors m_commErrors;
};
