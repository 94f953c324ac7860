// Message boxes, the printf-style reporter and the fatal path.
#include "messages.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/window.h"
#include "platform/messagebox.h"
#include "platform/kernel.h"

MessageDisplayFunction MessageDisplay = nullptr;

int Message(MessageSeverity Severity, const char* Format, ...) {
    char Text[500];
    va_list Arguments;
    va_start(Arguments, Format);
    std::vsnprintf(Text, sizeof Text, Format, Arguments);
    va_end(Arguments);
    if (Severity == SEV_ERROR) FatalError(Text);
    return MessageDisplay != nullptr ? MessageDisplay(Severity, Text) : MessageDisplayRoutine(Severity, Text);
}

// The shutdown's steps; main thread only. Few: start-up registers one.
static constexpr int MAX_EXIT_FUNCTIONS = 8;
static ExitFunction ExitFunctions[MAX_EXIT_FUNCTIONS];
static int ExitFunctionCount = 0;

void AtExit(ExitFunction Function) {
    for (int I = 0; I < ExitFunctionCount; ++I)
        if (ExitFunctions[I] == Function) return;
    if (ExitFunctionCount == MAX_EXIT_FUNCTIONS) {
        std::fprintf(stderr, "tyrvane: more than %d exit functions; one is left out\n", MAX_EXIT_FUNCTIONS);
        return;
    }
    ExitFunctions[ExitFunctionCount++] = Function;
}

void EndProgram(int ExitCode) {
    // Each step runs once, also when a step itself ends up here.
    while (ExitFunctionCount > 0) ExitFunctions[--ExitFunctionCount]();
    std::exit(ExitCode);
}

// The report the game thread handed over; written before the message that
// announces it is posted, whose queue hands it to the main thread.
static char HandedOver[500];
static std::atomic<bool> HandOverPending{false};

[[noreturn]] static void ShowAndEnd(const char* Text) {
    if (MessageDisplay != nullptr) MessageDisplay(SEV_ERROR, Text);
    else MessageDisplayRoutine(SEV_ERROR, Text);
    EndProgram(1);
}

void FatalError(const char* Text) {
    if (EnableLogFile != 0 && LogFile != nullptr) {
        std::fprintf(LogFile, "ERROR - %s\n", Text);
        std::fflush(LogFile);
    }
    if (ThisThreadId() == 0) ShowAndEnd(Text);
    std::snprintf(HandedOver, sizeof HandedOver, "%s", Text);
    HandOverPending = true;
    if (PostWindowMessage(MainClientWindow, WM_FATAL_ERROR, 0, 0) == 0) {
        // No main window to show it: say it here and end at once, without
        // the exit processing the main thread may still be using.
        std::fprintf(stderr, "Error: %s\n", Text);
        std::_Exit(1);
    }
    EndThisThread();
}

void ShowHandedOverError() {
    HandOverPending = false;
    ShowAndEnd(HandedOver);
}

int UnshownFatalError() {
    if (!HandOverPending.exchange(false)) return 0;
    std::fprintf(stderr, "Error: %s\n", HandedOver);
    return 1;
}

int MessageDisplayRoutine(MessageSeverity Severity, const char* T) {
    static const int Styles[] = {MB_STYLE_NOTE, MB_STYLE_WARNING, MB_STYLE_ERROR};
    const int Style = Severity >= SEV_NOTE && Severity <= SEV_ERROR ? Styles[Severity] : 0;
    return MessageWindow(Style, WindowForMessages, T);
}

int MessageQuestion(const char* T, MessageBoxButtons Buttons) {
    return MessageWindow(MB_STYLE_NOTE, WindowForMessages, T, Buttons);
}

int MessageWindow(int Severity, WindowId Handle, const char* T, MessageBoxButtons Buttons) {
    const char* Title = "";
    MessageBoxIcon Icon = MB_ICON_NONE;
    switch (Severity) {
    case MB_STYLE_ERROR: Title = "Error"; Icon = MB_ICON_ERROR; break;
    case MB_STYLE_WARNING: Title = "Warning"; Icon = MB_ICON_WARNING; break;
    case MB_STYLE_NOTE: Title = "Note"; Icon = MB_ICON_NOTE; break;
    default: break;
    }
    return ShowMessageBox(Handle, Title, T, Icon, Buttons);
}
