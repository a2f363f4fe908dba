// The standard controls driven like a user drives them.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <memory>

#include "tests/gui/TestWindows.h"

using pf::test::GuiTest;
using pf::test::Ui;

namespace {

// Style of the single-line edits; multi-line ones add ES_MULTILINE.
constexpr DWORD kEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// RecordingWindow logs its children's notifications, mouse moves and scrolls, and the tests count
// them by control id and code.
class ControlsTest : public GuiTest {
protected:
    RecordingWindow wnd;
    Ui ui{&wnd};
};

} // namespace

TEST_F(ControlsTest, ComboSelectionChangeComesOnlyFromTheUser)
{
    CComboBox combo;
    ASSERT_TRUE(
        combo.Create(WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(10, 10, 210, 130), &wnd, 500));
    // The rectangle includes the drop-down list; the field keeps the standard height.
    CRect r;
    combo.GetWindowRect(&r);
    // A height of 120 was asked for, but the measured rectangle has only the field height,
    // although the list still drops down.
    EXPECT_EQ(r.Height(), CComboBox::kFieldHeight);

    EXPECT_EQ(combo.AddString("first"), 0);
    EXPECT_EQ(combo.AddString("second"), 1);
    EXPECT_EQ(combo.GetCurSel(), -1); // adding never selects
    EXPECT_EQ(combo.SetCurSel(1), 1);
    // An index out of range returns CB_ERR and also clears the current selection, as the next line
    // shows.
    EXPECT_EQ(combo.SetCurSel(7), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), -1);
    CDataExchange load{FALSE, &wnd};
    int index = 0;
    // Loading index 0 through DDX selects item 0 without a notification.
    DDX_CBIndex(&load, 500, index);
    EXPECT_EQ(combo.GetCurSel(), 0);
    combo.ResetContent();
    combo.AddString("again");
    combo.SetCurSel(0);
    combo.AddString("more");
    // None of the selections made from code above sent CBN_SELCHANGE.
    EXPECT_EQ(wnd.Count(500, CBN_SELCHANGE), 0u);

    ui.Select(500, 1);
    // One selection by the user sends exactly one notification.
    EXPECT_EQ(wnd.Count(500, CBN_SELCHANGE), 1u);
    EXPECT_EQ(combo.GetCurSel(), 1);
    CString text;
    combo.GetLBText(1, text);
    EXPECT_EQ(text, "more");
}

TEST_F(ControlsTest, SortedComboKeepsItsOrderWithoutCase)
{
    CComboBox combo;
    combo.Create(WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, CRect(10, 10, 210, 130), &wnd, 501);
    EXPECT_EQ(combo.AddString("beta"), 0);
    // Sorting ignores case, so "Alpha" goes before "beta"; FindStringExact likewise matches
    // "ALPHA".
    EXPECT_EQ(combo.AddString("Alpha"), 0);
    EXPECT_EQ(combo.AddString("gamma"), 2);
    EXPECT_EQ(combo.FindStringExact(-1, "ALPHA"), 0);
    EXPECT_EQ(combo.FindStringExact(-1, "delta"), CB_ERR);
    // The edit part of a drop-down combo carries the window text.
    combo.SetWindowText("typed");
    EXPECT_EQ(combo.GetWindowText(), "typed");
}

TEST_F(ControlsTest, ChecksAndRadiosToggleOnlyWhenAutomatic)
{
    CButton plainCheck, autoCheck, radio1, radio2, radio3, plainRadio;
    plainCheck.Create("plain", WS_VISIBLE | BS_CHECKBOX, CRect(10, 10, 110, 30), &wnd, 601);
    autoCheck.Create("auto", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 40, 110, 60), &wnd, 602);
    radio1.Create("r1", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(10, 70, 110, 90), &wnd, 603);
    radio2.Create("r2", WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(10, 100, 110, 120), &wnd, 604);
    radio3.Create("r3", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(10, 130, 110, 150), &wnd, 605);
    plainRadio.Create("p", WS_VISIBLE | WS_GROUP | BS_RADIOBUTTON, CRect(10, 160, 110, 180), &wnd, 606);

    // A plain check box sends BN_CLICKED but never changes its state; only SetCheck does, which is
    // why the count below is 2.
    ui.Click(601);
    EXPECT_EQ(plainCheck.GetCheck(), 0);
    plainCheck.SetCheck(1);
    ui.Click(601);
    EXPECT_EQ(plainCheck.GetCheck(), 1);
    EXPECT_EQ(wnd.Count(601, BN_CLICKED), 2u);

    ui.Click(602);
    EXPECT_EQ(autoCheck.GetCheck(), 1);
    ui.Click(602);
    EXPECT_EQ(autoCheck.GetCheck(), 0);

    // Radio3 opens its own group through WS_GROUP, so clicks on radio1 and radio2 never uncheck
    // it.
    radio3.SetCheck(1);
    ui.Click(603);
    ui.Click(604);
    EXPECT_EQ(radio1.GetCheck(), 0);
    EXPECT_EQ(radio2.GetCheck(), 1);
    EXPECT_EQ(radio3.GetCheck(), 1); // another group

    // A plain radio does not check itself when clicked but still notifies.
    ui.Click(606);
    EXPECT_EQ(plainRadio.GetCheck(), 0);
    EXPECT_EQ(wnd.Count(606, BN_CLICKED), 1u);

    CDataExchange save{TRUE, &wnd};
    int choice = -2;
    // Saving gives the index of the checked button counted from 603 up to the next WS_GROUP
    // button: radio2 is 1.
    DDX_Radio(&save, 603, choice);
    EXPECT_EQ(choice, 1);
    CDataExchange load{FALSE, &wnd};
    choice = 0;
    // Loading 0 checks radio1 and clears the rest of its group, leaving radio3 alone.
    DDX_Radio(&load, 603, choice);
    EXPECT_EQ(radio1.GetCheck(), 1);
    EXPECT_EQ(radio2.GetCheck(), 0);
    EXPECT_EQ(radio3.GetCheck(), 1);
}

TEST_F(ControlsTest, TextLimitHoldsForTypingAndPastingOnly)
{
    CEdit edit, remark;
    edit.Create(kEdit, CRect(10, 10, 210, 32), &wnd, 700);
    remark.Create(kEdit | ES_MULTILINE, CRect(10, 40, 210, 80), &wnd, 701);
    edit.LimitText(5);
    // The limit is set through the method on one edit and through the raw message on the other;
    // both must hold.
    remark.SendMessage(EM_LIMITTEXT, 5);

    // Text set by code is never cut.
    edit.SetWindowText("1234567890");
    EXPECT_EQ(edit.GetWindowText(), "1234567890");
    ui.Focus(700);
    edit.SetSel(10, 10);
    // Typing at the end of a text already past the limit is refused, but the text is not cut.
    ui.TypeKeys("x");
    EXPECT_EQ(edit.GetWindowText(), "1234567890");

    ui.Type(700, "abcdefgh");
    // Typed characters beyond the limit are dropped: 8 typed, 5 kept.
    EXPECT_EQ(edit.GetWindowText(), "abcde");

    QApplication::clipboard()->setText("XYZ123");
    edit.SetWindowText("ab");
    ui.Focus(700);
    edit.SetSel(2, 2);
    ui.Key(Qt::Key_V, Qt::ControlModifier);
    // Paste is cut to fit: "ab" plus 3 of the 6 clipboard characters.
    EXPECT_EQ(edit.GetWindowText(), "abXYZ");

    remark.SetWindowText("line1\r\nline2");
    EXPECT_EQ(remark.GetWindowText(), "line1\r\nline2");
    remark.SetWindowText("");
    ui.Focus(701);
    ui.Key(Qt::Key_V, Qt::ControlModifier);
    ui.TypeKeys("QQ");
    // The multi-line edit keeps the same limit: the paste fills it with 5 characters, so the typed
    // "QQ" is refused.
    EXPECT_EQ(remark.GetWindowText(), "XYZ12");
}

TEST_F(ControlsTest, EverySingleByteSurvivesTheWidgets)
{
    std::string bytes;
    // Every byte from 0x20 to 0xFF except 0x7F; each widget must hand back exactly these bytes.
    for (int b = 0x20; b < 0x100; ++b) {
        if (b != 0x7F) bytes += static_cast<char>(b);
    }
    CEdit edit;
    CStatic label;
    CComboBox combo;
    edit.Create(kEdit, CRect(10, 10, 210, 32), &wnd, 700);
    label.Create("", WS_VISIBLE | SS_LEFT, CRect(10, 40, 210, 60), &wnd, 701);
    combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 70, 210, 170), &wnd, 702);
    edit.SetWindowText(CString(bytes));
    label.SetWindowText(CString(bytes));
    combo.AddString(bytes.c_str());
    CString fromCombo;
    combo.GetLBText(0, fromCombo);
    EXPECT_EQ(edit.GetWindowText().str(), bytes);
    EXPECT_EQ(label.GetWindowText().str(), bytes);
    EXPECT_EQ(fromCombo.str(), bytes);
}

TEST_F(ControlsTest, PlainStaticsLetMouseMovesThroughToTheParent)
{
    CStatic label, notifying;
    label.Create("label", WS_VISIBLE | SS_LEFT, CRect(50, 50, 150, 70), &wnd, 800);
    notifying.Create("hint", WS_VISIBLE | SS_NOTIFY, CRect(50, 100, 150, 120), &wnd, 801);

    // A plain static passes mouse moves through, so the parent sees them at its own coordinates.
    ui.MouseMove(60, 55);
    ASSERT_FALSE(wnd.moves.empty());
    EXPECT_EQ(wnd.moves.back(), CPoint(60, 55));

    wnd.moves.clear();
    ui.MouseMove(60, 105);
    // SS_NOTIFY makes the static take the moves itself, and clicks on it send STN_CLICKED.
    EXPECT_TRUE(wnd.moves.empty());
    ui.Click(801);
    EXPECT_EQ(wnd.Count(801, STN_CLICKED), 1u);
}

TEST_F(ControlsTest, ScrollBarsOnlyReportAndTheHandlerMovesThem)
{
    CScrollBar bar;
    bar.Create(WS_VISIBLE | SBS_VERT, CRect(300, 20, 317, 220), &wnd, 3180);
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    info.nMax = 29;
    info.nPage = 12;
    info.nPos = 0;
    // Range 0 to 29 with a page of 12, so the highest reachable position is 29 − 12 + 1 = 18.
    bar.SetScrollInfo(&info);
    auto* widget = qobject_cast<QScrollBar*>(bar.GetWidget());

    ui.ClickAt(308, 216); // the down arrow
    ASSERT_GE(wnd.scrolls.size(), 2u);
    EXPECT_EQ(wnd.scrolls.front(), std::make_pair(UINT(SB_LINEDOWN), 0u));
    EXPECT_EQ(wnd.scrolls.back().first, UINT(SB_ENDSCROLL));
    // The arrow only reports SB_LINEDOWN and then SB_ENDSCROLL; the position stays 0 because no
    // handler moved it.
    EXPECT_EQ(bar.GetScrollPos(), 0);
    EXPECT_EQ(widget->value(), 0);

    wnd.scrolls.clear();
    ui.ClickAt(308, 190); // the trough below the thumb
    ASSERT_FALSE(wnd.scrolls.empty());
    EXPECT_EQ(wnd.scrolls.front().first, UINT(SB_PAGEDOWN));
    EXPECT_EQ(widget->sliderPosition(), 0);

    // The handler's position moves the thumb, within the last full page.
    EXPECT_EQ(bar.SetScrollPos(5), 0);
    EXPECT_EQ(widget->value(), 5);
    bar.SetScrollPos(100);
    // 100 is clamped to 18, the last position that still shows a full page.
    EXPECT_EQ(bar.GetScrollPos(), 18);
}

TEST_F(ControlsTest, GroupBoxesLetClicksThroughAndProgressBarsWrap)
{
    CButton group, inside;
    group.Create("Operator", WS_VISIBLE | BS_GROUPBOX, CRect(5, 5, 300, 100), &wnd, 1231);
    inside.Create("Reg.", WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 30, 100, 55), &wnd, 3);
    // The point lies inside both the group box and the button; the group box lets the click
    // through to the button.
    ui.ClickAt(60, 40);
    EXPECT_EQ(wnd.Count(3, BN_CLICKED), 1u);
    EXPECT_EQ(group.GetWindowText(), "Operator");

    CProgressCtrl progress;
    progress.Create(WS_VISIBLE, CRect(5, 120, 300, 140), &wnd, 1);
    progress.SetRange(0, 100);
    progress.SetStep(40);
    progress.StepIt();
    progress.StepIt();
    EXPECT_EQ(progress.GetPos(), 80);
    // Range 0 to 100, step 40: 40, 80, then 120, which wraps to 20.
    progress.StepIt(); // past the end: round again from the start
    EXPECT_EQ(progress.GetPos(), 20);
    // SetPos returns the previous position, 20, and clamps 500 to the top of the range, 100.
    EXPECT_EQ(progress.SetPos(500), 20);
    EXPECT_EQ(progress.GetPos(), 100);
}

TEST_F(ControlsTest, HidingTheFocusedControlGivesTheFocusToTheParent)
{
    CEdit first, second;
    first.Create(kEdit, CRect(10, 10, 210, 32), &wnd, 900);
    second.Create(kEdit, CRect(10, 40, 210, 62), &wnd, 901);
    ui.Focus(900);
    wnd.commands.clear();
    // Hiding the focused edit sends it EN_KILLFOCUS and gives the focus to the parent, not to the
    // next edit.
    first.ShowWindow(SW_HIDE);
    EXPECT_EQ(CWnd::GetFocus(), &wnd);
    EXPECT_EQ(wnd.Count(900, EN_KILLFOCUS), 1u);
    EXPECT_EQ(wnd.Count(901, EN_SETFOCUS), 0u);
}

TEST_F(ControlsTest, DestroyingRunsDestroyParentsFirstAndTheFinalCallChildrenFirst)
{
    // Logs each window's OnDestroy and final call, and in the final call notes whether its widget
    // still exists.
    struct Tracked : public CWnd {
        std::vector<std::string>* log = nullptr;
        QPointer<QWidget> widget;
        const MessageMapBase* GetMessageMap() const override
        {
            static const auto map = MessageMap<Tracked>(CWnd::GetMessageMap()).Destroy(&Tracked::OnDestroy);
            return &map;
        }
        void OnDestroy() { log->push_back("destroy" + std::to_string(GetDlgCtrlID())); }
        void PostNcDestroy() override
        {
            // Every widget of the tree still exists at this point.
            log->push_back("final" + std::to_string(GetDlgCtrlID()) + (widget ? "+" : "-"));
        }
    };
    std::vector<std::string> log;
    Tracked top, child, grandchild;
    for (Tracked* t : {&top, &child, &grandchild})
        t->log = &log;
    top.Create("top", 0, CRect(0, 0, 100, 100), nullptr, 1);
    child.Create("child", WS_VISIBLE, CRect(0, 0, 50, 50), &top, 2);
    grandchild.Create("grandchild", WS_VISIBLE, CRect(0, 0, 20, 20), &child, 3);
    top.widget = top.GetWidget();
    child.widget = child.GetWidget();
    grandchild.widget = grandchild.GetWidget();
    EXPECT_EQ(top.GetDescendantWindow(3), &grandchild);
    // GetDlgItem searches only direct children, while GetDescendantWindow also finds the
    // grandchild.
    EXPECT_EQ(top.GetDlgItem(3), nullptr);

    top.DestroyWindow();
    // OnDestroy runs from the top down and the final calls run from the bottom up; every widget
    // still exists during the final calls.
    EXPECT_EQ(log, (std::vector<std::string>{"destroy1", "destroy2", "destroy3", "final3+", "final2+", "final1+"}));
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
    // The top widget has been deleted by the time DestroyWindow returns.
    EXPECT_TRUE(top.widget.isNull());
}

// A window answers for its children by number from what it saw last; every
// change of its children shows in the next answer.
TEST_F(ControlsTest, ChildByNumberFollowsEveryChangeOfTheChildren)
{
    CWnd top;
    top.Create("top", 0, CRect(0, 0, 100, 100), nullptr, 1);
    auto first = std::make_unique<CWnd>();
    auto second = std::make_unique<CWnd>();
    first->Create("first", WS_VISIBLE, CRect(0, 0, 10, 10), &top, 7);
    EXPECT_EQ(top.GetDlgItem(8), nullptr);
    second->Create("second", WS_VISIBLE, CRect(0, 0, 10, 10), &top, 8);
    EXPECT_EQ(top.GetDlgItem(7), first.get());
    // A miss for id 8 is not remembered, so a child created afterwards is found.
    EXPECT_EQ(top.GetDlgItem(8), second.get()); // made after a miss

    second->SetDlgCtrlID(7); // two with one number: the first in order answers
    EXPECT_EQ(top.GetDlgItem(8), nullptr);
    EXPECT_EQ(top.GetDlgItem(7), first.get());
    first->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); // to the top of the order
    // Once first's place in the order changes, the lookup for the shared id picks second.
    EXPECT_EQ(top.GetDlgItem(7), second.get());
    first->GetWidget()->lower(); // moved by the toolkit itself
    // Lowering first's widget directly, bypassing SetWindowPos, also changes the answer, so the
    // lookup follows the toolkit's own stacking.
    EXPECT_EQ(top.GetDlgItem(7), first.get());

    first->DestroyWindow();
    // Once first is destroyed, the shared id belongs to second alone.
    EXPECT_EQ(top.GetDlgItem(7), second.get());
    second.reset();
    // Deleting the object without DestroyWindow also takes it out of the lookup.
    EXPECT_EQ(top.GetDlgItem(7), nullptr);
    top.DestroyWindow();
    EXPECT_EQ(top.GetDlgItem(7), nullptr);
}
