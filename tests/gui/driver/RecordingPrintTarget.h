// A print target that records what a report draws instead of printing it:
// the document and page calls and every text, line and filled rectangle
// with the font, pen and background colour in force. For what a PDF cannot
// show (a document without a page, the exact call geometry, the pen styles)
// and for measuring the drawing without a printer.
#pragma once

#include <string>
#include <vector>

#include "monitor/ReportPrinter.h"

namespace pf::test {

struct PrintOp {
    enum class Kind { StartDoc, StartPage, EndPage, EndDoc, Text, Line, Rectangle };
    Kind kind = Kind::Text;
    std::string text; // Text; the name for StartDoc
    int x = 0, y = 0, x2 = 0, y2 = 0;
    int page = 0;                   // 1-based page the op is on (0 before the first page)
    int font = 0;                   // tenths of a point (Text)
    int penStyle = 0, penWidth = 0; // Line, Rectangle outline
    COLORREF color = 0;             // background of a Text, fill of a Rectangle
};

class RecordingPrintTarget : public CReportSurface {
public:
    RecordingPrintTarget(int horzRes, int vertRes) : m_nH(horzRes), m_nV(vertRes) {}

    int GetDeviceCaps(int index) const override { return index == HORZRES ? m_nH : (index == VERTRES ? m_nV : 0); }
    void StartDoc(const CString& name) override
    {
        m_nPage = 0;
        Add(PrintOp::Kind::StartDoc).text = name.str();
    }
    void StartPage() override
    {
        ++m_nPage;
        Add(PrintOp::Kind::StartPage);
    }
    void EndPage() override { Add(PrintOp::Kind::EndPage); }
    void EndDoc() override { Add(PrintOp::Kind::EndDoc); }
    void SelectFont(int tenthsOfPoint) override { m_nFont = tenthsOfPoint; }
    void SelectPen(int style, int width) override
    {
        m_nPenStyle = style;
        m_nPenWidth = width;
    }
    COLORREF SetBkColor(COLORREF color) override
    {
        const COLORREF before = m_bk;
        m_bk = color;
        return before;
    }
    void TextOut(int x, int y, const CString& text) override
    {
        PrintOp& op = Add(PrintOp::Kind::Text);
        op.text = text.str();
        op.x = x;
        op.y = y;
        op.font = m_nFont;
        op.color = m_bk;
    }
    void MoveTo(int x, int y) override
    {
        m_nX = x;
        m_nY = y;
    }
    void LineTo(int x, int y) override
    {
        PrintOp& op = Add(PrintOp::Kind::Line);
        op.x = m_nX;
        op.y = m_nY;
        op.x2 = m_nX = x;
        op.y2 = m_nY = y;
    }
    void FilledRectangle(const CRect& rect, COLORREF fill) override
    {
        PrintOp& op = Add(PrintOp::Kind::Rectangle);
        op.x = rect.left;
        op.y = rect.top;
        op.x2 = rect.right;
        op.y2 = rect.bottom;
        op.color = fill;
    }

    void Clear()
    {
        m_ops.clear();
        m_nPage = 0;
    }
    const std::vector<PrintOp>& Ops() const { return m_ops; }
    int Count(PrintOp::Kind kind) const
    {
        int n = 0;
        for (const PrintOp& op : m_ops)
            n += op.kind == kind;
        return n;
    }
    // The texts drawn, in order; `page` 0 for all pages.
    std::vector<const PrintOp*> Texts(int page = 0) const
    {
        std::vector<const PrintOp*> texts;
        for (const PrintOp& op : m_ops)
            if (op.kind == PrintOp::Kind::Text && (page == 0 || op.page == page)) texts.push_back(&op);
        return texts;
    }
    // The first text equal to `text` at or after op `from`; null when none.
    const PrintOp* FindText(const std::string& text, const PrintOp* from = nullptr) const
    {
        bool started = from == nullptr;
        for (const PrintOp& op : m_ops) {
            if (&op == from) started = true;
            if (started && op.kind == PrintOp::Kind::Text && op.text == text) return &op;
        }
        return nullptr;
    }
    // The text drawn at (x, y) on `page`; null when none.
    const PrintOp* TextAt(int page, int x, int y) const
    {
        for (const PrintOp& op : m_ops)
            if (op.kind == PrintOp::Kind::Text && op.page == page && op.x == x && op.y == y) return &op;
        return nullptr;
    }

private:
    PrintOp& Add(PrintOp::Kind kind)
    {
        PrintOp& op = m_ops.emplace_back();
        op.kind = kind;
        op.page = m_nPage;
        op.penStyle = m_nPenStyle;
        op.penWidth = m_nPenWidth;
        return op;
    }

    int m_nH, m_nV;
    int m_nPage = 0;
    int m_nFont = 0;
    int m_nPenStyle = 0, m_nPenWidth = 0;
    COLORREF m_bk = RGB(255, 255, 255);
    int m_nX = 0, m_nY = 0;
    std::vector<PrintOp> m_ops;
};

} // namespace pf::test
