// A pump link owner on screen: the link's Communication Error reports run
// the "Communication Error" dialog modally in the case asked for.
#pragma once

#include "pump/PumpLinkOwner.h"

class CGuiPumpLinkOwner : public IPumpLinkOwner {
public:
    void ShowCommError(int mode) override;
};
