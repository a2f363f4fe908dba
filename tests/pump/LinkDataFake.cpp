// TEMPORARY: stands in for the data files until the record and the document
// class are available; replaced by writing the files.
#include "LinkData.h"
#include "PumpLinkFixture.h"

namespace {
int g_comPort = 2;
uint32_t g_readAddress = 0;
} // namespace

int linkdata::StoredComPort()
{
    return g_comPort;
}
uint32_t linkdata::WorkingReadAddress()
{
    return g_readAddress;
}

void StoreLinkSettings(int comPort, uint32_t readAddress)
{
    g_comPort = comPort;
    g_readAddress = readAddress;
}
