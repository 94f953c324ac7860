// help: the help library and its window, help for the menu items and the
// option dialogs, the Help menu and the product information box.
//
// InitializeHelp looks for the help library "tyrvane.hlp" in the working
// directory, then in the installed data directory. When none is found, or
// the one found cannot be used, help is off for the whole run: every call
// here then does nothing, and the Help menu's items are greyed. A library
// that is there but damaged is reported once on standard error; a missing
// one is not reported.
//
// Main thread only. The Help menu's commands run with the game thread
// suspended (the window procedure frames them); the help window itself is
// not modal, and the game goes on while it is open.
#pragma once

#include <cstdint>

#include "globals.h"

void InitializeHelp();
// Forgets the library and closes its window: help is off until the next
// InitializeHelp.
void FinalizeHelp();
int HelpIsEnabled();

// Where the installed library is looked for after the working directory (by
// default the installed data directory, found from the game's executable).
// Null restores that.
void SetHelpDataDirectory(const char* Directory);

// The Help menu: command ids 500 to 504 in the low 16 bits of Parm1.
void DoMenuHelp(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2);
// Shows the panel; panel numbers are 16 bits, so only the low 16 bits count.
void DisplayHelpPanel(int PanelId);
// The help panel of an option dialog, by its resource id (10 to 80); any
// other id shows nothing.
void ShowDialogHelp(int DialogId);
// The panel that F1 shows for a highlighted menu item, or for 0 (no menu
// open) the main window's extended help. 0 for an id without help.
int MenuHelpPanel(int MenuItemId);

// The product information box (dialog 100): any command closes it.
std::uint32_t AboutBoxDialogProc(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2);
