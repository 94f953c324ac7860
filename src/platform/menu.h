// platform menu: the main window's menu bar as the game sees it. The bar is
// built from the menu resource (resources/tyrvane_menu.inc); items and
// submenus are named by their ids there (resources/resource_ids.h). Choosing
// an item sends WM_COMMAND with its id to the client procedure.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

// Messages to the client procedure about the menus; Parm1 is the id of the
// submenu.
enum : std::uint32_t {
    WM_INITMENU = 0x0033,      // a menu of the menu bar opens
    WM_MENUEND = 0x0034,       // it has closed; comes after the command chosen in it
};

// A disabled item (or submenu) is shown greyed and cannot be chosen.
void EnableMenuItem(int Id, int Enable);
// 1 enabled, 0 disabled, -1 no such item.
int IsMenuItemEnabled(int Id);

// A checked item shows a check mark (only items of the resource's
// MENU_CHECK_ITEM rows can be checked; a submenu is no item here).
void CheckMenuItem(int Id, int Checked);
// 1 checked, 0 not, -1 no such item.
int IsMenuItemChecked(int Id);
