// The main window procedure.
#include "windowproc.h"

#include <cstdio>

#include "commands.h"
#include "controls.h"
#include "displays.h"
#include "gamethread.h"
#include "logfile.h"
#include "messages.h"
#include "netplay.h"
#include "options.h"
#include "platform/window.h"
#include "platform/canvas.h"
#include "platform/messagebox.h"
#include "platform/kernel.h"
#include "platform/menu.h"
#include "platform/gamecontroller.h"
#include "platform/wavedevice.h"
#include "replayplay.h"
#include "sound.h"
#include "suspension.h"

static constexpr std::uint32_t CYCLE_TIMER_ID = 1;
static constexpr int CYCLE_TIMER_MS = 30;

// Main thread only.
static int MenusOpen = 0;
// Set when the program was asked to end from outside and could not keep the
// settings: the exit status says so, as no box did.
static int TerminationLostSettingsFlag = 0;

int TerminationLostSettings() { return TerminationLostSettingsFlag; }

void ForgetWindowProcedureState() {
    MenusOpen = 0;
    TerminationLostSettingsFlag = 0;
}

static bool SameRect(const Rect& A, const Rect& B) {
    return A.xLeft == B.xLeft && A.yBottom == B.yBottom && A.xRight == B.xRight && A.yTop == B.yTop;
}

std::uint32_t MainWindowFunction(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2) {
    static int OldTime = 0;
    switch (Mess) {
    case WM_CREATE:
        MessageDisplay = MessageDisplayRoutine;
        StartTimer(Handle, CYCLE_TIMER_ID, CYCLE_TIMER_MS);
        return 0;
    case WM_TIMER: {
        // Pacing, where the threads meet: every tick posts DoNextCycle, for
        // which the game thread waits between cycles. Cycle is read here,
        // for the log, while the game thread counts it.
        const int Now = ClockMilliseconds();
        if (EnableLogFile != 0 && LogFile != nullptr) {
            std::fprintf(LogFile, "time = %d, cycle = %d\n", Now - OldTime, Cycle.Load());
            CheckLogFile();   // a full disk is told once, and the log stops
        }
        OldTime = Now;
        NetPlayTick();
        EventSemPost(DoNextCycle);
        return 0;
    }
    case WM_PAINT: {
        // Where the threads meet over a new size: Screen and the display
        // positions are written first, then ForceNewGame, whose release
        // hands the new Screen over; the game thread takes the request once
        // a cycle (CheckForEndOfGame).
        const Rect Client = QueryWindowRect(Handle);
        // While a replay plays on its own field, the window's is the game's
        // kept aside (replayplay.h); a network duel keeps the host's field,
        // whatever this window's size.
        const Rect Before = WindowGameField();
        const bool Resized = !SameRect(Client, Before) && !NetPlayHoldsField();
        const bool Paused = GamePaused() != 0;
        if (Resized) {
            Screen.Store(Client);
            RepositionDisplays();
            // A paused game is kept and shown as it stands; the new game
            // a new size asks for waits for the end of the pause.
            if (Paused) ResizedWhilePaused(Before);
            else ForceNewGame = 1;
        }
        // A paused game draws nothing until it goes on, so its picture,
        // which the canvas keeps, stays unless the field changed its size;
        // then the paused game is drawn again into the new field, while the
        // game thread stands.
        if (Resized || !Paused) CanvasFillRect(MainPresentationSpace, Screen.Load(), CLR_BLACK);
        if (Resized && Paused) RedrawField();
        return DefaultWindowProcedure(Handle, Mess, Parm1, Parm2);
    }
    case WM_CHAR:
        // While a replay plays it takes the keys: they do not steer.
        if (ReplayKey(Parm1, Parm2)) return DefaultWindowProcedure(Handle, Mess, Parm1, Parm2);
        HandleKey(Parm1, Parm2);
        HandleCommandKey(Handle, Parm1, Parm2);
        return DefaultWindowProcedure(Handle, Mess, Parm1, Parm2);
    case WM_REPLAY_ENDED:
        ReplayEnded();
        return 0;
    case WM_GAMECONTROLLER:
        SetControllerControl(static_cast<int>(Parm1 >> 16), Parm1 & 0xffff, Parm2 != 0 ? 1 : 0);
        return 0;
    case WM_FOCUSCHANGE:
        if (Parm1 == 0) PauseUnseen();
        return 0;
    case WM_OWNWINDOW:
        PauseForOwnWindow(static_cast<int>(Parm1));
        return 0;
    case WM_MINMAXFRAME:
        if (Parm1 != 0) PauseUnseen();
        return 0;
    case WM_INITMENU:
        // While a menu is open the game stands, as for the command it may
        // end in; the end comes after that command.
        ++MenusOpen;
        SuspendGameThread();
        return 0;
    case WM_MENUEND:
        if (MenusOpen > 0) {
            --MenusOpen;
            ResumeGameThread();
        }
        return 0;
    case WM_COMMAND:
        if (DoCommand(Handle, static_cast<int>(Parm1 & 0xffff)) != 0) return 0;
        return DefaultWindowProcedure(Handle, Mess, Parm1, Parm2);
    case WM_ERASEBACKGROUND:
    case WM_MOUSEMOVE:
        return 1;
    case WM_CLOSE:
        // Closing the frame ends the program the way Exit does: the save
        // question and the settings file first, then the sound code closes
        // the device and the default processing quits. Cancel keeps the
        // program, and the window, as they were.
        if (SaveBeforeClosing(Handle) == 0) return 0;
        return ProcessMessagesForSound(Handle, Mess, Parm1, Parm2);
    case WM_ACTIVATE:
    case MM_MCINOTIFY:
    case MM_MCIPASSDEVICE:
    case MM_MCIPLAYLISTMESSAGE:
        return ProcessMessagesForSound(Handle, Mess, Parm1, Parm2);
    case WM_TERMINATE:
        // Asked to end from outside (SIGTERM, SIGINT, SIGHUP): keep the settings and
        // ask nothing. Nobody may be there to answer a box, so from now on
        // every report goes to standard error, and the exit status tells
        // whether the settings could be written.
        SetMessageBoxesShown(0);
        if (WriteIniFile() == 0) TerminationLostSettingsFlag = 1;
        PostWindowMessage(Handle, WM_QUIT, 0, 0);
        return 0;
    case WM_FATAL_ERROR:
        ShowHandedOverError();   // does not return
    default:
        return DefaultWindowProcedure(Handle, Mess, Parm1, Parm2);
    }
}
