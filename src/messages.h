// messages: how the program tells the user about notes, warnings and errors,
// and how it ends on an error.
//
// Message formats a text and hands it to the display routine that
// MessageDisplay points at (MessageDisplayRoutine once the main window
// exists). MessageDisplayRoutine and MessageWindow show the box itself.
//
// The fatal path sits low in the program, below the code that knows how to
// shut it down in order: start-up registers the shutdown's steps with
// AtExit, and EndProgram runs them. So nothing here calls up into start-up.
#pragma once

#include <cstdint>

#include "globals.h"
#include "platform/messagebox.h"

enum MessageSeverity : int { SEV_NOTE = 0, SEV_WARNING = 1, SEV_ERROR = 2 };

// Icon styles of the boxes, one per severity.
enum : int { MB_STYLE_NOTE = 0x0030, MB_STYLE_WARNING = 0x0020, MB_STYLE_ERROR = 0x0040 };

using MessageDisplayFunction = int (*)(MessageSeverity Severity, const char* T);
extern MessageDisplayFunction MessageDisplay;

// printf-style report; a SEV_ERROR report ends the program through
// FatalError and does not return. Returns the box's button.
int Message(MessageSeverity Severity, const char* Format, ...)
    __attribute__((format(printf, 2, 3)));

// The one way the program ends on an error (a SEV_ERROR report, a record
// that cannot be allocated): the text goes to the log, then to a box on the
// main thread (standard error where none can be shown), and the program ends
// with exit code 1 through EndProgram. It never returns. On the game thread,
// which holds no lock where it may fail, the report is handed to the main
// thread (WM_FATAL_ERROR) and the game thread ends there and then.
[[noreturn]] void FatalError(const char* Text);
// The main thread's half of a report handed over by the game thread: its
// box, then EndProgram. MainWindowFunction runs it on WM_FATAL_ERROR.
[[noreturn]] void ShowHandedOverError();
// After the message loop: 1 when a report handed over was never shown (the
// loop had ended first); it goes to standard error then.
int UnshownFatalError();

// The ordered end, in the manner of an I_AtExit list: start-up registers
// each step of the shutdown once (main thread, before the game thread
// starts; a function already registered is not added again). EndProgram,
// on the main thread, runs them, the last registered first, then ends the
// process with ExitCode. With nothing registered (a test, a tool) it only
// ends the process.
using ExitFunction = void (*)();
void AtExit(ExitFunction Function);
[[noreturn]] void EndProgram(int ExitCode);

// Shows T in a box titled by the severity, owned by WindowForMessages, with
// one OK: it informs and asks nothing. Returns MBID_OK (MBID_ERROR where no
// box could be shown). Never ends the program.
int MessageDisplayRoutine(MessageSeverity Severity, const char* T);

// A question in a box titled "Note", owned by WindowForMessages, with the
// answers of Buttons; returns the answer chosen (MBID_SAVE, MBID_DISCARD,
// MBID_CANCEL ...), or MBID_ERROR where no box could be shown.
int MessageQuestion(const char* T, MessageBoxButtons Buttons);

// The box itself; Severity is the icon style (MB_STYLE_*).
int MessageWindow(int Severity, WindowId Handle, const char* T, MessageBoxButtons Buttons = MB_BUTTONS_OK);
