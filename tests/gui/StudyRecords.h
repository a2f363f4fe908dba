// The records GUI tests store as their data files: a default record as the
// program writes it, small studies of named groups and animals, and the
// schedules of the current animal that the page tests share.
#pragma once

#include <functional>
#include <memory>

#include "data/NuvolexDoc.h"
#include "data/SystemData.h"

namespace studyrecords {

using Edit = std::function<void(CSystemData&)>;

// A default record whose registration reads as the program writes it, the
// USB set-up not done yet.
inline std::unique_ptr<CSystemData> NewRecord()
{
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    d->m_registration.m_strFileVersion = "File Version 0.35A";
    d->m_registration.m_strSetupStatus = "USBSetupNG";
    return d;
}

// A new record with the header of study "Study" ("S-1", "Compound", 1.0
// mg/ml, animals of 200 to 300 g) of `groups` groups of `animals` animals.
inline std::unique_ptr<CSystemData> NewStudy(int groups, int animals)
{
    auto d = NewRecord();
    CProtocolHeader& h = d->m_header;
    h.m_strStudyName = "Study";
    h.m_strStudyNumber = "S-1";
    h.m_strCompound = "Compound";
    h.m_nGroupCount = groups;
    h.m_nAnimalsPerGroup = animals;
    h.m_nTotalAnimals = groups * animals;
    h.m_nConcentration = 10000;
    h.m_nMaxAnimalWeight = 300;
    h.m_nMinAnimalWeight = 200;
    return d;
}

// Names the header's groups "G1"... with the dose `groupDose` (0.01
// ug/kg/hr) and their animals "A<g>-<a>" of 250 g.
inline void NamedGroups(CSystemData& d, int groupDose)
{
    for (int g = 0; g < d.m_header.m_nGroupCount; ++g) {
        d.m_groups[g].m_strGroupId.Format("G%d", g + 1);
        d.m_groups[g].m_nGroupDose = groupDose;
        for (int a = 0; a < d.m_header.m_nAnimalsPerGroup; ++a) {
            CAnimalRecord& animal = d.m_animals[CSystemData::AnimalIndex(g, a)];
            animal.m_strAnimalId.Format("A%d-%d", g + 1, a + 1);
            animal.m_nWeight[0] = 250;
        }
    }
}

// Calls `f(animal, pump)` for every animal of the study's groups.
template <class F> void ForEachAnimal(CSystemData& d, F f)
{
    for (int g = 0; g < d.m_header.m_nGroupCount; ++g) {
        for (int a = 0; a < d.m_header.m_nAnimalsPerGroup; ++a) {
            const int k = CSystemData::AnimalIndex(g, a);
            f(d.m_animals[k], d.m_pumpSettings[k]);
        }
    }
}

// Study "Study" at 1.0 mg/ml of `groups` groups ("G1"...) of `animals`
// animals ("A<g>-<a>", 250 g), each set up (state 3) to run a constant 10.0
// ul/hr (dose 4.00) for 50 hours from `start` with 200 ul loaded.
inline void ConstantStudy(CSystemData& d, int groups, int animals, PackedDateTime start)
{
    CProtocolHeader& h = d.m_header;
    h.m_strStudyName = "Study";
    h.m_nGroupCount = groups;
    h.m_nAnimalsPerGroup = animals;
    h.m_nTotalAnimals = groups * animals;
    h.m_nConcentration = 10000;
    for (int g = 0; g < groups; ++g) {
        d.m_groups[g].m_strGroupId.Format("G%d", g + 1);
        for (int a = 0; a < animals; ++a) {
            const int k = CSystemData::AnimalIndex(g, a);
            CAnimalRecord& animal = d.m_animals[k];
            animal.m_strAnimalId.Format("A%d-%d", g + 1, a + 1);
            animal.m_nWeight[0] = 250;
            animal.m_nSetupState = 3;
            animal.m_nDose = 400;
            animal.m_nInitialVolumeSetting = 200;
            CPumpSettingRecord& pump = d.m_pumpSettings[k];
            pump.m_nConstFlowRate = 100;
            pump.m_nConstDuration = 500;
            pump.m_nStartDateTime = start;
            pump.m_nInitialVolume = 200;
        }
    }
}

// Group 0 a post-recovery group: animal 0 runs 2.5 ul/hr from `rcvStart`
// with a dead volume to flush, its exchange from 13/05/07 20:00 and its
// refill at 13/05/07 18:30 with 120 ul of buffer.
inline void PostRecovery(CSystemData& d, const char* rcvStart)
{
    d.m_groups[0].m_nInfusionMode = 1;
    CAnimalRecord& animal = d.m_animals[0];
    CPumpSettingRecord& pump = d.m_pumpSettings[0];
    pump.m_nRcvStartDateTime = CSystemData::ParseDateTime(rcvStart);
    pump.m_nRcvFlowRate = 25;
    pump.m_nDeadVolume = 30000;
    pump.m_nDeadVolumeFlowRate = 100;
    animal.m_nExchangeFromDateTime = CSystemData::ParseDateTime("13/05/07 20:00");
    animal.m_nRefillDateTime = CSystemData::ParseDateTime("13/05/07 18:30");
    animal.m_nRefillBufferVolume = 120;
}

// Animal 0 of a variable group 0: five steps of 10 hours at 1.0 .. 5.0
// ul/hr; steps 2 to 4 form a program run `runs` times.
inline void RepeatedProgram(CSystemData& d, int runs)
{
    d.m_groups[0].m_nFlowRateMode = 1;
    CPumpSettingRecord& pump = d.m_pumpSettings[0];
    pump.m_nVariableFlow = 1;
    pump.m_nRepeatEnabled = 1;
    const int codes[5] = {1, runs, 0, 255, 1};
    for (int s = 0; s < 5; ++s) {
        pump.m_nStepActive[s] = 1;
        pump.m_nStepDuration[s] = 100;
        pump.m_nStepFlowRate[s] = 10 * (s + 1);
        pump.m_nStepRepeatCode[s] = codes[s];
        d.m_animals[0].m_nStepDose[s] = 100 * (s + 1);
    }
    pump.m_nTotalDuration = 100 * (1 + runs * 3 + 1);
}

// A registration with operator "Ann" and one entry in each pick list, and a
// header that takes them ("Lab", "Rat", "SD", "i.v."): the Header page's
// check passes once the header has a study date.
inline void CheckedHeader(CSystemData& d)
{
    CUserRegistration& r = d.m_registration;
    r.m_strOperatorName[0] = "Ann";
    r.m_nSectionNameCount = r.m_nAnimalSpeciesCount = r.m_nAnimalStrainCount = r.m_nAdministrationRouteCount = 1;
    r.m_strSectionName[0] = "Lab";
    r.m_strAnimalSpecies[0] = "Rat";
    r.m_strAnimalStrain[0] = "SD";
    r.m_strAdministrationRoute[0] = "i.v.";
    CProtocolHeader& h = d.m_header;
    h.m_strSectionName = "Lab";
    h.m_strOperator = "Ann";
    h.m_strAnimalSpecies = "Rat";
    h.m_strAnimalStrain = "SD";
    h.m_nAnimalAge = 65365;
    h.m_strAdministrationRoute = "i.v.";
}

// Post Recovery Mode for animal `k` of a group in RCV mode `group`: RCV
// from 26/03/11 12:00 at 10.0 ul/hr with 220 ul of solution;
// administration from 26/03/20 12:00; a catheter of 1.0 x 100.0 mm (78.500
// ul) behind 100.0 mm of tube (23.746 ul), flushed at 15.0 ul/hr in 410
// minutes; the exchange window is 30 minutes wide.
inline void PostRecoveryAnimal(CSystemData& d, int group, int k)
{
    d.m_groups[group].m_nInfusionMode = 1;
    CAnimalRecord& a = d.m_animals[k];
    a.m_nRefillBufferVolume = 200;
    a.m_nRefillExtraVolume = 20;
    a.m_nRemainTubeLength = 1000;
    a.m_nDeadVolumeChoice = 1;
    a.m_nCatheterDiameter = 10;
    a.m_nCatheterLength = 1000;
    CPumpSettingRecord& p = d.m_pumpSettings[k];
    p.m_nRcvStartDateTime = 2002101200;
    p.m_nRcvFlowRate = 100;
    p.m_nDeadVolumeFlowRate = 150;
    p.m_nStartDateTime = 2002191200;
}

// Changes `d` by `edit`, when given, and writes it as the registration and
// the working protocol.
inline void Store(CSystemData& d, const Edit& edit = {})
{
    if (edit) edit(d);
    CNUVOLEXDoc doc;
    doc.SaveRegistrationFile(d);
    doc.SaveProtocolFile(d);
}

} // namespace studyrecords
