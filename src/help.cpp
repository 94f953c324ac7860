// Help: no help library is shipped yet, so help stays off, as it does when
// the library is missing: the Help menu and the dialogs' help do nothing.
#include "help.h"

static int HelpEnabled = 0;

void InitializeHelp() { HelpEnabled = 0; }

void DoMenuHelp(WindowId, std::uint32_t, std::uint32_t, std::uint32_t) {
    if (HelpEnabled == 0) return;
}

void DisplayHelpPanel(int) {
    if (HelpEnabled == 0) return;
}

void ShowDialogHelp(int) {
    if (HelpEnabled == 0) return;
}
