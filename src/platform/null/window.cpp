// The null platform's window layer: a main window without a screen.
//
// The window is a message queue with timers. Messages posted from any thread
// wait in the queue, in order, and the message loop delivers them to the
// client procedure on the main thread, together with the ticks of its timers
// and a paint request when the window is shown. The client area is 800 by
// 600 pixels and its canvas a picture in memory. SIGINT, SIGTERM and SIGHUP arrive as
// WM_TERMINATE. Message boxes go to the test's hook or, without one, to
// stderr as "Title: text", and count as not shown.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "../canvas.h"
#include "../messagebox.h"
#include "../window.h"
#include "../window_common.h"

namespace {

constexpr int CLIENT_WIDTH = 800;
constexpr int CLIENT_HEIGHT = 600;

using Clock = std::chrono::steady_clock;

// A byte in this pipe wakes the message loop: a posted message or a signal.
int WakePipe[2] = {-1, -1};
volatile sig_atomic_t TerminateSignalled = 0;

// The rest belongs to the main thread.
struct Timer {
    std::uint32_t Id;
    Clock::duration Period;
    Clock::time_point Due;
};

bool Initialized = false;
WindowProcedure Procedure = nullptr;
CanvasId ClientCanvas = 0;
bool Maximized = false;
bool PaintRequested = false;
bool QuitRequested = false;
std::vector<Timer> Timers;

MessageResult Deliver(std::uint32_t Mess, MessageParam Parm1, MessageParam Parm2) {
    return Procedure != nullptr ? Procedure(CLIENT_WINDOW_ID, Mess, Parm1, Parm2) : 0;
}

void Wake() {
    if (WakePipe[1] < 0) return;
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Written = write(WakePipe[1], &Byte, 1);
}

extern "C" void OnTerminateSignal(int) {
    TerminateSignalled = 1;
    Wake();
}

void InstallTerminationSignals() {
    if (pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    CatchTerminationSignals(OnTerminateSignal);
}

void DrainWakePipe() {
    char Bytes[64];
    while (WakePipe[0] >= 0 && read(WakePipe[0], Bytes, sizeof Bytes) > 0) {
    }
}

// Delivers what is queued, one message at a time, then the timers that are
// due and a pending paint request. Returns once nothing more is ready.
void DeliverReady() {
    PostedMessage M;
    while (!QuitRequested && TakePostedMessage(&M)) {
        if (M.Mess == WM_QUIT) QuitRequested = true;
        else Deliver(M.Mess, M.Parm1, M.Parm2);
    }
    if (QuitRequested) return;
    if (TerminateSignalled != 0) {
        TerminateSignalled = 0;
        if (Procedure != nullptr) Deliver(WM_TERMINATE, 0, 0);
        else QuitRequested = true;
    }
    const Clock::time_point Now = Clock::now();
    for (std::size_t I = 0; I < Timers.size() && !QuitRequested; ++I) {
        if (Timers[I].Due > Now) continue;
        // A loop that fell behind gives one tick, not a burst of them.
        Timers[I].Due = std::max(Timers[I].Due + Timers[I].Period, Now);
        Deliver(WM_TIMER, Timers[I].Id, 0);
    }
    if (PaintRequested && !QuitRequested) {
        PaintRequested = false;
        Deliver(WM_PAINT, 0, 0);
    }
}

// Milliseconds until the next timer is due; -1 when there is none.
int MillisecondsToNextTimer() {
    if (Timers.empty()) return -1;
    Clock::time_point Next = Timers.front().Due;
    for (const Timer& T : Timers) Next = std::min(Next, T.Due);
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Next - Clock::now()).count();
    return Left > 0 ? static_cast<int>(Left) : 0;
}

// The message queue's wake-up (window_common.h).
void WakeForMessages(void*) { Wake(); }

}  // namespace

int PlatformInitialize() {
    if (Initialized) return 1;
    Initialized = true;
    InstallTerminationSignals();
    return 1;
}

int PlatformInitialized() { return Initialized ? 1 : 0; }

// Without a screen there is nothing to reach.
int PlatformCanStart() { return 1; }

int PlatformTakesKeys() { return 0; }

int CreateMainWindow(const char*, WindowProcedure Proc, WindowId* FrameHandle, WindowId* ClientHandle) {
    Procedure = Proc;
    ClientCanvas = CanvasCreate(CLIENT_WIDTH, CLIENT_HEIGHT);
    OpenMessageQueue(WakeForMessages, nullptr);
    *FrameHandle = FRAME_WINDOW_ID;
    *ClientHandle = CLIENT_WINDOW_ID;
    Deliver(WM_CREATE, 0, 0);
    return 1;
}

void ShowMainWindow(int Maximize) {
    if (ClientCanvas == 0) return;
    Maximized = Maximize != 0;
    PaintRequested = true;
}

int MainWindowMaximized() { return ClientCanvas != 0 && Maximized ? 1 : 0; }

void DestroyMainWindow() {
    CloseMessageQueue();
    if (ClientCanvas != 0) CanvasDestroy(ClientCanvas);
    ClientCanvas = 0;
    Procedure = nullptr;
    Timers.clear();
    Maximized = false;
    PaintRequested = false;
}

CanvasId CanvasForWindow(WindowId Window) { return Window == CLIENT_WINDOW_ID ? ClientCanvas : 0; }

Rect QueryWindowRect(WindowId) {
    if (ClientCanvas == 0) return Rect{0, 0, 0, 0};
    return Rect{0, 0, CLIENT_WIDTH, CLIENT_HEIGHT};
}

void StartTimer(WindowId, std::uint32_t Id, int Milliseconds) {
    if (ClientCanvas == 0) return;
    const Clock::duration Period = std::chrono::milliseconds(std::max(Milliseconds, 1));
    for (Timer& T : Timers) {
        if (T.Id != Id) continue;
        T.Period = Period;
        T.Due = Clock::now() + Period;
        return;
    }
    Timers.push_back({Id, Period, Clock::now() + Period});
}

void StopTimer(WindowId, std::uint32_t Id) {
    std::erase_if(Timers, [Id](const Timer& T) { return T.Id == Id; });
}

void RunMessageLoop() {
    if (!Initialized) return;
    while (!QuitRequested) {
        DeliverReady();
        if (QuitRequested) break;
        if (PostedMessageWaiting() || PaintRequested) continue;
        pollfd Wait{WakePipe[0], POLLIN, 0};
        poll(&Wait, WakePipe[0] >= 0 ? 1 : 0, MillisecondsToNextTimer());
        DrainWakePipe();
    }
}

// Nothing is ever on a screen to wait for.
void WaitUntilWindowShown(int) {}

void ProcessPendingMessages() {
    if (!Initialized) return;
    DrainWakePipe();
    DeliverReady();
}

int ShowMessageBox(WindowId, const char* Title, const char* Text, MessageBoxIcon Icon, MessageBoxButtons Buttons) {
    if (int Answer = 0; AnswerMessageBoxWithoutShowing(Title, Text, Icon, Buttons, &Answer)) return Answer;
    std::fprintf(stderr, "%s: %s\n", Title, Text);
    return MBID_ERROR;
}
