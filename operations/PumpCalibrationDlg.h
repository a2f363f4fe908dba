// "Perform Pump Calibration": finds a new calibration factor for the current
// animal's pump. The user picks how many cam rotations the calibration drive
// runs, starts the drive in "Calibration of Pump flux" with "Start",
// measures the volume the pump delivered, types it as "Actual Volume" and
// accepts the new factor = actual volume x 1000 / calculated volume.
// "Pump ON" / "Pump OFF" runs or stops the pump's calibration drive directly.
//
// Modeless: the view keeps the object and creates its window each time. It
// reports (141, 1) after "Accept", (141, 2) after Cancel and (141, 3) after
// "Start". The factor itself is stored by Pump Recognition's "Enter".
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "modes/InfusionModeDialog.h"
#include "operations/PumpSequenceRunner.h"
#include "platform/gui/Gdi.h"
#include "pump/PumpComm.h"

class CNUVOLEXView;

class CPumpCalibrationDlg : public CInfusionModeDialog, public CPumpDialogRunner {
public:
    explicit CPumpCalibrationDlg(CNUVOLEXView* view);

    static constexpr UINT kTemplateId = 141;
    static constexpr UINT kPumpButton = 4;
    static constexpr UINT kStartButton = 3;
    static constexpr UINT kRotationCombo = 1925;
    static constexpr UINT kActualVolumeEdit = 1080;
    static constexpr int kMaxCalFactor = 1500;

    // The calibration drive's length in seconds: time base x 2 x rotations /
    // ((speed code + 1) x 100), rounded up.
    static uint64_t DurationSeconds(int64_t timeBase, uint32_t rotations, int64_t speedCode);
    // The volume the rotations deliver, in thousandths of a microlitre.
    static uint64_t CalculatedVolume(uint32_t rotations, int64_t volumePerRotation);
    // actual x 1000 / calculated, in 64 bits; none when nothing was calculated.
    static std::optional<uint64_t> NewFactor(uint64_t actualVolume, uint64_t calculatedVolume);
    // Whether a calibration drive may run in the pump whose E2 and E5
    // replies are given: 0 when it is the pump of `pumpId` and in a usable
    // state, else the message that refuses it.
    static unsigned DriveRefusal(const CString& pumpId, const std::array<uint8_t, kLinkBufferSize>& e2,
                                 const std::array<uint8_t, kLinkBufferSize>& e5);

    // The volume measured by the flux calibration (0.001 ul), 0 when there is none.
    int m_nActualVolume = 0;
    // The factor found by the calibration (0 after Cancel).
    int m_nNewCalFactor = 0;
    CString m_strPresetPumpId;
    int m_nRotationIndex = 0;
    CString m_strCurrentFactorText; // 1079
    CString m_strActualVolumeText;  // 1080
    CString m_strCalculatedText;    // 1078
    CString m_strNewFactorText;     // 1081
    CString m_strDurationText;      // 1077
    CString m_strAnimalId;          // 1075
    CString m_strPumpIdText;        // 1076
    CFont m_fontTitle;
    CFont m_fontHeading;
    BOOL m_bPumpOn = 0;

    std::array<uint8_t, kLinkBufferSize> m_e2{};
    std::array<uint8_t, kLinkBufferSize> m_e5{};

    const MessageMapBase* GetMessageMap() const override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnPumpOnOff();
    void OnStart();
    // The chosen rotation of the cam into the current animal's record (both
    // "Accept" and "Start" keep it).
    void StoreRotationCode();
    void OnCamRotationChange();
    void OnActualVolumeKillFocus();
    void OnTimer(UINT_PTR id);

private:
    // T and V of the rotation index shown.
    void ShowDurationAndVolume();
    // The factor of the 1080 text; none (and 61656 shown) when the text
    // does not fit or the factor lies outside (minimum, 1500).
    std::optional<int> ReadNewFactor();
    void SequenceStarted(CPumpComm& link, int retryState) override;
    void CommandEnded(CPumpComm& link) override;
    void ResponseTimeoutTick(CPumpComm& link) override;
    void RetryFailed(CPumpComm& link, int sent) override;
    void EnableButtons(BOOL enable);
    void SetPumpButton(BOOL on);

    BOOL m_bInCheck = 0;
};
