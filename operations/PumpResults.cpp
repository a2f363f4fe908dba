// What the view makes of a pump sequence's replies: whether the pump in the
// device is the animal's and may be programmed, which animal an uploaded
// pump belongs to, where the user goes after a download, and the record of
// an upload with its "Result of Upload".
#include <algorithm>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "operations/UploadResultDlg.h"
#include "resources/MessageIds.h"

namespace {

// Marks no upload target; ProcessUploadResult compares the owner it finds against these fields.
constexpr int kNoTarget = 50;
// Written once no animal of a group is recognised or before recognition; it contains
// kDownloadedBit.
constexpr int kGroupDownloaded = 7;
constexpr int kRecognized = 3;
constexpr int kDownloadedBit = 0x04;
constexpr int kUploaded = 2;

// E2 bytes 1 to 4, low byte first: 0x39, 0x30, 0, 0 gives 12345.
std::uint32_t PumpIdOf(const PumpReplyBlocks& r)
{
    return std::uint32_t{r.m_e2[1]} | std::uint32_t{r.m_e2[2]} << 8 | std::uint32_t{r.m_e2[3]} << 16 |
           std::uint32_t{r.m_e2[4]} << 24;
}

// 24-bit counter from E2 bytes 7 to 9, low byte first.
std::uint32_t CounterOf(const PumpReplyBlocks& r)
{
    return std::uint32_t{r.m_e2[7]} | std::uint32_t{r.m_e2[8]} << 8 | std::uint32_t{r.m_e2[9]} << 16;
}

int GroupCount(const CSystemData& data)
{
    return data.m_header.HeldGroupCount();
}

int AnimalCount(const CSystemData& data)
{
    return data.m_header.HeldAnimalCount();
}

int CurrentGroupOf(const CSystemData& data)
{
    return data.m_header.HeldCurrentGroup();
}

int CurrentAnimalOf(const CSystemData& data, int group)
{
    return data.m_groups[group].HeldCurrentAnimal();
}

// The first animal of `group` whose set-up state satisfies `pick`; -1 when none.
template <class Pick> int FirstAnimal(const CSystemData& data, int group, Pick pick)
{
    for (int a = 0; a < AnimalCount(data); ++a) {
        if (pick(data.m_animals[CSystemData::AnimalIndex(group, a)].m_nSetupState)) return a;
    }
    return -1;
}

bool IsRecognized(int state)
{
    return state == kRecognized;
}

// Set-up states 0, 1 and 2; IsRecognized accepts only 3.
bool IsBeforeRecognized(int state)
{
    return state >= 0 && state <= 2;
}

} // namespace

// Mode 1 checks the pump in the device against the current animal: 3 when its status is 2, 0 for
// the animal's own pump, else 1. Other modes search every group and animal and keep the first
// match as the upload target.
int CNUVOLEXView::FindUploadedPump(int mode)
{
    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    const PumpReplyBlocks& r = m_replyBlocks;
    const std::uint32_t id = PumpIdOf(r);
    if (mode == 1) {
        if (CSystemData::PumpStatusFromFlags(r.m_e2[6], r.m_e2[10], r.m_e4[1], r.m_e6[1]) == 2) return 3;
        const int group = CurrentGroupOf(*data);
        const int k = CSystemData::AnimalIndex(group, CurrentAnimalOf(*data, group));
        return id == data->m_pumpSettings[k].m_nPumpId ? 0 : 1;
    }
    m_nUploadGroup = kNoTarget;
    m_nUploadAnimal = kNoTarget;
    // ID 0 is never searched and leaves the target at kNoTarget.
    if (id == 0) return 1;
    for (int g = 0; g < GroupCount(*data); ++g) {
        for (int a = 0; a < AnimalCount(*data); ++a) {
            if (data->m_pumpSettings[CSystemData::AnimalIndex(g, a)].m_nPumpId == id) {
                m_nUploadGroup = g;
                m_nUploadAnimal = a;
                return 0;
            }
        }
    }
    return 1;
}

// Returns 0 after the low-battery message when the pump state is 1, else 1.
int CNUVOLEXView::CheckUploadedBattery()
{
    const PumpReplyBlocks& r = m_replyBlocks;
    const bool counter = (r.m_e2[7] | r.m_e2[8] | r.m_e2[9]) != 0;
    if (CSystemData::PumpStateFromFlags(r.m_e2[6], r.m_e2[10], r.m_e4[1], counter) == 1) {
        AfxMessageBox(msg::kLowBattery);
        return 0;
    }
    return 1;
}

void CNUVOLEXView::AdvanceAfterDownload()
{
    // The page's fields go to the downloaded animal before another one
    // becomes current: saving the page after that would write them into
    // the next animal's record.
    SavePumpPage();
    UpdateData(TRUE);
    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    CNUVOLEXDoc doc;
    const int group = CurrentGroupOf(*data);

    // Makes (g, a) current, saves, releases the record and builds the pump page for a recognised
    // animal or the animals page otherwise.
    auto moveTo = [&](int g, int a, bool pumpPage) {
        data->m_header.m_nCurrentGroup = g;
        data->m_groups[g].m_nCurrentAnimal = a;
        doc.SaveProtocolFile(*data);
        data.reset();
        LeavePumpPage();
        if (pumpPage)
            BuildPumpPage();
        else
            BuildAnimalsPage();
    };

    // The current group first: a recognised animal leads to the pump page, one before recognition
    // to the animals page.
    if (int a = FirstAnimal(*data, group, IsRecognized); a >= 0) return moveTo(group, a, true);
    if (int a = FirstAnimal(*data, group, IsBeforeRecognized); a >= 0) return moveTo(group, a, false);

    // No such animal left: the group is marked downloaded, which also makes the loop below skip
    // it.
    data->m_groups[group].m_nGroupState = kGroupDownloaded;
    doc.SaveProtocolFile(*data);
    bool asked = false;
    for (int g = 0; g < GroupCount(*data); ++g) {
        if (data->m_groups[g].m_nGroupState == kGroupDownloaded) continue;
        // Asked once, at the first group not yet downloaded; "No" stops the search, and when every
        // group is downloaded it is never asked.
        if (!asked) {
            asked = true;
            if (AfxMessageBox(msg::kAskOtherGroups, MB_YESNO) != IDYES) break;
        }
        if (int a = FirstAnimal(*data, g, IsRecognized); a >= 0) return moveTo(g, a, true);
        if (int a = FirstAnimal(*data, g, IsBeforeRecognized); a >= 0) return moveTo(g, a, false);
    }
    data.reset();

    // Nothing left or the user declined: saving is offered, then the status graph page is shown.
    if (AfxMessageBox(msg::kAskSaveNow, MB_YESNO) == IDYES) OnFileSaveAs();
    LeavePumpPage();
    BuildStatusGraphPage();
}

void CNUVOLEXView::ProcessUploadResult()
{
    std::uint32_t status = 0;
    std::uint32_t counter = 0;
    int group = 0;
    int animal = 0;
    {
        CWaitCursor wait;
        SystemRecord data = dialogsupport::LoadSystemRecord(true);
        const std::uint32_t id = PumpIdOf(m_replyBlocks);
        // An invalid ID stops before any page is left.
        if (!CSystemData::IsValidPumpId(id)) {
            AfxMessageBox(msg::kPumpIdInvalid);
            return;
        }
        int owner = -1;
        // The outer loop stops once an owner is found, so the first match in group order wins.
        for (int g = 0; g < GroupCount(*data) && owner < 0; ++g) {
            for (int a = 0; a < AnimalCount(*data); ++a) {
                if (data->m_pumpSettings[CSystemData::AnimalIndex(g, a)].m_nPumpId == id) {
                    owner = CSystemData::AnimalIndex(g, a);
                    group = g;
                    animal = a;
                    break;
                }
            }
        }
        // The owner must be the target FindUploadedPump chose; otherwise nothing is recorded.
        if (owner < 0 || group != m_nUploadGroup || animal != m_nUploadAnimal) {
            AfxMessageBox(msg::kPumpIdNotRegistered);
            return;
        }
        status = m_replyBlocks.m_e2[6];
        counter = CounterOf(m_replyBlocks);
    }

    const int page = m_nCurrentPage;
    // Status pages 5 and 6 save their values before the record changes; the same page is rebuilt
    // at the end.
    if (page == 5) {
        SaveStatusListValue();
        LeaveStatusListPage();
    } else if (page == 6) {
        SaveStatusGraphValue();
        LeaveStatusGraphPage();
    }

    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    const int k = CSystemData::AnimalIndex(group, animal);
    CAnimalRecord& record = data->m_animals[k];
    CPumpSettingRecord& pump = data->m_pumpSettings[k];
    data->m_header.m_nCurrentGroup = group;
    data->m_groups[group].m_nCurrentAnimal = animal;

    // A pump without a program: its animal is no longer downloaded.
    if (m_replyBlocks.m_e4[1] & 0x20) {
        // Clearing bit 0x04 turns a group state of 7 into 3.
        data->m_groups[group].m_nGroupState &= ~kDownloadedBit;
        record.m_nSetupState &= ~kDownloadedBit;
        record.m_nUploadState = 0;
        CNUVOLEXDoc().SaveProtocolFile(*data);
        BuildAnimalsPage();
        return;
    }
    // The first upload of a pump is the one recorded.
    if (record.m_nUploadState != kUploaded) {
        // With counter 0, status 0x05 loses bit 0x01 and stays 0x04; status 0x01 would become 0
        // and then 0x02.
        if (m_replyBlocks.m_e4[2] & 0x08) counter = 0;
        if (counter == 0) status &= ~0x01u;
        if ((status & 0x07) == 0) status |= 0x02;
        record.m_nUploadState = kUploaded;
        pump.m_nStopReason = static_cast<std::int32_t>(status);
        pump.m_nDriveTime = static_cast<std::int32_t>(counter);
    }
    CNUVOLEXDoc().SaveProtocolFile(*data);
    data.reset();

    // The start page stays behind the modal result dialog and is hidden before the page left above
    // is rebuilt.
    m_nCurrentPage = 0;
    ShowStartPage();
    {
        CUploadResultDlg dlg(this);
        dlg.DoModal();
    }
    HideStartPage();
    if (page == 5)
        BuildStatusListPage();
    else if (page == 6)
        BuildStatusGraphPage();
    else
        BuildAnimalsPage();
}
