// Start-up, the main window procedure, the game thread and the object pool.
//
// Where the two threads meet:
// - Pacing: every tick of the 30 ms window timer posts DoNextCycle; the game
//   thread does one cycle, then waits for it. A post count above one means
//   the cycle overran a tick and the next time text is drawn red.
// - Suspension: menu commands that read or write parameters, files or show
//   dialogs suspend the game thread. It stops only at its safe point, the
//   wait for the next tick, where it holds no lock, so no cycle runs while a
//   command is in progress.
// - Lock-free values: the key handler sets PlayerControls, which every cycle
//   copies into the player's ship (the main thread never touches an object
//   record); the paint handler rewrites Screen and the display positions and
//   then sets ForceNewGame, whose release hands the new Screen over; the game
//   thread takes the request once per cycle. The tick handler reads Cycle for
//   the log.
// - Drawing: both threads draw into the one canvas, which serialises them.
//   The game thread ends every cycle with CanvasFrameDone; the window shows
//   only pictures of finished cycles.
#include "tyrvane.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "enemy.h"
#include "help.h"
#include "options.h"
#include "platform/platform.h"
#include "pmutils.h"
#include "resources/resource_ids.h"
#include "sound.h"
#include "utils.h"
#include "world.h"

// Text drawing needs far more stack than the 32 KiB the game thread once had.
static constexpr std::size_t GAME_THREAD_STACK_BYTES = 1024 * 1024;
static constexpr std::uint32_t CYCLE_TIMER_ID = 1;
static constexpr int CYCLE_TIMER_MS = 30;
static constexpr int FIRST_PAINT_WAIT_MS = 500;

// ---------------------------------------------------------------------------
// Object pool

// The live count: the number of records in ObjectList, kept by the pool so
// that the field limit costs nothing to look up. Every record NewObject hands
// out goes into ObjectList, FreeObject takes one back, and each place that
// empties ObjectList sets it to 0.
static int LiveObjects = 0;

int LiveObjectCount() { return LiveObjects; }

void FreeObject(ObjectStruct* Object) {
    Object->Next = FreeList;
    FreeList = Object;
    LiveObjects -= 1;
}

ObjectStruct* NewObject(const ObjectStruct* Like) {
    ObjectStruct* Record = FreeList;
    if (Record != nullptr) {
        FreeList = Record->Next;
    } else {
        Record = new (std::nothrow) ObjectStruct;
        if (Record == nullptr) FatalError("Memory allocation failure");
    }
    *Record = *Like;
    ClearControlsAndHistory(Record);
    Record->Next = nullptr;
    Record->AuxNext = nullptr;
    LiveObjects += 1;
    return Record;
}

void ClearControls(ObjectStruct* Object) {
    Object->Fire = 0;
    Object->RotateCCW = 0;
    Object->RotateCW = 0;
    Object->Shield = 0;
    Object->Thrust = 0;
}

void ClearControlsAndHistory(ObjectStruct* Object) {
    ClearControls(Object);
    Object->ShieldLastCycle = 0;
    Object->ThrustLastCycle = 0;
}

void ReturnAllObjects() {
    LiveObjects = 0;
    if (ObjectList == nullptr) return;
    ObjectStruct* Last = ObjectList;
    while (Last->Next != nullptr) Last = Last->Next;
    Last->Next = FreeList;
    FreeList = ObjectList;
    ObjectList = nullptr;
}

int SizeOfList(const ObjectStruct* List) {
    int Count = 0;
    for (; List != nullptr; List = List->Next) ++Count;
    return Count;
}

void PrintObjectList(const char* Title) {
    if (EnableLogFile == 0 || LogFile == nullptr) return;
    std::fprintf(LogFile, "%s", Title);
    for (const ObjectStruct* Object = ObjectList; Object != nullptr; Object = Object->Next)
        std::fprintf(LogFile, "%s ", ObjNames[Object->Kind]);
    std::fprintf(LogFile, "\n");
}

// ---------------------------------------------------------------------------
// Start-up

void FillSinCosTables() {
    for (int I = 0; I < NUM_ANGLES; ++I) {
        const float Theta = static_cast<float>(I / 360.0 * 6.28);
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

static void ResetDesktopState();

// Set when the program was asked to end from outside and could not keep the
// settings: the exit status says so, as no box did.
static int TerminationLostSettings = 0;

static void ReleaseRecords(ObjectStruct* List) {
    while (List != nullptr) {
        ObjectStruct* Next = List->Next;
        delete List;
        List = Next;
    }
}

void ResetGame() {
    FillSinCosTables();
    BuildAllRotatedImages();
    ReleaseRecords(ObjectList);
    ReleaseRecords(FreeList);
    ObjectList = nullptr;
    FreeList = nullptr;
    LiveObjects = 0;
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
    TerminationLostSettings = 0;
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
    ResetDesktopState();
}

void PlaceDisplays(const Rect& Client) {
    TimeDisplayY = Client.yTop - 20;
    PlayerWinsDisplayX = Client.xLeft + 10;
    EnemyWinsDisplayX = (Client.xRight - Client.xLeft) / 2 - 30;
    TiesDisplayX = Client.xRight - 80;
}

void RepositionDisplays() { PlaceDisplays(QueryWindowRect(MainClientWindow)); }

int WantToChange() {
    char Text[CFG_FILE_NAME_SIZE + 64];
    std::snprintf(Text, sizeof Text, "File '%s' was modified, do you want to save it?", CfgFileName);
    return MessageDisplayRoutine(SEV_NOTE, Text);
}

// The game thread must stop drawing before the window goes.
static void ShutDown() {
    if (GameThreadId != 0) StopThread(GameThreadId, DoNextCycle);
    FinalizeSounds();
    if (LogFile != nullptr) std::fflush(LogFile);
}

void EndProgram(int ExitCode) {
    ShutDown();
    std::exit(ExitCode);
}

int TyrvaneMain() {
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
    GameThreadId = StartThread(GameThread, 0, GAME_THREAD_STACK_BYTES);
    StartGameControllers(MainClientWindow, IDM_PAUSE);
    RunMessageLoop();
    StopGameControllers();
    ShutDown();
    DestroyMainWindow();
    return UnshownFatalError() != 0 || TerminationLostSettings != 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// What only the desktop version has: pause, full screen, the player's status
// line and the window's title. None of it changes anything while unused.

// Main thread only.
static int Paused = 0;
static int MenusOpen = 0;
// Switched by the main thread, read by the game thread each cycle.
static Relaxed<int> StatusLineShown{0};

// The player's status line, as last drawn, so that it can be erased.
static struct {
    bool Drawn;
    int X[3];
    int Y;
    int Values[3];
} Status;

// What the keyboard and the game controllers hold of each control; a
// control is on while either holds it. Main thread only.
enum InputSource { KEYBOARD, CONTROLLER };
static int Holds[2][NUM_CONTROLS];

static void ResetDesktopState() {
    Paused = 0;
    MenusOpen = 0;
    Status.Drawn = false;
    for (int* Source : Holds)
        for (std::uint32_t Control = 0; Control < NUM_CONTROLS; ++Control) Source[Control] = 0;
}

void UpdateWindowTitle() {
    const char* Slash = std::strrchr(CfgFileName, '/');
    const std::string Title = std::string(MainTitle) + " \u2014 " + (Slash != nullptr ? Slash + 1 : CfgFileName);
    SetMainWindowTitle(Title.c_str(), CfgChanged);
}

// The game thread stands at its safe point while paused, the picture as the
// last cycle left it; the banner lies over it, not in it. Held keys go up,
// since their release may come while another window has the focus.
// Set as a pause ends: the ticks that came while the game stood still are
// no overrun, also those the game thread counted before it stopped at its
// safe point (it waits for a tick there and counts the posts before it
// halts). Written by the main thread, taken by the game thread.
static std::atomic<int> PauseEnded{0};

void SetPaused(int Pause) {
    if ((Pause != 0) == (Paused != 0)) return;
    Paused = Pause != 0 ? 1 : 0;
    if (Paused != 0) {
        SuspendThread(GameThreadId);
        ReleaseHeldKeys();
        SetClientBanner("Paused");
    } else {
        SetClientBanner(nullptr);
        // The ticks that came during the pause are no overrun.
        EventSemReset(DoNextCycle);
        PauseEnded.store(1, std::memory_order_release);
        ResumeThread(GameThreadId);
    }
    CheckMenuItem(IDM_PAUSE, Paused);
}

int GamePaused() { return Paused; }

static void SetFullScreen(int FullScreen) {
    SetMainWindowFullScreen(FullScreen);
    SetDesktopPreference(PREF_FULL_SCREEN, MainWindowFullScreen());
    CheckMenuItem(IDM_FULL_SCREEN, MainWindowFullScreen());
}

void ShowDesktopState() {
    UpdateWindowTitle();
    StatusLineShown = DesktopPreferenceValue(PREF_STATUS_LINE);
    CheckMenuItem(IDM_STATUS_LINE, StatusLineShown);
    CheckMenuItem(IDM_PAUSE_WHEN_INACTIVE, DesktopPreferenceValue(PREF_PAUSE_WHEN_INACTIVE));
    CheckMenuItem(IDM_PAUSE, Paused);
    if (DesktopPreferenceValue(PREF_FULL_SCREEN) != 0) SetMainWindowFullScreen(1);
    CheckMenuItem(IDM_FULL_SCREEN, MainWindowFullScreen());
}

// The window went out of the player's sight: another program took the
// focus, or the frame was minimised. Only the player resumes.
static void PauseUnseen() {
    if (DesktopPreferenceValue(PREF_PAUSE_WHEN_INACTIVE) != 0) SetPaused(1);
}

static void PauseCommand(WindowId, int) { SetPaused(Paused == 0 ? 1 : 0); }

static void FullScreenCommand(WindowId, int) { SetFullScreen(MainWindowFullScreen() == 0 ? 1 : 0); }

static void TogglePreference(DesktopPreference Preference, int MenuId) {
    const int Value = DesktopPreferenceValue(Preference) == 0 ? 1 : 0;
    SetDesktopPreference(Preference, Value);
    CheckMenuItem(MenuId, Value);
}

static void StatusLineCommand(WindowId, int Id) {
    TogglePreference(PREF_STATUS_LINE, Id);
    StatusLineShown = DesktopPreferenceValue(PREF_STATUS_LINE);
}

static void PauseWhenInactiveCommand(WindowId, int Id) { TogglePreference(PREF_PAUSE_WHEN_INACTIVE, Id); }

// ---------------------------------------------------------------------------
// Main window procedure

static void WithGameSuspended(void (*Steps)(WindowId, int), WindowId Handle, int Id) {
    SuspendThread(GameThreadId);
    Steps(Handle, Id);
    ResumeThread(GameThreadId);
}

static void AskToSave() {
    if (CfgChanged != 0 && WantToChange() == MBID_OK) WriteCfgFile();
}

static void OpenCommand(WindowId, int) {
    AskToSave();
    const std::string Previous = CfgFileName;
    int Chosen = 0;
    GetCfgFileName(1, &Chosen);
    // A chosen file that cannot be read is not the current scenario: the
    // name that was current stays, or the settings would name it next time.
    if (ReadCfgFile() == 0) {
        if (Chosen != 0) std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Previous.c_str());
    } else {
        WarnOfUnreadCfgLines();
    }
    RepositionDisplays();
    ForceNewGame = 1;
}

// Only the name changes: no file of that name holds these parameters yet.
static void NewCommand(WindowId, int) {
    int Chosen = 0;
    GetCfgFileName(1, &Chosen);
    if (Chosen != 0) CfgChanged = 1;
    ForceNewGame = 1;
}

static void SaveCommand(WindowId, int) { WriteCfgFile(); }

// A cancelled Save As writes nothing.
static void SaveAsCommand(WindowId, int) {
    int Chosen = 0;
    GetCfgFileName(0, &Chosen);
    if (Chosen != 0) WriteCfgFile();
}

static void NewGameCommand(WindowId, int) { ForceNewGame = 1; }

static void ExitSteps(WindowId, int) {
    AskToSave();
    WriteIniFile();
}

static void ExitCommand(WindowId Handle, int Id) {
    WithGameSuspended(ExitSteps, Handle, Id);
    PostWindowMessage(Handle, WM_QUIT, 0, 0);
}

static void OptionsCommand(WindowId Handle, int Id) {
    ModifyOptions(Handle, Id);
    RepositionDisplays();
}

// The built-in values replace the scenario's, which makes it a change. The
// log switch belongs to the settings file, not to a scenario, and stays.
static void DefaultsCommand(WindowId, int) {
    const int LogSwitch = EnableLogFile;
    SetDefaultOptions();
    EnableLogFile = LogSwitch;
    CfgChanged = 1;
}

static void RevertCommand(WindowId, int) {
    if (ReadCfgFile() != 0) WarnOfUnreadCfgLines();
}

static void HelpCommand(WindowId Handle, int Id) {
    DoMenuHelp(Handle, WM_COMMAND, static_cast<std::uint32_t>(Id), 0);
}

enum Framing { SUSPENDED, RUNNING };

struct MenuCommand {
    int FirstId;
    int LastId;
    Framing Frame;
    void (*Steps)(WindowId, int);
};

static const MenuCommand MenuCommands[] = {
    {IDM_OPEN, IDM_OPEN, SUSPENDED, OpenCommand},
    {IDM_NEW, IDM_NEW, SUSPENDED, NewCommand},
    {IDM_SAVE, IDM_SAVE, RUNNING, SaveCommand},              // only reads parameters
    {IDM_SAVE_AS, IDM_SAVE_AS, SUSPENDED, SaveAsCommand},
    {IDM_NEW_GAME, IDM_NEW_GAME, RUNNING, NewGameCommand},
    {IDM_EXIT, IDM_EXIT, RUNNING, ExitCommand},              // suspends around its own steps
    {IDM_ASTEROID_OPTIONS, IDM_SOUND_OPTIONS, SUSPENDED, OptionsCommand},
    {IDM_DEFAULTS, IDM_DEFAULTS, SUSPENDED, DefaultsCommand},
    {IDM_REVERT, IDM_REVERT, SUSPENDED, RevertCommand},
    {IDM_HELP, IDM_PRODUCT_INFORMATION, SUSPENDED, HelpCommand},
    {IDM_PAUSE, IDM_PAUSE, RUNNING, PauseCommand},            // suspends for as long as it lasts
    {IDM_FULL_SCREEN, IDM_FULL_SCREEN, RUNNING, FullScreenCommand},
    {IDM_STATUS_LINE, IDM_STATUS_LINE, RUNNING, StatusLineCommand},
    {IDM_PAUSE_WHEN_INACTIVE, IDM_PAUSE_WHEN_INACTIVE, RUNNING, PauseWhenInactiveCommand},
};

static int DoCommand(WindowId Handle, int Id) {
    for (const MenuCommand& Command : MenuCommands) {
        if (Id < Command.FirstId || Id > Command.LastId) continue;
        if (Command.Frame == SUSPENDED) WithGameSuspended(Command.Steps, Handle, Id);
        else Command.Steps(Handle, Id);
        // The command may have named another scenario file or changed it.
        UpdateWindowTitle();
        return 1;
    }
    return 0;
}

static int FoldLetter(int C) { return C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C; }

// A letter matches with Shift or Caps Lock as well: a player who presses f
// with Caps Lock on must not find the game dead.
static bool KeyMatches(std::uint16_t Code, int KeyCode) {
    return Code == KeyCode || (KeyCode < 256 && FoldLetter(Code & 0xff) == FoldLetter(KeyCode));
}

// The controls in the order of PlayerControl; the keyboard and a game
// controller set the same ones.
static Relaxed<int> PlayerControlState::* const ControlFields[NUM_CONTROLS] = {
    &PlayerControlState::Fire, &PlayerControlState::RotateCCW, &PlayerControlState::RotateCW,
    &PlayerControlState::Shield, &PlayerControlState::Thrust,
};
static const int* const ControlKeyCodes[NUM_CONTROLS] = {
    &KeyCodeFire, &KeyCodeRotateCCW, &KeyCodeRotateCW, &KeyCodeShield, &KeyCodeThrust,
};

static bool KeyIsControl(std::uint16_t Code) {
    for (const int* KeyCode : ControlKeyCodes)
        if (KeyMatches(Code, *KeyCode)) return true;
    return false;
}

static void SetControl(InputSource Source, std::uint32_t Control, int Down) {
    if (Control >= NUM_CONTROLS) return;
    Holds[Source][Control] = Down;
    PlayerControls.*ControlFields[Control] = Holds[KEYBOARD][Control] | Holds[CONTROLLER][Control];
}

// Keys set PlayerControls whether or not the player's ship lives: a key
// released while it is an explosion must not stay down for the next ship.
static void HandleKey(std::uint32_t Parm1, std::uint32_t Parm2) {
    const auto Code = static_cast<std::uint16_t>(Parm2 & 0xffff);
    const int Down = (Parm1 & 0xffff & KC_KEYUP) != 0 ? 0 : 1;
    if (KeyMatches(Code, KeyCodeFire)) SetControl(KEYBOARD, CONTROL_FIRE, Down);
    // One key may fire and do one of the others, but never two of them.
    for (std::uint32_t Control = CONTROL_ROTATE_CCW; Control < NUM_CONTROLS; ++Control) {
        if (KeyMatches(Code, *ControlKeyCodes[Control])) {
            SetControl(KEYBOARD, Control, Down);
            break;
        }
    }
}

void TakePlayerControls(ObjectStruct* Ship) {
    if (Ship == nullptr || Ship->Kind != SHIP) return;
    Ship->Fire = PlayerControls.Fire;
    Ship->RotateCCW = PlayerControls.RotateCCW;
    Ship->RotateCW = PlayerControls.RotateCW;
    Ship->Shield = PlayerControls.Shield;
    Ship->Thrust = PlayerControls.Thrust;
}

// The plain keys of menu commands, shown in the menu beside them. A key that
// a scenario gives to a control is that control's; the command stays in
// the menu.
static void HandleCommandKey(WindowId Handle, std::uint32_t Parm1, std::uint32_t Parm2) {
    static const struct {
        std::uint16_t Code;
        int Command;
        bool OnlyInFullScreen;
    } CommandKeys[] = {
        {'p', IDM_PAUSE, false},
        {KEY_CODE_F11, IDM_FULL_SCREEN, false},
        {KEY_CODE_ESCAPE, IDM_FULL_SCREEN, true},
    };
    const auto Code = static_cast<std::uint16_t>(Parm2 & 0xffff);
    if ((Parm1 & (KC_KEYUP | KC_PREVDOWN)) != 0 || KeyIsControl(Code)) return;
    for (const auto& Key : CommandKeys) {
        if (!KeyMatches(Code, Key.Code) || (Key.OnlyInFullScreen && MainWindowFullScreen() == 0)) continue;
        DoCommand(Handle, Key.Command);
        return;
    }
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
        const int Now = ClockMilliseconds();
        if (EnableLogFile != 0 && LogFile != nullptr)
            std::fprintf(LogFile, "time = %d, cycle = %d\n", Now - OldTime, Cycle.Load());
        OldTime = Now;
        EventSemPost(DoNextCycle);
        return 0;
    }
    case WM_PAINT: {
        const Rect Client = QueryWindowRect(Handle);
        const bool Resized = !SameRect(Client, Screen.Load());
        if (Resized) {
            Screen.Store(Client);
            RepositionDisplays();
            ForceNewGame = 1;
        }
        // A paused game draws nothing until it goes on, so its picture,
        // which the canvas keeps, stays unless the field changed its size.
        if (Resized || Paused == 0) CanvasFillRect(MainPresentationSpace, Screen.Load(), CLR_BLACK);
        return DefaultWindowProcedure(Handle, Mess, Parm1, Parm2);
    }
    case WM_CHAR:
        HandleKey(Parm1, Parm2);
        HandleCommandKey(Handle, Parm1, Parm2);
        return DefaultWindowProcedure(Handle, Mess, Parm1, Parm2);
    case WM_GAMECONTROLLER:
        SetControl(CONTROLLER, Parm1, Parm2 != 0 ? 1 : 0);
        return 0;
    case WM_FOCUSCHANGE:
        if (Parm1 == 0) PauseUnseen();
        return 0;
    case WM_MINMAXFRAME:
        if (Parm1 != 0) PauseUnseen();
        return 0;
    case WM_INITMENU:
        // While a menu is open the game stands, as for the command it may
        // end in; the end comes after that command.
        ++MenusOpen;
        SuspendThread(GameThreadId);
        return 0;
    case WM_MENUEND:
        if (MenusOpen > 0) {
            --MenusOpen;
            ResumeThread(GameThreadId);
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
        // the device and the default processing quits.
        WithGameSuspended(ExitSteps, Handle, 0);
        return ProcessMessagesForSound(Handle, Mess, Parm1, Parm2);
    case WM_ACTIVATE:
    case MM_MCINOTIFY:
    case MM_MCIPASSDEVICE:
    case MM_MCIPLAYLISTMESSAGE:
        return ProcessMessagesForSound(Handle, Mess, Parm1, Parm2);
    case WM_TERMINATE:
        // Asked to end from outside (SIGTERM, SIGINT): keep the settings and
        // ask nothing. Nobody may be there to answer a box, so from now on
        // every report goes to standard error, and the exit status tells
        // whether the settings could be written.
        SetMessageBoxesShown(0);
        if (WriteIniFile() == 0) TerminationLostSettings = 1;
        PostWindowMessage(Handle, WM_QUIT, 0, 0);
        return 0;
    case WM_FATAL_ERROR:
        ShowHandedOverError();   // does not return
    default:
        return DefaultWindowProcedure(Handle, Mess, Parm1, Parm2);
    }
}

// ---------------------------------------------------------------------------
// Game thread

void ShowNumber(const char* Title, int Number, int X, int Y, int Color) {
    char Text[64];
    std::snprintf(Text, sizeof Text, "%s%d", Title, Number);
    CanvasSetColor(MainPresentationSpace, Color);
    CanvasCharString(MainPresentationSpace, Point{X, Y}, Text);
}

static ObjectStruct* PlaceShip(const ObjectStruct* Prototype, int Side, int Cx, int Cy, int FuelC,
                               int Shells, int ShieldCapacity) {
    ObjectStruct* Ship = NewObject(Prototype);
    Ship->Next = ObjectList;
    ObjectList = Ship;
    const int Rx = Random(), Ry = Random(), Ra = Random();
    Ship->Position = Vector{static_cast<float>(Cx + Side * (Rx % 100 + 200)),
                            static_cast<float>(Cy + Ry % 200 - 100)};
    Ship->Velocity = Vector{0.0f, 0.0f};
    Ship->Angle = Ra % 360;
    Ship->Fuel = FuelC;
    Ship->Shells = Shells;
    Ship->ShieldCapacity = ShieldCapacity;
    Ship->OrbitAchieved = 0;
    return Ship;
}

void InitializeForGame() {
    CanvasFillRect(MainPresentationSpace, Screen.Load(), CLR_BLACK);
    Status.Drawn = false;   // the fill took it
    InitializeSoundsForGame();
    ObjectList = nullptr;
    LiveObjects = 0;
    const Rect Field = Screen.Load();
    const int Cx = (Field.xRight + Field.xLeft) / 2;
    const int Cy = (Field.yTop + Field.yBottom) / 2;
    Sun = nullptr;
    if (EnableSun != 0) {
        Sun = NewObject(&SunPrototype);
        Sun->Position = Vector{static_cast<float>(Cx), static_cast<float>(Cy)};
        ObjectList = Sun;
    }
    PlayerShip = EnablePlayer != 0
                     ? PlaceShip(&PlayerShipPrototype, 1, Cx, Cy, PlayerFuelC, PlayerShells, PlayerShieldCapacity)
                     : nullptr;
    EnemyShip = EnableEnemy != 0
                    ? PlaceShip(&EnemyShipPrototype, -1, Cx, Cy, EnemyFuelC, EnemyShells, EnemyShieldCapacity)
                    : nullptr;
    AsteroidGenerationCycle = AsteroidGenerationStartC;
}

static bool Destroyed(const ObjectStruct* Ship) { return Ship != nullptr && Ship->Kind != SHIP; }

static void ShowScore(int Color) {
    ShowNumber("You = ", PlayerWins, PlayerWinsDisplayX, PlayerWinsDisplayY, Color);
    ShowNumber("Enemy = ", EnemyWins, EnemyWinsDisplayX, EnemyWinsDisplayY, Color);
    ShowNumber("Ties = ", Ties, TiesDisplayX, TiesDisplayY, Color);
}

int CheckForEndOfGame() {
    ObjectStruct* Player = PlayerShip;
    const bool PlayerDestroyed = Destroyed(Player);
    const bool EnemyDestroyed = Destroyed(EnemyShip);
    // The one read of the request in a cycle: one made after it waits for
    // the next cycle (and ends the next game), so none is lost, and a game
    // that ended by the rules is scored whenever a request comes.
    const bool Forced = ForceNewGame.Take() != 0;
    if (Forced) {
        EndGameStarted = 1;
        EndGameTimer = Cycle;
    }
    if (EndGameStarted != 0) {
        if (Cycle < EndGameTimer) return 0;
        EndGameStarted = 0;
        ReturnAllObjects();
        if (KeepScore != 0 && !Forced) {
            ShowScore(CLR_BLACK);
            if (PlayerDestroyed && !EnemyDestroyed) ++EnemyWins;
            else if (EnemyDestroyed && !PlayerDestroyed) ++PlayerWins;
            else ++Ties;
        }
        PlayerShip = nullptr;
        return 1;
    }
    const bool OutOfShells = Player != nullptr && EnemyShip != nullptr && Player->Shells == 0 && EnemyShip->Shells == 0;
    if (PlayerDestroyed || EnemyDestroyed || OutOfShells) {
        EndGameStarted = 1;
        // A delay of any length, up to never ending.
        EndGameTimer = SaturatingAdd(Cycle, EndGameTimerAmountC);
    }
    return 0;
}

static void DrawStatus(int Color) {
    static const char* const Titles[3] = {"Fuel = ", "Shells = ", "Shield = "};
    for (int I = 0; I < 3; ++I) ShowNumber(Titles[I], Status.Values[I], Status.X[I], Status.Y, Color);
}

// Fuel in seconds of thrust, the unit the player sets it in; a last part of
// a second still counts as one.
static int FuelSeconds(int FuelC) {
    const double Factor = Speed > 0.0f ? static_cast<double>(Speed) : 1.0;
    return TruncateToInt(std::ceil(static_cast<double>(FuelC) * Factor / CYCLES_PER_SECOND));
}

// What the player's ship has left, at the top right: drawn every cycle over
// itself like the score, and erased with the values it was drawn with
// before they change or when it is switched off.
static void ShowPlayerStatus() {
    const ObjectStruct* Player = PlayerShip;
    const bool Wanted = StatusLineShown != 0 && Player != nullptr;
    if (!Wanted && !Status.Drawn) return;
    const int Right = TiesDisplayX - 10;
    const int X[3] = {Right - 240, Right - 130, Right};
    const int Values[3] = {Wanted ? FuelSeconds(Player->Fuel) : 0, Wanted ? Player->Shells : 0,
                           Wanted ? Player->ShieldCapacity : 0};
    if (Status.Drawn && (!Wanted || std::memcmp(X, Status.X, sizeof X) != 0 || Status.Y != TimeDisplayY ||
                         std::memcmp(Values, Status.Values, sizeof Values) != 0)) {
        DrawStatus(CLR_BLACK);
        Status.Drawn = false;
    }
    if (!Wanted) return;
    Status.Drawn = true;
    std::memcpy(Status.X, X, sizeof X);
    Status.Y = TimeDisplayY;
    std::memcpy(Status.Values, Values, sizeof Values);
    DrawStatus(CLR_WHITE);
}

int RunOneCycle(int TimerOverflow) {
    if (DisplayTime != 0)
        ShowNumber("Time = ", (Cycle - 1) / CYCLES_PER_SECOND, TimeDisplayX, TimeDisplayY, CLR_BLACK);
    if (CheckForEndOfGame() != 0) return 1;
    if (DisplayTime != 0)
        ShowNumber("Time = ", Cycle / CYCLES_PER_SECOND, TimeDisplayX, TimeDisplayY,
                   TimerOverflow != 0 ? CLR_RED : CLR_WHITE);
    // A game that goes on was not forced to end in this cycle.
    if (KeepScore != 0) ShowScore(CLR_WHITE);
    ShowPlayerStatus();
    ObjectStruct* Player = PlayerShip;
    TakePlayerControls(Player);
    if (EnemyShip != nullptr) EnemyShipActions(EnemyShip, Player);
    if (Player != nullptr && EnableAutoPlay != 0) EnemyShipActions(Player, EnemyShip);
    MoveAndDisplayObjects();
    if (Player != nullptr) FireShells(Player);
    if (EnemyShip != nullptr) FireShells(EnemyShip);
    CheckForCollisions();
    FinishExplosions();
    if (EnableAsteroids != 0) GenerateAsteroids();
    SoundCheck();
    return 0;
}

void GameThread(std::uint32_t) {
    for (;;) {
        InitializeForGame();
        if (EnableLogFile != 0 && LogFile != nullptr) std::fprintf(LogFile, "\nNew Game\n");
        int TimerOverflow = 0;
        Cycle = 0;
        while (RunOneCycle(TimerOverflow) == 0) {
            CanvasFrameDone(MainPresentationSpace);
            ThreadEnterSafePoint();
            EventSemWait(DoNextCycle);
            TimerOverflow = EventSemReset(DoNextCycle) > 1 ? 1 : 0;
            if (ThreadLeaveSafePoint() == 0) return;
            if (PauseEnded.exchange(0, std::memory_order_acquire) != 0) TimerOverflow = 0;
            Cycle = SaturatingAdd(Cycle, 1);
        }
    }
}
