// Help. No help library ships with the game yet, so help is off for the
// whole run, as it is when the library is missing: the Help menu's commands
// (the product information box among them) and the option dialogs' help
// requests do nothing.
#include "help.h"

void InitializeHelp() {}

void DoMenuHelp(WindowId, std::uint32_t, std::uint32_t, std::uint32_t) {}

void DisplayHelpPanel(int) {}

void ShowDialogHelp(int) {}
