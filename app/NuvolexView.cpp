/*
 * Sets up and tears down the main view and wires its controls to handlers. The constructor makes
 * the fonts, the ten solid brushes and the thirteen modeless dialog objects, and copies an idle
 * pump link's state into the view. The destructor frees them again. The message map routes each
 * command and each control notification to its handler, and DoDataExchange ties each control
 * identifier to its member. When the window is destroyed, PostNcDestroy first offers to save a
 * modified protocol and resets the registration record, then destroys every page's controls and
 * releases the fonts and brushes before CView ends the view.
 */
#include "app/NuvolexView.h"

#include <memory>

#include "modes/ConcentrationCalcDlg.h"
#include "app/DialogSupport.h"
#include "modes/ConstantFlowDlg.h"
#include "modes/InstantModeDlg.h"
#include "modes/PostRecoveryDlg.h"
#include "monitor/FlowPatternDlg.h"
#include "monitor/StatusIndicatorDlg.h"
#include "monitor/StudySelectionDlg.h"
#include "operations/FluxCalibrationDlg.h"
#include "operations/PumpCalibrationDlg.h"
#include "operations/PumpRecognitionDlg.h"
#include "operations/TransferProgressDlg.h"
#include "data/SystemData.h"
#include "modes/VariableConcentrationDlg.h"
#include "modes/VariableFlowModeDlg.h"

namespace {

// The version texts that closing requires. A registration record with any other text skips the
// whole closing save and reset, and a protocol header with any other text skips only the save
// prompt.
const char kRegistrationVersion[] = "File Version 0.35A";
const char kProtocolVersion[] = "File Version 0.52A";

} // namespace

CNUVOLEXView::CNUVOLEXView() : CPumpSequenceRunner(*this, kRetryNext)
{
    // Every member object exists and holds its initial value (see the
    // declarations); the steps below are those with effects, in order.

    // Fonts. The two small ones fall back to other faces when a face cannot be made.
    m_fontArial20.CreatePointFont(200, "Arial");
    // CreatePointFont takes tenths of a point, so 110 is 11 pt and 200 is 20 pt.
    m_fontArial11.CreatePointFont(110, "Arial");
    // The && stops at the first face that is made: a 7 pt Arial is tried only when 8 pt MS Sans
    // Serif fails, and 8 pt Roman only when both fail.
    if (!m_fontSmall.CreatePointFont(80, "MS Sans Serif") && !m_fontSmall.CreatePointFont(70, "Arial"))
        m_fontSmall.CreatePointFont(80, "Roman");
    if (!m_fontTiny.CreatePointFont(60, "MS Sans Serif") && !m_fontTiny.CreatePointFont(50, "Arial"))
        m_fontTiny.CreatePointFont(60, "Roman");
    m_fontTimes10.CreatePointFont(100, "Times New Roman");
    m_fontArial15.CreatePointFont(150, "Arial");
    m_fontArial14.CreatePointFont(140, "Arial");

    // Brush i paints kSolidColours[i]; both arrays hold ten entries.
    for (int i = 0; i < 10; ++i)
        m_hbrSolid[i].CreateSolidBrush(kSolidColours[i]);

    // The modeless dialogs, without windows.
    m_pConcentrationCalcDlg = new CConcentrationCalcDlg(this);
    // Each dialog object gets this view but no window yet, and the destructor deletes every one of
    // them.
    m_pConstantFlowDlg = new CConstantFlowDlg(this);
    m_pTransferProgressDlg = new CTransferProgressDlg(this);
    m_pInstantModeDlg = new CInstantModeDlg(this);
    m_pPumpCalibrationDlg = new CPumpCalibrationDlg(this);
    m_pPostRecoveryDlg = new CPostRecoveryDlg(this);
    m_pPumpRecognitionDlg = new CPumpRecognitionDlg(this);
    m_pFlowPatternDlg = new CFlowPatternDlg(this);
    m_pStatusIndicatorDlg = new CStatusIndicatorDlg(this);
    m_pStudySelectionDlg = new CStudySelectionDlg(this);
    m_pFluxCalibrationDlg = new CFluxCalibrationDlg(this);
    m_pVariableConcentrationDlg = new CVariableConcentrationDlg(this);
    m_pVariableFlowModeDlg = new CVariableFlowModeDlg(this);

    // The link state of an idle link; a reset leaves the command-active flag alone.
    CPumpComm link(*this);
    // The reset must come before the import so the view copies the idle state. The clear must
    // follow the import, or the copied value would overwrite it. The local link object ends with
    // the constructor, and only its copied state stays in the view.
    link.Reset();
    ImportLinkState(link);
    m_linkState.m_bCommandActive = 0;
}

CNUVOLEXView::~CNUVOLEXView()
{
    // Each memory DC is deleted before the bitmaps, so no bitmap is still selected into a DC when
    // it is deleted.
    for (CDC& dc : m_dcGraph)
        dc.DeleteDC();
    for (CBitmap& bitmap : m_bmGraph)
        bitmap.DeleteObject();

    // Nothing is left when the window's teardown ran; a view whose window
    // never existed frees its controls here.
    DisposePageControls();

    delete m_pConcentrationCalcDlg;
    delete m_pConstantFlowDlg;
    delete m_pTransferProgressDlg;
    delete m_pInstantModeDlg;
    delete m_pPumpCalibrationDlg;
    delete m_pPostRecoveryDlg;
    delete m_pPumpRecognitionDlg;
    delete m_pFlowPatternDlg;
    delete m_pStatusIndicatorDlg;
    delete m_pStudySelectionDlg;
    delete m_pFluxCalibrationDlg;
    delete m_pVariableConcentrationDlg;
    delete m_pVariableFlowModeDlg;
}

// ---- message map ----------------------------------------------------------------------

const MessageMapBase* CNUVOLEXView::GetMessageMap() const
{
    using V = CNUVOLEXView;
    // One entry per identifier, in this order; the first entry that takes a
    // message handles it.
    static const MessageMap<V> map = [this] {
        // Chained to CView's map, so a message with no entry here goes to CView's handlers. The
        // map is static, so it is built once on the first call and shared by every view.
        MessageMap<V> m(CView::GetMessageMap());
        // Adds one single-identifier entry per identifier so the handler learns which control sent
        // it. For example, 3310..3319 makes ten entries, and a click on the fourth program button
        // calls OnProgramButton(3313).
        auto notifyEach = [&m](UINT code, UINT first, UINT last, auto handler) {
            for (UINT id = first; id <= last; ++id)
                m.NotifyRange(code, id, id, handler);
        };

        m.Command(57665, &V::OnAppExit);
        m.Command(57600, &V::OnFileNew);
        m.Command(57601, &V::OnFileOpen);
        m.Command(57602, &V::OnFileClose);
        m.Command(57603, &V::OnFileSave);
        m.Command(57604, &V::OnFileSaveAs);
        m.Command(57607, &V::OnFilePrint);
        m.Command(32784, &V::OnFileExport);
        m.Command(32771, &V::OnUserInfo);
        m.Command(32772, &V::OnOperator);
        m.Command(32773, &V::OnInformation);
        m.Command(32775, &V::OnIoUsbSetup);
        m.Command(32776, &V::OnFactorySetup);
        m.Command(32779, &V::OnNewRegistration);
        m.Command(32782, &V::OnMonitor);
        m.Command(32778, &V::OnHelp);

        m.Notify(EN_KILLFOCUS, 1051, &V::OnKillfocusConcentration);
        m.Notify(EN_KILLFOCUS, 1054, &V::OnKillfocusGroupCount);
        m.Notify(EN_KILLFOCUS, 1055, &V::OnKillfocusAnimalCount);
        m.Notify(EN_KILLFOCUS, 2146, &V::OnKillfocusMaxWeight);
        m.Notify(EN_KILLFOCUS, 3004, &V::OnKillfocusMinWeight);

        m.Paint(&V::OnPaint);
        m.EraseBkgnd(&V::OnEraseBkgnd);
        m.CtlColor(&V::OnCtlColor);
        m.DrawItem(&V::OnDrawItem);
        m.Timer(&V::OnTimer);
        m.KeyDown(&V::OnKeyDown);

        m.Notify(BN_CLICKED, 3200, &V::OnStartUserRegistration);
        m.Notify(BN_CLICKED, 3201, &V::OnStartUsbConfiguration);
        // The four pages' Cancel buttons all close the protocol through the same handler.
        for (UINT id : {1036u, 2072u, 2162u, 2323u})
            m.Notify(BN_CLICKED, id, &V::OnPageCancel);
        m.Notify(BN_CLICKED, 1035, &V::OnHeaderNext);
        m.Notify(BN_CLICKED, 2071, &V::OnGroupsNext);
        m.Notify(BN_CLICKED, 2161, &V::OnAnimalsNext);
        m.Notify(BN_CLICKED, 2070, &V::OnGroupsBack);
        m.Notify(BN_CLICKED, 2160, &V::OnAnimalsBack);
        m.Notify(BN_CLICKED, 2320, &V::OnPumpBack);
        m.Notify(BN_CLICKED, 2321, &V::OnDownload);
        m.Notify(BN_CLICKED, 2431, &V::OnUpload);
        m.Notify(BN_CLICKED, 2541, &V::OnActivatePump);
        m.Notify(BN_CLICKED, 2322, &V::OnPrintGraph);
        m.Notify(BN_CLICKED, 2424, &V::OnRefillNow);
        m.Notify(BN_CLICKED, 2425, &V::OnDeleteLastRefill);
        m.Notify(BN_CLICKED, 2421, &V::OnRefillAt);
        m.Notify(BN_CLICKED, 2423, &V::OnMonitorButton);
        m.Notify(BN_CLICKED, 2420, &V::OnStatusListBack);
        m.Notify(BN_CLICKED, 2432, &V::OnStatusGraphBack);
        m.Notify(BN_CLICKED, 2422, &V::OnGraphScreen);
        m.Notify(BN_CLICKED, 2434, &V::OnListScreen);
        m.Notify(BN_CLICKED, 3332, &V::OnCalculate);
        notifyEach(BN_CLICKED, 3310, 3319, &V::OnProgramButton);
        notifyEach(BN_CLICKED, 3100, 3111, &V::OnGroupRowEdit);
        notifyEach(BN_CLICKED, 3120, 3131, &V::OnGroupRowCopy);
        notifyEach(BN_CLICKED, 3140, 3151, &V::OnAnimalRowEdit);
        notifyEach(BN_CLICKED, 3160, 3171, &V::OnAnimalRowCopy);
        notifyEach(BN_CLICKED, 2203, 2214, &V::OnAnimalRowSet);
        notifyEach(BN_CLICKED, 2239, 2250, &V::OnAnimalRowDetect);

        // Registered as ranges so OnSelchangePullDownList receives the list's identifier. The
        // three study combos below share a handler that receives none.
        for (UINT id : {1040u, 1044u, 1045u, 1048u})
            m.NotifyRange(CBN_SELCHANGE, id, id, &V::OnSelchangePullDownList);
        for (UINT id : {1043u, 1047u, 1804u})
            m.Notify(CBN_SELCHANGE, id, &V::OnSelchangeStudyCombo);
        m.Notify(CBN_SELCHANGE, 1052, &V::OnSelchangeConcentrationUnit);
        m.Notify(CBN_SELCHANGE, 2145, &V::OnSelchangeDoseUnit);
        m.Notify(CBN_SELCHANGE, 2163, &V::OnSelchangeGroupSelector);
        m.Notify(CBN_SELCHANGE, 2324, &V::OnSelchangeAnimalSelector);
        m.Notify(BN_CLICKED, 2149, &V::OnDoseMode);
        m.Notify(BN_CLICKED, 2150, &V::OnFlowRateMode);

        using Handler = void (V::*)();
        notifyEach(EN_KILLFOCUS, 2073, 2084, &V::OnKillfocusGroupId);
        notifyEach(EN_KILLFOCUS, 2109, 2120, &V::OnKillfocusGroupDose);
        notifyEach(EN_KILLFOCUS, 2167, 2178, &V::OnKillfocusAnimalId);
        notifyEach(EN_KILLFOCUS, 2179, 2190, &V::OnKillfocusAnimalWeight);
        m.Notify(EN_KILLFOCUS, 2384, &V::OnKillfocusRefillVolume);
        // The ten refill-volume fields 2395..2404 share the no-argument handler of field 2384, so
        // that handler cannot tell which field was left.
        notifyEach(EN_KILLFOCUS, 2395, 2404, Handler(&V::OnKillfocusRefillVolume));
        m.Notify(EN_KILLFOCUS, 2353, &V::OnKillfocusRefillLogTime);
        m.Notify(EN_KILLFOCUS, 2427, &V::OnKillfocusAlarmSetting);
        m.Notify(EN_KILLFOCUS, 3333, &V::OnKillfocusCalcWeight);
        m.Notify(EN_KILLFOCUS, 3334, &V::OnKillfocusCalcConcentration);

        m.Message(WM_DIALOG_RESULT, &V::OnDialogResult);
        m.MouseMove(&V::OnMouseMove);
        m.SysCommand(&V::OnSysCommand);
        m.DropFiles(&V::OnDropFiles);
        m.VScroll(&V::OnVScroll);
        // The framework's print command; the entry above takes 57607 first.
        m.Command(57607, &CView::OnFilePrint);
        return m;
    }();
    return &map;
}

// ---- data exchange ----------------------------------------------------------------------

void CNUVOLEXView::DoDataExchange(CDataExchange* dx)
{
    // The direction is set by dx: controls are read into the members when saving, and members are
    // written to controls otherwise.
    DDX_Check(dx, 3200, m_bCheck3200);
    DDX_Check(dx, 3201, m_bCheck3201);

    DDX_Text(dx, 1038, m_strText1038);
    DDX_Text(dx, 1039, m_strText1039);
    DDX_Text(dx, 1041, m_strText1041);
    DDX_Text(dx, 1046, m_strText1046);
    DDX_Text(dx, 1049, m_strText1049);
    DDX_Text(dx, 1050, m_strText1050);
    DDX_Text(dx, 1051, m_strText1051);
    DDX_Text(dx, 1053, m_strText1053);
    DDX_Text(dx, 1054, m_strText1054);
    DDX_Text(dx, 1055, m_strText1055);
    DDX_Text(dx, 1056, m_strText1056);
    DDX_Text(dx, 1057, m_strText1057);
    DDX_CBIndex(dx, 1040, m_nSel1040);
    DDX_CBIndex(dx, 1043, m_nSel1043);
    DDX_CBIndex(dx, 1044, m_nSel1044);
    DDX_CBIndex(dx, 1045, m_nSel1045);
    DDX_CBIndex(dx, 1047, m_nSel1047);
    DDX_CBIndex(dx, 1804, m_nSel1804);
    DDX_CBIndex(dx, 1048, m_nSel1048);
    DDX_CBIndex(dx, 1052, m_nSel1052);

    DDX_Text(dx, 2146, m_strText2146);
    DDX_Text(dx, 3004, m_strText3004);
    // Row i of a 12-row column binds control first + i. For example, row 3 of the group ID column
    // is control 2076 and m_strText2073[3].
    for (int i = 0; i < 12; ++i) {
        DDX_Text(dx, 2073 + i, m_strText2073[i]);
        DDX_Text(dx, 2109 + i, m_strText2109[i]);
        DDX_Text(dx, 2121 + i, m_strText2121[i]);
        DDX_CBIndex(dx, 2085 + i, m_nSel2085[i]);
        DDX_CBIndex(dx, 2097 + i, m_nSel2097[i]);
    }
    DDX_CBIndex(dx, 2163, m_nSel2163);
    DDX_CBIndex(dx, 2145, m_nSel2145);

    for (int i = 0; i < 12; ++i) {
        DDX_Text(dx, 2167 + i, m_strText2167[i]);
        DDX_Text(dx, 2179 + i, m_strText2179[i]);
        DDX_Text(dx, 2215 + i, m_strText2215[i]);
        DDX_Text(dx, 2227 + i, m_strText2227[i]);
        DDX_Text(dx, 2251 + i, m_strText2251[i]);
        DDX_Text(dx, 2263 + i, m_strText2263[i]);
        DDX_Text(dx, 2287 + i, m_strText2287[i]);
        DDX_CBIndex(dx, 2191 + i, m_nSel2191[i]);
    }
    DDX_CBIndex(dx, 2324, m_nSel2324);

    DDX_Text(dx, 2147, m_strText2147);
    DDX_Text(dx, 2148, m_strText2148);
    for (int i = 0; i < 12; ++i)
        DDX_Text(dx, 2133 + i, m_strText2133[i]);
    for (int i = 0; i < 12; ++i) {
        // Seven columns of twelve rows fill identifiers 2440..2523 in one array. For example, i =
        // 2 and j = 3 gives control 2478 and entry 38.
        for (int j = 0; j < 7; ++j)
            DDX_Text(dx, 2440 + i + 12 * j, m_strText2440[i + 12 * j]);
        DDX_Text(dx, 2275 + i, m_strText2275[i]);
    }

    DDX_Text(dx, 2327, m_strText2327);
    DDX_Text(dx, 2328, m_strText2328);
    DDX_Text(dx, 2329, m_strText2329);
    DDX_Text(dx, 2332, m_strText2332);
    DDX_Text(dx, 2331, m_strText2331);
    DDX_Text(dx, 2330, m_strText2330);
    DDX_Text(dx, 2405, m_strText2405);
    DDX_Text(dx, 2384, m_strText2384);
    DDX_Text(dx, 2383, m_strText2383);
    for (int i = 0; i < 10; ++i) {
        // Five columns of ten rows, 2333 to 2382. For example, i = 4 and j = 2 gives control 2357
        // and entry 24.
        for (int j = 0; j < 5; ++j)
            DDX_Text(dx, 2333 + i + 10 * j, m_strText2333[i + 10 * j]);
    }
    for (int i = 0; i < 10; ++i) {
        DDX_Text(dx, 2385 + i, m_strText2385[i]);
        DDX_Text(dx, 2395 + i, m_strText2395[i]);
        DDX_Text(dx, 2530 + i, m_strText2530[i]);
    }
    for (int i = 0; i < 5; ++i)
        DDX_Text(dx, 2426 + i, m_strText2426[i]);
    DDX_Text(dx, 2540, m_strText2540);
    DDX_Text(dx, 3333, m_strText3333);
    DDX_Text(dx, 3334, m_strText3334);
    DDX_CBIndex(dx, 3335, m_nSel3335);
    // Reads the radio group that starts at 2149: 0 when 2149 is checked, 1 when 2150 is checked,
    // -1 when neither is.
    DDX_Radio(dx, 2149, m_nRadio2149);
}

// ---- closing -----------------------------------------------------------------------------

void CNUVOLEXView::PostNcDestroy()
{
    {
        // Scoped so the document and the record are released before the controls are torn down.
        CNUVOLEXDoc doc;
        SystemRecord data = dialogsupport::LoadSystemRecord();
        if (data->m_registration.m_strFileVersion == kRegistrationVersion) {
            if (!data->m_registration.m_strCurrentFile.IsEmpty()) {
                // Loaded again with the argument true; its protocol header decides whether the
                // save prompt appears, and then only when the protocol was modified.
                data = dialogsupport::LoadSystemRecord(true);
                if (data->m_header.m_strFileVersion == kProtocolVersion && m_bModified)
                    OfferToSaveProtocol(*data, SaveDialog::Closing);
            }
            // Nothing stays open: the working protocol goes back to its defaults.
            data = dialogsupport::LoadSystemRecord();
            data->m_registration.m_strCurrentFile = "";
            data->m_registration.m_strRecoveryMarker = "";
            // Both files are written from this one reset record, with no current file and no
            // recovery marker, so the next start finds no protocol open.
            doc.SaveRegistrationFile(*data);
            doc.SaveProtocolFile(*data);
            m_bModified = 0;
        }
    }
    // Control teardown follows the save prompt.
    DestroyPageLabels();
    DestroyStartPageButtons();
    DestroyHeaderInputs();
    DestroyGroupsInputs();
    DestroyAnimalsInputs();
    DestroyPumpInputs();
    DestroyStatusListInputs();
    DestroyStatusGraphInputs();
    // Fonts go after the controls that were given them.
    ReleaseFontsAndBrushes();
    // Must stay last: the view object goes with it, so no member may be used after this call.
    CView::PostNcDestroy();
}

// Labels go first, then every pointer through ForEachPageControl. Pointers that are already empty
// are skipped, so after PostNcDestroy's teardown the destructor's call does nothing.
void CNUVOLEXView::DisposePageControls()
{
    DestroyPageLabels();
    ForEachPageControl([](auto*& control) { DisposeControl(control); });
}

void CNUVOLEXView::ReleaseFontsAndBrushes()
{
    for (CFont* font :
         {&m_fontArial20, &m_fontArial11, &m_fontSmall, &m_fontTiny, &m_fontTimes10, &m_fontArial15, &m_fontArial14})
        font->DeleteObject();
    for (CBrush& brush : m_hbrSolid)
        brush.DeleteObject();
}

// All 86 slots of the three tables are visited, and empty slots are skipped.
void CNUVOLEXView::DestroyPageLabels()
{
    for (CStatic*& label : m_pLabel2600)
        DisposeControl(label);
    for (CStatic*& label : m_pLabel2700)
        DisposeControl(label);
    for (CStatic*& label : m_pLabel2800)
        DisposeControl(label);
}

void CNUVOLEXView::OnDraw(CDC*) {}

// ---- helpers of the page builders ---------------------------------------------------------

void CNUVOLEXView::CreatePageButton(CButton*& slot, const char* text, UINT id, const CRect& rect, DWORD style)
{
    // Disposing of the slot first means building a page again replaces the old button instead of
    // leaving a second window.
    DisposeControl(slot);
    slot = new CButton;
    // WS_VISIBLE shows the button at once. The style argument is BS_PUSHBUTTON unless the caller
    // passes another.
    slot->Create(text, WS_CHILD | WS_VISIBLE | style, rect, this, id);
    // Uses m_fontSmall, which stays alive until ReleaseFontsAndBrushes runs after every page
    // control has been destroyed.
    slot->SetFont(&m_fontSmall);
}
