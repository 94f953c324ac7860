// Whole games recorded and played back headless.
#include "replaycheck.h"

#include "gamethread.h"
#include "objects.h"
#include "utils.h"

namespace {

struct SavedScore {
    int Player = PlayerWins, Enemy = EnemyWins, Tied = Ties;
    ~SavedScore() {
        PlayerWins = Player;
        EnemyWins = Enemy;
        Ties = Tied;
    }
};

// What a game that did not end leaves: its records back in the pool.
void ClearUnfinishedGame() {
    ReturnAllObjects();
    EndGameStarted = 0;
    Sun = PlayerShip = EnemyShip = nullptr;
}

}  // namespace

Replay RecordScriptedGame(ScriptedStrategy Strategy, PilotSkill Skill, std::uint32_t Seed, int MaxCycles) {
    const SavedScore Score;
    const PilotSkill SavedSkill = EnemyPilotSkill;
    EnemyPilotSkill = Skill;
    SeedRandom(Seed);
    ScriptedPlayer Player;
    Player.Strategy = Strategy;
    StartScriptedGame(Player);
    ReplayGameStarts(Skill);
    InitializeForGame();
    Cycle = 0;
    Replay Recorded;
    bool Ended = false;
    for (int Cycles = 0; Cycles < MaxCycles; ++Cycles) {
        SetPlayerControls(NextScriptedControls(Player, PlayerShip, EnemyShip));
        if (RunOneCycle(0) != 0) {
            Ended = true;
            break;
        }
        if (Cycles + 1 < MaxCycles) Cycle = SaturatingAdd(Cycle, 1);
    }
    if (Ended) {
        ReplayGameEnds(0);
        Recorded = RecentReplays().back();
    } else {
        Recorded = TakeRunningReplay();
        ClearUnfinishedGame();
    }
    SetPlayerControls(0);
    EnemyPilotSkill = SavedSkill;
    return Recorded;
}

HeadlessPlayback PlayReplayHeadless(const Replay& R, void (*AfterCycle)(void* Context), void* Context) {
    const SavedScore Score;
    HeadlessPlayback Result;
    ApplyReplaySetting(R);
    SetPlayerControls(0);
    StartPlayback(&R);
    InitializeForGame();
    Cycle = 0;
    int Ended = 0;
    for (;;) {
        if (PlaybackWantsForcedEnd()) ForceNewGame = 1;
        Ended = RunOneCycle(0);
        ++Result.CyclesRun;
        if (AfterCycle != nullptr) AfterCycle(Context);
        Result.State = PlaybackAfterCycle(Ended);
        if (Result.State != PLAYBACK_PLAYING || Ended != 0) break;
        Cycle = SaturatingAdd(Cycle, 1);
    }
    Result.DiffersAt = PlaybackDiffersAt();
    StopPlayback();
    if (Ended == 0) ClearUnfinishedGame();
    return Result;
}
