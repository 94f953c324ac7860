// Watching a replay in the window; Save replay… and Open replay….
#include "replayplay.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "displays.h"
#include "enemy.h"
#include "filenamedialog.h"
#include "messages.h"
#include "objects.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/desktop.h"
#include "platform/kernel.h"
#include "platform/window.h"
#include "replay.h"
#include "suspension.h"
#include "utils.h"

namespace {

// Where the window's replay stands. The main thread sets STARTING and NO_REPLAY
// while the game thread stands; the game thread sets PLAYING and FINISHED.
enum Mode : int { NO_REPLAY, STARTING, PLAYING, FINISHED };
std::atomic<int> State{NO_REPLAY};

// The keys' requests: main thread writes, the game thread reads each tick.
std::atomic<int> ReplaySpeedLevel{REPLAY_NORMAL_SPEED};
std::atomic<int> Paused{0};
std::atomic<int> Steps{0};
// Set while the game thread is inside WatchReplay, where Cycle is already
// the next cycle to run when it stands.
std::atomic<int> Watching{0};

// How it ended, set by the game thread before WM_REPLAY_ENDED.
enum Outcome : int { OUTCOME_DONE, OUTCOME_DIFFERS, OUTCOME_ASKED_TO_END };
int EndedHow = OUTCOME_DONE;
std::string DiffersText;

// The replay that plays: replaced and freed only while the game thread
// stands.
std::unique_ptr<Replay> Current;
std::string PendingName;   // from the command line
std::string LastReplayName;

// The game kept aside while a replay plays. Main thread, while the game
// thread stands.
struct KeptGame {
    bool Held = false;
    std::vector<std::uint32_t> ParameterBits;
    Rect Field = {};
    std::uint32_t RandomState = 0;
    int Cycle = 0;
    ObjectStruct* List = nullptr;
    ObjectStruct* SunObject = nullptr;
    ObjectStruct* Player = nullptr;
    ObjectStruct* Enemy = nullptr;
    int EndStarted = 0, EndTimer = 0, NextAsteroid = 0;
    int Wins = 0, Losses = 0, Drawn = 0;
    PilotMemoryCopy Pilots = {};
    PilotSkill Skill = SKILL_PILOT;
} Kept;

const char* const SpeedNames[REPLAY_SPEEDS] = {"¼×", "½×", "1×", "2×", "4×", "8×"};

void SetParameterBits(const std::vector<std::uint32_t>& Bits) {
    const std::span<const CfgRow> Rows = ScenarioParameters();
    for (std::size_t I = 0; I < Rows.size() && I < Bits.size(); ++I)
        std::memcpy(Rows[I].Variable, &Bits[I], sizeof Bits[I]);
    RecomputeInternalParameters();
    BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
}

// The game thread stands at its safe point in GameThread, after cycle
// Cycle: everything of the running game goes aside.
void KeepGameAside() {
    ReplayNotePause();   // for its recording, watching a replay is a pause
    Replay Parameters;
    TakeCurrentParameters(&Parameters);
    Kept.ParameterBits = Parameters.ParameterBits;
    Kept.Field = Screen.Load();
    Kept.RandomState = RandomGeneratorState();
    Kept.Cycle = Watching != 0 ? SaturatingAdd(Cycle, -1) : Cycle.Load();
    Kept.List = ObjectList;
    Kept.SunObject = Sun;
    Kept.Player = PlayerShip;
    Kept.Enemy = EnemyShip;
    EmptyObjectList();   // the kept records are on neither list meanwhile
    Sun = PlayerShip = EnemyShip = nullptr;
    Kept.EndStarted = EndGameStarted;
    Kept.EndTimer = EndGameTimer;
    Kept.NextAsteroid = AsteroidGenerationCycle;
    Kept.Wins = PlayerWins;
    Kept.Losses = EnemyWins;
    Kept.Drawn = Ties;
    Kept.Pilots = SavePilotMemory();
    Kept.Skill = EnemyPilotSkill;
    Kept.Held = true;
}

// The game thread stands at its safe point in WatchReplay: the replay's
// records go back to the pool and the game kept aside comes back, to go on
// with the cycle after the one it stood at. True when the window's field
// changed its size meanwhile: the game then ends for a new one.
bool PutGameBack() {
    ReturnAllObjects();
    StopPlayback();
    SetParameterBits(Kept.ParameterBits);
    // A new size of the window while the replay played: the game ends for
    // one on the new field, as any resize does.
    const Rect Client = MainClientWindow != 0 ? QueryWindowRect(MainClientWindow) : Kept.Field;
    const bool Resized = Client.xLeft != Kept.Field.xLeft || Client.yBottom != Kept.Field.yBottom ||
                         Client.xRight != Kept.Field.xRight || Client.yTop != Kept.Field.yTop;
    Screen.Store(Resized ? Client : Kept.Field);
    if (Resized) {
        RepositionDisplays();
        ForceNewGame = 1;
    }
    SeedRandom(Kept.RandomState);
    Cycle = SaturatingAdd(Kept.Cycle, 1);
    AdoptObjectList(Kept.List);
    Sun = Kept.SunObject;
    PlayerShip = Kept.Player;
    EnemyShip = Kept.Enemy;
    EndGameStarted = Kept.EndStarted;
    EndGameTimer = Kept.EndTimer;
    AsteroidGenerationCycle = Kept.NextAsteroid;
    PlayerWins = Kept.Wins;
    EnemyWins = Kept.Losses;
    Ties = Kept.Drawn;
    RestorePilotMemory(Kept.Pilots);
    EnemyPilotSkill = Kept.Skill;
    Kept = KeptGame{};
    Current.reset();
    SetScoreShowsReplay(0);
    SetClientBanner("");
    // The replay's picture goes; the game draws itself again next cycle.
    CanvasFillRect(MainPresentationSpace, Screen.Load(), CLR_BLACK);
    ForgetPlayerStatus();
    State = NO_REPLAY;
    return Resized;
}

void ShowBanner() {
    std::string Text;
    if (State == FINISHED) Text = "End of replay";
    else if (Paused != 0) Text = "Paused";
    else if (ReplaySpeedLevel != REPLAY_NORMAL_SPEED) Text = std::string("Replay ") + SpeedNames[ReplaySpeedLevel.load()];
    else if (KeepScore == 0) Text = "Replay";
    SetClientBanner(Text.c_str());
}

// This tick's cycles: a few at the high speeds, one every few ticks at the
// low ones, none while paused unless a step was asked for.
int CyclesThisTick(unsigned Tick) {
    if (Paused != 0) return Steps.exchange(0) > 0 ? 1 : 0;
    const int S = ReplaySpeedLevel;
    if (S >= REPLAY_NORMAL_SPEED) return 1 << (S - REPLAY_NORMAL_SPEED);
    return Tick % (1u << (REPLAY_NORMAL_SPEED - S)) == 0 ? 1 : 0;
}

void Finish(int How) {
    EndedHow = How;
    if (How == OUTCOME_DIFFERS) DiffersText = PlaybackDiffersText();
    State = FINISHED;
    PostWindowMessage(MainClientWindow, WM_REPLAY_ENDED, 0, 0);
}

}  // namespace

const char* ReplaySpeedName(int S) { return SpeedNames[S >= 0 && S < REPLAY_SPEEDS ? S : REPLAY_NORMAL_SPEED]; }
int ReplaySpeed() { return ReplaySpeedLevel; }
int ReplayPaused() { return Paused; }
int ReplayInWindow() { return State != NO_REPLAY ? 1 : 0; }

int OpenReplayFile(const char* Name) {
    auto Read = std::make_unique<Replay>();
    if (ReadReplayFile(Name, Read.get()) == 0) return 0;
    LastReplayName = Name;
    if (!Kept.Held) KeepGameAside();
    Current = std::move(Read);
    ApplyReplaySetting(*Current);
    SetScoreShowsReplay(1);
    ReplaySpeedLevel = REPLAY_NORMAL_SPEED;
    Paused = 0;
    Steps = 0;
    State = STARTING;
    ShowBanner();
    return 1;
}

void OpenReplayAtStart(const char* Name) { PendingName = Name != nullptr ? Name : ""; }

void OpenPendingReplay() {
    if (PendingName.empty()) return;
    SuspendGameThread();
    OpenReplayFile(PendingName.c_str());
    ResumeGameThread();
    PendingName.clear();
}

static bool EndAndPutBack() {
    if (State == NO_REPLAY) return false;
    SuspendGameThread();
    const bool Resized = PutGameBack();
    ResumeGameThread();
    return Resized;
}

void EndReplayInWindow() { EndAndPutBack(); }

Rect WindowGameField() { return Kept.Held ? Kept.Field : Screen.Load(); }

void ReplayEnded() {
    if (State != FINISHED) return;
    if (EndedHow == OUTCOME_DONE) {
        ShowBanner();   // the last picture stays until Escape
        return;
    }
    const std::string Text = DiffersText;
    const bool Resized = EndAndPutBack();
    // A replay ended by a new size may have played its last cycle on it.
    if (EndedHow == OUTCOME_DIFFERS && !Resized) MessageDisplayRoutine(SEV_WARNING, Text.c_str());
}

bool ReplayKey(std::uint32_t Parm1, std::uint32_t Parm2) {
    if (State == NO_REPLAY) return false;
    if ((Parm1 & KC_KEYUP) != 0) return true;
    const auto Code = static_cast<std::uint16_t>(Parm2 & 0xffff);
    const bool Repeat = (Parm1 & KC_PREVDOWN) != 0;
    if (Code == KEY_CODE_ESCAPE) {
        if (!Repeat) EndReplayInWindow();
        return true;
    }
    if (State == FINISHED) return true;
    if ((Code == 'p' || Code == 'P') && !Repeat) Paused = Paused != 0 ? 0 : 1;
    else if (Code == KEY_CODE_RIGHT && Paused != 0) ++Steps;
    else if ((Code == '+' || Code == '=') && ReplaySpeedLevel < REPLAY_SPEEDS - 1) ++ReplaySpeedLevel;
    else if (Code == '-' && ReplaySpeedLevel > 0) --ReplaySpeedLevel;
    ShowBanner();
    return true;
}

int WatchReplay(void (*Initialize)(), int (*RunCycle)(int TimerOverflow)) {
    unsigned Tick = 0;
    if (State == NO_REPLAY) return 1;
    Watching = 1;
    while (State != NO_REPLAY) {
        if (State == STARTING) {
            ReturnAllObjects();   // a replay that played before this one
            StartPlayback(Current.get());
            Initialize();
            Cycle = 0;
            Tick = 0;
            State = PLAYING;
        }
        for (int N = State == PLAYING ? CyclesThisTick(Tick++) : 0; N > 0; --N) {
            // A new game asked for from outside (a new size, New Game) ends
            // the replay, before the field it changed is used.
            if (ForceNewGame != 0) {
                Finish(OUTCOME_ASKED_TO_END);
                break;
            }
            if (PlaybackWantsForcedEnd()) ForceNewGame = 1;
            const int Ended = RunCycle(0);
            const PlaybackState Now = PlaybackAfterCycle(Ended);
            if (Now != PLAYBACK_PLAYING) {
                Finish(Now == PLAYBACK_DONE ? OUTCOME_DONE : OUTCOME_DIFFERS);
                break;
            }
            Cycle = SaturatingAdd(Cycle, 1);
        }
        CanvasFrameDone(MainPresentationSpace);
        // The safe point, as in GameThread: the main thread puts the game
        // back while the thread stands here.
        ThreadEnterSafePoint();
        EventSemWait(DoNextCycle);
        EventSemReset(DoNextCycle);
        if (ThreadLeaveSafePoint() == 0) return 0;
        TakePauseEnded();
    }
    Watching = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// The menu commands

void SaveReplayCommand(WindowId, int) {
    const std::vector<Replay> Finished = RecentReplays();
    const Replay Game = Finished.empty() ? RunningReplay() : Finished.back();
    if (Game.Cycles == 0) {
        MessageDisplayRoutine(SEV_NOTE, "There is no game to save as a replay yet.");
        return;
    }
    char* Answer = GetFileName("", REPLAY_EXTENSION, LastReplayName.c_str(), 0);
    if (Answer == nullptr) return;
    std::string Name = Answer;
    std::free(Answer);
    const std::size_t Length = std::strlen(REPLAY_EXTENSION);
    if (Name.size() < Length || Name.compare(Name.size() - Length, Length, REPLAY_EXTENSION) != 0)
        Name += REPLAY_EXTENSION;
    if (WriteReplayFile(Name.c_str(), Game) != 0) LastReplayName = Name;
}

void OpenReplayCommand(WindowId, int) {
    char* Answer = GetFileName("", REPLAY_EXTENSION, LastReplayName.c_str(), 1);
    if (Answer == nullptr) return;
    const std::string Name = Answer;
    std::free(Answer);
    OpenReplayFile(Name.c_str());
}
