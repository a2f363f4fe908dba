// What must be registered before a protocol is started or opened.
#include <memory>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

int CNUVOLEXView::CheckNewProtocolPreconditions()
{
    const SystemRecord data = dialogsupport::LoadSystemRecord();
    const CUserRegistration& users = data->m_registration;
    // An operator registered in any of the slots counts.
    bool anyOperator = false;
    for (const CString& name : users.m_strOperatorName)
        anyOperator = anyOperator || !name.IsEmpty();
    if (!anyOperator) {
        AfxMessageBox(msg::kNoOperator);
        return 0;
    }
    for (int count : {users.m_nSectionNameCount, users.m_nAnimalSpeciesCount, users.m_nAnimalStrainCount,
                      users.m_nAdministrationRouteCount}) {
        if (count == 0) {
            AfxMessageBox(msg::kNoPickLists);
            return 0;
        }
    }
    return 1;
}
