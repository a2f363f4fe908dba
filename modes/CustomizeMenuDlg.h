// "Customization for Pull Down Menu" (template 136): adds entries to and
// deletes entries from one of the four pick lists, and sets the standard
// time, flow-rate and dose units of new studies. Modal.
//
// Every addition and deletion is written into the User Registration File at
// once; the file is backed up when the dialog opens, so "Cancel" (or the
// close box) puts back the lists as they were, and "Next >>" keeps them,
// stores the units and drops the backup. Entries keep the order they were
// added in; the same text may stand twice.
#pragma once

#include "dialogs/ColouredDialog.h"

class CCustomizeMenuDlg : public CColouredDialog {
public:
    // The longest entry the edit takes.
    static constexpr int kMaxEntryLength = 30;

    explicit CCustomizeMenuDlg(CWnd* parent = nullptr);

    // The list shown when the dialog opens, 0..3 (any other value shows
    // list 0); the caller sets it before each DoModal.
    int m_nInitialList = 0;

    // The chosen list (combo 1970), -1 until the dialog opens.
    int m_nListSel = -1;
    // The selected entry (list box 1969), -1 for none.
    int m_nItemSel = -1;
    // The entry to add (edit 1971).
    CString m_strNewItem;
    // The standard units (combos 1972, 1973, 1974).
    int m_nTimeUnitSel = 0;
    int m_nFlowUnitSel = 0;
    int m_nDoseUnitSel = 0;
    // 12-point Arial for the title.
    CFont m_fontTitle;

    // Shows the entries of the chosen list in the list box, in order.
    void FillItemList();

    BOOL PreTranslateMessage(MSG* msg) override;
    const MessageMapBase* GetMessageMap() const override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnAdd();
    void OnDelete();
    void OnSelchangeList();
    // Puts the fixed texts of a combo box in again, keeping its selection.
    void OnDropdownFixedTexts(UINT comboId);
};
