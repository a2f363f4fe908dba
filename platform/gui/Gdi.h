// Drawing: device contexts, pens, brushes, fonts, bitmaps and icons.
//
// The semantics are those the painting code is written against:
//  - selecting an object returns the one selected before, to be put back;
//  - rectangles are (left, top, right, bottom) with right and bottom
//    exclusive; Rectangle draws its outline with the current pen inside
//    the rectangle and fills the inside with the current brush;
//  - LineTo leaves out its end point; TextOut places the top-left of the
//    text cell at the point;
//  - text colour, background colour and mode (OPAQUE fills the text cell);
//  - colours are COLORREF 0x00BBGGRR; fonts are sized at 96 dpi.
//
// A window DC draws into the window's kept surface, which the window shows
// from then on, also outside its paint handling. A memory DC draws into the
// bitmap selected into it. A printer DC draws pages of a print job.
#pragma once

#include <functional>
#include <memory>

#include "platform/gui/MessageMap.h"
#include "platform/gui/Wnd.h"

class QPainter;

// ---- handles ---------------------------------------------------------------------

struct GdiData {
    virtual ~GdiData() = default;
    bool stock = false; // stock objects are never deleted
};
using HGDIOBJ = GdiData*;

struct BrushData; // HBRUSH (MessageMap.h)
struct PenData;
struct FontData;
struct BitmapData;
struct IconData;
struct DeviceData;
using HPEN = PenData*;
using HFONT = FontData*;
using HBITMAP = BitmapData*;
using HICON = IconData*;
using HDC = DeviceData*;

// ---- constants ----------------------------------------------------------------------

enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6
};
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = NULL_BRUSH,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    SYSTEM_FONT = 13,
    DEFAULT_GUI_FONT = 17,
};
enum : DWORD {
    SRCCOPY = 0x00CC0020,
    SRCAND = 0x008800C6,
    SRCPAINT = 0x00EE0086,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062
};
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
// Device capabilities.
enum : int {
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111,
    PHYSICALOFFSETX = 112,
    PHYSICALOFFSETY = 113,
};
// DrawFrameControl.
enum : UINT {
    DFC_BUTTON = 4,
    DFCS_BUTTONPUSH = 0x0010,
    DFCS_INACTIVE = 0x0100,
    DFCS_PUSHED = 0x0200,
    DFCS_CHECKED = 0x0400
};
// Owner-drawn items.
enum : UINT {
    ODT_BUTTON = 4,
    ODA_DRAWENTIRE = 1,
    ODS_SELECTED = 0x1,
    ODS_GRAYED = 0x2,
    ODS_DISABLED = 0x4,
    ODS_FOCUS = 0x10
};

struct DRAWITEMSTRUCT {
    UINT CtlType = ODT_BUTTON;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    CWnd* hwndItem = nullptr;
    HDC hDC = nullptr;
    CRect rcItem;
    uintptr_t itemData = 0;
};

struct DOCINFO {
    int cbSize = sizeof(DOCINFO);
    const char* lpszDocName = nullptr;
    const char* lpszOutput = nullptr;
};

// The description of a font, as CreateFontIndirect takes it. lfHeight < 0 is
// the character height in pixels, > 0 the cell height.
struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0; // tenths of a degree, counter-clockwise
    LONG lfOrientation = 0;
    LONG lfWeight = 400;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    char lfFaceName[32] = {};
};

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 32;
};

// ---- objects --------------------------------------------------------------------------

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // Releases the object (a stock object is only let go).
    BOOL DeleteObject();
    // Takes over a handle; returns FALSE when the handle is null.
    BOOL Attach(HGDIOBJ handle);
    HGDIOBJ Detach();

protected:
    HGDIOBJ m_hObject = nullptr;
};

class CBitmap;

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreatePatternBrush(CBitmap* bitmap);
    operator HBRUSH() const;
    static CBrush* FromHandle(HBRUSH brush);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    operator HPEN() const;
    static CPen* FromHandle(HPEN pen);
};

class CDC;

class CFont : public CGdiObject {
public:
    // Size in tenths of a point at 96 dpi (the device context is not used).
    BOOL CreatePointFont(int tenthsOfPoint, const char* face, CDC* dc = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONT* font, CDC* dc = nullptr);
    BOOL CreateFontIndirect(const LOGFONT* font);
    BOOL GetLogFont(LOGFONT* font) const;
    operator HFONT() const;
    static CFont* FromHandle(HFONT font);
};

class CBitmap : public CGdiObject {
public:
    // A picture of the program's resources by number.
    BOOL LoadBitmap(UINT id);
    // A bitmap for a memory DC of `dc`'s kind, black to start with.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL GetBitmap(BITMAP* info) const;
    CSize GetSize() const;
    operator HBITMAP() const;
    static CBitmap* FromHandle(HBITMAP bitmap);
};

// Free-standing handle functions.
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HPEN CreatePen(int style, int width, COLORREF color);
HGDIOBJ GetStockObject(int object);
BOOL DeleteObject(HGDIOBJ object);
HBITMAP LoadBitmapImage(UINT id);
// An icon of the program's resources at cx x cy pixels (0: its own size).
HICON LoadIconImage(UINT id, int cx = 32, int cy = 32);
BOOL DestroyIcon(HICON icon);
COLORREF GetSysColor(int index);
enum : int { COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8, COLOR_BTNFACE = 15, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18 };

// ---- device contexts --------------------------------------------------------------------

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    static CDC* FromHandle(HDC dc);
    // Takes over a device context (a printer DC from the print dialog).
    BOOL Attach(HDC dc);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectStockObject(int object);
    HGDIOBJ SelectObject(HGDIOBJ object);

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    CPoint SetBrushOrg(int x, int y);
    int SetStretchBltMode(int mode);

    void FillRect(const CRect& rect, CBrush* brush);
    void FillRect(const CRect& rect, HBRUSH brush);
    // Fills with a colour; like the framework, it leaves that colour as the background colour.
    void FillSolidRect(const CRect& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(const CRect& rect, CBrush* brush);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const CRect& rect) { return Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint point) { return MoveTo(point.x, point.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(CPoint point) { return LineTo(point.x, point.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const CPoint* points, int count);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;

    BOOL TextOut(int x, int y, const CString& text);
    CSize GetTextExtent(const CString& text) const;
    int GetTextHeight() const;

    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh, DWORD rop);
    BOOL DrawIcon(int x, int y, HICON icon);
    // The platform's push-button frame (DFC_BUTTON, DFCS_BUTTONPUSH [| DFCS_PUSHED | DFCS_INACTIVE]).
    BOOL DrawFrameControl(CRect* rect, UINT type, UINT state);

    int GetDeviceCaps(int index) const;

    // Printer DCs.
    int StartDoc(const DOCINFO* info);
    int StartDoc(const char* docName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();

protected:
    void Bind(HDC dc);
    HDC m_hDC = nullptr;

private:
    void Release();
};

// The DC of a window's paint: takes a pending background erase
// (WM_ERASEBKGND) and marks the window painted.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

private:
    CWnd* m_pWnd;
};

// A window DC for the lifetime of the object.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;
};

namespace pf {
// The next `brushes` brush creations and `pens` pen creations fail (return
// null), so that tests reach the paths that report it.
void InjectGdiFailures(int brushes, int pens);

// The window DCs not yet released or deleted (GetDC without ReleaseDC, and
// the paint and client DCs in scope), so that tests can tell one that leaks.
int LiveWindowDCs();

// What a device context drew, as told to an observer (tests read texts and
// exact call geometry this way): texts with the font and colours in force,
// line segments with the pen, filled areas, rectangles, and the print calls.
struct DrawCall {
    enum class Kind { Text, Line, Fill, Rectangle, StartDoc, StartPage, EndPage, EndDoc };
    Kind kind = Kind::Text;
    HDC dc = nullptr;
    CString text{}; // Text; the document name of StartDoc
    int x = 0, y = 0, x2 = 0, y2 = 0;
    // Text: the text colour; Line and Rectangle: the pen colour; Fill: the fill colour.
    COLORREF color = 0;
    // Text: the background colour; Rectangle: the fill colour (of a solid brush).
    COLORREF background = 0;
    int bkMode = OPAQUE;
    int penStyle = PS_SOLID, penWidth = 1;
    LOGFONT font{}; // Text
};
using DrawObserver = std::function<void(const DrawCall&)>;
// Every device context reports what it draws to `observer` from now on (an
// empty one stops it); returns the observer installed before.
DrawObserver SetDrawObserver(DrawObserver observer);
} // namespace pf
