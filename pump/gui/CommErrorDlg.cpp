/*
 * Shows why communication failed, in one of three cases, each a radio button paired with its
 * explanation, and enables only the chosen pair. The caller sets m_nMode, OnInitDialog turns it
 * into m_nCase and fills the texts, then DoDataExchange copies both into the controls.
 */
#include "pump/gui/CommErrorDlg.h"

#include "resources/gui/CommTemplates.h"

namespace {

// The radio button and explanation of each case.
struct CaseControls {
    int radio;
    int text;
};
// Index i holds the controls for m_nCase value i, so the radios must stay in this order: DDX_Radio
// counts the selection from the first radio.
constexpr CaseControls kCases[3] = {{1164, 1263}, {1165, 1261}, {1166, 1262}};

} // namespace

CCommErrorDlg::CCommErrorDlg(CWnd* parent) : CColouredDialog(resources::kDialog186, parent) {}

void CCommErrorDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    DDX_Radio(dx, kCases[0].radio, m_nCase);
    DDX_Text(dx, kCases[0].text, m_strCase1Text);
    DDX_Text(dx, kCases[1].text, m_strCase2Text);
    DDX_Text(dx, kCases[2].text, m_strCase3Text);
}

BOOL CCommErrorDlg::OnInitDialog()
{
    CColouredDialog::OnInitDialog();
    m_strCase1Text =
        "Please check the device driver of the USB communication device is installed correctly and it is working "
        "properly by the Device Manager of Windows.";
    m_strCase2Text =
        "Please check the connection that the USB Communication device and your PC are connected correctly.";
    m_strCase3Text =
        "Please check that the USB communication device and the pump holding device are connected correctly, and the "
        "pump is set to the holding device correctly.";
    // Modes 1 and 2 keep their value, and 0 or any other value, such as 7, selects the first case.
    m_nCase = (m_nMode == 1 || m_nMode == 2) ? m_nMode : 0;
    for (int i = 0; i < 3; ++i) {
        GetDlgItem(kCases[i].radio)->EnableWindow(i == m_nCase);
        GetDlgItem(kCases[i].text)->EnableWindow(i == m_nCase);
    }
    // Copies the texts and case set above into the controls; without it they would keep what the
    // template holds.
    UpdateData(FALSE);
    return TRUE;
}
