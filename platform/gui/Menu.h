// Menus and accelerator tables, built from resource tables.
//
// A menu bar is a list of popups; each item carries its command number and
// text ("&" marks the mnemonic, "\t" starts the shortcut text). Graying is by
// command number (searching the popups) or by position.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/CString.h"
#include "platform/gui/WinTypes.h"

class QMenu;
class QMenuBar;
class QAction;
class CFrameWnd;
class CWnd;

struct MenuItemTemplate {
    UINT id; // 0 with no text: a separator
    const char* text;
};

struct MenuPopupTemplate {
    const char* text;
    std::vector<MenuItemTemplate> items;
};

struct MenuTemplate {
    UINT id;
    std::vector<MenuPopupTemplate> popups;
};

// Accelerator flags.
enum : BYTE { FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };

struct AccelEntry {
    BYTE flags; // FVIRTKEY with FSHIFT, FCONTROL, FALT
    WORD key;   // virtual-key code
    WORD cmd;
};

struct AcceleratorTemplate {
    UINT id;
    std::vector<AccelEntry> entries;
};

// Menu flags.
enum : UINT {
    MF_BYCOMMAND = 0x0000,
    MF_ENABLED = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_BYPOSITION = 0x0400,
    MF_STRING = 0x0000,
    MF_SEPARATOR = 0x0800,
    MF_POPUP = 0x0010,
};

class CMenu {
public:
    CMenu() = default;
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Enables or grays an item; returns its previous state (MF_ENABLED or
    // MF_GRAYED), or (UINT)-1 when there is no such item.
    UINT EnableMenuItem(UINT item, UINT flags);
    // MF_GRAYED, MF_ENABLED or MF_POPUP of an item; (UINT)-1 when missing.
    UINT GetMenuState(UINT item, UINT flags) const;
    CMenu* GetSubMenu(int position) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    BOOL GetMenuString(UINT item, CString& text, UINT flags) const;
    // Appends an item (MF_STRING with its number and text) or a separator
    // (MF_SEPARATOR) to a dialog's system menu, whose items send
    // WM_SYSCOMMAND with their number to the dialog. FALSE for any other menu.
    BOOL AppendMenu(UINT flags, UINT id = 0, const char* text = nullptr);

private:
    friend class CFrameWnd;
    friend class CDialog;
    friend struct MenuAccess;
    QAction* FindAction(UINT item, UINT flags) const;
    QMenuBar* m_bar = nullptr;
    QMenu* m_popup = nullptr;
    std::vector<std::unique_ptr<CMenu>> m_subMenus;
    // A system menu: only SC_CLOSE, which enables and grays its frame's close.
    CFrameWnd* m_systemOf = nullptr;
    // A dialog's system menu: the dialog its items are sent to.
    CWnd* m_sysCommandTarget = nullptr;
};
