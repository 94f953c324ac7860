// The game thread: games one after another, one cycle per tick.
#include "gamethread.h"

#include <cstdio>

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
    ForgetPlayerStatus();   // the fill took it
    InitializeSoundsForGame();
    ObjectList = nullptr;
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
    // Replays (replay.h): the level the enemy flies at this cycle, the
    // recorded one while a replay plays.
    const auto Skill = static_cast<PilotSkill>(ReplayPilotSkill(EnemyPilotSkill));
    if (EnemyShip != nullptr) EnemyShipActions(EnemyShip, Player, Skill);
    if (Player != nullptr && EnableAutoPlay != 0) EnemyShipActions(Player, EnemyShip);
    // Replays: both ships' controls are set for the cycle; a recording takes
    // them here, a replay puts its own in their place.
    ReplayControls(Player, EnemyShip);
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
        // Replays: the recorder takes the game's setting and random state.
        ReplayGameStarts(EnemyPilotSkill);
        InitializeForGame();
        if (EnableLogFile != 0 && LogFile != nullptr) std::fprintf(LogFile, "\nNew Game\n");
        int TimerOverflow = 0;
        Cycle = 0;
        while (RunOneCycle(TimerOverflow) == 0) {
            // Drawing, where the threads meet: the window shows only the
            // pictures of finished cycles.
            CanvasFrameDone(MainPresentationSpace);
            // The safe point, where the main thread's suspension takes hold
            // (suspension.h), and the pacing: one cycle per tick of the
            // window timer (windowproc.cpp); a post count above one means
            // the cycle overran a tick and the next time text is red.
            ThreadEnterSafePoint();
            EventSemWait(DoNextCycle);
            TimerOverflow = EventSemReset(DoNextCycle) > 1 ? 1 : 0;
            if (ThreadLeaveSafePoint() == 0) return;
            if (TakePauseEnded()) TimerOverflow = 0;
            Cycle = SaturatingAdd(Cycle, 1);
            // Replays (replayplay.h): while one plays in the window the
            // ticks are its own; this game goes on from here afterwards.
            if (WatchReplay(InitializeForGame, RunOneCycle) == 0) return;
        }
        ReplayGameEnds(LastEndForced);
    }
}
