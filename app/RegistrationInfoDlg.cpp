/*
 * Shows the registration as stored in the system record. OnInitDialog copies the institution, the
 * department, the director's name and each operator slot's name into the members, and
 * DoDataExchange pairs them with the edits. IDs and passwords are not read.
 */
#include "app/RegistrationInfoDlg.h"

#include "app/DialogSupport.h"
#include "data/SystemData.h"
#include "resources/gui/UserAdminTemplates.h"

namespace {

constexpr UINT kTitleLabel = 1210;
constexpr int kInstitutionEdit = 1095;
constexpr int kDepartmentEdit = 1096;
constexpr int kDirectorEdit = 1097;
// The operator edits use kOperatorSlots consecutive IDs starting here and are matched to slots by
// offset, so slot 3 is control 1101.
constexpr int kFirstOperatorEdit = 1098; // rows 1 to 10, top to bottom

} // namespace

CRegistrationInfoDlg::CRegistrationInfoDlg(CWnd* parent) : CColouredDialog(resources::kDialog132, parent)
{
    AddBand(30, 80, 273, RGB(204, 255, 255));
    AddBand(81, 250, 273, RGB(204, 255, 204));
    // Labels 1222 to 1224 share the first band's light cyan, and 1225 to 1235 share the second
    // band's light green.
    SetLabelColour(1222, 1224, RGB(204, 255, 255));
    SetLabelColour(1225, 1235, RGB(204, 255, 204));
}

void CRegistrationInfoDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    DDX_Text(dx, kInstitutionEdit, m_strInstitution);
    DDX_Text(dx, kDepartmentEdit, m_strDepartment);
    DDX_Text(dx, kDirectorEdit, m_strDirectorName);
    for (int i = 0; i < CUserRegistration::kOperatorSlots; ++i)
        DDX_Text(dx, kFirstOperatorEdit + i, m_strOperatorName[i]);
}

BOOL CRegistrationInfoDlg::OnInitDialog()
{
    SetTitleFont(m_fontTitle, kTitleLabel);
    const auto data = dialogsupport::LoadSystemRecord();
    const CUserRegistration& users = data->m_registration;
    m_strInstitution = users.m_strInstitution;
    m_strDepartment = users.m_strDepartment;
    m_strDirectorName = users.m_strDirectorName;
    for (int i = 0; i < CUserRegistration::kOperatorSlots; ++i)
        m_strOperatorName[i] = users.m_strOperatorName[i];
    return CColouredDialog::OnInitDialog();
}
