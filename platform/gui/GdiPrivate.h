// Internal: what the drawing handles hold. Only the layer's sources include it.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/gui/Gdi.h"

class QPrinter;

struct BrushData : GdiData {
    enum class Kind { Solid, Pattern, Null } kind = Kind::Solid;
    COLORREF color = 0;
    QImage pattern;
};

struct PenData : GdiData {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct FontData : GdiData {
    QFont font;
    LOGFONT log;
};

struct BitmapData : GdiData {
    QImage image;
};

struct IconData : GdiData {
    QImage image;
};

// The state and target of a device context.
struct DeviceData {
    enum class Kind { Window, Memory, Printer, Info } kind = Kind::Info;
    CDC* owner = nullptr;

    // Window DCs: the window and whether it still lives.
    CWnd* wnd = nullptr;
    std::shared_ptr<bool> wndAlive;

    // Memory DCs: the bitmap selected into it.
    HBITMAP bitmap = nullptr;

    // Printer DCs.
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> printPainter;
    bool docStarted = false;
    int pagesStarted = 0;

    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    CPoint position;
    CPoint brushOrigin;
    int stretchMode = BLACKONWHITE;

    DeviceData();
    ~DeviceData();
};

namespace pf {

QColor ToQColor(COLORREF color);
COLORREF FromQColor(const QColor& color);
// The Qt brush of a handle, aligned to `origin` (a pattern's top-left).
QBrush ToQBrush(HBRUSH brush, CPoint origin);
bool IsLiveHandle(HGDIOBJ handle);
// The stock brush of a system colour.
HBRUSH SysColorBrush(int index);

// A DC over a window's surface, for the layer's own painting of the window.
std::unique_ptr<CDC> MakeWindowDC(CWnd* wnd);
// A DC that only carries colours (for asking OnCtlColor on behalf of a natively drawn control).
std::unique_ptr<CDC> MakeInfoDC();

// Draws a static's or button's text into `dc`'s target with the DC's colours and mode.
void DrawControlText(CDC* dc, const QRect& rect, int flags, const QString& text, const QFont& font, bool disabled);

} // namespace pf
