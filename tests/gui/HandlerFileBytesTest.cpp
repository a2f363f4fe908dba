// The files on disk after the Header and Groups handlers and the
// recalculation: the same bytes whether the handlers' records are new or
// reused from earlier operations, and the recalculation's single save gives
// the bytes of its three steps saved one by one.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/ScratchRecord.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "tests/gui/MainViewFixture.h"

namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;
const char* const kFiles[] = {"micropump.sys", "micropump.fdf", "protocol.nvf"};

// A study of 6 groups of 4 animals; the current animal (group 3, animal 2)
// has steps faster and longer than the pump allows, so a recalculation cuts them.
void StoreStudy()
{
    auto d = studyrecords::NewStudy(6, 4);
    d->m_registration.m_strOperatorName[1] = "Ann";
    d->m_header.m_strStudyDate = "13/05/07";
    d->m_header.m_nCurrentGroup = 3;
    for (int g = 0; g < 6; ++g) {
        d->m_groups[g].m_strGroupId.Format("G%d", g + 1);
        d->m_groups[g].m_nGroupDose = (g + 5) * 100;
        d->m_groups[g].m_nCurrentAnimal = 2;
        for (int a = 0; a < 4; ++a)
            d->m_animals[CSystemData::AnimalIndex(g, a)].m_nWeight[0] = 250;
    }
    CPumpSettingRecord& p = d->m_pumpSettings[CSystemData::AnimalIndex(3, 2)];
    p.m_nVariableFlow = 1;
    p.m_nConstFlowRate = 99999;
    p.m_nConstDuration = 99999;
    for (int i = 0; i < CPumpSettingRecord::kSteps; ++i) {
        p.m_nStepActive[i] = 1;
        p.m_nStepFlowRate[i] = 50 * (i + 1) * (i + 1);
        p.m_nStepDuration[i] = 5000 * (i + 1);
    }
    studyrecords::Store(*d);
}

// Every field of every block set to a value no default has.
void Scribble(CSystemData& d)
{
    auto scribble = [](int, auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, CString>)
            field = "scribbled";
        else
            field = 424242;
    };
    CUserRegistration::Fields().ForEach(d.m_registration, scribble);
    CSystemData::SystemBlockFields().ForEach(d, scribble);
    CProtocolHeader::Fields().ForEach(d.m_header, scribble);
    for (CGroupRecord& g : d.m_groups)
        CGroupRecord::Fields().ForEach(g, scribble);
    for (CAnimalRecord& a : d.m_animals)
        CAnimalRecord::Fields().ForEach(a, scribble);
    CFundamentalParams::Fields().ForEach(d.m_fundamentals, scribble);
    CPumpSettingRecord::Fields().ForEach(d.m_working, scribble);
    for (CPumpSettingRecord& p : d.m_pumpSettings)
        CPumpSettingRecord::Fields().ForEach(p, scribble);
}

struct HandlerCase {
    const char* name;
    std::function<void(CNUVOLEXView&)> build;
    std::function<void(CNUVOLEXView&)> handle;
    bool recalculates; // the handler's saves are those of one recalculation
};

class HandlerFileBytes : public MainViewTest, public ::testing::WithParamInterface<HandlerCase> {
protected:
    void TearDown() override
    {
        mainview::Close(host, view);
        scratchrecord::DropKept();
        GuiTest::TearDown();
    }

    Files Current() const
    {
        Files files;
        for (const char* name : kFiles)
            if (folder.Has(name)) files[name] = folder.Get(name);
        return files;
    }
    void Put(const Files& files) const
    {
        for (const auto& [name, bytes] : files)
            folder.Put(name, bytes);
    }
    // Builds the page, then runs the handler on the files as they were
    // after the build; the files before the handler go to `before`.
    Files Run(const HandlerCase& c, Files& before)
    {
        StoreStudy();
        c.build(*view);
        before = Current();
        c.handle(*view);
        return Current();
    }
};

TEST_P(HandlerFileBytes, RecordsReusedFromEarlierOperationsWriteTheSameBytes)
{
    const HandlerCase& c = GetParam();
    scratchrecord::DropKept();
    Files before;
    const Files fresh = Run(c, before);

    // Records that earlier operations left full of other values.
    {
        SystemRecord a = scratchrecord::Take(), b = scratchrecord::Take(), d = scratchrecord::Take();
        for (CSystemData* r : {a.get(), b.get(), d.get()})
            Scribble(*r);
    }
    Files beforeAgain;
    const Files reused = Run(c, beforeAgain);
    EXPECT_EQ(beforeAgain, before);
    EXPECT_TRUE(reused == fresh);
}

TEST_P(HandlerFileBytes, ARecalculationWritesWhatItsStepsOneByOneWrote)
{
    const HandlerCase& c = GetParam();
    if (!c.recalculates) GTEST_SKIP() << "no recalculation";
    Files before;
    const Files after = Run(c, before);

    // The three steps as separate operations, each loading and saving.
    Put(before);
    CInfusionCalc().LoadAnimalToWorking();
    {
        SystemRecord data = dialogsupport::LoadSystemRecord(true);
        if (infusion::CurrentAnimalIndex(*data) >= 0) {
            infusion::RecalculateWorking(*data);
            CNUVOLEXDoc().SaveProtocolFile(*data);
        }
    }
    CInfusionCalc().StoreWorkingToAnimal();
    const Files stepwise = Current();
    EXPECT_NE(stepwise.at("protocol.nvf"), before.at("protocol.nvf")) << "the study must need a recalculation";
    EXPECT_TRUE(after == stepwise);
}

void HeaderPage(CNUVOLEXView& v)
{
    v.BuildHeaderPage();
}
void GroupsPage(CNUVOLEXView& v)
{
    v.BuildGroupsPage();
}
void StartPage(CNUVOLEXView& v)
{
    v.ShowStartPage();
}

INSTANTIATE_TEST_SUITE_P(
    HeaderGroupsAndRecalculation, HandlerFileBytes,
    ::testing::Values(
        HandlerCase{"ConcentrationExit", HeaderPage, [](CNUVOLEXView& v) { v.OnKillfocusConcentration(); }, true},
        HandlerCase{"GroupCountExit", HeaderPage,
                    [](CNUVOLEXView& v) {
                        v.m_strText1054 = "9";
                        v.UpdateData(FALSE);
                        v.OnKillfocusGroupCount();
                    },
                    false},
        HandlerCase{"AnimalCountExit", HeaderPage,
                    [](CNUVOLEXView& v) {
                        v.m_strText1055 = "7";
                        v.UpdateData(FALSE);
                        v.OnKillfocusAnimalCount();
                    },
                    false},
        HandlerCase{"HeaderSave", HeaderPage, [](CNUVOLEXView& v) { v.SaveHeaderPage(); }, false},
        HandlerCase{"GroupsPageBuild", StartPage, [](CNUVOLEXView& v) { v.BuildGroupsPage(); }, true},
        HandlerCase{"GroupsSave", GroupsPage, [](CNUVOLEXView& v) { v.SaveGroupsPage(); }, false},
        HandlerCase{"GroupDoseExit", GroupsPage,
                    [](CNUVOLEXView& v) {
                        v.m_strText2109[1] = "12.5";
                        v.UpdateData(FALSE);
                        v.ValidateGroupDoseField(1);
                    },
                    false},
        HandlerCase{"Recalculation", StartPage, [](CNUVOLEXView&) { CInfusionCalc().RecalcWorkingSteps(); }, true}),
    [](const ::testing::TestParamInfo<HandlerCase>& info) { return std::string(info.param.name); });

} // namespace
