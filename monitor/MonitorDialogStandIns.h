// The main view's monitoring dialogs: the flow-pattern pop-up and the
// status legend (the CSV export of a study and Study Selection have headers
// of their own: StudyCsvExport.h and StudySelectionDlg.h).
#pragma once

#include "monitor/FlowPatternDlg.h"
#include "monitor/StatusIndicatorDlg.h"
