/*
 * Shows the save prompt. The caution label gets red text at construction and the title font after
 * the base initialisation.
 */
#include "app/SaveChangesDlg.h"

#include "resources/gui/ShellTemplates.h"

namespace {

constexpr UINT kCautionLabel = 1264;

} // namespace

CSaveChangesDlg::CSaveChangesDlg(CWnd* parent) : CColouredDialog(resources::kDialog188, parent)
{
    SetLabelTextColour(kCautionLabel, RGB(255, 0, 0));
}

BOOL CSaveChangesDlg::OnInitDialog()
{
    CColouredDialog::OnInitDialog();
    SetTitleFont(m_fontCaution, kCautionLabel);
    return TRUE;
}
