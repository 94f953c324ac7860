// platform: the window system, drawing, message boxes, dialogs, kernel
// services and the wave device the game runs on. The game reaches the
// platform only through this header.
//
// This is the only part of the program that knows about Qt (and, for sound,
// SDL). Its interface speaks the game's terms: one main window whose client
// procedure receives numbered messages, a canvas per client window addressed
// in client pixels with the origin at the bottom left and colours from the
// default colour table, modal message boxes, a thread that can be suspended
// at a safe point, event semaphores and mutexes.
//
// Two libraries implement it: the desktop platform on Qt and SDL, and the
// null platform (src/platform/null/), which needs neither: its window is a
// message queue with timers, its canvas a picture in memory, its boxes go
// to the hook or to stderr, and its wave device plays silence at once. A
// program picks one when it is linked.
//
// Threads: the window, the message loop and the boxes belong to the main
// thread. PostWindowMessage, the canvas calls and ShowMessageBox may be
// called from any thread; the canvas serialises its callers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
    WM_MOVE = 0x0006,
    WM_PAINT = 0x0023,
    WM_TIMER = 0x0024,        // Parm1: timer id
    WM_COMMAND = 0x0020,      // Parm1 low 16 bits: command id
    WM_CLOSE = 0x0029,
    WM_QUIT = 0x002a,
    WM_ERASEBACKGROUND = 0x004f,
    WM_MOUSEMOVE = 0x0070,
    WM_CHAR = 0x007a,         // Parm1 low 16: flags (KC_KEYUP); Parm2 low 16: character code
    WM_TERMINATE = 0x0400,    // the process was asked to end (SIGINT, SIGTERM, SIGHUP)
    WM_FATAL_ERROR = 0x0410,  // the game thread handed a fatal report to the main thread
    MM_MCINOTIFY = 0x0500,
    MM_MCIPASSDEVICE = 0x0501,
    MM_MCIPLAYLISTMESSAGE = 0x0504,
};

constexpr std::uint32_t KC_KEYUP = 0x0040;

// A key's 16-bit character code: the character in the low byte, or for a
// key without a character its PC set-1 scan code in the high byte.
enum : std::uint16_t {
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

// Milliseconds since the program started.
int ClockMilliseconds();

// ---------------------------------------------------------------------------
// Canvas: one persistent picture per client window, in client pixels.
// Lines, circles and text are drawn pixel-exact, without smoothing, so
// drawing a thing again in black removes it completely. A window shows its
// canvas frame by frame (CanvasFrameDone).
//
// Each call is atomic, but the current colour and position belong to the
// canvas, not to the caller. So, while the game thread runs, only the game
// thread uses the calls that set or depend on them (CanvasSetColor,
// CanvasMove, CanvasPolyLine, CanvasFullArc, CanvasCharString); the main
// thread uses only calls that take all they need (CanvasFillRect with its
// colour, CanvasResize, CanvasRead), and the window's showing of the picture.

CanvasId CanvasForWindow(WindowId Client);
CanvasId CanvasCreate(int Width, int Height);   // a canvas without a window (tests, benchmarks)
void CanvasDestroy(CanvasId Canvas);
void CanvasResize(CanvasId Canvas, int Width, int Height);

void CanvasSetColor(CanvasId Canvas, int Color);
void CanvasSetLineWidth(CanvasId Canvas, int Width);
void CanvasMove(CanvasId Canvas, Point P);
// Lines from the current position through the points; the last one becomes
// the current position.
void CanvasPolyLine(CanvasId Canvas, int Count, const Point* Points);
// The outline of a circle of Radius pixels around the current position.
void CanvasFullArc(CanvasId Canvas, int Radius);
// Text in the default font, the left end of its base line at At.
void CanvasCharString(CanvasId Canvas, Point At, const char* Text);
void CanvasFillRect(CanvasId Canvas, const Rect& R, int Color);

// Ends a frame: the picture as it stands is one the drawing thread has
// finished, and the window shows it. The window never shows a picture in the
// middle of a frame, except when the window system asks for a paint; a frame
// that changed nothing sends nothing.
void CanvasFrameDone(CanvasId Canvas);

// Colour indices of every pixel, row by row from the bottom; a pixel of a
// colour that is not in the table reads as CANVAS_UNKNOWN_COLOR.
constexpr int CANVAS_UNKNOWN_COLOR = -100;
struct CanvasPixels {
    int Width = 0;
    int Height = 0;
    std::vector<int> Colors;
    int At(int X, int Y) const { return Colors[static_cast<std::size_t>(Y) * Width + X]; }
};
CanvasPixels CanvasRead(CanvasId Canvas);

// ---------------------------------------------------------------------------
// Message boxes: modal, with OK and Cancel.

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

// ---------------------------------------------------------------------------
// Kernel: threads, event semaphores, mutexes

using ThreadFunction = void (*)(std::uint32_t Parameter);

// Starts a thread with a stack of StackBytes; it runs Function(Parameter).
std::uint32_t StartThread(ThreadFunction Function, std::uint32_t Parameter, std::size_t StackBytes);

// Suspension takes effect only at a safe point of the thread: the stretch
// between ThreadEnterSafePoint and ThreadLeaveSafePoint, where it holds no
// lock. SuspendThread returns once the thread stands there (at once if it
// already does); ThreadLeaveSafePoint waits while the thread is suspended.
void SuspendThread(std::uint32_t Thread);
void ResumeThread(std::uint32_t Thread);
void ThreadEnterSafePoint();
// Returns 0 when the thread has been asked to stop and should return.
int ThreadLeaveSafePoint();
// Asks the thread to stop at its next safe point, posts WakeSemaphore (the
// one it may be waiting on there) and waits until the thread has returned.
void StopThread(std::uint32_t Thread, std::uint32_t WakeSemaphore);
// The id StartThread gave the calling thread; 0 on the main thread.
std::uint32_t ThisThreadId();
// Ends the calling thread (one that StartThread started) as if its function
// had returned, from however deep in it: the stack unwinds to its start.
[[noreturn]] void EndThisThread();

std::uint32_t EventSemCreate();
void EventSemPost(std::uint32_t Sem);
void EventSemWait(std::uint32_t Sem);
// Resets the semaphore and returns how often it was posted since the last reset.
std::uint32_t EventSemReset(std::uint32_t Sem);

std::uint32_t MutexCreate();
void MutexRequest(std::uint32_t Mutex);
void MutexRelease(std::uint32_t Mutex);

void SleepMilliseconds(int Milliseconds);

// ---------------------------------------------------------------------------
// Dialogs and their controls, the file dialog

#include "dialogs.h"

// ---------------------------------------------------------------------------
// The wave device

#include "wavedevice.h"

// ---------------------------------------------------------------------------
// The help window, the help key, menu items, desktop preferences

#include "helpwindow.h"

// ---------------------------------------------------------------------------
// The window's title, full screen, the banner, menu checks, desktop
// preferences, game controllers

#include "desktop.h"
