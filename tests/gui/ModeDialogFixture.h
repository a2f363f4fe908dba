// GUI tests of the set-up chain's mode dialogs: a data folder with the
// registration and a working protocol whose current animal is animal 3 of
// group 2, the clock fixed at 2026/03/10 12:00, and a main view that records
// the results its dialogs report instead of acting on them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/DialogSupport.h"
#include "tests/gui/driver/GuiDriver.h"
#include "data/NuvolexDoc.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TimeFixtures.h"

class ModeDialogTest : public pf::test::GuiTest {
protected:
    static constexpr int kGroup = 2;
    static constexpr int kAnimal = 3;
    static constexpr int kIndex = CSystemData::AnimalIndex(kGroup, kAnimal);

    // What the view heard: template number, result, and whether the
    // dialog's window was still shown when it came.
    struct Result {
        WPARAM dialog;
        LPARAM result;
        bool dialogShown;
        bool operator==(const Result&) const = default;
    };

    class ResultView : public CNUVOLEXView {
    public:
        explicit ResultView(ModeDialogTest& test) : m_test(test) {}
        LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
        {
            if (msg != WM_DIALOG_RESULT) return CNUVOLEXView::WindowProc(msg, wParam, lParam);
            m_test.results.push_back({wParam, lParam, m_test.dialog && m_test.dialog->IsWindowVisible() != FALSE});
            return 0;
        }

    private:
        ModeDialogTest& m_test;
    };

    void SetUp() override
    {
        GuiTest::SetUp();
        host.Create("main", WS_VISIBLE, CRect(0, 0, 950, 640), nullptr, 0);
        view = new ResultView(*this);
        view->Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 950, 640), &host, AFX_IDW_PANE_FIRST);
    }
    void TearDown() override
    {
        if (dialog) dialog->DestroyWindow();
        view->DestroyWindow();
        host.DestroyWindow();
        GuiTest::TearDown();
    }

    // Writes the registration and a working protocol: the current animal
    // "R-07" of 250 g, changed by `edit`.
    static void StoreProtocol(const std::function<void(CSystemData&)>& edit)
    {
        auto record = std::make_unique<CSystemData>();
        record->ResetToDefaults();
        record->m_registration.m_strFileVersion = "File Version 0.35A";
        record->m_header.m_nGroupCount = 4;
        record->m_header.m_nAnimalsPerGroup = 5;
        record->m_header.m_nCurrentGroup = kGroup;
        record->m_groups[kGroup].m_nCurrentAnimal = kAnimal;
        record->m_animals[kIndex].m_strAnimalId = "R-07";
        record->m_animals[kIndex].m_nWeight[0] = 250;
        edit(*record);
        CNUVOLEXDoc doc;
        doc.SaveRegistrationFile(*record);
        doc.SaveProtocolFile(*record);
    }
    static SystemRecord Stored() { return dialogsupport::LoadSystemRecord(true); }
    static const CPumpSettingRecord& Pump(const CSystemData& data) { return data.m_pumpSettings[kIndex]; }
    static const CAnimalRecord& Animal(const CSystemData& data) { return data.m_animals[kIndex]; }

    // Creates the window of one of the view's dialogs and puts the focus on `field`.
    pf::test::Ui Open(CDialog* modeDialog, UINT field)
    {
        dialog = modeDialog;
        EXPECT_TRUE(dialog->Create());
        pf::test::Ui ui(dialog);
        ui.Focus(field);
        return ui;
    }

    // Puts the focus on a field and sets its text, as typing would (also an empty one).
    static void Put(pf::test::Ui& ui, UINT id, const char* text)
    {
        ui.Focus(id);
        ui.SetText(id, text);
    }

    testsupport::TempDataFolder folder;
    testsupport::ScopedFixedClock clock{2026, 3, 10, 12, 0};
    CWnd host;
    ResultView* view = nullptr;
    CDialog* dialog = nullptr;
    std::vector<Result> results;
};
