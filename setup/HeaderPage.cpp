// Page 1 "Header": the study header of the open protocol (study name and
// number, section, study date, operator, animal species, strain and age,
// route, compound, concentration, buffer, the counts of groups and animals,
// remark); its checks, the handlers of its fields and pick lists, and what
// the concentration fixes for the Groups page (the calculated dose range and
// the bounds of the dose column).
#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/gui/App.h"
#include "app/DialogSupport.h"
#include "setup/GroupDoseLimits.h"
#include "pump/InfusionCalc.h"
#include "platform/core/Messages.h"
#include "app/NuvolexView.h"
#include "modes/CustomizeMenuDlg.h"
#include "modes/PullDownListDlg.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"
#include "setup/PageControls.h"

namespace {

using V = CNUVOLEXView;

// The age that stands for "no age given" (shown as "-").
constexpr std::int32_t kNoAge = 65365;
// A record date that was never set.
constexpr PackedDateTime kUnsetDate = 10000000;
constexpr int kMaxCount = 50;

// One of the four pick lists and the page combo that offers it: "-" at
// index 0, entry n at index n, then "Add new option...".
struct PickList {
    UINT id;
    CComboBox* V::*combo;
    int V::*selection;
    std::int32_t CUserRegistration::*count;
    CString CProtocolHeader::*stored;
    CString (CUserRegistration::*entries)[CUserRegistration::kPickListSize];
    CString (*at)(std::uint32_t n);
    int (*indexOf)(const CString& text);
};

const PickList kPickLists[4] = {
    {1040, &V::m_pCombo1040, &V::m_nSel1040, &CUserRegistration::m_nSectionNameCount,
     &CProtocolHeader::m_strSectionName, &CUserRegistration::m_strSectionName, &CSystemData::SectionNameAt,
     &CSystemData::SectionNameIndexOf},
    {1044, &V::m_pCombo1044, &V::m_nSel1044, &CUserRegistration::m_nAnimalSpeciesCount,
     &CProtocolHeader::m_strAnimalSpecies, &CUserRegistration::m_strAnimalSpecies, &CSystemData::AnimalSpeciesAt,
     &CSystemData::AnimalSpeciesIndexOf},
    {1045, &V::m_pCombo1045, &V::m_nSel1045, &CUserRegistration::m_nAnimalStrainCount,
     &CProtocolHeader::m_strAnimalStrain, &CUserRegistration::m_strAnimalStrain, &CSystemData::AnimalStrainAt,
     &CSystemData::AnimalStrainIndexOf},
    {1048, &V::m_pCombo1048, &V::m_nSel1048, &CUserRegistration::m_nAdministrationRouteCount,
     &CProtocolHeader::m_strAdministrationRoute, &CUserRegistration::m_strAdministrationRoute,
     &CSystemData::AdministrationRouteAt, &CSystemData::AdministrationRouteIndexOf},
};

const char kAddNewOption[] = "Add new option...";

// The entries of a pick list that count (a count from a damaged file never
// reaches past the list).
int ListSize(const CUserRegistration& users, const PickList& list)
{
    return static_cast<int>(
        std::min<std::uint32_t>(static_cast<std::uint32_t>(users.*list.count), CUserRegistration::kPickListSize));
}

// A count of the header as far as the records reach.
int Bounded(std::int32_t count)
{
    return std::clamp(count, 0, kMaxCount);
}

std::uint32_t WholeNumber(const CString& text)
{
    return CSystemData::ParseScaledDecimal(text, 0);
}

// ---- labels ------------------------------------------------------------------------

struct Label {
    UINT id;
    CRect rect;
    const char* text;
};

const Label kLabels[] = {
    {2602, CRect(60, 75, 160, 89), "Study Name (*)"},
    {2603, CRect(530, 75, 650, 89), "Study Number / ID (*)"},
    {2604, CRect(60, 130, 160, 144), "Section Name"},
    {2605, CRect(530, 130, 680, 144), "Study Date (yyyy/mm/dd) (*)"},
    {2606, CRect(60, 185, 160, 199), "Study Manager"},
    {2607, CRect(530, 185, 630, 199), "Operator (*)"},
    {2608, CRect(60, 240, 160, 254), "Animal Species"},
    {2609, CRect(530, 240, 630, 254), "Animal Strain"},
    {2610, CRect(530, 295, 630, 309), "Age"},
    {2611, CRect(60, 295, 180, 309), "Administration Route"},
    {2613, CRect(60, 350, 210, 364), "Compound Name or ID (*)"},
    {2614, CRect(530, 350, 630, 364), "Concentration (*)"},
    {2615, CRect(60, 405, 160, 419), "Buffer to use"},
    {2619, CRect(530, 405, 630, 419), "Remark"},
    {2616, CRect(60, 460, 160, 474), "Number of Groups (*)"},
    {2617, CRect(220, 460, 380, 474), "Number of Animal in the Group (*)"},
    {2618, CRect(400, 460, 550, 474), "Total Number of Animals"},
    {2620, CRect(550, 480, 750, 494), "(*) is a required field."},
};

const CRect kInstitutionRect(670, 16, 950, 36);
const CRect kDepartmentRect(670, 36, 950, 56);

using pagecontrols::CreateLabel;

// ---- combos ----------------------------------------------------------------------------

// The selections of the pick-list and operator combos from the header's stored texts.
void SelectStoredTexts(V& v, const CProtocolHeader& header)
{
    for (const PickList& list : kPickLists)
        v.*list.selection = list.indexOf(header.*list.stored);
    v.m_nSel1043 = CSystemData::OperatorIndexOf(header.m_strOperator);
}

// Fills the (emptied) pick-list and operator combos from the registration
// just loaded: the same entries the named lookups give, read from that one
// record instead of loading the file again for every entry.
void FillPickListItems(V& v, const CUserRegistration& users)
{
    for (const PickList& list : kPickLists) {
        CComboBox* combo = v.*list.combo;
        combo->AddString("-");
        for (int n = 1; n <= ListSize(users, list); ++n)
            combo->AddString((users.*list.entries)[n - 1]);
        combo->AddString(kAddNewOption);
    }
    for (const CString& name : users.m_strOperatorName) {
        if (!name.IsEmpty()) v.m_pCombo1043->AddString(name);
    }
}

void EmptyPickListCombos(V& v)
{
    for (const PickList& list : kPickLists)
        (v.*list.combo)->ResetContent();
    v.m_pCombo1043->ResetContent();
}

// Empties the pick-list and operator combos, fills them anew and selects
// the header's stored texts.
void RefillPickListCombos(V& v, const CSystemData& data)
{
    EmptyPickListCombos(v);
    SelectStoredTexts(v, data.m_header);
    v.UpdateData(FALSE);
    FillPickListItems(v, data.m_registration);
    v.UpdateData(FALSE);
}

void RecreateRegistrationLabels(V& v, const CUserRegistration& users)
{
    CreateLabel(v, 2601, users.m_strInstitution, kInstitutionRect, &v.m_fontArial11);
    CreateLabel(v, 2700, users.m_strDepartment, kDepartmentRect, &v.m_fontArial11);
}

// ---- counts -------------------------------------------------------------------------------

// The number of groups or animals per group was left: a lower number than
// stored must be confirmed (No restores the stored one and ends the
// handler: false), one above 50 becomes 50; then the total is shown anew.
bool TakeCount(V& v, CString& text, std::int32_t stored, UINT fewerQuestion, UINT exceeded)
{
    const std::uint32_t n = WholeNumber(text);
    if (n < static_cast<std::uint32_t>(stored) && AfxMessageBox(fewerQuestion, MB_YESNO) != IDYES) {
        text.Format("%d", stored);
        v.UpdateData(FALSE);
        return false;
    }
    if (n > static_cast<std::uint32_t>(kMaxCount)) {
        AfxMessageBox(exceeded);
        text = "50";
    }
    v.m_strText1056.Format("%u", WholeNumber(v.m_strText1054) * WholeNumber(v.m_strText1055));
    v.UpdateData(FALSE);
    return true;
}

} // namespace

// ---- building, filling, saving and checking -------------------------------------------------

void CNUVOLEXView::BuildHeaderPage()
{
    m_nCurrentPage = 1;
    OnEraseBkgnd(GetDC());
    m_bBuildingPage = 1;
    const SystemRecord data = dialogsupport::LoadSystemRecord();
    const CUserRegistration& users = data->m_registration;

    // The banner: the view's painter draws the page's tab strip into it.
    ShowControls({m_pStatic3000});
    Invalidate();

    CreateLabel(*this, 2600, "Infusion Protocol Setup", CRect(5, 5, 305, 37), &m_fontArial20);
    RecreateRegistrationLabels(*this, users);
    CreateLabel(*this, 2701, users.m_strDirectorName, CRect(60, 200, 460, 220), &m_fontArial11);
    for (const Label& label : kLabels)
        CreateLabel(*this, label.id, label.text, label.rect, &m_fontSmall);

    m_pEdit1051->MoveWindow(CRect(530, 365, 630, 387));
    m_pCombo1052->MoveWindow(CRect(630, 365, 710, 485));
    for (CWnd* input : std::initializer_list<CWnd*>{m_pEdit1038, m_pEdit1039, m_pEdit1041, m_pEdit1046, m_pEdit1050,
                                                    m_pEdit1053, m_pEdit1054, m_pEdit1055, m_pEdit1056, m_pEdit1057,
                                                    m_pCombo1040, m_pCombo1043, m_pCombo1044, m_pCombo1045,
                                                    m_pCombo1047, m_pCombo1048, m_pEdit1051, m_pCombo1052}) {
        input->SetFont(&m_fontTimes10);
        input->ShowWindow(SW_SHOW);
    }

    CreatePageButton(m_pNextButton, "Next >>", 1035, CRect(450, 580, 520, 602));
    CreatePageButton(m_pCancelButton, "Cancel", 1036, CRect(550, 580, 620, 602));

    FillHeaderPage();
    m_bBuildingPage = 0;
}

void CNUVOLEXView::FillHeaderPage()
{
    const SystemRecord data = dialogsupport::LoadSystemRecord(true);
    const CProtocolHeader& h = data->m_header;
    EmptyPickListCombos(*this);
    for (CComboBox* combo : {m_pCombo1047, m_pCombo1804, m_pCombo1052})
        combo->ResetContent();

    m_strText1038 = h.m_strStudyName;
    m_strText1039 = h.m_strStudyNumber;
    m_strText1041 = h.m_strStudyDate;
    m_strText1046 = h.m_nAnimalAge == kNoAge ? CString("-") : CString::Formatted("%d", h.m_nAnimalAge);
    m_strText1049 = h.m_strExperimentDuration;
    m_nSel1804 = h.m_nExperimentDurationUnit;
    m_strText1050 = h.m_strCompound;
    m_strText1051 = CSystemData::FormatConcentration(static_cast<std::uint32_t>(h.m_nConcentration),
                                                     static_cast<std::uint32_t>(h.m_nConcentrationUnit));
    m_strText1053 = h.m_strBuffer;
    m_strText1054.Format("%d", h.m_nGroupCount);
    m_strText1055.Format("%d", h.m_nAnimalsPerGroup);
    m_strText1056.Format("%d", h.m_nTotalAnimals);
    m_strText1057 = h.m_strRemark;
    m_nSel1047 = h.m_nAnimalAgeUnit;
    m_nSel1052 = h.m_nConcentrationUnit;
    SelectStoredTexts(*this, h);
    UpdateData(FALSE);

    FillPickListItems(*this, data->m_registration);
    for (std::uint32_t unit = 0; unit < 3; ++unit) {
        m_pCombo1047->AddString(CSystemData::DayWeekMonthUnitText(unit));
        m_pCombo1052->AddString(CSystemData::ConcentrationUnitText(unit));
    }
    for (std::uint32_t unit = 0; unit < 4; ++unit)
        m_pCombo1804->AddString(CSystemData::NoneDayWeekMonthUnitText(unit));
    UpdateData(FALSE);

    // Once an animal of the study is downloaded, its concentration and its
    // counts are fixed.
    const int groups = Bounded(h.m_nGroupCount);
    const int animals = Bounded(h.m_nAnimalsPerGroup);
    bool downloaded = false;
    for (int g = 0; g < groups && !downloaded; ++g) {
        for (int a = 0; a < animals && !downloaded; ++a)
            downloaded = static_cast<std::uint32_t>(data->m_animals[CSystemData::AnimalIndex(g, a)].m_nSetupState) > 3;
    }
    for (CWnd* input : std::initializer_list<CWnd*>{m_pEdit1051, m_pCombo1052, m_pEdit1054, m_pEdit1055, m_pEdit1056})
        input->EnableWindow(!downloaded);

    m_bAllDownloaded = 1;
    for (int g = 0; g < groups; ++g) {
        if (data->m_groups[g].m_nGroupState != 7) m_bAllDownloaded = 0;
    }
}

void CNUVOLEXView::SaveHeaderPage()
{
    const SystemRecord data = dialogsupport::LoadSystemRecord(true);
    UpdateData(TRUE);
    CProtocolHeader& h = data->m_header;
    h.m_strStudyName = m_strText1038;
    h.m_strStudyNumber = m_strText1039;
    h.m_strStudyDate = m_strText1041;
    h.m_nAnimalAge = m_strText1046 == "-" ? kNoAge : static_cast<std::int32_t>(WholeNumber(m_strText1046));
    h.m_strExperimentDuration = m_strText1049;
    h.m_nExperimentDurationUnit = m_nSel1804;
    h.m_strCompound = m_strText1050;
    h.m_nConcentration = static_cast<std::int32_t>(std::min(TypedConcentration(), kMaxConcentration));
    h.m_strBuffer = m_strText1053;
    // The counts never exceed what the records hold, also when the field
    // was not left (and its handler did not run) before the save; the
    // total is their product.
    h.m_nGroupCount = static_cast<std::int32_t>(std::min<std::uint32_t>(WholeNumber(m_strText1054), kMaxCount));
    h.m_nAnimalsPerGroup = static_cast<std::int32_t>(std::min<std::uint32_t>(WholeNumber(m_strText1055), kMaxCount));
    h.m_nTotalAnimals = h.m_nGroupCount * h.m_nAnimalsPerGroup;
    h.m_strRemark = m_strText1057;
    for (const PickList& list : kPickLists)
        h.*list.stored = list.at(static_cast<std::uint32_t>(this->*list.selection));
    h.m_strOperator = CSystemData::OperatorNameAt(m_nSel1043);
    h.m_nAnimalAgeUnit = m_nSel1047;
    h.m_nConcentrationUnit = m_nSel1052;
    CNUVOLEXDoc().SaveProtocolFile(*data);
}

int CNUVOLEXView::CheckHeaderPage()
{
    UpdateData(TRUE);
    auto missing = [this](UINT id) {
        GetDlgItem(id)->SetFocus();
        return 1;
    };
    if (m_strText1038.IsEmpty()) return missing(1038);
    if (m_strText1039.IsEmpty()) return missing(1039);
    if (m_strText1041.IsEmpty()) return missing(1041);
    // An age is either "-" or a number above 0.
    if (m_strText1046 != "-" && WholeNumber(m_strText1046) == 0) return missing(1046);
    if (m_strText1050.IsEmpty()) return missing(1050);
    if (TypedConcentration() == 0) return missing(1051);
    if (WholeNumber(m_strText1054) == 0) return missing(1054);
    if (WholeNumber(m_strText1055) == 0) return missing(1055);
    if (WholeNumber(m_strText1056) == 0) return missing(1056);
    // "-" stands at index 0, for no selection and for "Add new option...":
    // only an empty list entry fails.
    if (kPickLists[0].at(static_cast<std::uint32_t>(m_nSel1040)).IsEmpty()) return missing(1040);
    if (CSystemData::OperatorNameAt(m_nSel1043).IsEmpty()) return missing(1043);
    for (const PickList& list : {kPickLists[1], kPickLists[2], kPickLists[3]}) {
        if (list.at(static_cast<std::uint32_t>(this->*list.selection)).IsEmpty()) return missing(list.id);
    }
    return 0;
}

// ---- the concentration and the Groups page's limits -------------------------------------------

std::uint32_t CNUVOLEXView::TypedConcentration() const
{
    return TypedConcentrationOf(m_strText1051, static_cast<std::uint32_t>(m_nSel1052));
}

void CNUVOLEXView::OnKillfocusConcentration()
{
    m_bModified = 1;
    CWaitCursor wait;
    // The recalculation renews the working record's maximum flow rate; the
    // limits rest on the data set it saved.
    const SystemRecord data = dialogsupport::LoadSystemRecord(true);
    CInfusionCalc().RecalcWorkingSteps(*data);
    UpdateData(TRUE);
    const std::uint32_t concentration = TypedConcentration();
    if (concentration > kMaxConcentration) {
        AfxMessageBox(msg::kWrongParameter);
        m_strText1051 = CSystemData::FormatConcentration(kMaxConcentration, static_cast<std::uint32_t>(m_nSel1052));
        UpdateData(FALSE);
        m_pEdit1051->SetFocus();
        return;
    }
    RefreshGroupDoseLimits(*data);
}

void CNUVOLEXView::OnSelchangeConcentrationUnit()
{
    OnKillfocusConcentration();
}

// ---- counts --------------------------------------------------------------------------------------

void CNUVOLEXView::OnKillfocusGroupCount()
{
    const SystemRecord data = dialogsupport::LoadSystemRecord(true);
    UpdateData(TRUE);
    if (!TakeCount(*this, m_strText1054, data->m_header.m_nGroupCount, msg::kAskFewerGroups, msg::kTooManyGroups))
        return;
    // The Groups grid starts again at the first group.
    data->m_header.m_nCurrentGroup = 0;
    data->m_header.m_nGroupTopRow = 0;
    CNUVOLEXDoc().SaveProtocolFile(*data);
}

void CNUVOLEXView::OnKillfocusAnimalCount()
{
    const SystemRecord data = dialogsupport::LoadSystemRecord(true);
    UpdateData(TRUE);
    if (!TakeCount(*this, m_strText1055, data->m_header.m_nAnimalsPerGroup, msg::kAskFewerAnimals,
                   msg::kTooManyAnimals))
        return;
    // Every group's Animals grid starts again at its first animal.
    for (CGroupRecord& group : data->m_groups) {
        group.m_nCurrentAnimal = 0;
        group.m_nAnimalTopRow = 0;
    }
    CNUVOLEXDoc().SaveProtocolFile(*data);
}

// ---- combos --------------------------------------------------------------------------------------

void CNUVOLEXView::OnSelchangePullDownList(UINT id)
{
    const PickList* list =
        std::find_if(std::begin(kPickLists), std::end(kPickLists), [id](const PickList& l) { return l.id == id; });
    if (list == std::end(kPickLists)) return;
    m_bModified = 1;
    const int count = ListSize(dialogsupport::LoadSystemRecord()->m_registration, *list);
    CComboBox* combo = this->*list->combo;
    const int chosen = combo->GetCurSel();
    if (chosen <= count) {
        // "-" or an entry: stored when the page is saved.
        this->*list->selection = chosen;
        return;
    }

    // "Add new option...": the customisation dialogs on this list, as long
    // as the user goes on editing from the list overview.
    const CString before = list->at(static_cast<std::uint32_t>(this->*list->selection));
    SaveCurrentPage();
    CCustomizeMenuDlg customize;
    CPullDownListDlg overview;
    do {
        customize.m_nInitialList = static_cast<int>(list - kPickLists);
        customize.DoModal();
    } while (overview.DoModal() == IDOK);
    FillPullDownCombos();

    // The new entry when the list grew, else the choice held before.
    const int newCount = ListSize(dialogsupport::LoadSystemRecord()->m_registration, *list);
    const int selection = newCount > count ? newCount : list->indexOf(before);
    combo->SetCurSel(selection);
    this->*list->selection = selection;
}

void CNUVOLEXView::OnSelchangeStudyCombo()
{
    m_bModified = 1;
}

void CNUVOLEXView::FillPullDownCombos()
{
    if (m_nCurrentPage == 0) return;
    const SystemRecord data = dialogsupport::LoadSystemRecord(true);
    // What the fields show stays as it is: only the five combos change.
    UpdateData(TRUE);
    RefillPickListCombos(*this, *data);
    if (m_nCurrentPage == 1) {
        DisposeControl(m_pLabel2600[1]);
        DisposeControl(m_pLabel2700[0]);
        RecreateRegistrationLabels(*this, data->m_registration);
    }
}

// ---- default dates -------------------------------------------------------------------------------

void CNUVOLEXView::ApplyDefaultStartDates()
{
    CWaitCursor wait;
    const SystemRecord data = dialogsupport::LoadSystemRecord(true);
    PackedDateTime start = CSystemData::ParseDateTime(data->m_header.m_strStudyDate + " 00:00");
    if (start == 0) start = CSystemData::PackedNow();
    auto setUnset = [start](std::initializer_list<PackedDateTime*> dates) {
        for (PackedDateTime* date : dates) {
            if (*date == kUnsetDate) *date = start;
        }
    };
    auto setPumpDates = [&setUnset](CPumpSettingRecord& pump) {
        setUnset({&pump.m_nStartDateTime, &pump.m_nRcvStartDateTime, &pump.m_nValidationStartDateTime});
    };
    for (int g = 0; g < Bounded(data->m_header.m_nGroupCount); ++g) {
        for (int a = 0; a < Bounded(data->m_header.m_nAnimalsPerGroup); ++a) {
            const int k = CSystemData::AnimalIndex(g, a);
            CAnimalRecord& animal = data->m_animals[k];
            setUnset({&animal.m_nRefillDateTime, &animal.m_nExchangeFromDateTime, &animal.m_nScheduleDateTime,
                      &animal.m_nEndDateTime});
            setPumpDates(data->m_pumpSettings[k]);
        }
    }
    setPumpDates(data->m_working);
    CNUVOLEXDoc().SaveProtocolFile(*data);
}
