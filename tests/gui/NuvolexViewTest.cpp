// The main view's frame: construction, message map, data exchange, the
// start-up file and Study Selection results, and the closing teardown.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/DataFileFixtures.h"
#include "modes/ConcentrationCalcDlg.h"
#include "app/DialogSupport.h"
#include "tests/gui/driver/GuiDriver.h"
#include "modes/ConstantFlowDlg.h"
#include "modes/InstantModeDlg.h"
#include "modes/PostRecoveryDlg.h"
#include "monitor/FlowPatternDlg.h"
#include "monitor/StatusIndicatorDlg.h"
#include "monitor/StudySelectionDlg.h"
#include "data/NuvolexDoc.h"
#include "app/NuvolexView.h"
#include "operations/FluxCalibrationDlg.h"
#include "operations/PumpCalibrationDlg.h"
#include "operations/PumpRecognitionDlg.h"
#include "operations/TransferProgressDlg.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "modes/VariableConcentrationDlg.h"
#include "modes/VariableFlowModeDlg.h"
#include "resources/MessageIds.h"

using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

// What the view was asked to open, load or register, recorded in place of
// doing it; the view deletes itself when its window goes, so the log lives
// outside it.
using CallLog = std::vector<std::string>;

class RecordingView : public CNUVOLEXView {
public:
    // Holds a reference to a log owned by the fixture. The view object is gone after its window is
    // destroyed, while the log must stay readable.
    explicit RecordingView(CallLog& log) : m_log(log) {}
    // Each override records the request as one text line instead of opening, loading or
    // registering anything.
    void OpenProtocolPath(const CString& path) override { m_log.push_back("open " + path.str()); }
    void OpenSelectedStudy() override { m_log.push_back("study " + m_strSelectedStudyPath.str()); }
    void RegisterStudy(const CString& path) override { m_log.push_back("register " + path.str()); }

private:
    CallLog& m_log;
};

class ViewTest : public pf::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        host.Create("main", WS_VISIBLE, CRect(0, 0, 950, 640), nullptr, 0);
    }
    void TearDown() override
    {
        // A test may already have closed the view with CloseView, which clears this pointer.
        if (view) view->DestroyWindow();
        host.DestroyWindow();
        GuiTest::TearDown();
    }

    // A view with its window, as the frame makes it.
    RecordingView* OpenView()
    {
        // This view is not deleted by the fixture. Destroying its window frees it.
        view = new RecordingView(log);
        view->Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 950, 640), &host, AFX_IDW_PANE_FIRST);
        return view;
    }
    // Destroys the view's window; the view object goes with it.
    void CloseView()
    {
        view->DestroyWindow();
        // Clears the pointer at once, because the object is gone after DestroyWindow.
        view = nullptr;
    }

    // Writes the User Registration File from a default record changed by `edit`.
    static void StoreRegistration(const std::function<void(CSystemData&)>& edit)
    {
        auto record = std::make_unique<CSystemData>();
        record->ResetToDefaults();
        record->m_registration.m_strFileVersion = "File Version 0.35A";
        // The edit runs on a fresh default record with the version string set, so a test changes
        // only the fields it names.
        edit(*record);
        CNUVOLEXDoc().SaveRegistrationFile(*record);
    }
    static void StoreDefaultProtocol()
    {
        auto record = std::make_unique<CSystemData>();
        record->ResetToDefaults();
        CNUVOLEXDoc().SaveProtocolFile(*record);
    }
    // Reads the stored record from disk again, so it shows what the view saved rather than what it
    // holds.
    static SystemRecord Stored() { return dialogsupport::LoadSystemRecord(); }

    testsupport::TempDataFolder folder;
    CWnd host;
    CallLog log;
    RecordingView* view = nullptr;
};

// ---- construction ---------------------------------------------------------------------------

COLORREF BrushColour(CBrush& brush)
{
    CDC screen;
    CDC memory;
    // The memory DC needs a bitmap selected before it can be painted, so a 4 x 4 bitmap is filled
    // with the brush and one pixel is read back.
    memory.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&memory, 4, 4);
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillRect(CRect(0, 0, 4, 4), &brush);
    const COLORREF colour = memory.GetPixel(1, 1);
    // Puts the original bitmap back before this one is destroyed at the end of the scope.
    memory.SelectObject(old);
    return colour;
}

TEST_F(ViewTest, ConstructionLeavesTheInitialValues)
{
    auto fresh = std::make_unique<CNUVOLEXView>();
    CNUVOLEXView& v = *fresh;

    struct FontCase {
        CFont* font;
        const char* face;
        int points;
    };
    for (const FontCase& c : {FontCase{&v.m_fontArial20, "Arial", 20}, FontCase{&v.m_fontArial11, "Arial", 11},
                              FontCase{&v.m_fontSmall, "MS Sans Serif", 8}, FontCase{&v.m_fontTiny, "MS Sans Serif", 6},
                              FontCase{&v.m_fontTimes10, "Times New Roman", 10},
                              FontCase{&v.m_fontArial15, "Arial", 15}, FontCase{&v.m_fontArial14, "Arial", 14}}) {
        LOGFONT lf;
        ASSERT_TRUE(c.font->GetLogFont(&lf)) << c.face << " " << c.points;
        EXPECT_STREQ(lf.lfFaceName, c.face);
        // Heights are negative pixel sizes at 96 DPI. For example, 20 pt gives 20 * 96 / 72 =
        // 26.67, which rounds to -27, and 8 pt gives -11.
        EXPECT_EQ(lf.lfHeight, -std::lround(c.points * 96 / 72.0)) << c.face << " " << c.points;
    }

    // COLORREF keeps red in the low byte. So 0xFF0000 is blue, and 0xCCFFFF equals
    // RGB(255,255,204), the pattern bar fill.
    const COLORREF colours[10] = {0xFFFFFF, 0xC8D7D7, 0xFFFFCC, 0xCCFFCC, 0xCCFFFF,
                                  0xFFDCFF, 0xF0F0F0, 0xFFFF00, 0xFF0000, 0x00FF00};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(BrushColour(v.m_hbrSolid[i]), colours[i]) << "brush " << i;
    for (int colour : v.m_nStateColour)
        EXPECT_EQ(colour, 0);

    // The thirteen dialogs, in order, with no windows; the one of template 147 included.
    CDialog* dialogs[] = {v.m_pConcentrationCalcDlg, v.m_pConstantFlowDlg,    v.m_pTransferProgressDlg,
                          v.m_pInstantModeDlg,       v.m_pPumpCalibrationDlg, v.m_pPostRecoveryDlg,
                          v.m_pPumpRecognitionDlg,   v.m_pFlowPatternDlg,     v.m_pStatusIndicatorDlg,
                          v.m_pStudySelectionDlg,    v.m_pFluxCalibrationDlg, v.m_pVariableConcentrationDlg,
                          v.m_pVariableFlowModeDlg};
    // Template ids in the same order as the dialog pointers above.
    const UINT templates[] = {195, 143, 139, 144, 141, 145, 142, 194, 185, 138, 140, 147, 146};
    for (int i = 0; i < 13; ++i) {
        ASSERT_NE(dialogs[i], nullptr) << i;
        EXPECT_EQ(dialogs[i]->GetTemplateId(), templates[i]);
        EXPECT_EQ(dialogs[i]->GetSafeHwnd(), nullptr);
    }

    int controls = 0;
    int empty = 0;
    // At construction all 591 page-control pointers are still null. They are filled only when
    // pages are built.
    v.ForEachPageControl([&](auto*& control) {
        ++controls;
        empty += control == nullptr;
    });
    EXPECT_EQ(controls, 591);
    EXPECT_EQ(empty, controls);

    // Data exchange members.
    EXPECT_EQ(v.m_bCheck3200, 0);
    EXPECT_EQ(v.m_bCheck3201, 0);
    // -1 means no radio button of the group is selected.
    EXPECT_EQ(v.m_nRadio2149, -1);
    EXPECT_EQ(v.m_nDoseMode, -1);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(v.m_nSel2085[i], 0);
        EXPECT_EQ(v.m_nSel2097[i], 0);
        EXPECT_EQ(v.m_nSel2191[i], 0);
        EXPECT_TRUE(v.m_strText2073[i].IsEmpty());
        EXPECT_TRUE(v.m_strText2287[i].IsEmpty());
    }
    for (const CString& text : v.m_strText2440)
        EXPECT_TRUE(text.IsEmpty());
    for (const CString& text : v.m_strText2333)
        EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(v.m_nSel2324, 0);
    EXPECT_EQ(v.m_nSel3335, 0);

    // Page state, guards, link and timers.
    EXPECT_EQ(v.m_nCurrentPage, 0);
    EXPECT_EQ(v.m_bModified, 0);
    EXPECT_EQ(v.m_bBuildingPage, 0);
    EXPECT_EQ(v.m_bInFieldCheck, 0);
    EXPECT_EQ(v.m_bGraphRedraw, 0);
    EXPECT_EQ(v.m_bPumpGraphShown, 0);
    EXPECT_TRUE(v.m_strSelectedStudyPath.IsEmpty());
    EXPECT_TRUE(v.m_strRecoveryPumpId.IsEmpty());
    EXPECT_TRUE(v.m_strRecoveryCalFactor.IsEmpty());
    EXPECT_EQ(v.m_hbrPrevClassBackground, nullptr);
    // The only flag here that starts at 1 rather than 0.
    EXPECT_EQ(v.m_bCommInProgress, 1);
    EXPECT_EQ(v.m_bQuietComm, 0);
    EXPECT_EQ(v.m_bProbeHold, 0);
    EXPECT_EQ(v.m_nProbeHoldTicks, 0);
    for (UINT timer : {v.m_nPollTimer, v.m_nTimeoutTimer, v.m_nBlinkTimer, v.m_nRefreshTimer, v.m_nProbeTimer,
                       v.m_nProbePollTimer, v.m_nProbeEndTimer, v.m_nRetryTimer})
        EXPECT_EQ(timer, 0u);
    EXPECT_EQ(v.m_nRetryState, 0);
    EXPECT_EQ(v.m_nRepeatBlockCount, 0);
    EXPECT_EQ(v.m_linkState.m_pPort, nullptr);
    EXPECT_EQ(v.m_linkState.m_bCommandActive, 0);
    EXPECT_EQ(v.m_linkState.m_bAwaitingReply, 0);
    EXPECT_EQ(v.m_linkState.m_nCommandIndex, 0);
    for (uint8_t code : v.m_linkState.m_commandList)
        EXPECT_EQ(code, 0);
}

TEST_F(ViewTest, TheViewIsThePumpLinksOwner)
{
    auto fresh = std::make_unique<CNUVOLEXView>();
    IPumpLinkOwner& owner = *fresh;
    // The view is used only through its IPumpLinkOwner interface, and each setter and getter must
    // reflect the view's own member.
    owner.SetCommInProgress(0);
    EXPECT_EQ(fresh->m_bCommInProgress, 0);
    owner.SetCommInProgress(1);
    EXPECT_EQ(fresh->m_bCommInProgress, 1);
    EXPECT_EQ(owner.IsQuietComm(), 0);
    fresh->m_bQuietComm = 1;
    EXPECT_EQ(owner.IsQuietComm(), 1);
    // A failed exchange shows the Communication Error dialog.
    ExpectDialog(186, [](Ui& u) {
        EXPECT_EQ(u.Check(1165), 1);
        u.Click(IDCANCEL); // its "OK"
    });
    owner.ShowCommError(IPumpLinkOwner::kDeviceNotConnected);
}

// ---- message map ----------------------------------------------------------------------------

struct MapEntry {
    UINT message;
    UINT code;
    UINT id;
};

// The view's map in its order: one entry per identifier.
std::vector<MapEntry> ExpectedMap()
{
    std::vector<MapEntry> map;
    // Every identifier pushed by these helpers is a WM_COMMAND entry. commands() uses notification
    // code 0, and notify() and range() carry the code they are given.
    auto commands = [&](std::initializer_list<UINT> ids) {
        for (UINT id : ids)
            map.push_back({WM_COMMAND, 0, id});
    };
    auto notify = [&](UINT code, std::initializer_list<UINT> ids) {
        for (UINT id : ids)
            map.push_back({WM_COMMAND, code, id});
    };
    auto range = [&](UINT code, UINT first, UINT last) {
        // Both ends are included. For example, 3310 to 3319 adds ten entries.
        for (UINT id = first; id <= last; ++id)
            map.push_back({WM_COMMAND, code, id});
    };
    auto message = [&](UINT msg) { map.push_back({msg, 0, 0}); };

    // Entry 6 here is the first 57607. The same id comes again as the very last entry.
    commands({57665, 57600, 57601, 57602, 57603, 57604, 57607, 32784, 32771, 32772, 32773, 32775, 32776, 32779, 32782,
              32778});
    notify(EN_KILLFOCUS, {1051, 1054, 1055, 2146, 3004});
    for (UINT msg :
         std::initializer_list<UINT>{WM_PAINT, WM_ERASEBKGND, WM_CTLCOLOR, WM_DRAWITEM, WM_TIMER, WM_KEYDOWN})
        message(msg);
    notify(BN_CLICKED, {3200, 3201, 1036, 2072, 2162, 2323, 1035, 2071, 2161, 2070, 2160, 2320, 2321,
                        2431, 2541, 2322, 2424, 2425, 2421, 2423, 2420, 2432, 2422, 2434, 3332});
    range(BN_CLICKED, 3310, 3319);
    range(BN_CLICKED, 3100, 3111);
    range(BN_CLICKED, 3120, 3131);
    range(BN_CLICKED, 3140, 3151);
    range(BN_CLICKED, 3160, 3171);
    range(BN_CLICKED, 2203, 2214);
    range(BN_CLICKED, 2239, 2250);
    notify(CBN_SELCHANGE, {1040, 1044, 1045, 1048, 1043, 1047, 1804, 1052, 2145, 2163, 2324});
    notify(BN_CLICKED, {2149, 2150});
    range(EN_KILLFOCUS, 2073, 2084);
    range(EN_KILLFOCUS, 2109, 2120);
    range(EN_KILLFOCUS, 2167, 2178);
    range(EN_KILLFOCUS, 2179, 2190);
    notify(EN_KILLFOCUS, {2384});
    range(EN_KILLFOCUS, 2395, 2404);
    notify(EN_KILLFOCUS, {2353, 2427, 3333, 3334});
    for (UINT msg :
         std::initializer_list<UINT>{WM_DIALOG_RESULT, WM_MOUSEMOVE, WM_SYSCOMMAND, WM_DROPFILES, WM_VSCROLL})
        message(msg);
    commands({57607});
    return map;
}

TEST_F(ViewTest, MessageMapHoldsOneEntryPerIdentifierInOrder)
{
    auto fresh = std::make_unique<CNUVOLEXView>();
    const MessageMapBase* map = fresh->GetMessageMap();
    const std::vector<MapEntry> expected = ExpectedMap();
    // Count check: 16 commands, 5 kill-focus, 6 messages, 25 clicks, 10 + 72 click ranges, 11
    // selection changes, 2 radios, 48 + 1 + 10 + 4 kill-focus, 5 messages and 1 final command make
    // 216.
    ASSERT_EQ(expected.size(), 216u);

    // The first expected entry fixes the base. Find returns pointers into one array, so the
    // pointer difference is the entry's position.
    const MessageEntry* first = map->Find(WM_COMMAND, 0, 57665);
    ASSERT_NE(first, nullptr);
    for (size_t k = 0; k < expected.size(); ++k) {
        const MapEntry& e = expected[k];
        const MessageEntry* found = map->Find(e.message, e.code, e.id);
        ASSERT_NE(found, nullptr) << "entry " << k << " id " << e.id;
        // The first entry for an identifier takes it: the second 57607 is never reached.
        const size_t position = (k == 215) ? 6 : k;
        EXPECT_EQ(found - first, static_cast<ptrdiff_t>(position)) << "entry " << k << " id " << e.id;
    }
    // Neighbours of the bound identifiers are not bound.
    for (const MapEntry& e : {MapEntry{WM_COMMAND, BN_CLICKED, 3112}, MapEntry{WM_COMMAND, EN_KILLFOCUS, 2394},
                              MapEntry{WM_COMMAND, EN_KILLFOCUS, 2405}, MapEntry{WM_COMMAND, CBN_SELCHANGE, 2085},
                              MapEntry{WM_COMMAND, EN_KILLFOCUS, 1049}, MapEntry{WM_COMMAND, BN_CLICKED, 3320}})
        EXPECT_EQ(map->Find(e.message, e.code, e.id), nullptr) << e.id;
}

// ---- data exchange --------------------------------------------------------------------------

TEST_F(ViewTest, DataExchangeBindsEveryInputOfEveryPage)
{
    CNUVOLEXView& v = *OpenView();
    std::vector<std::unique_ptr<CWnd>> controls;
    // Makes a control of the kind the member's data exchange expects, as a hidden child of the
    // view. The unique_ptrs keep the objects alive until the end of the test.
    auto edit = [&](UINT id) {
        auto c = std::make_unique<CEdit>();
        c->Create(WS_CHILD, CRect(0, 0, 10, 10), &v, id);
        controls.push_back(std::move(c));
    };
    auto label = [&](UINT id) {
        auto c = std::make_unique<CStatic>();
        c->Create("", WS_CHILD, CRect(0, 0, 10, 10), &v, id);
        controls.push_back(std::move(c));
    };
    auto combo = [&](UINT id) {
        auto c = std::make_unique<CComboBox>();
        c->Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 10, 100), &v, id);
        // Four items make every index from 0 to 3 valid. The indexes set below are id % 4 and (id
        // + 1) % 4.
        for (const char* item : {"a", "b", "c", "d"})
            c->AddString(item);
        controls.push_back(std::move(c));
    };
    auto button = [&](UINT id, DWORD style) {
        auto c = std::make_unique<CButton>();
        c->Create("", WS_CHILD | style, CRect(0, 0, 10, 10), &v, id);
        controls.push_back(std::move(c));
    };

    // Every text member with its control, and every index member with its combo box.
    std::vector<std::pair<UINT, CString*>> texts;
    std::vector<std::pair<UINT, int*>> indexes;
    for (auto [id, member] : std::initializer_list<std::pair<UINT, CString*>>{
             {1038, &v.m_strText1038}, {1039, &v.m_strText1039}, {1041, &v.m_strText1041}, {1046, &v.m_strText1046},
             {1049, &v.m_strText1049}, {1050, &v.m_strText1050}, {1051, &v.m_strText1051}, {1053, &v.m_strText1053},
             {1054, &v.m_strText1054}, {1055, &v.m_strText1055}, {1056, &v.m_strText1056}, {1057, &v.m_strText1057},
             {2146, &v.m_strText2146}, {3004, &v.m_strText3004}, {2147, &v.m_strText2147}, {2148, &v.m_strText2148},
             {2327, &v.m_strText2327}, {2328, &v.m_strText2328}, {2329, &v.m_strText2329}, {2332, &v.m_strText2332},
             {2331, &v.m_strText2331}, {2330, &v.m_strText2330}, {2405, &v.m_strText2405}, {2384, &v.m_strText2384},
             {2383, &v.m_strText2383}, {2540, &v.m_strText2540}, {3333, &v.m_strText3333}, {3334, &v.m_strText3334}})
        texts.emplace_back(id, member);
    for (int i = 0; i < 12; ++i) {
        // Nine columns of twelve rows. Row i of a column binds id first + i, so row 3 of 2109 is
        // id 2112 and binds m_strText2109[3].
        for (auto [first, column] : std::initializer_list<std::pair<UINT, CString*>>{{2073, v.m_strText2073},
                                                                                     {2109, v.m_strText2109},
                                                                                     {2121, v.m_strText2121},
                                                                                     {2167, v.m_strText2167},
                                                                                     {2179, v.m_strText2179},
                                                                                     {2215, v.m_strText2215},
                                                                                     {2227, v.m_strText2227},
                                                                                     {2251, v.m_strText2251},
                                                                                     {2263, v.m_strText2263}})
            texts.emplace_back(first + i, &column[i]);
        for (int j = 0; j < 7; ++j)
            texts.emplace_back(2440 + i + 12 * j, &v.m_strText2440[i + 12 * j]);
        indexes.emplace_back(2085 + i, &v.m_nSel2085[i]);
        indexes.emplace_back(2097 + i, &v.m_nSel2097[i]);
        indexes.emplace_back(2191 + i, &v.m_nSel2191[i]);
    }
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 5; ++j)
            texts.emplace_back(2333 + i + 10 * j, &v.m_strText2333[i + 10 * j]);
        texts.emplace_back(2385 + i, &v.m_strText2385[i]);
        texts.emplace_back(2395 + i, &v.m_strText2395[i]);
        texts.emplace_back(2530 + i, &v.m_strText2530[i]);
    }
    for (int i = 0; i < 5; ++i)
        texts.emplace_back(2426 + i, &v.m_strText2426[i]);
    for (auto [id, member] : std::initializer_list<std::pair<UINT, int*>>{{1040, &v.m_nSel1040},
                                                                          {1043, &v.m_nSel1043},
                                                                          {1044, &v.m_nSel1044},
                                                                          {1045, &v.m_nSel1045},
                                                                          {1047, &v.m_nSel1047},
                                                                          {1804, &v.m_nSel1804},
                                                                          {1048, &v.m_nSel1048},
                                                                          {1052, &v.m_nSel1052},
                                                                          {2163, &v.m_nSel2163},
                                                                          {2145, &v.m_nSel2145},
                                                                          {2324, &v.m_nSel2324},
                                                                          {3335, &v.m_nSel3335}})
        indexes.emplace_back(id, member);
    // The state cells and row indicators are statics.
    std::vector<std::pair<UINT, CString*>> labels;
    for (int i = 0; i < 12; ++i) {
        labels.emplace_back(2133 + i, &v.m_strText2133[i]);
        labels.emplace_back(2275 + i, &v.m_strText2275[i]);
        labels.emplace_back(2287 + i, &v.m_strText2287[i]);
    }
    // 28 single texts, 16 per row of twelve, 3 static labels per row, 8 per row of ten, 5, 3 combo
    // boxes per row, and 12 single combo boxes: 389 bindings.
    ASSERT_EQ(texts.size() + labels.size() + indexes.size(), 28u + 12 * 16 + 12 * 3 + 10 * 8 + 5 + 12 * 3 + 12);

    for (auto& [id, member] : texts)
        edit(id);
    for (auto& [id, member] : labels)
        label(id);
    for (auto& [id, member] : indexes)
        combo(id);
    button(3200, BS_CHECKBOX);
    button(3201, BS_CHECKBOX);
    // The radio group starts at 2149. The index in m_nRadio2149 counts from that button, so 1
    // means 2150.
    button(2149, BS_RADIOBUTTON | WS_GROUP);
    button(2150, BS_RADIOBUTTON);
    // WS_GROUP on this next button ends the group, so the radio exchange stops after 2150.
    button(9999, BS_PUSHBUTTON | WS_GROUP); // ends the radio group

    // Members to controls.
    for (auto& [id, member] : texts)
        *member = CString::Formatted("t%u", id);
    for (auto& [id, member] : labels)
        *member = CString::Formatted("s%u", id);
    for (auto& [id, member] : indexes)
        *member = static_cast<int>(id % 4);
    v.m_bCheck3200 = 1;
    v.m_nRadio2149 = 1;
    // FALSE copies members into controls. Each control must then show its own member's value,
    // which rules out swapped ids.
    ASSERT_TRUE(v.UpdateData(FALSE));
    for (auto& [id, member] : texts)
        EXPECT_EQ(v.GetDlgItemText(id), CString::Formatted("t%u", id)) << id;
    for (auto& [id, member] : labels)
        EXPECT_EQ(v.GetDlgItemText(id), CString::Formatted("s%u", id)) << id;
    for (auto& [id, member] : indexes)
        EXPECT_EQ(static_cast<CComboBox*>(v.GetDlgItem(id))->GetCurSel(), static_cast<int>(id % 4)) << id;
    EXPECT_EQ(v.IsDlgButtonChecked(3200), 1u);
    EXPECT_EQ(v.IsDlgButtonChecked(3201), 0u);
    EXPECT_EQ(v.IsDlgButtonChecked(2149), 0u);
    EXPECT_EQ(v.IsDlgButtonChecked(2150), 1u);

    // Controls to members.
    for (auto& [id, member] : texts)
        v.SetDlgItemText(id, CString::Formatted("u%u", id));
    for (auto& [id, member] : labels)
        v.SetDlgItemText(id, CString::Formatted("v%u", id));
    for (auto& [id, member] : indexes)
        static_cast<CComboBox*>(v.GetDlgItem(id))->SetCurSel(static_cast<int>((id + 1) % 4));
    v.CheckDlgButton(3200, 0);
    v.CheckDlgButton(3201, 1);
    v.CheckDlgButton(2150, 0);
    v.CheckDlgButton(2149, 1);
    // TRUE copies controls back into members. The new values differ from the old ones, so every
    // member must really be read back.
    ASSERT_TRUE(v.UpdateData(TRUE));
    for (auto& [id, member] : texts)
        EXPECT_EQ(*member, CString::Formatted("u%u", id)) << id;
    for (auto& [id, member] : labels)
        EXPECT_EQ(*member, CString::Formatted("v%u", id)) << id;
    for (auto& [id, member] : indexes)
        EXPECT_EQ(*member, static_cast<int>((id + 1) % 4)) << id;
    EXPECT_EQ(v.m_bCheck3200, 0);
    EXPECT_EQ(v.m_bCheck3201, 1);
    // Checking only 2149 gives index 0.
    EXPECT_EQ(v.m_nRadio2149, 0);

    // Destroys the test-made controls at the end of the test, before TearDown destroys the view.
    controls.clear();
}

// ---- dialog results -------------------------------------------------------------------------

TEST_F(ViewTest, StartupFileOpensOnlyAnExactNvfEndingAndIsAlwaysUsedUp)
{
    struct Case {
        const char* path;
        bool opens;
    };
    // Only a path ending exactly in lowercase ".nvf" opens. Upper case, a trailing ".bak", a short
    // suffix, a trailing space and the empty string do not.
    for (const Case& c : {Case{"/data/study.nvf", true}, Case{"x.nvf", true}, Case{"/data/study.NVF", false},
                          Case{"/data/study.nvf.bak", false}, Case{"/data/study.nv", false},
                          Case{"/data/study.nvf ", false}, Case{"", false}}) {
        SCOPED_TRACE(c.path);
        StoreRegistration([&](CSystemData& r) { r.m_strStartupFile = c.path; });
        log.clear();
        CNUVOLEXView& v = *OpenView();
        // Result message 3003 returns 0, opens the start-up file if it qualifies, and in every
        // case clears the stored start-up path.
        EXPECT_EQ(v.SendMessage(WM_DIALOG_RESULT, 3003, 0), 0);
        if (c.opens)
            EXPECT_EQ(log, CallLog{std::string("open ") + c.path});
        else
            EXPECT_TRUE(log.empty());
        EXPECT_EQ(Stored()->m_strStartupFile, "");
        CloseView();
    }
}

TEST_F(ViewTest, StudySelectionOpensTheChosenStudyOnLoadAndClosesItsWindow)
{
    StoreRegistration([](CSystemData&) {});
    StoreDefaultProtocol();
    struct Case {
        LPARAM result;
        const char* path;
        bool opens;
    };
    // Only result 1 with a non-empty path opens a study. Result 2 still copies the path, and every
    // case closes the selection window.
    for (const Case& c : {Case{1, "/studies/a.nvf", true}, Case{1, "", false}, Case{2, "/studies/a.nvf", false}}) {
        SCOPED_TRACE(c.result);
        log.clear();
        CNUVOLEXView& v = *OpenView();
        // The dialog window has to exist, so the test can see the result message destroy it.
        v.m_pStudySelectionDlg->Create(&v);
        v.m_pStudySelectionDlg->m_strSelectedPath = c.path;
        v.SendMessage(WM_DIALOG_RESULT, 138, c.result);
        EXPECT_EQ(v.m_strSelectedStudyPath, c.path);
        EXPECT_EQ(v.m_pStudySelectionDlg->GetSafeHwnd(), nullptr);
        if (c.opens)
            EXPECT_EQ(log, CallLog{std::string("study ") + c.path});
        else
            EXPECT_TRUE(log.empty());
        CloseView();
    }
}

// ---- closing --------------------------------------------------------------------------------

TEST_F(ViewTest, ClosingWithNothingOpenPromptsNothingAndClearsTheMarker)
{
    StoreRegistration([](CSystemData& r) { r.m_registration.m_strRecoveryMarker = "ValidNVF"; });
    // There is no current file in the registration, so even a modified view closes without a save
    // prompt.
    OpenView()->m_bModified = 1;
    CloseView();
    EXPECT_TRUE(log.empty());
    auto stored = Stored();
    EXPECT_EQ(stored->m_registration.m_strCurrentFile, "");
    EXPECT_EQ(stored->m_registration.m_strRecoveryMarker, "");
    // After closing with nothing open, a protocol file is still present in the data folder.
    EXPECT_TRUE(folder.Has("protocol.nvf"));
}

TEST_F(ViewTest, ClosingAnUnmodifiedProtocolPromptsNothing)
{
    StoreRegistration([](CSystemData& r) {
        r.m_registration.m_strCurrentFile = "/studies/a.nvf";
        r.m_registration.m_strRecoveryMarker = "ValidNVF";
    });
    StoreDefaultProtocol();
    OpenView();
    CloseView();
    EXPECT_TRUE(log.empty());
    auto stored = Stored();
    EXPECT_EQ(stored->m_registration.m_strCurrentFile, "");
    EXPECT_EQ(stored->m_registration.m_strRecoveryMarker, "");
}

TEST_F(ViewTest, ClosingAModifiedProtocolAndDecliningTheSaveStillClearsPathAndMarker)
{
    // Declined at the prompt, or at the file dialog.
    for (bool atPrompt : {true, false}) {
        SCOPED_TRACE(atPrompt ? "prompt" : "file dialog");
        StoreRegistration([](CSystemData& r) {
            r.m_registration.m_strCurrentFile = "/studies/a.nvf";
            r.m_registration.m_strRecoveryMarker = "ValidNVF";
        });
        StoreDefaultProtocol();
        OpenView()->m_bModified = 1;
        // Dialog 188 is the save prompt. IDCANCEL declines it, while IDOK goes on to the file
        // dialog, which is then cancelled with no file chosen.
        ExpectDialog(188, [atPrompt](Ui& u) { u.Click(atPrompt ? IDCANCEL : IDOK); });
        // Registered only when the prompt is accepted, so the file dialog is expected in that
        // branch alone.
        if (!atPrompt) pf::test::ExpectFileDialog(std::nullopt);
        CloseView();
        EXPECT_TRUE(log.empty());
        auto stored = Stored();
        EXPECT_EQ(stored->m_registration.m_strCurrentFile, "");
        EXPECT_EQ(stored->m_registration.m_strRecoveryMarker, "");
    }
}

TEST_F(ViewTest, ClosingAModifiedProtocolSavesItUnderTheChosenNameAndRegistersIt)
{
    StoreRegistration([](CSystemData& r) {
        r.m_registration.m_strCurrentFile = "/studies/a.nvf";
        r.m_registration.m_strRecoveryMarker = "ValidNVF";
    });
    auto protocol = std::make_unique<CSystemData>();
    protocol->ResetToDefaults();
    protocol->m_header.m_strStudyName = "Alpha";
    CNUVOLEXDoc().SaveProtocolFile(*protocol);

    OpenView()->m_bModified = 1;
    const std::string chosen = folder.Root() + "/chosen.nvf";
    // Records how the file dialog was set up, so the save-dialog options can be checked after
    // closing.
    pf::test::FileDialogSeen seen;
    ExpectDialog(188, [](Ui& u) { u.Click(IDOK); });
    pf::test::ExpectFileDialog(chosen, &seen);
    CloseView();

    EXPECT_FALSE(seen.open);
    // A save dialog with one .nvf filter, the nvf default suffix, an overwrite prompt, and the
    // current file's name as the initial name.
    EXPECT_EQ(seen.filters, std::vector<std::string>{"Nuvolex Parameter Files (*.nvf)"});
    EXPECT_EQ(seen.defaultSuffix, "nvf");
    EXPECT_EQ(seen.initialName, "a.nvf");
    EXPECT_TRUE(seen.overwritePrompt);
    EXPECT_EQ(log, CallLog{"register " + chosen});
    auto saved = std::make_unique<CSystemData>();
    saved->ResetToDefaults();
    // The chosen file must hold the protocol that was in use, as seen by the study name "Alpha"
    // set above.
    ASSERT_TRUE(CNUVOLEXDoc().LoadRecordFromFile(CString(chosen), *saved));
    EXPECT_EQ(saved->m_header.m_strStudyName, "Alpha");
    // The working protocol is back to its defaults, nothing is open.
    auto stored = dialogsupport::LoadSystemRecord(true);
    EXPECT_EQ(stored->m_registration.m_strCurrentFile, "");
    EXPECT_EQ(stored->m_registration.m_strRecoveryMarker, "");
    EXPECT_EQ(stored->m_header.m_strStudyName, "");
}

TEST_F(ViewTest, ClosingUnderARegistrationFileOfAnotherVersionOnlyTearsDown)
{
    testsupport::SysFixture other("File Version 0.99");
    // The registration file carries a different version string, and its bytes are kept to prove
    // closing leaves it untouched.
    folder.Put("micropump.sys", other.bytes());
    const std::vector<uint8_t> before = folder.Get("micropump.sys");
    OpenView()->m_bModified = 1;
    // The one load of the closing refuses the file (the reset's version check and the load each say so).
    ExpectMessageBox(msg::kRegistrationVersionOld, IDOK);
    ExpectMessageBox(msg::kRegistrationVersionOld, IDOK);
    CloseView();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(folder.Get("micropump.sys"), before);
    // Under the refused registration file no protocol file is written.
    EXPECT_FALSE(folder.Has("protocol.nvf"));
}

// ---- teardown -------------------------------------------------------------------------------

int g_controlsFreed = 0;

template <class T> class CountedControl : public T {
public:
    // Counts each destruction, so a control freed twice or never would make the total differ from
    // the number created.
    ~CountedControl() override { ++g_controlsFreed; }
};

TEST_F(ViewTest, TeardownFreesEveryControlFontAndBrushOnce)
{
    StoreRegistration([](CSystemData&) {});
    CNUVOLEXView& v = *OpenView();
    int created = 0;
    UINT id = 20000;
    // Replaces each page-control pointer with a counted control of exactly the pointer's type.
    // Each one gets its own id from 20000 up, as a visible child of the view.
    v.ForEachPageControl([&](auto*& control) {
        using Kind = std::remove_pointer_t<std::remove_reference_t<decltype(control)>>;
        auto* counted = new CountedControl<Kind>;
        const CRect r(0, 0, 10, 10);
        // These three kinds are created without a caption argument, and the rest take an empty
        // caption first.
        if constexpr (std::is_same_v<Kind, CEdit> || std::is_same_v<Kind, CComboBox> ||
                      std::is_same_v<Kind, CScrollBar>)
            counted->Create(WS_CHILD | WS_VISIBLE, r, &v, id++);
        else
            counted->Create("", WS_CHILD | WS_VISIBLE, r, &v, id++);
        control = counted;
        ++created;
    });
    ASSERT_EQ(created, 591);

    // The handles are taken before closing, while the fonts and brushes still exist.
    std::vector<HGDIOBJ> handles;
    for (CFont* font : {&v.m_fontArial20, &v.m_fontArial11, &v.m_fontSmall, &v.m_fontTiny, &v.m_fontTimes10,
                        &v.m_fontArial15, &v.m_fontArial14})
        handles.push_back(font->GetSafeHandle());
    for (CBrush& brush : v.m_hbrSolid)
        handles.push_back(brush.GetSafeHandle());

    // Reset right before closing, so only destructions during teardown are counted.
    g_controlsFreed = 0;
    CloseView();
    EXPECT_EQ(g_controlsFreed, created);
    for (HGDIOBJ handle : handles)
        EXPECT_FALSE(DeleteObject(handle)) << "a font or brush outlived the view";
}

} // namespace
