// The view's mirror of the pump link: every link step of the view builds a
// CPumpComm with the view as its owner, loads the mirror into it, runs the
// step and copies the state back.
#include "app/NuvolexView.h"

void CNUVOLEXView::ExportLinkState(CPumpComm& link)
{
    static_cast<PumpLinkState&>(link) = m_linkState;
}

void CNUVOLEXView::ImportLinkState(const CPumpComm& link)
{
    m_linkState = link.State();
}
