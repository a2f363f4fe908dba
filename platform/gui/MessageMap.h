// Message maps: an ordered table of handlers per class, first match wins,
// then the base class's table.
//
// Usage (one function per class, entries in the order the screen lists them):
//   const MessageMapBase* CMyDlg::GetMessageMap() const
//   {
//       static const auto map = MessageMap<CMyDlg>(CDialog::GetMessageMap())
//           .Command(IDOK, &CMyDlg::OnOK)
//           .Notify(EN_KILLFOCUS, 1060, &CMyDlg::OnKillfocusLogin)
//           .Message(WM_DIALOG_RESULT, &CMyDlg::OnDialogResult)
//           .Timer(&CMyDlg::OnTimer);
//       return &map;
//   }
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/gui/WinTypes.h"

class CCmdTarget;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;
struct DRAWITEMSTRUCT;
struct CREATESTRUCT;
struct DropList;
using HDROP = DropList*;
struct BrushData;
using HBRUSH = BrushData*;

// What WM_CTLCOLOR carries in lParam (wParam is the CDC*).
struct CtlColorArgs {
    // The control that is asking for its colours.
    CWnd* control;
    UINT kind;
};

// One handler row; for messages other than WM_COMMAND, code and the id range are left at 0.
struct MessageEntry {
    UINT message; // WM_COMMAND for commands and control notifications
    UINT code;    // notification code (WM_COMMAND only; 0 for menu commands and clicks)
    UINT firstId; // id range (WM_COMMAND only)
    UINT lastId;
    // Type-erased handler taking the base target; Add casts it back to the concrete class.
    std::function<LRESULT(CCmdTarget*, WPARAM, LPARAM)> call;
};

class MessageMapBase {
public:
    explicit MessageMapBase(const MessageMapBase* base) : m_base(base) {}

    // The first entry of this table or of a base table that takes the message.
    const MessageEntry* Find(UINT message, UINT code, UINT id) const;
    // Whether a command handler (code 0) exists for id.
    bool HasCommand(UINT id) const;

protected:
    // The table searched after this one; null ends the chain.
    const MessageMapBase* m_base;
    // Kept in the order the builder calls added them, which is the order that decides the first
    // match.
    std::vector<MessageEntry> m_entries;
};

template <class T> class MessageMap : public MessageMapBase {
public:
    explicit MessageMap(const MessageMapBase* base) : MessageMapBase(base) {}

    MessageMap& Command(UINT id, void (T::*fn)()) { return NotifyRange(0, id, id, fn); }
    // The handler gets the command id from LOWORD(wParam); with range 100–110, command 105 calls
    // fn(105).
    MessageMap& CommandRange(UINT first, UINT last, void (T::*fn)(UINT)) { return NotifyRange(0, first, last, fn); }
    MessageMap& Notify(UINT code, UINT id, void (T::*fn)()) { return NotifyRange(code, id, id, fn); }
    MessageMap& NotifyRange(UINT code, UINT first, UINT last, void (T::*fn)())
    {
        return Add(WM_COMMAND, code, first, last, [fn](T* t, WPARAM, LPARAM) {
            (t->*fn)();
            return LRESULT(0);
        });
    }
    MessageMap& NotifyRange(UINT code, UINT first, UINT last, void (T::*fn)(UINT))
    {
        return Add(WM_COMMAND, code, first, last, [fn](T* t, WPARAM w, LPARAM) {
            (t->*fn)(LOWORD(w));
            return LRESULT(0);
        });
    }
    // Raw wParam and lParam; the handler's return value becomes the message result.
    MessageMap& Message(UINT msg, LRESULT (T::*fn)(WPARAM, LPARAM))
    {
        return Add(msg, [fn](T* t, WPARAM w, LPARAM l) { return (t->*fn)(w, l); });
    }
    // wParam carries the timer id.
    MessageMap& Timer(void (T::*fn)(UINT_PTR))
    {
        return Add(WM_TIMER, [fn](T* t, WPARAM w, LPARAM) {
            (t->*fn)(w);
            return LRESULT(0);
        });
    }
    MessageMap& Paint(void (T::*fn)())
    {
        return Add(WM_PAINT, [fn](T* t, WPARAM, LPARAM) {
            (t->*fn)();
            return LRESULT(0);
        });
    }
    // wParam carries the CDC* as an integer; the handler's BOOL becomes the result.
    MessageMap& EraseBkgnd(BOOL (T::*fn)(CDC*))
    {
        return Add(WM_ERASEBKGND,
                   [fn](T* t, WPARAM w, LPARAM) { return LRESULT((t->*fn)(reinterpret_cast<CDC*>(w))); });
    }
    // lParam points to a CtlColorArgs, and the returned brush pointer is packed into the LRESULT.
    MessageMap& CtlColor(HBRUSH (T::*fn)(CDC*, CWnd*, UINT))
    {
        return Add(WM_CTLCOLOR, [fn](T* t, WPARAM w, LPARAM l) {
            auto* args = reinterpret_cast<CtlColorArgs*>(l);
            return reinterpret_cast<LRESULT>((t->*fn)(reinterpret_cast<CDC*>(w), args->control, args->kind));
        });
    }
    // The result is TRUE whatever the handler does.
    MessageMap& DrawItem(void (T::*fn)(int, DRAWITEMSTRUCT*))
    {
        return Add(WM_DRAWITEM, [fn](T* t, WPARAM w, LPARAM l) {
            (t->*fn)(static_cast<int>(w), reinterpret_cast<DRAWITEMSTRUCT*>(l));
            return LRESULT(TRUE);
        });
    }
    MessageMap& MouseMove(void (T::*fn)(UINT, CPoint))
    {
        return Add(WM_MOUSEMOVE, [fn](T* t, WPARAM w, LPARAM l) {
            (t->*fn)(UINT(w), PointFrom(l));
            return LRESULT(0);
        });
    }
    MessageMap& LButtonDown(void (T::*fn)(UINT, CPoint))
    {
        return Add(WM_LBUTTONDOWN, [fn](T* t, WPARAM w, LPARAM l) {
            (t->*fn)(UINT(w), PointFrom(l));
            return LRESULT(0);
        });
    }
    MessageMap& LButtonUp(void (T::*fn)(UINT, CPoint))
    {
        return Add(WM_LBUTTONUP, [fn](T* t, WPARAM w, LPARAM l) {
            (t->*fn)(UINT(w), PointFrom(l));
            return LRESULT(0);
        });
    }
    // The low word of lParam is the repeat count and the high word the flags: an auto-repeat from
    // PreTranslateKey, lParam 1 | (1 << 30), gives 1 and 0x4000.
    MessageMap& KeyDown(void (T::*fn)(UINT, UINT, UINT))
    {
        return Add(WM_KEYDOWN, [fn](T* t, WPARAM w, LPARAM l) {
            (t->*fn)(UINT(w), UINT(l & 0xFFFF), UINT((l >> 16) & 0xFFFF));
            return LRESULT(0);
        });
    }
    MessageMap& SysCommand(void (T::*fn)(UINT, LPARAM))
    {
        return Add(WM_SYSCOMMAND, [fn](T* t, WPARAM w, LPARAM l) {
            (t->*fn)(UINT(w), l);
            return LRESULT(0);
        });
    }
    MessageMap& DropFiles(void (T::*fn)(HDROP))
    {
        return Add(WM_DROPFILES, [fn](T* t, WPARAM w, LPARAM) {
            (t->*fn)(reinterpret_cast<HDROP>(w));
            return LRESULT(0);
        });
    }
    MessageMap& VScroll(void (T::*fn)(UINT, UINT, CScrollBar*))
    {
        // The low word of wParam is the scroll code, the high word the position, and lParam the
        // scroll bar.
        return Add(WM_VSCROLL, [fn](T* t, WPARAM w, LPARAM l) {
            (t->*fn)(LOWORD(w), HIWORD(w), reinterpret_cast<CScrollBar*>(l));
            return LRESULT(0);
        });
    }
    MessageMap& HScroll(void (T::*fn)(UINT, UINT, CScrollBar*))
    {
        return Add(WM_HSCROLL, [fn](T* t, WPARAM w, LPARAM l) {
            (t->*fn)(LOWORD(w), HIWORD(w), reinterpret_cast<CScrollBar*>(l));
            return LRESULT(0);
        });
    }
    // The handler's int becomes the message result.
    MessageMap& Create(int (T::*fn)(CREATESTRUCT*))
    {
        return Add(WM_CREATE,
                   [fn](T* t, WPARAM, LPARAM l) { return LRESULT((t->*fn)(reinterpret_cast<CREATESTRUCT*>(l))); });
    }
    MessageMap& Destroy(void (T::*fn)())
    {
        return Add(WM_DESTROY, [fn](T* t, WPARAM, LPARAM) {
            (t->*fn)();
            return LRESULT(0);
        });
    }
    MessageMap& Close(void (T::*fn)())
    {
        return Add(WM_CLOSE, [fn](T* t, WPARAM, LPARAM) {
            (t->*fn)();
            return LRESULT(0);
        });
    }
    // The low word of lParam is passed as the UINT and the high word as the BOOL.
    MessageMap& InitMenuPopup(void (T::*fn)(CMenu*, UINT, BOOL))
    {
        return Add(WM_INITMENUPOPUP, [fn](T* t, WPARAM w, LPARAM l) {
            (t->*fn)(reinterpret_cast<CMenu*>(w), LOWORD(l), HIWORD(l));
            return LRESULT(0);
        });
    }

private:
    // The casts to int16_t sign-extend each half, so lParam 0x0005FFFE gives the point (-2, 5).
    static CPoint PointFrom(LPARAM l)
    {
        return {static_cast<int16_t>(l & 0xFFFF), static_cast<int16_t>((l >> 16) & 0xFFFF)};
    }
    template <class F> MessageMap& Add(UINT msg, F f) { return Add(msg, 0, 0, 0, std::move(f)); }
    // The static_cast is unchecked: the target handed to call must really be a T, or the member
    // call is undefined.
    template <class F> MessageMap& Add(UINT msg, UINT code, UINT first, UINT last, F f)
    {
        m_entries.push_back({msg, code, first, last, [f = std::move(f)](CCmdTarget* target, WPARAM w, LPARAM l) {
                                 return f(static_cast<T*>(target), w, l);
                             }});
        // Returns the map itself, so entries can be chained in one expression that initialises the
        // static map.
        return *this;
    }
};
