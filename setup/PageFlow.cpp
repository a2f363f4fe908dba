// The walk through the four setup pages: "Next >>" and "<< Back" of the
// Header, Groups, Animals and pump schedule pages. Each button checks and
// saves the page it leaves, then builds the next one; the Animals page is
// left only when the battery of every animal whose weight changed still
// suffices for its protocol. Here too: the weight baseline that tells the
// battery check which animals changed, and the scroll to an animal whose
// weight needs attention.
#include <algorithm>
#include <memory>

#include "resources/MessageIds.h"
#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "platform/core/Messages.h"
#include "setup/BatteryRules.h"
#include "setup/GridScroll.h"

namespace {

using Record = SystemRecord;

bool AllGroupsDownloaded(const CSystemData& data)
{
    for (int g = 0; g < data.m_header.HeldGroupCount(); ++g) {
        if (data.m_groups[g].m_nGroupState != 7) return false;
    }
    return true;
}

// A study none of whose groups has a Group Number / ID yet.
bool NoGroupNamed(const CSystemData& data)
{
    for (int g = 0; g < data.m_header.HeldGroupCount(); ++g) {
        if (!data.m_groups[g].m_strGroupId.IsEmpty()) return false;
    }
    return true;
}

// "Please enter required fields.", the field the check focused focused again.
void AskForRequiredFields(CWnd& view)
{
    CWnd* focused = view.GetFocus();
    AfxMessageBox(msg::kEnterRequiredFields);
    if (focused) focused->SetFocus();
}

} // namespace

// ---- Header -------------------------------------------------------------------------------

void CNUVOLEXView::OnHeaderNext()
{
    const int check = CheckHeaderPage();
    if (check == 1) AskForRequiredFields(*this);
    if (check != 0) return;
    SaveHeaderPage();
    m_bModified = 1;
    {
        Record data = dialogsupport::LoadProtocol();
        // A new study takes the standard units of the registration.
        if (NoGroupNamed(*data)) {
            const CUserRegistration& users = data->m_registration;
            data->m_header.m_nGroupDoseUnit = users.m_nStandardDoseUnit;
            data->m_header.m_nGroupFlowUnit = users.m_nStandardFlowUnit;
            for (int k = 0; k < CSystemData::kAnimals; ++k) {
                CAnimalRecord& animal = data->m_animals[k];
                animal.m_nTimeUnit = users.m_nStandardTimeUnit;
                animal.m_nFlowUnit = users.m_nStandardFlowUnit;
                animal.m_nDoseUnit = users.m_nStandardDoseUnit;
            }
        }
        m_bAllDownloaded = AllGroupsDownloaded(*data);
        dialogsupport::StoreProtocol(*data);
    }
    ApplyDefaultStartDates();
    LeaveHeaderPage();
    BuildGroupsPage();
    RefreshRemainingVolumes();
}

// ---- Groups -------------------------------------------------------------------------------

void CNUVOLEXView::OnGroupsNext()
{
    OnKillfocusConcentration();
    SaveGroupsPage();
    m_bModified = 1;
    const int check = CheckGroupsPage();
    if (check == 1) {
        AskForRequiredFields(*this);
        m_bInFieldCheck = 0;
    }
    if (check != 0) return;
    LeaveGroupsPage();
    BuildAnimalsPage();
    SnapshotGroupValues();
}

void CNUVOLEXView::OnGroupsBack()
{
    SaveGroupsPage();
    m_bModified = 1;
    m_bAllDownloaded = AllGroupsDownloaded(*dialogsupport::LoadProtocol());
    // A study that is wholly downloaded is not set up again: the user picks
    // a study to follow instead.
    if (m_bAllDownloaded) {
        OnMonitor();
        return;
    }
    LeaveGroupsPage();
    BuildHeaderPage();
}

// ---- Animals ------------------------------------------------------------------------------

void CNUVOLEXView::OnAnimalsNext()
{
    UpdateData(TRUE);
    SaveAnimalsPage();
    m_bModified = 1;
    const int check = CheckAnimalsPage();
    if (check == 1) AskForRequiredFields(*this);
    if (check != 0) return;
    if (m_bAnimalSetupActive) {
        AfxMessageBox(msg::kOtherAnimalUnderSetup);
        return;
    }
    const int failing = CheckBatteryForGroup();
    {
        Record data = dialogsupport::LoadProtocol();
        if (failing < data->m_header.HeldAnimalCount()) {
            data.reset();
            ShowAnimalWeight(failing);
            return;
        }
    }
    LeaveAnimalsPage();
    // The pump schedule of the first animal not yet downloaded, whatever
    // its state; the group's status when every animal is downloaded.
    Record data = dialogsupport::LoadProtocol();
    CGroupRecord& group = data->m_groups[data->m_header.HeldCurrentGroup()];
    const int group0 = data->m_header.HeldCurrentGroup() * CSystemData::kAnimalsPerGroup;
    m_bAllDownloaded = 1;
    for (int a = 0; a < data->m_header.HeldAnimalCount(); ++a) {
        if (data->m_animals[group0 + a].m_nSetupState == 7) continue;
        group.m_nCurrentAnimal = a;
        dialogsupport::StoreProtocol(*data);
        m_bAllDownloaded = 0;
        break;
    }
    data.reset();
    if (m_bAllDownloaded)
        BuildStatusGraphPage();
    else
        BuildPumpPage();
}

void CNUVOLEXView::OnAnimalsBack()
{
    if (m_bAnimalSetupActive) {
        AfxMessageBox(msg::kOtherAnimalUnderSetup);
        return;
    }
    UpdateData(TRUE);
    SaveAnimalsPage();
    m_bModified = 1;
    const int failing = CheckBatteryForGroup();
    {
        Record data = dialogsupport::LoadProtocol();
        if (failing < data->m_header.HeldAnimalCount()) {
            data.reset();
            ShowAnimalWeight(failing);
            return;
        }
        m_bAllDownloaded = AllGroupsDownloaded(*data);
    }
    LeaveAnimalsPage();
    BuildGroupsPage();
}

// ---- pump schedule ------------------------------------------------------------------------

void CNUVOLEXView::OnPumpBack()
{
    SavePumpPage();
    m_bModified = 1;
    LeavePumpPage();
    BuildAnimalsPage();
    SnapshotGroupValues();
}

// ---- the weight baseline and the failing animal -------------------------------------------

void CNUVOLEXView::SnapshotGroupValues()
{
    const Record data = dialogsupport::LoadProtocol();
    const bool doses = data->m_header.m_nGroupEntryMode == 0;
    const int group = data->m_header.HeldCurrentGroup();
    for (int i = 0; i < CSystemData::kAnimalsPerGroup; ++i)
        m_nBatteryBaseline[i] = doses ? data->m_animals[CSystemData::AnimalIndex(group, i)].m_nWeight[0] : 0;
}

void CNUVOLEXView::SnapshotAnimalValue(int animal)
{
    if (animal < 0 || animal >= CSystemData::kAnimalsPerGroup) return;
    const Record data = dialogsupport::LoadProtocol();
    if (data->m_header.m_nGroupEntryMode != 0) return;
    const int group = data->m_header.HeldCurrentGroup();
    m_nBatteryBaseline[animal] = data->m_animals[CSystemData::AnimalIndex(group, animal)].m_nWeight[0];
}

void CNUVOLEXView::ShowAnimalWeight(int animal)
{
    Record data = dialogsupport::LoadProtocol();
    const int animals = data->m_header.HeldAnimalCount();
    if (animal < 0 || animal >= animals) return;
    CGroupRecord& group = data->m_groups[data->m_header.HeldCurrentGroup()];
    const int top = FirstGridRow(group.m_nAnimalTopRow, animals);
    const int newTop = battery::FirstRowShowing(animal, top, animals);
    group.m_nAnimalTopRow = newTop;
    dialogsupport::StoreProtocol(*data);
    data.reset();
    if (newTop != top) {
        LeaveAnimalsPage();
        BuildAnimalsPage();
    }
    if (CWnd* weight = GetDlgItem(2179 + (animal - newTop))) weight->SetFocus();
}

// "Cancel" of every set-up page closes the protocol, asking to save it first.
void CNUVOLEXView::OnPageCancel()
{
    OnFileClose();
}
