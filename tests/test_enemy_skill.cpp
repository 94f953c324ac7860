// The pilot skill levels: the plain level keeps the game's random sequence,
// a held-back level acts late, and over whole headless games against the
// scripted players a stronger level never lets the player win more.
#include <array>
#include <climits>
#include <string>

#include "enemy.h"
#include "gamethread.h"
#include "objects.h"
#include "options.h"
#include "scriptedplayer.h"
#include "test_support.h"
#include "tyrvane.h"
#include "utils.h"

namespace {

class PilotSkillTest : public GameTest {
protected:
    void TearDown() override {
        EnemyPilotSkill = SKILL_PILOT;
        GameTest::TearDown();
    }
};

// A duel in the fighting phase on the Tyrvane parameters: both ships in
// orbit on the sun, the enemy to the left, and a field of asteroids that
// come and go, so the pilot shoots, steers and defends.
void StartDuel(std::uint32_t Seed) {
    SeedRandom(Seed);
    InitializeForGame();
    Cycle = 0;
    PlayerShip->OrbitAchieved = 1;
    EnemyShip->OrbitAchieved = 1;
}

int AnyControl(const ObjectStruct& Ship) {
    return Ship.Fire + Ship.RotateCCW + Ship.RotateCW + Ship.Shield + Ship.Thrust;
}

TEST_F(PilotSkillTest, OnlyTheLevelsThatAimRoughlyDrawRandomNumbers) {
    // Pilot is what the enemy flies unless the player chooses, and a value
    // out of range reads as Pilot.
    EXPECT_EQ(static_cast<PilotSkill>(EnemyPilotSkill), SKILL_PILOT);
    EXPECT_STREQ(SkillRow(NUM_PILOT_SKILLS).Name, "Pilot");
    EXPECT_STREQ(SkillRow(static_cast<PilotSkill>(-1)).Name, "Pilot");

    constexpr std::uint32_t SEED = 77;
    StartDuel(SEED);
    const int Next = Random();   // what the game draws next when the pilots draw nothing
    ReturnAllObjects();
    for (const PilotSkill Skill : {SKILL_TRAINEE, SKILL_CADET, SKILL_PILOT, SKILL_ACE}) {
        SCOPED_TRACE(SkillRow(Skill).Name);
        StartDuel(SEED);
        // Only the pilots, no motion: nothing else draws random numbers.
        for (int C = 0; C < 100; ++C) {
            Cycle = C;
            EnemyShipActions(EnemyShip, PlayerShip, Skill);
        }
        if (SkillRow(Skill).AimSpreadDegrees > 0)
            EXPECT_NE(Random(), Next);
        else
            EXPECT_EQ(Random(), Next);
        ReturnAllObjects();
    }
}

TEST_F(PilotSkillTest, AHeldBackLevelHoldsStillForItsDelayThenActs) {
    const PilotSkillRow& Trainee = PilotSkillTable[SKILL_TRAINEE];
    ASSERT_GT(Trainee.ReactionDelayC, 0);
    StartDuel(5);
    // The enemy points straight at the player, who is in range and drifts
    // slowly across the line of fire (a shell that moves exactly along with
    // its target on an axis is never predicted to hit). Nothing moves in
    // this test, so the plain pilot fires at once and decides the same in
    // every cycle.
    EnemyShip->Position = {300.0f, 300.0f};
    EnemyShip->Velocity = {0.0f, 0.0f};
    EnemyShip->Angle = 0;
    PlayerShip->Position = {380.0f, 300.0f};
    PlayerShip->Velocity = {0.0f, 0.05f};
    Sun->Position = {700.0f, 550.0f};
    EnemyShipActions(EnemyShip, PlayerShip, SKILL_PILOT);
    ASSERT_EQ(EnemyShip->Fire, 1) << "the plain pilot fires at a target straight ahead";

    // The Trainee's first fighting cycle is cycle 0: until its delay has
    // passed it has decided nothing it could act on; then it fires or (its
    // aim misjudged) turns, every cycle alike.
    for (int C = 0; C < Trainee.ReactionDelayC + 5; ++C) {
        Cycle = C;
        EnemyShipActions(EnemyShip, PlayerShip, SKILL_TRAINEE);
        if (C < Trainee.ReactionDelayC)
            EXPECT_EQ(AnyControl(*EnemyShip), 0) << "cycle " << C;
        else
            EXPECT_EQ(AnyControl(*EnemyShip), 1) << "cycle " << C;
    }
    ReturnAllObjects();
}

TEST_F(PilotSkillTest, OnlyAceRaisesItsShieldAgainstWhatItCannotShootDown) {
    // An asteroid two cycles from the caution square, behind the ship's
    // back: no shot can reach it.
    const struct {
        PilotSkill Skill;
        int ShieldCapacity;
        int Shield;
    } Cases[] = {
        {SKILL_TRAINEE, 10, 0}, {SKILL_CADET, 10, 0}, {SKILL_PILOT, 10, 0},
        {SKILL_ACE, 10, 1},     {SKILL_ACE, 0, 0},   // nothing left to raise
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(SkillRow(Case.Skill).Name) + ", capacity " + std::to_string(Case.ShieldCapacity));
        StartDuel(9);
        Sun->Position = {700.0f, 550.0f};
        PlayerShip->Position = {100.0f, 500.0f};
        EnemyShip->Position = {300.0f, 300.0f};
        EnemyShip->Velocity = {0.0f, 0.0f};
        EnemyShip->Angle = 180;
        EnemyShip->ShieldCapacity = Case.ShieldCapacity;
        ObjectStruct* Asteroid = NewObject(&AsteroidSmallPrototype);
        Asteroid->Position = {330.0f, 300.0f};
        Asteroid->Velocity = {-5.0f, 0.01f};
        Asteroid->Next = ObjectList;
        ObjectList = Asteroid;
        // The delay of a held-back level has passed.
        for (int C = 0; C <= MAX_REACTION_DELAY_C; ++C) {
            Cycle = C;
            EnemyShipActions(EnemyShip, PlayerShip, Case.Skill);
        }
        EXPECT_EQ(Asteroid->TimeToImpact, 2);
        EXPECT_EQ(EnemyShip->Shield, Case.Shield);
        EXPECT_EQ(EnemyShip->Fire, 0);
        ReturnAllObjects();
    }
}

// Whole games against the scripted players from a fixed set of seeds (the
// skill table tool plays many more). For every strategy, each level lets the
// player win at most as often as the level below it; and the levels are not
// all alike: the player wins more in all against Trainee than against Ace.
TEST_F(PilotSkillTest, AStrongerLevelNeverLetsAScriptedPlayerWinMore) {
    ASSERT_EQ(SetDefaults(Tyrvane), 1);
    constexpr int GAMES = 60;
    constexpr int MAX_CYCLES = 180 * CYCLES_PER_SECOND;
    std::array<std::array<int, NUM_SCRIPTED_STRATEGIES>, NUM_PILOT_SKILLS> Wins{};
    for (int Skill = 0; Skill < NUM_PILOT_SKILLS; ++Skill)
        for (int Strategy = 0; Strategy < NUM_SCRIPTED_STRATEGIES; ++Strategy)
            for (int Seed = 1; Seed <= GAMES; ++Seed) {
                const GameOutcome Outcome =
                    PlayScriptedGame(static_cast<ScriptedStrategy>(Strategy), static_cast<PilotSkill>(Skill),
                                     static_cast<std::uint32_t>(Seed), MAX_CYCLES);
                EXPECT_NE(Outcome, OUTCOME_UNFINISHED) << SkillRow(static_cast<PilotSkill>(Skill)).Name << ", "
                                                       << ScriptedStrategyNames[Strategy] << ", seed " << Seed;
                if (Outcome == OUTCOME_WIN) ++Wins[Skill][Strategy];
            }
    for (int Strategy = 0; Strategy < NUM_SCRIPTED_STRATEGIES; ++Strategy)
        for (int Skill = 1; Skill < NUM_PILOT_SKILLS; ++Skill)
            EXPECT_LE(Wins[Skill][Strategy], Wins[Skill - 1][Strategy])
                << ScriptedStrategyNames[Strategy] << " wins more against " << PilotSkillTable[Skill].Name
                << " than against " << PilotSkillTable[Skill - 1].Name;
    int AgainstTrainee = 0, AgainstAce = 0;
    for (int Strategy = 0; Strategy < NUM_SCRIPTED_STRATEGIES; ++Strategy) {
        AgainstTrainee += Wins[SKILL_TRAINEE][Strategy];
        AgainstAce += Wins[SKILL_ACE][Strategy];
    }
    EXPECT_GT(AgainstTrainee, AgainstAce);
    // The games leave the settings as they found them.
    EXPECT_EQ(static_cast<PilotSkill>(EnemyPilotSkill), SKILL_PILOT);
    EXPECT_EQ(PlayerWins + EnemyWins + Ties, 0);
}

}  // namespace
