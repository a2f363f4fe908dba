// The main view's monitoring dialogs as far as the view needs them so far:
// each is built with its owning view and has no window until it is
// created. These are STAND-INS; see MonitorStandIns.cpp.
#pragma once

#include "Dialog.h"

class CNUVOLEXView;
class CSystemData;

class CFlowPatternDlg : public CDialog {
public:
    explicit CFlowPatternDlg(CNUVOLEXView* view);
};

class CStatusIndicatorDlg : public CDialog {
public:
    explicit CStatusIndicatorDlg(CNUVOLEXView* view);
    // Moves the window so that its bottom-right corner lies next to the
    // pointer at (x, y) in the view's client pixels.
    void MoveNearCursor(int x, int y);
};

class CStudySelectionDlg : public CDialog {
public:
    explicit CStudySelectionDlg(CNUVOLEXView* view);
    // The parameter file of the study that Load chose; "" after Cancel.
    CString m_strSelectedPath;
    // Writes the loaded study as CSV text to `path` (STAND-IN: writes nothing yet).
    void ExportStudyCsv(const CString& path, const CSystemData& data);
};

// The study report (STAND-IN: prints nothing yet).
class CReportPrinter {
public:
    // Shows the print dialog and prints the loaded study.
    void PrintStudy(const CSystemData& data);
};
