/*
 * Each call takes a scratch record and fills it afresh from the system files, plus the protocol
 * file for the working data, then returns that record or reads one field from it.
 */
#include "pump/LinkData.h"

#include "data/NuvolexDoc.h"
#include "data/SystemData.h"

namespace linkdata {

namespace {

SystemRecord LoadSystemData()
{
    SystemRecord record = scratchrecord::Take();
    CNUVOLEXDoc doc;
    doc.LoadSystemFiles(*record);
    return record;
}

} // namespace

int StoredComPort()
{
    return LoadSystemData()->m_nComPort;
}

SystemRecord LoadWorkingData()
{
    auto record = LoadSystemData();
    CNUVOLEXDoc doc;
    doc.LoadProtocolFile(*record);
    return record;
}

uint32_t WorkingReadAddress()
{
    return static_cast<uint32_t>(LoadWorkingData()->m_working.m_nReadAddress);
}

} // namespace linkdata
