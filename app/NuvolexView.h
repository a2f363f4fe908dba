// CNUVOLEXView: the one view of the main window. It owns what the user sees
// below the menu: the start page and the six working pages with their
// controls, the fonts and brushes they are drawn with, the thirteen modeless
// dialogs of the set-up and monitoring work, the mirror of the pump link and
// the window timers. It keeps no protocol data: every handler builds its own
// CSystemData and CNUVOLEXDoc, loads what it needs and lets both go before
// it returns.
//
// The class is shared by several folders: app/ has the frame of the view
// (construction, message map, data exchange, teardown, File and menu
// commands, painting, keyboard and mouse), setup/ the protocol setup pages,
// operations/ the pump sequences and the dialog-result workflow, monitor/
// the Status Manager pages and the protocol graph.
#pragma once

#include <initializer_list>

#include "platform/gui/App.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Gdi.h"
#include "pump/gui/GuiPumpLinkOwner.h"
#include "data/NuvolexDoc.h"
#include "data/PackedDateTime.h"
#include "data/ScratchRecord.h"
#include "operations/PumpSequenceRunner.h"
#include "pump/PumpComm.h"

class CSystemData;

class CConcentrationCalcDlg;
class CConstantFlowDlg;
class CTransferProgressDlg;
class CInstantModeDlg;
class CPumpCalibrationDlg;
class CPostRecoveryDlg;
class CPumpRecognitionDlg;
class CFlowPatternDlg;
class CStatusIndicatorDlg;
class CStudySelectionDlg;
class CFluxCalibrationDlg;
class CVariableConcentrationDlg;
class CVariableFlowModeDlg;

// Copies of the last replies to the pump-ID read (0xE2) and the three
// parameter reads (0xE4, 0xE6, 0xE5); byte 0 of each is the reply code.
struct PumpReplyBlocks {
    std::array<uint8_t, kLinkBufferSize> m_e2{};
    std::array<uint8_t, kLinkBufferSize> m_e4{};
    std::array<uint8_t, kLinkBufferSize> m_e6{};
    std::array<uint8_t, kLinkBufferSize> m_e5{};
};

class CNUVOLEXView : public CView, public CGuiPumpLinkOwner, public CPumpSequenceRunner {
public:
    CNUVOLEXView();
    ~CNUVOLEXView() override;

    // The view's document. No handler reads data through it: each builds
    // its own CNUVOLEXDoc.
    CNUVOLEXDoc* GetDocument() const { return static_cast<CNUVOLEXDoc*>(CView::GetDocument()); }

    const MessageMapBase* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* dx) override;
    // The closing save prompt, then the teardown; the view object goes last.
    void PostNcDestroy() override;
    // Draws nothing: the painting handlers draw every page.
    void OnDraw(CDC* dc) override;

    // ---- the pump link's owner -----------------------------------------------
    void SetCommInProgress(int inProgress) override { m_bCommInProgress = inProgress; }
    int IsQuietComm() const override { return m_bQuietComm; }

    // Disposes of a page control: destroys its window, frees the object and
    // empties the pointer. An empty pointer is left alone.
    template <class T> static void DisposeControl(T*& control)
    {
        if (!control) return;
        control->DestroyWindow();
        delete control;
        control = nullptr;
    }
    // Calls f with (a reference to) every page-control pointer, in
    // declaration order: the start-page buttons, the inputs of pages 1 to 6,
    // the banner, the buttons of the current page and the labels.
    template <class F> void ForEachPageControl(F&& f);
    // Disposes of every label of the three label tables.
    void DestroyPageLabels();

    // ---- first update, start page and page framework ------------------------------
    // The view's first update: drawing resources, the page inputs, the start
    // page and the first-run sequence, the USB status probe, the recovery
    // offer, then the start-up file.
    void OnInitialUpdate() override;
    void ShowStartPage();
    void HideStartPage();
    void DestroyStartPageButtons();
    // Create the input set of page 1 to 6, once, hidden.
    void CreateHeaderInputs();
    void CreateGroupsInputs();
    void CreateAnimalsInputs();
    void CreatePumpInputs();
    void CreateStatusListInputs();
    void CreateStatusGraphInputs();
    // Take page 1 to 6 off the screen (page 10 meanwhile).
    void LeaveHeaderPage();
    void LeaveGroupsPage();
    void LeaveAnimalsPage();
    void LeavePumpPage();
    void LeaveStatusListPage();
    void LeaveStatusGraphPage();
    // At teardown: dispose of every control of page 1 to 6.
    void DestroyHeaderInputs();
    void DestroyGroupsInputs();
    void DestroyAnimalsInputs();
    void DestroyPumpInputs();
    void DestroyStatusListInputs();
    void DestroyStatusGraphInputs();
    // Tab and Enter: the focus moves by the current page's fixed order.
    void MoveFocusNext();
    // Fills `rect` with `colour` (a null DC does nothing).
    void FillAreaColour(CDC* dc, const CRect& rect, COLORREF colour);
    // Fills the control's client area with `colour`, framed by the DC's pen.
    void FillControlBackground(CWnd* control, COLORREF colour);
    // After a start with an animal's calibration interrupted: hands the
    // animal on from the recognition dialog to the calibration dialog.
    void ResumeCalibration();

    // ---- menu and view commands (File and menu commands, first run) ----------
    void OnAppExit();
    void OnFileNew();
    void OnFileOpen();
    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();
    void OnFilePrint();
    void OnFileExport();
    void OnUserInfo();
    void OnOperator();
    void OnInformation();
    void OnIoUsbSetup();
    void OnFactorySetup();
    void OnNewRegistration();
    void OnMonitor();
    void OnHelp();
    void OnStartUserRegistration();
    void OnStartUsbConfiguration();
    // Opens a parameter file as the working protocol (path given, no dialog).
    virtual void OpenProtocolPath(const CString& path);
    // Opens the study chosen in Study Selection (m_strSelectedStudyPath).
    virtual void OpenSelectedStudy();
    // Adds or renews the study-list entry of the protocol saved under `path`.
    virtual void RegisterStudy(const CString& path);
    // Asks to save a modified protocol under a file name and closes it,
    // leaving the pages as they are. No command of the program calls it.
    virtual void PromptSaveProtocol();
    // Stores the fields of the page on the screen into the working protocol.
    void SaveCurrentPage();
    // Destroys the windows of the modeless dialogs and the graph panes' drawing surfaces.
    void DestroyPageResources();
    // Enables Close, Save, Save As, Print and Export while a protocol is open, grays them otherwise.
    void UpdateFileMenu();
    // Sets a missing minimum animal weight from the fully downloaded groups.
    void FillMissingMinWeight();

    // ---- keys and printing hooks -----------------------------------------------
    // Tab and Enter move the focus; keys that change a field mark the protocol modified.
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;

    // A file name suggested from protocol data: the folder separator and the
    // end mark cannot stand in a name and become "_"; the user still confirms it.
    static CString SuggestedFileName(const CString& studyName, const char* extension);

    // ---- painting, keyboard, mouse, system commands, drops -------------------
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnDrawItem(int id, DRAWITEMSTRUCT* item);
    void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    void OnMouseMove(UINT flags, CPoint point);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnDropFiles(HDROP drop);

    // ---- protocol setup pages (setup/) ----------------------------------------
    void BuildHeaderPage();
    void BuildGroupsPage();
    void BuildAnimalsPage();
    void BuildPumpPage();
    void FillHeaderPage();
    void FillGroupsPage();
    // The same from a record the caller loaded just before.
    void FillGroupsPage(SystemRecord data);
    void FillGroupsPageOnOpen();
    void FillAnimalsPage();
    // 0 when every required page-1 field is valid, else 1 (the bad field focused).
    int CheckHeaderPage();
    // 0 valid, 1 a bad field was focused, 2 a length message was shown.
    int CheckGroupsPage();
    void SaveHeaderPage();
    void SaveGroupsPage();
    void SaveAnimalsPage();
    void SavePumpPage();
    void FillPumpPage();
    void CheckRefillVolumes();
    CString FormatRefillTimeForVolume(int animal, int volume);
    void ApplyDefaultStartDates();
    // 1 when an operator is registered and the four pick lists have entries;
    // otherwise its message and 0.
    int CheckNewProtocolPreconditions();
    // The index of the first animal of the current group whose battery is
    // insufficient, or the group's number of animals when all pass.
    int CheckBatteryForGroup();
    // The trial of one animal (index in the current group): 1 when its
    // battery suffices (the normalised protocol kept), else 0 (undone).
    int CheckBatterySimpleMode(int animal);
    int CheckBatteryProgramMode(int animal);
    // The longest duration left for the last step in use of the current
    // animal once its steps are brought into the pump's range; 0 when step 0
    // is not in use, 0 or less when the battery does not suffice.
    int EstimateProgramBattery();
    // The weight baseline of the battery check: of every animal of the
    // current group, or of one.
    void SnapshotGroupValues();
    void SnapshotAnimalValue(int animal);
    // Scrolls the Animals grid to the animal (index in the current group)
    // and focuses its weight.
    void ShowAnimalWeight(int animal);
    // 0 valid, 1 a bad field was focused, 2 a message was shown.
    int CheckAnimalsPage();
    void FillPullDownCombos();
    void EditGroupRow(int row);
    void EditAnimalRow(int row);
    void CopyGroupRow(int row);
    void CopyAnimalRow(int row);
    // The ID a row copy gives its target (setup/CopyId.h); *ok is 0 when it is too long.
    CString MakeCopyId(CString id, int offset, int copyNumber, int* ok);
    void OnSelchangeGroupSelector();
    void OnSelchangeAnimalSelector();
    void OnKillfocusConcentration();
    void OnKillfocusGroupCount();
    void OnKillfocusAnimalCount();
    void OnKillfocusMaxWeight();
    void OnKillfocusMinWeight();
    // The pages' "Cancel": closes the protocol like File Close.
    void OnPageCancel();
    void OnHeaderNext();
    void OnGroupsNext();
    void OnAnimalsNext();
    void OnGroupsBack();
    void OnAnimalsBack();
    void OnPumpBack();
    void OnGroupRowEdit(UINT id);
    void OnGroupRowCopy(UINT id);
    void OnAnimalRowEdit(UINT id);
    void OnAnimalRowCopy(UINT id);
    void OnAnimalRowSet(UINT id);
    void OnAnimalRowDetect(UINT id);
    void OnSelchangePullDownList(UINT id);
    void OnSelchangeStudyCombo();
    void OnSelchangeConcentrationUnit();
    void OnSelchangeDoseUnit();
    void OnDoseMode();
    void OnFlowRateMode();
    void OnKillfocusGroupId(UINT id);
    void OnKillfocusGroupDose(UINT id);
    void OnKillfocusAnimalId(UINT id);
    void OnKillfocusAnimalWeight(UINT id);
    void OnKillfocusRefillVolume();
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);

    // ---- Header page (setup/HeaderPage.cpp) -------------------------------------
    // The concentration of 1051 in the unit of 1052 (the members as last
    // read), in 0.1 ug/ml; any value above kMaxConcentration, however
    // large, gives kMaxConcentration + 1.
    std::uint32_t TypedConcentration() const;

    // ---- Groups page (setup/GroupsPage.cpp) -------------------------------------
    // 1 when the text's length lies within the bounds; otherwise its message,
    // the text cut to the nearer bound, and 0.
    int CheckTextLength(CString& text, int minimum, int maximum);
    // The checks of grid row 0..11 when its ID or dose field is left.
    void ValidateGroupIdField(int row);
    void CheckDuplicateGroupNumber(int row);
    void ValidateGroupDoseField(int row);
    // Converts the dose column's texts to the chosen unit or entry mode.
    void RecalcDoseColumns();
    // 1 when the group of grid row `row` holds an animal whose reservoir is below its alarm setting.
    int IsGroupRowAlarmed(int row);
    // 1 when the animal (index in the current group) has less in its reservoir than its alarm setting.
    int IsAnimalRowAlarmed(int animal);

    // ---- Animals page (setup/AnimalsPage.cpp) -----------------------------------
    // The checks of grid row 0..11 when its Animal ID or weight is left.
    void ValidateAnimalIdField(int row);
    void CheckDuplicateAnimalId(int row);
    void ValidateAnimalWeightField(int row);
    // "Set" and "Detect" of grid row 0..11: the animal's infusion mode and its pump.
    void SetAnimalMode(int row);
    void DetectAnimalPump(int row);
    // The calculated dose range of the Groups page from what the page shows
    // (the controls read before), with the dose column's bounds.
    struct GroupDoseLimits PageDoseLimits(const CSystemData& data);
    // Shows the calculated range in 2147 and 2148 and brings the visible
    // dose column into it (the controls read before).
    void RefreshGroupDoseLimits(const CSystemData& data);
    // "Dose" (0) or "Flow Rate" (1) chosen.
    void ChooseEntryMode(int mode);
    // The check when the estimated maximum (2146) or minimum (3004) weight is left.
    void CheckWeightField(bool maximum);

    // ---- pump operations (operations/) ----------------------------------------
    // The only driver of the view's pump link and of the USB status probe.
    void OnTimer(UINT_PTR id);
    void OnDownload();
    void OnUpload();
    void OnActivatePump();
    // Copies the view's link state into a link object built with this view as its owner.
    void ExportLinkState(CPumpComm& link);
    // Copies a link object's state back into the view.
    void ImportLinkState(const CPumpComm& link);
    // WM_DIALOG_RESULT: wParam the sender's template number (3003: the
    // view itself, for the start-up file), lParam its result.
    LRESULT OnDialogResult(WPARAM wParam, LPARAM lParam);
    void AdvanceAfterDownload();
    void ProcessUploadResult();
    // Mode 1 (Download): 0 the animal's pump, 1 another pump, 3 a pump that
    // is busy with a program. Mode 0 (Upload): 0 the owner of the pump found
    // (m_nUploadGroup, m_nUploadAnimal), 1 none.
    int FindUploadedPump(int mode);
    // 1 when the pump's battery is usable, else its message and 0.
    int CheckUploadedBattery();

    // ---- pump sequences (operations/PumpSequences.cpp) ---------------------------
    // What timer 13 sends again: the next command of a sequence, or the
    // first of Download, Upload or Activate.
    static constexpr int kRetryNext = 1;
    static constexpr int kRetryDownload = 2;
    static constexpr int kRetryUpload = 3;
    static constexpr int kRetryActivate = 4;
    // The checks of the three pump buttons after their question: the USB
    // pane, a busy link; 1 when they passed (the protocol is then modified).
    int CheckPumpLinkReady();
    // The sequence's hooks: the link reports to the view itself.
    IPumpLinkOwner* SequenceLinkOwner() override { return this; }
    void SequenceStarted(CPumpComm& link, int retryState) override;
    void CommandEnded(CPumpComm& link) override;
    void ResponseTimeoutTick(CPumpComm& link) override;
    void EndOfTickCheck(CPumpComm& link, int busyAtStart) override;
    // Enables or disables the buttons of the current page that a sequence holds.
    void EnableSequenceButtons(BOOL enable);
    void OpenProgressWindow(int mode);
    void CloseProgressWindow();

    // ---- USB status probe (operations/ViewTimer.cpp) ----------------------------
    // The branches of timers 10 (start a probe), 11 (poll its reply) and 12 (give it up).
    void ProbeTick(CPumpComm& link);
    void ProbePollTick(CPumpComm& link);
    void ProbeEndTick(CPumpComm& link);
    // Kills timers 11 and 12; the link is no longer quiet, no probe waits.
    void StopProbeTimers();
    // Ends a probe that still waits for its reply, as its give-up does,
    // but leaves status pane 1 as it is; nothing when no probe waits.
    void EndWaitingProbe();
    // Status pane 1: "USB COM : OK" with the OK icon, or "USB COM : Problem" with the problem icon.
    void ShowUsbState(bool ok);

    // ---- Status Manager pages and the protocol graph (monitor/) -------------
    void BuildStatusListPage();
    void BuildStatusGraphPage();
    // The calculator's weight text as the Status Manager shows it.
    void FormatCalcWeightText();
    // Page 4's graph view in place of its step table, and back.
    void SwitchPumpGraph();
    void ShowPumpGraph();
    void ShowPumpStepTable();
    // Draws the current animal's protocol graph into the three graph panes'
    // memory bitmaps (the paint copies them onto the panes).
    void DrawProtocolGraph();
    void CreateGraphPaneDCs();
    // Deletes the graph panes' memory DCs and bitmaps and lets go of the
    // panes' DCs, so that CreateGraphPaneDCs makes them anew.
    void DeleteGraphPaneDCs();
    // The number of programs of the current animal's schedule of steps (0
    // for constant flow): the program buttons shown. The second form counts
    // in a protocol already loaded.
    int CountUsedPrograms();
    static int CountUsedPrograms(const CSystemData& data);
    // Put the current animal's data into the inputs of page 5 or 6.
    void FillStatusListPage();
    void FillStatusGraphPage();
    // Store the alarm setting typed on page 5 or 6.
    void SaveStatusListValue();
    void SaveStatusGraphValue();
    // Appends to the current animal's refill log (30 entries kept) and adds
    // the volume (whole ul) to its remaining and loaded volumes.
    void AddRefillLogEntry(PackedDateTime when, int volume, const CString& remark);
    // Removes the current animal's newest refill entry and its volume.
    void DeleteLastRefillLogEntry();
    // Of animal `animal` of the current group: the remaining volume "%.2f"
    // in ul, and the moment its reservoir runs empty ("" when none).
    CString FormatRemainingVolume(int animal);
    CString FormatScheduledRefillTime(int animal);
    // Brings the remaining volumes of the study's animals up to date.
    void RefreshRemainingVolumes();
    // Timer 6: the alarm blink of pages 2, 3, 5 and 6.
    void BlinkAlarmFields();
    void OnPrintGraph();
    void OnRefillNow();
    void OnDeleteLastRefill();
    void OnRefillAt();
    // "Other Study": the Monitor command.
    void OnMonitorButton();
    void OnStatusListBack();
    void OnStatusGraphBack();
    void OnGraphScreen();
    void OnListScreen();
    void OnCalculate();
    void OnProgramButton(UINT id);
    void OnKillfocusRefillLogTime();
    void OnKillfocusAlarmSetting();
    void OnKillfocusCalcWeight();
    void OnKillfocusCalcConcentration();

    // ---- helpers of the page builders -------------------------------------------
    // Creates a push button of the current page in `slot` (in the label font),
    // disposing of whatever the slot held.
    void CreatePageButton(CButton*& slot, const char* text, UINT id, const CRect& rect, DWORD style = BS_PUSHBUTTON);
    // Shows the controls that exist.
    static void ShowControls(std::initializer_list<CWnd*> controls)
    {
        for (CWnd* control : controls) {
            if (control) control->ShowWindow(SW_SHOW);
        }
    }
    // Shows rows 0 to rows - 1 of each column.
    template <class... Columns> static void ShowRows(int rows, Columns&... columns)
    {
        for (int r = 0; r < rows; ++r)
            ShowControls({columns[r]...});
    }

private:
    // The save dialogs of the File commands: 1 closing the program or the
    // window, 2 before another protocol is started or opened, 3 Close, Save
    // and Save As (which suggest the study name for an unsaved protocol).
    enum class SaveDialog { Closing = 1, Opening = 2, Naming = 3 };
    // How a closing sequence leaves the pages.
    enum class LeavePages { Not, ToEnd, ToStartPage, ToClosedStartPage };
    // Closes the open protocol, offering to save it when it was modified;
    // false when the working protocol is of another version (the command ends).
    bool CloseProtocol(SaveDialog dialog, LeavePages leave);
    // Step 3 of closing: the save prompt, the save dialog, the save and the
    // registration. TRUE when the prompt was answered with Yes.
    BOOL OfferToSaveProtocol(const CSystemData& protocol, SaveDialog dialog);
    // Shows save dialog `dialog`; "" when cancelled.
    CString AskSavePath(const CSystemData& protocol, SaveDialog dialog);
    // The six leave operations (and the start page's hiding when asked).
    void LeaveAllPages(bool hideStartPage);
    // Opens a parameter file as the working protocol (after the close).
    void OpenParameterFile(const CString& path);
    // Save and Save As; `askAlways` shows the save dialog for a named protocol too.
    void SaveProtocol(bool askAlways);
    // The battery check before saving from the Animals page; false (the
    // failing animal's Weight field focused) when it fails.
    bool BatteryAllowsSave();

    // Disposes of every page control (the labels first).
    void DisposePageControls();
    void ReleaseFontsAndBrushes();

public:
    // ===========================================================================
    // Members, in declaration order.
    // ===========================================================================

    // Fonts.
    CFont m_fontArial20;
    CFont m_fontArial11;
    CFont m_fontSmall; // also the label font of the page buttons
    CFont m_fontTiny;
    CFont m_fontTimes10;
    CFont m_fontArial15;
    CFont m_fontArial14;

    // Solid brushes, COLORREF order: white, grey C8D7D7, light cyan, light
    // green, light yellow, light pink, light grey, cyan, blue, green.
    static constexpr COLORREF kSolidColours[10] = {0xFFFFFF, 0xC8D7D7, 0xFFFFCC, 0xCCFFCC, 0xCCFFFF,
                                                   0xFFDCFF, 0xF0F0F0, 0xFFFF00, 0xFF0000, 0x00FF00};
    CBrush m_hbrSolid[10];
    // Colour code of the state cell of each visible Animals row: 4 "Download",
    // 2 "Recognized", 1 "Mode Set", 0 otherwise.
    int m_nStateColour[12] = {};

    // Modeless dialogs, each owned by the view; their windows are made when needed.
    CConcentrationCalcDlg* m_pConcentrationCalcDlg = nullptr;
    CConstantFlowDlg* m_pConstantFlowDlg = nullptr;
    CTransferProgressDlg* m_pTransferProgressDlg = nullptr;
    CInstantModeDlg* m_pInstantModeDlg = nullptr;
    CPumpCalibrationDlg* m_pPumpCalibrationDlg = nullptr;
    CPostRecoveryDlg* m_pPostRecoveryDlg = nullptr;
    CPumpRecognitionDlg* m_pPumpRecognitionDlg = nullptr;
    CFlowPatternDlg* m_pFlowPatternDlg = nullptr;
    CStatusIndicatorDlg* m_pStatusIndicatorDlg = nullptr;
    CStudySelectionDlg* m_pStudySelectionDlg = nullptr;
    CFluxCalibrationDlg* m_pFluxCalibrationDlg = nullptr;
    CVariableConcentrationDlg* m_pVariableConcentrationDlg = nullptr; // never shown
    CVariableFlowModeDlg* m_pVariableFlowModeDlg = nullptr;

    // Icons of status pane 1: 189 OK, 191 problem.
    HICON m_hIconUsbOk = nullptr;
    HICON m_hIconUsbProblem = nullptr;

    // ---- page controls: m_p<Kind><id>; arrays hold first + i -----------------
    // Start page.
    CButton* m_pButton3200 = nullptr;
    CButton* m_pButton3201 = nullptr;
    // Page 1 "Header".
    CEdit* m_pEdit1038 = nullptr;
    CEdit* m_pEdit1039 = nullptr;
    CComboBox* m_pCombo1040 = nullptr;
    CEdit* m_pEdit1041 = nullptr;
    CComboBox* m_pCombo1043 = nullptr;
    CComboBox* m_pCombo1044 = nullptr;
    CComboBox* m_pCombo1045 = nullptr;
    CEdit* m_pEdit1046 = nullptr;
    CComboBox* m_pCombo1047 = nullptr;
    CComboBox* m_pCombo1048 = nullptr;
    CEdit* m_pEdit1049 = nullptr;
    CComboBox* m_pCombo1804 = nullptr;
    CEdit* m_pEdit1050 = nullptr;
    CEdit* m_pEdit1051 = nullptr;
    CComboBox* m_pCombo1052 = nullptr;
    CEdit* m_pEdit1053 = nullptr;
    CEdit* m_pEdit1054 = nullptr;
    CEdit* m_pEdit1055 = nullptr;
    CEdit* m_pEdit1056 = nullptr;
    CEdit* m_pEdit1057 = nullptr;
    // Page 2 "Groups".
    CComboBox* m_pCombo2145 = nullptr;
    CEdit* m_pEdit2146 = nullptr;
    CEdit* m_pEdit3004 = nullptr;
    CEdit* m_pEdit2147 = nullptr;
    CEdit* m_pEdit2148 = nullptr;
    CEdit* m_pEdit2073[12] = {};
    CComboBox* m_pCombo2085[12] = {};
    CComboBox* m_pCombo2097[12] = {};
    CEdit* m_pEdit2109[12] = {};
    CEdit* m_pEdit2121[12] = {};
    CStatic* m_pStatic2133[12] = {};
    CButton* m_pButton3100[12] = {};
    CButton* m_pButton3120[12] = {};
    CScrollBar* m_pScrollBar3180 = nullptr;
    // Page 3 "Animals".
    CComboBox* m_pCombo2163 = nullptr;
    CEdit* m_pEdit2167[12] = {};
    CEdit* m_pEdit2179[12] = {};
    CComboBox* m_pCombo2191[12] = {};
    CButton* m_pButton2203[12] = {};
    CEdit* m_pEdit2215[12] = {};
    CEdit* m_pEdit2227[12] = {};
    CButton* m_pButton2239[12] = {};
    CEdit* m_pEdit2251[12] = {};
    CEdit* m_pEdit2263[12] = {};
    CStatic* m_pStatic2287[12] = {};
    CEdit* m_pEdit2440[12] = {};
    CEdit* m_pEdit2452[12] = {};
    CEdit* m_pEdit2464[12] = {};
    CEdit* m_pEdit2476[12] = {};
    CEdit* m_pEdit2488[12] = {};
    CEdit* m_pEdit2500[12] = {};
    CEdit* m_pEdit2512[12] = {};
    CStatic* m_pStatic2275[12] = {};
    CButton* m_pButton3140[12] = {};
    CButton* m_pButton3160[12] = {};
    CScrollBar* m_pScrollBar3181 = nullptr;
    // Pages 4 to 6.
    CComboBox* m_pCombo2324 = nullptr;
    CEdit* m_pEdit2327 = nullptr;
    CEdit* m_pEdit2328 = nullptr;
    CEdit* m_pEdit2329 = nullptr;
    CEdit* m_pEdit2332 = nullptr;
    CEdit* m_pEdit2331 = nullptr;
    CEdit* m_pEdit2330 = nullptr;
    CEdit* m_pEdit2405 = nullptr;
    CEdit* m_pEdit2384 = nullptr;
    CEdit* m_pEdit2383 = nullptr;
    CEdit* m_pEdit2333[10] = {};
    CEdit* m_pEdit2343[10] = {};
    CEdit* m_pEdit2353[10] = {};
    CEdit* m_pEdit2363[10] = {};
    CStatic* m_pStatic3300[10] = {};
    CEdit* m_pEdit2373[10] = {};
    CEdit* m_pEdit2385[10] = {};
    CEdit* m_pEdit2395[10] = {};
    CEdit* m_pEdit2530[10] = {};
    CEdit* m_pEdit2426 = nullptr;
    CEdit* m_pEdit2427 = nullptr;
    CEdit* m_pEdit2428 = nullptr;
    CEdit* m_pEdit2429 = nullptr;
    CEdit* m_pEdit2430 = nullptr;
    CEdit* m_pEdit2540 = nullptr;
    CStatic* m_pStatic3001 = nullptr;
    CStatic* m_pStatic3002 = nullptr;
    CStatic* m_pStatic3005 = nullptr;
    CButton* m_pButton3310[10] = {};
    CButton* m_pButton3332 = nullptr;
    CEdit* m_pEdit3333 = nullptr;
    CEdit* m_pEdit3334 = nullptr;
    CComboBox* m_pCombo3335 = nullptr;
    // The banner picture of pages 1 to 4.
    CStatic* m_pStatic3000 = nullptr;
    // Buttons of the current page.
    CButton* m_pBackButton = nullptr; // "<< Back": 2070, 2160, 2320, 2420, 2432
    CButton* m_pNextButton = nullptr; // "Next >>": 1035, 2071, 2161
    CButton* m_pButton2321 = nullptr;
    CButton* m_pButton2322 = nullptr;
    CButton* m_pCancelButton = nullptr; // "Cancel": 1036, 2072, 2162, 2323
    CButton* m_pButton2421 = nullptr;
    CButton* m_pButton2422 = nullptr;
    CButton* m_pButton2434 = nullptr;
    CButton* m_pButton2423 = nullptr;
    CButton* m_pButton2424 = nullptr;
    CButton* m_pButton2425 = nullptr;
    CButton* m_pButton2431 = nullptr;
    CButton* m_pButton2149 = nullptr; // radio "Dose"
    CButton* m_pButton2150 = nullptr; // radio "Flow Rate"
    CButton* m_pButton2541 = nullptr;
    // Labels of the current page (slot k holds identifier first + k).
    CStatic* m_pLabel2600[60] = {};
    CStatic* m_pLabel2700[20] = {};
    CStatic* m_pLabel2800[6] = {};

    // ---- page state and guards ---------------------------------------------------
    BOOL m_bBuildingPage = 0;
    BOOL m_bModified = 0;
    BOOL m_bAllDownloaded = 0;
    BOOL m_bAnimalSetupActive = 0;
    BOOL m_bInFieldCheck = 0;
    BOOL m_bInBlink = 0;
    BOOL m_bInDuplicateCheck = 0;
    BOOL m_bInScroll = 0;
    BOOL m_bInRefresh = 0;
    int m_nRepeatBlockCount = 0;
    int m_nRepeatBlockBegin[5] = {};
    int m_nRepeatBlockProgram[5] = {};
    int m_nRepeatBlockEnd[5] = {};
    // ViewPage: 0 start page, 1 "Header", 2 "Groups", 3 "Animals", 4 pump
    // schedule, 5 and 6 Status Manager list and graph, 10 while leaving.
    int m_nCurrentPage = 0;
    int m_nRecognitionResult = 0;
    CString m_strSelectedStudyPath;
    BOOL m_bGroupRowAlarm[12] = {};
    BOOL m_bAnimalRowAlarm[12] = {};
    int m_nAnimalRowState[12] = {};
    CString m_strRecoveryPumpId;
    CString m_strRecoveryCalFactor;
    int m_nBatteryBaseline[50] = {};

    // ---- data exchange members (see DoDataExchange) -----------------------------
    // The 50-entry arrays bind their first 12 entries (the visible rows).
    BOOL m_bCheck3200 = 0;
    BOOL m_bCheck3201 = 0;
    CString m_strText1038;
    CString m_strText1039;
    CString m_strText1041;
    CString m_strText1046;
    CString m_strText1049;
    CString m_strText1050;
    CString m_strText1051;
    CString m_strText1053;
    CString m_strText1054;
    CString m_strText1055;
    CString m_strText1056;
    CString m_strText1057;
    int m_nSel1040 = 0;
    int m_nSel1043 = 0;
    int m_nSel1044 = 0;
    int m_nSel1045 = 0;
    int m_nSel1047 = 0;
    int m_nSel1804 = 0;
    int m_nSel1048 = 0;
    int m_nSel1052 = 0;
    CString m_strText2146;
    CString m_strText3004;
    CString m_strText2073[50];
    CString m_strText2109[50];
    CString m_strText2121[50];
    int m_nSel2163 = 0;
    int m_nSel2085[50] = {};
    int m_nSel2097[50] = {};
    int m_nSel2145 = 0;
    CString m_strText2167[50];
    CString m_strText2179[50];
    CString m_strText2215[50];
    CString m_strText2227[50];
    CString m_strText2251[50];
    CString m_strText2263[50];
    CString m_strText2287[50];
    int m_nSel2324 = 0;
    int m_nSel2191[50] = {};
    CString m_strText2147;
    CString m_strText2148;
    CString m_strText2133[12];
    CString m_strText2440[84]; // entry i + 12 j: row i of column 2440 + 12 j
    CString m_strText2275[12];
    CString m_strText2327;
    CString m_strText2328;
    CString m_strText2329;
    CString m_strText2332;
    CString m_strText2331;
    CString m_strText2330;
    CString m_strText2405;
    CString m_strText2384;
    CString m_strText2383;
    CString m_strText2333[50]; // entry i + 10 j: row i of column 2333 + 10 j
    CString m_strText2385[10];
    CString m_strText2395[10];
    CString m_strText2530[10];
    CString m_strText2426[5];
    CString m_strText2540;
    CString m_strText3333;
    CString m_strText3334;
    int m_nSel3335 = 0;
    int m_nRadio2149 = -1; // 0 "Dose", 1 "Flow Rate", -1 none

    // ---- pump link and timers -------------------------------------------------------
    int m_nDoseMode = -1;       // mode of the last dose-column computation: 0 dose, 1 flow rate, -1 none
    BOOL m_bCommInProgress = 1; // no USB status probe until the first update clears it
    BOOL m_bQuietComm = 0;
    BOOL m_bProbeHold = 0;
    int m_nProbeHoldTicks = 0;
    PumpReplyBlocks m_replyBlocks;
    int m_nUploadGroup = 50; // 50: no uploaded pump
    int m_nUploadAnimal = 50;
    // A timer member is non-zero while its timer runs; the sequence's timers
    // are the runner's.
    UINT m_nBlinkTimer = 0;     // timer 6, 1000 ms
    UINT m_nRefreshTimer = 0;   // timer 9, 60000 ms
    UINT m_nProbeTimer = 0;     // timer 10, 3000 ms
    UINT m_nProbePollTimer = 0; // timer 11, 100 ms
    UINT m_nProbeEndTimer = 0;  // timer 12, 500 ms
    BOOL m_bBlinkOn = 0;
    BOOL m_bProbeRunning = 0;

    // ---- drawing resources ---------------------------------------------------------
    CBrush m_brushClassBackground;
    HBRUSH m_hbrPrevClassBackground = nullptr;
    CBrush m_hbrPagePattern[4];
    CBitmap m_hbmPagePattern[4];
    CRect m_rcGraphPane[4];
    CDC* m_pGraphPaneDC[3] = {};
    CDC m_dcGraph[3];
    CBitmap m_bmGraph[3];
    CBitmap* m_pGraphOldBitmap[3] = {};
    int m_nGraphTimeDivisor = 0;
    int m_nGraphVolumeDivisor = 0;
    BOOL m_bGraphRedraw = 0;
    BOOL m_bPumpGraphShown = 0;
    // The plot rectangle of the last graph drawing and its pixels per time
    // and per volume axis unit.
    CRect m_rcPlot;
    double m_dTimeScale = 0;
    double m_dVolumeScale = 0;
};

template <class F> void CNUVOLEXView::ForEachPageControl(F&& f)
{
    auto each = [&f](auto& row) {
        for (auto& control : row)
            f(control);
    };
    f(m_pButton3200);
    f(m_pButton3201);

    f(m_pEdit1038);
    f(m_pEdit1039);
    f(m_pCombo1040);
    f(m_pEdit1041);
    f(m_pCombo1043);
    f(m_pCombo1044);
    f(m_pCombo1045);
    f(m_pEdit1046);
    f(m_pCombo1047);
    f(m_pCombo1048);
    f(m_pEdit1049);
    f(m_pCombo1804);
    f(m_pEdit1050);
    f(m_pEdit1051);
    f(m_pCombo1052);
    f(m_pEdit1053);
    f(m_pEdit1054);
    f(m_pEdit1055);
    f(m_pEdit1056);
    f(m_pEdit1057);

    f(m_pCombo2145);
    f(m_pEdit2146);
    f(m_pEdit3004);
    f(m_pEdit2147);
    f(m_pEdit2148);
    each(m_pEdit2073);
    each(m_pCombo2085);
    each(m_pCombo2097);
    each(m_pEdit2109);
    each(m_pEdit2121);
    each(m_pStatic2133);
    each(m_pButton3100);
    each(m_pButton3120);
    f(m_pScrollBar3180);

    f(m_pCombo2163);
    each(m_pEdit2167);
    each(m_pEdit2179);
    each(m_pCombo2191);
    each(m_pButton2203);
    each(m_pEdit2215);
    each(m_pEdit2227);
    each(m_pButton2239);
    each(m_pEdit2251);
    each(m_pEdit2263);
    each(m_pStatic2287);
    each(m_pEdit2440);
    each(m_pEdit2452);
    each(m_pEdit2464);
    each(m_pEdit2476);
    each(m_pEdit2488);
    each(m_pEdit2500);
    each(m_pEdit2512);
    each(m_pStatic2275);
    each(m_pButton3140);
    each(m_pButton3160);
    f(m_pScrollBar3181);

    f(m_pCombo2324);
    f(m_pEdit2327);
    f(m_pEdit2328);
    f(m_pEdit2329);
    f(m_pEdit2332);
    f(m_pEdit2331);
    f(m_pEdit2330);
    f(m_pEdit2405);
    f(m_pEdit2384);
    f(m_pEdit2383);
    each(m_pEdit2333);
    each(m_pEdit2343);
    each(m_pEdit2353);
    each(m_pEdit2363);
    each(m_pStatic3300);
    each(m_pEdit2373);
    each(m_pEdit2385);
    each(m_pEdit2395);
    each(m_pEdit2530);
    f(m_pEdit2426);
    f(m_pEdit2427);
    f(m_pEdit2428);
    f(m_pEdit2429);
    f(m_pEdit2430);
    f(m_pEdit2540);
    f(m_pStatic3001);
    f(m_pStatic3002);
    f(m_pStatic3005);
    each(m_pButton3310);
    f(m_pButton3332);
    f(m_pEdit3333);
    f(m_pEdit3334);
    f(m_pCombo3335);

    f(m_pStatic3000);

    f(m_pBackButton);
    f(m_pNextButton);
    f(m_pButton2321);
    f(m_pButton2322);
    f(m_pCancelButton);
    f(m_pButton2421);
    f(m_pButton2422);
    f(m_pButton2434);
    f(m_pButton2423);
    f(m_pButton2424);
    f(m_pButton2425);
    f(m_pButton2431);
    f(m_pButton2149);
    f(m_pButton2150);
    f(m_pButton2541);

    each(m_pLabel2600);
    each(m_pLabel2700);
    each(m_pLabel2800);
}
