// The row buttons "E" and "C" of the Groups and Animals pages. "E" reopens a
// downloaded group or animal for editing: its downloaded mark goes, and the
// upload report with it. "C" fills a group or animal with a copy of the one
// above it, under a new ID derived from the one copied; the target keeps its
// own pump (pump ID, calibration factor) and upload report.
//
// Edit and an animal copy rebuild the page, which destroys the very button
// whose handler is running: the window layer defers that deletion.
#include <algorithm>
#include <string>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"
#include "setup/CopyId.h"
#include "setup/GridScroll.h"

namespace {

using Record = SystemRecord;

constexpr std::int32_t kRecognisedBit = 2;
constexpr std::int32_t kDownloadedBit = 4;

constexpr UINT kGroupEditFirst = 3100;
constexpr UINT kGroupCopyFirst = 3120;
constexpr UINT kAnimalEditFirst = 3140;
constexpr UINT kAnimalCopyFirst = 3160;

int FirstGroupRow(const CProtocolHeader& header)
{
    return FirstGridRow(header.m_nGroupTopRow, header.HeldGroupCount());
}

int FirstAnimalRow(const CSystemData& data)
{
    const CProtocolHeader& header = data.m_header;
    return FirstGridRow(data.m_groups[header.HeldCurrentGroup()].m_nAnimalTopRow, header.HeldAnimalCount());
}

bool AskSure()
{
    return AfxMessageBox(msg::kAskSure, MB_YESNO) == IDYES;
}

// The animal no longer counts as downloaded, and its upload report goes.
void ReopenAnimal(CAnimalRecord& animal)
{
    animal.m_nSetupState &= ~kDownloadedBit;
    animal.m_nUploadState = 0;
    animal.m_strUploadRemark = "";
}

// Animal `from` and its pump setting copied into `to`, which keeps its own
// state, pump ID, calibration factor and upload report (the callers set the
// state).
void CopyAnimal(CSystemData& data, int from, int to)
{
    CAnimalRecord& target = data.m_animals[to];
    CPumpSettingRecord& pump = data.m_pumpSettings[to];
    const std::int32_t state = target.m_nSetupState;
    const std::int32_t calibrationFlags = target.m_nCalibrationFlags;
    const std::int32_t uploadState = target.m_nUploadState;
    const CString uploadRemark = target.m_strUploadRemark;
    const std::uint32_t pumpId = pump.m_nPumpId;
    const std::int32_t calibrationFactor = pump.m_nCalibrationFactor;

    target = data.m_animals[from];
    pump = data.m_pumpSettings[from];

    target.m_nSetupState = state;
    target.m_nCalibrationFlags = calibrationFlags;
    target.m_nUploadState = uploadState;
    target.m_strUploadRemark = uploadRemark;
    pump.m_nPumpId = pumpId;
    pump.m_nCalibrationFactor = calibrationFactor;
}

void RefuseCopy()
{
    AfxMessageBox(msg::kCopyRefused);
}

} // namespace

CString CNUVOLEXView::MakeCopyId(CString id, int offset, int copyNumber, int* ok)
{
    bool fits = false;
    const std::string result = copyid::MakeCopyId(id.GetString(), offset, copyNumber, fits);
    if (ok) *ok = fits ? 1 : 0;
    return CString(result.c_str());
}

// ---- the mapped row buttons -----------------------------------------------------------------

void CNUVOLEXView::OnGroupRowEdit(UINT id)
{
    EditGroupRow(static_cast<int>(id - kGroupEditFirst));
}

void CNUVOLEXView::OnGroupRowCopy(UINT id)
{
    CopyGroupRow(static_cast<int>(id - kGroupCopyFirst));
}

void CNUVOLEXView::OnAnimalRowEdit(UINT id)
{
    EditAnimalRow(static_cast<int>(id - kAnimalEditFirst));
}

void CNUVOLEXView::OnAnimalRowCopy(UINT id)
{
    CopyAnimalRow(static_cast<int>(id - kAnimalCopyFirst));
}

// ---- Edit -----------------------------------------------------------------------------------

void CNUVOLEXView::EditGroupRow(int row)
{
    if (row < 0 || row >= kGridRows) return;
    if (!AskSure()) return;
    SaveGroupsPage();
    m_bModified = 1;
    UpdateData(TRUE);
    {
        Record data = dialogsupport::LoadProtocol();
        const int q = FirstGroupRow(data->m_header) + row;
        if (q >= CSystemData::kGroups) return;
        data->m_groups[q].m_nGroupState &= ~kDownloadedBit;
        for (int i = 0; i < CSystemData::kAnimalsPerGroup; ++i)
            ReopenAnimal(data->m_animals[CSystemData::AnimalIndex(q, i)]);
        dialogsupport::StoreProtocol(*data);
    }
    LeaveGroupsPage();
    BuildGroupsPage();
}

void CNUVOLEXView::EditAnimalRow(int row)
{
    if (row < 0 || row >= kGridRows) return;
    if (!AskSure()) return;
    SaveAnimalsPage();
    m_bModified = 1;
    UpdateData(TRUE);
    {
        Record data = dialogsupport::LoadProtocol();
        const int group = data->m_header.HeldCurrentGroup();
        const int animal = FirstAnimalRow(*data) + row;
        if (animal >= CSystemData::kAnimalsPerGroup) return;
        data->m_groups[group].m_nGroupState &= ~kDownloadedBit;
        ReopenAnimal(data->m_animals[CSystemData::AnimalIndex(group, animal)]);
        dialogsupport::StoreProtocol(*data);
    }
    LeaveAnimalsPage();
    BuildAnimalsPage();
}

// ---- Copy -----------------------------------------------------------------------------------

void CNUVOLEXView::CopyGroupRow(int row)
{
    if (row < 0 || row >= kGridRows) return;
    {
        const Record data = dialogsupport::LoadProtocol();
        const int q = FirstGroupRow(data->m_header) + row;
        if (q == 0 || q >= CSystemData::kGroups) return;
    }
    SaveGroupsPage();
    m_bModified = 1;
    Record data = dialogsupport::LoadProtocol();
    UpdateData(TRUE);
    const CProtocolHeader& header = data->m_header;
    const int groups = header.HeldGroupCount();
    const int perGroup = header.HeldAnimalCount();
    const int q = FirstGroupRow(header) + row;
    if (q == 0 || q >= CSystemData::kGroups) return;

    CGroupRecord& target = data->m_groups[q];
    const CString remark = target.m_strGroupRemark;
    target = data->m_groups[q - 1];
    target.m_strGroupRemark = remark;
    target.m_nGroupState &= ~(kRecognisedBit | kDownloadedBit);
    if (!target.m_strGroupId.IsEmpty()) {
        int ok = 0;
        target.m_strGroupId = MakeCopyId(target.m_strGroupId, 1, q, &ok);
        bool clash = false;
        for (int j = 0; j < groups && !clash; ++j)
            clash = j != q && data->m_groups[j].m_strGroupId == target.m_strGroupId;
        if (!ok || clash) {
            RefuseCopy();
            return;
        }
    }

    // Every slot first takes its copy and its new ID; the new IDs are then
    // compared with what the study will hold: the other groups' animals and
    // the other new animals of this group.
    for (int i = 0; i < CSystemData::kAnimalsPerGroup; ++i) {
        const int from = CSystemData::AnimalIndex(q - 1, i);
        const int to = CSystemData::AnimalIndex(q, i);
        CopyAnimal(*data, from, to);
        CAnimalRecord& animal = data->m_animals[to];
        animal.m_nSetupState = data->m_animals[from].m_nSetupState & ~(kRecognisedBit | kDownloadedBit);
        if (animal.m_strAnimalId.IsEmpty()) continue;
        int ok = 0;
        animal.m_strAnimalId = MakeCopyId(animal.m_strAnimalId, perGroup, q * perGroup + i, &ok);
        if (!ok) {
            RefuseCopy();
            return;
        }
    }
    for (int i = 0; i < perGroup; ++i) {
        const CString& id = data->m_animals[CSystemData::AnimalIndex(q, i)].m_strAnimalId;
        if (id.IsEmpty()) continue;
        for (int j = 0; j < groups; ++j) {
            for (int m = 0; m < perGroup; ++m) {
                if (j == q && m == i) continue;
                if (data->m_animals[CSystemData::AnimalIndex(j, m)].m_strAnimalId == id) {
                    RefuseCopy();
                    return;
                }
            }
        }
    }
    dialogsupport::StoreProtocol(*data);
    data.reset();
    FillGroupsPage();
}

void CNUVOLEXView::CopyAnimalRow(int row)
{
    if (row < 0 || row >= kGridRows) return;
    {
        const Record data = dialogsupport::LoadProtocol();
        const int animal = FirstAnimalRow(*data) + row;
        if (animal == 0 || animal >= CSystemData::kAnimalsPerGroup) return;
    }
    SaveAnimalsPage();
    m_bModified = 1;
    Record data = dialogsupport::LoadProtocol();
    UpdateData(TRUE);
    const CProtocolHeader& header = data->m_header;
    const int groups = header.HeldGroupCount();
    const int perGroup = header.HeldAnimalCount();
    const int group = header.HeldCurrentGroup();
    const int animal = FirstAnimalRow(*data) + row;
    if (animal == 0 || animal >= CSystemData::kAnimalsPerGroup) return;

    const int k = CSystemData::AnimalIndex(group, animal);
    const std::int32_t ownRecognised = data->m_animals[k].m_nSetupState & kRecognisedBit;
    CopyAnimal(*data, k - 1, k);
    CAnimalRecord& target = data->m_animals[k];
    target.m_nSetupState = (data->m_animals[k - 1].m_nSetupState & ~(kRecognisedBit | kDownloadedBit)) | ownRecognised;
    if (!target.m_strAnimalId.IsEmpty()) {
        int ok = 0;
        target.m_strAnimalId = MakeCopyId(target.m_strAnimalId, 1, group * perGroup + animal, &ok);
        bool clash = false;
        for (int j = 0; j < groups && !clash; ++j) {
            for (int m = 0; m < perGroup && !clash; ++m) {
                const int other = CSystemData::AnimalIndex(j, m);
                clash = other != k && data->m_animals[other].m_strAnimalId == target.m_strAnimalId;
            }
        }
        if (!ok || clash) {
            RefuseCopy();
            return;
        }
    }
    dialogsupport::StoreProtocol(*data);
    data.reset();
    LeaveAnimalsPage();
    BuildAnimalsPage();
    SnapshotAnimalValue(animal);
}
