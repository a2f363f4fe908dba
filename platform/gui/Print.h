// The print dialog and printer device contexts.
//
// OK in the dialog gives a printer DC over the chosen printer; without a
// printer the job is written as a PDF file, whose name the user chooses in
// the dialog (and tests set). The DC runs a job with StartDoc, StartPage,
// EndPage and EndDoc; its HORZRES and VERTRES are the printable area in
// printer pixels.
#pragma once

#include <memory>

#include "platform/gui/Gdi.h"

class QPrinter;

enum : DWORD {
    PD_ALLPAGES = 0x0,
    PD_SELECTION = 0x1,
    PD_PAGENUMS = 0x2,
    PD_NOSELECTION = 0x4,
    PD_NOPAGENUMS = 0x8,
    PD_RETURNDC = 0x100,
    PD_HIDEPRINTTOFILE = 0x100000,
};

class CPrintDialog {
public:
    explicit CPrintDialog(BOOL printSetupOnly,
                          DWORD flags = PD_ALLPAGES | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE,
                          CWnd* parent = nullptr);
    ~CPrintDialog();
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    INT_PTR DoModal();
    // Hands over the printer DC that OK made (with PD_RETURNDC): the caller
    // attaches it to a CDC, which deletes it. Null when there is none.
    HDC GetPrinterDC();
    CString GetDeviceName() const;

private:
    BOOL m_bSetupOnly;
    DWORD m_dwFlags;
    CWnd* m_pParent;
    std::unique_ptr<QPrinter> m_printer;
    HDC m_hDC = nullptr;
};

namespace pf {
// While set, an accepted print dialog yields no printer DC (as when the
// printer cannot be used), so that tests reach the paths that report it.
void ForceNoPrinterDC(bool force);
} // namespace pf
