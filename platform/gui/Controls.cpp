/*
 * Gives the window-style control classes (static, edit, button, combo box, list box, scroll bar,
 * progress bar) their behaviour on top of Qt widgets. Each Create builds a HostWidget of the
 * matching Qt type, sets it up from the style bits and hands it to pf::WndAccess::Attach; later
 * calls find the widget again by qobject_cast on m_pWidget and fall back to stored members when
 * there is none. User actions reach the parent as messages: WM_COMMAND notifications through
 * NotifyParent, WM_HSCROLL or WM_VSCROLL from scroll bars, WM_DRAWITEM for owner-drawn buttons.
 * Before painting, controls ask the parent for colours with WM_CTLCOLOR and copy them into the
 * widget palette or use them directly. Combo and list boxes wrap selection changes made by code in
 * ByCode, so that only changes made by the user are reported.
 */
#include "platform/gui/Controls.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionButton>
#include <qdrawutil.h>
#include <QCheckBox>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/gui/GdiPrivate.h"
#include "platform/gui/WidgetHost.h"

using pf::FromQt;
using pf::HostWidget;
using pf::ToQt;

namespace {

// Packs the control's ID into the low word of wParam and `code` into the high word, and passes the
// control itself as lParam. A control without a parent sends nothing.
void NotifyParent(CWnd* control, UINT code)
{
    if (CWnd* parent = control->GetParent()) {
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(control->GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(control));
    }
}

// Asks the parent of `control` for its colours as a control of `kind`: the
// colours land in `dc`, the brush is returned (the platform's when none).
HBRUSH AskCtlColor(CWnd* control, CDC* dc, UINT kind)
{
    // The args tell the parent's handler which control is asking and as what kind; the DC travels
    // in wParam so the handler can set text and background colours on it.
    CtlColorArgs args{control, kind};
    CWnd* parent = control->GetParent();
    // With no parent, the control's own default handling answers the same message.
    HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(parent->SendMessage(WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc),
                                                                         reinterpret_cast<LPARAM>(&args)))
                          : reinterpret_cast<HBRUSH>(pf::WndAccess::Def(
                                control, WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&args)));
    // Any brush that is not a live handle, including a null answer, falls back to the system
    // brush: the window colour for edits and list boxes, the button face for every other kind.
    if (!pf::IsLiveHandle(brush))
        brush = pf::SysColorBrush((kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX) ? COLOR_WINDOW : COLOR_BTNFACE);
    return brush;
}

// A pattern brush lines up with the parent's client origin.
CPoint ParentOrigin(CWnd* control)
{
    // For example, a control placed at (40, 25) in its parent gets the origin (-40, -25), so a
    // pattern starting at the parent's top-left corner continues across the control without a
    // seam.
    const QPoint pos = control->GetWidget()->pos();
    return CPoint(-pos.x(), -pos.y());
}

// A natively drawn control takes its parent's colours into its palette.
void ApplyCtlColor(CWnd* control, UINT kind, std::initializer_list<QPalette::ColorRole> backgrounds)
{
    // The DC is only used to collect the colours the parent sets on it; nothing is drawn through
    // it.
    std::unique_ptr<CDC> dc = pf::MakeInfoDC();
    const CPoint origin = ParentOrigin(control);
    dc->SetBrushOrg(origin.x, origin.y);
    const QBrush brush = pf::ToQBrush(AskCtlColor(control, dc.get(), kind), origin);
    QWidget* widget = control->GetWidget();
    if (!widget) return;
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : backgrounds) {
        // The background brush goes into all three colour groups, so a disabled or inactive
        // control still shows the parent's background.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setBrush(group, role, brush);
    }
    // Text colour is set only for the active and inactive groups, so disabled text keeps the
    // style's dimmed colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Text, pf::ToQColor(dc->GetTextColor()));
    // This runs on every paint; setting the palette makes Qt repaint the widget, so it is set only
    // when it actually changed, which keeps one paint from causing the next.
    if (palette != widget->palette()) widget->setPalette(palette);
}

// Case-insensitive order of list texts, as the sorted lists use.
int CompareNoCase(const QString& a, const QString& b)
{
    // Negative, zero or positive like strcmp; "apple" and "APPLE" compare equal.
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// The buttons of `button`'s group: its siblings from the nearest WS_GROUP at
// or before it up to the next WS_GROUP, in creation order.
std::vector<CButton*> GroupOf(CButton* button)
{
    std::vector<CButton*> group;
    QWidget* widget = button->GetWidget();
    // A button without a widget or without a parent widget is a group of one.
    if (!widget || !widget->parentWidget()) return {button};
    std::vector<CWnd*> siblings;
    // Qt keeps a widget's children in the order they were added, which gives the creation order.
    // Top-level windows and widgets that host no control are skipped.
    for (QObject* child : widget->parentWidget()->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow()) continue;
        if (auto* host = dynamic_cast<pf::WidgetHostBase*>(w); host && host->owner) siblings.push_back(host->owner);
    }
    auto self = std::find(siblings.begin(), siblings.end(), button);
    auto first = self;
    // Walks back to the nearest sibling that has WS_GROUP, stopping at the first sibling when none
    // has it. With siblings A(WS_GROUP), B, C(WS_GROUP), D, the group of B is A and B, and the
    // group of D is C and D.
    while (first != siblings.begin() && !((*first)->GetStyle() & WS_GROUP))
        --first;
    for (auto it = first; it != siblings.end(); ++it) {
        // The starting sibling may carry WS_GROUP itself; only a later WS_GROUP sibling ends the
        // group.
        if (it != first && ((*it)->GetStyle() & WS_GROUP)) break;
        // Non-button siblings inside the range are skipped but do not end the group.
        if (auto* b = dynamic_cast<CButton*>(*it)) group.push_back(b);
    }
    return group;
}

} // namespace

// ---- CStatic --------------------------------------------------------------------

CStatic::~CStatic()
{
    // Only the picture loaded from a resource number in Create is deleted here; handles passed to
    // SetBitmap or SetIcon are not recorded in m_hOwnedPicture.
    if (m_hOwnedPicture) DeleteObject(m_hOwnedPicture);
}

BOOL CStatic::Create(const char* text, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    auto* widget = new HostWidget<QWidget>();
    // Without SS_NOTIFY, clicks pass through to whatever lies underneath the static.
    if (!(style & SS_NOTIFY)) widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setFocusPolicy(Qt::NoFocus);
    m_strText = text ? text : "";
    // A picture named by its resource number.
    const DWORD type = style & SS_TYPEMASK;
    // A text such as "#120" names picture 120, which is parsed in base 10; icons load at 32 by 32.
    // A text of "#" alone is longer by nothing, so it stays text.
    if ((type == SS_ICON || type == SS_BITMAP) && m_strText.GetLength() > 1 && m_strText[0] == '#') {
        const UINT picture = static_cast<UINT>(std::strtoul(m_strText.Mid(1).GetString(), nullptr, 10));
        if (type == SS_ICON)
            m_hIcon = LoadIconImage(picture, 32, 32);
        else
            m_hBitmap = LoadBitmapImage(picture);
        m_hOwnedPicture = type == SS_ICON ? static_cast<HGDIOBJ>(m_hIcon) : static_cast<HGDIOBJ>(m_hBitmap);
        // The text is cleared so the number is never drawn as a caption.
        m_strText.Empty();
    }
    return pf::WndAccess::Attach(this, widget, style, rect, parent, id);
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap)
{
    // The previous bitmap is handed back to the caller and not deleted. The bitmap loaded in
    // Create stays recorded for the destructor, even once it is replaced.
    HBITMAP previous = std::exchange(m_hBitmap, bitmap);
    Invalidate();
    return previous;
}

HICON CStatic::SetIcon(HICON icon)
{
    HICON previous = std::exchange(m_hIcon, icon);
    Invalidate();
    return previous;
}

bool CStatic::HostEvent(QEvent* event)
{
    // With SS_NOTIFY, a press is reported as STN_CLICKED and consumed; the release is left to the
    // base class.
    if (event->type() == QEvent::MouseButtonPress && (m_dwStyle & SS_NOTIFY)) {
        NotifyParent(this, STN_CLICKED);
        return true;
    }
    return CWnd::HostEvent(event);
}

LRESULT CStatic::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Default painting draws the static through Paint inside a paint DC.
    if (msg == WM_PAINT) {
        CPaintDC dc(this);
        Paint(dc);
        return 0;
    }
    return CWnd::DefWindowProc(msg, wParam, lParam);
}

void CStatic::FillBackground(CDC& dc, const CRect& rect, HBRUSH brush)
{
    // A null brush means a hollow background. Source composition writes transparent pixels over
    // the rectangle, which erases whatever the static drew there before instead of blending over
    // it.
    if (pf::IsLiveHandle(brush) && brush->kind == BrushData::Kind::Null) {
        // A hollow background: what the parent painted shows through, not
        // what this static showed before.
        QPainter painter(pf::WndAccess::Surface(this));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), Qt::transparent);
        return;
    }
    dc.FillRect(rect, brush);
}

void CStatic::Paint(CDC& dc)
{
    const CPoint origin = ParentOrigin(this);
    dc.SetBrushOrg(origin.x, origin.y);
    // Asked for every kind, also where the brush is not used.
    const HBRUSH brush = AskCtlColor(this, &dc, CTLCOLOR_STATIC);
    CRect client;
    GetClientRect(&client);
    const DWORD type = m_dwStyle & SS_TYPEMASK;
    switch (type) {
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        // The frame colour follows the style: black, a mid grey (160, 160, 160) or white, drawn
        // one pixel wide around the client area.
        CBrush frame(type == SS_BLACKFRAME  ? RGB(0, 0, 0)
                     : type == SS_GRAYFRAME ? RGB(160, 160, 160)
                                            : RGB(255, 255, 255));
        dc.FrameRect(client, &frame);
        return;
    }
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        // The rectangle styles fill the whole client area with the same three colours and draw
        // nothing else.
        dc.FillSolidRect(client, type == SS_BLACKRECT  ? RGB(0, 0, 0)
                                 : type == SS_GRAYRECT ? RGB(160, 160, 160)
                                                       : RGB(255, 255, 255));
        return;
    case SS_BITMAP:
        // A bitmap is copied at its own size to the top-left corner, without stretching or filling
        // the background around it.
        if (auto* bitmap = static_cast<BitmapData*>(m_hBitmap); bitmap && pf::IsLiveHandle(bitmap)) {
            CDC memory;
            memory.CreateCompatibleDC(&dc);
            // The bitmap is selected into a memory DC for the copy, and the previously selected
            // bitmap is put back afterwards.
            CBitmap* previous = CBitmap::FromHandle(static_cast<HBITMAP>(memory.SelectObject(m_hBitmap)));
            dc.BitBlt(0, 0, bitmap->image.width(), bitmap->image.height(), &memory, 0, 0, SRCCOPY);
            memory.SelectObject(previous);
        }
        return;
    case SS_ICON:
        FillBackground(dc, client, brush);
        // The icon is drawn at the top-left corner at its own size, over the background brush.
        if (m_hIcon) dc.DrawIcon(0, 0, m_hIcon);
        return;
    default: {
        FillBackground(dc, client, brush);
        int flags = Qt::AlignTop;
        // SS_CENTER and SS_RIGHT pick the horizontal alignment; every other text type aligns left.
        // Text always starts at the top.
        flags |= type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        // Text wraps at word breaks unless the type is SS_LEFTNOWORDWRAP or SS_SIMPLE.
        if (type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE) flags |= Qt::TextWordWrap;
        flags |= (m_dwStyle & SS_NOPREFIX) ? Qt::TextHideMnemonic : Qt::TextShowMnemonic;
        QString text = ToQt(m_strText);
        // Under SS_NOPREFIX each ampersand is doubled, so "A&B" becomes "A&&B" and is drawn as
        // "A&B" with no underlined letter.
        if (m_dwStyle & SS_NOPREFIX) text.replace(QLatin1Char('&'), QLatin1String("&&"));
        // Passing the disabled state lets the drawing helper grey the text.
        pf::DrawControlText(&dc, m_pWidget->rect(), flags, text, m_pWidget->font(), !m_pWidget->isEnabled());
        return;
    }
    }
}

// ---- CEdit ------------------------------------------------------------------------

// The multi-line edit: pasted and dropped text keeps to the limit too.
class PlainEditHost : public HostWidget<QPlainTextEdit> {
protected:
    // With a text limit set, pasted or dropped text goes through InsertLimited; data without text
    // is ignored. Without a limit, Qt's own handling applies.
    void insertFromMimeData(const QMimeData* source) override
    {
        auto* edit = dynamic_cast<CEdit*>(owner);
        if (edit && edit->m_nLimit > 0) {
            if (source->hasText()) edit->InsertLimited(source->text());
            return;
        }
        QPlainTextEdit::insertFromMimeData(source);
    }
};

BOOL CEdit::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    QWidget* widget;
    if (style & ES_MULTILINE) {
        auto* plain = new PlainEditHost();
        // Either horizontal-scroll style turns wrapping off; otherwise lines wrap at the widget's
        // width.
        plain->setLineWrapMode((style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap
                                                                       : QPlainTextEdit::WidgetWidth);
        plain->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        plain->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Tab moves focus between controls instead of typing a tab character.
        plain->setTabChangesFocus(true);
        plain->setReadOnly(style & ES_READONLY);
        // Without WS_BORDER the edit has no frame.
        if (!(style & WS_BORDER)) plain->setFrameShape(QFrame::NoFrame);
        widget = plain;
        if (!pf::WndAccess::Attach(this, plain, style, rect, parent, id)) return FALSE;
    } else {
        auto* line = new HostWidget<QLineEdit>();
        line->setFrame(style & WS_BORDER);
        line->setReadOnly(style & ES_READONLY);
        if (style & ES_PASSWORD) line->setEchoMode(QLineEdit::Password);
        // ES_CENTER is tested before ES_RIGHT, so a style carrying both centres the text.
        line->setAlignment((style & ES_CENTER)  ? Qt::AlignHCenter
                           : (style & ES_RIGHT) ? Qt::AlignRight
                                                : Qt::AlignLeft);
        line->setContextMenuPolicy(Qt::DefaultContextMenu);
        widget = line;
        if (!pf::WndAccess::Attach(this, line, style, rect, parent, id)) return FALSE;
    }
    // Both kinds of edit refuse drops and take focus by tab and by click. This is set after Attach
    // succeeds.
    widget->setAcceptDrops(false);
    widget->setFocusPolicy(Qt::StrongFocus);
    return TRUE;
}

void CEdit::WriteText(const CString& text)
{
    // The text is stored as well, so ReadText has something to return when there is no widget.
    m_strText = text;
    if (!m_pWidget) return;
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) {
        line->setText(ToQt(text));
        // The cursor is put back at the start, so a long text shows its beginning.
        line->setCursorPosition(0);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) {
        CString lines = text;
        // Line breaks are stored as CR LF but shown as LF, and ReadText turns them back: "a\r\nb"
        // is shown as two lines and read back as "a\r\nb".
        lines.Replace("\r\n", "\n");
        plain->setPlainText(ToQt(lines));
    }
}

CString CEdit::ReadText() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) return FromQt(line->text());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) {
        CString text = FromQt(plain->toPlainText());
        text.Replace("\n", "\r\n");
        return text;
    }
    return m_strText;
}

void CEdit::LimitText(int maxChars)
{
    // A negative limit becomes 0, and 0 means no limit, because every check on the limit requires
    // it to be above 0.
    m_nLimit = maxChars < 0 ? 0 : maxChars;
}

void CEdit::SetSel(int start, int end, BOOL)
{
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) {
        const int length = line->text().size();
        // A negative start removes the selection and leaves the cursor where it is.
        if (start < 0) {
            line->deselect();
            return;
        }
        // A negative end, or one past the text, selects to the end: SetSel(2, -1) on "hello"
        // selects "llo".
        if (end < 0 || end > length) end = length;
        start = std::min(start, length);
        line->setSelection(start, end - start);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) {
        QTextCursor cursor = plain->textCursor();
        // The document counts a closing paragraph separator, so the text length is one less than
        // its character count.
        const int length = plain->document()->characterCount() - 1;
        if (start < 0) {
            cursor.clearSelection();
        } else {
            if (end < 0 || end > length) end = length;
            cursor.setPosition(std::min(start, length));
            // The anchor sits at start and the cursor moves to end, so the cursor ends up at the
            // end of the selection.
            cursor.setPosition(end, QTextCursor::KeepAnchor);
        }
        plain->setTextCursor(cursor);
    }
}

void CEdit::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) {
        if (line->hasSelectedText()) {
            start = line->selectionStart();
            // The end is the start plus the length of the selected text. Without a selection, both
            // values are the cursor position.
            end = start + line->selectedText().size();
        } else {
            start = end = line->cursorPosition();
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) {
        start = plain->textCursor().selectionStart();
        end = plain->textCursor().selectionEnd();
    }
}

void CEdit::ReplaceSel(const char* text)
{
    // The text replaces the selection, or goes in at the cursor when nothing is selected. This
    // path does not check the text limit.
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget))
        line->insert(ToQt(text));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget))
        plain->insertPlainText(ToQt(text));
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    if (!m_pWidget) return FALSE;
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) line->setReadOnly(readOnly);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) plain->setReadOnly(readOnly);
    // The style bit is kept in step, because HostPaint uses it to decide which colours to ask for.
    if (readOnly)
        m_dwStyle |= ES_READONLY;
    else
        m_dwStyle &= ~ES_READONLY;
    // Repaints so that the change of colours shows at once.
    m_pWidget->update();
    return TRUE;
}

LRESULT CEdit::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case EM_SETSEL:
        // wParam goes through intptr_t so that a start of -1 passed as an unsigned value comes
        // back as -1.
        SetSel(static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam));
        return 0;
    case EM_SCROLLCARET:
        if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) plain->ensureCursorVisible();
        // Only multi-line edits scroll to the caret; the message reports TRUE either way.
        return TRUE;
    case EM_LIMITTEXT:
        LimitText(static_cast<int>(wParam));
        return 0;
    case EM_SETREADONLY:
        return SetReadOnly(static_cast<BOOL>(wParam));
    default:
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

void CEdit::HostPaint(QPaintEvent* event)
{
    // A read-only or disabled edit asks as a static.
    const bool asStatic = (m_dwStyle & ES_READONLY) || !m_pWidget->isEnabled();
    // The parent's brush becomes the Base role, which Qt uses for the edit's background, just
    // before Qt paints.
    ApplyCtlColor(this, asStatic ? CTLCOLOR_STATIC : CTLCOLOR_EDIT, {QPalette::Base});
    m_pHost->NativePaint(event);
}

bool CEdit::InsertLimited(const QString& text)
{
    // For multi-line edits, ReadText turns each line break into CR LF, so every break counts as
    // two characters against the limit.
    const QString current = pf::ToQt(ReadText());
    int selected = 0;
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) selected = line->selectedText().size();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) {
        const QTextCursor c = plain->textCursor();
        selected = c.selectionEnd() - c.selectionStart();
    }
    QString insert = text;
    // A single-line edit keeps only the first line, with CRs removed: "ab\r\ncd" becomes "ab".
    if (!IsMultiLine()) insert = insert.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
    // The selection is about to be replaced, so it does not count. For example, limit 10, text of
    // 8 with 2 selected gives room 4, so pasting "abcdef" inserts "abcd".
    const int room = m_nLimit - (current.size() - selected);
    if (room <= 0) {
        // A full edit beeps and inserts nothing.
        QApplication::beep();
        return false;
    }
    insert.truncate(room);
    if (auto* line = qobject_cast<QLineEdit*>(m_pWidget)) line->insert(insert);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_pWidget)) plain->insertPlainText(insert);
    return true;
}

bool CEdit::HostEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // The widget handles focus first, so it already shows focus when the parent hears
        // EN_SETFOCUS.
        m_pHost->NativeEvent(event);
        NotifyParent(this, EN_SETFOCUS);
        return true;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        m_pHost->NativeEvent(event);
        // A popup (context menu) takes no focus from the edit.
        if (reason != Qt::PopupFocusReason) NotifyParent(this, EN_KILLFOCUS);
        return true;
    }
    case QEvent::KeyPress: {
        // Without a limit, keys go to the widget as usual.
        if (m_nLimit <= 0) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Paste is always consumed here. A read-only edit pastes nothing.
        if (key->matches(QKeySequence::Paste)) {
            if (!(m_dwStyle & ES_READONLY)) InsertLimited(QApplication::clipboard()->text());
            return true;
        }
        const QString text = key->text();
        // A key counts as typing when its first character is printable (code 0x20 or above and not
        // 0x7F) and neither Ctrl nor Alt is held. Typed keys go through InsertLimited; all other
        // keys, such as arrows and backspace, stay with the widget.
        const bool types = !text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (types && !(m_dwStyle & ES_READONLY)) {
            InsertLimited(text);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        // No middle-button paste: it would pass the limit and the platform has none.
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    case QEvent::ContextMenu: {
        auto* line = qobject_cast<QLineEdit*>(m_pWidget);
        if (!line || m_nLimit <= 0) return false;
        // Only single-line edits with a limit build their own menu; its paste action is
        // disconnected from Qt's paste and sent through InsertLimited instead.
        QMenu* menu = line->createStandardContextMenu();
        if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
            paste->disconnect();
            QObject::connect(paste, &QAction::triggered, [this] { InsertLimited(QApplication::clipboard()->text()); });
        }
        // The menu deletes itself once closed; popup does not block, so nothing here waits for the
        // choice.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    default:
        return CWnd::HostEvent(event);
    }
}

// ---- CButton -----------------------------------------------------------------------

class CheckHost : public HostWidget<QCheckBox> {
protected:
    // The whole window takes the click, not only the mark and its text.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // Replaces Qt's own toggling: AutoCheck decides, so a click leaves non-automatic styles
    // unchanged and they change only through SetCheck.
    void nextCheckState() override
    {
        if (auto* button = dynamic_cast<CButton*>(owner)) button->AutoCheck();
    }
};

class RadioHost : public HostWidget<QRadioButton> {
protected:
    // The whole window takes the click, not only the mark and its text.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // Same as for check boxes; for automatic radio buttons, AutoCheck also clears the others in
    // the group.
    void nextCheckState() override
    {
        if (auto* button = dynamic_cast<CButton*>(owner)) button->AutoCheck();
    }
};

BOOL CButton::Create(const char* text, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    m_strText = text ? text : "";
    const DWORD type = style & BS_TYPEMASK;
    // A group box is a plain widget that takes no clicks and no focus; PaintGroupBox draws it.
    if (type == BS_GROUPBOX) {
        auto* group = new HostWidget<QWidget>();
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        group->setFocusPolicy(Qt::NoFocus);
        return pf::WndAccess::Attach(this, group, style, rect, parent, id);
    }
    // Shared set-up for every clickable kind: caption, focus, attach, and a BN_CLICKED
    // notification on each click.
    auto attach = [&](auto* button) {
        button->setText(ToQt(m_strText));
        button->setFocusPolicy(Qt::StrongFocus);
        if (!pf::WndAccess::Attach(this, button, style, rect, parent, id)) return FALSE;
        QObject::connect(button, &QAbstractButton::clicked, [this] { NotifyParent(this, BN_CLICKED); });
        return TRUE;
    };
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new CheckHost();
        // Only the three-state styles allow the third state from the start; SetCheck can switch it
        // on later.
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        return attach(box);
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new RadioHost();
        // Qt's exclusivity works on its own grouping; AutoCheck clears the other radio buttons by
        // WS_GROUP instead.
        radio->setAutoExclusive(false);
        return attach(radio);
    }
    default: {
        auto* push = new HostWidget<QPushButton>();
        // Only BS_DEFPUSHBUTTON is the default button, and no push button becomes default by
        // taking focus.
        push->setAutoDefault(false);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        return attach(push);
    }
    }
}

namespace {

// The text broken into lines at blanks so that each fits `width` pixels
// where it can (a word wider than that keeps a line of its own).
QString WrappedText(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    QStringList lines;
    QString line;
    // Empty parts are skipped, so runs of spaces collapse to one; line breaks already in the text
    // are not break points.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // Greedy filling: a word starts a new line only when the current line is not empty and
        // adding the word would pass `width`. With "Save all files", where "Save all" fits and all
        // three words do not, the lines are "Save all" and "files".
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines.append(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty()) lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void CButton::ShowText()
{
    auto* button = qobject_cast<QAbstractButton*>(m_pWidget);
    if (!button) return;
    const DWORD type = m_dwStyle & BS_TYPEMASK;
    // A multi-line push button breaks its text to fit inside its frame.
    if ((m_dwStyle & BS_MULTILINE) && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON))
        button->setText(WrappedText(ToQt(m_strText), m_pWidget->font(), m_pWidget->width() - 8));
    else
        button->setText(ToQt(m_strText));
}

void CButton::WriteText(const CString& text)
{
    m_strText = text;
    // The stored text is shown again, wrapped where the style asks for it.
    ShowText();
    if (m_pWidget) m_pWidget->update();
}

CString CButton::ReadText() const
{
    // Returns the stored caption, not the widget's text, which may hold inserted line breaks.
    return m_strText;
}

void CButton::SetCheck(int check)
{
    if (auto* box = qobject_cast<QCheckBox*>(m_pWidget)) {
        // Setting the indeterminate state turns on three-state mode first, even on a two-state
        // box.
        if (check == BST_INDETERMINATE) box->setTristate(true);
        box->setCheckState(check == BST_CHECKED         ? Qt::Checked
                           : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                        : Qt::Unchecked);
    } else if (auto* radio = qobject_cast<QRadioButton*>(m_pWidget)) {
        // A radio button knows only checked or unchecked; BST_INDETERMINATE shows as unchecked.
        radio->setChecked(check == BST_CHECKED);
    }
}

int CButton::GetCheck() const
{
    if (auto* box = qobject_cast<QCheckBox*>(m_pWidget)) {
        switch (box->checkState()) {
        case Qt::Checked:
            return BST_CHECKED;
        case Qt::PartiallyChecked:
            return BST_INDETERMINATE;
        default:
            return BST_UNCHECKED;
        }
    }
    if (auto* radio = qobject_cast<QRadioButton*>(m_pWidget)) return radio->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    // Any other widget, and no widget at all, reads as unchecked.
    return BST_UNCHECKED;
}

void CButton::HostPaint(QPaintEvent* event)
{
    switch (GetButtonStyle()) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: {
        // Push buttons ask as buttons; their face stays the platform's.
        std::unique_ptr<CDC> dc = pf::MakeInfoDC();
        // The brush returned is not used, but the parent still receives the message before Qt
        // paints.
        AskCtlColor(this, dc.get(), CTLCOLOR_BTN);
        m_pHost->NativePaint(event);
        return;
    }
    case BS_OWNERDRAW:
        // The parent draws the whole owner-drawn button in response to WM_DRAWITEM, using the DC
        // and state it receives.
        PaintWhole([this](CDC& dc) {
            auto* button = qobject_cast<QAbstractButton*>(m_pWidget);
            DRAWITEMSTRUCT item;
            item.CtlID = m_nID;
            // Pressed, focused and disabled map to ODS_SELECTED, ODS_FOCUS and ODS_DISABLED.
            item.itemState = (button && button->isDown() ? UINT(ODS_SELECTED) : 0u) |
                             (m_pWidget->hasFocus() ? UINT(ODS_FOCUS) : 0u) |
                             (m_pWidget->isEnabled() ? 0u : UINT(ODS_DISABLED));
            item.hwndItem = this;
            item.hDC = dc.GetSafeHdc();
            GetClientRect(&item.rcItem);
            if (CWnd* parent = GetParent()) parent->SendMessage(WM_DRAWITEM, m_nID, reinterpret_cast<LPARAM>(&item));
        });
        return;
    case BS_GROUPBOX:
        PaintWhole([this](CDC& dc) { PaintGroupBox(dc); });
        return;
    default:
        PaintWhole([this](CDC& dc) { PaintCheck(dc); });
        return;
    }
}

void CButton::PaintCheck(CDC& dc)
{
    const CPoint origin = ParentOrigin(this);
    dc.SetBrushOrg(origin.x, origin.y);
    CRect client;
    GetClientRect(&client);
    // The whole client area is first filled with the brush the parent gives for a static.
    dc.FillRect(client, AskCtlColor(this, &dc, CTLCOLOR_STATIC));

    auto* button = qobject_cast<QAbstractButton*>(m_pWidget);
    QRect content = m_pWidget->rect();
    QStyle* style = m_pWidget->style();
    QRect indicator;
    {
        QPainter painter(pf::WndAccess::Surface(this));
        if (m_dwStyle & WS_DLGFRAME) {
            // A raised frame, three pixels wide.
            qDrawWinPanel(&painter, content, m_pWidget->palette(), false);
            painter.setPen(pf::ToQColor(GetSysColor(COLOR_BTNFACE)));
            painter.drawRect(content.adjusted(2, 2, -3, -3));
            // After the frame, the content shrinks by three pixels on every side.
            content.adjust(3, 3, -3, -3);
        }
        QStyleOptionButton option;
        option.initFrom(m_pWidget);
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, m_pWidget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, m_pWidget);
        // The mark sits one pixel from the left and is centred vertically: with content 0 to 19
        // high and a mark 13 high, center().y() is 9, so the top is 9 - 6 = 3.
        indicator = QRect(content.left() + 1, content.center().y() - h / 2, w, h);
        option.rect = indicator;
        const int check = GetCheck();
        // States copied from the widget are cleared and set again from GetCheck. Focus is drawn
        // around the text further down, not around the mark.
        option.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_HasFocus);
        option.state |= check == BST_CHECKED         ? QStyle::State_On
                        : check == BST_INDETERMINATE ? QStyle::State_NoChange
                                                     : QStyle::State_Off;
        // The mark looks pressed while the mouse holds the button down.
        if (button && button->isDown()) option.state |= QStyle::State_Sunken;
        const bool radio = GetButtonStyle() == BS_RADIOBUTTON || GetButtonStyle() == BS_AUTORADIOBUTTON;
        style->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &option, &painter,
                             m_pWidget);
    }
    // The text starts five pixels right of the mark; its width never drops below 0.
    const QRect textRect(indicator.right() + 5, content.top(), std::max(0, content.right() - indicator.right() - 5),
                         content.height());
    const int flags =
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | ((m_dwStyle & BS_MULTILINE) ? Qt::TextWordWrap : 0);
    // Single-line text gets the font pf::FittedFont returns for the text's width; multi-line text
    // wraps in the widget's own font.
    const QFont font = (m_dwStyle & BS_MULTILINE)
                           ? m_pWidget->font()
                           : pf::FittedFont(m_pWidget->font(), textRect.width(), ToQt(m_strText));
    pf::DrawControlText(&dc, textRect, flags, ToQt(m_strText), font, !m_pWidget->isEnabled());
    // The focus rectangle hugs the drawn text, widened by one pixel on each side, and is left out
    // when there is no caption.
    if (m_pWidget->hasFocus() && !m_strText.IsEmpty()) {
        QPainter painter(pf::WndAccess::Surface(this));
        QStyleOptionFocusRect focus;
        focus.initFrom(m_pWidget);
        focus.rect = painter.boundingRect(textRect, flags, ToQt(m_strText)).adjusted(-1, 0, 1, 0);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, m_pWidget);
    }
}

void CButton::PaintGroupBox(CDC& dc)
{
    const CPoint origin = ParentOrigin(this);
    dc.SetBrushOrg(origin.x, origin.y);
    const HBRUSH brush = AskCtlColor(this, &dc, CTLCOLOR_STATIC);
    const QFontMetrics metrics(m_pWidget->font());
    // The frame starts half a line height down, so the caption lies across its top edge.
    const QRect frame = m_pWidget->rect().adjusted(0, metrics.height() / 2, 0, 0);
    {
        // An etched frame; the inside stays as the parent painted it.
        QPainter painter(pf::WndAccess::Surface(this));
        // The frame is drawn etched, one pixel wide, and the inside is not filled.
        qDrawShadeRect(&painter, frame, m_pWidget->palette(), true, 1);
    }
    if (m_strText.IsEmpty()) return;
    const QString text = ToQt(m_strText);
    QString shown = text;
    // Ampersands are removed only to measure the caption; the drawn text keeps them as mnemonics.
    shown.remove(QLatin1Char('&'));
    // The caption box starts 6 pixels in and is 4 pixels wider than the text: a text 40 pixels
    // wide covers x from 6 to 50. Filling it with the parent's brush cuts the frame line behind
    // the caption.
    const CRect caption(6, 0, 6 + metrics.horizontalAdvance(shown) + 4, metrics.height());
    dc.FillRect(caption, brush);
    pf::DrawControlText(&dc, QRect(caption.left + 2, 0, caption.Width() - 2, caption.Height()),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text, m_pWidget->font(),
                        !m_pWidget->isEnabled());
}

void CButton::AutoCheck()
{
    switch (GetButtonStyle()) {
    case BS_AUTOCHECKBOX:
        // An automatic check box toggles between checked and unchecked; an indeterminate one
        // becomes checked.
        SetCheck(GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // With BST_UNCHECKED 0, BST_CHECKED 1 and BST_INDETERMINATE 2, this cycles unchecked,
        // checked, indeterminate, unchecked.
        SetCheck((GetCheck() + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        for (CButton* mate : GroupOf(this)) {
            // Only other automatic radio buttons in the group are cleared; plain radio buttons and
            // check boxes in the same group keep their state.
            if (mate != this && mate->GetButtonStyle() == BS_AUTORADIOBUTTON) mate->SetCheck(BST_UNCHECKED);
        }
        SetCheck(BST_CHECKED);
        break;
    default:
        // Not automatic: the mark changes only through SetCheck.
        break;
    }
}

bool CButton::HostEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        // A modal opened between the press reaching the window and this
        // event (the focus change it caused ran one): the click is dropped,
        // and the button does not stay down.
        if (pf::PressGeneration(m_pWidget) != pf::ModalGeneration()) {
            // The button is released visually so it does not stay drawn as pressed.
            if (auto* button = qobject_cast<QAbstractButton*>(m_pWidget)) button->setDown(false);
            return true;
        }
        return CWnd::HostEvent(event);
    case QEvent::Resize:
    case QEvent::FontChange:
        // Wrapping depends on the width and the font, so a multi-line button breaks its text again
        // when either changes.
        if (m_dwStyle & BS_MULTILINE) ShowText();
        return CWnd::HostEvent(event);
    default:
        return CWnd::HostEvent(event);
    }
}

// ---- CComboBox ------------------------------------------------------------------------

class ComboHost : public HostWidget<QComboBox> {
public:
    void showPopup() override
    {
        // CBN_DROPDOWN goes out before the list opens, so the parent can still fill or change the
        // items.
        if (owner) NotifyParent(owner, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
};

namespace {
// Runs code that changes a list's selection without a notification.
class ByCode {
public:
    // The previous value is restored rather than cleared, so nested guards work: an inner guard
    // leaves the flag true for the outer one.
    explicit ByCode(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    ~ByCode() { m_flag = m_previous; }

private:
    bool& m_flag;
    bool m_previous;
};
} // namespace

BOOL CComboBox::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    auto* combo = new ComboHost();
    // The low two style bits pick the kind; the drop-down and simple kinds get an editable field,
    // and every other kind is a pick-only list.
    const bool editable = (style & 0x3) == CBS_DROPDOWN || (style & 0x3) == CBS_SIMPLE;
    combo->setEditable(editable);
    // With NoInsert, pressing Enter in the field does not add the typed text as an item.
    if (editable) combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFocusPolicy(Qt::StrongFocus);
    // The height given in `rect` covers the open list; the widget itself only gets the field's
    // height, limited by kFieldHeight.
    const int field = std::min(kFieldHeight, rect.Height());
    CRect fieldRect(rect.left, rect.top, rect.right, rect.top + field);
    if (!pf::WndAccess::Attach(this, combo, style, fieldRect, parent, id)) return FALSE;
    // The rest of the requested height decides how many items the open list shows.
    SetDroppedHeight(rect.Height());
    QObject::connect(combo, &QComboBox::currentIndexChanged, [this](int) {
        // Changes made inside a ByCode scope are not reported; every other change of the current
        // index sends CBN_SELCHANGE.
        if (!m_bByCode) NotifyParent(this, CBN_SELCHANGE);
    });
    return TRUE;
}

void CComboBox::SetDroppedHeight(int height)
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    if (!combo) return;
    // The dropped height is never less than the field's own height.
    m_nDroppedHeight = std::max(height, combo->height());
    const int itemHeight = combo->fontMetrics().height() + 2;
    // The rows shown are the space below the field divided by the row height, at least one. With
    // dropped height 200, field 24 and a font 16 high, rows are 18 high and 176 / 18 = 9 items
    // show.
    combo->setMaxVisibleItems(std::max(1, (m_nDroppedHeight - combo->height()) / std::max(1, itemHeight)));
}

int CComboBox::PlacedHeight(int height)
{
    SetDroppedHeight(height);
    // The widget keeps its field height, so the caller receives that height rather than the one it
    // asked for.
    return m_pWidget ? m_pWidget->height() : height;
}

void CComboBox::GetDroppedControlRect(CRect* rect) const
{
    GetWindowRect(rect);
    // The dropped rectangle starts at the window's top and is as tall as the stored dropped
    // height.
    rect->bottom = rect->top + m_nDroppedHeight;
}

BOOL CComboBox::GetDroppedState() const
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    // The list counts as open while its view is visible.
    return combo && combo->view() && combo->view()->isVisible();
}

void CComboBox::ShowDropDown(BOOL show)
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    if (!combo) return;
    if (show)
        combo->showPopup();
    else
        combo->hidePopup();
}

// An editable combo asks for edit colours and a pick-only one for list colours. Base and Button
// are both set, which covers the field and the button face.
void CComboBox::HostPaint(QPaintEvent* event)
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    const bool editable = combo && combo->isEditable();
    ApplyCtlColor(this, editable ? CTLCOLOR_EDIT : CTLCOLOR_LISTBOX, {QPalette::Base, QPalette::Button});
    m_pHost->NativePaint(event);
}

void CComboBox::WriteText(const CString& text)
{
    m_strText = text;
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    // Only an editable field can show free text; otherwise the text is stored and nothing is
    // shown.
    if (combo && combo->isEditable()) combo->setEditText(ToQt(text));
}

CString CComboBox::ReadText() const
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    if (!combo) return m_strText;
    // For a pick-only combo, this is the text of the selected item.
    return FromQt(combo->currentText());
}

// New text goes after every item that compares equal or lower, so equal texts keep the order they
// were added in. With items "a", "B", "c", the text "b" goes to position 2.
int CComboBox::SortedPosition(const char* text) const
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    const QString t = ToQt(text);
    int i = 0;
    while (i < combo->count() && CompareNoCase(combo->itemText(i), t) <= 0)
        ++i;
    return i;
}

int CComboBox::AddString(const char* text)
{
    // Position -1 makes InsertString append.
    return InsertString((m_dwStyle & CBS_SORT) ? SortedPosition(text) : -1, text);
}

int CComboBox::InsertString(int index, const char* text)
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    if (!combo) return CB_ERR;
    // Negative or too large positions append at the end.
    if (index < 0 || index > combo->count()) index = combo->count();
    ByCode byCode(m_bByCode);
    const int selection = combo->currentIndex();
    combo->insertItem(index, ToQt(text));
    // Adding never selects: an empty selection stays empty.
    if (selection < 0) combo->setCurrentIndex(-1);
    // Returns the position actually used, which may differ from the one asked for.
    return index;
}

int CComboBox::DeleteString(UINT index)
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    if (!combo || static_cast<int>(index) >= combo->count()) return CB_ERR;
    ByCode byCode(m_bByCode);
    combo->removeItem(static_cast<int>(index));
    // Returns the number of items left; an index past the end returns CB_ERR.
    return combo->count();
}

void CComboBox::ResetContent()
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    if (!combo) return;
    ByCode byCode(m_bByCode);
    // Clearing runs inside ByCode, so no selection change is reported.
    combo->clear();
}

int CComboBox::GetCount() const
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    return combo ? combo->count() : 0;
}

int CComboBox::GetCurSel() const
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    return combo ? combo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index)
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    if (!combo) return CB_ERR;
    ByCode byCode(m_bByCode);
    // An out-of-range index clears the selection and returns CB_ERR; neither branch sends a
    // notification.
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

void CComboBox::GetLBText(int index, CString& text) const
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    // An out-of-range index gives an empty text, so GetLBTextLen returns 0 for it.
    text = combo && index >= 0 && index < combo->count() ? FromQt(combo->itemText(index)) : CString();
}

int CComboBox::GetLBTextLen(int index) const
{
    CString text;
    GetLBText(index, text);
    return text.GetLength();
}

int CComboBox::FindStringExact(int startAfter, const char* text) const
{
    auto* combo = qobject_cast<QComboBox*>(m_pWidget);
    if (!combo) return CB_ERR;
    const QString t = ToQt(text);
    const int n = combo->count();
    // The search starts just after `startAfter` and wraps around, visiting each item once. With
    // five items and startAfter 3, it tries 4, 0, 1, 2, 3; with startAfter -1, it tries 0 to 4.
    // Only a whole text match counts, ignoring case.
    for (int k = 1; k <= n; ++k) {
        const int i = (startAfter + k + n) % n;
        if (CompareNoCase(combo->itemText(i), t) == 0) return i;
    }
    return CB_ERR;
}

// ---- CListBox ---------------------------------------------------------------------------

BOOL CListBox::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    auto* list = new HostWidget<QListWidget>();
    list->setFocusPolicy(Qt::StrongFocus);
    // With WS_BORDER the list has a styled frame; without it, none.
    list->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    // With WS_VSCROLL, the vertical scroll bar shows only when the items overflow.
    list->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!pf::WndAccess::Attach(this, list, style, rect, parent, id)) return FALSE;
    QObject::connect(list, &QListWidget::currentRowChanged, [this](int) {
        // Selection changes are reported only under LBS_NOTIFY, and only when they were not made
        // by code.
        if (!m_bByCode && (m_dwStyle & LBS_NOTIFY)) NotifyParent(this, LBN_SELCHANGE);
    });
    // The double-click reaches the list through its viewport: a handler that
    // ends the dialog leaves the list's widget until the click is over.
    QObject::connect(list, &QListWidget::itemDoubleClicked, [this, list](QListWidgetItem*) {
        // The notification is handed to pf::NotifyDuringEvent together with the list, rather than
        // sent directly from the signal.
        if (m_dwStyle & LBS_NOTIFY) pf::NotifyDuringEvent(list, [this] { NotifyParent(this, LBN_DBLCLK); });
    });
    return TRUE;
}

void CListBox::HostPaint(QPaintEvent* event)
{
    // The parent's list colours become the Base role, which fills the list's background.
    ApplyCtlColor(this, CTLCOLOR_LISTBOX, {QPalette::Base});
    m_pHost->NativePaint(event);
}

int CListBox::AddString(const char* text)
{
    auto* list = qobject_cast<QListWidget*>(m_pWidget);
    if (!list) return LB_ERR;
    int index = list->count();
    // Sorted lists find the position the same way as sorted combo boxes: after every item that
    // compares equal or lower.
    if (m_dwStyle & LBS_SORT) {
        const QString t = ToQt(text);
        index = 0;
        while (index < list->count() && CompareNoCase(list->item(index)->text(), t) <= 0)
            ++index;
    }
    return InsertString(index, text);
}

int CListBox::InsertString(int index, const char* text)
{
    auto* list = qobject_cast<QListWidget*>(m_pWidget);
    if (!list) return LB_ERR;
    // Out-of-range positions append; the result is the position actually used.
    if (index < 0 || index > list->count()) index = list->count();
    ByCode byCode(m_bByCode);
    list->insertItem(index, ToQt(text));
    return index;
}

int CListBox::DeleteString(UINT index)
{
    auto* list = qobject_cast<QListWidget*>(m_pWidget);
    if (!list || static_cast<int>(index) >= list->count()) return LB_ERR;
    ByCode byCode(m_bByCode);
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete list->takeItem(static_cast<int>(index));
    return list->count();
}

void CListBox::ResetContent()
{
    auto* list = qobject_cast<QListWidget*>(m_pWidget);
    if (!list) return;
    ByCode byCode(m_bByCode);
    list->clear();
}

int CListBox::GetCount() const
{
    auto* list = qobject_cast<QListWidget*>(m_pWidget);
    return list ? list->count() : 0;
}

int CListBox::GetCurSel() const
{
    auto* list = qobject_cast<QListWidget*>(m_pWidget);
    // A current row that is not also selected counts as no selection and returns LB_ERR.
    if (!list || !list->currentItem() || !list->currentItem()->isSelected()) return LB_ERR;
    return list->currentRow();
}

int CListBox::SetCurSel(int index)
{
    auto* list = qobject_cast<QListWidget*>(m_pWidget);
    if (!list) return LB_ERR;
    ByCode byCode(m_bByCode);
    if (index < 0 || index >= list->count()) {
        // Both the current row and the selection are cleared, so GetCurSel then returns LB_ERR.
        list->setCurrentRow(-1);
        list->clearSelection();
        return LB_ERR;
    }
    list->setCurrentRow(index);
    return index;
}

void CListBox::GetText(int index, CString& text) const
{
    auto* list = qobject_cast<QListWidget*>(m_pWidget);
    // An out-of-range index gives an empty text.
    text = list && index >= 0 && index < list->count() ? FromQt(list->item(index)->text()) : CString();
}

int CListBox::GetTextLen(int index) const
{
    CString text;
    GetText(index, text);
    return text.GetLength();
}

int CListBox::FindStringExact(int startAfter, const char* text) const
{
    auto* list = qobject_cast<QListWidget*>(m_pWidget);
    if (!list) return LB_ERR;
    const QString t = ToQt(text);
    const int n = list->count();
    for (int k = 1; k <= n; ++k) {
        // Same wrapping search as in the combo box: it starts after `startAfter` and tries each
        // item once.
        const int i = (startAfter + k + n) % n;
        if (CompareNoCase(list->item(i)->text(), t) == 0) return i;
    }
    return LB_ERR;
}

int CListBox::FindString(int startAfter, const char* text) const
{
    auto* list = qobject_cast<QListWidget*>(m_pWidget);
    if (!list) return LB_ERR;
    const QString t = ToQt(text);
    const int n = list->count();
    for (int k = 1; k <= n; ++k) {
        const int i = (startAfter + k + n) % n;
        // Matches the first item whose text starts with `text`, ignoring case, searching from
        // after `startAfter` and wrapping around.
        if (list->item(i)->text().startsWith(t, Qt::CaseInsensitive)) return i;
    }
    return LB_ERR;
}

// ---- CScrollBar ---------------------------------------------------------------------------

BOOL CScrollBar::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    // SBS_VERT picks a vertical bar; otherwise it is horizontal.
    auto* bar = new HostWidget<QScrollBar>((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
    bar->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
    if (!pf::WndAccess::Attach(this, bar, style, rect, parent, id)) return FALSE;
    // Pushes the stored range, page and position into the new widget.
    SyncWidget();
    QObject::connect(bar, &QAbstractSlider::actionTriggered, [this, bar](int action) {
        // The parent's handler may dispose of this scroll bar while it reports
        // (a page built anew): nothing of it is touched afterwards.
        const std::shared_ptr<bool> alive = pf::WndAccess::Alive(this);
        // Marks that an action happened, so the mouse release sends SB_ENDSCROLL.
        m_bActed = true;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            Notify(SB_LINEDOWN, 0);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            Notify(SB_LINEUP, 0);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            Notify(SB_PAGEDOWN, 0);
            break;
        case QAbstractSlider::SliderPageStepSub:
            Notify(SB_PAGEUP, 0);
            break;
        case QAbstractSlider::SliderToMinimum:
            Notify(SB_TOP, 0);
            break;
        case QAbstractSlider::SliderToMaximum:
            Notify(SB_BOTTOM, 0);
            break;
        case QAbstractSlider::SliderMove:
            // Marks a drag, so the release reports SB_THUMBPOSITION at the point where the thumb
            // was dropped.
            m_bDragged = true;
            // The thumb follows the mouse while it is dragged.
            Notify(SB_THUMBTRACK, bar->sliderPosition());
            // Returns before the thumb is reset, so during a drag it stays under the mouse.
            return;
        default:
            return;
        }
        // Only the handler moves the thumb.
        if (*alive && m_pWidget) bar->setSliderPosition(m_nPos);
    });
    return TRUE;
}

void CScrollBar::HostPaint(QPaintEvent* event)
{
    std::unique_ptr<CDC> dc = pf::MakeInfoDC();
    // The brush is not used; the parent is asked only so it receives the message.
    AskCtlColor(this, dc.get(), CTLCOLOR_SCROLLBAR);
    m_pHost->NativePaint(event);
}

void CScrollBar::Notify(UINT code, int pos)
{
    if (CWnd* parent = GetParent()) {
        const UINT msg = (m_dwStyle & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        // The position is packed into the high word, so only its low 16 bits arrive: 70000 comes
        // through as 4464. The full track position is available from GetScrollInfo with
        // SIF_TRACKPOS.
        parent->SendMessage(msg, MAKEWPARAM(code, static_cast<unsigned>(pos)), reinterpret_cast<LPARAM>(this));
    }
}

bool CScrollBar::HostEvent(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* bar = qobject_cast<QScrollBar*>(m_pWidget);
        // The drop point and both flags are saved before the widget handles the release, because
        // that handling can change the slider or cause this object to be disposed.
        const int dropped = bar->sliderPosition();
        const bool dragged = m_bDragged;
        const bool acted = m_bActed;
        const std::shared_ptr<bool> alive = pf::WndAccess::Alive(this);
        m_pHost->NativeEvent(event);
        // The flags are cleared before the parent hears of the release, so the next gesture starts
        // clean.
        m_bDragged = false;
        m_bActed = false;
        if (dragged) Notify(SB_THUMBPOSITION, dropped);
        // SB_ENDSCROLL is sent only when some action happened during the gesture, and only if the
        // bar still exists.
        if (*alive && m_pWidget && acted) Notify(SB_ENDSCROLL, 0);
        // Finally, the widget shows the stored position again, whatever the drag left it at.
        if (*alive && m_pWidget) SyncWidget();
        return true;
    }
    return CWnd::HostEvent(event);
}

int CScrollBar::MaxPosition() const
{
    // The last position leaves room for one page: min 0, max 99 and page 10 give 90, and a page of
    // 0 gives 99. It is never below m_nMin, so std::clamp always gets a valid range.
    return std::max(m_nMin, m_nMax - std::max(m_nPage - 1, 0));
}

void CScrollBar::SyncWidget()
{
    auto* bar = qobject_cast<QScrollBar*>(m_pWidget);
    if (!bar) return;
    // Signals are blocked, so pushing stored values into the widget does not set off its own
    // signals.
    const QSignalBlocker block(bar);
    bar->setRange(m_nMin, MaxPosition());
    // Qt needs a page step of at least 1, even when no page is set.
    bar->setPageStep(std::max(m_nPage, 1));
    bar->setSingleStep(1);
    bar->setValue(m_nPos);
    bar->setSliderPosition(m_nPos);
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL)
{
    m_nMin = minPos;
    m_nMax = maxPos;
    // The position is clamped into the new range; the widget follows.
    m_nPos = std::clamp(m_nPos, m_nMin, MaxPosition());
    SyncWidget();
}

void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const
{
    if (minPos) *minPos = m_nMin;
    if (maxPos) *maxPos = m_nMax;
}

int CScrollBar::SetScrollPos(int pos, BOOL)
{
    const int previous = m_nPos;
    // The position is clamped to the range: with min 0, max 99 and page 10, asking for 95 stores
    // 90. The previous position is returned.
    m_nPos = std::clamp(pos, m_nMin, MaxPosition());
    SyncWidget();
    return previous;
}

BOOL CScrollBar::SetScrollInfo(const SCROLLINFO* info, BOOL)
{
    if (info->fMask & SIF_RANGE) {
        m_nMin = info->nMin;
        m_nMax = info->nMax;
    }
    // Only the fields named in fMask change.
    if (info->fMask & SIF_PAGE) m_nPage = static_cast<int>(info->nPage);
    if (info->fMask & SIF_POS) m_nPos = info->nPos;
    // The position is clamped even without SIF_POS, because a new range or page can move the last
    // position.
    m_nPos = std::clamp(m_nPos, m_nMin, MaxPosition());
    SyncWidget();
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const
{
    // Fields not asked for in `mask` keep whatever the caller put in them.
    info->fMask = mask;
    if (mask & SIF_RANGE) {
        info->nMin = m_nMin;
        info->nMax = m_nMax;
    }
    if (mask & SIF_PAGE) info->nPage = static_cast<UINT>(m_nPage);
    if (mask & SIF_POS) info->nPos = m_nPos;
    if (mask & SIF_TRACKPOS) {
        auto* bar = qobject_cast<QScrollBar*>(m_pWidget);
        // While the thumb is dragged, the track position comes from the slider rather than the
        // stored position.
        info->nTrackPos = bar ? bar->sliderPosition() : m_nPos;
    }
    return TRUE;
}

// ---- CProgressCtrl ------------------------------------------------------------------------

BOOL CProgressCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    auto* bar = new HostWidget<QProgressBar>();
    bar->setTextVisible(false);
    // The widget starts from the stored range and position.
    bar->setRange(m_nLower, m_nUpper);
    bar->setValue(m_nPos);
    bar->setFocusPolicy(Qt::NoFocus);
    return pf::WndAccess::Attach(this, bar, style, rect, parent, id);
}

void CProgressCtrl::HostPaint(QPaintEvent* event)
{
    // The progress bar asks no colours from the parent; Qt paints it as it is.
    m_pHost->NativePaint(event);
}

void CProgressCtrl::SetRange32(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    // A reversed range is stored as given, but positions are clamped and shown between the lower
    // and the higher bound: (100, 0) shows as 0 to 100.
    m_nPos = std::clamp(m_nPos, std::min(lower, upper), std::max(lower, upper));
    if (auto* bar = qobject_cast<QProgressBar*>(m_pWidget)) {
        bar->setRange(std::min(lower, upper), std::max(lower, upper));
        bar->setValue(m_nPos);
        bar->update();
    }
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_nLower;
    upper = m_nUpper;
}

int CProgressCtrl::SetPos(int pos)
{
    const int previous = m_nPos;
    // The position is clamped to the range whichever way round its bounds were given; the previous
    // position is returned.
    m_nPos = std::clamp(pos, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
    // The bar shows every step, also one smaller than a chunk of the style
    // (which the widget alone would leave for a later paint).
    if (auto* bar = qobject_cast<QProgressBar*>(m_pWidget); bar && m_nPos != previous) {
        bar->setValue(m_nPos);
        bar->update();
    }
    return previous;
}

int CProgressCtrl::SetStep(int step)
{
    const int previous = m_nStep;
    m_nStep = step;
    return previous;
}

int CProgressCtrl::StepIt()
{
    const int previous = m_nPos;
    int next = m_nPos + m_nStep;
    // Stepping past the upper bound wraps around by the overshoot: lower 0, upper 100, step 10 and
    // position 95 give 105, which becomes 5. There is no wrap at the lower bound; SetPos clamps
    // instead.
    if (next > m_nUpper) next = m_nLower + (next - m_nUpper);
    SetPos(next);
    return previous;
}
