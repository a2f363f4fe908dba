/*
 * Shows the about box: a fixed product string plus the stored versions of the registration,
 * protocol and fundamentals files, each taken from a freshly loaded system record with its leading
 * word dropped. OnInitDialog fills the members before the base initialisation runs, and
 * DoDataExchange ties each member to its label.
 */
#include "app/AboutDlg.h"

#include "app/DialogSupport.h"
#include "resources/gui/ShellTemplates.h"
#include "data/SystemData.h"

namespace {

constexpr int kProtocolVersionLabel = 1165;
constexpr int kFundamentalsVersionLabel = 1166;
constexpr int kRegistrationVersionLabel = 1167;
constexpr int kProductLabel = 1272;
// Bitmap resource handed to UsePicture in the constructor; the note gives its size in pixels.
constexpr UINT kAboutBitmap = 177; // 450 x 129

// "File Version 0.52A" is shown as "Version 0.52A".
CString WithoutFileWord(const CString& storedVersion)
{
    // Mid(5) drops exactly the first five characters, whatever they are.
    return storedVersion.Mid(5);
}

} // namespace

CAboutDlg::CAboutDlg(CWnd* parent)
    : CColouredDialog(resources::kDialog100, parent),
      m_strProductVersion("Nuvolex Vevevezava System  Version 1.3 Rev. 532A")
{
    UsePicture(kAboutBitmap);
}

void CAboutDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    DDX_Text(dx, kProtocolVersionLabel, m_strProtocolVersion);
    DDX_Text(dx, kFundamentalsVersionLabel, m_strFundamentalsVersion);
    DDX_Text(dx, kRegistrationVersionLabel, m_strRegistrationVersion);
    DDX_Text(dx, kProductLabel, m_strProductVersion);
}

BOOL CAboutDlg::OnInitDialog()
{
    // The protocol is loaded too, because the protocol version lives in its header.
    const auto data = dialogsupport::LoadSystemRecord(true);
    m_strRegistrationVersion = WithoutFileWord(data->m_registration.m_strFileVersion);
    m_strProtocolVersion = WithoutFileWord(data->m_header.m_strFileVersion);
    m_strFundamentalsVersion = WithoutFileWord(data->m_fundamentals.m_strFileVersion);
    return CColouredDialog::OnInitDialog();
}
