// Help: finding and reading the help library, the context help tables, the
// Help menu's commands and the product information box.
#include "help.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "helplibrary.h"
#include "platform/dialogs.h"
#include "platform/helpwindow.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "resources/resource_ids.h"

// The installed data directory, as a path from the directory of the game's
// own executable (set by the build for the install layout).
#ifndef TYRVANE_GAME_TO_DATA
#define TYRVANE_GAME_TO_DATA "../../share/tyrvane/builtin"
#endif

namespace {

const char* const HelpLibName = "tyrvane.hlp";
const char* const HelpWindowTitle = "Help for Tyrvane";
constexpr int GENERAL_HELP_PANEL = 20505;

int HelpEnabled = 0;
HelpLibrary Library;
std::string DataDirectory;   // empty: the installed one

// The help panel of each option dialog and of the second player's keys.
// Panel numbers travel as 16 bits, so the panels in the library are the low
// 16 bits of these: 3402 to 3482.
struct DialogPanelMap {
    int DialogId;
    int PanelId;
};

const DialogPanelMap Map[] = {
    {10, 200010}, {20, 200020}, {30, 200030}, {40, 200040},
    {50, 200050}, {60, 200060}, {70, 200070}, {80, 200080},
    {IDD_SECOND_PLAYER_KEYS, 200090},
    {0, 0},
};

struct MenuHelpRow {
    int ItemId;
    int PanelId;
};

const MenuHelpRow MenuHelp[] = {
#define HELP_EXTENDED(Panel) {0, Panel},
#define HELP_ITEM(Id, Panel) {Id, Panel},
#include "resources/tyrvane_help.inc"
#undef HELP_EXTENDED
#undef HELP_ITEM
};

std::string InstalledDataDirectory() {
    char Path[4096];
    const ssize_t Length = readlink("/proc/self/exe", Path, sizeof Path - 1);
    if (Length <= 0) return std::string();
    std::string Executable(Path, static_cast<std::size_t>(Length));
    const std::size_t Slash = Executable.rfind('/');
    if (Slash == std::string::npos) return std::string();
    return Executable.substr(0, Slash + 1) + TYRVANE_GAME_TO_DATA;
}

void OnHelpKey(int MenuItemId) {
    const int Panel = MenuHelpPanel(MenuItemId);
    DisplayHelpPanel(Panel != 0 ? Panel : MenuHelpPanel(0));
}

// The library in the working directory, then the installed one. The first
// file that is there decides: a damaged copy in the working directory is
// reported rather than passed over for another.
void FindLibrary() {
    const std::string Installed = DataDirectory.empty() ? InstalledDataDirectory() : DataDirectory;
    const std::string Candidates[] = {HelpLibName, Installed.empty() ? std::string() : Installed + "/" + HelpLibName};
    for (const std::string& Path : Candidates) {
        if (Path.empty()) continue;
        std::string Error;
        switch (ReadHelpLibrary(Path.c_str(), &Library, &Error)) {
        case HELP_READ_OK: HelpEnabled = 1; return;
        case HELP_READ_MISSING: break;
        case HELP_READ_MALFORMED:
            std::fprintf(stderr, "tyrvane: the help library %s cannot be used: %s. Help is off.\n", Path.c_str(),
                         Error.c_str());
            return;
        }
    }
}

}  // namespace

void InitializeHelp() {
    FinalizeHelp();
    FindLibrary();
    if (HelpEnabled != 0) {
        SetHelpLibrary(&Library, HelpWindowTitle);
        SetHelpKeyHandler(OnHelpKey);
    }
    for (int Id = IDM_HELP_INDEX; Id <= IDM_PRODUCT_INFORMATION; ++Id) EnableMenuItem(Id, HelpEnabled);
}

void FinalizeHelp() {
    HelpEnabled = 0;
    SetHelpKeyHandler(nullptr);
    SetHelpLibrary(nullptr, nullptr);
    Library.Panels.clear();
}

int HelpIsEnabled() { return HelpEnabled; }

void SetHelpDataDirectory(const char* Directory) { DataDirectory = Directory != nullptr ? Directory : ""; }

void DoMenuHelp(WindowId, std::uint32_t, std::uint32_t Parm1, std::uint32_t) {
    if (HelpEnabled == 0) return;
    switch (Parm1 & 0xffff) {
    case IDM_HELP:
    case IDM_HELP_INDEX: ShowHelpIndex(); break;
    case IDM_GENERAL_HELP: DisplayHelpPanel(GENERAL_HELP_PANEL); break;
    case IDM_USING_HELP: ShowHelpUsingPage(); break;
    case IDM_PRODUCT_INFORMATION: RunDialog(MainFrameWindow, IDD_PRODUCT_INFORMATION, AboutBoxDialogProc); break;
    default: break;
    }
}

void DisplayHelpPanel(int PanelId) {
    if (HelpEnabled != 0) ShowHelpPanel(PanelId & 0xffff);
}

void ShowDialogHelp(int DialogId) {
    if (HelpEnabled == 0) return;
    for (const DialogPanelMap* Entry = Map; Entry->DialogId != 0; ++Entry) {
        if (Entry->DialogId == DialogId) {
            DisplayHelpPanel(Entry->PanelId);
            return;
        }
    }
}

int MenuHelpPanel(int MenuItemId) {
    for (const MenuHelpRow& Row : MenuHelp)
        if (Row.ItemId == MenuItemId) return Row.PanelId;
    return 0;
}

std::uint32_t AboutBoxDialogProc(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2) {
    if (Mess == WM_COMMAND) {
        DismissDialog(Dialog, 1);
        return 0;
    }
    return DefaultDialogProcedure(Dialog, Mess, Parm1, Parm2);
}
