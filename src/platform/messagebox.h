// platform message boxes: modal boxes with OK and Cancel over a window, and
// what takes their place where none can be shown.
//
// Threads: any (see ShowMessageBox).
#pragma once

#include <functional>

#include "types.h"

enum MessageBoxIcon { MB_ICON_NOTE, MB_ICON_WARNING, MB_ICON_ERROR, MB_ICON_NONE };
constexpr int MBID_OK = 1;
constexpr int MBID_CANCEL = 2;
constexpr int MBID_ERROR = 0xffff;   // nothing was shown

// Shows the box and returns the button. Where no box can be shown now, the
// text goes to standard error as "Title: text" and MBID_ERROR returns at
// once: before PlatformInitialize, on a platform nobody sees (offscreen,
// minimal), and on any thread but the main thread, whose box is shown later
// on the main thread (the caller may hold a lock the main thread needs).
int ShowMessageBox(WindowId Owner, const char* Title, const char* Text, MessageBoxIcon Icon);

// Tests answer boxes here instead of a person; the hook runs on the calling
// thread. An empty hook restores the real boxes.
using MessageBoxHook = std::function<int(const char* Title, const char* Text, MessageBoxIcon Icon)>;
void SetMessageBoxHook(MessageBoxHook Hook);

// With 0, no box is shown any more, to a person or to a hook: each text goes
// to standard error as above and MBID_ERROR returns at once (the program is
// ending on a signal, and nobody may be there to answer). 1 shows them again.
void SetMessageBoxesShown(int Shown);
