// "Concentration Calculator" (template 195): for the animal on the Status
// Manager pages, the drug concentration that keeps the dose of the step
// running now when the animal weighs a new weight. Modeless, kept by the
// main view. The caller puts the page's weight and concentration into
// m_nWeight and m_nConcentration before Create; "Remark" replaces them with
// the dialog's fields and reports 1, "Close" keeps them and reports 2 (as
// WM_DIALOG_RESULT 195 to the view, once the window has closed). Nothing is
// written to a file.
#pragma once

#include <cstdint>
#include <optional>

#include "dialogs/ColouredDialog.h"

class CNUVOLEXView;

class CConcentrationCalcDlg : public CColouredDialog {
public:
    explicit CConcentrationCalcDlg(CNUVOLEXView* view);

    // What "Calculate" gives for a typed weight (grams): the weight brought
    // into the study's estimated range (the maximum applied first), and the
    // concentration in 0.1 ug/ml that gives `dose` (0.01 ug/kg/hr) at `flow`
    // (0.1 ul/hr) for that weight; no concentration when there is nothing
    // to recommend (a dose, a flow rate or a weight of 0: a pause has none).
    struct Recommendation {
        std::uint32_t weight;
        std::optional<std::uint32_t> concentration;
    };
    static Recommendation Recommend(std::uint32_t weight, std::uint32_t minWeight, std::uint32_t maxWeight,
                                    std::uint32_t dose, std::uint32_t flow);

    CNUVOLEXView* m_pView;
    // Weight in grams and concentration in 0.1 ug/ml: the caller's values,
    // replaced by "Remark".
    int m_nWeight = 0;
    int m_nConcentration = 0;
    // The step running now (0..9) and its program number.
    int m_nStep = 0;
    int m_nProgram = 0;

    // The texts of the labels and edits, and the unit combo's index.
    CString m_strAnimalId;
    CString m_strInitialWeight;
    CString m_strInitialConcentration;
    CString m_strProgramNumber;
    CString m_strStepNumber;
    CString m_strDose;
    CString m_strFlowRate;
    CString m_strWeight;
    CString m_strNewConcentration;
    int m_nUnitSel = 0;
    // 11-point Arial for the heading and the question line.
    CFont m_fontTitle;

    BOOL PreTranslateMessage(MSG* msg) override;
    const MessageMapBase* GetMessageMap() const override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnCalculate();
    void OnRemark();
    void OnDestroy();

private:
    // Closes the window, then tells the view how it ended.
    void ReportResult(int result);
};
