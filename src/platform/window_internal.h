// Between the parts of the desktop platform's window layer: the
// application (application.cpp), the main window (mainwindow.cpp), its
// client widget (clientwidget.cpp), the menu bar (menubar.cpp), the
// termination signals (signals.cpp), the start-up environment
// (environment.cpp), and the other windows (dialogs, the file dialog). Not
// for the game.
//
// Threads: main thread only, but for PostedEventsReleased.
#pragma once

#include <QEvent>
#include <QMenuBar>
#include <QObject>
#include <QWidget>

#include <cstdint>

#include "window.h"

// ---------------------------------------------------------------------------
// The application (application.cpp)

// True once the quit message has been taken: no event loop may start again.
bool QuitWasRequested();
// Takes the quit message: every event loop ends, a modal box's too.
void QuitApplication();
// True on the thread that owns the application object.
bool OnApplicationThread();

// Said by a thread before it posts a Qt event to the main thread, so that
// ThreadSanitizer sees the hand-over that Qt's own lock makes (nothing
// outside such a build). Any thread.
void PostedEventsReleased();

// ---------------------------------------------------------------------------
// Message boxes (messagebox.cpp)

// A box asked for on another thread travels to the main thread as an event
// posted to the application object, whose customEvent hands it here: true
// where the event was such a box (it has been shown).
bool ShowPostedMessageBox(QEvent* Event);

// ---------------------------------------------------------------------------
// The start-up environment (environment.cpp)

// Sets what Qt and the libraries it starts read from the environment at
// start-up, where the user has not set it. Before the application object.
void PrepareStartUpEnvironment();

// ---------------------------------------------------------------------------
// The termination signals (signals.cpp)

// SIGINT and SIGTERM from now on reach the main thread's event loop through
// a notifier owned by Parent: WM_TERMINATE to the client procedure, or, with
// no main window, the end of the message loop.
void InstallTerminationSignals(QObject* Parent);

// ---------------------------------------------------------------------------
// The main window (mainwindow.cpp)

// Hands a message to the client procedure at once; 0 without one.
MessageResult DeliverToClient(std::uint32_t Mess, MessageParam Parm1, MessageParam Parm2);
// The game's own windows that stand in front of the main window: a modal
// one (a box, a dialog, the file dialog: it blocks the frame), and the help
// window while it is the active one (until it is hidden or the frame is
// activated again). The client procedure hears WM_OWNWINDOW when the first
// comes (1) and when the last has gone (0).
enum OwnWindow : unsigned { OWN_MODAL_WINDOW = 1, OWN_HELP_WINDOW = 2 };
void SetOwnWindowInFront(OwnWindow Which, bool InFront);
// What the window manager puts around a top-level window of ours (title
// bar, borders): the window's own once it has been shown, a generous guess
// before. The screen's available area (without panels) for it, which its
// frame (QWidget::move places the frame) must keep within; and that area
// less the decoration, the room its own size may take.
QMargins WindowDecoration(const QWidget* Window);
QRect AvailableScreenArea(const QWidget* Window);
QRect UsableScreenArea(const QWidget* Window);
// Gives the keyboard back to the client widget, a moment later, if the
// frame is then the active window and no menu or modal window is open:
// after a menu has closed, and whenever the frame is activated again.
void ReturnKeyboardToClient();
// True while the main window exists.
bool MainWindowExists();
// The main window's menu bar, or null when there is no main window.
QMenuBar* MainMenuBar();
// The window a box or dialog owned by Owner is centred on and modal for: a
// dialog's own window, or the main frame for the main window's handles.
QWidget* OwnerWidget(WindowId Owner);

// ---------------------------------------------------------------------------
// The menu bar (menubar.cpp)

// Fills Bar from the menu resource; its items send WM_COMMAND, its menus
// WM_INITMENU as they open and WM_MENUEND once they have closed.
void BuildMenuBar(QMenuBar* Bar);

// ---------------------------------------------------------------------------
// The other windows

// A dialog's window, or null when Handle names no open dialog (dialog.cpp).
QWidget* DialogWidget(WindowId Handle);
// The main window's timer ticked: the open game controllers are read now,
// and the look for one plugged in happens when it is due, on this wake-up
// of the main thread (gamecontroller.cpp).
void GameControllersOnTick();
