// Whole games flown by the automatic pilot: the built-in scenarios run
// headless from the default seed, one cycle after another as fast as they
// go, with no timer. A game that does not end within its bound fails the
// test instead of hanging it.
#include <vector>

#include "enemy.h"
#include "gamethread.h"
#include "options.h"
#include "test_support.h"

namespace {

// Far beyond any game seen from the default seed (the longest of the Demo
// run below is a few thousand cycles); reaching it means the pilots are stuck.
constexpr int MAX_CYCLES_PER_GAME = 60000;

// What one pilot did in one game, read from its record while it was a ship.
struct PilotRecord {
    bool Present = false;
    bool Destroyed = false;
    bool ReachedOrbit = false;
    bool EverFired = false;
    int ShellsAtStart = 0;
    int ShellsLeft = 0;
};

struct GameRecord {
    int Cycles = 0;
    bool Ended = false;
    bool MagazinesEmptied = false;
    bool ShellSeen = false;
    PilotRecord Player, Enemy;
};

void Observe(ObjectStruct* Ship, PilotRecord& Pilot) {
    if (Ship == nullptr || Pilot.Destroyed) return;
    // Once the ship has exploded its record may serve another object: it is
    // not looked at again.
    if (Ship->Kind != SHIP) {
        Pilot.Destroyed = true;
        return;
    }
    Pilot.ReachedOrbit = Pilot.ReachedOrbit || Ship->OrbitAchieved != 0;
    Pilot.EverFired = Pilot.EverFired || Ship->Fire != 0;
    Pilot.ShellsLeft = Ship->Shells;
}

void Start(ObjectStruct* Ship, PilotRecord& Pilot) {
    Pilot = PilotRecord{};
    if (Ship == nullptr) return;
    Pilot.Present = true;
    Pilot.ShellsAtStart = Pilot.ShellsLeft = Ship->Shells;
}

// Plays one game as the game thread does, without waiting for ticks.
GameRecord PlayOneGame() {
    GameRecord Game;
    InitializeForGame();
    Cycle = 0;
    ObjectStruct* Player = PlayerShip;
    ObjectStruct* Enemy = EnemyShip;
    Start(Player, Game.Player);
    Start(Enemy, Game.Enemy);
    while (Game.Cycles < MAX_CYCLES_PER_GAME) {
        const bool EndingBefore = EndGameStarted != 0;
        if (RunOneCycle(0) != 0) {
            Game.Ended = true;
            break;
        }
        Observe(Player, Game.Player);
        Observe(Enemy, Game.Enemy);
        if (!EndingBefore && EndGameStarted != 0 && !Game.Player.Destroyed && !Game.Enemy.Destroyed)
            Game.MagazinesEmptied = Game.Player.ShellsLeft == 0 && Game.Enemy.ShellsLeft == 0;
        for (const ObjectStruct* O = ObjectList; O != nullptr; O = O->Next)
            Game.ShellSeen = Game.ShellSeen || O->Kind == SHELL;
        Cycle = Cycle + 1;
        ++Game.Cycles;
    }
    return Game;
}

int Shots(const PilotRecord& Pilot) { return Pilot.ShellsAtStart - Pilot.ShellsLeft; }

class EnemyOutcomeTest : public GameTest {};

TEST_F(EnemyOutcomeTest, DemoGamesAllEndWithBothPilotsFlying) {
    ASSERT_EQ(SetDefaults(Demo), 1);
    ASSERT_EQ(EnableAutoPlay, 1);
    KeepScore = 1;   // count the outcomes; the pilots do not look at it

    constexpr int GAMES = 20;
    int PlayerOrbits = 0, EnemyOrbits = 0, PlayerShots = 0, EnemyShots = 0;
    int PlayerWon = 0, EnemyWon = 0, Tied = 0;
    for (int G = 0; G < GAMES; ++G) {
        SCOPED_TRACE(G);
        const GameRecord Game = PlayOneGame();
        ASSERT_TRUE(Game.Ended) << "game " << G << " still running after " << Game.Cycles
                                << " cycles";
        EXPECT_TRUE(Game.Player.Destroyed || Game.Enemy.Destroyed || Game.MagazinesEmptied)
            << "game " << G << " ended without a destruction or empty magazines";
        EXPECT_TRUE(Game.Player.Present && Game.Enemy.Present);
        if (Game.Enemy.Destroyed && !Game.Player.Destroyed)
            ++PlayerWon;
        else if (Game.Player.Destroyed && !Game.Enemy.Destroyed)
            ++EnemyWon;
        else
            ++Tied;
        PlayerOrbits += Game.Player.ReachedOrbit;
        EnemyOrbits += Game.Enemy.ReachedOrbit;
        PlayerShots += Shots(Game.Player);
        EnemyShots += Shots(Game.Enemy);
    }
    // The score agrees with what was seen of the ships.
    EXPECT_EQ(PlayerWins, PlayerWon);
    EXPECT_EQ(EnemyWins, EnemyWon);
    EXPECT_EQ(Ties, Tied);
    EXPECT_EQ(PlayerWins + EnemyWins + Ties, GAMES);
    // Each pilot gets into orbit in most games (a ship may be hit on its
    // way up) and both fight once there.
    EXPECT_GT(PlayerOrbits, GAMES / 2);
    EXPECT_GT(EnemyOrbits, GAMES / 2);
    EXPECT_GT(PlayerShots, 0);
    EXPECT_GT(EnemyShots, 0);
}

TEST_F(EnemyOutcomeTest, SitDuckEnemyNeverFires) {
    ASSERT_EQ(SetDefaults(SitDuck), 1);
    ASSERT_EQ(EnableDefense, 0);
    ASSERT_EQ(EnableOffense, 0);
    KeepScore = 1;

    constexpr int GAMES = 5;
    int EnemyOrbits = 0;
    for (int G = 0; G < GAMES; ++G) {
        SCOPED_TRACE(G);
        const GameRecord Game = PlayOneGame();
        ASSERT_TRUE(Game.Ended) << "game " << G << " still running after " << Game.Cycles
                                << " cycles";
        EXPECT_FALSE(Game.Enemy.EverFired);
        EXPECT_EQ(Shots(Game.Enemy), 0);
        // Nobody touches the player's keys, so no shell is ever in play.
        EXPECT_FALSE(Game.ShellSeen);
        EnemyOrbits += Game.Enemy.ReachedOrbit;
    }
    EXPECT_EQ(PlayerWins + EnemyWins + Ties, GAMES);
    EXPECT_GT(EnemyOrbits, 0);
}

}  // namespace
