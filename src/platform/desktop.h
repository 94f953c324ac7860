// platform desktop: what the main window has only on a desktop: its title,
// full screen, a banner over the field, letting go of held keys, and
// bringing another copy's window to the front.
//
// Threads: main thread only.
#pragma once

#include "types.h"

// The frame's title, in UTF-8; Modified adds the mark of unsaved changes.
void SetMainWindowTitle(const char* Title, int Modified);

// The smallest client area, in logical pixels, that the frame can be made:
// where the field and its texts still fit. Bounded by the screen's room.
void SetMainWindowMinimumSize(int Width, int Height);

// Full screen: the client covers the screen; the menu bar takes no room but
// stays reachable with Alt. Leaving returns to the state before (maximised
// or not). The client's size changes, with the paint request of any resize.
void SetMainWindowFullScreen(int FullScreen);
int MainWindowFullScreen();

// Gives the game a field of Width x Height logical pixels (a network duel
// plays on the host's) until it is given back: the game sees that size
// whatever the window's (QueryWindowRect reports it, the canvas has it). A
// window neither maximised nor full screen is sized so that its client
// area is the field, or, where the screen's usable area has no room for
// it, as large as fits in the field's proportions. Wherever the client
// has another size than the field (that, a maximised or full-screen
// window, or a later resize), it shows the picture scaled to fit, its top
// left at the client's, black beside it. A size of 0 gives the field back
// to the window (the client area's own size, with the paint request of a
// resize). The null platform's window keeps its fixed size.
void SetMainWindowFieldSize(int Width, int Height);
// The scale the field is shown at: 1 unless a held field is scaled (tests).
double MainWindowFieldScale();

// A text shown centred in the upper half of the client area, over the
// picture: the window paints it, the canvas never holds it, so removing it
// shows the picture exactly as it was. Null or "" removes it.
void SetClientBanner(const char* Text);
// The banner shown, "" for none (tests).
const char* ClientBanner();

// Sends a key-up for every key held in the client, as losing the focus does.
void ReleaseHeldKeys();

// Asks the window system to bring the main window of the game's process
// ProcessId (another copy, on this display) to the front: shown again if
// minimised, raised, and given the keyboard. 1 when the window manager was
// asked (whether it obeys is its own matter); 0 when no window of that
// process is found; -1 where one program may not bring another's window to
// the front (Wayland) or there is no window system at all.
int BringProcessWindowToFront(int ProcessId);
