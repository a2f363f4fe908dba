/*
 * Builds dialogs from templates on top of Qt dialogs, runs them modally or modelessly, moves the
 * keyboard focus between their controls and exchanges data between controls and variables.
 * Template coordinates pass through DialogUnitsToPixels, which scales them by base units taken
 * from the template's font size. BuildWindow makes the hidden host widget, attaches it, creates
 * one control per item in template order, picks the default button, calls OnInitDialog and focuses
 * the first tab stop. DoModal runs the loop through pf::RunModal until EndDialog records a result,
 * while Create only shows the window. The DDX_ functions run inside UpdateData, in the direction
 * its flag gives.
 */
#include "platform/gui/Dialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <algorithm>
#include <cmath>

#include "platform/gui/Controls.h"
#include "platform/gui/GdiPrivate.h"
#include "platform/gui/Modal.h"
#include "platform/gui/WidgetHost.h"

// ---- templates ----------------------------------------------------------------------

CSize DialogBaseUnits(int fontPoints)
{
    // 6 x 13 pixels for 8 points, scaled with the size.
    const int points = fontPoints > 0 ? fontPoints : 8;
    // For 10 points: 10 * 6 / 8 = 7.5 rounds to 8, and 10 * 13 / 8 = 16.25 rounds to 16, giving 8
    // x 16.
    return {static_cast<int>(std::lround(points * 6 / 8.0)), static_cast<int>(std::lround(points * 13 / 8.0))};
}

namespace {

// a * b / c rounded half away from zero, as the platform's dialog mapping.
int MulDivRound(int a, int b, int c)
{
    // The product is formed in double, so a * b cannot overflow int before the division.
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

} // namespace

// X and widths scale by the base width over 4, y and heights by the base height over 8. At 8
// points (base 6 x 13), x = 10 gives 10 * 6 / 4 = 15 and y = 10 gives 130 / 8 = 16.25, so 16.
CRect DialogUnitsToPixels(const DialogTemplate& tmpl, int x, int y, int cx, int cy)
{
    if (tmpl.units == TemplateUnits::Pixels) return CRect(x, y, x + cx, y + cy);
    const CSize base = DialogBaseUnits(tmpl.fontPoints);
    const int left = MulDivRound(x, base.cx, 4);
    const int top = MulDivRound(y, base.cy, 8);
    return CRect(left, top, left + MulDivRound(cx, base.cx, 4), top + MulDivRound(cy, base.cy, 8));
}

namespace pf {

namespace {
// A function-local static is built on first use, so ListTemplate calls made from static
// initializers in other files find the vector ready.
std::vector<const DialogTemplate*>& Listed()
{
    static std::vector<const DialogTemplate*> templates;
    return templates;
}
} // namespace

// Only the address is kept, so the template must outlive the list; listing one twice keeps both
// entries. It always returns true.
bool ListTemplate(const DialogTemplate& tmpl)
{
    Listed().push_back(&tmpl);
    return true;
}

const std::vector<const DialogTemplate*>& ListedTemplates()
{
    return Listed();
}

} // namespace pf

// ---- CDialog --------------------------------------------------------------------------

CDialog::CDialog(const DialogTemplate& tmpl, CWnd* parent) : m_pParentWnd(parent), m_pTemplate(&tmpl) {}

// A dialog still on screen when destroyed takes its window and controls with it.
CDialog::~CDialog()
{
    if (GetSafeHwnd()) DestroyWindow();
}

// Built once; IDOK and IDCANCEL commands reach OnOK and OnCancel, and every other entry comes from
// CWnd's map.
const MessageMapBase* CDialog::GetMessageMap() const
{
    static const auto map =
        MessageMap<CDialog>(CWnd::GetMessageMap()).Command(IDOK, &CDialog::OnOK).Command(IDCANCEL, &CDialog::OnCancel);
    return &map;
}

// Returns nullptr when Create fails or the class matches no case; the unique_ptr then frees the
// half-made control. Kept controls stay in m_controls in template order, the order MoveFocus
// walks.
CWnd* CDialog::CreateItem(const DialogItem& item)
{
    const CRect r = DialogUnitsToPixels(*m_pTemplate, item.x, item.y, item.cx, item.cy);
    // WS_CHILD is always added; an item marked hidden simply lacks WS_VISIBLE.
    const DWORD style = item.style | WS_CHILD | (item.hidden ? 0 : WS_VISIBLE);
    std::unique_ptr<CWnd> control;
    BOOL ok = FALSE;
    switch (item.cls) {
    case ControlClass::Button: {
        auto button = std::make_unique<CButton>();
        ok = button->Create(item.text, style, r, this, item.id);
        control = std::move(button);
        break;
    }
    case ControlClass::Edit: {
        auto edit = std::make_unique<CEdit>();
        ok = edit->Create(style, r, this, item.id);
        // CEdit::Create takes no text, so the item's text is set afterwards; text set by code is
        // never cut by the limit.
        if (ok && item.text && *item.text) edit->SetWindowText(item.text);
        control = std::move(edit);
        break;
    }
    case ControlClass::Static: {
        auto label = std::make_unique<CStatic>();
        ok = label->Create(item.text, style, r, this, item.id);
        control = std::move(label);
        break;
    }
    case ControlClass::ComboBox: {
        auto combo = std::make_unique<CComboBox>();
        ok = combo->Create(style, r, this, item.id);
        control = std::move(combo);
        break;
    }
    case ControlClass::ListBox: {
        auto list = std::make_unique<CListBox>();
        ok = list->Create(style, r, this, item.id);
        control = std::move(list);
        break;
    }
    case ControlClass::ScrollBar: {
        auto bar = std::make_unique<CScrollBar>();
        ok = bar->Create(style, r, this, item.id);
        control = std::move(bar);
        break;
    }
    case ControlClass::Progress: {
        auto progress = std::make_unique<CProgressCtrl>();
        ok = progress->Create(style, r, this, item.id);
        control = std::move(progress);
        break;
    }
    }
    if (!ok) return nullptr;
    m_controls.push_back(std::move(control));
    return m_controls.back().get();
}

BOOL CDialog::BuildWindow(CWnd* parent)
{
    // Fails while a window exists; the resets below let one CDialog object be shown again after it
    // closes.
    if (GetSafeHwnd()) return FALSE;
    m_controls.clear();
    m_bEnded = false;
    m_nResult = 0;
    // The owner is the argument, else the constructor's parent, else the main window, and never
    // the dialog itself.
    CWnd* owner = parent ? parent : m_pParentWnd;
    if (!owner) owner = AfxGetMainWnd();
    if (owner == this) owner = nullptr;
    QWidget* ownerWidget = owner ? owner->GetWidget() : nullptr;

    const DialogTemplate& t = *m_pTemplate;
    Qt::WindowFlags flags = Qt::Dialog;
    if (t.style & WS_CAPTION) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (t.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    auto* dialog = new pf::HostWidget<QDialog>(ownerWidget, flags);
    // pf::MakeFont is given the point size times ten.
    dialog->setFont(pf::MakeFont(t.fontFace, t.fontPoints * 10));
    const CRect client = DialogUnitsToPixels(t, 0, 0, t.cx, t.cy);
    dialog->setFixedSize(client.Width(), client.Height());
    dialog->setMouseTracking(true);
    m_strText = t.caption ? t.caption : "";
    dialog->setWindowTitle(pf::ToQt(m_strText));

    // Created hidden: a modal dialog shows in its loop, a modeless one after OnInitDialog.
    if (!pf::WndAccess::Attach(this, dialog, t.style & ~WS_VISIBLE, client, nullptr, 0)) return FALSE;
    // The template style, WS_VISIBLE included, is stored after the hidden attach so Create can
    // still tell whether to show the window.
    m_dwStyle = t.style;
    CenterWindow(owner);

    // IDOK stays the default unless an item is a BS_DEFPUSHBUTTON; only the first such item
    // counts.
    m_nDefID = IDOK;
    bool defaultFound = false;
    for (const DialogItem& item : t.items) {
        // One failed item destroys the whole dialog.
        if (!CreateItem(item)) {
            DestroyWindow();
            return FALSE;
        }
        if (!defaultFound && item.cls == ControlClass::Button && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            m_nDefID = item.id;
            defaultFound = true;
        }
    }

    // The first enabled tab stop gets the focus only when OnInitDialog returns TRUE and did not
    // end or destroy the dialog. isHidden is used because isVisible is false for every control
    // while the dialog itself is still hidden.
    if (OnInitDialog() && GetSafeHwnd() && !m_bEnded) {
        for (const auto& control : m_controls) {
            const QWidget* w = control->GetWidget();
            if (w && (control->GetStyle() & WS_TABSTOP) && !w->isHidden() && w->isEnabled()) {
                GotoDlgCtrl(control.get());
                break;
            }
        }
    }
    // OnInitDialog may have destroyed the window, which makes the build fail.
    return GetSafeHwnd() != nullptr;
}

INT_PTR CDialog::DoModal()
{
    m_bModal = true;
    // Returns -1 when the build fails. An EndDialog during OnInitDialog skips the loop, and the
    // result it set is returned.
    if (!BuildWindow(nullptr)) {
        m_bModal = false;
        return -1;
    }
    if (!m_bEnded) {
        auto* dialog = static_cast<QDialog*>(GetWidget());
        pf::ModalEvent event{pf::ModalKind::Dialog, m_pTemplate->id, CString(), 0, dialog, this, {}};
        // Closing from the modal machinery goes through EndDialog, so m_nResult and m_bEnded are
        // set the usual way.
        event.close = [this](int result) { EndDialog(result); };
        pf::RunModal(dialog, event);
    }
    const int result = m_nResult;
    // The window is destroyed before returning, so controls cannot be read after DoModal; values
    // must be saved by OnOK through UpdateData.
    DestroyWindow();
    m_bModal = false;
    return result;
}

BOOL CDialog::Create(CWnd* parent)
{
    m_bModal = false;
    if (!BuildWindow(parent)) return FALSE;
    // A modeless dialog shows only if its template has WS_VISIBLE and OnInitDialog did not end it.
    if ((m_dwStyle & WS_VISIBLE) && !m_bEnded) ShowWindow(SW_SHOW);
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    // The result is recorded even without a window.
    m_nResult = result;
    m_bEnded = true;
    if (!GetSafeHwnd()) return;
    if (m_bModal) {
        auto* dialog = static_cast<QDialog*>(GetWidget());
        // done() ends the modal loop; before the dialog is shown the call is skipped, and m_bEnded
        // keeps DoModal from starting the loop.
        if (dialog->isVisible()) dialog->done(result);
    } else {
        // A modeless dialog is only hidden, not destroyed.
        ShowWindow(SW_HIDE);
    }
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When UpdateData(TRUE) returns FALSE, the dialog stays open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::PostNcDestroy()
{
    // Runs after the window is gone: the controls and the system menu are released.
    m_controls.clear();
    m_systemMenu.reset();
}

CMenu* CDialog::GetSystemMenu(BOOL revert)
{
    // Reverting, or asking without a window, drops the menu and returns nullptr.
    if (revert || !GetSafeHwnd()) {
        m_systemMenu.reset();
        return nullptr;
    }
    // Made once per window, with a Close item that sends SC_CLOSE to the dialog.
    if (!m_systemMenu) {
        m_systemMenu = std::make_unique<CMenu>();
        m_systemMenu->m_popup = new QMenu(GetWidget());
        m_systemMenu->m_sysCommandTarget = this;
        m_systemMenu->AppendMenu(MF_STRING, SC_CLOSE, "&Close");
    }
    return m_systemMenu.get();
}

bool CDialog::HostEvent(QEvent* event)
{
    // A right-click anywhere on a dialog with WS_SYSMENU opens the system menu.
    if (event->type() == QEvent::ContextMenu && (m_dwStyle & WS_SYSMENU)) {
        if (CMenu* menu = GetSystemMenu(FALSE)) {
            menu->m_popup->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return CWnd::HostEvent(event);
}

LRESULT CDialog::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND) {
        // The dialog's background is the brush it gives itself as CTLCOLOR_DLG.
        auto* dc = reinterpret_cast<CDC*>(wParam);
        if (!dc) return 0;
        CtlColorArgs args{this, CTLCOLOR_DLG};
        auto brush = reinterpret_cast<HBRUSH>(SendMessage(WM_CTLCOLOR, wParam, reinterpret_cast<LPARAM>(&args)));
        // When the parent's handler gives no live brush, the button-face colour fills the client
        // area.
        if (!pf::IsLiveHandle(brush)) brush = pf::SysColorBrush(COLOR_BTNFACE);
        CRect client;
        GetClientRect(&client);
        dc->FillRect(client, brush);
        return 1;
    }
    if (msg == WM_CLOSE) {
        // The close box cancels, whether or not a Cancel button exists.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(IDCANCEL)));
        return 0;
    }
    return CWnd::DefWindowProc(msg, wParam, lParam);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (!control || !control->GetSafeHwnd()) return;
    control->SetFocus();
    if (auto* edit = dynamic_cast<CEdit*>(control)) edit->SetSel(0, -1);
}

void CDialog::MoveFocus(bool forward)
{
    auto isStop = [](const CWnd* control) {
        const QWidget* w = control->GetWidget();
        return w && (control->GetStyle() & WS_TABSTOP) && w->isVisible() && w->isEnabled();
    };
    const size_t count = m_controls.size();
    // From the focused control, a tab stop or not (a disabled control keeps
    // the focus): the next stop after it in creation order.
    CWnd* focus = GetFocus();
    size_t from = count;
    for (size_t i = 0; i < count; ++i) {
        if (m_controls[i].get() == focus) from = i;
    }
    for (size_t step = 1; step <= count; ++step) {
        size_t index;
        if (from == count)
            index = forward ? step - 1 : count - step;
        else
            index = forward ? (from + step) % count : (from + count - step) % count;
        if (isStop(m_controls[index].get())) {
            GotoDlgCtrl(m_controls[index].get());
            return;
        }
    }
}

void CDialog::NextDlgCtrl()
{
    MoveFocus(true);
}

void CDialog::PrevDlgCtrl()
{
    MoveFocus(false);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN || !GetSafeHwnd()) return FALSE;
    switch (msg->wParam) {
    case VK_TAB:
        // Shift held while pressing Tab moves backward.
        MoveFocus(!(pf::GetKeyStateOf(VK_SHIFT) & 0x8000));
        return TRUE;
    case VK_RETURN: {
        CWnd* focus = GetFocus();
        // A multi-line edit with ES_WANTRETURN keeps Enter for itself.
        if (auto* edit = dynamic_cast<CEdit*>(focus);
            edit && (edit->GetStyle() & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
            return FALSE;
        auto* button = dynamic_cast<CButton*>(focus);
        const UINT type = button ? button->GetButtonStyle() : 0;
        // A focused push or owner-drawn button of this dialog is pressed instead of the default
        // button.
        if (button && button->GetParent() == this &&
            (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW)) {
            // A disabled push button keeps the focus, but Enter does not press it.
            if (!button->IsWindowEnabled()) {
                QApplication::beep();
                return TRUE;
            }
            SendMessage(WM_COMMAND, MAKEWPARAM(button->GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return TRUE;
        }
        // Otherwise Enter presses the default button; if no control has that ID, the command still
        // goes out with a null control.
        CWnd* def = GetDlgItem(m_nDefID);
        if (def && !def->IsWindowEnabled()) {
            QApplication::beep();
            return TRUE;
        }
        SendMessage(WM_COMMAND, MAKEWPARAM(m_nDefID, BN_CLICKED), reinterpret_cast<LPARAM>(def));
        return TRUE;
    }
    case VK_ESCAPE:
        // Escape sends IDCANCEL even if no Cancel button exists.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(IDCANCEL)));
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- data exchange -----------------------------------------------------------------------

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx{saveAndValidate, this};
    DoDataExchange(&dx);
    // The result is always TRUE; DoDataExchange decides what moves and in which direction.
    return TRUE;
}

namespace {

CWnd* ExchangeControl(CDataExchange* dx, int id)
{
    CWnd* control = dx->m_pDlgWnd->GetDlgItem(static_cast<UINT>(id));
    if (!control) pf::ProgrammingError("data exchange with a missing control", static_cast<UINT>(id));
    return control;
}

template <class T> T* ExchangeControlOf(CDataExchange* dx, int id, const char* kind)
{
    // A control of the wrong class is reported like a missing one, with its ID.
    auto* control = dynamic_cast<T*>(ExchangeControl(dx, id));
    if (!control) pf::ProgrammingError(kind, static_cast<UINT>(id));
    return control;
}

} // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    CWnd* control = ExchangeControl(dx, id);
    if (dx->m_bSaveAndValidate)
        value = control->GetWindowText();
    else
        control->SetWindowText(value);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    auto* button = ExchangeControlOf<CButton>(dx, id, "check exchange with a control that is no button");
    if (dx->m_bSaveAndValidate)
        value = button->GetCheck();
    else
        button->SetCheck(value);
}

// Collects the radio buttons among the parent's children, from the first one up to the next window
// with WS_GROUP. Saving gives the index of the checked one (second checked: 1; none: -1). Loading
// checks the button at value and unchecks the others, so an out-of-range value clears them all.
void DDX_Radio(CDataExchange* dx, int firstId, int& value)
{
    auto* first = ExchangeControlOf<CButton>(dx, firstId, "radio exchange with a control that is no button");
    QWidget* parent = first->GetWidget()->parentWidget();
    std::vector<CButton*> radios;
    bool started = false;
    for (QObject* child : parent->children()) {
        CWnd* wnd = pf::OwnerOf(child);
        // Children that are not the main widget of a CWnd are skipped.
        if (!wnd || wnd->GetWidget() != child) continue;
        if (wnd == first)
            started = true;
        else if (started && (wnd->GetStyle() & WS_GROUP))
            break;
        if (!started) continue;
        auto* button = dynamic_cast<CButton*>(wnd);
        const UINT type = button ? button->GetButtonStyle() : 0;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) radios.push_back(button);
    }
    if (dx->m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < radios.size(); ++i) {
            if (radios[i]->GetCheck() == BST_CHECKED) {
                value = static_cast<int>(i);
                break;
            }
        }
    } else {
        for (size_t i = 0; i < radios.size(); ++i)
            radios[i]->SetCheck(static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
    }
}

void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    auto* list = ExchangeControlOf<CListBox>(dx, id, "string exchange with a control that is no list box");
    if (dx->m_bSaveAndValidate) {
        value = CString();
        const int line = list->GetCurSel();
        if (line != LB_ERR) list->GetText(line, value);
        return;
    }
    // An empty value leaves the selection as it is. Otherwise the first line beginning with the
    // value, case-insensitively, is selected, so "ab" picks the first line starting with "ab".
    if (value.IsEmpty()) return;
    const int line = list->FindString(-1, value);
    if (line != LB_ERR) list->SetCurSel(line);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& value)
{
    auto* combo = ExchangeControlOf<CComboBox>(dx, id, "index exchange with a control that is no combo box");
    // Loading an out-of-range index, such as -1, leaves the combo box with no selection.
    if (dx->m_bSaveAndValidate)
        value = combo->GetCurSel();
    else
        combo->SetCurSel(value);
}
