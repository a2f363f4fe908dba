// The operations of the calculation engine: each loads what it reads,
// then hands the data set to the formulas.
#include "pump/InfusionCalc.h"

#include <memory>

#include "pump/CalcMath.h"
#include "pump/InfusionFormulas.h"
#include "pump/LinkData.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"

namespace {

// The data set as the data files hold it now: reset to its defaults, then
// the User Registration File, the Fundamental Parameters File and the
// working protocol. It lives on the heap (the record is several megabytes)
// and is released when the caller's handle goes out of scope.
SystemRecord LoadStoredData()
{
    // Each call loads the files afresh, so two operations in a row each see the files as saved at
    // their own moment.
    return linkdata::LoadWorkingData();
}

void SaveWorkingProtocol(const CSystemData& data)
{
    // A new document object serves each save; the whole data set goes out as the working protocol
    // file.
    CNUVOLEXDoc doc;
    doc.SaveProtocolFile(data);
}

} // namespace

int CInfusionCalc::SelectDriveCode(std::uint32_t rate)
{
    // The loaded data set is a temporary that lives to the end of the full expression, so the
    // reference the formula receives stays valid for the whole call.
    return infusion::SelectDriveCode(*LoadStoredData(), rate);
}

int CInfusionCalc::MaxDriveCode()
{
    return infusion::MaxDriveCode(*LoadStoredData());
}

int CInfusionCalc::DriveCodeCorrection(std::uint32_t rate)
{
    return infusion::DriveCodeCorrection(*LoadStoredData(), rate);
}

int CInfusionCalc::RateCorrection(std::uint32_t rate)
{
    return infusion::RateCorrection(*LoadStoredData(), rate);
}

int CInfusionCalc::MaxFlowRate()
{
    // Loads once and hands the set to the overload that takes a data set.
    return MaxFlowRate(*LoadStoredData());
}

int CInfusionCalc::MaxFlowRate(const CSystemData& data)
{
    return infusion::MaxFlowRate(data);
}

// Loads nothing, so unsaved changes in the caller's data set count.
double CInfusionCalc::RemainingCapacity(const CSystemData& data)
{
    return infusion::RemainingCapacity(data);
}

int CInfusionCalc::MaxStepDuration(std::uint32_t rate)
{
    return infusion::MaxStepDuration(*LoadStoredData(), rate);
}

int CInfusionCalc::ProtocolConsumption()
{
    // The real consumption is truncated; TruncToInt holds a value out of range at the int limits
    // and makes NaN 0.
    return infusion::TruncToInt(infusion::ProtocolConsumption(*LoadStoredData()));
}

int CInfusionCalc::MaxDurationForRate(std::uint32_t rate)
{
    return infusion::MaxDurationForRate(*LoadStoredData(), rate);
}

int CInfusionCalc::MaxDurationForStep(std::uint32_t rate, int step)
{
    return infusion::MaxDurationForStep(*LoadStoredData(), rate, step);
}

void CInfusionCalc::LoadAnimalToWorking()
{
    // Kept in a named handle because the same data set is read for the index, changed and then
    // saved.
    auto data = LoadStoredData();
    const int animal = infusion::CurrentAnimalIndex(*data);
    // With no current animal nothing is copied and the file is left as it was.
    if (animal < 0) return;
    // Destination first: the working record receives the animal's settings, then the whole set is
    // saved.
    infusion::CopyPumpSettings(data->m_working, data->m_pumpSettings[animal]);
    SaveWorkingProtocol(*data);
}

void CInfusionCalc::StoreWorkingToAnimal()
{
    auto data = LoadStoredData();
    const int animal = infusion::CurrentAnimalIndex(*data);
    if (animal < 0) return;
    // The reverse copy: the animal's record receives the working record.
    infusion::CopyPumpSettings(data->m_pumpSettings[animal], data->m_working);
    SaveWorkingProtocol(*data);
}

void CInfusionCalc::RecalcWorkingSteps()
{
    // The loaded set is recalculated and saved by the overload, then dropped with the handle.
    RecalcWorkingSteps(*LoadStoredData());
}

void CInfusionCalc::RecalcWorkingSteps(CSystemData& data)
{
    // The three steps on one data set, saved once: the file never holds a
    // half-done state, and its final bytes are those the steps would leave
    // one by one (each step's save read back is the record it saved).
    const int animal = infusion::CurrentAnimalIndex(data);
    // Returns before any change, so neither the caller's data set nor the file is touched.
    if (animal < 0) return;
    // The order matters: the working record is refreshed from the animal first, so the
    // recalculation starts from the stored settings, and only its result is copied back. Storing
    // first would overwrite the animal with a stale working record.
    infusion::CopyPumpSettings(data.m_working, data.m_pumpSettings[animal]);
    infusion::RecalculateWorking(data);
    infusion::CopyPumpSettings(data.m_pumpSettings[animal], data.m_working);
    // A single save after all three steps.
    SaveWorkingProtocol(data);
}

int CInfusionCalc::ProgramNumberOfStep(int step)
{
    // The step is looked up in the current animal's settings of a fresh load.
    return infusion::ProgramNumber(infusion::CurrentPumpSettings(*LoadStoredData()), step);
}

void CInfusionCalc::ProgramNumbersOfSteps(int programs[10])
{
    // Fills the caller's array of 10 entries.
    infusion::ProgramNumbers(infusion::CurrentPumpSettings(*LoadStoredData()), programs);
}

int CInfusionCalc::RepeatMarkOfStep(int step)
{
    return infusion::RepeatMark(infusion::CurrentPumpSettings(*LoadStoredData()), step);
}

void CInfusionCalc::RepeatMarksOfSteps(int marks[10])
{
    infusion::RepeatMarks(infusion::CurrentPumpSettings(*LoadStoredData()), marks);
}

int CInfusionCalc::RepeatCountOfStep(int step)
{
    return infusion::RepeatCount(infusion::CurrentPumpSettings(*LoadStoredData()), step);
}

void CInfusionCalc::RepeatCountsOfSteps(int counts[10])
{
    infusion::RepeatCounts(infusion::CurrentPumpSettings(*LoadStoredData()), counts);
}

int CInfusionCalc::ProgramCountOfRecord(const CSystemData& data, int animal, int step)
{
    // Reads the record of flat index `animal` in the caller's data set; nothing is loaded.
    return infusion::ProgramNumber(infusion::PumpSettingsAt(data, animal), step);
}

int CInfusionCalc::RepeatCountOfRecordStep(const CSystemData& data, int animal, int step)
{
    return infusion::RepeatCount(infusion::PumpSettingsAt(data, animal), step);
}

int CInfusionCalc::ListRepeatBlocks(const CSystemData& data, int firstSteps[5], int lastSteps[5],
                                    int precedingPrograms[5])
{
    // The three arrays come from the caller, and the return value tells how many entries were
    // filled.
    return infusion::ListRepeatBlocks(data, firstSteps, lastSteps, precedingPrograms);
}

unsigned CInfusionCalc::ElapsedSinceStart(const CSystemData& data, int animal, int* started)
{
    return infusion::ElapsedSinceStart(data, animal, started);
}

unsigned CInfusionCalc::InfusedVolumeNow(const CSystemData& data, int animal)
{
    return infusion::InfusedVolumeNow(data, animal);
}

unsigned CInfusionCalc::InfusedVolumeUntil(const CSystemData& data, int animal, unsigned elapsed)
{
    return infusion::InfusedVolumeUntil(data, animal, elapsed);
}

unsigned CInfusionCalc::AccountSteps(const CSystemData& data, int group, int animal, int* minutes)
{
    // The reservoir fill comes from the record's own initial volume; AccountStepsForVolume takes
    // it from the caller instead.
    const unsigned volume = infusion::U(infusion::PumpSettingsAt(data, animal).m_nInitialVolume);
    return infusion::AccountSteps(data, group, animal, minutes, volume);
}

unsigned CInfusionCalc::AccountStepsForVolume(const CSystemData& data, int group, int animal, int* minutes,
                                              unsigned volume)
{
    return infusion::AccountSteps(data, group, animal, minutes, volume);
}

int CInfusionCalc::CurrentStepNow(int* run)
{
    // *run is written by the formula on the freshly loaded set.
    return infusion::CurrentStepNow(*LoadStoredData(), run);
}

CString CInfusionCalc::FormatProtocolEnd(const CSystemData& data, int animal, PackedDateTime start)
{
    return infusion::FormatProtocolEnd(data, animal, start);
}

CString CInfusionCalc::FormatReservoirEndTime(const CSystemData& data, int group, int animal)
{
    // As in AccountSteps, the record's initial volume is the fill.
    const unsigned volume = infusion::U(infusion::PumpSettingsAt(data, animal).m_nInitialVolume);
    return infusion::FormatReservoirEndTime(data, group, animal, volume);
}

CString CInfusionCalc::FormatReservoirEndTimeFor(const CSystemData& data, int group, int animal, unsigned volume)
{
    return infusion::FormatReservoirEndTime(data, group, animal, volume);
}

CString CInfusionCalc::FormatExchangeWindowOpen(const CString& start, const CString& deadVolume,
                                                const CString& flushRate)
{
    // The typed texts go to the formula with a fresh load, and the packed result is formatted
    // short.
    return CSystemData::FormatPackedDateTime(
        infusion::ExchangeWindowOpen(*LoadStoredData(), start, deadVolume, flushRate));
}

CString CInfusionCalc::FormatLatestExchangeFromTexts(const CString& start, const CString& deadVolume,
                                                     const CString& flushRate)
{
    return CSystemData::FormatPackedDateTime(
        infusion::LatestExchangeFromTexts(*LoadStoredData(), start, deadVolume, flushRate));
}

CString CInfusionCalc::FormatLatestExchange(PackedDateTime start)
{
    // One load serves both the index and the computation, so they agree.
    auto data = LoadStoredData();
    return CSystemData::FormatPackedDateTime(
        infusion::LatestExchangeOfRecord(*data, start, infusion::CurrentAnimalIndex(*data)));
}

CString CInfusionCalc::FormatLatestExchangeLong(PackedDateTime start)
{
    auto data = LoadStoredData();
    // The same computation formatted long.
    return CSystemData::FormatPackedDateTimeLong(
        infusion::LatestExchangeOfRecord(*data, start, infusion::CurrentAnimalIndex(*data)));
}

CString CInfusionCalc::FormatLatestExchangeOfRecord(PackedDateTime start, int animal)
{
    // The flat index comes from the caller.
    return CSystemData::FormatPackedDateTime(infusion::LatestExchangeOfRecord(*LoadStoredData(), start, animal));
}

CString CInfusionCalc::FormatDuration(const CString& from, const CString& to)
{
    // Works on the two texts alone; no data set is loaded.
    return infusion::FormatDuration(from, to);
}

int CInfusionCalc::CheckStartTime(const CSystemData& data)
{
    // Works on the caller's data set.
    return infusion::CheckStartTime(data);
}

CString CInfusionCalc::FormatActivationFrom(const CSystemData& data)
{
    // Both activation texts come from the caller's data set.
    return infusion::FormatActivationFrom(data);
}

CString CInfusionCalc::FormatActivationTo(const CSystemData& data)
{
    return infusion::FormatActivationTo(data);
}
