// The menu command table, its commands, and the desktop additions.
#include "commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "controls.h"
#include "displays.h"
#include "help.h"
#include "messages.h"
#include "options.h"
#include "platform/window.h"
#include "platform/messagebox.h"
#include "platform/menu.h"
#include "platform/desktop.h"
#include "platform/preferences.h"
#include "replay.h"
#include "replayplay.h"
#include "resources/resource_ids.h"
#include "suspension.h"

// Main thread only.
static int Paused = 0;

void ForgetPause() { Paused = 0; }

int WantToChange() {
    char Text[CFG_FILE_NAME_SIZE + 64];
    std::snprintf(Text, sizeof Text, "File '%s' was modified, do you want to save it?", CfgFileName);
    return MessageDisplayRoutine(SEV_NOTE, Text);
}

void UpdateWindowTitle() {
    const char* Slash = std::strrchr(CfgFileName, '/');
    const std::string Title = std::string(MainTitle) + " \u2014 " + (Slash != nullptr ? Slash + 1 : CfgFileName);
    SetMainWindowTitle(Title.c_str(), CfgChanged);
}

// The game thread stands at its safe point while paused, the picture as the
// last cycle left it; the banner lies over it, not in it. Held keys go up,
// since their release may come while another window has the focus.

void SetPaused(int Pause) {
    if ((Pause != 0) == (Paused != 0)) return;
    Paused = Pause != 0 ? 1 : 0;
    if (Paused != 0) {
        SuspendGameThread();
        ReleaseHeldKeys();
        SetClientBanner("Paused");
        ReplayNotePause();   // the recording keeps where the game was paused
    } else {
        SetClientBanner(nullptr);
        // The ticks that came during the pause are no overrun.
        ResumeGameThreadAfterPause();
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
    const int StatusLine = DesktopPreferenceValue(PREF_STATUS_LINE);
    SetStatusLineShown(StatusLine);
    CheckMenuItem(IDM_STATUS_LINE, StatusLine);
    CheckMenuItem(IDM_PAUSE_WHEN_INACTIVE, DesktopPreferenceValue(PREF_PAUSE_WHEN_INACTIVE));
    CheckMenuItem(IDM_PAUSE, Paused);
    if (DesktopPreferenceValue(PREF_FULL_SCREEN) != 0) SetMainWindowFullScreen(1);
    CheckMenuItem(IDM_FULL_SCREEN, MainWindowFullScreen());
}

void PauseUnseen() {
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
    SetStatusLineShown(DesktopPreferenceValue(PREF_STATUS_LINE));
}

static void PauseWhenInactiveCommand(WindowId, int Id) { TogglePreference(PREF_PAUSE_WHEN_INACTIVE, Id); }

// ---------------------------------------------------------------------------
// The command table

static void WithGameSuspended(void (*Steps)(WindowId, int), WindowId Handle, int Id) {
    SuspendGameThread();
    Steps(Handle, Id);
    ResumeGameThread();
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
    {IDM_OPEN_REPLAY, IDM_OPEN_REPLAY, SUSPENDED, OpenReplayCommand},   // replayplay.h
    {IDM_SAVE_REPLAY, IDM_SAVE_REPLAY, SUSPENDED, SaveReplayCommand},
    {IDM_FULL_SCREEN, IDM_FULL_SCREEN, RUNNING, FullScreenCommand},
    {IDM_STATUS_LINE, IDM_STATUS_LINE, RUNNING, StatusLineCommand},
    {IDM_PAUSE_WHEN_INACTIVE, IDM_PAUSE_WHEN_INACTIVE, RUNNING, PauseWhenInactiveCommand},
};

// Commands that read or write the scenario's parameters or files, or save
// a replay, see the game's own: a replay that plays ends first (its
// parameters are the replay's).
static bool EndsReplay(int Id) {
    return Id == IDM_OPEN || Id == IDM_NEW || Id == IDM_SAVE || Id == IDM_SAVE_AS || Id == IDM_NEW_GAME ||
           Id == IDM_EXIT || (Id >= IDM_ASTEROID_OPTIONS && Id <= IDM_SOUND_OPTIONS) || Id == IDM_DEFAULTS ||
           Id == IDM_REVERT || Id == IDM_SAVE_REPLAY;
}

int DoCommand(WindowId Handle, int Id) {
    for (const MenuCommand& Command : MenuCommands) {
        if (Id < Command.FirstId || Id > Command.LastId) continue;
        if (EndsReplay(Id)) EndReplayInWindow();
        if (Command.Frame == SUSPENDED) WithGameSuspended(Command.Steps, Handle, Id);
        else Command.Steps(Handle, Id);
        // The command may have named another scenario file or changed it.
        UpdateWindowTitle();
        return 1;
    }
    return 0;
}

void SaveBeforeClosing(WindowId Handle) {
    EndReplayInWindow();   // the save question is about the game's scenario
    WithGameSuspended(ExitSteps, Handle, 0);
}

void HandleCommandKey(WindowId Handle, std::uint32_t Parm1, std::uint32_t Parm2) {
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
