// "Calibration of Pump flux": runs the pump's calibration drive for the
// rotation count chosen in "Perform Pump Calibration", shows its progress
// over the computed calibration time and takes the volume the user then
// measured. The drive starts by itself when the dialog opens; "Pump OFF"
// stops it early and "Retry" runs it again from the start.
//
// Modeless: the view keeps the object and creates its window each time. It
// runs its pump sequences on its own copy of the link state with the
// timers of the other pump dialogs (reply poll 1, the response time-out,
// retry 13) and the progress timer 7. It reports (140, 1) after OK, with
// the measured volume in m_nMeasuredVolume, and (140, 2) after Cancel.
#pragma once

#include <array>
#include <cstdint>

#include "dialogs/ColouredDialog.h"
#include "operations/PumpSequenceRunner.h"
#include "pump/PumpComm.h"

class CNUVOLEXView;
class CProgressCtrl;

class CFluxCalibrationDlg : public CColouredDialog, public CPumpDialogRunner {
public:
    explicit CFluxCalibrationDlg(CNUVOLEXView* view);

    static constexpr UINT kTemplateId = 140;
    static constexpr UINT kProgressBar = 1916;
    static constexpr UINT kMeasuredEdit = 1113;
    static constexpr UINT kDriveButton = 1920;
    static constexpr UINT_PTR kProgressTimerId = 7;

    // The calibration drive's length in seconds for a stored rotation code
    // (rotations = code x 25 + 25).
    static uint64_t CalibrationSeconds(int64_t timeBase, int64_t rotationCode, int64_t speedCode);

    // The measured volume in thousandths of a microlitre, set by OK.
    int m_nMeasuredVolume = 0;
    CString m_strPresetPumpId;
    CProgressCtrl* m_pProgressBar = nullptr;
    CString m_strMeasuredText; // 1113
    BOOL m_bDriveRunning = 0;

    std::array<uint8_t, kLinkBufferSize> m_e2{};
    std::array<uint8_t, kLinkBufferSize> m_e5{};
    // T in seconds, and the half-second ticks of the drive so far.
    uint64_t m_nCalibrationSeconds = 0;
    uint64_t m_nProgressTicks = 0;
    UINT m_nProgressTimer = 0;

    const MessageMapBase* GetMessageMap() const override;
    // Enter moves the focus to the next control; it never presses a button.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnRetry();
    void OnTimer(UINT_PTR id);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnDestroy();

private:
    // Sets up the drive-on (or, while the drive runs, the drive-off) list
    // and sends its first command.
    void StartDrive(bool on);
    void SequenceStarted(CPumpComm& link, int retryState) override;
    void CommandEnded(CPumpComm& link) override;
    void ResponseTimeoutTick(CPumpComm& link) override;
    void RetryFailed(CPumpComm& link, int sent) override;
    void ProgressTick();
    void ResetBar();
    void EnableButtons(BOOL drive, BOOL ok, BOOL cancel);
    void ShowDrive(BOOL running);
};
