// "Pump Recognition": ties a pump to the current animal. "Detect" reads the
// pump's ID, state and stored calibration factor; "Enter" stores ID and
// factor with the animal and, when the factor is new (it came from a
// calibration), writes both into the pump; a pump that ran before can be
// prepared for re-use; "Calibration" hands over to the calibration dialogs.
//
// Modeless: the view keeps the object and creates its window each time. It
// runs its pump sequences itself, on its own copy of the link state, with
// the same timers as the view's sequences: the reply poll (timer 1), the
// response time-out (28 s for the whole sequence) and the retry of a send
// the USB status probe held off (timer 13). It reports (142, 1) after
// "Enter", (142, 2) after Cancel and (142, 4) for "Calibration".
#pragma once

#include <array>
#include <memory>

#include "modes/InfusionModeDialog.h"
#include "operations/PumpSequenceRunner.h"
#include "operations/TransferProgressDlg.h"
#include "platform/gui/Gdi.h"
#include "pump/PumpComm.h"

class CNUVOLEXView;

class CPumpRecognitionDlg : public CInfusionModeDialog, public CPumpDialogRunner {
public:
    explicit CPumpRecognitionDlg(CNUVOLEXView* view);

    static constexpr UINT kTemplateId = 142;
    static constexpr UINT kPumpIdEdit = 1073;
    static constexpr UINT kCalFactorEdit = 1074;
    static constexpr UINT kDetectButton = 3;
    static constexpr UINT kCalibrationButton = 4;

    // What the fields show when the dialog comes back from a calibration.
    CString m_strPresetPumpId;
    CString m_strPresetCalFactor;
    // 1: the factor shown is the one in the pump; 0: it came from a calibration.
    BOOL m_bFactorInPump = 0;
    // The Pump ID (1073) and calibration factor (1074) texts.
    CString m_strPumpIdText;
    CString m_strCalFactorText;
    // The dialog's own transfer progress window; it tells nobody when closed.
    std::unique_ptr<CTransferProgressDlg> m_pProgress;
    CFont m_fontTitle;
    // A re-use pump's new ID is stored and its re-use sequence is due.
    BOOL m_bReusePending = 0;

    // The replies kept from a sequence (E2 12 bytes, the others 10).
    std::array<uint8_t, kLinkBufferSize> m_e2{};
    std::array<uint8_t, kLinkBufferSize> m_e5{};
    std::array<uint8_t, kLinkBufferSize> m_e6{};
    std::array<uint8_t, kLinkBufferSize> m_e4{};

    // Shows the preset texts in the fields.
    void RefreshFields();

    const MessageMapBase* GetMessageMap() const override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDetect();
    void OnCalibration();
    void OnKillfocusPumpId();
    void OnKillfocusCalFactor();
    void OnTimer(UINT_PTR id);

private:
    enum class Sequence { kDetect, kEnter, kReuse };

    void StartSequence(Sequence sequence);
    void StartReuse();
    void SequenceStarted(CPumpComm& link, int retryState) override;
    void CommandEnded(CPumpComm& link) override;
    void ResponseTimeoutTick(CPumpComm& link) override;
    void RetryFailed(CPumpComm& link, int sent) override;
    void EnableButtons(BOOL enable);
    void OpenProgressWindow(int mode);
    void CloseProgressWindow();
    void CheckPumpState();
    void FinishEnter();
    // Another animal of the study holds this pump.
    bool IsHeldByOtherAnimal(uint32_t id) const;

    BOOL m_bInCheck = 0;
};
