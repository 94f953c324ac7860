// The game thread: games one after another, one cycle per tick.
#include "gamethread.h"

#include <cstdio>
#include <string>
#include <vector>

#include "controls.h"
#include "displays.h"
#include "enemy.h"
#include "objects.h"
#include "platform/canvas.h"
#include "platform/kernel.h"
#include "replay.h"
#include "replayplay.h"
#include "sound.h"
#include "suspension.h"
#include "utils.h"
#include "world.h"

// How each ship of the game has fared, noted in the cycle it was destroyed
// (before its record can go back to the pool and be reused), for the line
// that says how the round ended. Game thread.
static ShipFate PlayerFate, EnemyFate;

static void NoteFate(ShipFate& Fate, const ObjectStruct* Ship) {
    if (Fate.Destroyed || Ship == nullptr || Ship->Kind == SHIP) return;
    Fate.Destroyed = true;
    Fate.Cause = Ship->Cause;
}

// Set before the game thread starts, then the game thread's alone.
static Relaxed<int> FirstStartWaits{0};

void SetFirstStartWaits(int Waits) { FirstStartWaits = Waits; }

static ObjectStruct* PlaceShip(const ObjectStruct* Prototype, int Side, int Cx, int Cy, int FuelC,
                               int Shells, int ShieldCapacity) {
    ObjectStruct* Ship = NewObject(Prototype);
    Ship->Next = ObjectList;
    ObjectList = Ship;
    const int Rx = Random(), Ry = Random(), Ra = Random();
    Ship->Position = Vector{static_cast<float>(Cx + Side * (Rx % 100 + 200)),
                            static_cast<float>(Cy + Ry % 200 - 100)};
    Ship->Velocity = Vector{0.0f, 0.0f};
    Ship->Angle = Ra % NUM_ANGLES;
    Ship->Fuel = FuelC;
    Ship->Shells = Shells;
    Ship->ShieldCapacity = ShieldCapacity;
    Ship->OrbitAchieved = 0;
    return Ship;
}

void InitializeForGame() {
    CanvasFillRect(MainPresentationSpace, Screen.Load(), CLR_BLACK);
    ForgetPlayerStatus();   // the fill took it, and these texts
    ForgetRoundOutcome();
    ForgetStartCard();
    InitializeSoundsForGame();
    EmptyObjectList();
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
    ResetPilotMemory();
    PlayerFate = ShipFate{PlayerShip != nullptr, false, CAUSE_NONE};
    EnemyFate = ShipFate{EnemyShip != nullptr, false, CAUSE_NONE};
}

// Whether the game that CheckForEndOfGame ended last was asked to end (for
// the recorder). Game thread.
static int LastEndForced = 0;

static bool Destroyed(const ObjectStruct* Ship) { return Ship != nullptr && Ship->Kind != SHIP; }

int CheckForEndOfGame() {
    ObjectStruct* Player = PlayerShip;
    const bool PlayerDestroyed = Destroyed(Player);
    const bool EnemyDestroyed = Destroyed(EnemyShip);
    // Where the threads meet over a new game: the paint handler and the
    // commands set ForceNewGame (after Screen, for a new size). This is the
    // one read of the request in a cycle: one made after it waits for the
    // next cycle (and ends the next game), so none is lost, and a game that
    // ended by the rules is scored whenever a request comes.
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
        LastEndForced = Forced ? 1 : 0;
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

void RedrawField() {
    ForgetPlayerStatus();   // the fill took it
    for (const ObjectStruct* Object = ObjectList; Object != nullptr; Object = Object->Next) {
        DrawObject(Object, 0);
        if (Object->Kind == SHIP && Object->ShieldLastCycle != 0) DrawShield(Object, 0);
    }
    if (DisplayTime != 0) ShowNumber("Time = ", Cycle / CYCLES_PER_SECOND, TimeDisplayX, TimeDisplayY, CLR_WHITE);
    if (KeepScore != 0) ShowScore(CLR_WHITE);
    ShowPlayerStatus();
}

// The pilot's decision for a ship, as that ship's input: it sets the ship's
// controls as it flies, which the cycle then copies in again unchanged.
static ShipInput PilotInput(ObjectStruct* Ship, ObjectStruct* Opponent, PilotSkill Skill) {
    EnemyShipActions(Ship, Opponent, Skill);
    return ShipInput{ShipControlsOf(*Ship)};
}

static CycleInputSource InputSource = HeldCycleInput;

void SetCycleInputSource(CycleInputSource Source) { InputSource = Source != nullptr ? Source : HeldCycleInput; }

static CycleGate Gate = nullptr;
static CyclePlayedHook PlayedHook = nullptr;

void SetCycleGate(CycleGate NewGate, CyclePlayedHook Played) {
    Gate = NewGate;
    PlayedHook = Played;
}

int RunOneCycle(int TimerOverflow) { return RunOneCycle(TimerOverflow, InputSource()); }

int RunOneCycle(int TimerOverflow, const CycleInput& People) {
    if (DisplayTime != 0)
        ShowNumber("Time = ", (Cycle - 1) / CYCLES_PER_SECOND, TimeDisplayX, TimeDisplayY, CLR_BLACK);
    if (CheckForEndOfGame() != 0) return 1;
    if (DisplayTime != 0)
        ShowNumber("Time = ", Cycle / CYCLES_PER_SECOND, TimeDisplayX, TimeDisplayY,
                   TimerOverflow != 0 ? CLR_RED : CLR_WHITE);
    // A game that goes on was not forced to end in this cycle.
    if (KeepScore != 0) ShowScore(CLR_WHITE);
    ShowPlayerStatus();
    // During the end-of-game delay the outcome as it stands: a ship
    // destroyed in the delay changes it, as it changes the score.
    if (EndGameStarted != 0) ShowRoundOutcome(RoundOutcomeText(PlayerFate, EnemyFate).c_str());
    // The cycle's input: the people's, and the pilot's for each ship no
    // person flies now. Who flies the red ship is read once, so in one
    // cycle either the second player's controls reach it or the pilot's,
    // never both. The pilot looks at no ship's controls, only at where
    // things are and go, so deciding before anything is copied leaves its
    // choices as they were.
    ObjectStruct* Player = PlayerShip;
    CycleInput Input = People;
    // Replays (replay.h): who flies the red ship and at what level, the
    // recorded ones while a replay plays.
    const bool SecondPlayerFlies = ReplayTwoPlayers(SecondPlayerFliesRedShip() ? 1 : 0) != 0;
    const auto Skill = static_cast<PilotSkill>(ReplayPilotSkill(EnemyPilotSkill));
    if (EnemyShip != nullptr && !SecondPlayerFlies) Input.Ship[RED_SHIP] = PilotInput(EnemyShip, Player, Skill);
    if (Player != nullptr && EnableAutoPlay != 0) Input.Ship[GREEN_SHIP] = PilotInput(Player, EnemyShip, SKILL_PILOT);
    ApplyShipInput(Player, Input.Ship[GREEN_SHIP]);
    ApplyShipInput(EnemyShip, Input.Ship[RED_SHIP]);
    // Replays: both ships' controls are set for the cycle; a recording takes
    // them here, a replay puts its own in their place.
    ReplayControls(Player, EnemyShip);
    MoveAndDisplayObjects();
    if (Player != nullptr) FireShells(Player);
    if (EnemyShip != nullptr) FireShells(EnemyShip);
    CheckForCollisions();
    NoteFate(PlayerFate, PlayerShip);
    NoteFate(EnemyFate, EnemyShip);
    FinishExplosions();
    if (EnableAsteroids != 0) GenerateAsteroids();
    SoundCheck();
    return 0;
}

// The safe point, where the main thread's suspension takes hold
// (suspension.h), and the pacing: one cycle per tick of the window timer
// (windowproc.cpp); a post count above one means the cycle overran a tick
// and the next time text is red. False when the thread is to end.
static bool WaitForTick(int* TimerOverflow) {
    ThreadEnterSafePoint();
    EventSemWait(DoNextCycle);
    *TimerOverflow = EventSemReset(DoNextCycle) > 1 ? 1 : 0;
    if (ThreadLeaveSafePoint() == 0) return false;
    if (TakePauseEnded()) *TimerOverflow = 0;
    return true;
}

// A key's name as the card shows it: a letter in capitals, as on the key.
static std::string KeyLabel(int Code) {
    std::string Name = KeyCodeName(Code);
    if (Name.empty()) {
        char Text[16];
        std::snprintf(Text, sizeof Text, "%#x", static_cast<unsigned>(Code));
        Name = Text;
    }
    if (Name.size() == 1 && Name[0] >= 'a' && Name[0] <= 'z') Name[0] = static_cast<char>(Name[0] - 'a' + 'A');
    return Name;
}

std::vector<std::string> StartCardLines() {
    return {
        KeyLabel(KeyCodeFire) + ": fire",
        KeyLabel(KeyCodeRotateCCW) + ", " + KeyLabel(KeyCodeRotateCW) + ": turn",
        KeyLabel(KeyCodeThrust) + ": thrust",
        KeyLabel(KeyCodeShield) + ": shield",
        "P: pause    F1: help",
        "Press any game key to start",
    };
}

enum class StartWait { STARTED, FORCED, THREAD_ENDS };

// The first game a player steers waits, its card over the empty field, for
// a press of one of the five controls (key or controller). A request for a
// new game (a new size, a command) is left to the cycle to take: the game
// ends unscored, and the next one waits in its turn.
// A replay opened meanwhile (named on the command line, or File ▸ Open
// replay…) plays at once, and the card waits again after it.
static StartWait WaitForFirstPress() {
    unsigned Presses = ControlPressCount();
    const std::vector<std::string> Lines = StartCardLines();
    for (;;) {
        if (ControlPressCount() != Presses) {
            EraseStartCard();
            return StartWait::STARTED;
        }
        if (ForceNewGame != 0) return StartWait::FORCED;
        if (ReplayInWindow() != 0) {
            EraseStartCard();
            if (WatchReplay(InitializeForGame, RunOneCycle) == 0) return StartWait::THREAD_ENDS;
            // The game put back has played no cycle yet (the replay gives
            // back the cycle after the one it interrupted).
            Cycle = 0;
            Presses = ControlPressCount();
            continue;
        }
        // Drawn every tick over itself: a paint may have cleared the field.
        ShowStartCard(Lines);
        CanvasFrameDone(MainPresentationSpace);
        int TimerOverflow = 0;
        if (!WaitForTick(&TimerOverflow)) return StartWait::THREAD_ENDS;
    }
}

void GameThread(std::uint32_t) {
    for (;;) {
        // Replays: the recorder takes the game's setting and random state.
        ReplayGameStarts(EnemyPilotSkill);
        InitializeForGame();
        if (EnableLogFile != 0 && LogFile != nullptr) std::fprintf(LogFile, "\nNew Game\n");
        int TimerOverflow = 0;
        Cycle = 0;
        if (FirstStartWaits != 0) {
            // Nobody steers in auto play, or without a ship: such a game
            // starts at once, and so does every later one.
            const bool PlayerSteers = PlayerShip != nullptr && EnableAutoPlay == 0;
            const StartWait Wait = PlayerSteers ? WaitForFirstPress() : StartWait::STARTED;
            if (Wait == StartWait::THREAD_ENDS) return;
            if (Wait == StartWait::STARTED) FirstStartWaits = 0;
        }
        for (;;) {
            if (Gate != nullptr && !Gate()) {
                // No cycle in this tick: the game stands as it is.
                CanvasFrameDone(MainPresentationSpace);
                if (!WaitForTick(&TimerOverflow)) return;
                continue;
            }
            const int Ended = RunOneCycle(TimerOverflow);
            if (PlayedHook != nullptr) PlayedHook();
            if (Ended != 0) break;
            // Drawing, where the threads meet: the window shows only the
            // pictures of finished cycles.
            CanvasFrameDone(MainPresentationSpace);
            if (!WaitForTick(&TimerOverflow)) return;
            Cycle = SaturatingAdd(Cycle, 1);
            // Replays (replayplay.h): while one plays in the window the
            // ticks are its own; this game goes on from here afterwards.
            if (WatchReplay(InitializeForGame, RunOneCycle) == 0) return;
        }
        ReplayGameEnds(LastEndForced);
    }
}
