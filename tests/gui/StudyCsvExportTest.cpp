// The CSV export of a study: the whole text of a small study, the cases at
// the edges of its blocks, and the write of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/FileIo.h"
#include "tests/gui/driver/GuiDriver.h"
#include "monitor/StudySelectionDlg.h"
#include "monitor/StudyCsvExport.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "resources/MessageIds.h"

namespace {

using Record = std::unique_ptr<CSystemData>;

// Turns a "yy/MM/dd HH:mm" text into the packed time the record stores, so the fixture can set
// times as readable text.
PackedDateTime At(const char* text)
{
    return CSystemData::ParseDateTime(text);
}

class StudyCsvExportTest : public pf::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The export stamps its first line with the current time, so a fixed now lets the expected
        // text hold that stamp exactly.
        clock_seam::SetNowForTest(1367884800 + 9 * 3600); // 2013/05/07 09:00
    }
    void TearDown() override
    {
        // Clears the fixed time before the base teardown, so no later test reads this test's
        // clock.
        clock_seam::SetNowForTest(std::nullopt);
        GuiTest::TearDown();
    }

    // Two groups of two animals. Group 1: variable flow with a repeated
    // program, post-recovery, downloaded, one animal uploaded. Group 2:
    // constant flow, instant, with planned refills and a refill log.
    static Record SmallStudy()
    {
        // Defaults fill every field first, so fields left unset still export a known value, such
        // as group 2's "#######" pump IDs and its 2006/11/01 00:00 end times.
        auto d = std::make_unique<CSystemData>();
        d->ResetToDefaults();
        CUserRegistration& r = d->m_registration;
        r.m_strInstitution = "Inst";
        r.m_strDepartment = "Dept";
        r.m_strDirectorName = "Dr. Who";
        CProtocolHeader& h = d->m_header;
        h.m_strStudyName = "Study A";
        h.m_strStudyNumber = "S-1";
        h.m_strSectionName = "Sec";
        h.m_strStudyDate = "2013/05/07";
        // The expected text has no row for this note, which shows the header note is left out of
        // the export.
        h.m_strHeaderNote = "not exported";
        h.m_strOperator = "Op";
        h.m_strAnimalSpecies = "Rat";
        h.m_strAnimalStrain = "Wistar";
        // Age 8 with unit 1 exports as "Animal Age(Week(s)),8"; unit 2 gives Month(s), as one of
        // the edge cases shows.
        h.m_nAnimalAge = 8;
        h.m_nAnimalAgeUnit = 1;
        h.m_strAdministrationRoute = "s.c.";
        h.m_strExperimentDuration = "3";
        // Unit 0 gives the caption "Experiment duration(Day(s))" and unit 1 gives Week(s).
        h.m_nExperimentDurationUnit = 0;
        h.m_strCompound = "Cmp";
        // With unit 0 this stored 1000 exports as "100.0" ug/ml; with unit 1, 25000 exports as
        // "2.5" mg/ml.
        h.m_nConcentration = 1000;
        h.m_nConcentrationUnit = 0;
        h.m_strBuffer = "Saline";
        // These export as the group count, the per-group count under "Number of Animals", and the
        // total, each as written here.
        h.m_nGroupCount = 2;
        h.m_nAnimalsPerGroup = 2;
        h.m_nTotalAnimals = 4;
        // The comma forces the export to quote this cell.
        h.m_strRemark = "Remark, with comma";

        CGroupRecord& g1 = d->m_groups[0];
        g1.m_strGroupId = "G1";
        // Mode 1 and mode 1 export as "Variable" and "RCV"; group 2's zeros give "Constant" and
        // "Instant".
        g1.m_nFlowRateMode = 1;
        g1.m_nInfusionMode = 1;
        // The inner quotes come out doubled inside a quoted cell.
        g1.m_strGroupRemark = "say \"hi\"";
        g1.m_nGroupState = 7;
        for (int a = 0; a < 2; ++a) {
            CAnimalRecord& an = d->m_animals[a];
            CPumpSettingRecord& p = d->m_pumpSettings[a];
            // The empty second ID still takes its cell, giving the row "Animal ID,R1," with a
            // trailing comma.
            an.m_strAnimalId = a == 0 ? "R1" : "";
            for (int s = 0; s < 10; ++s)
                an.m_nWeight[s] = 250 + 50 * a;
            // Sex 2 exports as "M" and 1 as "F"; group 2 keeps the default and shows "-".
            an.m_nSex = 2 - a;
            an.m_nEndDateTime = At("13/05/10 10:00");
            an.m_nRefillBufferVolume = 30 + a;
            an.m_nRefillDateTime = At("13/05/07 11:00");
            an.m_nExchangeFromDateTime = At("13/05/08 09:00");
            // The expected text shows this ID as 1351234 and the next as 1351235.
            p.m_nPumpId = 1305001234 + a;
            p.m_nCalibrationFactor = 1000 + a;
            p.m_nStartDateTime = At("13/05/08 10:00");
            p.m_nRcvStartDateTime = At("13/05/07 12:00");
            // Rate 15 exports as "1.5" ul/hr. RCV Duration "0(days) 21:00" is the span from this
            // 12:00 start on the 7th to the 09:00 exchange on the 8th.
            p.m_nRcvFlowRate = 15;
            p.m_nDeadVolume = 0;
            // With dead volume 0 the "Exchange To" time exports as 09:58 on the 8th. With 100000
            // at this rate, one edge case expects 23:58 on the 7th.
            p.m_nDeadVolumeFlowRate = 100;
            p.m_nVariableFlow = 1;
            // Animal 1 starts with 200 ul and "Remaining Volume" shows 80 for it. Animal 2, not
            // uploaded, shows the full 200. Set to 100, the remaining volume shows 0 rather than a
            // negative.
            p.m_nInitialVolume = 200;
        }
        // Animal 1: steps 1 and 2 repeated twice, then step 3.
        CPumpSettingRecord& p0 = d->m_pumpSettings[0];
        p0.m_nRepeatEnabled = 1;
        // Code 2 marks the end of program 1, run twice, and 255 continues it. The three steps
        // export as 1(2), 1(2), 2(1) in the "Program No. / Times(n)" rows.
        const int codes[3] = {2, 255, 0};
        for (int s = 0; s < 3; ++s) {
            p0.m_nStepActive[s] = 1;
            // Flow 100, 60, 20 exports as 10.0, 6.0, 2.0 ul/hr. The dose for step 1 is 10 ul/hr ×
            // 100 ug/ml = 1 ug/hr over 0.25 kg, which gives 4.00 ug/kg/hr.
            p0.m_nStepFlowRate[s] = 100 - 40 * s;
            // Duration is held in tenths of an hour, so 240 exports as " 1(day)  00:00".
            p0.m_nStepDuration[s] = 240;
            p0.m_nStepRepeatCode[s] = codes[s];
        }
        // The steps add up to 2 × (24 h + 24 h) + 24 h = 120 h, which is 1200 in tenths.
        p0.m_nTotalDuration = 1200;
        p0.m_nTotalVolume = 81600;
        // Only an uploaded animal fills the Upload Information cells, so animal 2's cells there
        // stay empty.
        d->m_animals[0].m_nUploadState = 2;
        p0.m_nStopReason = 1;
        // Drive time 120 exports as "Total Time(hr),12.0", and stop reason 1 exports as "Time
        // progress".
        p0.m_nDriveTime = 120;
        d->m_animals[0].m_strUploadRemark = "done";
        // Animal 2: one step of 26.5 hours.
        CPumpSettingRecord& p1 = d->m_pumpSettings[1];
        p1.m_nStepActive[0] = 1;
        p1.m_nStepFlowRate[0] = 25;
        // For animal 2, 2.5 ul/hr × 100 ug/ml over 0.3 kg gives a dose of 0.83. Its unused steps 2
        // and 3 show 0.0 with program numbers 2(1) and 3(1).
        p1.m_nStepDuration[0] = 265;
        p1.m_nTotalDuration = 265;
        p1.m_nTotalVolume = 6625;

        CGroupRecord& g2 = d->m_groups[1];
        g2.m_strGroupId = "G2";
        g2.m_nFlowRateMode = 0;
        g2.m_nInfusionMode = 0;
        for (int a = 0; a < 2; ++a) {
            // Maps group 1 and animal a to its slot in the shared animal and pump arrays.
            const int k = CSystemData::AnimalIndex(1, a);
            CAnimalRecord& an = d->m_animals[k];
            CPumpSettingRecord& p = d->m_pumpSettings[k];
            an.m_strAnimalId = a == 0 ? "M,1" : "M2";
            an.m_nWeight[0] = 300;
            // These settings fill the first "Refill Volume(ul)" row of Next Refill as 100,80.
            an.m_nInitialVolumeSetting = 100 - 20 * a;
            // 125 exports as 12.5 ul/hr and 480 as 2 days. The dose is 1.25 ug/hr / 0.3 kg = 4.17.
            p.m_nConstFlowRate = 125;
            p.m_nConstDuration = 480;
            p.m_nConstVolume = 60000;
            // A zero start exports as an empty Start Time cell, and that animal's Next Refill
            // times stay empty too.
            p.m_nStartDateTime = a == 0 ? At("13/05/07 10:00") : 0;
        }
        const int m1 = CSystemData::AnimalIndex(1, 0), m2 = CSystemData::AnimalIndex(1, 1);
        // Planned refill i appears in pair i+2 of the Next Refill rows, after the initial volume.
        // M,1's 50 follows its first refill at 18:00 (100 ul / 12.5 ul/hr = 8 h after 10:00) and
        // gets 22:00, since 50 / 12.5 = 4 h.
        d->m_animals[m1].m_nPlannedRefill[2] = 50;
        d->m_animals[m2].m_nPlannedRefill[0] = 40;
        // The Refill log has one row set per entry up to the largest count, so M,1's cells are
        // empty in the second set.
        d->m_animals[m1].m_nRefillCount = 1;
        d->m_animals[m2].m_nRefillCount = 2;
        for (int k = 0; k < 2; ++k) {
            d->m_animals[m1 + k].m_nRefillLogDateTime[0] = At("13/05/07 12:00");
            d->m_animals[m1 + k].m_nRefillLogVolume[0] = 10 + k;
            d->m_animals[m1 + k].m_strRefillLogRemark[0] = k == 0 ? "first" : "";
        }
        // The expected text shows this raw packed value as 2006/11/01 00:00.
        d->m_animals[m2].m_nRefillLogDateTime[1] = 10000000;
        d->m_animals[m2].m_nRefillLogVolume[1] = 12;
        d->m_animals[m2].m_strRefillLogRemark[1] = "b";
        return d;
    }

    // A temporary folder for the golden test's parameter file and the CSV write test.
    testsupport::TempDataFolder folder;
};

TEST_F(StudyCsvExportTest, WritesTheWholeStudyLineByLine)
{
    // clang-format off
    const std::string expected =
        "Nuvolex Infusion Protocol Setup,,,,2013/05/07 09:00\r\n"
        "File Version 0.52A\r\n"
        "\r\n"
        "Institution Name,Inst\r\n"
        "Department Name,Dept\r\n"
        "Study Name,Study A\r\n"
        "Study Number (ID),S-1\r\n"
        "Section Name,Sec\r\n"
        "Study Date,2013/05/07\r\n"
        "Study Manager,Dr. Who\r\n"
        "Operator,Op\r\n"
        "Animal Species,Rat\r\n"
        "Animal Strain,Wistar\r\n"
        "Animal Age(Week(s)),8\r\n"
        "Administration Route,s.c.\r\n"
        "Experiment duration(Day(s)),3\r\n"
        "Compound Name or ID,Cmp\r\n"
        "Concentration(ug/ml),100.0\r\n"
        "Buffer to use,Saline\r\n"
        "Number of Groups,2\r\n"
        "Number of Animals,2\r\n"
        "Total Number of Animals,4\r\n"
        "Remark,\"Remark, with comma\"\r\n"
        "\r\n"
        "\r\n"
        "Group Number / ID,G1\r\n"
        "Flow Rate Mode,Variable\r\n"
        "Infusion Mode,RCV\r\n"
        "Remark(G),\"say \"\"hi\"\"\"\r\n"
        "Animal ID,R1,\r\n"
        "Weight(g),250,300\r\n"
        "Sex,M,F\r\n"
        "Pump ID,1351234,1351235\r\n"
        "Cal. Factor,1000,1001\r\n"
        "Start Time,2013/05/08 10:00,2013/05/08 10:00\r\n"
        "End Time,2013/05/10 10:00,2013/05/10 10:00\r\n"
        "Administration\r\n"
        "Program No. / Times(n),1(2),1(1)\r\n"
        "Step 1:Flow Rate(ul/hr),10.0,2.5\r\n"
        "      :Duration, 1(day)  00:00, 1(day)  02:30\r\n"
        "      :Doses(ug/kg/hr),4.00,0.83\r\n"
        "Program No. / Times(n),1(2),2(1)\r\n"
        "Step 2:Flow Rate(ul/hr),6.0,0.0\r\n"
        "      :Duration, 1(day)  00:00, 0(day)  00:00\r\n"
        "      :Doses(ug/kg/hr),2.40,0.00\r\n"
        "Program No. / Times(n),2(1),3(1)\r\n"
        "Step 3:Flow Rate(ul/hr),2.0,0.0\r\n"
        "      :Duration, 1(day)  00:00, 0(day)  00:00\r\n"
        "      :Doses(ug/kg/hr),0.80,0.00\r\n"
        "Upload Information\r\n"
        "Reason of Stop,Time progress,\r\n"
        "Total Time(hr),12.0,\r\n"
        "Remark,done,\r\n"
        "\r\n"
        "Post Recovery\r\n"
        "RCV Start Date/Time,2013/05/07 12:00,2013/05/07 12:00\r\n"
        "RCV Duration,0(days) 21:00,0(days) 21:00\r\n"
        "RCV Rate(ul/hr),1.5,1.5\r\n"
        "Refill Buffer Volume(ul),30,31\r\n"
        "Refill Date/Time,2013/05/07 11:00,2013/05/07 11:00\r\n"
        "Exchange Data / Time (From),2013/05/08 09:00,2013/05/08 09:00\r\n"
        "Exchange Data / Time (To),2013/05/08 09:58,2013/05/08 09:58\r\n"
        "\r\n"
        "\r\n"
        "Scheduled Refill\r\n"
        "Remaining Volume(ul),80,200\r\n"
        "Refill Date/Time,2013/05/09 05:48,\r\n"
        "\r\n"
        "\r\n"
        "Group Number / ID,G2\r\n"
        "Flow Rate Mode,Constant\r\n"
        "Infusion Mode,Instant\r\n"
        "Remark(G),\r\n"
        "Animal ID,\"M,1\",M2\r\n"
        "Weight(g),300,300\r\n"
        "Sex,-,-\r\n"
        "Pump ID,#######,#######\r\n"
        "Cal. Factor,1000,1000\r\n"
        "Start Time,2013/05/07 10:00,\r\n"
        "End Time,2006/11/01 00:00,2006/11/01 00:00\r\n"
        "Administration\r\n"
        "Flow Rate(ul/hr),12.5,12.5\r\n"
        "Duration, 2(day)  00:00, 2(day)  00:00\r\n"
        "Doses(ug/kg/hr),4.17,4.17\r\n"
        "\r\n"
        "Next Refill\r\n"
        "Refill Volume(ul),100,80\r\n"
        "Refill Date/Time,2013/05/07 18:00,\r\n"
        "Refill Volume(ul),,40\r\n"
        "Refill Date/Time,,\r\n"
        "Refill Volume(ul),,\r\n"
        "Refill Date/Time,,\r\n"
        "Refill Volume(ul),50,\r\n"
        "Refill Date/Time,2013/05/07 22:00,\r\n"
        "\r\n"
        "Refill\r\n"
        "Refill Date/Time,2013/05/07 12:00,2013/05/07 12:00\r\n"
        "Refill Volume(ul),10,11\r\n"
        "Refill Remark,first,\r\n"
        "Refill Date/Time,,2006/11/01 00:00\r\n"
        "Refill Volume(ul),,12\r\n"
        "Refill Remark,,b\r\n";
    // clang-format on
    EXPECT_EQ(StudyCsvText(*SmallStudy()), expected);
}

// Each case changes the small study and names lines that must follow one
// another in the export.
TEST_F(StudyCsvExportTest, EdgesOfTheBlocks)
{
    // A case holds a label for failure output, an edit to a fresh small study, and a run of whole
    // lines that must appear together.
    struct Case {
        const char* what;
        std::function<void(CSystemData&)> edit;
        std::string lines;
    };
    const Case cases[] = {
        {"a variable group without a step in use has no administration rows",
         [](CSystemData& d) {
             // With every step cleared on both animals, "Administration" is directly followed by
             // "Upload Information".
             for (int a = 0; a < 2; ++a)
                 for (int& inUse : d.m_pumpSettings[a].m_nStepActive)
                     inUse = 0;
         },
         "End Time,2013/05/10 10:00,2013/05/10 10:00\r\nAdministration\r\nUpload Information\r\n"},
        {"an age not given keeps its unit and shows a dash",
         [](CSystemData& d) {
             // The test expects this stored age to export as "-" while the unit still names
             // Month(s).
             d.m_header.m_nAnimalAge = 65365;
             d.m_header.m_nAnimalAgeUnit = 2;
         },
         "Animal Strain,Wistar\r\nAnimal Age(Month(s)),-\r\n"},
        {"units follow the captions directly",
         [](CSystemData& d) {
             d.m_header.m_nExperimentDurationUnit = 1;
             d.m_header.m_nConcentration = 25000;
             d.m_header.m_nConcentrationUnit = 1;
         },
         "Experiment duration(Week(s)),3\r\nCompound Name or ID,Cmp\r\nConcentration(mg/ml),2.5\r\n"},
        {"an empty group ID and animal ID keep their cells",
         [](CSystemData& d) {
             d.m_groups[1].m_strGroupId = "";
             d.m_animals[CSystemData::AnimalIndex(1, 0)].m_strAnimalId = "";
         },
         "Group Number / ID,\r\nFlow Rate Mode,Constant\r\nInfusion Mode,Instant\r\nRemark(G),\r\nAnimal ID,,M2\r\n"},
        {"a line break in a text stays in its quoted cell as stored",
         [](CSystemData& d) { d.m_header.m_strRemark = "two\nlines"; }, "Remark,\"two\nlines\"\r\n\r\n\r\n"},
        {"an overdrawn reservoir shows 0", [](CSystemData& d) { d.m_pumpSettings[0].m_nInitialVolume = 100; },
         "Scheduled Refill\r\nRemaining Volume(ul),0,200\r\n"},
        {"the latest exchange uses the column animal's own dead volume and flushing rate",
         [](CSystemData& d) {
             // Only the second column changes, which shows each column reads its own animal's dead
             // volume and flush rate.
             d.m_pumpSettings[1].m_nDeadVolume = 100000;
             d.m_pumpSettings[1].m_nDeadVolumeFlowRate = 100;
         },
         "Exchange Data / Time (To),2013/05/08 09:58,2013/05/07 23:58\r\n\r\n"},
        {"a negative animal count from a damaged file gives rows without cells",
         [](CSystemData& d) {
             // With -3 animals per group, the per-animal rows carry only their captions, and the
             // header still prints -3.
             d.m_header.m_nGroupCount = 1;
             d.m_header.m_nAnimalsPerGroup = -3;
         },
         "Number of Animals,-3\r\nTotal Number of Animals,4\r\nRemark,\"Remark, with comma\"\r\n\r\n\r\n"
         "Group Number / ID,G1\r\nFlow Rate Mode,Variable\r\nInfusion Mode,RCV\r\nRemark(G),\"say \"\"hi\"\"\"\r\n"
         "Animal ID\r\nWeight(g)\r\n"},
    };
    // Each case edits its own new study, so no edit leaks into the next case.
    for (const Case& c : cases) {
        Record study = SmallStudy();
        c.edit(*study);
        EXPECT_NE(StudyCsvText(*study).find(c.lines), std::string::npos) << c.what;
    }
}

TEST_F(StudyCsvExportTest, CountsBeyondTheRecordAreHeldToIt)
{
    // The counts exceed what the record holds, so the export must clamp them rather than read past
    // the arrays.
    Record study = SmallStudy();
    study->m_header.m_nGroupCount = 51;
    study->m_header.m_nAnimalsPerGroup = 99;
    // This animal's refill log is held to 30 rows; with group 2's 2 rows, that gives the 32
    // "Refill Remark," rows expected below.
    study->m_animals[0].m_nRefillCount = 99;
    const std::string text = StudyCsvText(*study);
    auto count = [&](const std::string& what) {
        int n = 0;
        // Searching again from at+1 also counts matches that overlap.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Group Number / ID,"), 50);
    EXPECT_EQ(count("Refill Remark,"), 30 + 2);
    // R1 followed by 49 commas means 50 animal cells, so 99 animals per group is held to 50.
    EXPECT_NE(text.find("\r\nAnimal ID,R1" + std::string(49, ',') + "\r\n"), std::string::npos);
}

// The records of a CSV text read as RFC 4180: records end with CR LF; a
// field that begins with a double quote runs to the closing quote and may
// hold commas, CR, LF and doubled quotes.
std::vector<std::vector<std::string>> ParseRfc4180(const std::string& text)
{
    // Each record starts with one empty field, so an empty line parses as a single empty cell.
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record(1);
    // wasQuoted stops a second quote from reopening the same field after its closing quote; any
    // bytes after that quote are added as plain text.
    bool quoted = false, wasQuoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string& field = record.back();
        if (quoted) {
            // Inside quotes, a doubled quote adds one quote; a single quote closes the field.
            if (c != '"')
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else
                quoted = false;
        } else if (c == '"' && field.empty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            record.emplace_back();
            wasQuoted = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            records.push_back(std::move(record));
            record.assign(1, std::string());
            wasQuoted = false;
        } else {
            field += c;
        }
    }
    // An unclosed quote means the parse swallowed the rest of the text, so the test fails here.
    EXPECT_FALSE(quoted) << "a quoted field runs to the end of the text";
    return records;
}

// A value with a comma, a quote, a CR or a LF stays one cell of its row:
// quoted, inner quotes doubled, the bytes as stored.
TEST_F(StudyCsvExportTest, TextsWithCommasQuotesAndLineBreaksAreQuotedCells)
{
    struct Field {
        const char* caption;
        // Study Name and Remark(G) have one value; the upload Remark and Refill Remark have a cell
        // for each of two animals.
        size_t cells; // the caption included
        std::function<void(CSystemData&, const std::string&)> set;
    };
    const Field fields[] = {
        {"Study Name", 2, [](CSystemData& d, const std::string& v) { d.m_header.m_strStudyName = v; }},
        {"Remark(G)", 2, [](CSystemData& d, const std::string& v) { d.m_groups[0].m_strGroupRemark = v; }},
        {"Remark", 3, [](CSystemData& d, const std::string& v) { d.m_animals[0].m_strUploadRemark = v; }},
        {"Refill Remark", 3,
         [](CSystemData& d, const std::string& v) {
             d.m_animals[CSystemData::AnimalIndex(1, 0)].m_strRefillLogRemark[0] = v;
         }},
    };
    const std::pair<const char*, const char*> values[] = {
        {"a,b", "\"a,b\""}, {"say \"x\"", "\"say \"\"x\"\"\""}, {"a\rb", "\"a\rb\""}, {"a\nb", "\"a\nb\""}};
    for (const Field& f : fields) {
        for (const auto& [value, written] : values) {
            SCOPED_TRACE(testing::Message() << f.caption << ": " << testing::PrintToString(std::string(value)));
            Record study = SmallStudy();
            f.set(*study, value);
            const std::string text = StudyCsvText(*study);
            // Checks the raw bytes as written: quoted, with quotes doubled.
            EXPECT_NE(text.find("\r\n" + std::string(f.caption) + "," + written), std::string::npos);
            const auto records = ParseRfc4180(text);
            bool found = false;
            for (const auto& record : records) {
                // The header's "Remark" row shares the caption, so a record counts only when it
                // also holds the exact value set.
                if (record.front() != f.caption || std::find(record.begin(), record.end(), value) == record.end())
                    continue;
                found = true;
                EXPECT_EQ(record.size(), f.cells);
            }
            EXPECT_TRUE(found);
            // Every row of the parsed file has as many cells as the plain study's.
            EXPECT_EQ(records.size(), ParseRfc4180(StudyCsvText(*SmallStudy())).size());
        }
    }

    // Plain texts, the age's dash and texts with other marks stay as they are.
    Record study = SmallStudy();
    // Semicolons, apostrophes, '=' and '-' do not trigger quoting.
    study->m_header.m_strRemark = "plain remark; no 'marks' = -1";
    // With the fixture's unit 1, this age shows the dash under Week(s).
    study->m_header.m_nAnimalAge = 65365;
    const std::string text = StudyCsvText(*study);
    EXPECT_NE(text.find("\r\nRemark,plain remark; no 'marks' = -1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nAnimal Age(Week(s)),-\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nRemark,done,\r\n"), std::string::npos);
}

// Golden files: a study saved as a parameter file and read back through the
// data layer, as Study Selection exports it, against the file kept in
// tests/gui/golden. The first line's time stamp is left out of the
// comparison. NUVOLEX_WRITE_GOLDEN=1 writes the files anew for review.
class StudyCsvGoldenTest : public StudyCsvExportTest {
protected:
    void ExpectGolden(const CSystemData& study, const std::string& name)
    {
        // Saves to disk and reads back, so the golden text covers what survives a save and load.
        const std::string path = folder.Root() + "/study.nvf";
        ASSERT_TRUE(CNUVOLEXDoc().SaveRecordToFile(CString(path), study));
        auto loaded = std::make_unique<CSystemData>();
        loaded->ResetToDefaults();
        // Registration is copied in before the load, as the export's institution, department and
        // manager rows read it.
        loaded->m_registration = study.m_registration;
        ASSERT_TRUE(CNUVOLEXDoc().LoadRecordFromFile(CString(path), *loaded));
        const std::string text = StudyCsvText(*loaded);
        const std::string golden = std::string(NUVOLEX_GOLDEN_DIR) + "/" + name;
        // With the variable set, the golden file is rewritten from this run, so the comparison
        // below passes and the new file is there for review.
        if (std::getenv("NUVOLEX_WRITE_GOLDEN"))
            fileio::WriteAllAtomic(golden, std::vector<uint8_t>(text.begin(), text.end()));
        const std::vector<uint8_t> kept = fileio::ReadAll(golden);
        const std::string expected(kept.begin(), kept.end());
        // Drops everything before the first CR LF. With no CR LF, std::min makes the result an
        // empty string instead of throwing.
        auto afterStamp = [](const std::string& t) { return t.substr(std::min(t.size(), t.find("\r\n"))); };
        // The kept file must begin with the title row, so a missing or foreign file fails before
        // the body comparison.
        ASSERT_EQ(expected.rfind("Nuvolex Infusion Protocol Setup,,,,", 0), 0u) << golden;
        EXPECT_EQ(afterStamp(text), afterStamp(expected)) << name;
    }
};

// A study with only defaults checks what every untouched field exports.
TEST_F(StudyCsvGoldenTest, AResetDataSet)
{
    Record study = std::make_unique<CSystemData>();
    study->ResetToDefaults();
    ExpectGolden(*study, "reset.csv");
}

TEST_F(StudyCsvGoldenTest, AConstantInstantStudy)
{
    Record study = SmallStudy();
    study->m_header.m_nGroupCount = 1;
    // Copies group 2 and its two animals into the first slots, so a single group holds the
    // constant, instant case.
    study->m_groups[0] = study->m_groups[1];
    for (int a = 0; a < 2; ++a) {
        study->m_animals[a] = study->m_animals[CSystemData::AnimalIndex(1, a)];
        study->m_pumpSettings[a] = study->m_pumpSettings[CSystemData::AnimalIndex(1, a)];
    }
    study->m_header.m_strRemark = "plain";
    ExpectGolden(*study, "constant-instant.csv");
}

TEST_F(StudyCsvGoldenTest, AVariableRcvStudyWithAnUpload)
{
    Record study = SmallStudy();
    // A count of 1 keeps only the variable RCV group; the plain remark avoids a quoted cell.
    study->m_header.m_nGroupCount = 1;
    study->m_header.m_strRemark = "plain";
    study->m_groups[0].m_strGroupRemark = "first group";
    ExpectGolden(*study, "variable-rcv.csv");
}

TEST(StudyCsvWidenYearTest, OnlyACommaAndATwoDigitYearGrow)
{
    // Only a cell that starts with a comma and whose year part ends at the first '/' after two
    // characters gets "20" added. An empty cell, a bare comma, a four-digit year and a cell
    // without a leading comma stay as they are, and letters are widened too.
    const std::pair<const char*, const char*> cases[] = {
        {",24/05/01 10:30", ",2024/05/01 10:30"},
        {",", ","},
        {"", ""},
        {",13/", ",2013/"},
        {",2013/05/01", ",2013/05/01"},
        {"13/05/01 10:30", "13/05/01 10:30"},
        {",ab/cd", ",20ab/cd"},
    };
    for (const auto& [cell, widened] : cases)
        EXPECT_EQ(CStudySelectionDlg::WidenYear(cell), widened) << cell;
}

TEST_F(StudyCsvExportTest, TheFileIsReplacedWholeOrLeftAlone)
{
    Record study = SmallStudy();
    CStudySelectionDlg exporter(nullptr);
    const std::string path = folder.Root() + "/study.csv";
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    // The old content proves the export replaces the whole file rather than adding to it.
    fileio::WriteAllAtomic(path, old);
    EXPECT_EQ(exporter.ExportStudyCsv(CString(path), *study), TRUE);
    const std::string text = StudyCsvText(*study);
    EXPECT_EQ(fileio::ReadAll(path), std::vector<uint8_t>(text.begin(), text.end()));

    // A folder in place of the file: the write fails and the folder stays.
    const std::string blocked = folder.Root() + "/blocked.csv";
    // A folder at the target path makes opening the file fail.
    ASSERT_TRUE(fileio::CreateDirectory(blocked));
    // The expected message box is answered with IDOK; its text is checked here only.
    pf::test::ExpectMessageBox(msg::kFileCannotBeOpened, IDOK, "A File cannot be opened.");
    EXPECT_EQ(exporter.ExportStudyCsv(CString(blocked), *study), FALSE);
    EXPECT_TRUE(fileio::DirectoryExists(blocked));
    pf::test::ExpectMessageBox(msg::kFileCannotBeOpened, IDOK);
    // A missing parent folder also fails with the same message and leaves no file behind.
    EXPECT_EQ(exporter.ExportStudyCsv(CString(folder.Root() + "/missing/study.csv"), *study), FALSE);
    EXPECT_FALSE(fileio::FileExists(folder.Root() + "/missing/study.csv"));
}

} // namespace
