// What the pump link needs of its owner (the main view, also when a pump
// dialog runs the sequence): the ports it may open, the two flags that keep a pump sequence and
// the USB status probe apart, and the user-facing reports.
#pragma once

#include "platform/core/Messages.h"
#include "platform/core/SerialPort.h"

class IPumpLinkOwner {
public:
    // Modes of the Communication Error dialog: the three cases it explains.
    enum CommErrorMode : int {
        kNoUsablePort = 0,       // case 1: no effective communication port
        kDeviceNotConnected = 1, // case 2: the USB communication device is not connected
        kPumpNotSeated = 2,      // case 3: the pump is not properly seated
    };

    virtual ~IPumpLinkOwner() = default;

    // The link is claimed by a pump sequence (the view's m_bCommInProgress).
    virtual void SetCommInProgress(int inProgress) = 0;
    // The USB status probe is using the port (the view's m_bQuietComm):
    // nothing may be shown and no sequence step may start.
    virtual int IsQuietComm() const = 0;

    // The opener through which the link opens its port: the serial ports of
    // this computer unless the owner has others.
    virtual serial::PortOpener& Ports() { return serial::SystemPorts(); }

    // Shows string-table message `stringId` with an OK button.
    virtual void ShowMessage(unsigned stringId) { AfxMessageBox(stringId, MB_OK); }
    // Runs the Communication Error dialog modally in `mode`.
    virtual void ShowCommError(int mode) = 0;
};
