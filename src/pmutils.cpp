// Message boxes and the printf-style reporter.
#include "pmutils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

// Turns a severity and a text into a titled box and returns its answer. Message formats the text
// and calls through this pointer, MessageDisplayRoutine turns the severity into a style, and
// MessageWindow turns the style into title and icon. While the pointer is null, Message shows
// nothing and returns MBID_ERROR.
MessageDisplayFunction MessageDisplay = nullptr;

int Message(MessageSeverity Severity, const char* Format, ...) {
    char Text[500];
    va_list Arguments;
    va_start(Arguments, Format);
    // Cuts a longer text to 499 characters and the closing zero.
    std::vsnprintf(Text, sizeof Text, Format, Arguments);
    va_end(Arguments);
    const int Result = MessageDisplay != nullptr ? MessageDisplay(Severity, Text) : MBID_ERROR;
    if (Severity == SEV_ERROR) std::exit(1);
    return Result;
}

int MessageDisplayRoutine(MessageSeverity Severity, const char* T) {
    static const int Styles[] = {MB_STYLE_NOTE, MB_STYLE_WARNING, MB_STYLE_ERROR};
    // A severity outside the table gives style 0: a box without title or icon.
    const int Style = Severity >= SEV_NOTE && Severity <= SEV_ERROR ? Styles[Severity] : 0;
    return MessageWindow(Style, WindowForMessages, T);
}

int MessageWindow(int Severity, WindowId Handle, const char* T) {
    const char* Title = "";
    MessageBoxIcon Icon = MB_ICON_NONE;
    switch (Severity) {
    case MB_STYLE_ERROR: Title = "Error"; Icon = MB_ICON_ERROR; break;
    case MB_STYLE_WARNING: Title = "Warning"; Icon = MB_ICON_WARNING; break;
    case MB_STYLE_NOTE: Title = "Note"; Icon = MB_ICON_NOTE; break;
    default: break;
    }
    return ShowMessageBox(Handle, Title, T, Icon);
}
