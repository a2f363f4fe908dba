// The keyboard focus when the window that has it is disabled: it stays
// there (no other control takes it, no kill-focus runs), across a modal and
// across a deactivation of its top-level window, and once enabled again the
// window is clicked and focused as before. The focus of a window destroyed
// or hidden while its top-level window is inactive goes to its parent.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>

#include "resources/MessageIds.h"
#include "tests/gui/TestWindows.h"
#include "tests/support/NamedCases.h"

using pf::test::ExpectMessageBox;
using pf::test::FocusLog;
using pf::test::GuiTest;
using pf::test::Ui;

namespace {

using testsupport::PrintTo;

constexpr UINT kFirst = 1000; // an edit
constexpr UINT kGo = 1001;    // a push button
constexpr UINT kLast = 1002;  // an edit
constexpr UINT kPanel = 1050; // a plain window holding kInner
constexpr UINT kInner = 1100; // an edit

const DialogTemplate kFocusTemplate = {
    9010,
    "Focus",
    DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
    "MS Sans Serif",
    8,
    200,
    100,
    {
        {ControlClass::Edit, kFirst, "first", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 7, 80, 14},
        {ControlClass::Button, kGo, "Go", WS_TABSTOP | BS_PUSHBUTTON, 7, 25, 50, 14},
        {ControlClass::Edit, kLast, "last", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 43, 80, 14},
        {ControlClass::Button, IDOK, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 7, 80, 50, 14},
        {ControlClass::Button, IDCANCEL, "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 130, 80, 50, 14},
    }};

// "Go" disables itself, as the pump dialogs' buttons do while their sequence runs.
class FocusDlg : public CDialog {
public:
    FocusDlg() : CDialog(kFocusTemplate) {}
    bool disableOnGo = true;
    // Focus notifications and clicks, as (control, code).
    std::vector<std::pair<UINT, UINT>> notes;
    CWnd panel;
    CEdit inner;

    BOOL OnInitDialog() override
    {
        panel.Create("", WS_VISIBLE, CRect(150, 10, 290, 60), this, kPanel);
        inner.Create(WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, CRect(10, 10, 130, 32), &panel, kInner);
        return CDialog::OnInitDialog();
    }
    size_t Count(UINT id, UINT code) const
    {
        return static_cast<size_t>(std::count(notes.begin(), notes.end(), std::make_pair(id, code)));
    }

protected:
    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        const UINT id = LOWORD(w);
        const UINT code = HIWORD(w);
        if (code == EN_SETFOCUS || code == EN_KILLFOCUS || code == BN_CLICKED) notes.emplace_back(id, code);
        if (id == kGo && code == BN_CLICKED && disableOnGo) GetDlgItem(kGo)->EnableWindow(FALSE);
        return CDialog::OnCommand(w, l);
    }
};

void Activate(CWnd* window)
{
    Ui(window).Activate();
}

class DisabledFocusTest : public GuiTest {
public:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(dlg.Create());
        Activate(&dlg);
    }
    void TearDown() override
    {
        dlg.DestroyWindow();
        GuiTest::TearDown();
    }
    CWnd* Control(UINT id) { return id == kInner ? static_cast<CWnd*>(&dlg.inner) : dlg.GetDlgItem(id); }
    // Another top-level window, to take the activation away from the dialog.
    CWnd* Other()
    {
        if (!other) other = std::make_unique<RecordingWindow>();
        return other.get();
    }

    FocusDlg dlg;
    Ui ui{&dlg};
    std::unique_ptr<RecordingWindow> other;
};

struct DisableCase {
    const char* name;
    UINT control; // the control that has the focus and is disabled
    std::function<void(DisabledFocusTest&, CWnd*)> disable;
    // The window disabled (and enabled again): the control or one around it.
    UINT disabled;
};

class DisableTest : public DisabledFocusTest, public ::testing::WithParamInterface<DisableCase> {};

TEST_P(DisableTest, TheFocusStaysAndTheWindowIsClickedAgainOnceEnabled)
{
    const DisableCase& c = GetParam();
    CWnd* control = Control(c.control);
    control->SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), control);
    dlg.notes.clear();
    {
        FocusLog log(&dlg);
        c.disable(*this, control);
        EXPECT_FALSE(control->IsWindowEnabled());
        EXPECT_EQ(CWnd::GetFocus(), control);
        for (UINT id : log.Taken())
            EXPECT_EQ(id, c.control) << "taken by " << id;
        for (UINT id : {kFirst, kLast}) {
            EXPECT_EQ(dlg.Count(id, EN_SETFOCUS), 0u) << id;
            EXPECT_EQ(dlg.Count(id, EN_KILLFOCUS), 0u) << id;
        }
    }

    // Enabled again: a click reaches it, and the focus moves on as usual.
    (c.disabled == kPanel ? static_cast<CWnd*>(&dlg.panel) : control)->EnableWindow(TRUE);
    dlg.disableOnGo = false;
    dlg.notes.clear();
    ui.Click(c.control);
    EXPECT_EQ(CWnd::GetFocus(), control);
    EXPECT_EQ(dlg.Count(kGo, BN_CLICKED), c.control == kGo ? 1u : 0u);
    ui.Click(kLast);
    ui.Click(kFirst);
    EXPECT_EQ(CWnd::GetFocus(), Control(kFirst));
    // The notifications of a real change run.
    EXPECT_EQ(dlg.Count(kLast, EN_SETFOCUS), c.control == kLast ? 0u : 1u);
    EXPECT_EQ(dlg.Count(kLast, EN_KILLFOCUS), 1u);
    EXPECT_EQ(dlg.Count(kFirst, EN_SETFOCUS), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DisableTest,
    ::testing::Values(
        DisableCase{"ByItsOwnClick", kGo, [](DisabledFocusTest& t, CWnd*) { t.ui.Click(kGo); }, kGo},
        DisableCase{"ByCode", kGo, [](DisabledFocusTest&, CWnd* c) { c->EnableWindow(FALSE); }, kGo},
        DisableCase{"AnEditByCode", kLast, [](DisabledFocusTest&, CWnd* c) { c->EnableWindow(FALSE); }, kLast},
        DisableCase{"AWindowAroundIt", kInner,
                    [](DisabledFocusTest& t, CWnd*) { t.Control(kInner)->GetParent()->EnableWindow(FALSE); }, kPanel},
        DisableCase{"WhileItsTopLevelWindowIsInactive", kGo,
                    [](DisabledFocusTest& t, CWnd* c) {
                        CWnd* dialog = c->GetParent();
                        Activate(t.Other());
                        c->EnableWindow(FALSE);
                        Activate(dialog);
                    },
                    kGo},
        DisableCase{"AcrossAModal", kGo,
                    [](DisabledFocusTest&, CWnd* c) {
                        c->EnableWindow(FALSE);
                        ExpectMessageBox(msg::kAskSure, IDYES);
                        AfxMessageBox(msg::kAskSure, MB_YESNO);
                    },
                    kGo}),
    testsupport::CaseName());

TEST_F(DisabledFocusTest, ADisabledFocusTakesNoKeysNorEnterAndTabGoesOnFromIt)
{
    ui.Focus(kFirst);
    Control(kFirst)->EnableWindow(FALSE);
    ui.TypeKeys("xy");
    EXPECT_EQ(ui.Text(kFirst), "first");
    ui.Tab();
    EXPECT_EQ(ui.Focused(), kGo);

    Control(kGo)->EnableWindow(FALSE);
    dlg.notes.clear();
    ui.Enter();
    EXPECT_TRUE(dlg.notes.empty()); // neither "Go" nor the default button
    EXPECT_TRUE(ui.IsOpen());
    ui.Tab();
    EXPECT_EQ(ui.Focused(), kLast);
}

TEST_F(DisabledFocusTest, TheFocusOfAWindowGoneWhileItsTopLevelWindowIsInactiveGoesToItsParent)
{
    struct Way {
        const char* name;
        std::function<void(CWnd&)> remove;
    };
    for (const Way& way : {Way{"destroyed", [](CWnd& w) { w.DestroyWindow(); }},
                           Way{"hidden", [](CWnd& w) { w.ShowWindow(SW_HIDE); }}}) {
        SCOPED_TRACE(way.name);
        RecordingWindow host;
        CEdit first;
        CEdit second;
        first.Create(WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(10, 10, 100, 32), &host, 700);
        second.Create(WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(10, 40, 100, 62), &host, 701);
        Activate(&host);
        second.SetFocus();
        // The window manager activates another window; the host's code goes
        // on meanwhile (as after a message box, before the host is active again).
        Activate(Other());
        FocusLog log(&host);
        way.remove(second);
        Activate(&host);
        EXPECT_EQ(CWnd::GetFocus(), &host);
        EXPECT_EQ(std::count(log.Taken().begin(), log.Taken().end(), 700u), 0);
        EXPECT_EQ(host.Count(700, EN_SETFOCUS), 0u);
    }
}

} // namespace
