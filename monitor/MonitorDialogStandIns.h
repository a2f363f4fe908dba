// The main view's monitoring dialogs as far as the view needs them so far:
// each is built with its owning view and has no window until it is
// created. These are STAND-INS; see MonitorStandIns.cpp (the CSV export of
// a study is built: StudyCsvExport.cpp).
#pragma once

#include "platform/gui/Dialog.h"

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
    // Writes the study loaded in `data` to `path` as CSV text (StudyCsvText),
    // replacing a file of that name whole. A failed write leaves any old
    // file as it was, shows "A File cannot be opened." and returns FALSE.
    // Uses no window, so the object need not have one.
    BOOL ExportStudyCsv(const CString& path, const CSystemData& data);
    // The export cell `cell` ("," and a date text) with a two-digit year
    // ",yy/..." made four digits ",20yy/..."; any other cell unchanged.
    static CString WidenYear(const CString& cell);
};
