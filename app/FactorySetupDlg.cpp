/*
 * Only builds the factory setup box from its dialog template.
 */
#include "app/FactorySetupDlg.h"

#include "resources/gui/ShellTemplates.h"

CFactorySetupDlg::CFactorySetupDlg(CWnd* parent) : CColouredDialog(resources::kDialog135, parent) {}
