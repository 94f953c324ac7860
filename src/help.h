// help: the Help menu, help for the option dialogs and the product
// information box.
#pragma once

#include <cstdint>

#include "globals.h"

void InitializeHelp();
void DoMenuHelp(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2);
void DisplayHelpPanel(int PanelId);
void ShowDialogHelp(int DialogId);
