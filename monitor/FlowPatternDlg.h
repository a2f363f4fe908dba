// The flow-pattern pop-up: a small window, centred on the screen, that
// charts one program of the current animal's schedule (one bar per step,
// its width the duration, its height the flow rate). A click closes it and
// tells the owning view (WM_DIALOG_RESULT 194, 1), which destroys it.
#pragma once

#include "platform/gui/Dialog.h"
#include "platform/gui/Gdi.h"

class CNUVOLEXView;

class CFlowPatternDlg : public CDialog {
public:
    explicit CFlowPatternDlg(CNUVOLEXView* view);
    ~CFlowPatternDlg() override;

    BOOL OnInitDialog() override;
    const MessageMapBase* GetMessageMap() const override;

    // The tick unit of the time axis over `maximum`, and of the rate axis.
    static int TimeTickUnit(int maximum);
    static int RateTickUnit(int maximum);

    CNUVOLEXView* m_pOwnerView;
    int m_nProgram = 0; // from 0; set before the window is created
    CDC* m_pDC = nullptr;
    CRect m_rcClient;
    CRect m_rcPlot;
    LOGFONT m_logFont;
    CString m_strTitle;
    CString m_strRateTitle;
    CSize m_sizeTitle;
    CSize m_sizeRateTitle;
    double m_dTimeStep = 0;
    double m_dRateStep = 0;
    int m_nTimeUnit = 1;
    int m_nRateUnit = 1;
    int m_nTimeMax = 0;
    int m_nRateMax = 0;
    int m_nStepCount = 0;
    int m_nTimes = 0;
    unsigned m_nDuration[10] = {};
    unsigned m_nRate[10] = {};

    // The chart's drawing steps (OnInitDialog runs them in this order).
    void LoadProgramSteps();
    void SetTitleFont(const char* text);
    void DrawTimeTitle(const char* text);
    void DrawRateTitle(const char* text);
    CRect DrawPlotFrame();
    void DrawTimeAxis(int maximum, int tenths);
    void DrawRateAxis(int maximum);
    void DrawFlowBars();
    void DrawProgramCaption(const char* text);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    int OnCreate(CREATESTRUCT* cs);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnLButtonUp(UINT flags, CPoint point);
    void PostNcDestroy() override;

private:
    // Moves the window to the middle of the screen at its fixed size, on top
    // (the template's visible style shows it once it is initialised).
    void PlaceOnScreen();
    // The chart is drawn once into this bitmap and every paint shows it.
    CDC m_dcChart;
    CBitmap m_bmChart;
    CBitmap* m_pOldChartBitmap = nullptr;
    CBrush m_brushBackground;
};
