// "Post Recovery Mode": the post-recovery ("RCV") phase of one animal whose
// group uses it: an RCV infusion from the RCV start at the RCV flow rate,
// and the flushing of the catheter's dead volume at its own rate before the
// start of administration. From these it derives the total dead volume, the
// scheduled exchange window, the RCV duration and the refill time. The
// first dialog of that animal's set-up chain; modeless, it reports 1 after
// "Next >>", 2 after "Cancel". Only "Next >>" stores anything.
#pragma once

#include <cstdint>

#include "platform/gui/Gdi.h"
#include "modes/InfusionModeDialog.h"

class CSystemData;

class CPostRecoveryDlg : public CInfusionModeDialog {
public:
    explicit CPostRecoveryDlg(CNUVOLEXView* view);

    // The arithmetic of the dialog. Lengths in 0.1 mm, dead volumes in
    // 0.001 ul, rates in 0.1 ul/hr.

    // Dead volume of a catheter of inside diameter d and length L, in ul:
    // 3.14 x (d / 2)^2 x L with d and L in millimetres.
    static double CatheterDeadVolume(std::uint32_t diameter, std::uint32_t length);
    // The pump's own dead volume, that of the remaining tube (0.2374625 ul
    // a millimetre, truncated to 0.001 ul) and the catheter's.
    static std::uint32_t TotalDeadVolume(std::uint32_t fundamental, std::uint32_t tubeLength, std::uint32_t catheter);
    // A typed rate forced into 1.0..30.0 ul/hr, then to at most the pump's
    // maximum `maxRate` (whole ul/hr) and at least its minimum `minRate`.
    static std::uint32_t ClampRate(const CString& text, std::uint32_t maxRate, std::uint32_t minRate);
    // A typed number with `decimals` decimals; above `bound` (a number too
    // large to read included) it is cut to the bound and `cut` is set.
    static std::uint32_t BoundedValue(const CString& text, int decimals, std::uint32_t bound, bool& cut);

    CString m_strRcvStart;
    CString m_strRcvRate;
    CString m_strDiameter;
    CString m_strLength;
    CString m_strActualDeadVolume;
    CString m_strFlushRate;
    CString m_strAdminStart;
    CString m_strRemainTube;
    CString m_strRcvDuration;
    CString m_strAnimalId;
    CString m_strRefillTime;
    CString m_strFundDeadVolume;
    CString m_strTotalDeadVolume;
    CString m_strExchangeFrom;
    CString m_strExchangeTo;
    // 0 "Measurement value", 1 "Calculated value".
    int m_nReference = 0;
    CFont m_fontTitle;
    // Set while a check shows its message and moves the focus back, so that
    // those focus changes start no second check.
    BOOL m_bInCheck = FALSE;

    const MessageMapBase* GetMessageMap() const override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnKillfocusRcvStart();
    void OnKillfocusRcvRate();
    void OnKillfocusDiameter();
    void OnKillfocusLength();
    void OnKillfocusActualDeadVolume();
    void OnKillfocusRemainTube();
    void OnKillfocusFlushRate();
    void OnKillfocusAdminStart();
    void OnMeasuredValue();
    void OnCalculatedValue();

    // The derived fields, each from the controls as they stand.
    void UpdateDeadVolumes();
    void UpdateExchangeWindow();
    void UpdateRefillTime();

private:
    struct Bounded;
    static const Bounded kBoundedFields[4];

    // The message, then the focus back on `field`, with the checks held off meanwhile.
    void Refuse(UINT message, UINT field);
    // A date field that must lie ahead: refused otherwise; true when it does.
    bool CheckFutureDate(UINT field, const CString& text);
    // The message about an RCV duration of nothing, unless a check is under way.
    void CheckRcvDuration();
    void OnKillfocusBounded(const Bounded& field);
    // Reads a bounded field, cuts it to its bound (with the message and the
    // focus back) or writes it back in its format; true when within the bound.
    bool CheckBounded(const Bounded& field);
    void OnKillfocusRate(UINT id);
    void EnableCatheterFields(bool calculated);
    // ClampRate with the pump's limits of the loaded data set.
    static std::uint32_t PumpRate(const CString& text, const CSystemData& data);
};
