// Between the main window and the other windows of the platform layer (the
// dialogs); not for the game.
#pragma once

#include <QWidget>

#include "platform.h"

// The main frame window, or null when there is none.
QWidget* MainFrameWidget();
// True once the quit message has been taken: no event loop may start again.
bool QuitWasRequested();
// True on the thread that owns the application object.
bool OnApplicationThread();
// The window a box or dialog owned by Owner is centred on and modal for: a
// dialog's own window, or the main frame for the main window's handles.
QWidget* OwnerWidget(WindowId Owner);
// A dialog's window, or null when Handle names no open dialog.
QWidget* DialogWidget(WindowId Handle);
// The main window's timer ticked: the open game controllers are read now,
// and the look for one plugged in happens when it is due, on this wake-up
// of the main thread.
void GameControllersOnTick();
