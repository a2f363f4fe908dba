/*
 * Prints two reports of a study data set through the print dialog: a schedule list with one page
 * run per group and one column per animal, and an upload sheet for the current animal. The public
 * Print methods run a job on a CDCReportSurface, which wraps the printer DC and caches fonts and
 * pens; the On methods draw only through the CReportSurface interface. PageDrawer derives the page
 * geometry from the device resolution and keeps a running y. Each Row moves y down one pitch
 * before drawing, and Grid then rules the rows already drawn above y. AnimalValues turns one
 * animal's records into the strings both pages show, while m_nPage counts pages over the whole job
 * and m_nTableTop carries a group's table height from its first page to its continuation pages.
 */
#include "monitor/ReportPrinter.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "data/SystemData.h"
#include "platform/core/Messages.h"
#include "platform/gui/App.h"
#include "platform/gui/Print.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "resources/MessageIds.h"

namespace {

// An animal age equal to this value is printed as "-" in the header instead of a number.
constexpr int kNoAgeGiven = 65365;
// A group whose state equals this value gets the "Scheduled Refill" block computed from the
// remaining volume; any other state gets the planned-refill block.
constexpr int kDownloadedGroup = 7;
// Upload state of an animal whose stop reason, total time and upload remark are printed.
constexpr int kUploaded = 2;
// Number of planned refill slots per animal; they are scanned from the last one down to find how
// many planned row pairs to print.
constexpr int kPlannedRefills = 9;
// Animals per table on the study page, and the number of equal column widths the page is split
// into; a group with more animals continues on further pages.
constexpr int kColumns = 6;
// Left edge of every grid and band in device units; captions start 10 units to its right.
constexpr int kGridLeft = 190;
constexpr int kCaptionX = 200;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Fill colours of the heading bands, one per block of the study page.
const COLORREF kAdministrationBand = RGB(204, 255, 204);
const COLORREF kUploadBand = RGB(255, 255, 204);
const COLORREF kPostRecoveryBand = RGB(204, 255, 255);
const COLORREF kRefillPlanBand = RGB(255, 220, 220);
const COLORREF kRefillLogBand = RGB(255, 220, 255);

// Formats any integer as plain decimal; used for counts, weights, volumes and numbers.
CString Decimal(long long value)
{
    return CString::Formatted("%lld", value);
}

// The printer DC of a print job as a report surface. Fonts and pens are
// made once per size and style and released, after the DC's own are
// selected back, at the end.
class CDCReportSurface : public CReportSurface {
public:
    explicit CDCReportSurface(CDC& dc) : m_dc(dc) {}
    // Only the DC's original font and pen are selected back here; the cached objects are deleted
    // afterwards with the maps, after this body runs, so none of them is still selected when it is
    // deleted.
    ~CDCReportSurface() override
    {
        if (m_pOldFont) m_dc.SelectObject(m_pOldFont);
        if (m_pOldPen) m_dc.SelectObject(m_pOldPen);
    }

    int GetDeviceCaps(int index) const override { return m_dc.GetDeviceCaps(index); }
    void StartDoc(const CString& name) override
    {
        DOCINFO info;
        info.lpszDocName = name.GetString();
        m_dc.StartDoc(&info);
    }
    void StartPage() override { m_dc.StartPage(); }
    void EndPage() override { m_dc.EndPage(); }
    void EndDoc() override { m_dc.EndDoc(); }
    void SelectFont(int tenthsOfPoint) override
    {
        // Fonts are keyed by size in tenths of a point, so switching between the text and remark
        // sizes on every remark row reuses two objects instead of creating new ones.
        std::unique_ptr<CFont>& font = m_fonts[tenthsOfPoint];
        if (!font) {
            font = std::make_unique<CFont>();
            font->CreatePointFont(tenthsOfPoint, "Arial");
        }
        CFont* old = m_dc.SelectObject(font.get());
        // Only the first selection's return value is kept, because later selections return the
        // cache's own fonts, which must not be the ones put back at the end.
        if (!m_pOldFont) m_pOldFont = old;
    }
    void SelectPen(int style, int width) override
    {
        // Pens are keyed by style and width; this file asks for solid 7, dotted 1 and solid 3, so
        // the cache stays small.
        std::unique_ptr<CPen>& pen = m_pens[{style, width}];
        if (!pen) pen = std::make_unique<CPen>(style, width, RGB(0, 0, 0));
        CPen* old = m_dc.SelectObject(pen.get());
        if (!m_pOldPen) m_pOldPen = old;
    }
    COLORREF SetBkColor(COLORREF color) override { return m_dc.SetBkColor(color); }
    void TextOut(int x, int y, const CString& text) override { m_dc.TextOut(x, y, text); }
    void MoveTo(int x, int y) override { m_dc.MoveTo(x, y); }
    void LineTo(int x, int y) override { m_dc.LineTo(x, y); }
    void FilledRectangle(const CRect& rect, COLORREF fill) override
    {
        // The brush is selected only for this rectangle and put back before it goes out of scope;
        // the outline uses whatever pen is selected, which Band sets to the solid frame pen first.
        CBrush brush(fill);
        CBrush* old = m_dc.SelectObject(&brush);
        m_dc.Rectangle(rect);
        m_dc.SelectObject(old);
    }

private:
    CDC& m_dc;
    std::map<int, std::unique_ptr<CFont>> m_fonts;
    std::map<std::pair<int, int>, std::unique_ptr<CPen>> m_pens;
    CFont* m_pOldFont = nullptr;
    CPen* m_pOldPen = nullptr;
};

// The print dialog of both jobs: the printer and copies only. Runs `job`
// on the printer DC it returns; reports a missing or unusable one.
void RunPrintJob(const std::function<void(CReportSurface&)>& job)
{
    // PD_RETURNDC makes the dialog create the printer DC the job draws on; page ranges and
    // selection are turned off and print-to-file is hidden.
    CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE);
    // Cancelling returns silently; only a missing or unattachable DC shows the no-printer message.
    if (dialog.DoModal() != IDOK) return;
    HDC handle = dialog.GetPrinterDC();
    CDC dc;
    if (!handle || !dc.Attach(handle)) {
        AfxMessageBox(msg::kNoPrinter);
        return;
    }
    CWaitCursor wait;
    // surface is declared after dc, so it is destroyed first and restores the DC's own font and
    // pen before the CDC goes away.
    CDCReportSurface surface(dc);
    job(surface);
}

// The page geometry, fonts and drawing rules shared by the study pages and
// the upload page, with the running y of the page being drawn.
class PageDrawer {
public:
    // Example with H=4800 and V=6600: s0=1100, s2=380, s3=410, X=884, P=60, Y0=289 and W=619, so
    // six columns end at 884+6*619=4598, 202 units short of the right edge.
    PageDrawer(CReportPrinter& printer, CReportSurface& dc, int H, int V)
        : m_printer(printer), m_dc(dc), H(H), V(V), s0(CReportPrinter::FontSizeForPrinter(0, H, V)),
          s2(CReportPrinter::FontSizeForPrinter(2, H, V)), s3(CReportPrinter::FontSizeForPrinter(3, H, V)),
          X(s2 * 18 / 10 + 200), P(s2 * 16 / 100), Y0(s0 * 3 / 20 + 124), W((H - X - 200) / kColumns)
    {
        m_dc.SelectFont(s2);
    }

    // Text in column c starts 10 units to the right of that column's left rule.
    int ColumnX(int c) const { return X + c * W + 10; }
    int RightEdge(int columns) const { return X + columns * W; }

    // The page count lives in the printer object, so it runs on across groups and chunks; "Page n"
    // is drawn one text size in from the right edge.
    void PageNumber()
    {
        ++m_printer.m_nPage;
        m_dc.TextOut(H - s2 * 10 / 10, s2 * 2 / 10, CString::Formatted("%s%d", "Page ", m_printer.m_nPage));
    }

    // Ends the page being drawn and starts the next one with its number; setting y is left to the
    // caller.
    void NewPage()
    {
        m_dc.EndPage();
        m_dc.StartPage();
        PageNumber();
    }

    // Goes on at `restart` on a new page when `rows` rows do not fit below y.
    void BreakBefore(int rows, int restart)
    {
        // Example with V=6600 and P=60: at y=6300, 4 rows need 6300+240+200=6740, which is more
        // than 6600, so a new page starts and y becomes restart; 200 units stay free at the
        // bottom.
        if (y + rows * P + 200 > V) {
            NewPage();
            y = restart;
        }
    }

    // A caption and its value at the value x, at the current y.
    void Line(const CString& caption, const CString& value, int valueX)
    {
        // Line does not move y; every caller advances it first.
        m_dc.TextOut(kCaptionX, y, caption);
        m_dc.TextOut(valueX, y, value);
    }

    // A table row P below the one before: the caption and one value per column.
    void Row(const CString& caption, int columns, const std::function<CString(int c)>& value, bool remark = false)
    {
        // y advances before drawing, so a row placed right after a band, which is drawn at y,
        // lands one pitch lower, directly under the band.
        y += P;
        m_dc.TextOut(kCaptionX, y, caption);
        // The caption stays in the text size and only the values use the remark size; the text
        // size is selected again for the next row.
        if (remark) m_dc.SelectFont(s3);
        for (int c = 0; c < columns; ++c)
            m_dc.TextOut(ColumnX(c), y, value(c));
        if (remark) m_dc.SelectFont(s2);
    }

    // A grid of `rows` rows whose last row is at y, `columns` columns wide.
    void Grid(int rows, int columns, bool secondRowFramed)
    {
        const int right = RightEdge(columns);
        // Example: rows=7, P=60 and y=800 give top=440, rules at 440, 500 and so on up to 800, and
        // a closing rule at 860 under the last row.
        int top = y - (rows - 1) * P;
        for (int r = 0; r < rows; ++r) {
            // Only the top rule of the first row, and of the second row when asked, is a solid
            // frame line; the rules between the other rows are dotted.
            const bool framed = r == 0 || (r == 1 && secondRowFramed);
            FramePen(framed);
            HorizontalRule(top, right);
            FramePen(true);
            // Vertical rules are always solid: one at kGridLeft for the caption cell and one at
            // each of the columns+1 column boundaries.
            VerticalRule(kGridLeft, top);
            for (int j = 0; j <= columns; ++j)
                VerticalRule(X + j * W, top);
            top += P;
        }
        FramePen(true);
        HorizontalRule(top, right);
    }

    // A heading band at y across `columns` columns.
    void Band(const CString& text, COLORREF color, int columns)
    {
        const int right = RightEdge(columns);
        FramePen(true);
        // The band fills y to y+P and leaves y unchanged; the next Row's one-pitch step puts its
        // first row under the band.
        m_dc.FilledRectangle(CRect(kGridLeft, y, right, y + P), color);
        // The text background takes the band's fill so the caption is not drawn on a box of
        // another colour; the previous colour is restored afterwards.
        const COLORREF before = m_dc.SetBkColor(color);
        m_dc.TextOut(kCaptionX, y, text);
        m_dc.SetBkColor(before);
        HorizontalRule(y, right);
        VerticalRule(kGridLeft, y);
        VerticalRule(right, y);
        HorizontalRule(y + P, right);
    }

    // The 20 rows of the study header from Y0; row 15 as `concentration`.
    void StudyHeader(const CSystemData& data, const std::pair<CString, CString>& concentration)
    {
        const CProtocolHeader& h = data.m_header;
        const CUserRegistration& r = data.m_registration;
        const std::pair<CString, CString> rows[] = {
            {"Institution Name", r.m_strInstitution},
            {"Department Name", r.m_strDepartment},
            {"Study Name", h.m_strStudyName},
            {"Study Number (ID)", h.m_strStudyNumber},
            {"Section Name", h.m_strSectionName},
            {"Study Date", h.m_strStudyDate},
            {"Study Manager", r.m_strDirectorName},
            {"Operator", h.m_strOperator},
            {"Animal Species", h.m_strAnimalSpecies},
            {"Animal Strain", h.m_strAnimalStrain},
            {"Animal Age" + CSystemData::DayWeekMonthUnitText(h.m_nAnimalAgeUnit),
             h.m_nAnimalAge == kNoAgeGiven ? CString("-") : Decimal(h.m_nAnimalAge)},
            {"Administration Route", h.m_strAdministrationRoute},
            {"Experiment duration" + CSystemData::DayWeekMonthUnitText(h.m_nExperimentDurationUnit),
             h.m_strExperimentDuration},
            {"Compound Name or ID", h.m_strCompound},
            concentration,
            {"Buffer to use", h.m_strBuffer},
            {"Number of Groups", Decimal(h.m_nGroupCount)},
            {"Number of Animals", Decimal(h.m_nAnimalsPerGroup)},
            {"Total Number of Animals", Decimal(h.m_nTotalAnimals)},
            {"Remark", h.m_strRemark},
        };
        // The first row sits at Y0 itself and each later row one pitch lower, so y ends at Y0 + 19
        // * P on "Remark".
        y = Y0;
        bool first = true;
        for (const auto& [caption, value] : rows) {
            if (!first) y += P;
            first = false;
            Line(caption, value, X);
        }
    }

    // Three pitches below the header, the four group rows; y ends on "Remark(G)".
    void GroupRows(const CGroupRecord& group)
    {
        y += 3 * P;
        Line("Group Number / ID", group.m_strGroupId, X);
        y += P;
        Line("Flow Rate Mode", CSystemData::FlowRateModeText(group.m_nFlowRateMode), X);
        y += P;
        Line("Infusion Mode", CSystemData::InfusionModeText(group.m_nInfusionMode), X);
        y += P;
        Line("Remark(G)", group.m_strGroupRemark, X);
    }

    CReportPrinter& m_printer;
    CReportSurface& m_dc;
    // H and V are the page size in device units; s0, s2 and s3 are the title, text and remark font
    // sizes in tenths of a point; X is the value x, P the row pitch, Y0 the first header row and W
    // the column width.
    const int H, V, s0, s2, s3, X, P, Y0, W;
    // Running y in device units: the top of the last row drawn.
    int y = 0;

private:
    void FramePen(bool frame)
    {
        // Solid width 7 for frame lines, dotted width 1 for the rules between rows.
        if (frame)
            m_dc.SelectPen(PS_SOLID, 7);
        else
            m_dc.SelectPen(PS_DOT, 1);
    }
    void HorizontalRule(int top, int right)
    {
        m_dc.MoveTo(kGridLeft, top);
        m_dc.LineTo(right, top);
    }
    void VerticalRule(int x, int top)
    {
        m_dc.MoveTo(x, top);
        // Each vertical rule spans one row pitch down from top.
        m_dc.LineTo(x, top + P);
    }
};

// The values of the animal table, shared by both pages.
struct AnimalValues {
    // k is a flat animal index from CSystemData::AnimalIndex and selects both the animal record
    // and its pump setting.
    const CSystemData& data;
    CString Id(int k) const { return data.m_animals[k].m_strAnimalId; }
    // Only the first weight entry is printed.
    CString Weight(int k) const { return Decimal(data.m_animals[k].m_nWeight[0]); }
    CString Sex(int k) const { return CSystemData::SexText(data.m_animals[k].m_nSex); }
    CString PumpId(int k) const { return CSystemData::FormatPumpSerialText(data.m_pumpSettings[k].m_nPumpId); }
    CString CalFactor(int k) const { return Decimal(data.m_pumpSettings[k].m_nCalibrationFactor); }
    CString Start(int k) const { return CSystemData::FormatPackedDateTime(data.m_pumpSettings[k].m_nStartDateTime); }
    CString End(int k) const { return CSystemData::FormatPackedDateTime(data.m_animals[k].m_nEndDateTime); }

    CString ProgramTimes(CInfusionCalc& calc, int k, int step) const
    {
        // With repeats on, the calculator gives the program number and its repeat count for the
        // step; otherwise each step counts as its own program run once, so step index 2 prints
        // "3(1)".
        if (data.m_pumpSettings[k].m_nRepeatEnabled == 1)
            return CString::Formatted("%d(%d)", calc.ProgramCountOfRecord(data, k, step),
                                      calc.RepeatCountOfRecordStep(data, k, step));
        return CString::Formatted("%d(%d)", step + 1, 1);
    }
    CString StepFlow(int k, int step) const
    {
        return CSystemData::FormatFlowByUnit(data.m_pumpSettings[k].m_nStepFlowRate[step], 0);
    }
    CString StepDuration(int k, int step) const
    {
        return CSystemData::FormatDurationDays(data.m_pumpSettings[k].m_nStepDuration[step]);
    }
    // The stored dose, not one computed again from the flow.
    CString StepDose(int k, int step) const { return CSystemData::FormatDose(data.m_animals[k].m_nStepDose[step], 0); }

    CString StopReason(int k) const { return CSystemData::StopReasonText(data.m_pumpSettings[k].m_nStopReason); }
    CString TotalTime(int k) const
    {
        // The drive time is read as an unsigned 32-bit count of tenths of hours and printed with
        // one decimal: 125 prints "12.5".
        return CString::Formatted("%.1f", static_cast<std::uint32_t>(data.m_pumpSettings[k].m_nDriveTime) / 10.0);
    }

    // The seven post-recovery rows of animal k, in order.
    std::vector<std::pair<CString, CString>> PostRecovery(CInfusionCalc& calc, int k) const
    {
        // The captions are the same for every animal, which the study page relies on when it takes
        // them from its first column.
        const CAnimalRecord& animal = data.m_animals[k];
        const CPumpSettingRecord& pump = data.m_pumpSettings[k];
        return {
            {"RCV Start Date/Time", CSystemData::FormatPackedDateTime(pump.m_nRcvStartDateTime)},
            {"RCV Duration", calc.FormatDuration(CSystemData::FormatPackedDateTime(pump.m_nRcvStartDateTime),
                                                 CSystemData::FormatPackedDateTime(animal.m_nExchangeFromDateTime))},
            {"RCV Rate(ul/hr)", CSystemData::FormatTenths(pump.m_nRcvFlowRate)},
            {"Refill Buffer Volume(ul)", Decimal(animal.m_nRefillBufferVolume)},
            {"Refill Date/Time", CSystemData::FormatPackedDateTime(animal.m_nRefillDateTime)},
            {"Exchange Data / Time (From)", CSystemData::FormatPackedDateTime(animal.m_nExchangeFromDateTime)},
            // This animal's own latest exchange before its start, from the
            // data set being printed (not the working file's current animal).
            {"Exchange Data / Time (To)",
             CSystemData::FormatPackedDateTime(infusion::LatestExchangeOfRecord(data, pump.m_nStartDateTime, k))},
        };
    }

    // The refill log length, held to the log's 30 entries.
    int RefillCount(int k) const
    {
        // A negative count gives 0, so no refill rows are printed for that animal.
        return std::clamp(data.m_animals[k].m_nRefillCount, 0, CAnimalRecord::kRefillLogSize);
    }
};

} // namespace

CReportPrinter::~CReportPrinter() = default;

// Chooses a divisor by width class (H up to 2000, up to 3500, above) and by kind (2 text, 3
// remarks, any other the title) and returns V divided by it, rounded down, in tenths of a point.
// Example with H=4800 and V=6600: kind 0 gives 6600/60=110, so 1100; kind 2 gives 38, so 380; kind
// 3 gives 41, so 410.
int CReportPrinter::FontSizeForPrinter(int kind, int H, int V)
{
    const int column = H <= 2000 ? 0 : (H <= 3500 ? 1 : 2);
    static constexpr int kDivisors[3][3] = {{70, 60, 60}, {150, 140, 130}, {180, 170, 160}};
    const int row = kind == 2 ? 1 : (kind == 3 ? 2 : 0);
    return (V / kDivisors[row][column]) * 10;
}

void CReportPrinter::PrintStudy(const CSystemData& data)
{
    RunPrintJob([&](CReportSurface& dc) { PrintStudyOn(dc, data); });
}

void CReportPrinter::PrintUploadInfo(const CSystemData& data)
{
    RunPrintJob([&](CReportSurface& dc) { PrintUploadInfoOn(dc, data); });
}

// Each group starts its own page; a group with more than six animals goes on to further pages.
void CReportPrinter::PrintStudyOn(CReportSurface& dc, const CSystemData& data)
{
    const int H = dc.GetDeviceCaps(HORZRES);
    const int V = dc.GetDeviceCaps(VERTRES);
    dc.StartDoc(data.m_header.m_strStudyName);
    // m_nTableTop is reset so a table height from an earlier job is not used.
    m_nPage = 0;
    m_nTableTop = 0;
    const int groups = data.m_header.HeldGroupCount();
    const int animals = data.m_header.HeldAnimalCount();
    for (int g = 0; g < groups; ++g) {
        dc.StartPage();
        DrawPageTitle(0, dc, H, V);
        int d = 0;
        // The do-while calls DrawStudyPage at least once per group even with no animals, and once
        // per six animals: 14 animals give calls at 0, 6 and 12, and the last two start their own
        // pages through NewPage.
        do {
            DrawStudyPage(dc, H, V, data, g, d);
            d += kColumns;
        } while (d < animals);
        // One EndPage per group closes whichever page the last call left open; the pages in
        // between are ended by NewPage.
        dc.EndPage();
    }
    dc.EndDoc();
}

void CReportPrinter::PrintUploadInfoOn(CReportSurface& dc, const CSystemData& data)
{
    const int H = dc.GetDeviceCaps(HORZRES);
    const int V = dc.GetDeviceCaps(VERTRES);
    // The document is named after the current animal's ID, because the upload page covers that
    // animal only.
    dc.StartDoc(data.m_animals[data.HeldCurrentAnimalIndex()].m_strAnimalId);
    m_nPage = 0;
    dc.StartPage();
    DrawPageTitle(1, dc, H, V);
    DrawUploadPage(dc, H, V, data);
    dc.EndPage();
    dc.EndDoc();
}

// The first parameter is unused. With t=1100 and H=4800 the text starts at x=2400-495=1905, and
// the two underlines lie at y=265 and 277 and run from 1850 to 2950.
void CReportPrinter::DrawPageTitle(int, CReportSurface& dc, int H, int V)
{
    const int t = FontSizeForPrinter(0, H, V);
    const int m = H / 2;
    dc.SelectFont(t);
    dc.TextOut(std::max(0, m - t * 9 / 20), 100, "Schedule List");
    dc.SelectPen(PS_SOLID, 3);
    for (int y : {t * 3 / 20 + 100, t * 3 / 20 + 112}) {
        dc.MoveTo(m - t * 10 / 20, y);
        dc.LineTo(m + t * 10 / 20, y);
    }
}

// Draws up to six animals of the group starting at its animal first. The head appears only for the
// first chunk, and then the blocks are stacked downward, each opening with a band and closed by a
// grid.
void CReportPrinter::DrawStudyPage(CReportSurface& dc, int H, int V, const CSystemData& data, int group, int first)
{
    PageDrawer page(*this, dc, H, V);
    CInfusionCalc calc;
    const AnimalValues values{data};
    const CGroupRecord& groupRecord = data.m_groups[group];
    const int N = data.m_header.HeldAnimalCount();
    // Example: N=14 and first=12 give w=2 columns.
    const int w = std::clamp(N - first, 0, kColumns);
    auto flat = [&](int c) { return CSystemData::AnimalIndex(group, first + c); };
    // anyAnimal scans all N animals of the group, not only those on this page, so step, refill and
    // log row counts and the presence of the upload block are the same on every page of the group.
    auto anyAnimal = [&](const std::function<bool(int k)>& test) {
        for (int a = 0; a < N; ++a)
            if (test(CSystemData::AnimalIndex(group, a))) return true;
        return false;
    };
    auto row = [&](const CString& caption, const std::function<CString(int k)>& value, bool remark = false) {
        page.Row(
            caption, w, [&](int c) { return value(flat(c)); }, remark);
    };

    // Block 1: the page head.
    if (first == 0) {
        // The first chunk numbers the page begun by PrintStudyOn; later chunks get their number
        // from NewPage.
        page.PageNumber();
        const CProtocolHeader& h = data.m_header;
        page.StudyHeader(data, {"Concentration" + CSystemData::ConcentrationUnitText(h.m_nConcentrationUnit),
                                CSystemData::FormatConcentration(h.m_nConcentration, h.m_nConcentrationUnit)});
        page.GroupRows(groupRecord);
        // Later chunks draw no header, and they put their table at this same height on their own
        // page.
        m_nTableTop = page.y;
    } else {
        page.NewPage();
    }

    // Block 2: the animal table.
    page.y = m_nTableTop;
    row("Animal ID", [&](int k) { return values.Id(k); });
    row("Weight(g)", [&](int k) { return values.Weight(k); });
    row("Sex", [&](int k) { return values.Sex(k); });
    row("Pump ID", [&](int k) { return values.PumpId(k); });
    row("Cal. Factor", [&](int k) { return values.CalFactor(k); });
    row("Start Time", [&](int k) { return values.Start(k); });
    row("End Time", [&](int k) { return values.End(k); });
    // With the second row framed, the rule under the "Animal ID" row is solid as well as the top.
    page.Grid(7, w, true);

    // Block 3: administration.
    page.y += page.P;
    page.Band("Administration", kAdministrationBand, w);
    if (groupRecord.m_nFlowRateMode == 1) {
        int steps = 0;
        // The scan runs from the last step down and stops at the first one any animal has active,
        // so steps is the highest active step number: active steps 1, 2 and 4 give 4, and step 3
        // is printed too.
        for (int j = CPumpSettingRecord::kSteps; j > 0 && steps == 0; --j)
            if (anyAnimal([&](int k) { return data.m_pumpSettings[k].m_nStepActive[j - 1] == 1; })) steps = j;
        for (int j = 0; j < steps; ++j) {
            // The four rows of each step are kept together and go on at y=500 on a new page when
            // they do not fit.
            page.BreakBefore(4, 500);
            row("Program No. / Times(n)", [&](int k) { return values.ProgramTimes(calc, k, j); });
            row(CString::Formatted("%s%2d:%s", "Step", j + 1, "Flow Rate(ul/hr)"),
                [&](int k) { return values.StepFlow(k, j); });
            row(CString::Formatted("%s:%s", "      ", "Duration"), [&](int k) { return values.StepDuration(k, j); });
            row(CString::Formatted("%s:%s", "      ", "Doses(ug/kg/hr)"), [&](int k) { return values.StepDose(k, j); });
            page.Grid(4, w, false);
        }
    } else {
        row("Flow Rate(ul/hr)",
            [&](int k) { return CSystemData::FormatFlowByUnit(data.m_pumpSettings[k].m_nConstFlowRate, 0); });
        row("Duration",
            [&](int k) { return CSystemData::FormatDurationDays(data.m_pumpSettings[k].m_nConstDuration); });
        row("Doses(ug/kg/hr)", [&](int k) { return CSystemData::FormatDose(data.m_animals[k].m_nDose, 0); });
        page.Grid(3, w, false);
    }

    // Block 4: the upload result.
    auto uploaded = [&](int k) { return data.m_animals[k].m_nUploadState == kUploaded; };
    // The block appears when any animal of the group is uploaded; the columns of animals that are
    // not uploaded stay blank.
    if (anyAnimal(uploaded)) {
        page.y += page.P;
        page.Band("Upload Information", kUploadBand, w);
        page.BreakBefore(3, 400);
        row("Reason of Stop", [&](int k) { return uploaded(k) ? values.StopReason(k) : CString(); });
        row("Total Time(hr)", [&](int k) { return uploaded(k) ? values.TotalTime(k) : CString(); });
        row(
            "Remark", [&](int k) { return uploaded(k) ? data.m_animals[k].m_strUploadRemark : CString(); }, true);
        page.Grid(3, w, false);
    }

    // Block 5: post recovery.
    if (groupRecord.m_nInfusionMode == 1) {
        page.y += 2 * page.P;
        page.Band("Post Recovery", kPostRecoveryBand, w);
        page.BreakBefore(8, 400);
        std::vector<std::vector<std::pair<CString, CString>>> columns;
        for (int c = 0; c < w; ++c)
            columns.push_back(values.PostRecovery(calc, flat(c)));
        // Captions come from the first column, because every animal's list has the same captions
        // in the same order.
        const std::vector<std::pair<CString, CString>> captions = values.PostRecovery(calc, flat(0));
        for (std::size_t r = 0; r < captions.size(); ++r)
            page.Row(captions[r].first, w, [&](int c) { return columns[c][r].second; });
        page.Grid(7, w, false);
    }

    // Block 6: the scheduled refill, or the planned refills.
    if (groupRecord.m_nGroupState == kDownloadedGroup) {
        page.y += 2 * page.P;
        page.Band("Scheduled Refill", kRefillPlanBand, w);
        page.BreakBefore(3, 400);
        page.BreakBefore(2, 400);
        row("Remaining Volume(ul)", [&](int k) {
            // An uploaded animal's infused amount is counted up to its drive time, and every other
            // animal's up to now.
            const unsigned infused = uploaded(k) ? calc.InfusedVolumeUntil(data, k, data.m_pumpSettings[k].m_nDriveTime)
                                                 : calc.InfusedVolumeNow(data, k);
            const double loaded = static_cast<std::uint32_t>(data.m_pumpSettings[k].m_nInitialVolume);
            // The initial volume is multiplied by 100 before the infused value is subtracted and
            // divided by 100 after: 200 and 5050 give 149.5, printed as 149, and a negative result
            // prints 0.
            const double remaining = (loaded * 100 - infused) / 100;
            return Decimal(remaining < 0 ? 0 : static_cast<long long>(remaining));
        });
        row("Refill Date/Time", [&](int k) { return calc.FormatReservoirEndTime(data, group, k); });
        page.Grid(2, w, false);
    } else {
        int refills = 0;
        // This is the same downward scan as for the steps: if any animal uses slots 1 and 3, 3
        // planned pairs are printed.
        for (int j = kPlannedRefills; j > 0 && refills == 0; --j)
            if (anyAnimal([&](int k) { return data.m_animals[k].m_nPlannedRefill[j - 1] != 0; })) refills = j;
        page.y += 2 * page.P;
        page.Band("Next Refill", kRefillPlanBand, w);
        page.BreakBefore(3, 400);
        // Sized for all six columns because w never exceeds kColumns; each entry holds the initial
        // volume plus the planned refills printed so far.
        std::vector<long long> volume(kColumns);
        for (int c = 0; c < w; ++c)
            volume[c] = data.m_animals[flat(c)].m_nInitialVolumeSetting;
        // Gives the time the reservoir runs dry for the column's running volume at the moment of
        // the call.
        auto dryAt = [&](int c) {
            return calc.FormatReservoirEndTimeFor(data, group, flat(c), static_cast<unsigned>(volume[c]));
        };
        page.BreakBefore(2, 400);
        page.Row("Refill Volume(ul)", w, [&](int c) { return Decimal(volume[c]); });
        page.Row("Refill Date/Time", w, dryAt);
        page.Grid(2, w, false);
        for (int j = 0; j < refills; ++j) {
            auto planned = [&](int c) { return data.m_animals[flat(c)].m_nPlannedRefill[j]; };
            page.BreakBefore(2, 400);
            // The volume row adds the slot's refill to the running total as it prints, so the date
            // row drawn next uses the new total, and swapping the two rows would put every date
            // one refill behind. Example: 200 plus 100 and 150 gives dates for 200, 300 and 450.
            page.Row("Refill Volume(ul)", w, [&](int c) {
                // An empty slot prints blank and leaves the total as it is; its date cell is blank
                // too.
                if (planned(c) == 0) return CString();
                volume[c] += planned(c);
                return Decimal(planned(c));
            });
            page.Row("Refill Date/Time", w, [&](int c) { return planned(c) == 0 ? CString() : dryAt(c); });
            page.Grid(2, w, false);
        }
    }

    // Block 7: the refill log.
    int entries = 0;
    // The longest log among all of the group's animals sets how many log entries are printed.
    for (int a = 0; a < N; ++a)
        entries = std::max(entries, values.RefillCount(CSystemData::AnimalIndex(group, a)));
    if (entries > 0) {
        page.y += 2 * page.P;
        page.Band("Refill", kRefillLogBand, w);
        page.BreakBefore(4, 400);
        for (int j = 0; j < entries; ++j) {
            // An animal with fewer than j+1 log entries leaves its cells of entry j blank.
            auto logged = [&](int k) { return values.RefillCount(k) > j; };
            page.BreakBefore(3, 400);
            row("Refill Date/Time", [&](int k) {
                return logged(k) ? CSystemData::FormatPackedDateTime(data.m_animals[k].m_nRefillLogDateTime[j])
                                 : CString();
            });
            row("Refill Volume(ul)",
                [&](int k) { return logged(k) ? Decimal(data.m_animals[k].m_nRefillLogVolume[j]) : CString(); });
            row(
                "Refill Remark",
                [&](int k) { return logged(k) ? data.m_animals[k].m_strRefillLogRemark[j] : CString(); }, true);
            page.Grid(3, w, false);
        }
    }
}

// Prints only the current animal of the current group, with its values in one column at X below
// the header and group rows.
void CReportPrinter::DrawUploadPage(CReportSurface& dc, int H, int V, const CSystemData& data)
{
    PageDrawer page(*this, dc, H, V);
    CInfusionCalc calc;
    const AnimalValues values{data};
    const CProtocolHeader& h = data.m_header;
    const CGroupRecord& group = data.m_groups[h.HeldCurrentGroup()];
    const int k = data.HeldCurrentAnimalIndex();
    const CAnimalRecord& animal = data.m_animals[k];
    const CPumpSettingRecord& pump = data.m_pumpSettings[k];
    // A row P below the one before, its value at X.
    auto line = [&](const CString& caption, const CString& value) {
        page.y += page.P;
        page.Line(caption, value, page.X);
    };

    page.PageNumber();
    // Unlike on the study page, the concentration unit follows the value instead of the caption.
    page.StudyHeader(
        data, {"Concentration",
               CString::Formatted(
                   "%s%s", CSystemData::FormatConcentration(h.m_nConcentration, h.m_nConcentrationUnit).GetString(),
                   CSystemData::ConcentrationUnitText(h.m_nConcentrationUnit).GetString())});
    page.GroupRows(group);
    // The animal's rows continue one pitch apart below "Remark(G)".
    line("Animal ID", values.Id(k));
    line("Weight(g)", values.Weight(k));
    line("Sex", values.Sex(k));
    line("Pump ID", values.PumpId(k));
    line("Cal. Factor", values.CalFactor(k));
    line("Start Time", values.Start(k));
    line("End Time", values.End(k));

    if (group.m_nFlowRateMode == 1) {
        // last is the index of the last active step, or 0 when no step is active, so step 1 is
        // always printed.
        int last = 0;
        for (int j = 0; j < CPumpSettingRecord::kSteps; ++j)
            if (pump.m_nStepActive[j] == 1) last = j;
        // Tables of up to five steps each: steps 1-5, then 6 to the last.
        for (int from = 0; from <= last; from += 5) {
            // Example with last=7: from 0 gives min(7, 4) - 0 + 1 = 5 columns, steps 1 to 5; from
            // 5 gives min(7, 9) - 5 + 1 = 3 columns, steps 6 to 8.
            const int columns = std::min(last, from + 4) - from + 1;
            page.BreakBefore(5, 500);
            page.Row("Step", columns, [&](int c) { return Decimal(from + c + 1); });
            page.Row("Program No. / Times(n)", columns, [&](int c) { return values.ProgramTimes(calc, k, from + c); });
            page.Row("Flow Rate(ul/hr)", columns, [&](int c) { return values.StepFlow(k, from + c); });
            page.Row("Duration", columns, [&](int c) { return values.StepDuration(k, from + c); });
            page.Row("Doses(ug/kg/hr)", columns, [&](int c) { return values.StepDose(k, from + c); });
            // The rule under the "Step" numbers is solid as well as the top rule.
            page.Grid(5, columns, true);
        }
    } else {
        // With constant flow the table has a single value column.
        page.Row("Flow Rate(ul/hr)", 1, [&](int) { return CSystemData::FormatFlowByUnit(pump.m_nConstFlowRate, 0); });
        page.Row("Duration", 1, [&](int) { return CSystemData::FormatDurationDays(pump.m_nConstDuration); });
        page.Row("Doses(ug/kg/hr)", 1, [&](int) { return CSystemData::FormatDose(animal.m_nDose, 0); });
        page.Grid(3, 1, false);
    }

    if (animal.m_nUploadState == kUploaded) {
        page.BreakBefore(3, 400);
        line("Reason of Stop", values.StopReason(k));
        line("Total Time(hr)", values.TotalTime(k));
        page.y += page.P;
        // The caption goes at the caption x and the remark goes at X in the remark size; the text
        // size is selected again afterwards.
        dc.TextOut(200, page.y, "Remark");
        dc.SelectFont(page.s3);
        dc.TextOut(page.X, page.y, animal.m_strUploadRemark);
        dc.SelectFont(page.s2);
    }

    if (group.m_nInfusionMode == 1) {
        // Keeps the gap row and the seven recovery rows together.
        page.BreakBefore(8, 400);
        page.y += page.P;
        for (const auto& [caption, value] : values.PostRecovery(calc, k))
            line(caption, value);
    }

    const int entries = values.RefillCount(k);
    if (entries > 0) {
        page.y += page.P;
        // Example: 12 entries give tables of 5, 5 and 2 entries, each numbered from from+1.
        for (int from = 0; from < entries; from += 5) {
            const int columns = std::min(5, entries - from);
            page.BreakBefore(4, 400);
            page.Row("Refill No.", columns, [&](int c) { return Decimal(from + c + 1); });
            page.Row("Refill Date/Time", columns,
                     [&](int c) { return CSystemData::FormatPackedDateTime(animal.m_nRefillLogDateTime[from + c]); });
            page.Row("Refill Volume(ul)", columns, [&](int c) { return Decimal(animal.m_nRefillLogVolume[from + c]); });
            page.Row(
                "Refill Remark", columns, [&](int c) { return animal.m_strRefillLogRemark[from + c]; }, true);
            page.Grid(4, columns, true);
        }
    }
}
