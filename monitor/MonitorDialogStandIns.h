// The main view's monitoring dialogs as far as the view needs them so far:
// each is built with its owning view and has no window until it is
// created. These are STAND-INS; see MonitorStandIns.cpp (the CSV export of
// a study and Study Selection are built: StudyCsvExport.cpp and
// StudySelectionDlg.cpp).
#pragma once

#include <vector>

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
