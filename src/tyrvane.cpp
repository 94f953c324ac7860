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
#include "enemy.h"
#include "gamethread.h"
#include "gamedirectory.h"
#include "help.h"
#include "logfile.h"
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
#include "replayplay.h"
#include "resources/resource_ids.h"
#include "sound.h"
#include "utils.h"
#include "windowproc.h"
#include "world.h"

// Text drawing needs far more than 32 KiB of stack.
static constexpr std::size_t GAME_THREAD_STACK_BYTES = 1024 * 1024;
static constexpr int FIRST_PAINT_WAIT_MS = 500;
static constexpr int MIN_FIELD_WIDTH = 640;
static constexpr int MIN_FIELD_HEIGHT = 480;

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
    // Settings that are there but cannot be read (not a regular file, too
    // large) are not replaced at start-up; the Exit command writes them.
    const bool IniRead = !Exists(IniFileName) || ReadIniFile() != 0;
    const bool HaveCfgFile = Exists(CfgFileName);
    if (HaveCfgFile) ReadCfgFile();
    // A second copy in the same directory leaves the log, the settings and
    // the scenario's files to the first (gamedirectory.h): it writes nothing
    // at start-up, whatever its player then chooses.
    if (TakeGameDirectory() == 0) {
        OpenLogFile();
        // The rewrite must not lose what the user wrote and the reader could
        // not use, and touches only the game's own files (options.h).
        RewriteCfgFileAtStartUp(HaveCfgFile ? 1 : 0);
        if (IniRead) WriteIniFile();
    }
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
    for (PlayerControlState* Player : {&PlayerControls, &SecondPlayerControls})
        for (Relaxed<int>* Control : {&Player->Fire, &Player->RotateCCW, &Player->RotateCW, &Player->Shield,
                                      &Player->Thrust})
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
    // Who flies the red ship, and how well, until the preferences say.
    EnemyFlownBy = ENEMY_AUTOMATIC_PILOT;
    EnemyPilotSkill = SKILL_PILOT;
    UseDefaultSecondPlayerKeys();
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

// The display went away under the game (the X server ended): the window
// system ends the process with status 1 as soon as this returns. Nobody can
// answer a box any more; the settings are kept and standard error says so.
static void KeepSettingsAsTheDisplayGoes() {
    SetMessageBoxesShown(0);
    const int Kept = WriteIniFile();
    std::fprintf(stderr, "The connection to the display was lost; the settings %s '%s'\n",
                 Kept != 0 ? "were written to" : "could not be written to", IniFileName);
    ShutDown();
}

int TyrvaneMain() {
    // The fatal path (messages, utils) lies below start-up: it reaches the
    // ordered shutdown through these registrations, not by calling up.
    AtExit(ShutDown);
    SetAllocationFailureReport(FatalError);
    // A file-size limit (ulimit -f) makes a write fail with EFBIG, which the
    // writers report and survive, instead of killing the game in mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
    if (PlatformCanStart() == 0) return 1;
    Initialize();
    if (PlatformInitialize() == 0) return 1;
    if (AskWhetherSecondCopyGoesOn() == 0) return 0;
    if (CreateMainWindow(MainTitle, MainWindowFunction, &MainFrameWindow, &MainClientWindow) == 0) return 1;
    // The smallest field the game is played on: the ships start up to 300
    // pixels either side of the sun and 100 above or below it, and the
    // texts along the top and bottom edges need that width beside each other.
    SetMainWindowMinimumSize(MIN_FIELD_WIDTH, MIN_FIELD_HEIGHT);
    MainPresentationSpace = CanvasForWindow(MainClientWindow);
    WindowForMessages = MainClientWindow;
    SetDisplayLostHandler(KeepSettingsAsTheDisplayGoes);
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
    // A newcomer's first game waits while they read which keys do what;
    // where no key can come (headless) it would wait for ever.
    SetFirstStartWaits(PlatformTakesKeys());
    GameThreadId = StartThread(GameThread, 0, GAME_THREAD_STACK_BYTES);
    StartGameControllers(MainClientWindow, IDM_PAUSE);
    // A replay named on the command line plays once the game runs.
    OpenPendingReplay();
    RunMessageLoop();
    StopGameControllers();
    ShutDown();
    DestroyMainWindow();
    return UnshownFatalError() != 0 || TerminationLostSettings() != 0 ? 1 : 0;
}
