/*
 * Implements CMenu over Qt's menu bar and popup menus by looking items up in their action lists:
 * by position among the top-level actions, or by the command number stored in each action's data,
 * searching submenus depth first. A system menu (m_systemOf set) has no actions and answers only
 * SC_CLOSE by command, mapping enable and gray onto its frame's close. Only a dialog's system menu
 * (m_sysCommandTarget set) accepts AppendMenu, and each appended item sends WM_SYSCOMMAND to that
 * dialog.
 */
#include "platform/gui/Menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/gui/App.h"
#include "platform/gui/WidgetHost.h"

namespace {

QList<QAction*> ActionsOf(QMenuBar* bar, QMenu* popup)
{
    // A bar wins over a popup; with neither, the list is empty and every lookup fails.
    if (bar) return bar->actions();
    if (popup) return popup->actions();
    return {};
}

// A popup item is searched through, never matched itself, so a command number can only find a leaf
// item; the first match in depth-first order wins.
QAction* FindById(const QList<QAction*>& actions, UINT id)
{
    for (QAction* action : actions) {
        if (action->isSeparator()) continue;
        if (QMenu* sub = action->menu()) {
            if (QAction* found = FindById(sub->actions(), id)) return found;
        } else if (action->data().toUInt() == id) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

CMenu::~CMenu() = default;

QAction* CMenu::FindAction(UINT item, UINT flags) const
{
    const QList<QAction*> actions = ActionsOf(m_bar, m_popup);
    if (flags & MF_BYPOSITION)
        return static_cast<int>(item) < actions.size() ? actions[static_cast<int>(item)] : nullptr;
    return FindById(actions, item);
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags)
{
    // Qt has a single enabled state, so MF_GRAYED and MF_DISABLED both disable the item, and the
    // previous state is always reported as MF_GRAYED.
    const bool enable = !(flags & (MF_GRAYED | MF_DISABLED));
    if (m_systemOf) {
        if ((flags & MF_BYPOSITION) || item != SC_CLOSE) return static_cast<UINT>(-1);
        const UINT previous = m_systemOf->IsCloseEnabled() ? MF_ENABLED : MF_GRAYED;
        m_systemOf->SetCloseEnabled(enable);
        return previous;
    }
    QAction* action = FindAction(item, flags);
    if (!action) return static_cast<UINT>(-1);
    const UINT previous = action->isEnabled() ? MF_ENABLED : MF_GRAYED;
    action->setEnabled(enable);
    return previous;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    if (m_systemOf) {
        if ((flags & MF_BYPOSITION) || item != SC_CLOSE) return static_cast<UINT>(-1);
        return m_systemOf->IsCloseEnabled() ? MF_ENABLED : MF_GRAYED;
    }
    QAction* action = FindAction(item, flags);
    if (!action) return static_cast<UINT>(-1);
    if (action->isSeparator()) return MF_SEPARATOR;
    return (action->isEnabled() ? MF_ENABLED : MF_GRAYED) | (action->menu() ? MF_POPUP : 0u);
}

CMenu* CMenu::GetSubMenu(int position) const
{
    const QList<QAction*> actions = ActionsOf(m_bar, m_popup);
    // Returns only a CMenu already built into m_subMenus for that popup; a popup without one
    // yields null.
    if (position < 0 || position >= actions.size() || !actions[position]->menu()) return nullptr;
    for (const auto& sub : m_subMenus) {
        if (sub->m_popup == actions[position]->menu()) return sub.get();
    }
    return nullptr;
}

int CMenu::GetMenuItemCount() const
{
    // A system menu counts its one item, the close command.
    if (m_systemOf) return 1;
    return static_cast<int>(ActionsOf(m_bar, m_popup).size());
}

UINT CMenu::GetMenuItemID(int position) const
{
    const QList<QAction*> actions = ActionsOf(m_bar, m_popup);
    if (position < 0 || position >= actions.size()) return static_cast<UINT>(-1);
    QAction* action = actions[position];
    // Popups report (UINT)-1 and separators 0, as no command number belongs to them.
    if (action->menu()) return static_cast<UINT>(-1);
    return action->isSeparator() ? 0 : action->data().toUInt();
}

BOOL CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    QAction* action = FindAction(item, flags);
    if (!action) return FALSE;
    text = pf::FromQt(action->text());
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT id, const char* text)
{
    if (!m_sysCommandTarget || !m_popup) return FALSE;
    if (flags & MF_SEPARATOR) {
        m_popup->addSeparator();
        return TRUE;
    }
    QAction* action = m_popup->addAction(pf::ToQt(text));
    action->setData(id);
    action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    CWnd* target = m_sysCommandTarget;
    // Using the action as the connection's context drops the connection when the action is
    // deleted; the dialog pointer is captured as it is.
    QObject::connect(action, &QAction::triggered, action, [target, id] { target->SendMessage(WM_SYSCOMMAND, id, 0); });
    return TRUE;
}
