// pmutils: how the program tells the user about notes, warnings and errors.
//
// Message formats a text and hands it to the display routine that
// MessageDisplay points at (MessageDisplayRoutine once the main window
// exists). MessageDisplayRoutine and MessageWindow show the box itself.
#pragma once

#include "globals.h"

enum MessageSeverity : int { SEV_NOTE = 0, SEV_WARNING = 1, SEV_ERROR = 2 };

// Icon styles of the boxes, one per severity.
enum : int { MB_STYLE_NOTE = 0x0030, MB_STYLE_WARNING = 0x0020, MB_STYLE_ERROR = 0x0040 };

using MessageDisplayFunction = int (*)(MessageSeverity Severity, const char* T);
extern MessageDisplayFunction MessageDisplay;

// printf-style report; a SEV_ERROR report ends the program with exit code 1
// once the box is closed. Returns the box's button.
int Message(MessageSeverity Severity, const char* Format, ...)
    __attribute__((format(printf, 2, 3)));

// Shows T in a box titled by the severity, owned by WindowForMessages, with
// OK and Cancel; returns 1 for OK, 2 for Cancel. Never ends the program.
int MessageDisplayRoutine(MessageSeverity Severity, const char* T);

// The box itself; Severity is the icon style (MB_STYLE_*).
int MessageWindow(int Severity, WindowId Handle, const char* T);
