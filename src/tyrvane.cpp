// Start-up and the ordered end: main's body, the start state of a run.
#include "tyrvane.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "commands.h"
#include "controls.h"
#include "displays.h"
#include "gamethread.h"
#include "help.h"
#include "messages.h"
#include "objects.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/desktop.h"
#include "platform/gamecontroller.h"
#include "platform/kernel.h"
#include "platform/menu.h"
#include "platform/messagebox.h"
#include "platform/preferences.h"
#include "platform/wavedevice.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "sound.h"
#include "utils.h"
#include "windowproc.h"
#include "world.h"

// Text drawing needs far more than 32 KiB of stack.
static constexpr std::size_t GAME_THREAD_STACK_BYTES = 1024 * 1024;
static constexpr int FIRST_PAINT_WAIT_MS = 500;

void FillSinCosTables() {
    for (int I = 0; I < NUM_ANGLES; ++I) {
        const float Theta = static_cast<float>(I / static_cast<double>(NUM_ANGLES) * ANGLE_INDEX_TURN);
        Sin[I] = static_cast<float>(std::sin(static_cast<double>(Theta)));
        Cos[I] = static_cast<float>(std::cos(static_cast<double>(Theta)));
    }
}

void BuildAllRotatedImages() {
    static const ObjectStruct* const Prototypes[] = {
        &SunPrototype, &PlayerShipPrototype, &ShellPrototype, &AsteroidXtraLargePrototype,
        &AsteroidLargePrototype, &AsteroidMediumPrototype, &AsteroidSmallPrototype,
    };
    for (const ObjectStruct* Prototype : Prototypes) BuildRotatedImage(Prototype);
}

// A file that is not there is not a problem at start-up: the defaults are
// meant, and the write that follows creates it.
static bool Exists(const char* Name) { return access(Name, F_OK) == 0; }

void Initialize() {
    SetDefaultOptions();
    if (Exists(IniFileName)) ReadIniFile();
    const bool HaveCfgFile = Exists(CfgFileName);
    if (HaveCfgFile) ReadCfgFile();
    if (EnableLogFile != 0) {
        LogFile = std::fopen(LogFileName, "w");
        if (LogFile == nullptr) {
            char Text[300];
            std::snprintf(Text, sizeof Text, "Unable to open file '%s': %s", LogFileName, std::strerror(errno));
            EnableLogFile = 0;
            MessageDisplayRoutine(SEV_ERROR, Text);
        }
    }
    // The rewrite must not lose what the user wrote and the reader could not use.
    if (!HaveCfgFile || PrepareCfgRewrite() != 0) WriteCfgFile();
    WriteIniFile();
    ResetGame();
    // A logged run keeps the fixed seed, so it repeats exactly.
    if (EnableLogFile == 0) SeedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
}

void ResetGame() {
    FillSinCosTables();
    BuildAllRotatedImages();
    ReleaseAllObjects();
    Sun = nullptr;
    PlayerShip = nullptr;
    EnemyShip = nullptr;
    PlayerWins = EnemyWins = Ties = 0;
    EndGameStarted = 0;
    EndGameTimer = 0;
    ForceNewGame = 0;
    for (Relaxed<int>* Control : {&PlayerControls.Fire, &PlayerControls.RotateCCW, &PlayerControls.RotateCW,
                                  &PlayerControls.Shield, &PlayerControls.Thrust})
        *Control = 0;
    Cycle = 0;
    AsteroidGenerationCycle = 0;
    Screen.Store(FIRST_SCREEN);
    const struct {
        Relaxed<int>* X;
        Relaxed<int>* Y;
        Point At;
    } Displays[] = {
        {&TimeDisplayX, &TimeDisplayY, FIRST_TIME_DISPLAY},
        {&PlayerWinsDisplayX, &PlayerWinsDisplayY, FIRST_PLAYER_WINS_DISPLAY},
        {&EnemyWinsDisplayX, &EnemyWinsDisplayY, FIRST_ENEMY_WINS_DISPLAY},
        {&TiesDisplayX, &TiesDisplayY, FIRST_TIES_DISPLAY},
    };
    for (const auto& D : Displays) {
        *D.X = D.At.x;
        *D.Y = D.At.y;
    }
    // What only the desktop version adds: not paused, no menu open, no
    // controls held, no status line drawn, no settings lost.
    ForgetPause();
    ForgetWindowProcedureState();
    ForgetHeldControls();
    ForgetPlayerStatus();
    SetFirstStartWaits(0);
}

// The ordered end, from the main thread: the game thread stopped at its
// safe point (it must stop drawing before the window goes), the sound
// device closed, the log flushed. Also the fatal path's way out (AtExit).
static void ShutDown() {
    if (GameThreadId != 0) StopThread(GameThreadId, DoNextCycle);
    FinalizeSounds();
    if (LogFile != nullptr) std::fflush(LogFile);
}

int TyrvaneMain() {
    // The fatal path (messages, utils) lies below start-up: it reaches the
    // ordered shutdown through these registrations, not by calling up.
    AtExit(ShutDown);
    SetAllocationFailureReport(FatalError);
    // A file-size limit (ulimit -f) makes a write fail with EFBIG, which the
    // writers report and survive, instead of killing the game in mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
    Initialize();
    if (PlatformInitialize() == 0) return 1;
    if (CreateMainWindow(MainTitle, MainWindowFunction, &MainFrameWindow, &MainClientWindow) == 0) return 1;
    MainPresentationSpace = CanvasForWindow(MainClientWindow);
    WindowForMessages = MainClientWindow;
    CanvasSetLineWidth(MainPresentationSpace, 1);
    InitializeHelp();
    ShowMainWindow(Maximize);
    ShowDesktopState();
    RepositionDisplays();
    // Sound and the game start once the window is on the screen, which thus
    // comes up without waiting for the audio device.
    WaitUntilWindowShown(FIRST_PAINT_WAIT_MS);
    DoNextCycle = EventSemCreate();
    InitializeSounds();
    // A newcomer's first game waits while they read which keys do what.
    SetFirstStartWaits(1);
    GameThreadId = StartThread(GameThread, 0, GAME_THREAD_STACK_BYTES);
    StartGameControllers(MainClientWindow, IDM_PAUSE);
    RunMessageLoop();
    StopGameControllers();
    ShutDown();
    DestroyMainWindow();
    return UnshownFatalError() != 0 || TerminationLostSettings() != 0 ? 1 : 0;
}
