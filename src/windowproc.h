// windowproc: the main window procedure, MainWindowFunction.
//
// It runs on the main thread and hands each message of the main window to
// the module that deals with it: the tick to the game thread's pacing, a
// paint to the field's size (a new size starts a new game), keys and
// controllers to controls, menus and commands to commands, the sound
// notifications to sound, a fatal report handed over by the game thread to
// messages, and the end of the program (closing, a signal) to the settings.
#pragma once

#include <cstdint>

#include "globals.h"

std::uint32_t MainWindowFunction(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1,
                                 std::uint32_t Parm2);

// 1 after the program was asked to end from outside (SIGTERM, SIGINT) and
// could not write the settings file.
int TerminationLostSettings();
// No menu open, no settings lost (the start of a run).
void ForgetWindowProcedureState();
