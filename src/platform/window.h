// platform window: the main window, its message queue and timers, and the
// messages its client procedure receives.
//
// The game has one main window: a frame (title, menu bar, sizing border)
// around a client window whose procedure receives numbered messages, in the
// order they happen: creation, ticks, paint requests, keys, menu commands
// (menu.h), close, and whatever other components post. Two libraries
// implement it: the desktop platform on Qt, and the null platform
// (src/platform/null/), whose window is a message queue with timers.
//
// Threads: the window and the message loop belong to the main thread.
// PostWindowMessage may be called from any thread.
#pragma once

#include <cstdint>

#include "types.h"

// ---------------------------------------------------------------------------
// Messages of a window procedure

using MessageParam = std::uint32_t;
using MessageResult = std::uint32_t;
using WindowProcedure = MessageResult (*)(WindowId Handle, std::uint32_t Mess, MessageParam Parm1,
                                          MessageParam Parm2);

enum : std::uint32_t {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_ACTIVATE = 0x000d,     // Parm1: 1 when activated, 0 when deactivated
    WM_FOCUSCHANGE = 0x000e,  // Parm1: 1 the program got the input focus, 0 another program took it
    WM_MOVE = 0x0006,
    WM_PAINT = 0x0023,
    WM_TIMER = 0x0024,        // Parm1: timer id
    WM_COMMAND = 0x0020,      // Parm1 low 16 bits: command id
    WM_CLOSE = 0x0029,
    WM_QUIT = 0x002a,
    WM_MINMAXFRAME = 0x0046,  // Parm1: 1 the frame was minimised, 0 it shows again
    WM_ERASEBACKGROUND = 0x004f,
    WM_MOUSEMOVE = 0x0070,
    WM_CHAR = 0x007a,         // Parm1 low 16: flags (KC_KEYUP); Parm2 low 16: character code
    WM_TERMINATE = 0x0400,    // the process was asked to end (SIGINT, SIGTERM, SIGHUP)
    WM_FATAL_ERROR = 0x0410,  // the game thread handed a fatal report to the main thread
    WM_OWNWINDOW = 0x0411,    // Parm1: 1 a window of the game's own (a box, a dialog, the file dialog,
                              // the help window) came in front of the main window, 0 the last has gone
};

// WM_CHAR's flags: the key went up; the key was already down (an auto-repeat).
constexpr std::uint32_t KC_KEYUP = 0x0040;
constexpr std::uint32_t KC_PREVDOWN = 0x0100;

// A key's 16-bit character code: the character in the low byte, or for a
// key without a character its PC set-1 scan code in the high byte.
enum : std::uint16_t {
    KEY_CODE_ESCAPE = 0x1b,
    KEY_CODE_F11 = 0x5700,
    KEY_CODE_UP = 0x4800,
    KEY_CODE_LEFT = 0x4b00,
    KEY_CODE_RIGHT = 0x4d00,
    KEY_CODE_DOWN = 0x5000,
};

// ---------------------------------------------------------------------------
// Window system

// Creates the application object. Must come first on the main thread; message
// boxes show nothing before it. Returns 0 when no window system is available.
int PlatformInitialize();
int PlatformInitialized();
// Before anything else: 0, having said on standard error what is missing,
// when the window system cannot be reached (no display), so that the
// program can end before it touches a file.
int PlatformCanStart();
// 1 where a person can press keys at the window (the desktop), 0 where no
// key can ever come (the null platform: the headless game and the tests).
int PlatformTakesKeys();

// Creates the main frame window (title, system menu, sizing border, min/max
// buttons, the menu bar from the menu resource, the icon) around a client
// window served by Procedure. The client receives WM_CREATE before this
// returns. The frame is not yet visible.
int CreateMainWindow(const char* Title, WindowProcedure Procedure, WindowId* Frame, WindowId* Client);
void ShowMainWindow(int Maximized);
int MainWindowMaximized();          // 0 when there is no main window
void DestroyMainWindow();

// The client rectangle: (0, 0, width, height).
Rect QueryWindowRect(WindowId Window);

// Queues a message for the client procedure (messages to the frame go to the
// client procedure too). Safe from any thread; delivered in order.
// Returns 1 when queued, 0 when there is no such window (any more).
int PostWindowMessage(WindowId Window, std::uint32_t Mess, MessageParam Parm1, MessageParam Parm2);

// What a window procedure hands on for messages it does not finish itself.
// WM_CLOSE posts WM_QUIT; everything else returns 0.
MessageResult DefaultWindowProcedure(WindowId Window, std::uint32_t Mess, MessageParam Parm1,
                                     MessageParam Parm2);

// A precise timer that sends WM_TIMER with Id to the window every Milliseconds.
void StartTimer(WindowId Window, std::uint32_t Id, int Milliseconds);
void StopTimer(WindowId Window, std::uint32_t Id);

// Dispatches messages until WM_QUIT is taken from the queue. SIGINT,
// SIGTERM and SIGHUP arrive as WM_TERMINATE at the client procedure.
void RunMessageLoop();

// When the connection to the display is lost (the X server ended), the
// window system ends the process with status 1 at once; Handler runs on the
// main thread just before, once, with no window left to show anything. The
// null platform has no display to lose.
void SetDisplayLostHandler(void (*Handler)());

// Runs the message loop until nothing is left to do (tests).
void ProcessPendingMessages();

// Runs the message loop until the main window has been painted once, or for
// at most Milliseconds (a window that is never exposed), so that what can
// wait until the window is on the screen does.
void WaitUntilWindowShown(int Milliseconds);
