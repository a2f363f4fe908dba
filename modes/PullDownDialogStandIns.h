// The dialogs of the pick-list customisation as far as the New Registration
// command needs them: "List of Pull Down Menu" (137) and "Customization for
// Pull Down Menu" (136), modal, each built with its parent. These are
// STAND-INS: their templates carry no controls yet.
#pragma once

#include "Dialog.h"

class CPullDownListDlg : public CDialog {
public:
    explicit CPullDownListDlg(CWnd* parent = nullptr);
};

class CCustomizeMenuDlg : public CDialog {
public:
    explicit CCustomizeMenuDlg(CWnd* parent = nullptr);
    // The list chosen when the dialog opens; its caller sets it before each DoModal.
    int m_nSelection = 0;
};
