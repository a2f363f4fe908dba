// Internal: the Qt widgets that carry a CWnd. Only the layer's own sources
// include this header.
#pragma once

#include <functional>

#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QWidget>
#include <utility>

#include "platform/gui/Wnd.h"

namespace pf {

class WidgetHostBase {
public:
    virtual ~WidgetHostBase() = default;
    CWnd* owner = nullptr;
    // The widget class's own handling, bypassing the window.
    virtual bool NativeEvent(QEvent* event) = 0;
    virtual void NativePaint(QPaintEvent* event) = 0;
};

// Runs one event of a host widget: the window sees it first.
bool DispatchHostEvent(WidgetHostBase* host, QWidget* widget, QEvent* event);
void DispatchHostPaint(WidgetHostBase* host, QPaintEvent* event);
// The widget is going away without DestroyWindow (its parent was deleted).
void ReleaseOwner(WidgetHostBase* host);
// Whether the widget (or one of its descendants) is handling an event now.
bool IsInEvent(const QWidget* widget);
// Runs `notify` as part of an event the widget is handling outside its own
// event() (a scroll area's viewport): a window destroyed by `notify` keeps
// the widget until the event is over.
void NotifyDuringEvent(const QWidget* widget, const std::function<void()>& notify);

// The focus stays where it is when the window that has it is disabled, or a
// window around it: no other control takes it and no kill-focus runs, and
// once enabled again the window is clicked and focused as before. Qt would
// move it on to the next control of the tab order (or clear it); these keep
// it instead. Whether `widget`, disabled just now while it is its window's
// focus widget, keeps the focus.
bool KeepsFocusWhileDisabled(const QWidget* widget);
// Disables `widget`, leaving the focus on it or on the control inside it
// that has it.
void DisableKeepingFocus(QWidget* widget);
// Gives the focus to `widget` even when it is disabled (as the platform's
// focus can rest on a disabled window); with its window inactive, the widget
// gets the focus when the window is activated.
void FocusEvenIfDisabled(QWidget* widget, Qt::FocusReason reason);
// The focus widget, when it is `widget` or inside it: the application's, or
// the one `widget`'s window remembers for its next activation.
QWidget* FocusWithin(QWidget* widget);
// A top-level window is being activated: a disabled focus widget it
// remembers gets the focus back (Qt's activation passes it over).
void NoteWindowActivating(QWidget* window);
// A widget takes the focus (before it handles the event).
void NoteFocusIn(QWidget* widget);

template <class Base> class HostWidget : public Base, public WidgetHostBase {
public:
    template <class... Args> explicit HostWidget(Args&&... args) : Base(std::forward<Args>(args)...) {}
    ~HostWidget() override { ReleaseOwner(this); }

    bool NativeEvent(QEvent* event) override { return Base::event(event); }
    void NativePaint(QPaintEvent* event) override { Base::paintEvent(event); }

protected:
    bool event(QEvent* event) override { return DispatchHostEvent(this, this, event); }
    void paintEvent(QPaintEvent* event) override { DispatchHostPaint(this, event); }
    // Qt passes the focus on from a focus widget being disabled; a window
    // keeps it (see KeepsFocusWhileDisabled).
    bool focusNextPrevChild(bool next) override
    {
        if (KeepsFocusWhileDisabled(this)) return true;
        return Base::focusNextPrevChild(next);
    }
};

// Access to the protected parts of CWnd for the layer's Qt-side code.
struct WndAccess {
    template <class W> static BOOL Attach(CWnd* wnd, W* widget, DWORD style, const CRect& rect, CWnd* parent, UINT id)
    {
        return wnd->Attach(widget, widget, style, rect, parent, id);
    }
    static bool HostEvent(CWnd* wnd, QEvent* event) { return wnd->HostEvent(event); }
    static void HostPaint(CWnd* wnd, QPaintEvent* event) { wnd->HostPaint(event); }
    static WidgetHostBase* Host(CWnd* wnd) { return wnd->m_pHost; }
    static void Release(CWnd* wnd)
    {
        wnd->m_pWidget = nullptr;
        wnd->m_pHost = nullptr;
    }
    static BOOL PreTranslate(CWnd* wnd, MSG* msg) { return wnd->PreTranslateMessage(msg); }
    static QImage* Surface(CWnd* wnd) { return wnd->Surface(); }
    static void SurfaceDrawn(CWnd* wnd) { wnd->SurfaceDrawn(); }
    static std::shared_ptr<bool> Alive(CWnd* wnd) { return wnd->m_alive; }
    static void BeginPaint(CWnd* wnd, CDC* dc) { wnd->BeginPaint(dc); }
    static LRESULT Def(CWnd* wnd, UINT msg, WPARAM w, LPARAM l) { return wnd->DefWindowProc(msg, w, l); }
};

// Single-byte text crosses into Qt as Latin-1 so that every byte survives.
QString ToQt(const CString& text);
QString ToQt(const char* text);
CString FromQt(const QString& text);

// The nearest wrapped window of a widget's ancestors (the widget itself included).
CWnd* OwnerOf(const QObject* object);

// Counts the modal loops opened so far; a click whose press came before the
// latest modal is dropped.
unsigned ModalGeneration();
void NoteModalOpened();
// The generation recorded when the press of the current click reached its window.
unsigned PressGeneration(const QWidget* widget);

// The state of a modifier key as of the latest key press.
short GetKeyStateOf(int vk);

// The virtual-key code of a key event; 0 for keys without one.
UINT VirtualKey(const QKeyEvent* event);

// Installs the application-wide event filter (keys, presses) and the
// default control font once per application object.
void EnsureGuiSetup();

// A font by face and size in tenths of a point at 96 dpi. The faces the
// program names map to installed ones: Arial and MS Sans Serif to Liberation
// Sans, Times New Roman and Roman to Liberation Serif, Courier New to
// Liberation Mono.
QFont MakeFont(const char* face, int tenthsOfPoint, int weight = 400, bool italic = false);
QString MapFace(const char* face);
// Sets the width at which the substitute of `face` is drawn: MS Sans Serif
// is narrower than Liberation Sans of its height, so its substitute is drawn
// condensed; texts laid out for it then fit the rectangles the dialog units
// give, at the original height.
void FitFaceWidth(QFont& font, const char* face);
// `font`, drawn narrower (down to 85 percent of its width) where the
// one-line `text` would otherwise not fit `width` pixels: a substitute face a
// little wider than the original does not cut a caption.
QFont FittedFont(const QFont& font, int width, const QString& text);

} // namespace pf
