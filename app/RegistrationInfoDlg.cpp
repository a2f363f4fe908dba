#include "RegistrationInfoDlg.h"

#include "DialogSupport.h"
#include "SystemData.h"
#include "UserAdminTemplates.h"

namespace {

constexpr int kInstitutionEdit = 1095;
constexpr int kDepartmentEdit = 1096;
constexpr int kDirectorEdit = 1097;
constexpr int kFirstOperatorEdit = 1098;  // rows 1 to 10, top to bottom

}  // namespace

CRegistrationInfoDlg::CRegistrationInfoDlg(CWnd* parent) : CDialog(resources::kDialog132, parent) {}

void CRegistrationInfoDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kInstitutionEdit, m_strInstitution);
    DDX_Text(dx, kDepartmentEdit, m_strDepartment);
    DDX_Text(dx, kDirectorEdit, m_strDirectorName);
    for (int i = 0; i < CUserRegistration::kOperatorSlots; ++i) DDX_Text(dx, kFirstOperatorEdit + i, m_strOperatorName[i]);
}

BOOL CRegistrationInfoDlg::OnInitDialog()
{
    const auto data = dialogsupport::LoadSystemRecord();
    const CUserRegistration& users = data->m_registration;
    m_strInstitution = users.m_strInstitution;
    m_strDepartment = users.m_strDepartment;
    m_strDirectorName = users.m_strDirectorName;
    for (int i = 0; i < CUserRegistration::kOperatorSlots; ++i) m_strOperatorName[i] = users.m_strOperatorName[i];
    return CDialog::OnInitDialog();
}
