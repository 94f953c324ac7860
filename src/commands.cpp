// The menu command table, its commands, and the desktop additions.
#include "commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "controls.h"
#include "displays.h"
#include "enemy.h"
#include "help.h"
#include "messages.h"
#include "netplay.h"
#include "options.h"
#include "platform/window.h"
#include "platform/messagebox.h"
#include "platform/menu.h"
#include "platform/desktop.h"
#include "platform/filedialog.h"
#include "platform/preferences.h"
#include "replay.h"
#include "replayplay.h"
#include "resources/resource_ids.h"
#include "suspension.h"

// Main thread only.
static int Paused = 0;
// The field the paused game was laid out for, once a resize in the pause
// changed it.
static bool ResizedInPause = false;
static Rect FieldOfPausedGame{};
// Set while the game stands only because a window of its own is in front;
// a pause the player asked for (or one for being out of sight) clears it.
static int PausedForOwnWindow = 0;

void ForgetPause() {
    Paused = 0;
    ResizedInPause = false;
    PausedForOwnWindow = 0;
}

void ResizedWhilePaused(const Rect& Before) {
    if (ResizedInPause) return;
    ResizedInPause = true;
    FieldOfPausedGame = Before;
}

static bool SameField(const Rect& A, const Rect& B) {
    return A.xLeft == B.xLeft && A.yBottom == B.yBottom && A.xRight == B.xRight && A.yTop == B.yTop;
}

SaveQuestionAnswer WantToChange() {
    char Text[CFG_FILE_NAME_SIZE + 64];
    std::snprintf(Text, sizeof Text, "File '%s' was modified, do you want to save it?", CfgFileName);
    switch (MessageQuestion(Text, MB_BUTTONS_SAVE_DISCARD_CANCEL)) {
    case MBID_SAVE: return ANSWER_SAVE;
    case MBID_CANCEL: return ANSWER_CANCEL;
    default: return ANSWER_DISCARD;   // Discard, or no box could be shown
    }
}

// Who the green ship plays against, where the player looks for it: nothing
// for the plain pilot, the level of another, or the second player.
static std::string OpponentInTitle() {
    if (SecondPlayerFliesRedShip()) return " \u2014 Two players";
    const PilotSkill Skill = EnemyPilotSkill;
    if (Skill == SKILL_PILOT) return "";
    return std::string(" \u2014 Enemy: ") + SkillRow(Skill).Name;
}

void UpdateWindowTitle() {
    const char* Slash = std::strrchr(CfgFileName, '/');
    const std::string Title =
        std::string(MainTitle) + " \u2014 " + (Slash != nullptr ? Slash + 1 : CfgFileName) + OpponentInTitle();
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
        // Screen was stored before, so the request hands it over.
        if (ResizedInPause && !SameField(Screen.Load(), FieldOfPausedGame)) ForceNewGame = 1;
        ResizedInPause = false;
        // The ticks that came during the pause are no overrun.
        ResumeGameThreadAfterPause();
    }
    CheckMenuItem(IDM_PAUSE, Paused);
    NetPlayPaused(Paused);
}

int GamePaused() { return Paused; }

static void SetFullScreen(int FullScreen) {
    SetMainWindowFullScreen(FullScreen);
    SetDesktopPreference(PREF_FULL_SCREEN, MainWindowFullScreen());
    CheckMenuItem(IDM_FULL_SCREEN, MainWindowFullScreen());
}

// The choices of the Game menu, as the preferences hold them.
static void ShowGameChoices() {
    for (int Skill = SKILL_TRAINEE; Skill < NUM_PILOT_SKILLS; ++Skill)
        CheckMenuItem(IDM_SKILL_TRAINEE + Skill, EnemyPilotSkill == Skill ? 1 : 0);
    CheckMenuItem(IDM_ENEMY_AUTOMATIC_PILOT, EnemyFlownBy == ENEMY_AUTOMATIC_PILOT ? 1 : 0);
    CheckMenuItem(IDM_ENEMY_SECOND_PLAYER, EnemyFlownBy == ENEMY_SECOND_PLAYER ? 1 : 0);
}

void TakeGamePreferences() {
    EnemyPilotSkill = static_cast<PilotSkill>(DesktopPreferenceValue(PREF_PILOT_SKILL));
    EnemyFlownBy = DesktopPreferenceValue(PREF_SECOND_PLAYER) != 0 ? ENEMY_SECOND_PLAYER : ENEMY_AUTOMATIC_PILOT;
    for (std::uint32_t Control = 0; Control < NUM_CONTROLS; ++Control)
        SecondPlayerKeyCodes[Control] =
            DesktopPreferenceValue(static_cast<DesktopPreference>(PREF_SECOND_KEY_FIRE + Control));
}

void ShowDesktopState() {
    TakeGamePreferences();
    ShowGameChoices();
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
    if (DesktopPreferenceValue(PREF_PAUSE_WHEN_INACTIVE) == 0) return;
    PausedForOwnWindow = 0;
    SetPaused(1);
}

// A box, a dialog or the help window in front: the game stands, paused, so
// that nothing happens on the field while the player reads; once the last
// of them has gone it goes on, unless it had been paused before or the
// player paused it meanwhile.
void PauseForOwnWindow(int InFront) {
    if (InFront != 0) {
        if (Paused != 0) return;
        SetPaused(1);
        PausedForOwnWindow = 1;
    } else if (PausedForOwnWindow != 0) {
        PausedForOwnWindow = 0;
        SetPaused(0);
    }
}

static void PauseCommand(WindowId, int) {
    PausedForOwnWindow = 0;
    SetPaused(Paused == 0 ? 1 : 0);
}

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

// A new level or another flyer for the red ship starts a new game (not
// counted), so that every game counted was played against one opponent.
// They run with the game thread standing: the next cycle takes the new
// game before it draws a score that names the players differently.
static void PilotSkillCommand(WindowId, int Id) {
    const int Skill = Id - IDM_SKILL_TRAINEE;
    SetDesktopPreference(PREF_PILOT_SKILL, Skill);
    EnemyPilotSkill = static_cast<PilotSkill>(DesktopPreferenceValue(PREF_PILOT_SKILL));
    ShowGameChoices();
    ForceNewGame = 1;
}

static void EnemyFlyerCommand(WindowId, int Id) {
    const int Second = Id == IDM_ENEMY_SECOND_PLAYER ? 1 : 0;
    SetDesktopPreference(PREF_SECOND_PLAYER, Second);
    EnemyFlownBy = Second != 0 ? ENEMY_SECOND_PLAYER : ENEMY_AUTOMATIC_PILOT;
    ShowGameChoices();
    ForceNewGame = 1;
}

// The keys are the dialog's to refuse; what it took is kept at once.
static void SecondPlayerKeysCommand(WindowId Handle, int) {
    if (ModifySecondPlayerKeys(Handle) == 0) return;
    for (std::uint32_t Control = 0; Control < NUM_CONTROLS; ++Control)
        SetDesktopPreference(static_cast<DesktopPreference>(PREF_SECOND_KEY_FIRE + Control),
                             SecondPlayerKeyCodes[Control]);
}

// ---------------------------------------------------------------------------
// The command table

static void WithGameSuspended(void (*Steps)(WindowId, int), WindowId Handle, int Id) {
    SuspendGameThread();
    Steps(Handle, Id);
    ResumeGameThread();
}

// Before a command that leaves the changed scenario (its values or its
// name): the save question. True when the command goes on. A save that
// fails has said why; the changes are still unsaved, so the command stops
// as for Cancel.
static bool LeaveChangedScenario() {
    if (CfgChanged == 0) return true;
    switch (WantToChange()) {
    case ANSWER_SAVE: return WriteCfgFile() != 0;
    case ANSWER_DISCARD: return true;
    case ANSWER_CANCEL: return false;
    }
    return false;
}

static void OpenCommand(WindowId, int) {
    if (!LeaveChangedScenario()) return;
    const std::string Previous = CfgFileName;
    int Chosen = 0;
    GetCfgFileName(FILE_DIALOG_OPEN, &Chosen);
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
// The file that was current is left, so its changes are asked about first.
static void NewCommand(WindowId, int) {
    if (!LeaveChangedScenario()) return;
    int Chosen = 0;
    GetCfgFileName(FILE_DIALOG_NEW, &Chosen);
    if (Chosen != 0) CfgChanged = 1;
    ForceNewGame = 1;
}

static void SaveCommand(WindowId, int) { WriteCfgFile(); }

// A cancelled Save As writes nothing. A failed one has said why and leaves
// the game on the file it had: its name (also for the settings file) and
// its changed mark, since nothing was saved anywhere.
static void SaveAsCommand(WindowId, int) {
    const std::string Previous = CfgFileName;
    int Chosen = 0;
    GetCfgFileName(FILE_DIALOG_SAVE_AS, &Chosen);
    if (Chosen != 0 && WriteCfgFile() == 0)
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Previous.c_str());
}

static void NewGameCommand(WindowId, int) { ForceNewGame = 1; }

// The end of the program, once the player agrees: true when it may end.
// Cancel writes nothing, not even the settings. A network duel ends first
// (the other side hears goodbye): the question and the settings are about
// this side's own scenario, which the duel had put aside for the host's.
static bool ExitSteps() {
    EndNetPlay();
    SuspendGameThread();
    const bool Ends = LeaveChangedScenario();
    if (Ends) WriteIniFile();
    ResumeGameThread();
    return Ends;
}

static void ExitCommand(WindowId Handle, int) {
    if (!ExitSteps()) return;
    PostWindowMessage(Handle, WM_QUIT, 0, 0);
}

static void OptionsCommand(WindowId Handle, int Id) {
    ModifyOptions(Handle, Id);
    RepositionDisplays();
}

// The built-in values replace the scenario's, which makes it a change. The
// log switch belongs to the settings file, not to a scenario, and stays.
static void DefaultsCommand(WindowId, int) {
    if (!LeaveChangedScenario()) return;
    const int LogSwitch = EnableLogFile;
    SetDefaultOptions();
    EnableLogFile = LogSwitch;
    CfgChanged = 1;
}

// Reading the file again drops the changes, so they are asked about first;
// Save keeps them in the file, which then reads back as they are.
static void RevertCommand(WindowId, int) {
    if (!LeaveChangedScenario()) return;
    if (ReadCfgFile() != 0) WarnOfUnreadCfgLines();
}

// File > Scenarios: a built-in scenario by its item, opened as Open opens
// its file in the game's folder. A file of that name that is missing is
// made again from the built-in values (the scenario is what was asked for,
// and those are its values); one that cannot be read is reported, as by
// Open, and the current scenario stays.
static const struct {
    int Id;
    Game Scenario;
} ScenarioItems[] = {
    {IDM_SCENARIO_DEMO, Demo},         {IDM_SCENARIO_JOCKEY, Jockey},     {IDM_SCENARIO_SITDUCK, SitDuck},
    {IDM_SCENARIO_ROCKS, Rocks},       {IDM_SCENARIO_DEFENDER, Defender}, {IDM_SCENARIO_TYRVANE, Tyrvane},
};

static void ScenarioCommand(WindowId, int Id) {
    const auto* Item = std::find_if(std::begin(ScenarioItems), std::end(ScenarioItems),
                                    [Id](const auto& I) { return I.Id == Id; });
    if (Item == std::end(ScenarioItems) || !LeaveChangedScenario()) return;
    const char* Name = GameFile[Item->Scenario];
    std::error_code Error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(Name, Error))) {
        const int LogSwitch = EnableLogFile;
        SetDefaults(Item->Scenario);   // its values and its name
        EnableLogFile = LogSwitch;
        CfgChanged = 1;                // until the file holds them
        WriteCfgFile();
    } else {
        const std::string Previous = CfgFileName;
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Name);
        if (ReadCfgFile() == 0) std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Previous.c_str());
        else WarnOfUnreadCfgLines();
    }
    RepositionDisplays();
    ForceNewGame = 1;
}

static void NetDuelCommand(WindowId Handle, int) { NetworkDuelCommand(Handle); }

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
    {IDM_SCENARIO_FIRST, IDM_SCENARIO_LAST, SUSPENDED, ScenarioCommand},
    {IDM_SAVE, IDM_SAVE, RUNNING, SaveCommand},              // only reads parameters
    {IDM_SAVE_AS, IDM_SAVE_AS, SUSPENDED, SaveAsCommand},
    {IDM_NEW_GAME, IDM_NEW_GAME, RUNNING, NewGameCommand},
    {IDM_NET_DUEL, IDM_NET_DUEL, SUSPENDED, NetDuelCommand},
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
    {IDM_SKILL_TRAINEE, IDM_SKILL_ACE, SUSPENDED, PilotSkillCommand},
    {IDM_ENEMY_AUTOMATIC_PILOT, IDM_ENEMY_SECOND_PLAYER, SUSPENDED, EnemyFlyerCommand},
    {IDM_SECOND_PLAYER_KEYS, IDM_SECOND_PLAYER_KEYS, SUSPENDED, SecondPlayerKeysCommand},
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
        // A network duel plays the same game on both sides.
        if (!NetPlayAllowsCommand(Id)) return 1;
        if (EndsReplay(Id)) EndReplayInWindow();
        if (Command.Frame == SUSPENDED) WithGameSuspended(Command.Steps, Handle, Id);
        else Command.Steps(Handle, Id);
        // The command may have named another scenario file or changed it.
        UpdateWindowTitle();
        return 1;
    }
    return 0;
}

int SaveBeforeClosing(WindowId) {
    EndReplayInWindow();   // the save question is about the game's scenario
    if (!ExitSteps()) return 0;
    return 1;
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
