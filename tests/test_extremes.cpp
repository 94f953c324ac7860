// Every numeric parameter at its extremes: a minute of the Demo scenario for
// each of them at 0, at a negative value, at the int limits or at 1e30 and
// NaN for floats. The sanitizer build makes any overflow or other undefined
// behaviour that such a value reaches fail here; every build checks that
// the world stays within its tables.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gamethread.h"
#include "objects.h"
#include "options.h"
#include "test_support.h"

namespace {

constexpr int DEMO_MINUTE_CYCLES = 33 * 60;

std::vector<CfgRow> NumericParameters() {
    std::vector<CfgRow> Rows;
    // Key codes only ever meet key events, never the simulation.
    for (const CfgRow& Row : ScenarioParameters())
        if (Row.Kind != CFG_KEY_CODE) Rows.push_back(Row);
    return Rows;
}

// A value for any kind of row: the int values go to int and sound-level
// rows, the float values to float rows.
struct Extreme {
    const char* Name;
    long long Whole;
    float Real;
};

const Extreme ExtremeValues[] = {
    {"zero", 0, 0.0f},
    {"minus one", -1, -1.0f},
    {"the negative limit", INT_MIN, -1e30f},
    {"the positive limit", INT_MAX, 1e30f},
    {"not a number", -1, std::numeric_limits<float>::quiet_NaN()},
};

void Set(const CfgRow& Row, const Extreme& Value) {
    switch (Row.Kind) {
    case CFG_FLOAT: *static_cast<float*>(Row.Variable) = Value.Real; break;
    case CFG_SOUND_LEVEL: *static_cast<std::uint32_t*>(Row.Variable) = static_cast<std::uint32_t>(Value.Whole); break;
    default: *static_cast<int*>(Row.Variable) = static_cast<int>(Value.Whole); break;
    }
}

// By the row's place in NumericParameters(), a parameter that prints the
// same in the test's name whenever the program runs.
class Extremes : public GameTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(Extremes, ADemoMinuteRunsAtEachExtremeOfTheParameter) {
    const CfgRow Row = NumericParameters().at(GetParam());
    for (const Extreme& Value : ExtremeValues) {
        if (Row.Kind != CFG_FLOAT && std::isnan(Value.Real)) continue;
        SCOPED_TRACE(std::string(Row.Key) + " at " + Value.Name);
        ResetWorld();
        SetDefaults(Demo);
        // A busy Demo: asteroids every fifth of a second and pilots that do
        // not defend, so that ships collide, explode and games end within
        // the minute.
        AsteroidGenerationDelayS = 0.2f;
        AsteroidGenerationStartS = 0.0f;
        EnableDefense = 0;
        Set(Row, Value);
        RecomputeInternalParameters();
        BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
        InitializeForGame();
        Cycle = 0;
        int Games = 0;
        for (int Step = 0; Step < DEMO_MINUTE_CYCLES; ++Step) {
            if (RunOneCycle(0) != 0) {
                ++Games;
                InitializeForGame();
                Cycle = 0;
                continue;
            }
            for (const ObjectStruct* O = ObjectList; O != nullptr; O = O->Next) {
                ASSERT_GE(O->Angle, 0) << "step " << Step;
                ASSERT_LT(O->Angle, NUM_ANGLES) << "step " << Step;
            }
            Cycle = Cycle + 1;
        }
        ReturnAllObjects();
        EXPECT_LT(Games, DEMO_MINUTE_CYCLES) << "a game ends no sooner than it starts";
    }
}

std::string RowName(const ::testing::TestParamInfo<std::size_t>& Info) {
    std::string Name;
    for (const char* C = NumericParameters().at(Info.param).Key; *C != '\0'; ++C)
        Name += (*C >= 'a' && *C <= 'z') || (*C >= '0' && *C <= '9') ? *C : '_';
    return Name;
}

INSTANTIATE_TEST_SUITE_P(EveryParameter, Extremes, ::testing::Range<std::size_t>(0, NumericParameters().size()),
                         RowName);

}  // namespace
