/*
 * Imitates GDI handles on Qt. Brushes, pens, fonts, bitmaps and icons are heap GdiData objects
 * whose addresses serve as handles, and a live set lets a freed or unknown handle be ignored. A
 * CGdiObject wrapper that is registered in g_wrappers owns its handle; FromHandle hands out
 * temporary wrappers that are emptied when their handle is freed. A CDC owns one DeviceData
 * holding its selected objects and text state. Each drawing call opens a short-lived Target
 * painter on a window surface, a memory bitmap or the printer, and restores it afterward. An
 * optional draw observer receives a description of lines, fills, rectangles, text and print-job
 * steps.
 */
#include "platform/gui/Gdi.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPolygon>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/gui/GdiPrivate.h"
#include "platform/gui/WidgetHost.h"

// ---- handles ---------------------------------------------------------------------------

namespace {

// The handle tables live as long as the process (stock objects and the
// wrappers handed out for them are never freed), so nothing depends on the
// order in which static objects go at exit.
auto& g_live = *new std::unordered_set<const GdiData*>;
// Handle to the wrapper that owns it; a wrapper's destructor frees the handle only while this map
// names that wrapper.
auto& g_wrappers = *new std::unordered_map<const GdiData*, CGdiObject*>;
// Handle to the wrapper made by WrapperFor for a handle with no owner; these wrappers are never
// deleted, and FreeHandle empties them.
auto& g_temporaries = *new std::unordered_map<const GdiData*, CGdiObject*>;
// Set by pf::InjectGdiFailures: while positive, each brush creation returns nullptr and counts it
// down; g_failPens does the same for CreatePen.
int g_failBrushes = 0;
// Window device contexts not yet destroyed, read by pf::LiveWindowDCs.
int g_liveWindowDCs = 0;
int g_failPens = 0;

template <class T> T* NewHandle()
{
    auto* h = new T;
    // A handle is valid exactly from here until FreeHandle takes it out of g_live; Live and
    // IsLiveHandle accept nothing else.
    g_live.insert(h);
    return h;
}

void FreeHandle(GdiData* h)
{
    // Null, stock and unknown pointers are ignored, so freeing a handle a second time does
    // nothing.
    if (!h || h->stock || !g_live.count(h)) return;
    g_live.erase(h);
    // With the owner entry gone, that owner's destructor does not try to free the handle again.
    g_wrappers.erase(h);
    if (auto it = g_temporaries.find(h); it != g_temporaries.end()) {
        // A wrapper handed out for the handle stays valid as an empty object.
        it->second->Detach();
        g_temporaries.erase(it);
    }
    delete h;
}

template <class T> T* MakeStock()
{
    auto* h = new T;
    // The stock flag makes FreeHandle skip the object and keeps Attach from registering an owner
    // for it.
    h->stock = true;
    g_live.insert(h);
    return h;
}

HBRUSH StockBrush(COLORREF color, bool null = false)
{
    auto* b = MakeStock<BrushData>();
    b->kind = null ? BrushData::Kind::Null : BrushData::Kind::Solid;
    b->color = color;
    return b;
}

HPEN StockPen(int style, COLORREF color)
{
    auto* p = MakeStock<PenData>();
    p->style = style;
    p->color = color;
    return p;
}

FontData* StockGuiFont()
{
    static FontData* font = [] {
        auto* f = MakeStock<FontData>();
        f->font = pf::MakeFont("MS Sans Serif", 80);
        // -11 matches the pixel height MakeFont gives 80 tenths of a point: 80 * 96 / 720 = 10.67,
        // rounded to 11.
        f->log.lfHeight = -11;
        std::strncpy(f->log.lfFaceName, "MS Sans Serif", sizeof(f->log.lfFaceName) - 1);
        return f;
    }();
    return font;
}

BitmapData* StockBitmap()
{
    // A 1x1 black bitmap that each new memory DC starts with. Target does not draw on a bitmap one
    // pixel wide, so drawing on such a DC does nothing until a real bitmap is selected.
    static BitmapData* bitmap = [] {
        auto* b = MakeStock<BitmapData>();
        b->image = QImage(1, 1, QImage::Format_RGB32);
        b->image.fill(Qt::black);
        return b;
    }();
    return bitmap;
}

// Returns the owning wrapper if there is one, else an earlier temporary, else a new temporary, so
// repeated calls for one handle give the same pointer.
template <class T, class H> T* WrapperFor(H* handle)
{
    if (!handle) return nullptr;
    if (auto it = g_wrappers.find(handle); it != g_wrappers.end()) return static_cast<T*>(it->second);
    if (auto it = g_temporaries.find(handle); it != g_temporaries.end()) return static_cast<T*>(it->second);
    // A wrapper for a handle nobody wraps (a stock object, a handle made by a
    // free function); it never deletes the handle.
    auto* wrapper = new T;
    wrapper->Attach(handle);
    // Attach registered the new wrapper as owner of a non-stock handle; removing that entry keeps
    // its destructor from freeing the handle.
    g_wrappers.erase(handle);
    g_temporaries[handle] = wrapper;
    return wrapper;
}

template <class T> T* Live(T* handle)
{
    // Used before every read of handle data, so a deleted handle reads as nullptr.
    return handle && g_live.count(handle) ? handle : nullptr;
}

// Empty until pf::SetDrawObserver installs one; each drawing call tests it before building a
// DrawCall.
auto& g_drawObserver = *new pf::DrawObserver;

void ReportPen(pf::DrawCall& call, const DeviceData* d);
void ReportDraw(pf::DrawCall& call, const DeviceData* d);

} // namespace

namespace pf {

void InjectGdiFailures(int brushes, int pens)
{
    g_failBrushes = brushes;
    g_failPens = pens;
}

QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF FromQColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}

int LiveWindowDCs()
{
    return g_liveWindowDCs;
}

bool IsLiveHandle(HGDIOBJ handle)
{
    return handle && g_live.count(handle);
}

QBrush ToQBrush(HBRUSH brush, CPoint origin)
{
    brush = Live(brush);
    // A dead or null brush paints nothing.
    if (!brush || brush->kind == BrushData::Kind::Null) return QBrush(Qt::NoBrush);
    if (brush->kind == BrushData::Kind::Pattern) {
        QBrush b(brush->pattern);
        // A pattern brush is tiled with its pattern shifted to origin, the DC's brush origin.
        b.setTransform(QTransform::fromTranslate(origin.x, origin.y));
        return b;
    }
    return QBrush(ToQColor(brush->color));
}

HBRUSH SysColorBrush(int index)
{
    static auto& brushes = *new std::unordered_map<int, HBRUSH>;
    auto it = brushes.find(index);
    // One stock brush per colour index, made on first request and never freed; since GetSysColor
    // is fixed, its colour never changes.
    if (it == brushes.end()) it = brushes.emplace(index, StockBrush(GetSysColor(index))).first;
    return it->second;
}

} // namespace pf

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
    // COLOR_WINDOWTEXT, COLOR_BTNTEXT and any unlisted index give black.
    default:
        return RGB(0, 0, 0);
    }
}

HGDIOBJ GetStockObject(int object)
{
    // Each stock object is made once, on the first call; an unlisted index returns nullptr, which
    // SelectObject rejects.
    static const HBRUSH white = StockBrush(RGB(255, 255, 255));
    static const HBRUSH ltgray = StockBrush(RGB(192, 192, 192));
    static const HBRUSH gray = StockBrush(RGB(128, 128, 128));
    static const HBRUSH dkgray = StockBrush(RGB(64, 64, 64));
    static const HBRUSH black = StockBrush(RGB(0, 0, 0));
    static const HBRUSH nullBrush = StockBrush(0, true);
    static const HPEN whitePen = StockPen(PS_SOLID, RGB(255, 255, 255));
    static const HPEN blackPen = StockPen(PS_SOLID, RGB(0, 0, 0));
    static const HPEN nullPen = StockPen(PS_NULL, 0);
    switch (object) {
    case WHITE_BRUSH:
        return white;
    case LTGRAY_BRUSH:
        return ltgray;
    case GRAY_BRUSH:
        return gray;
    case DKGRAY_BRUSH:
        return dkgray;
    case BLACK_BRUSH:
        return black;
    case NULL_BRUSH:
        return nullBrush;
    case WHITE_PEN:
        return whitePen;
    case BLACK_PEN:
        return blackPen;
    case NULL_PEN:
        return nullPen;
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
        return StockGuiFont();
    default:
        return nullptr;
    }
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    if (g_failBrushes > 0) {
        --g_failBrushes;
        return nullptr;
    }
    auto* b = NewHandle<BrushData>();
    // Only the low 24 bits are kept, so the top byte of a COLORREF is dropped.
    b->color = color & 0xFFFFFF;
    return b;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    bitmap = Live(bitmap);
    // A dead bitmap also fails; a positive failure count is counted down in either case.
    if (!bitmap || g_failBrushes > 0) {
        if (g_failBrushes > 0) --g_failBrushes;
        return nullptr;
    }
    auto* b = NewHandle<BrushData>();
    b->kind = BrushData::Kind::Pattern;
    // QImage copies are implicitly shared and detach on write, so later drawing on the bitmap or
    // deleting it leaves the brush as it was.
    b->pattern = bitmap->image;
    return b;
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    if (g_failPens > 0) {
        --g_failPens;
        return nullptr;
    }
    auto* p = NewHandle<PenData>();
    p->style = style;
    p->width = width;
    p->color = color & 0xFFFFFF;
    return p;
}

BOOL DeleteObject(HGDIOBJ object)
{
    // Returns FALSE for null, freed or unknown handles; for a stock object it returns TRUE, and
    // the object stays.
    if (!pf::IsLiveHandle(object)) return FALSE;
    FreeHandle(object);
    return TRUE;
}

HBITMAP LoadBitmapImage(UINT id)
{
    // Each picture is decoded once: a page paints its background picture on
    // every build. A bitmap shares the decoded pixels until it is drawn on.
    static std::unordered_map<UINT, QImage> decoded;
    // Missing pictures are cached as null images too, so a bad id is looked up once and returns
    // nullptr every time after.
    auto found = decoded.find(id);
    if (found == decoded.end()) {
        QImage image(QStringLiteral(":/bitmaps/%1.png").arg(id));
        // RGB32 is also the format CreateCompatibleBitmap uses.
        if (!image.isNull()) image = image.convertToFormat(QImage::Format_RGB32);
        found = decoded.emplace(id, std::move(image)).first;
    }
    if (found->second.isNull()) return nullptr;
    auto* b = NewHandle<BitmapData>();
    b->image = found->second;
    return b;
}

HICON LoadIconImage(UINT id, int cx, int cy)
{
    QImage image(QStringLiteral(":/icons/%1.png").arg(id));
    if (image.isNull()) return nullptr;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Scaled only when both sizes are positive and differ; the aspect ratio is not kept.
    if (cx > 0 && cy > 0 && image.size() != QSize(cx, cy))
        image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    auto* icon = NewHandle<IconData>();
    icon->image = image;
    return icon;
}

BOOL DestroyIcon(HICON icon)
{
    return DeleteObject(icon);
}

// ---- wrappers ------------------------------------------------------------------------------

CGdiObject::~CGdiObject()
{
    // Only the registered owner frees the handle; temporaries and wrappers of stock objects leave
    // it alone.
    if (m_hObject && g_wrappers.count(m_hObject) && g_wrappers[m_hObject] == this) DeleteObject();
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject) return FALSE;
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    if (auto it = g_wrappers.find(h); it != g_wrappers.end() && it->second == this) g_wrappers.erase(it);
    FreeHandle(h);
    return TRUE;
}

BOOL CGdiObject::Attach(HGDIOBJ handle)
{
    if (!handle) return FALSE;
    m_hObject = handle;
    // A handle already owned by another wrapper is taken over: the map now names this wrapper, and
    // only its destructor frees the handle.
    if (!handle->stock) g_wrappers[handle] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h) {
        // Only the owner is unregistered; the handle stays live with no owner, and nothing frees
        // it until DeleteObject is called on it.
        if (auto it = g_wrappers.find(h); it != g_wrappers.end() && it->second == this) g_wrappers.erase(it);
    }
    m_hObject = nullptr;
    return h;
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    return Attach(::CreateSolidBrush(color));
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    // A null bitmap fails, and so does a failed brush creation, because Attach refuses nullptr.
    return bitmap && Attach(::CreatePatternBrush(static_cast<HBITMAP>(*bitmap)));
}

CBrush::operator HBRUSH() const
{
    return static_cast<HBRUSH>(m_hObject);
}

CBrush* CBrush::FromHandle(HBRUSH brush)
{
    return WrapperFor<CBrush>(brush);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    return Attach(::CreatePen(style, width, color));
}

CPen::operator HPEN() const
{
    return static_cast<HPEN>(m_hObject);
}

CPen* CPen::FromHandle(HPEN pen)
{
    return WrapperFor<CPen>(pen);
}

BOOL CFont::CreatePointFont(int tenthsOfPoint, const char* face, CDC*)
{
    LOGFONT lf;
    // lfHeight carries tenths of a point here; CreatePointFontIndirect turns it into pixels.
    lf.lfHeight = tenthsOfPoint;
    std::strncpy(lf.lfFaceName, face ? face : "", sizeof(lf.lfFaceName) - 1);
    return CreatePointFontIndirect(&lf);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* font, CDC*)
{
    // Tenths of a point at 96 dpi, whatever the device: a printer gets the same pixel height.
    LOGFONT lf = *font;
    // Example: 100 tenths give -round(13.33) = -13. The negative sign makes CreateFontIndirect
    // take it as the character height.
    lf.lfHeight = -static_cast<LONG>(std::lround(font->lfHeight * 96.0 / 720.0));
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font)
{
    // A face that is not installed is substituted, never refused.
    auto* f = NewHandle<FontData>();
    f->log = *font;
    // Forces a terminator even if the caller's face name filled the whole array.
    f->log.lfFaceName[sizeof(f->log.lfFaceName) - 1] = '\0';
    QFont q(pf::MapFace(f->log.lfFaceName));
    int pixels = std::abs(static_cast<int>(font->lfHeight));
    // A positive lfHeight is a cell height and is cut to 82% for the character height. Example: 20
    // gives 16 pixels, -20 gives 20 pixels, and 0 falls back to 11.
    if (font->lfHeight > 0) pixels = std::max(1, static_cast<int>(std::lround(pixels * 0.82))); // cell height
    q.setPixelSize(pixels > 0 ? pixels : 11);
    pf::FitFaceWidth(q, f->log.lfFaceName);
    q.setWeight(
        static_cast<QFont::Weight>(std::clamp(font->lfWeight > 0 ? static_cast<int>(font->lfWeight) : 400, 100, 900)));
    q.setItalic(font->lfItalic);
    q.setUnderline(font->lfUnderline);
    q.setStrikeOut(font->lfStrikeOut);
    f->font = q;
    return Attach(f);
}

BOOL CFont::GetLogFont(LOGFONT* font) const
{
    auto* f = Live(static_cast<FontData*>(m_hObject));
    if (!f) return FALSE;
    *font = f->log;
    return TRUE;
}

CFont::operator HFONT() const
{
    return static_cast<HFONT>(m_hObject);
}

CFont* CFont::FromHandle(HFONT font)
{
    return WrapperFor<CFont>(font);
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    return Attach(LoadBitmapImage(id));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    // A non-positive size fails without making a handle; a new bitmap starts black.
    if (width <= 0 || height <= 0) return FALSE;
    auto* b = NewHandle<BitmapData>();
    b->image = QImage(width, height, QImage::Format_RGB32);
    b->image.fill(Qt::black);
    return Attach(b);
}

BOOL CBitmap::GetBitmap(BITMAP* info) const
{
    auto* b = Live(static_cast<BitmapData*>(m_hObject));
    if (!b) return FALSE;
    info->bmWidth = b->image.width();
    info->bmHeight = b->image.height();
    info->bmWidthBytes = static_cast<LONG>(b->image.bytesPerLine());
    // Every bitmap made in this file is RGB32, so 32 bits per pixel is reported whatever the image
    // holds.
    info->bmBitsPixel = 32;
    return TRUE;
}

CSize CBitmap::GetSize() const
{
    auto* b = Live(static_cast<BitmapData*>(m_hObject));
    return b ? CSize(b->image.width(), b->image.height()) : CSize();
}

CBitmap::operator HBITMAP() const
{
    return static_cast<HBITMAP>(m_hObject);
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap)
{
    return WrapperFor<CBitmap>(bitmap);
}

// ---- device contexts -------------------------------------------------------------------------

DeviceData::DeviceData()
    : pen(static_cast<HPEN>(GetStockObject(BLACK_PEN))), brush(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))),
      font(StockGuiFont())
{
}

DeviceData::~DeviceData()
{
    if (kind == Kind::Window) --g_liveWindowDCs;
    if (printPainter && printPainter->isActive()) printPainter->end();
}

namespace {

// A painter on the DC's target for one drawing operation.
class Target {
public:
    // Opens its own painter on a window's surface or a memory DC's bitmap, or borrows the printer
    // painter that StartDoc began. An Info DC, a destroyed window or a one-pixel-wide bitmap gives
    // no painter, and each drawing call then returns early.
    explicit Target(DeviceData* d) : m_d(d)
    {
        if (!d) return;
        switch (d->kind) {
        case DeviceData::Kind::Window:
            // The alive flag is read before wnd is touched, so a window DC never dereferences its
            // window once that flag is false.
            if (*d->wndAlive && d->wnd->GetSafeHwnd()) {
                QImage* surface = pf::WndAccess::Surface(d->wnd);
                if (surface && !surface->isNull()) m_own.begin(surface);
            }
            break;
        case DeviceData::Kind::Memory:
            if (BitmapData* b = Live(d->bitmap); b && b->image.width() > 1) m_own.begin(&b->image);
            break;
        case DeviceData::Kind::Printer:
            if (d->printPainter && d->printPainter->isActive()) m_shared = d->printPainter.get();
            break;
        case DeviceData::Kind::Info:
            break;
        }
        if (QPainter* p = get()) {
            // The save/restore pair keeps the pen, font, composition mode and transform one call
            // sets from carrying into the next call on the shared printer painter.
            p->save();
            // Antialiasing is off so lines and fills land on whole pixels.
            p->setRenderHint(QPainter::Antialiasing, false);
            p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        }
    }
    ~Target()
    {
        if (QPainter* p = get()) p->restore();
        if (m_own.isActive()) {
            m_own.end();
            // Only a window surface this Target actually painted on is reported as drawn.
            if (m_d->kind == DeviceData::Kind::Window) pf::WndAccess::SurfaceDrawn(m_d->wnd);
        }
    }
    QPainter* get() { return m_shared ? m_shared : (m_own.isActive() ? &m_own : nullptr); }
    QPainter* operator->() { return get(); }
    explicit operator bool() { return get() != nullptr; }

private:
    DeviceData* m_d;
    QPainter m_own;
    QPainter* m_shared = nullptr;
};

QPen ToQPen(HPEN pen)
{
    pen = Live(pen);
    if (!pen || pen->style == PS_NULL) return QPen(Qt::NoPen);
    QPen q(pf::ToQColor(pen->color));
    switch (pen->style) {
    case PS_DASH:
        q.setStyle(Qt::DashLine);
        break;
    case PS_DOT:
        q.setStyle(Qt::DotLine);
        break;
    case PS_DASHDOT:
        q.setStyle(Qt::DashDotLine);
        break;
    case PS_DASHDOTDOT:
        q.setStyle(Qt::DashDotDotLine);
        break;
    // Any other style draws solid.
    default:
        q.setStyle(Qt::SolidLine);
        break;
    }
    if (pen->width <= 1) {
        // Width 0 is Qt's cosmetic pen, one device pixel thick.
        q.setWidth(0); // one pixel whatever the device
        q.setCapStyle(Qt::FlatCap);
    } else {
        q.setWidth(pen->width);
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
    }
    return q;
}

// 0 means no outline; widths 0 and 1 both draw one pixel.
int PenWidth(HPEN pen)
{
    pen = Live(pen);
    if (!pen || pen->style == PS_NULL) return 0;
    return pen->width <= 1 ? 1 : pen->width;
}

const QFont& FontOf(const DeviceData* d)
{
    FontData* f = Live(d->font);
    // A font deleted while still selected falls back to the stock GUI font.
    return (f ? f : StockGuiFont())->font;
}

QFontMetrics MetricsOf(const DeviceData* d)
{
    // A printer DC measures at the printer's resolution, so extents match what is printed.
    if (d->kind == DeviceData::Kind::Printer && d->printer) return QFontMetrics(FontOf(d), d->printer.get());
    return QFontMetrics(FontOf(d));
}

// The pixels a one-pixel line from a to b covers, b left out.
QPolygon LinePixels(QPoint a, QPoint b)
{
    // Bresenham's line stepping. Example: (0,0) to (3,1) gives (0,0), (1,0), (2,1). The end point
    // is left out, so where Polyline segments meet the joint is plotted only once.
    QPolygon points;
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        points << QPoint(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return points;
}

void DrawLine(QPainter* p, DeviceData* d, QPoint a, QPoint b)
{
    // A zero-length line draws nothing and is not reported.
    if (a == b) return;
    if (g_drawObserver) {
        pf::DrawCall call{pf::DrawCall::Kind::Line};
        call.x = a.x(), call.y = a.y(), call.x2 = b.x(), call.y2 = b.y();
        ReportPen(call, d);
        ReportDraw(call, d);
    }
    const QPen pen = ToQPen(d->pen);
    if (pen.style() == Qt::NoPen) return;
    p->setPen(pen);
    // Solid one-pixel lines are plotted point by point so their pixels match LinePixels exactly;
    // dashed and wide pens go through drawLine.
    if (pen.width() == 0 && pen.style() == Qt::SolidLine) {
        p->drawPoints(LinePixels(a, b));
    } else {
        p->drawLine(a, b);
    }
}

// A memory DC yields a copy from its selected bitmap and a live window yields a grab of its
// widget. A printer or Info DC, or a dead window, yields a null image, and the callers return
// FALSE.
QImage SourceImage(CDC* source, const QRect& area)
{
    DeviceData* s = source ? source->GetSafeHdc() : nullptr;
    if (!s) return {};
    if (s->kind == DeviceData::Kind::Memory) {
        BitmapData* b = Live(s->bitmap);
        return b ? b->image.copy(area) : QImage();
    }
    if (s->kind == DeviceData::Kind::Window && *s->wndAlive && s->wnd->GetSafeHwnd()) {
        // What the window shows, its children included.
        return s->wnd->GetWidget()->grab(area).toImage();
    }
    return {};
}

} // namespace

CDC::CDC() = default;

CDC::~CDC()
{
    // A CDC owns its DeviceData until Detach, so destroying it deletes the device.
    Release();
}

void CDC::Bind(HDC dc)
{
    // Any device bound before is deleted first; the owner back-pointer is what FromHandle returns.
    Release();
    m_hDC = dc;
    if (dc) dc->owner = this;
}

void CDC::Release()
{
    delete m_hDC;
    m_hDC = nullptr;
}

CDC* CDC::FromHandle(HDC dc)
{
    // Returns the owning CDC, or nullptr for a detached device; no wrapper is created.
    return dc ? dc->owner : nullptr;
}

BOOL CDC::Attach(HDC dc)
{
    if (!dc) return FALSE;
    Bind(dc);
    return TRUE;
}

HDC CDC::Detach()
{
    HDC dc = m_hDC;
    m_hDC = nullptr;
    // The detached device stays alive and the caller now owns it; FromHandle gives nullptr for it.
    if (dc) dc->owner = nullptr;
    return dc;
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    auto* d = new DeviceData;
    d->kind = DeviceData::Kind::Memory;
    // The DC starts on the 1x1 stock bitmap, so it draws nothing until a bitmap is selected.
    d->bitmap = StockBitmap();
    Bind(d);
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC) return FALSE;
    Release();
    return TRUE;
}

CPen* CDC::SelectObject(CPen* pen)
{
    // Returns the wrapper of the pen selected before, either its owner or a temporary, or nullptr
    // when the selection was refused.
    return CPen::FromHandle(static_cast<HPEN>(SelectObject(pen ? pen->GetSafeHandle() : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(SelectObject(brush ? brush->GetSafeHandle() : nullptr)));
}

CFont* CDC::SelectObject(CFont* font)
{
    return CFont::FromHandle(static_cast<HFONT>(SelectObject(font ? font->GetSafeHandle() : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(SelectObject(bitmap ? bitmap->GetSafeHandle() : nullptr)));
}

CGdiObject* CDC::SelectStockObject(int object)
{
    HGDIOBJ h = GetStockObject(object);
    HGDIOBJ previous = SelectObject(h);
    if (dynamic_cast<PenData*>(previous)) return CPen::FromHandle(static_cast<HPEN>(previous));
    if (dynamic_cast<BrushData*>(previous)) return CBrush::FromHandle(static_cast<HBRUSH>(previous));
    if (dynamic_cast<FontData*>(previous)) return CFont::FromHandle(static_cast<HFONT>(previous));
    return nullptr;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    // A dead or unknown handle leaves the selection unchanged and returns nullptr.
    if (!m_hDC || !pf::IsLiveHandle(object)) return nullptr;
    if (auto* pen = dynamic_cast<PenData*>(object)) return std::exchange(m_hDC->pen, pen);
    if (auto* brush = dynamic_cast<BrushData*>(object)) return std::exchange(m_hDC->brush, brush);
    if (auto* font = dynamic_cast<FontData*>(object)) return std::exchange(m_hDC->font, font);
    if (auto* bitmap = dynamic_cast<BitmapData*>(object)) {
        // Only memory DCs take bitmaps.
        if (m_hDC->kind != DeviceData::Kind::Memory) return nullptr;
        return std::exchange(m_hDC->bitmap, bitmap);
    }
    return nullptr;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    if (!m_hDC) return 0;
    return std::exchange(m_hDC->textColor, color & 0xFFFFFF);
}

COLORREF CDC::GetTextColor() const
{
    return m_hDC ? m_hDC->textColor : 0;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    if (!m_hDC) return 0;
    return std::exchange(m_hDC->bkColor, color & 0xFFFFFF);
}

COLORREF CDC::GetBkColor() const
{
    // Without a device these getters report white, black text and OPAQUE.
    return m_hDC ? m_hDC->bkColor : 0xFFFFFF;
}

int CDC::SetBkMode(int mode)
{
    if (!m_hDC) return 0;
    return std::exchange(m_hDC->bkMode, mode);
}

int CDC::GetBkMode() const
{
    return m_hDC ? m_hDC->bkMode : OPAQUE;
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    if (!m_hDC) return {};
    return std::exchange(m_hDC->brushOrigin, CPoint(x, y));
}

int CDC::SetStretchBltMode(int mode)
{
    if (!m_hDC) return 0;
    return std::exchange(m_hDC->stretchMode, mode);
}

void CDC::FillRect(const CRect& rect, CBrush* brush)
{
    FillRect(rect, brush ? static_cast<HBRUSH>(*brush) : nullptr);
}

void CDC::FillRect(const CRect& rect, HBRUSH brush)
{
    Target p(m_hDC);
    // A rectangle without area draws nothing and is not reported.
    if (!p || rect.IsRectEmpty()) return;
    if (g_drawObserver) {
        pf::DrawCall call{pf::DrawCall::Kind::Fill};
        call.x = rect.left, call.y = rect.top, call.x2 = rect.right, call.y2 = rect.bottom;
        if (BrushData* b = Live(brush)) call.color = b->color;
        ReportDraw(call, m_hDC);
    }
    // The right and bottom edges are excluded: the QRect is built from width and height.
    p->fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), pf::ToQBrush(brush, m_hDC->brushOrigin));
}

void CDC::FillSolidRect(const CRect& rect, COLORREF color)
{
    // The background colour is set before the painter check, so it stays changed, even when
    // nothing is drawn, for later opaque text.
    SetBkColor(color);
    Target p(m_hDC);
    if (!p || rect.IsRectEmpty()) return;
    if (g_drawObserver) {
        pf::DrawCall call{pf::DrawCall::Kind::Fill};
        call.x = rect.left, call.y = rect.top, call.x2 = rect.right, call.y2 = rect.bottom;
        call.color = color & 0xFFFFFF;
        ReportDraw(call, m_hDC);
    }
    p->fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), pf::ToQColor(color));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    FillSolidRect(CRect(x, y, x + cx, y + cy), color);
}

void CDC::FrameRect(const CRect& rect, CBrush* brush)
{
    if (rect.IsRectEmpty()) return;
    const HBRUSH b = brush ? static_cast<HBRUSH>(*brush) : nullptr;
    // Four one-pixel strips along the inside edges. Example: (0,0,10,5) fills row 0, row 4, column
    // 0 and column 9; the corners are filled twice.
    FillRect(CRect(rect.left, rect.top, rect.right, rect.top + 1), b);
    FillRect(CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), b);
    FillRect(CRect(rect.left, rect.top, rect.left + 1, rect.bottom), b);
    FillRect(CRect(rect.right - 1, rect.top, rect.right, rect.bottom), b);
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    Target p(m_hDC);
    if (!p) return FALSE;
    // The corners may be given in any order.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (g_drawObserver) {
        pf::DrawCall call{pf::DrawCall::Kind::Rectangle};
        call.x = left, call.y = top, call.x2 = right, call.y2 = bottom;
        ReportPen(call, m_hDC);
        if (BrushData* b = Live(m_hDC->brush)) call.background = b->color;
        ReportDraw(call, m_hDC);
    }
    const int pw = PenWidth(m_hDC->pen);
    const QBrush brush = pf::ToQBrush(m_hDC->brush, m_hDC->brushOrigin);
    // Example: (0,0,10,10) without a pen fills a 9x9 block at (0,0).
    if (pw == 0) {
        // Without a pen the figure is one pixel smaller each way.
        if (right - left > 1 && bottom - top > 1)
            p->fillRect(QRect(left, top, right - left - 1, bottom - top - 1), brush);
        return TRUE;
    }
    // Example: (0,0,10,10) with a 2-pixel pen fills a 6x6 block at (2,2), then four 2-pixel bands
    // along the inside edges. The figure stays within 10x10.
    if (right - left > 2 * pw && bottom - top > 2 * pw)
        p->fillRect(QRect(left + pw, top + pw, right - left - 2 * pw, bottom - top - 2 * pw), brush);
    // The outline lies inside the rectangle.
    const QBrush penBrush(pf::ToQColor(Live(m_hDC->pen)->color));
    // The min and max calls keep each band inside the rectangle when it is smaller than twice the
    // pen width.
    p->fillRect(QRect(left, top, right - left, std::min(pw, bottom - top)), penBrush);
    p->fillRect(QRect(left, std::max(top, bottom - pw), right - left, std::min(pw, bottom - top)), penBrush);
    p->fillRect(QRect(left, top, std::min(pw, right - left), bottom - top), penBrush);
    p->fillRect(QRect(std::max(left, right - pw), top, std::min(pw, right - left), bottom - top), penBrush);
    return TRUE;
}

CPoint CDC::MoveTo(int x, int y)
{
    if (!m_hDC) return {};
    return std::exchange(m_hDC->position, CPoint(x, y));
}

BOOL CDC::LineTo(int x, int y)
{
    if (!m_hDC) return FALSE;
    {
        Target p(m_hDC);
        if (p) DrawLine(p.get(), m_hDC, QPoint(m_hDC->position.x, m_hDC->position.y), QPoint(x, y));
    }
    // The current position moves even when no painter could be opened.
    m_hDC->position = CPoint(x, y);
    return TRUE;
}

CPoint CDC::GetCurrentPosition() const
{
    return m_hDC ? m_hDC->position : CPoint();
}

BOOL CDC::Polyline(const CPoint* points, int count)
{
    Target p(m_hDC);
    // Fewer than two points draw nothing and return FALSE; the current position is neither read
    // nor moved.
    if (!p || count < 2) return FALSE;
    for (int i = 1; i < count; ++i)
        DrawLine(p.get(), m_hDC, QPoint(points[i - 1].x, points[i - 1].y), QPoint(points[i].x, points[i].y));
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    Target p(m_hDC);
    // All bits set means nothing could be drawn on.
    if (!p) return static_cast<COLORREF>(-1);
    p->fillRect(QRect(x, y, 1, 1), pf::ToQColor(color));
    return color & 0xFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!m_hDC) return static_cast<COLORREF>(-1);
    const QImage* image = nullptr;
    if (m_hDC->kind == DeviceData::Kind::Memory) {
        if (BitmapData* b = Live(m_hDC->bitmap)) image = &b->image;
    } else if (m_hDC->kind == DeviceData::Kind::Window && *m_hDC->wndAlive && m_hDC->wnd->GetSafeHwnd()) {
        image = pf::WndAccess::Surface(m_hDC->wnd);
    }
    // Printer and Info DCs and coordinates outside the image also return all bits set.
    if (!image || !image->valid(x, y)) return static_cast<COLORREF>(-1);
    return pf::FromQColor(image->pixelColor(x, y));
}

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    Target p(m_hDC);
    if (!p) return FALSE;
    const QString s = pf::ToQt(text);
    const QFontMetrics fm = MetricsOf(m_hDC);
    if (g_drawObserver) {
        pf::DrawCall call{pf::DrawCall::Kind::Text};
        call.text = text;
        call.x = x, call.y = y;
        call.color = m_hDC->textColor;
        call.background = m_hDC->bkColor;
        call.bkMode = m_hDC->bkMode;
        if (FontData* f = Live(m_hDC->font)) call.font = f->log;
        ReportDraw(call, m_hDC);
    }
    // (x, y) is the top left of the text cell; the baseline is placed at the ascent below it.
    p->translate(x, y);
    // lfEscapement is in tenths of a degree, counter-clockwise, so 900 becomes rotate(-90) in Qt's
    // clockwise terms.
    if (FontData* f = Live(m_hDC->font); f && f->log.lfEscapement != 0) p->rotate(-f->log.lfEscapement / 10.0);
    // In opaque mode the advance-by-height box is filled in the rotated frame before the text is
    // drawn.
    if (m_hDC->bkMode == OPAQUE)
        p->fillRect(QRect(0, 0, fm.horizontalAdvance(s), fm.height()), pf::ToQColor(m_hDC->bkColor));
    p->setRenderHint(QPainter::TextAntialiasing, true);
    p->setFont(FontOf(m_hDC));
    p->setPen(pf::ToQColor(m_hDC->textColor));
    p->drawText(QPoint(0, fm.ascent()), s);
    return TRUE;
}

CSize CDC::GetTextExtent(const CString& text) const
{
    if (!m_hDC) return {};
    const QFontMetrics fm = MetricsOf(m_hDC);
    // Needs only a device, not a painter, so it also works on an Info DC.
    return CSize(fm.horizontalAdvance(pf::ToQt(text)), fm.height());
}

int CDC::GetTextHeight() const
{
    return m_hDC ? MetricsOf(m_hDC).height() : 0;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop)
{
    Target p(m_hDC);
    if (!p || width <= 0 || height <= 0) return FALSE;
    const QRect to(x, y, width, height);
    // BLACKNESS and WHITENESS ignore the source.
    if (rop == BLACKNESS || rop == WHITENESS) {
        p->fillRect(to, rop == BLACKNESS ? Qt::black : Qt::white);
        return TRUE;
    }
    // A bitmap gives only the pixels it has: the part of the area outside it
    // keeps what the destination showed.
    QRect area(sx, sy, width, height);
    if (DeviceData* s = source ? source->GetSafeHdc() : nullptr; s && s->kind == DeviceData::Kind::Memory) {
        const BitmapData* b = Live(s->bitmap);
        if (!b) return FALSE;
        area &= b->image.rect();
        if (area.isEmpty()) return TRUE;
    }
    // Window sources are grabbed as asked, without this clipping.
    const QImage image = SourceImage(source, area);
    if (image.isNull()) return FALSE;
    x += area.left() - sx;
    y += area.top() - sy;
    switch (rop) {
    case SRCAND:
        p->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        break;
    case SRCPAINT:
        p->setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        break;
    // Any other raster operation copies the source over the destination.
    default:
        p->setCompositionMode(QPainter::CompositionMode_Source);
        break;
    }
    p->drawImage(QPoint(x, y), image);
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh, DWORD)
{
    Target p(m_hDC);
    if (!p || width == 0 || height == 0 || sw <= 0 || sh <= 0) return FALSE;
    const QImage image = SourceImage(source, QRect(sx, sy, sw, sh));
    if (image.isNull()) return FALSE;
    // The source area is scaled to fill the destination rectangle.
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->drawImage(QRect(x, y, width, height), image);
    return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    Target p(m_hDC);
    IconData* i = Live(icon);
    if (!p || !i) return FALSE;
    p->drawImage(QPoint(x, y), i->image);
    return TRUE;
}

BOOL CDC::DrawFrameControl(CRect* rect, UINT type, UINT state)
{
    Target p(m_hDC);
    // Only push buttons are drawn; any other type or state returns FALSE.
    if (!p || type != DFC_BUTTON || !(state & DFCS_BUTTONPUSH)) return FALSE;
    QStyleOptionButton option;
    option.rect = QRect(rect->left, rect->top, rect->Width(), rect->Height());
    option.palette = QApplication::palette();
    option.state = (state & DFCS_INACTIVE) ? QStyle::State_None : QStyle::State_Enabled;
    // Pushed or checked buttons are drawn sunken, others raised; an inactive one is drawn without
    // State_Enabled.
    option.state |= (state & (DFCS_PUSHED | DFCS_CHECKED)) ? QStyle::State_Sunken : QStyle::State_Raised;
    QApplication::style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, p.get());
    return TRUE;
}

int CDC::GetDeviceCaps(int index) const
{
    // Printer values come from QPrinter in device pixels.
    if (m_hDC && m_hDC->kind == DeviceData::Kind::Printer && m_hDC->printer) {
        QPrinter* printer = m_hDC->printer.get();
        const QRectF page = printer->pageRect(QPrinter::DevicePixel);
        const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
        const int dpi = printer->resolution();
        switch (index) {
        case HORZRES:
            return static_cast<int>(page.width());
        case VERTRES:
            return static_cast<int>(page.height());
        case LOGPIXELSX:
        case LOGPIXELSY:
            return dpi;
        case HORZSIZE:
            return static_cast<int>(page.width() * 25.4 / dpi);
        case VERTSIZE:
            return static_cast<int>(page.height() * 25.4 / dpi);
        case PHYSICALWIDTH:
            return static_cast<int>(paper.width());
        case PHYSICALHEIGHT:
            return static_cast<int>(paper.height());
        case PHYSICALOFFSETX:
            // The offset of the printable area from the paper edge.
            return static_cast<int>(page.left() - paper.left());
        case PHYSICALOFFSETY:
            return static_cast<int>(page.top() - paper.top());
        case BITSPIXEL:
            return 24;
        case PLANES:
            return 1;
        default:
            return 0;
        }
    }
    // Screen values assume 96 dpi. Example: HORZSIZE of a 1920-pixel screen is 1920 * 25.4 / 96 =
    // 508 millimetres.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    switch (index) {
    case HORZRES:
        return screen.width();
    case VERTRES:
        return screen.height();
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case HORZSIZE:
        return static_cast<int>(screen.width() * 25.4 / 96);
    case VERTSIZE:
        return static_cast<int>(screen.height() * 25.4 / 96);
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    default:
        return 0;
    }
}

// ---- printer DCs -----------------------------------------------------------------------------

int CDC::StartDoc(const DOCINFO* info)
{
    // Fails on a DC that is not a printer DC and when a document is already started. The painter
    // begun here is the one Target borrows for all drawing until EndDoc or AbortDoc.
    if (!m_hDC || m_hDC->kind != DeviceData::Kind::Printer || !m_hDC->printer || m_hDC->docStarted) return -1;
    QPrinter* printer = m_hDC->printer.get();
    if (info && info->lpszDocName) printer->setDocName(pf::ToQt(info->lpszDocName));
    if (info && info->lpszOutput) printer->setOutputFileName(pf::ToQt(info->lpszOutput));
    m_hDC->printPainter = std::make_unique<QPainter>();
    if (!m_hDC->printPainter->begin(printer)) {
        // If the painter cannot begin, it is discarded and docStarted stays false.
        m_hDC->printPainter.reset();
        return -1;
    }
    m_hDC->docStarted = true;
    m_hDC->pagesStarted = 0;
    if (g_drawObserver) {
        pf::DrawCall call{pf::DrawCall::Kind::StartDoc};
        if (info && info->lpszDocName) call.text = info->lpszDocName;
        ReportDraw(call, m_hDC);
    }
    return 1;
}

int CDC::StartDoc(const char* docName)
{
    DOCINFO info;
    info.lpszDocName = docName;
    return StartDoc(&info);
}

int CDC::StartPage()
{
    if (!m_hDC || !m_hDC->docStarted) return -1;
    // The first page comes with the document.
    if (m_hDC->pagesStarted > 0 && !m_hDC->printer->newPage()) return -1;
    ++m_hDC->pagesStarted;
    if (g_drawObserver) {
        pf::DrawCall call{pf::DrawCall::Kind::StartPage};
        ReportDraw(call, m_hDC);
    }
    return 1;
}

// Only reports; the page is finished by the next StartPage's newPage or by EndDoc.
int CDC::EndPage()
{
    if (!m_hDC || !m_hDC->docStarted) return -1;
    if (g_drawObserver) {
        pf::DrawCall call{pf::DrawCall::Kind::EndPage};
        ReportDraw(call, m_hDC);
    }
    return 1;
}

int CDC::EndDoc()
{
    if (!m_hDC || !m_hDC->docStarted) return -1;
    // Ending the painter finishes the job on the printer.
    m_hDC->printPainter->end();
    m_hDC->printPainter.reset();
    m_hDC->docStarted = false;
    if (g_drawObserver) {
        pf::DrawCall call{pf::DrawCall::Kind::EndDoc};
        ReportDraw(call, m_hDC);
    }
    return 1;
}

int CDC::AbortDoc()
{
    if (!m_hDC || !m_hDC->docStarted) return -1;
    // The printer is aborted before the painter ends, and nothing is reported to the observer.
    m_hDC->printer->abort();
    m_hDC->printPainter->end();
    m_hDC->printPainter.reset();
    m_hDC->docStarted = false;
    return 1;
}

// ---- window DCs ------------------------------------------------------------------------------

namespace {

HDC NewWindowDevice(CWnd* wnd)
{
    auto* d = new DeviceData;
    d->kind = DeviceData::Kind::Window;
    // Each window device counts once here, and ~DeviceData takes it off again.
    ++g_liveWindowDCs;
    d->wnd = wnd;
    d->wndAlive = pf::WndAccess::Alive(wnd);
    return d;
}

} // namespace

namespace pf {

std::unique_ptr<CDC> MakeWindowDC(CWnd* wnd)
{
    auto dc = std::make_unique<CDC>();
    dc->Attach(NewWindowDevice(wnd));
    return dc;
}

std::unique_ptr<CDC> MakeInfoDC()
{
    auto dc = std::make_unique<CDC>();
    // A new DeviceData with no window, bitmap or printer, so drawing through it returns early.
    dc->Attach(new DeviceData);
    return dc;
}

void DrawControlText(CDC* dc, const QRect& rect, int flags, const QString& text, const QFont& font, bool disabled)
{
    DeviceData* d = dc->GetSafeHdc();
    Target p(d);
    if (!p || text.isEmpty()) return;
    p->setFont(font);
    const QRect bounds = p->boundingRect(rect, flags, text);
    // Opaque mode fills only the text's bounding box, clipped to rect, not the whole rect.
    if (d->bkMode == OPAQUE) p->fillRect(bounds.intersected(rect), ToQColor(d->bkColor));
    p->setRenderHint(QPainter::TextAntialiasing, true);
    // Disabled text is always COLOR_GRAYTEXT, whatever the DC's text colour; the font is the one
    // passed, not the one selected.
    p->setPen(ToQColor(disabled ? GetSysColor(COLOR_GRAYTEXT) : d->textColor));
    p->drawText(rect, flags, text);
}

} // namespace pf

CPaintDC::CPaintDC(CWnd* wnd) : m_pWnd(wnd)
{
    Bind(NewWindowDevice(wnd));
    pf::WndAccess::BeginPaint(wnd, this);
}

// The device goes with ~CDC, which also takes it off the live window-DC count.
CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* wnd)
{
    Bind(NewWindowDevice(wnd));
}

CClientDC::~CClientDC() = default;

// ---- the draw observer -----------------------------------------------------------------------

namespace {

void ReportPen(pf::DrawCall& call, const DeviceData* d)
{
    // A dead pen is reported as PS_NULL of width 0, and call.color is left as it was.
    if (PenData* pen = Live(d->pen)) {
        call.penStyle = pen->style;
        call.penWidth = pen->width;
        call.color = pen->color;
    } else {
        call.penStyle = PS_NULL;
        call.penWidth = 0;
    }
}

void ReportDraw(pf::DrawCall& call, const DeviceData* d)
{
    // Tells the observer which device the call drew on.
    call.dc = const_cast<DeviceData*>(d);
    g_drawObserver(call);
}

} // namespace

namespace pf {

DrawObserver SetDrawObserver(DrawObserver observer)
{
    // Returns the previous observer so it can be put back; an empty observer turns reporting off.
    return std::exchange(g_drawObserver, std::move(observer));
}

} // namespace pf
