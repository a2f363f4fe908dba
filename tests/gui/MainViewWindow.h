// The main view as the pane of a 950 x 640 window, with the inputs of every
// page made as its first update makes them, for tests and benchmarks that
// drive its pages offscreen.
#pragma once

#include "app/NuvolexView.h"

namespace mainview {

// Makes the inputs of the six pages, as the view's first update does.
inline void CreatePageInputs(CNUVOLEXView& view)
{
    view.CreateHeaderInputs();
    view.CreateGroupsInputs();
    view.CreateAnimalsInputs();
    view.CreatePumpInputs();
    view.CreateStatusListInputs();
    view.CreateStatusGraphInputs();
}

// Creates `host` with `view` as its pane, every page's inputs made and the
// start page shown. The view goes with its window.
inline CNUVOLEXView* Open(CWnd& host, CNUVOLEXView* view = new CNUVOLEXView)
{
    host.Create("main", WS_VISIBLE, CRect(0, 0, 950, 640), nullptr, 0);
    view->Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 950, 640), &host, AFX_IDW_PANE_FIRST);
    CreatePageInputs(*view);
    view->ShowStartPage();
    return view;
}

// Destroys both; a field or page a test left in error is not checked again
// on the way.
inline void Close(CWnd& host, CNUVOLEXView* view)
{
    view->m_bInFieldCheck = 1;
    view->m_bInDuplicateCheck = 1;
    view->DestroyWindow();
    host.DestroyWindow();
}

// Builds page `page` (1 to 6) of the stored protocol; false for any other number.
inline bool BuildPage(CNUVOLEXView& view, int page)
{
    switch (page) {
    case 1:
        view.BuildHeaderPage();
        return true;
    case 2:
        view.BuildGroupsPage();
        return true;
    case 3:
        view.BuildAnimalsPage();
        return true;
    case 4:
        view.BuildPumpPage();
        return true;
    case 5:
        view.BuildStatusListPage();
        return true;
    case 6:
        view.BuildStatusGraphPage();
        return true;
    default:
        return false;
    }
}

} // namespace mainview
