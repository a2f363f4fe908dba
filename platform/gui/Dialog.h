// Dialogs built from templates, modal (DoModal/EndDialog) or modeless
// (Create), with the dialog keys: Enter presses the focused push button or
// the default one, Esc and the close box cancel, Tab and Shift+Tab walk the
// WS_TABSTOP controls in creation order.
//
// A dialog without a parent is owned by the main window once that exists.
// The focus leaves the owner's control when a modal dialog opens (its
// kill-focus runs) and comes back to it when the dialog closes.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(const DialogTemplate& tmpl, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; returns the EndDialog result (-1 when it could not be created).
    virtual INT_PTR DoModal();
    // Creates the dialog modelessly (shown when its template style has WS_VISIBLE).
    BOOL Create(CWnd* parent = nullptr);
    // Ends a modal dialog with `result`; hides a modeless one.
    void EndDialog(int result);

    // Called once the controls exist; the base moves the members into them.
    // TRUE gives the focus to the first tab stop.
    virtual BOOL OnInitDialog();
    // The OK button (IDOK): data from the controls, then EndDialog(IDOK).
    virtual void OnOK();
    // The Cancel button, Esc and the close box (IDCANCEL): EndDialog(IDCANCEL).
    virtual void OnCancel();

    void SetDefID(UINT id) { m_nDefID = id; }
    UINT GetDefID() const { return m_nDefID; }
    void NextDlgCtrl();
    void PrevDlgCtrl();
    // Focuses a control; an edit gets its whole text selected, as with Tab.
    void GotoDlgCtrl(CWnd* control);

    UINT GetTemplateId() const { return m_pTemplate->id; }
    const DialogTemplate& GetTemplate() const { return *m_pTemplate; }
    BOOL IsModal() const { return m_bModal; }

    BOOL PreTranslateMessage(MSG* msg) override;
    const MessageMapBase* GetMessageMap() const override;

    // The system menu, made with the item "&Close" (SC_CLOSE) on first use;
    // revert TRUE puts it back to that and returns nullptr. A dialog with
    // WS_SYSMENU shows it on a right click on its background (or the
    // context-menu key); nullptr while the dialog has no window.
    CMenu* GetSystemMenu(BOOL revert) override;

protected:
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    bool HostEvent(QEvent* event) override;

    CWnd* m_pParentWnd;

private:
    BOOL BuildWindow(CWnd* parent);
    CWnd* CreateItem(const DialogItem& item);
    void MoveFocus(bool forward);

    const DialogTemplate* m_pTemplate;
    std::vector<std::unique_ptr<CWnd>> m_controls;
    std::unique_ptr<CMenu> m_systemMenu;
    UINT m_nDefID = IDOK;
    int m_nResult = 0;
    bool m_bModal = false;
    bool m_bEnded = false;
};

// Dialog data exchange: members <-> controls of pDX->m_pDlgWnd.
struct CDataExchange {
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

// Window text of any control.
void DDX_Text(CDataExchange* dx, int id, CString& value);
// Check state of a check box or radio button (0, 1, 2).
void DDX_Check(CDataExchange* dx, int id, int& value);
// Index of the checked radio button of the group that starts at firstId
// (the radio buttons up to the next WS_GROUP); -1 when none is checked.
void DDX_Radio(CDataExchange* dx, int firstId, int& value);
// Text of a list box's selected line ("" for none). Setting it selects the
// first line that begins with the text, case-insensitively (no
// LBN_SELCHANGE); an empty text or one no line begins with leaves the
// selection as it is.
void DDX_LBString(CDataExchange* dx, int id, CString& value);
// Selected index of a combo box; setting it sends no CBN_SELCHANGE.
void DDX_CBIndex(CDataExchange* dx, int id, int& value);

// The state of a modifier key from the latest key event (high bit set while down).
short GetKeyState(int vk);
