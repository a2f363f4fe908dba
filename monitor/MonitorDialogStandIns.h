// The main view's monitoring dialogs as far as the view needs them so far:
// each is built with its owning view and has no window until it is
// created. These are STAND-INS; see MonitorStandIns.cpp.
#pragma once

#include "Dialog.h"

class CNUVOLEXView;

class CFlowPatternDlg : public CDialog {
public:
    explicit CFlowPatternDlg(CNUVOLEXView* view);
};

class CStatusIndicatorDlg : public CDialog {
public:
    explicit CStatusIndicatorDlg(CNUVOLEXView* view);
};

class CStudySelectionDlg : public CDialog {
public:
    explicit CStudySelectionDlg(CNUVOLEXView* view);
    // The parameter file of the study that Load chose; "" after Cancel.
    CString m_strSelectedPath;
};
