// platform message boxes: modal boxes over a window with the answers they
// mean (one OK for a box that only informs; Save, Discard and Cancel for the
// question before changes are left), and what takes their place where none
// can be shown.
//
// Threads: any (see ShowMessageBox).
#pragma once

#include <cstddef>
#include <functional>

#include "types.h"

enum MessageBoxIcon { MB_ICON_NOTE, MB_ICON_WARNING, MB_ICON_ERROR, MB_ICON_NONE };
// The buttons of a box. MB_BUTTONS_OK informs; Enter, Escape and closing
// the box all answer MBID_OK. MB_BUTTONS_SAVE_DISCARD_CANCEL asks; Enter is
// Save, and Escape or closing the box is Cancel. MB_BUTTONS_TO_FRONT_GO_ON_QUIT
// asks a copy of the game that found another one running: its buttons carry
// the texts below; Enter is MBID_TO_FRONT (it loses nothing), Escape or
// closing the box is Cancel (Quit), and the third answers MBID_OK (go on).
enum MessageBoxButtons { MB_BUTTONS_OK, MB_BUTTONS_SAVE_DISCARD_CANCEL, MB_BUTTONS_TO_FRONT_GO_ON_QUIT };
constexpr const char* MB_TEXT_TO_FRONT = "Bring That Copy to the Front";
constexpr const char* MB_TEXT_GO_ON = "Go On Here";
constexpr const char* MB_TEXT_QUIT = "Quit";

// The answers: the button pressed, or MBID_ERROR.
constexpr int MBID_OK = 1;
constexpr int MBID_CANCEL = 2;
constexpr int MBID_SAVE = 3;
constexpr int MBID_DISCARD = 4;
constexpr int MBID_TO_FRONT = 5;
constexpr int MBID_ERROR = 0xffff;   // nothing was shown

// Shows the box and returns the button. Where no box can be shown now, the
// text goes to standard error as "Title: text" and MBID_ERROR returns at
// once: before PlatformInitialize, on a platform nobody sees (offscreen,
// minimal), and on any thread but the main thread, whose box is shown later
// on the main thread (the caller may hold a lock the main thread needs).
int ShowMessageBox(WindowId Owner, const char* Title, const char* Text, MessageBoxIcon Icon,
                   MessageBoxButtons Buttons = MB_BUTTONS_OK);

// Tests answer boxes here instead of a person, with one of the answers of
// the box's buttons; the hook runs on the calling thread. A hook may take
// the buttons as well. An empty hook (nullptr) restores the real boxes.
using MessageBoxHook = std::function<int(const char* Title, const char* Text, MessageBoxIcon Icon)>;
using MessageBoxButtonsHook =
    std::function<int(const char* Title, const char* Text, MessageBoxIcon Icon, MessageBoxButtons Buttons)>;
void SetMessageBoxHook(MessageBoxHook Hook);
void SetMessageBoxHook(MessageBoxButtonsHook Hook);
void SetMessageBoxHook(std::nullptr_t);

// With 0, no box is shown any more, to a person or to a hook: each text goes
// to standard error as above and MBID_ERROR returns at once (the program is
// ending on a signal, and nobody may be there to answer). 1 shows them again.
void SetMessageBoxesShown(int Shown);
