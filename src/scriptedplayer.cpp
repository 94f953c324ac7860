// The scripted players read the world as a person would see it on the
// screen (positions and velocities, no predictions of the pilot's kind) and
// never draw from the game's random generator, so the random sequence of a
// game depends on the seed and the enemy alone.
#include "scriptedplayer.h"

#include <cmath>

#include "gamethread.h"
#include "objects.h"
#include "tyrvane.h"
#include "utils.h"

const char* const ScriptedStrategyNames[NUM_SCRIPTED_STRATEGIES] = {"idle", "naive rhythm",
                                                                    "orbit then aim"};

void StartScriptedGame(ScriptedPlayer& Player) { Player.InOrbit = 0; }

namespace {

// Pointing within this many degrees of the aim point counts as on target.
constexpr float AIM_TOLERANCE_DEGREES = 4.0f;

bool IsShip(const ObjectStruct* Object) { return Object != nullptr && Object->Kind == SHIP; }

// A newcomer who has learnt that thrust keeps the ship off the sun: thrust
// held 90 of every 100 cycles, fire tapped five cycles on and five off, and
// every ten seconds a turn to the left and, five seconds later, a shorter
// one to the right.
ShipControls Rhythm(int Now) {
    ShipControls Controls = 0;
    if (Now % 10 < 5) Controls |= SHIP_FIRE;
    if (Now % 100 < 90) Controls |= SHIP_THRUST;
    const int Bar = Now % 330;
    if (Bar < 20) Controls |= SHIP_ROTATE_CCW;
    if (Bar >= 165 && Bar < 175) Controls |= SHIP_ROTATE_CW;
    return Controls;
}

// The turn that brings the heading toward (Dx, Dy), and whether it already
// points there within the tolerance.
ShipControls TurnToward(const ObjectStruct& Ship, float Dx, float Dy, bool* OnTarget) {
    const int Index = AngleIndex(Ship.Angle);
    const float C = Cos[Index], S = Sin[Index];
    const float Length = std::sqrt(Dx * Dx + Dy * Dy);
    const float Cross = C * Dy - S * Dx;   // > 0: the point lies to the left
    const float Dot = C * Dx + S * Dy;
    *OnTarget = Length > 0.0f && Dot > Length * std::cos(AIM_TOLERANCE_DEGREES * 3.14159265f / 180.0f);
    if (*OnTarget) return 0;
    return Cross > 0.0f ? SHIP_ROTATE_CCW : SHIP_ROTATE_CW;
}

ShipControls OrbitThenAim(ScriptedPlayer& Player, const ObjectStruct& Ship, const ObjectStruct* Opponent) {
    if (Player.InOrbit == 0 && Sun != nullptr) {
        const float X = Ship.Position.x - Sun->Position.x;
        const float Y = Ship.Position.y - Sun->Position.y;
        // Counter-clockwise around the sun: the heading is the radius turned
        // a quarter turn to the left.
        bool Tangential = false;
        const ShipControls Turn = TurnToward(Ship, -Y, X, &Tangential);
        if (!Tangential) return Turn;
        const float R = std::sqrt(X * X + Y * Y);
        const float Vorbit = std::sqrt(GravityPPCC / (R > 1.0f ? R : 1.0f));
        const float V = std::sqrt(Ship.Velocity.x * Ship.Velocity.x + Ship.Velocity.y * Ship.Velocity.y);
        if (V < Vorbit) return SHIP_THRUST;
        Player.InOrbit = 1;
    }
    if (!IsShip(Opponent)) return 0;
    const float Dx = Opponent->Position.x - Ship.Position.x;
    const float Dy = Opponent->Position.y - Ship.Position.y;
    // Lead the opponent by where it moves in the shell's time of flight.
    const float Flight = MuzzleVelocityPPC > 0.0f ? std::sqrt(Dx * Dx + Dy * Dy) / MuzzleVelocityPPC : 0.0f;
    const float Ax = Dx + (Opponent->Velocity.x - Ship.Velocity.x) * Flight;
    const float Ay = Dy + (Opponent->Velocity.y - Ship.Velocity.y) * Flight;
    bool OnTarget = false;
    const ShipControls Turn = TurnToward(Ship, Ax, Ay, &OnTarget);
    return OnTarget ? SHIP_FIRE : Turn;
}

}  // namespace

ShipControls NextScriptedControls(ScriptedPlayer& Player, const ObjectStruct* Ship,
                                  const ObjectStruct* Opponent) {
    if (!IsShip(Ship)) return 0;
    switch (Player.Strategy) {
    case SCRIPT_RHYTHM:
        return Rhythm(Cycle);
    case SCRIPT_ORBIT_THEN_AIM:
        return OrbitThenAim(Player, *Ship, Opponent);
    case SCRIPT_IDLE:
    case NUM_SCRIPTED_STRATEGIES:
        break;
    }
    return 0;
}

GameOutcome PlayScriptedGame(ScriptedStrategy Strategy, PilotSkill Skill, std::uint32_t Seed,
                             int MaxCycles) {
    const int SavedAutoPlay = EnableAutoPlay, SavedKeepScore = KeepScore;
    const PilotSkill SavedSkill = EnemyPilotSkill;
    const EnemyFlyer SavedFlyer = EnemyFlownBy;
    const int Wins = PlayerWins, Losses = EnemyWins, Drawn = Ties;
    EnableAutoPlay = 0;
    KeepScore = 1;
    EnemyPilotSkill = Skill;
    EnemyFlownBy = ENEMY_AUTOMATIC_PILOT;
    SeedRandom(Seed);

    ScriptedPlayer Player;
    Player.Strategy = Strategy;
    StartScriptedGame(Player);
    InitializeForGame();
    Cycle = 0;
    GameOutcome Outcome = OUTCOME_UNFINISHED;
    for (int Cycles = 0; Cycles < MaxCycles; ++Cycles) {
        // The cycle's input comes from the script, not from the keys.
        CycleInput Input;
        Input.Ship[GREEN_SHIP].Controls = NextScriptedControls(Player, PlayerShip, EnemyShip);
        if (RunOneCycle(0, Input) != 0) {
            Outcome = PlayerWins > Wins ? OUTCOME_WIN : EnemyWins > Losses ? OUTCOME_LOSS : OUTCOME_TIE;
            break;
        }
        Cycle = SaturatingAdd(Cycle, 1);
    }
    if (Outcome == OUTCOME_UNFINISHED) {
        ReturnAllObjects();
        EndGameStarted = 0;
        Sun = PlayerShip = EnemyShip = nullptr;
    }
    EnableAutoPlay = SavedAutoPlay;
    EnemyFlownBy = SavedFlyer;
    KeepScore = SavedKeepScore;
    EnemyPilotSkill = SavedSkill;
    PlayerWins = Wins;
    EnemyWins = Losses;
    Ties = Drawn;
    return Outcome;
}
