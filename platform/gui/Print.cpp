/*
 * Runs the print dialog over a fresh QPrinter and, on OK, can turn that printer into a printer
 * device context. Each DoModal makes a 600 dpi A4 printer and points it at print.pdf in the home
 * folder when no printer exists. It maps the PD_ flags onto the dialog's options and runs the
 * dialog through RunModal. With PD_RETURNDC the accepted printer moves into a new DeviceData that
 * GetPrinterDC hands over.
 */
#include "platform/gui/Print.h"

#include <QDir>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/gui/GdiPrivate.h"
#include "platform/gui/Modal.h"
#include "platform/gui/WidgetHost.h"

namespace {
// Set by ForceNoPrinterDC; checked each time a dialog is accepted.
bool g_forceNoDC = false;
}

namespace pf {
void ForceNoPrinterDC(bool force)
{
    g_forceNoDC = force;
}
} // namespace pf

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent)
    : m_bSetupOnly(printSetupOnly), m_dwFlags(flags), m_pParent(parent)
{
}

CPrintDialog::~CPrintDialog()
{
    delete m_hDC;
}

INT_PTR CPrintDialog::DoModal()
{
    // A DC from an earlier run that was never taken is freed before the new run.
    delete m_hDC;
    m_hDC = nullptr;
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setResolution(600);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    const bool noPrinter = QPrinterInfo::availablePrinters().isEmpty();
    if (noPrinter) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(QDir::home().filePath(QStringLiteral("print.pdf")));
    }

    CWnd* owner = m_pParent ? m_pParent : AfxGetMainWnd();
    QPrintDialog dialog(m_printer.get(), owner ? owner->GetWidget() : nullptr);
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    if (m_dwFlags & PD_NOPAGENUMS) options &= ~QAbstractPrintDialog::PrintPageRange;
    if (m_dwFlags & PD_NOSELECTION) options &= ~QAbstractPrintDialog::PrintSelection;
    // Printing to a file stays offered when there is no printer: it is the only way out then.
    if ((m_dwFlags & PD_HIDEPRINTTOFILE) && !noPrinter) options &= ~QAbstractPrintDialog::PrintToFile;
    dialog.setOptions(options);

    pf::ModalEvent event{pf::ModalKind::PrintDialog, 0, CString(), 0, &dialog, nullptr, {}};
    // A hook's IDOK accepts the dialog; any other answer rejects it.
    event.close = [&dialog](int result) { dialog.done(result == IDOK ? QDialog::Accepted : QDialog::Rejected); };
    if (pf::RunModal(&dialog, event) != QDialog::Accepted) return IDCANCEL;

    // The printer moves into the DC, so m_printer stays null from here until the next DoModal.
    if ((m_dwFlags & PD_RETURNDC) && !m_bSetupOnly && !g_forceNoDC && m_printer->isValid()) {
        auto* dc = new DeviceData;
        dc->kind = DeviceData::Kind::Printer;
        dc->printer = std::move(m_printer);
        m_hDC = dc;
    }
    return IDOK;
}

HDC CPrintDialog::GetPrinterDC()
{
    return std::exchange(m_hDC, nullptr);
}

CString CPrintDialog::GetDeviceName() const
{
    // The DC's printer if one was made, else the dialog's; once GetPrinterDC has handed the DC
    // over, neither is held and the name is empty.
    QPrinter* printer = m_hDC && m_hDC->printer ? m_hDC->printer.get() : m_printer.get();
    return printer ? pf::FromQt(printer->printerName()) : CString();
}
