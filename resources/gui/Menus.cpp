/*
 * Defines menu bar 128 as six popups of command id and text pairs, and accelerator table 128,
 * which binds keys to those same ids. An ampersand marks an item's mnemonic letter and the text
 * after a tab is the shortcut shown beside it; the shortcut works only through a matching
 * accelerator entry, as Ctrl+N does through 57600, the id of "&New". The accelerators also bind
 * keys that have no menu item, among them F6 and Shift+F6, written VK_F1 + 5.
 */
#include "resources/gui/Menus.h"

namespace resources {

namespace {
// An item with id 0 and no text, used wherever a popup needs a dividing line.
constexpr MenuItemTemplate kSeparator = {0, nullptr};
}

// Popups appear on the bar from left to right in the order listed, and their items top to bottom;
// FVIRTKEY entries name keys by virtual-key code, which for a letter key is its uppercase
// character, so 'N' with FCONTROL means Ctrl and the N key.
const MenuTemplate kMenu128 = {128,
                               {
                                   {"&File",
                                    {
                                        {57600, "&New\tCtrl+N"},
                                        kSeparator,
                                        {57601, "&Open...\tCtrl+O"},
                                        {57602, "&Close\tCtrl+C"},
                                        kSeparator,
                                        {57603, "&Save\tCtrl+S"},
                                        {57604, "Save &As...\tCtrl+A"},
                                        kSeparator,
                                        {57607, "&Print...\tCtrl+P"},
                                        kSeparator,
                                        {32784, "&Export...\tCtrl+E"},
                                        kSeparator,
                                        {57665, "E&xit"},
                                    }},
                                   {"&Registration",
                                    {
                                        {32771, "&User Info..."},
                                        {32772, "&Operator..."},
                                        {32773, "&Information..."},
                                    }},
                                   {"&System Config", {{32775, "&I/O(USB) Setup..."}}},
                                   {"&Customize", {{32779, "&New Registration...\tCtrl+R"}}},
                                   {"&Monitor", {{32782, "&Monitor"}}},
                                   {"&Help",
                                    {
                                        {32778, "&Help..."},
                                        {57664, "&About Nuvolex..."},
                                    }},
                               }};

// The clipboard and pane keys carry commands nothing handles: they do nothing.
const AcceleratorTemplate kAccelerators128 = {128,
                                              {
                                                  {FVIRTKEY | FCONTROL, 'N', 57600},
                                                  {FVIRTKEY | FCONTROL, 'O', 57601},
                                                  {FVIRTKEY | FCONTROL, 'C', 57602},
                                                  {FVIRTKEY | FCONTROL, 'S', 57603},
                                                  {FVIRTKEY | FCONTROL, 'A', 57604},
                                                  {FVIRTKEY | FCONTROL, 'P', 57607},
                                                  {FVIRTKEY | FCONTROL, 'E', 32784},
                                                  {FVIRTKEY | FCONTROL, 'R', 32779},
                                                  {FVIRTKEY | FCONTROL, 'V', 57637},
                                                  {FVIRTKEY | FSHIFT, VK_INSERT, 57637},
                                                  {FVIRTKEY | FCONTROL, 'X', 57635},
                                                  {FVIRTKEY | FSHIFT, VK_DELETE, 57635},
                                                  {FVIRTKEY | FCONTROL, VK_INSERT, 57634},
                                                  {FVIRTKEY | FCONTROL, 'Z', 57643},
                                                  {FVIRTKEY | FALT, VK_BACK, 57643},
                                                  {FVIRTKEY, VK_F1 + 5, 57680},
                                                  {FVIRTKEY | FSHIFT, VK_F1 + 5, 57681},
                                              }};

} // namespace resources
