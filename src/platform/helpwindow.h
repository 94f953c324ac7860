// platform help: the help window and the help key.
//
// The help window is one non-modal top-level window that shows the panels of
// a help library (helptypes.h): a panel's text with its links to other
// panels, an index of every panel, Back and Forward, and a search. It stays
// usable while a modal dialog is open, so a dialog's help can be read beside
// the dialog. It remembers its size in the desktop preferences (desktop.h).
//
// Threads: main thread only.
#pragma once

#include <string>

#include "helptypes.h"

// ---------------------------------------------------------------------------
// The help window

// The window shows Library (which must outlive it) under Title. Null closes
// and forgets the window. The window itself is made when first shown, so
// binding costs nothing at start-up.
void SetHelpLibrary(const HelpLibrary* Library, const char* Title);
// Each of these shows the window, brings it to the front and records the page
// in its history. A panel that is not in the library shows a page that says so.
void ShowHelpPanel(int Number);
// The window with its index in front: the index page (every page of the
// library as a link, by topic), the index tree opened out and holding the
// keyboard.
void ShowHelpIndex();
// The window's own page on how to use it.
void ShowHelpUsingPage();
void CloseHelpWindow();      // hides it, as its close button does
void DestroyHelpWindow();    // frees it; the next Show makes it anew

constexpr int HELP_USING_PAGE = -1;   // the page of ShowHelpUsingPage, in HelpWindowState
constexpr int HELP_INDEX_PAGE = -2;   // the page of ShowHelpIndex

struct HelpWindowState {
    int Exists = 0;
    int Visible = 0;
    int Blocked = 0;          // a modal window keeps it from the user's input
    int Panel = 0;            // the panel shown, HELP_USING_PAGE, HELP_INDEX_PAGE, or 0 for none
    int CanGoBack = 0;
    int CanGoForward = 0;
    int IndexEntries = 0;     // entries the index shows (a search hides the others)
    int Width = 0;
    int Height = 0;
    std::string Title;        // of the window
    std::string Heading;      // of the page shown
    std::string Text;         // the page as plain text
    int PageHeight = 0;       // of the whole page laid out at its width, in pixels (asking finishes the layout)
    std::string Selected;     // the text the search has selected
};
HelpWindowState QueryHelpWindow();

// The page Number of Pages (a panel, HELP_INDEX_PAGE or HELP_USING_PAGE)
// made and laid out as the window makes its page, at a page Width of
// pixels, and its first Height pixels painted into an image (none for a
// Height of 0); returns the height of the whole page laid out. Needs the
// application object but no window (the help window's fuzz target and
// benchmarks call it).
int LayOutHelpPage(const HelpLibrary& Pages, int Number, int Width, int Height);

// The window's own controls, as the user works them (tests drive these too).
void HelpWindowBack();
void HelpWindowForward();
// Following a link with this target ("panel:3432"); other targets do nothing.
void HelpWindowFollowLink(const char* Target);
// Typing Words into the search field and pressing Enter: the index keeps the
// panels that hold every word, and the next place of the first word is
// selected, in this panel or the next one that holds them all.
void HelpWindowSearch(const char* Words);

// ---------------------------------------------------------------------------
// The help key

// F1 in the main window or in its menus calls Handler with the id of the
// highlighted menu item (a submenu's own id when its title is highlighted, or
// when its menu is open with nothing highlighted), or with 0 outside any
// menu; an open menu closes first. F1 in the help window shows its own page
// on how to use it. Without a handler F1 reaches the window procedure as a
// key like any other. Null removes the handler.
using HelpKeyHandler = void (*)(int MenuItemId);
void SetHelpKeyHandler(HelpKeyHandler Handler);
