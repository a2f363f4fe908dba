// GUI tests of the main view's pages: a temporary data folder and the view
// on its offscreen window (tests/gui/MainViewWindow.h).
#pragma once

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "tests/gui/MainViewWindow.h"
#include "tests/gui/StudyRecords.h"
#include "tests/gui/driver/GuiDriver.h"
#include "tests/support/TestEnvironment.h"

class MainViewTest : public pf::test::GuiTest {
protected:
    // Whether the start page stays shown after the set-up, as when the
    // program starts, or is left for an empty page area, as before a page build.
    enum class StartPage { Shown, Left };

    explicit MainViewTest(StartPage start = StartPage::Shown) : m_start(start) {}

    void SetUp() override
    {
        GuiTest::SetUp();
        StoreBeforeOpening();
        view = mainview::Open(host);
        if (m_start == StartPage::Left) view->HideStartPage();
    }
    void TearDown() override
    {
        mainview::Close(host, view);
        GuiTest::TearDown();
    }

    // The files the view finds when it opens (none unless a test stores them).
    virtual void StoreBeforeOpening() {}

    static SystemRecord Stored() { return dialogsupport::LoadSystemRecord(true); }

    testsupport::TempDataFolder folder;
    CWnd host;
    CNUVOLEXView* view = nullptr;
    pf::test::Ui ui{&host};

private:
    StartPage m_start;
};
