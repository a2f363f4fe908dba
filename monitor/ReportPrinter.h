// The printed reports: a whole study as "Schedule List" pages (a first page
// per group with the study header, the group's settings and its animals six
// side by side, then continuation pages), and the upload page of one animal.
//
// Everything is drawn in printer pixels from the printer's printable width
// H and height V, with integer arithmetic, so the same report fills any
// printer's page. The printer changes no data and writes no file.
#pragma once

#include "platform/core/CString.h"
#include "platform/gui/Gdi.h"

class CSystemData;

// Where a report's pages go: the printer DC of the print job, or, in tests
// and measurements, a recorder. Fonts are "Arial" point fonts (tenths of a
// point, sized at the screen's 96 dpi), pens black; text is drawn opaque
// with the current background colour, top-left at the point.
class CReportSurface {
public:
    virtual ~CReportSurface() = default;
    virtual int GetDeviceCaps(int index) const = 0; // HORZRES, VERTRES
    virtual void StartDoc(const CString& name) = 0;
    virtual void StartPage() = 0;
    virtual void EndPage() = 0;
    virtual void EndDoc() = 0;
    virtual void SelectFont(int tenthsOfPoint) = 0;
    virtual void SelectPen(int style, int width) = 0;
    // Returns the colour before.
    virtual COLORREF SetBkColor(COLORREF color) = 0;
    virtual void TextOut(int x, int y, const CString& text) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    // A rectangle outlined with the current pen and filled with `fill`.
    virtual void FilledRectangle(const CRect& rect, COLORREF fill) = 0;
};

class CReportPrinter {
public:
    CReportPrinter() = default;
    virtual ~CReportPrinter();

    // Shows the print dialog and prints the study loaded in `data`. Cancel
    // prints nothing; without a usable printer: "It is not an effective
    // printer." and nothing is printed.
    void PrintStudy(const CSystemData& data);
    // As PrintStudy, for the upload page of the current animal of the
    // current group.
    void PrintUploadInfo(const CSystemData& data);

    // The print jobs themselves, on a surface that is ready to draw.
    void PrintStudyOn(CReportSurface& dc, const CSystemData& data);
    void PrintUploadInfoOn(CReportSurface& dc, const CSystemData& data);

    // "Schedule List" with its two rules; kind 0 on study pages, 1 on the
    // upload page (drawn the same).
    void DrawPageTitle(int kind, CReportSurface& dc, int H, int V);
    // One page of group `group` for its animals `first` .. `first` + 5.
    void DrawStudyPage(CReportSurface& dc, int H, int V, const CSystemData& data, int group, int first);
    // The upload page below its title.
    void DrawUploadPage(CReportSurface& dc, int H, int V, const CSystemData& data);
    // The font size in tenths of a point of kind 0 (title), 2 (text) or 3
    // (remark cells) for a printable area of H x V pixels.
    static int FontSizeForPrinter(int kind, int H, int V);

    // The job's page counter: 0 at its start, +1 with each page number printed.
    int m_nPage = 0;
    // The y of the "Remark(G)" row on the group's first page, where the
    // group's continuation pages start their animal table.
    int m_nTableTop = 0;
};
