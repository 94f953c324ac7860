// The built-in scenarios, the per-cycle values and the explosion frames.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "globals.h"
#include "options.h"
#include "test_support.h"

namespace {

// Exercises the global settings through the functions that load, derive, save and draw from them.
// SetDefaults and SetDefaultOptions load a scenario's values together with the per-cycle values
// derived from them; a test that changes a setting afterwards calls RecomputeInternalParameters
// before it reads the derived ones. ExplosionLifeC in turn decides how many frames
// BuildExplosionImage writes. The rows of ScenarioParameters are also walked as a table, against
// the lines of the written file and against the limits RangeOf returns.
class OptionsTest : public GameTest {};

void ExpectClose(float Actual, double Expected, const char* Name) {
    // The tolerance is one millionth of the expected value plus a fixed millionth. Near 1090.909
    // that is about 0.0011; near 0.018182 the fixed part dominates, so small values are not held
    // to more digits than the literals have.
    EXPECT_NEAR(Actual, Expected, std::fabs(Expected) * 1e-6 + 1e-6) << Name;
}

TEST_F(OptionsTest, SetDefaultsGivesEachScenarioItsSwitchesAndFile) {
    const struct {
        Game G;
        const char* File;
        int DisplayTime, EnableAsteroids, EnableAutoPlay, EnableDefense, EnableEnemy, EnableOffense,
            EnablePlayer, KeepScore;
    } Cases[] = {
        {Defender, "defender.cfg", 0, 1, 0, 1, 1, 0, 1, 0},
        {Demo, "demo.cfg", 0, 1, 1, 1, 1, 1, 1, 0},
        {Jockey, "jockey.cfg", 1, 0, 0, 0, 0, 0, 1, 0},
        {Rocks, "rocks.cfg", 1, 1, 0, 0, 0, 0, 1, 0},
        {SitDuck, "sitduck.cfg", 0, 1, 0, 0, 1, 0, 1, 0},
        {Tyrvane, "tyrvane.cfg", 0, 1, 0, 1, 1, 1, 1, 1},
    };
    for (const auto& Case : Cases) {
        // Start from values no scenario has, so every one must be set.
        DisplayTime = EnableAsteroids = EnableAutoPlay = EnableDefense = EnableEnemy = EnableOffense =
            EnablePlayer = KeepScore = 7;
        ShieldSize = KeyCodeShield = -1;
        SoundLevel = 3;
        Speed = 5.0f;
        EnableLogFile = 1;
        // Maximize and CfgChanged start at 1 and must still be 1 afterwards, unlike the settings
        // above, which must be replaced.
        Maximize = 1;
        CfgChanged = 1;
        // Would derive a life of 36 cycles, so the 26 expected below shows that the derived values
        // were computed again after the default was loaded.
        ExplosionLifeS = 12.0f;
        EXPECT_EQ(SetDefaults(Case.G), 1);
        EXPECT_STREQ(CfgFileName, Case.File);
        EXPECT_EQ(DisplayTime, Case.DisplayTime) << Case.File;
        EXPECT_EQ(EnableAsteroids, Case.EnableAsteroids) << Case.File;
        EXPECT_EQ(EnableAutoPlay, Case.EnableAutoPlay) << Case.File;
        EXPECT_EQ(EnableDefense, Case.EnableDefense) << Case.File;
        EXPECT_EQ(EnableEnemy, Case.EnableEnemy) << Case.File;
        EXPECT_EQ(EnableOffense, Case.EnableOffense) << Case.File;
        EXPECT_EQ(EnablePlayer, Case.EnablePlayer) << Case.File;
        EXPECT_EQ(KeepScore, Case.KeepScore) << Case.File;
        EXPECT_EQ(ShieldSize, 20);
        EXPECT_EQ(KeyCodeShield, 0x20);
        EXPECT_EQ(SoundLevel, 50u);
        EXPECT_EQ(Speed, 1.0f);
        EXPECT_EQ(EnableLogFile, 0);
        EXPECT_EQ(Maximize, 1) << "the window state is not a scenario value";
        EXPECT_EQ(CfgChanged, 1) << "defaults do not claim the file is saved";
        EXPECT_EQ(ExplosionLifeC, 26) << "per-cycle values follow the defaults";
        EXPECT_NE(ExplosionImage[13].Outline[8].x, 0) << "the explosion image is rebuilt";
    }
}

// What the option dialogs will be checked against: every parameter once, in
// the order of the file's lines, each row bound to its own variable.
TEST_F(OptionsTest, ScenarioParametersAreTheFileLinesInOrder) {
    ASSERT_EQ(WriteCfgFile(), 1);
    std::ifstream File(CfgFileName);
    std::vector<std::string> FileKeys;
    // The key is the text before the first '='. A line without one is kept whole and would then
    // fail the comparison with the table's keys.
    for (std::string Line; std::getline(File, Line);) FileKeys.push_back(Line.substr(0, Line.find('=')));
    std::vector<std::string> Keys;
    // Sets drop duplicates, so two rows sharing a variable or a name would leave fewer entries
    // than there are keys.
    std::set<const void*> Variables;
    std::set<std::string> Names;
    for (const CfgRow& Row : ScenarioParameters()) {
        Keys.push_back(Row.Key);
        Variables.insert(Row.Variable);
        Names.insert(Row.Name);
    }
    EXPECT_EQ(Keys, FileKeys);
    EXPECT_EQ(Keys.size(), 44u);
    EXPECT_EQ(Variables.size(), Keys.size());
    EXPECT_EQ(Names.size(), Keys.size());
    const CfgRow& Last = ScenarioParameters().back();
    EXPECT_STREQ(Last.Name, "WrapScreen");
    EXPECT_EQ(Last.Variable, &WrapScreen);
    // Index 42 of 44 is the row just before WrapScreen; a parameter added or moved near the end
    // shifts it.
    const CfgRow& Level = ScenarioParameters()[42];
    EXPECT_EQ(Level.Kind, CFG_SOUND_LEVEL);
    EXPECT_EQ(Level.Variable, &SoundLevel);
}

TEST_F(OptionsTest, ANonScenarioIsRefusedWithoutChanges) {
    // Differs from the default of 20, so a refused call that still loaded the defaults would show.
    // The two calls try a value past the scenarios and one below them.
    ShieldSize = 33;
    EXPECT_EQ(SetDefaults(NUM_GAMES), 0);
    EXPECT_EQ(SetDefaults(static_cast<Game>(-1)), 0);
    EXPECT_EQ(ShieldSize, 33);
    EXPECT_STREQ(CfgFileName, "tyrvane.cfg");
}

TEST_F(OptionsTest, DerivedValuesAtSpeedOneAndTwo) {
    ASSERT_EQ(SetDefaultOptions(), 1);
    ExpectClose(AsteroidBreakupVelocityPPC, 1.818182, "AsteroidBreakupVelocityPPC");
    ExpectClose(AsteroidInitialVelocityPPC, 3.636364, "AsteroidInitialVelocityPPC");
    ExpectClose(GravityPPCC, 1090.909, "GravityPPCC");
    ExpectClose(MuzzleVelocityPPC, 5.454545, "MuzzleVelocityPPC");
    ExpectClose(ThrustAccelerationPPCC, 0.018182, "ThrustAccelerationPPCC");
    const struct {
        const char* Name;
        // Pointers to the globals, so the same table reads the new values after the second
        // computation.
        const int* Value;
        // Durations shrink as Speed grows, and the fraction is dropped: 99 cycles at speed 1
        // become 49.5 and so 49 at speed 2. RotationVelocityDPC grows instead, and goes from 3 to
        // 7 rather than 6 because the speed is applied before the fraction is dropped.
        int AtSpeed1;
        int AtSpeed2;
    } Durations[] = {
        {"AsteroidGenerationDelayC", &AsteroidGenerationDelayC, 82, 41},
        {"AsteroidGenerationStartC", &AsteroidGenerationStartC, 26, 13},
        {"DefenseTimeThresholdC", &DefenseTimeThresholdC, 99, 49},
        {"EndGameTimerAmountC", &EndGameTimerAmountC, 66, 33},
        {"EnemyFuelC", &EnemyFuelC, 33000, 16500},
        {"ExplosionLifeC", &ExplosionLifeC, 26, 13},
        {"OffenseTimeThresholdC", &OffenseTimeThresholdC, 26, 13},
        {"PlayerFuelC", &PlayerFuelC, 33000, 16500},
        {"ReloadTimeC", &ReloadTimeC, 9, 4},
        {"RotationVelocityDPC", &RotationVelocityDPC, 3, 7},
        {"ShellLifeC", &ShellLifeC, 132, 66},
    };
    for (const auto& D : Durations) EXPECT_EQ(*D.Value, D.AtSpeed1) << D.Name;

    Speed = 2.0f;
    // The derived values follow Speed only through this call. Velocities and accelerations double
    // with it, as 5.454545 to 10.90909.
    RecomputeInternalParameters();
    for (const auto& D : Durations) EXPECT_EQ(*D.Value, D.AtSpeed2) << D.Name;
    ExpectClose(MuzzleVelocityPPC, 10.90909, "MuzzleVelocityPPC");
    ExpectClose(GravityPPCC, 2181.818, "GravityPPCC");
    ExpectClose(ThrustAccelerationPPCC, 0.036364, "ThrustAccelerationPPCC");
}

TEST_F(OptionsTest, EdgesOfTheConversionRules) {
    RotationVelocityDPS = 32.0f;      // below 33 degrees per second: no turning
    ExplosionLifeS = 12.0f;           // 396 cycles, kept below 360
    ReloadTimeS = -0.3f;              // negative values follow the same rules
    MuzzleVelocityPPS = -66.0f;
    RecomputeInternalParameters();
    // At speed 1 a second has 33 cycles, so 32 / 33 is 0.97 degrees per cycle, which is cut to 0.
    EXPECT_EQ(RotationVelocityDPC, 0);
    // 12 seconds times 33 is 396 cycles, and the remainder after 360 is 36.
    EXPECT_EQ(ExplosionLifeC, 36);
    // -0.3 times 33 is -9.9, cut toward zero to -9; rounding down would give -10.
    EXPECT_EQ(ReloadTimeC, -9);
    EXPECT_FLOAT_EQ(MuzzleVelocityPPC, -2.0f);

    ExplosionLifeS = -12.0f;          // the remainder keeps the sign of the dividend
    RecomputeInternalParameters();
    EXPECT_EQ(ExplosionLifeC, -36);
}

TEST_F(OptionsTest, ANonPositiveSpeedDerivesAsSpeedOne) {
    const float Speeds[] = {0.0f, -0.0f, -2.0f, -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (float S : Speeds) {
        // Reloaded on each pass, so that Speed is the only setting that differs from the defaults.
        SetDefaultOptions();
        Speed = S;
        RecomputeInternalParameters();
        EXPECT_EQ(ShellLifeC, 132) << S;
        EXPECT_EQ(ReloadTimeC, 9) << S;
        EXPECT_EQ(RotationVelocityDPC, 3) << S;
        ExpectClose(MuzzleVelocityPPC, 5.454545, "MuzzleVelocityPPC");
        // NaN is unequal even to itself, so it needs its own test. Negative zero compares equal to
        // zero, so its sign is not checked here.
        EXPECT_TRUE(std::isnan(S) ? std::isnan(Speed) : Speed == S) << "Speed keeps what the user gave it";
    }
}

TEST_F(OptionsTest, HugeValuesSaturate) {
    ShellLifeS = 1e30f;
    PlayerFuelS = -1e30f;
    ExplosionLifeS = 1e30f;
    RotationVelocityDPS = 3e38f;
    RecomputeInternalParameters();
    EXPECT_EQ(ShellLifeC, INT_MAX);
    EXPECT_EQ(PlayerFuelC, INT_MIN);
    // The clamp comes before the remainder: INT_MAX % 360 is 127, which keeps even a huge life
    // below 360.
    EXPECT_EQ(ExplosionLifeC, INT_MAX % 360);
    EXPECT_EQ(RotationVelocityDPC, INT_MAX);

    // Removes the extreme durations set above, so the overflow that follows comes from the tiny
    // Speed alone.
    SetDefaultOptions();
    Speed = 1e-30f;                   // every duration overflows
    RecomputeInternalParameters();
    EXPECT_EQ(ReloadTimeC, INT_MAX);
    EXPECT_EQ(EnemyFuelC, INT_MAX);

    SetDefaultOptions();
    Speed = 3e38f;                    // velocities beyond the float range
    GravityPPSS = 3e38f;
    RecomputeInternalParameters();
    // Float results are not clamped as the integers are: a product beyond the float range stays
    // infinite.
    EXPECT_EQ(GravityPPCC, std::numeric_limits<float>::infinity());
    // The same huge Speed shrinks a duration to a fraction of a cycle, which is cut to 0.
    EXPECT_EQ(ReloadTimeC, 0);
}

// A frame's index is the explosion's age in cycles, and its scale is twice the age divided by the
// life. The outline therefore starts as a point, reaches the prototype's size at half the life and
// nearly doubles by the last frame.
TEST_F(OptionsTest, ExplosionFramesGrowFromAPoint) {
    SetDefaultOptions();   // ExplosionLifeC 26
    const Image& Base = ExplosionImagePrototype;
    for (int J = 0; J < 22; ++J) {
        EXPECT_EQ(ExplosionImage[0].Outline[J].x, 0);
        EXPECT_EQ(ExplosionImage[0].Outline[J].y, 0);
        // Age 13 of 26 is scale 1: the base outline itself.
        EXPECT_EQ(ExplosionImage[13].Outline[J].x, Base.Outline[J].x) << J;
        EXPECT_EQ(ExplosionImage[13].Outline[J].y, Base.Outline[J].y) << J;
    }
    EXPECT_EQ(ExplosionImage[0].OutlineStart.y, 0);
    EXPECT_EQ(ExplosionImage[13].OutlineStart.y, -1);
    // Age 25 is scale 50/26 = 1.923, truncated toward zero: (-3, 2) becomes
    // (-5, 3), (4, 1) becomes (7, 1), the start (0, -1) becomes (0, -1).
    EXPECT_EQ(ExplosionImage[25].Outline[20].x, -5);
    EXPECT_EQ(ExplosionImage[25].Outline[20].y, 3);
    EXPECT_EQ(ExplosionImage[25].Outline[17].x, 7);
    EXPECT_EQ(ExplosionImage[25].Outline[17].y, 1);
    EXPECT_EQ(ExplosionImage[25].OutlineStart.y, -1);
    // Points beyond the outline's 22 are never written.
    EXPECT_EQ(ExplosionImage[25].Outline[22].x, 0);
}

TEST_F(OptionsTest, ExplosionFramesOnlyUpToTheLife) {
    const struct {
        // Zero and negative lives must write no frame at all, so both expect the first untouched
        // index to be 0.
        int Life;
        int FirstUntouched;
    } Cases[] = {{26, 26}, {1, 1}, {0, 0}, {-5, 0}};
    for (const auto& Case : Cases) {
        // Marks the first point of each frame with 99, so a frame that still shows it was not
        // written.
        for (Image& Frame : ExplosionImage) Frame.Outline[0] = Point{99, 99};
        // Set directly, without RecomputeInternalParameters, because BuildExplosionImage takes the
        // life from this global and not from an argument.
        ExplosionLifeC = Case.Life;
        BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
        for (int I = 0; I < Case.FirstUntouched; ++I) EXPECT_NE(ExplosionImage[I].Outline[0].x, 99);
        // With no frame written, frame 0 still holds the 99 mark and the check for 0 would fail.
        if (Case.FirstUntouched > 0) {
            EXPECT_EQ(ExplosionImage[0].Outline[0].x, 0);
        }
        for (int I = Case.FirstUntouched; I < NUM_ANGLES; ++I)
            ASSERT_EQ(ExplosionImage[I].Outline[0].x, 99) << "life " << Case.Life << " age " << I;
    }
}

}  // namespace

namespace {

// Every number a dialog edits has its range and unit, and what each
// built-in scenario sets lies within the range, so a player who opens a
// dialog and presses OK is never refused.
TEST_F(OptionsTest, EveryNumberHasARangeThatHoldsEachScenariosValue) {
    for (const CfgRow& Row : ScenarioParameters()) {
        SCOPED_TRACE(Row.Key);
        // The range is looked up by the variable's address, not by the row's key or name.
        const ParameterRange* Range = RangeOf(Row.Variable);
        if (Row.Kind == CFG_FLAG) {
            EXPECT_EQ(Range, nullptr);
            // Flags have no range, so they must leave here before Range is dereferenced.
            continue;
        }
        ASSERT_NE(Range, nullptr);
        EXPECT_LT(Range->Least, Range->Most);
        for (const Game G : {Defender, Demo, Jockey, Rocks, SitDuck, Tyrvane}) {
            // Writes the globals that Row.Variable points to, so the value has to be read after
            // this call and again for each scenario.
            SetDefaults(G);
            double Value = 0.0;
            // Variable is an untyped pointer and Kind alone tells what it points to; a wrong cast
            // would read the bits as another type. The sound level is an unsigned 32-bit value,
            // while the integers and key codes left for the last branch are int. A double holds
            // any of the three exactly, so the comparison with the limits loses nothing.
            if (Row.Kind == CFG_FLOAT) Value = static_cast<double>(*static_cast<const float*>(Row.Variable));
            else if (Row.Kind == CFG_SOUND_LEVEL) Value = *static_cast<const std::uint32_t*>(Row.Variable);
            else Value = *static_cast<const int*>(Row.Variable);
            EXPECT_GE(Value, Range->Least);
            EXPECT_LE(Value, Range->Most);
        }
    }
}

}  // namespace
