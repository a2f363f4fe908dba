// How the dialogs look: colour bands, label colours, title fonts, the white
// dialogs, the hint's shaded edges and the pictures of the splash and About.
#include <QImage>

#include "app/AboutDlg.h"
#include "pump/gui/CommErrorDlg.h"
#include "platform/gui/Controls.h"
#include "platform/gui/GdiPrivate.h"
#include "app/OperatorRegistrationDlg.h"
#include "app/PasswordDlg.h"
#include "app/RegistrationInfoDlg.h"
#include "app/SaveChangesDlg.h"
#include "app/SplashDlg.h"
#include "app/StartHintDlg.h"
#include "pump/gui/UsbCautionDlg.h"
#include "tests/gui/UserFilesFixture.h"
#include "app/UserRegistrationDlg.h"

using pf::test::ExpectDialog;
using pf::test::Ui;

namespace {

// A pixel as "r,g,b", so that a mismatch reads well.
std::string At(const QImage& image, int x, int y)
{
    // A pixel is turned into "r,g,b" text, and Rgb does the same for a COLORREF. Both sides
    // compare as strings, so a failed check prints both colours readably.
    const QColor c = image.pixelColor(x, y);
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

std::string Rgb(COLORREF c)
{
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// These are the background, band and label colours the tests expect to find in a grab.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kCyan = RGB(204, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 204);
constexpr COLORREF kGreen = RGB(204, 255, 204);

// The top-left pixel of a control, in the dialog's client pixels.
CPoint Corner(Ui& ui, UINT id)
{
    // The control's rectangle is converted from screen to client coordinates, then moved one pixel
    // inside. The point can then index a grab of the dialog's client area.
    CRect r;
    ui.Find(id)->GetWindowRect(&r);
    ui.Window()->ScreenToClient(&r);
    return {r.left + 1, r.top + 1};
}

std::string LabelColour(Ui& ui, const QImage& shot, UINT id)
{
    // The pixel just inside a label's corner is read as that label's background colour.
    const CPoint p = Corner(ui, id);
    return At(shot, p.x, p.y);
}

int FontPixels(Ui& ui, UINT id)
{
    CFont* font = ui.Find(id)->GetFont();
    // Gives 0 when the control has no font. Otherwise it gives the pixel size held by the
    // platform's font data; 12 points at 96 dpi gives 12 × 96 / 72 = 16.
    return font ? static_cast<FontData*>(font->GetSafeHandle())->font.pixelSize() : 0;
}

// The colour down the right margin of the client area at `y`.
std::string Margin(Ui& ui, const QImage& shot, int y)
{
    CRect client;
    ui.Window()->GetClientRect(&client);
    // client.right - 2 stays inside the client area, to the right of the controls, so it samples
    // the band colour rather than a control.
    return At(shot, client.right - 2, y);
}

class DialogColoursTest : public UserFilesTest {
protected:
    void SetUp() override
    {
        UserFilesTest::SetUp();
        // The setup status is stored before each test in this fixture, ahead of any dialog being
        // created.
        StoreUsers([](CUserRegistration& u) { u.m_strSetupStatus = "USBSetupNG"; });
    }
};

} // namespace

TEST_F(DialogColoursTest, UserRegistrationHasItsBandsLabelColoursAndTitleFont)
{
    CUserRegistrationDlg dlg;
    ExpectDialog(130, [](Ui& ui) {
        const QImage shot = ui.Grab();
        // Client height 356: bands 47..120 cyan, 125..173 yellow, 178..313 green.
        const std::pair<int, COLORREF> margin[] = {{20, kWhite},  {50, kCyan},    {118, kCyan},
                                                   {122, kWhite}, {130, kYellow}, {176, kWhite},
                                                   {200, kGreen}, {312, kGreen},  {340, kWhite}};
        for (const auto& [y, colour] : margin)
            EXPECT_EQ(Margin(ui, shot, y), Rgb(colour)) << y;
        const std::pair<UINT, COLORREF> labels[] = {{1215, kCyan},   {1216, kCyan},  {1222, kCyan},
                                                    {1271, kYellow}, {1217, kGreen}, {1221, kGreen}};
        for (const auto& [id, colour] : labels)
            EXPECT_EQ(LabelColour(ui, shot, id), Rgb(colour)) << id;
        EXPECT_EQ(FontPixels(ui, 1213), 16); // 12 points at 96 dpi
        ui.Click(IDCANCEL);
    });
    dlg.DoModal();
    // The title font goes with the window.
    EXPECT_EQ(dlg.m_fontTitle.GetSafeHandle(), nullptr);
}

TEST_F(DialogColoursTest, OperatorRegistrationAndInformationHaveTheirBands)
{
    COperatorRegistrationDlg operators;
    ExpectDialog(133, [](Ui& ui) {
        const QImage shot = ui.Grab();
        // Client height 676: bands 65..146 green, 170..669 cyan.
        for (const auto& [y, colour] : {std::pair{60, kWhite}, {70, kGreen}, {150, kWhite}, {180, kCyan}, {668, kCyan}})
            EXPECT_EQ(Margin(ui, shot, y), Rgb(colour)) << y;
        EXPECT_EQ(LabelColour(ui, shot, 1232), Rgb(kGreen));
        EXPECT_EQ(LabelColour(ui, shot, 1237), Rgb(kCyan));
        EXPECT_EQ(LabelColour(ui, shot, 1265), Rgb(kCyan));
        EXPECT_EQ(FontPixels(ui, 1208), 16);
        ui.Click(IDCANCEL);
    });
    operators.DoModal();

    CRegistrationInfoDlg info;
    ExpectDialog(132, [](Ui& ui) {
        const QImage shot = ui.Grab();
        // Client height 444: bands 48..130 cyan, 131..406 green.
        for (const auto& [y, colour] : {std::pair{40, kWhite}, {60, kCyan}, {200, kGreen}, {430, kWhite}})
            EXPECT_EQ(Margin(ui, shot, y), Rgb(colour)) << y;
        EXPECT_EQ(LabelColour(ui, shot, 1223), Rgb(kCyan));
        EXPECT_EQ(LabelColour(ui, shot, 1230), Rgb(kGreen));
        EXPECT_EQ(FontPixels(ui, 1210), 16);
        ui.Click(IDOK);
    });
    info.DoModal();
}

TEST_F(DialogColoursTest, ThePlainDialogsAreWhite)
{
    // The lambdas build and run one dialog each. All four template expectations are armed in the
    // next loop before any dialog runs, and each script leaves with Escape.
    const std::function<INT_PTR()> runs[] = {
        [] {
            CPasswordDlg d;
            return d.DoModal();
        },
        [] {
            CCommErrorDlg d;
            return d.DoModal();
        },
        [] {
            CUsbCautionDlg d;
            return d.DoModal();
        },
        [] {
            CSaveChangesDlg d;
            return d.DoModal();
        },
    };
    for (unsigned id : {158u, 186u, 192u, 188u}) {
        ExpectDialog(id, [id](Ui& ui) {
            const QImage shot = ui.Grab();
            // Point (2, 2) lies near the client area's top-left corner, where only the background
            // shows.
            EXPECT_EQ(At(shot, 2, 2), Rgb(kWhite)) << id;
            ui.Escape();
        });
    }
    for (const auto& run : runs)
        run();
}

TEST_F(DialogColoursTest, TheSavePromptsCautionIsRedInTwelvePointArial)
{
    CSaveChangesDlg dlg;
    ExpectDialog(188, [](Ui& ui) {
        // Only control 1264 is grabbed. The scan stops at the first pure-red pixel, so some red
        // text is enough. The sample near the top right checks that the control's background is
        // white.
        const QImage caution = ui.Grab(1264);
        bool red = false;
        for (int y = 0; y < caution.height() && !red; ++y)
            for (int x = 0; x < caution.width() && !red; ++x)
                red = At(caution, x, y) == Rgb(RGB(255, 0, 0));
        EXPECT_TRUE(red);
        EXPECT_EQ(At(caution, caution.width() - 2, 1), Rgb(kWhite));
        EXPECT_EQ(FontPixels(ui, 1264), 16);
        ui.Escape();
    });
    dlg.DoModal();
}

TEST_F(DialogColoursTest, TheHintHasShadedEdges)
{
    CStartHintDlg dlg;
    ExpectDialog(193, [](Ui& ui) {
        const QImage shot = ui.Grab();
        // 210 x 72: the right edge from x 204, the bottom edge from y 65.
        const COLORREF shade = RGB(172, 223, 223), corner = RGB(215, 215, 200);
        EXPECT_EQ(At(shot, 3, 3), Rgb(kCyan));
        EXPECT_EQ(At(shot, 203, 30), Rgb(kCyan));
        EXPECT_EQ(At(shot, 204, 30), Rgb(shade));
        EXPECT_EQ(At(shot, 206, 5), Rgb(corner));
        EXPECT_EQ(At(shot, 206, 6), Rgb(shade));
        EXPECT_EQ(At(shot, 100, 64), Rgb(kCyan));
        EXPECT_EQ(At(shot, 100, 66), Rgb(shade));
        EXPECT_EQ(At(shot, 20, 70), Rgb(corner));
        EXPECT_EQ(At(shot, 21, 70), Rgb(shade));
        EXPECT_EQ(LabelColour(ui, shot, 1270), Rgb(kCyan));
        ui.Escape();
    });
    dlg.DoModal();
}

TEST_F(DialogColoursTest, TheSplashAndAboutShowTheirPictures)
{
    struct Case {
        unsigned templateId;
        UINT bitmap;
        std::function<INT_PTR()> run;
    };
    const Case cases[] = {
        {164, 166,
         [] {
             CSplashDlg d;
             return d.DoModal();
         }},
        {100, 177,
         [] {
             CAboutDlg d;
             return d.DoModal();
         }},
    };
    for (const Case& c : cases) {
        CBitmap picture;
        // The bitmap is selected into a memory DC before its dialog runs, so GetPixel reads the
        // picture's own pixel at the same coordinates as the grab. The DC's previous bitmap is put
        // back after each run.
        ASSERT_TRUE(picture.LoadBitmap(c.bitmap));
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        CBitmap* previous = memory.SelectObject(&picture);
        ExpectDialog(c.templateId, [&memory, &c](Ui& ui) {
            const QImage shot = ui.Grab();
            // The three points are near the top left, an inner point, and near the bottom right,
            // the last worked out from the grab's own size.
            for (const CPoint p : {CPoint(3, 3), CPoint(20, 100), CPoint(shot.width() - 3, shot.height() - 3)})
                EXPECT_EQ(At(shot, p.x, p.y), Rgb(memory.GetPixel(p.x, p.y)))
                    << c.bitmap << " at " << p.x << "," << p.y;
            ui.Escape();
        });
        c.run();
        memory.SelectObject(previous);
    }
}
