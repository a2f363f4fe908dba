// The Concentration Calculator: the recommendation as computed, and the
// dialog as the Status Manager opens it (the running step, "Calculate",
// "Remark" and "Close" with their results to the view).
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "modes/ConcentrationCalcDlg.h"
#include "platform/gui/Controls.h"
#include "app/DialogSupport.h"
#include "tests/gui/driver/GuiDriver.h"
#include "data/NuvolexDoc.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "resources/MessageIds.h"

using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

using Results = std::vector<std::pair<WPARAM, LPARAM>>;

// A view that notes the results its dialogs report; it deletes itself when
// its window goes, so the notes live outside it.
class ResultView : public CNUVOLEXView {
public:
    explicit ResultView(Results& results) : m_results(results) {}
    const MessageMapBase* GetMessageMap() const override
    {
        static const auto map =
            MessageMap<ResultView>(CNUVOLEXView::GetMessageMap()).Message(WM_DIALOG_RESULT, &ResultView::OnResult);
        return &map;
    }
    LRESULT OnResult(WPARAM sender, LPARAM result)
    {
        m_results.emplace_back(sender, result);
        return 0;
    }

private:
    Results& m_results;
};

using Calc = CConcentrationCalcDlg;

} // namespace

TEST(ConcentrationRecommendation, KeepsTheDoseForTheWeightBroughtIntoTheStudysRange)
{
    struct Case {
        std::uint32_t typed, minWeight, maxWeight, dose, flow;
        std::uint32_t weight;
        std::optional<std::uint32_t> concentration;
    };
    const Case cases[] = {
        // 10.00 ug/kg/hr at 2.5 ul/hr for 300 g: 1200.0 ug/ml.
        {300, 200, 400, 1000, 25, 300, 12000},
        {500, 200, 400, 1000, 25, 400, 16000},
        {100, 200, 400, 1000, 25, 200, 8000},
        // Rounded to the nearest tenth: 333 x 250 / 7 = 11892.9.
        {250, 200, 400, 333, 7, 250, 11893},
        // A maximum below the minimum: the maximum is applied first.
        {300, 400, 200, 1000, 25, 400, 16000},
        // A pause (flow 0) or no dose: nothing to recommend.
        {300, 200, 400, 1000, 0, 300, std::nullopt},
        {300, 200, 400, 0, 25, 300, std::nullopt},
        {300, 0, 0, 1000, 25, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " g, " << c.minWeight << ".." << c.maxWeight << ", dose "
                                        << c.dose << ", flow " << c.flow);
        const Calc::Recommendation r = Calc::Recommend(c.typed, c.minWeight, c.maxWeight, c.dose, c.flow);
        EXPECT_EQ(r.weight, c.weight);
        EXPECT_EQ(r.concentration, c.concentration);
    }
}

class ConcentrationCalcDlgTest : public pf::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        clock_seam::SetNowForTest(1367884800 + 12 * 3600); // 2013/05/07 12:00
        host.Create("main", WS_VISIBLE, CRect(0, 0, 950, 640), nullptr, 0);
    }
    void TearDown() override
    {
        if (view) view->DestroyWindow();
        host.DestroyWindow();
        clock_seam::SetNowForTest(std::nullopt);
        GuiTest::TearDown();
    }

    // A study in mg/ml, weights 200..400 g; animal "R-01" of group 0 (250 g)
    // started at 00:00 with a 10-hour first step and a 100-hour second one,
    // and a constant protocol beside them.
    static void StoreStudy(int flowRateMode)
    {
        auto record = std::make_unique<CSystemData>();
        record->ResetToDefaults();
        record->m_registration.m_strFileVersion = "File Version 0.35A";
        CNUVOLEXDoc().SaveRegistrationFile(*record);
        CProtocolHeader& h = record->m_header;
        h.m_nConcentration = 12000;
        h.m_nConcentrationUnit = 1;
        h.m_nMaxAnimalWeight = 400;
        h.m_nMinAnimalWeight = 200;
        record->m_groups[0].m_nFlowRateMode = flowRateMode;
        CAnimalRecord& a = record->m_animals[0];
        a.m_strAnimalId = "R-01";
        a.m_nWeight[0] = 250;
        a.m_nDose = 500;
        a.m_nStepDose[0] = 1000;
        a.m_nStepDose[1] = 2000;
        CPumpSettingRecord& p = record->m_pumpSettings[0];
        p.m_nVariableFlow = flowRateMode;
        p.m_nConstFlowRate = 10;
        p.m_nConstDuration = 1000;
        p.m_nStepFlowRate[0] = 25;
        p.m_nStepFlowRate[1] = 50;
        p.m_nStepDuration[0] = 100;
        p.m_nStepDuration[1] = 1000;
        p.m_nStartDateTime = static_cast<std::int32_t>(CSystemData::ParseDateTime("13/05/07 00:00"));
        CNUVOLEXDoc().SaveProtocolFile(*record);
    }

    Calc& OpenCalculator(int weight, int concentration)
    {
        view = new ResultView(results);
        view->Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 950, 640), &host, AFX_IDW_PANE_FIRST);
        Calc& calc = *view->m_pConcentrationCalcDlg;
        calc.m_nWeight = weight;
        calc.m_nConcentration = concentration;
        EXPECT_TRUE(calc.Create());
        return calc;
    }

    testsupport::TempDataFolder folder;
    CWnd host;
    ResultView* view = nullptr;
    Results results;
};

TEST_F(ConcentrationCalcDlgTest, ShowsTheRunningStepAndRecommendsInTheStudysUnit)
{
    struct Case {
        int flowRateMode;
        const char* dose;
        const char* flow;
        const char* recommended; // for 500 g, brought to 400 g
    };
    // The step running at 12:00 is the second: program 2, step 2. A constant
    // group shows the same step but the constant protocol's dose and flow.
    for (const Case& c :
         {Case{1, "20.00(ug/kg/hr)", "5.0(ul/hr)", "1.6"}, Case{0, "5.00(ug/kg/hr)", "1.0(ul/hr)", "2.0"}}) {
        SCOPED_TRACE(c.flowRateMode);
        StoreStudy(c.flowRateMode);
        results.clear();
        Calc& calc = OpenCalculator(260, 11000);
        Ui ui(&calc);
        EXPECT_TRUE(calc.IsWindowVisible());
        EXPECT_EQ(calc.GetWindowText(), "Concentration Calculator");
        EXPECT_EQ(ui.Text(1290), "R-01");
        EXPECT_EQ(ui.Text(1292), "250(g)");
        EXPECT_EQ(ui.Text(1294), "1.2");
        EXPECT_EQ(ui.Text(1296), c.flowRateMode == 1 ? "2" : "1");
        EXPECT_EQ(ui.Text(1298), c.flowRateMode == 1 ? "2)" : "1)");
        EXPECT_EQ(ui.Text(1300), c.dose);
        EXPECT_EQ(ui.Text(1302), c.flow);
        EXPECT_EQ(ui.Text(1286), "260");
        EXPECT_EQ(ui.Text(1287), "1.1");
        EXPECT_EQ(ui.Text(1306), "(mg/ml)");
        EXPECT_FALSE(ui.Enabled(1306));

        // Enter moves on like Tab.
        ui.Focus(1286);
        ui.Enter();
        EXPECT_EQ(ui.Focused(), 1287u);

        ui.SetText(1286, "");
        ExpectMessageBox(msg::kSetUpWeightFirst, IDOK);
        ui.Click(1284);
        EXPECT_EQ(ui.Text(1287), "1.1");

        ui.Type(1286, "500");
        ui.Click(1284);
        EXPECT_EQ(ui.Text(1286), "400");
        EXPECT_EQ(ui.Text(1287), c.recommended);

        // "Remark" hands back what the fields hold: a weight typed after
        // "Calculate" as typed, the concentration in 0.1 ug/ml.
        ui.Type(1286, "999");
        ui.Type(1287, "2.5");
        ui.Click(1285);
        EXPECT_FALSE(calc.IsWindowVisible());
        EXPECT_EQ(calc.m_nWeight, 999);
        EXPECT_EQ(calc.m_nConcentration, 25000);
        EXPECT_EQ(results, (Results{{195, 1}}));

        // "Close" keeps the caller's values.
        calc.DestroyWindow();
        calc.m_nWeight = 260;
        calc.m_nConcentration = 11000;
        ASSERT_TRUE(calc.Create());
        Ui again(&calc);
        again.Type(1286, "300");
        again.Click(1284);
        again.Click(IDCANCEL);
        EXPECT_EQ(calc.m_nWeight, 260);
        EXPECT_EQ(calc.m_nConcentration, 11000);
        EXPECT_EQ(results, (Results{{195, 1}, {195, 2}}));
        view->DestroyWindow();
        view = nullptr;
    }
}

TEST_F(ConcentrationCalcDlgTest, RemarkHoldsALargeNumberInGramsPerMlAtTheHighestConcentration)
{
    StoreStudy(0);
    SystemRecord d = dialogsupport::LoadSystemRecord(true);
    d->m_header.m_nConcentrationUnit = 2; // g/ml
    CNUVOLEXDoc().SaveProtocolFile(*d);
    d.reset();
    Calc& calc = OpenCalculator(260, 11000);
    Ui ui(&calc);
    ui.Type(1287, "5000");
    ui.Click(1285);
    EXPECT_EQ(calc.m_nConcentration, 300000000); // 30 g/ml, not a wrapped number
    EXPECT_EQ(results, (Results{{195, 1}}));
}

TEST_F(ConcentrationCalcDlgTest, ARepeatedProgramShowsItsNumberApartFromTheStep)
{
    // Steps 1 and 2 of 10 hours each make program 1, run twice; step 3 is
    // program 2. Started 36 hours ago, the second run of step 2 is running:
    // program 1, step 2.
    StoreStudy(1);
    SystemRecord d = dialogsupport::LoadSystemRecord(true);
    CPumpSettingRecord& p = d->m_pumpSettings[0];
    p.m_nStepDuration[1] = 100;
    p.m_nStepDuration[2] = 1000;
    p.m_nStepFlowRate[2] = 75;
    p.m_nStepRepeatCode[0] = 2;
    p.m_nStepRepeatCode[1] = 255;
    p.m_nRepeatEnabled = 1;
    p.m_nStartDateTime = static_cast<std::int32_t>(CSystemData::ParseDateTime("13/05/06 00:00"));
    CNUVOLEXDoc().SaveProtocolFile(*d);
    d.reset();

    Calc& calc = OpenCalculator(260, 11000);
    Ui ui(&calc);
    EXPECT_EQ(calc.m_nProgram, 1);
    EXPECT_EQ(calc.m_nStep, 1);
    EXPECT_EQ(ui.Text(1296), "1");
    EXPECT_EQ(ui.Text(1298), "2)");
    EXPECT_EQ(ui.Text(1300), "20.00(ug/kg/hr)");
    EXPECT_EQ(ui.Text(1302), "5.0(ul/hr)");
}
