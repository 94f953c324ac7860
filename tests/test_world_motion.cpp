// Motion: gravity, thrust, the screen edges, turning, shell life, shields,
// the sun's flicker and the ageing of explosions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/canvas.h"
#include "test_world.h"

namespace {

class WorldMotion : public WorldTest {
protected:
    // The sun is switched off after the base set-up so that no pull disturbs the exact velocities
    // expected below. The gravity test switches it on again for itself.
    void SetUp() override {
        WorldTest::SetUp();
        EnableSun = 0;
    }
};

// The pull is GravityPPCC divided by the squared distance, split over the axes by offset / r and
// pointing back at the sun. For the offset (30, 40), r is 50, the pull is 1000 / 2500 = 0.4, and
// the gains are -0.24 and -0.32.
TEST_F(WorldMotion, GravityPullsTowardTheSunByTheInverseSquare) {
    struct Case {
        Vector Offset;
        Vector Gain;
    };
    GravityPPCC = 1000.0f;
    const Case Cases[] = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}},                 // at the centre: no pull at all
        {{0.005f, 0.005f}, {0.0f, 0.0f}},             // r squared 0.00005, not above 0.0001
        {{100.0f, 0.0f}, {-0.1f, 0.0f}},
        {{0.0f, -100.0f}, {0.0f, 0.1f}},
        {{30.0f, 40.0f}, {-0.6f * 0.4f, -0.8f * 0.4f}},  // r 50, a 0.4
    };
    EnableSun = 1;
    Sun = Spawn(SunPrototype, {400.0f, 300.0f});
    for (const Case& C : Cases) {
        ObjectStruct* Shell = Spawn(ShellPrototype, {400.0f + C.Offset.x, 300.0f + C.Offset.y}, {1.0f, 2.0f});
        MoveAndRotateObject(Shell);
        EXPECT_FLOAT_EQ(Shell->Velocity.x, 1.0f + C.Gain.x) << C.Offset.x << ", " << C.Offset.y;
        EXPECT_FLOAT_EQ(Shell->Velocity.y, 2.0f + C.Gain.y) << C.Offset.x << ", " << C.Offset.y;
        // The step uses the new velocity.
        EXPECT_FLOAT_EQ(Shell->Position.x, 400.0f + C.Offset.x + Shell->Velocity.x);
        EXPECT_FLOAT_EQ(Shell->Position.y, 300.0f + C.Offset.y + Shell->Velocity.y);
    }
    // Without the sun, or with it disabled, nothing pulls.
    ObjectStruct* Shell = Spawn(ShellPrototype, {500.0f, 300.0f});
    // Sun still points to a live object here, so the switch alone must stop the pull; further down
    // the switch is on and the null pointer must stop it.
    EnableSun = 0;
    MoveAndRotateObject(Shell);
    EXPECT_EQ(Shell->Velocity.x, 0.0f);
    EnableSun = 1;
    Sun = nullptr;
    MoveAndRotateObject(Shell);
    EXPECT_EQ(Shell->Velocity.x, 0.0f);
}

TEST_F(WorldMotion, ThrustPushesAlongTheHeadingOnlyWithFuelAndShieldDown) {
    struct Case {
        int Thrust, Shield, Fuel;
        bool Pushed;
    };
    // The second row burns the last unit of fuel and still gets its push; with 0 there is none, so
    // fuel is tested before it is spent.
    const Case Cases[] = {{1, 0, 2, true}, {1, 0, 1, true}, {1, 0, 0, false},
                          {1, 1, 2, false}, {0, 0, 2, false}};
    for (const Case& C : Cases) {
        ObjectStruct* Ship = Spawn(PlayerShipPrototype, {400.0f, 300.0f});
        Ship->Angle = 90;
        Ship->Thrust = C.Thrust;
        Ship->Shield = C.Shield;
        Ship->Fuel = C.Fuel;
        MoveAndRotateObject(Ship);
        const float Gain = C.Pushed ? ThrustAccelerationPPCC : 0.0f;
        // The expected push uses the same degree-indexed tables as the heading, so their small
        // errors at 90 degrees do not matter.
        EXPECT_FLOAT_EQ(Ship->Velocity.x, Gain * Cos[90]);
        EXPECT_FLOAT_EQ(Ship->Velocity.y, Gain * Sin[90]);
        // Only a cycle that really pushed costs fuel, one unit each; a thrust blocked by the
        // shield is free.
        EXPECT_EQ(Ship->Fuel, C.Fuel - (C.Pushed ? 1 : 0));
        EXPECT_EQ(Ship->ThrustLastCycle, C.Pushed ? 1 : 0);
    }
}

// One object just before a single move and what it must be just after. A WantKind of EXPLOSION
// stands for an object that left the field and is to be removed.
struct EdgeCase {
    const char* What;
    int Wrap;
    const ObjectStruct* Prototype;
    Vector Position, Velocity;
    Vector WantPosition, WantVelocity;
    ObjectKind WantKind;
};

// An object exactly on an edge is still inside. Wrapping puts it on the opposite edge and drops
// the overshoot: 799 + 2 = 801 becomes 0, not 1. A bounce leaves the ship where it is, at 800.5,
// and only reverses the velocity across that edge.
TEST_F(WorldMotion, EdgesWrapBounceOrRemoveWithStrictComparisons) {
    const ObjectStruct* Shell = &ShellPrototype;
    const ObjectStruct* Ship = &PlayerShipPrototype;
    const EdgeCase Cases[] = {
        {"wrap right", 1, Shell, {800.0f, 10.0f}, {0.5f, 0.0f}, {0.0f, 10.0f}, {0.5f, 0.0f}, SHELL},
        {"on the right edge", 1, Shell, {800.0f, 10.0f}, {0.0f, 0.0f}, {800.0f, 10.0f}, {0.0f, 0.0f}, SHELL},
        {"wrap left", 1, Shell, {0.0f, 10.0f}, {-0.5f, 0.0f}, {800.0f, 10.0f}, {-0.5f, 0.0f}, SHELL},
        {"wrap top", 1, Shell, {5.0f, 600.0f}, {0.0f, 0.25f}, {5.0f, 0.0f}, {0.0f, 0.25f}, SHELL},
        {"wrap bottom", 1, Shell, {5.0f, 0.0f}, {0.0f, -3.0f}, {5.0f, 600.0f}, {0.0f, -3.0f}, SHELL},
        {"wrap corner", 1, Ship, {799.0f, 1.0f}, {2.0f, -2.0f}, {0.0f, 600.0f}, {2.0f, -2.0f}, SHIP},
        {"bounce right", 0, Ship, {800.0f, 10.0f}, {0.5f, 1.0f}, {800.5f, 11.0f}, {-0.5f, 1.0f}, SHIP},
        {"bounce bottom", 0, Ship, {10.0f, 0.0f}, {1.0f, -0.5f}, {11.0f, -0.5f}, {1.0f, 0.5f}, SHIP},
        {"bounce corner", 0, Ship, {0.0f, 600.0f}, {-1.0f, 1.0f}, {-1.0f, 601.0f}, {1.0f, -1.0f}, SHIP},
        {"ship on the edge", 0, Ship, {800.0f, 600.0f}, {0.0f, 0.0f}, {800.0f, 600.0f}, {0.0f, 0.0f}, SHIP},
        {"shell leaves", 0, Shell, {800.0f, 10.0f}, {0.5f, 0.0f}, {800.5f, 10.0f}, {0.5f, 0.0f}, EXPLOSION},
        {"shell on the edge", 0, Shell, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, SHELL},
        {"small leaves", 0, &AsteroidSmallPrototype, {5.0f, 600.0f}, {0.0f, 1.0f}, {5.0f, 601.0f}, {0.0f, 1.0f}, EXPLOSION},
        {"medium leaves", 0, &AsteroidMediumPrototype, {0.0f, 9.0f}, {-1.0f, 0.0f}, {-1.0f, 9.0f}, {-1.0f, 0.0f}, EXPLOSION},
        {"large leaves", 0, &AsteroidLargePrototype, {5.0f, 0.0f}, {0.0f, -1.0f}, {5.0f, -1.0f}, {0.0f, -1.0f}, EXPLOSION},
        {"extra large leaves", 0, &AsteroidXtraLargePrototype, {800.0f, 9.0f}, {2.0f, 0.0f}, {802.0f, 9.0f}, {2.0f, 0.0f}, EXPLOSION},
        {"large on the edge", 0, &AsteroidLargePrototype, {800.0f, 600.0f}, {0.0f, 0.0f}, {800.0f, 600.0f}, {0.0f, 0.0f}, ASTEROID_LARGE},
    };
    for (const EdgeCase& C : Cases) {
        WrapScreen = C.Wrap;
        ObjectStruct* Object = Spawn(*C.Prototype, C.Position, C.Velocity);
        MoveAndRotateObject(Object);
        // Exact comparison works because the positions and speeds in the table are whole numbers
        // or binary fractions such as 0.5 and 0.25, whose sums have no rounding error.
        EXPECT_EQ(Object->Position.x, C.WantPosition.x) << C.What;
        EXPECT_EQ(Object->Position.y, C.WantPosition.y) << C.What;
        EXPECT_EQ(Object->Velocity.x, C.WantVelocity.x) << C.What;
        EXPECT_EQ(Object->Velocity.y, C.WantVelocity.y) << C.What;
        EXPECT_EQ(Object->Kind, C.WantKind) << C.What;
        if (C.WantKind == EXPLOSION) {
            // Removed silently at the end of the cycle, without breaking up.
            EXPECT_EQ(Object->ExplosionLife, 0) << C.What;
            // Counting before and after proves that exactly one object went; had an asteroid
            // broken up, its pieces would have changed the count.
            const int Live = SizeOfList(ObjectList);
            FinishExplosions();
            EXPECT_EQ(SizeOfList(ObjectList), Live - 1) << C.What;
            EXPECT_FALSE(InList(Object, ObjectList)) << C.What;
        }
    }
}

// The ship moves to 810.5 and turns to -0.5, moves back to 810, which is still outside, and turns
// to 0.5 again. The sign depends only on being outside, not on which way the ship is heading.
TEST_F(WorldMotion, AShipStillOutsideIsTurnedBackEveryCycle) {
    ObjectStruct* Ship = Spawn(PlayerShipPrototype, {810.0f, 300.0f}, {0.5f, 0.0f});
    const float Want[] = {-0.5f, 0.5f, -0.5f, 0.5f};
    for (float V : Want) {
        MoveAndRotateObject(Ship);
        EXPECT_EQ(Ship->Velocity.x, V);
    }
}

TEST_F(WorldMotion, AShellOfLifeNMovesNPlusOneTimes) {
    for (int Life : {0, 1, 5, 40}) {
        // Objects of the previous life are handed back first, so the list holds only this round's
        // ship and shell.
        ReturnAllObjects();
        ShellLifeC = Life;
        ReloadTimeC = 1000;
        ObjectStruct* Ship = Spawn(PlayerShipPrototype, {400.0f, 300.0f});
        Ship->Fire = 1;
        Ship->Shells = 1;
        FireShells(Ship);
        // A new object goes to the head of the list, so the shell just fired is found there; the
        // assertion on its kind guards this.
        ObjectStruct* Shell = ObjectList;
        ASSERT_EQ(Shell->Kind, SHELL);
        int Moves = 0;
        // The bound of 1000 moves turns a shell that never expires into a failed check instead of
        // an endless loop.
        while (Shell->Kind == SHELL && Moves < 1000) {
            MoveAndDisplayObjects();
            ++Moves;
        }
        // The shell still moves in the cycle in which its life runs out, so a life of 0 gives one
        // move and a life of 5 gives six.
        EXPECT_EQ(Moves, Life + 1);
        EXPECT_EQ(Shell->ExplosionLife, 0);
        FinishExplosions();
        EXPECT_FALSE(InList(Shell, ObjectList));
        // It flew all the way: the moves it made are all in its position.
        EXPECT_NEAR(Shell->Position.x, 400.0f + ReleaseDistance + MuzzleVelocityPPC * (Life + 1), 1e-3);
    }
}

// The result must lie in 0 to 359, as Angle indexes tables of that length. With both controls
// held, counterclockwise wins: 10 becomes 13 and not 10.
TEST_F(WorldMotion, TurningStaysWithinTheTablesForAnyRate) {
    struct Case {
        int Angle, CCW, CW, Rate, Want;
    };
    // The rate has to be reduced modulo 360 before it is added or negated, as 359 + INT_MAX and
    // -INT_MIN overflow an int. INT_MAX leaves 127, so 359 + 127 = 486 gives 126; INT_MIN leaves
    // -128, so 5 - 128 = -123 gives 237.
    const Case Cases[] = {
        {1, 0, 1, 3, 358},          {358, 1, 0, 3, 1},         {10, 1, 1, 3, 13},
        {10, 0, 0, 3, 10},          {0, 0, 1, 360, 0},          {359, 1, 0, 360, 359},
        {10, 1, 0, -5, 5},          {10, 0, 1, -5, 15},         {2, 1, 0, -5, 357},
        {10, 1, 0, 361, 11},        {10, 0, 1, 361, 9},         {10, 1, 0, 720, 10},
        {10, 0, 1, -1000, 290},     {359, 1, 0, INT_MAX, 126},  {0, 0, 1, INT_MAX, 233},
        {5, 1, 0, INT_MIN, 237},    {5, 0, 1, INT_MIN, 133},
    };
    for (const Case& C : Cases) {
        RotationVelocityDPC = C.Rate;
        ObjectStruct* Object = Spawn(AsteroidSmallPrototype, {400.0f, 300.0f});
        Object->Angle = C.Angle;
        Object->RotateCCW = C.CCW;
        Object->RotateCW = C.CW;
        MoveAndRotateObject(Object);
        EXPECT_EQ(Object->Angle, C.Want) << C.Angle << " by " << C.Rate << " ccw " << C.CCW << " cw " << C.CW;
    }
}

TEST_F(WorldMotion, TheShieldCircleFollowsTheControlAndTheCapacity) {
    // The ship moves one pixel right per cycle, so the rightmost pixel of its circle is at 401 +
    // ShieldSize after the first cycle and at 402 + ShieldSize after the second.
    ObjectStruct* Ship = Spawn(PlayerShipPrototype, {400.0f, 300.0f}, {1.0f, 0.0f});
    Ship->ShieldCapacity = 5;
    Ship->Shield = 1;
    MoveAndDisplayObjects();
    // ShieldLastCycle records whether a circle is on the screen, which is how the next cycle knows
    // that there is one to erase.
    EXPECT_EQ(Ship->ShieldLastCycle, 1);
    EXPECT_EQ(CanvasRead(MainPresentationSpace).At(401 + ShieldSize, 300), CLR_PINK);
    MoveAndDisplayObjects();
    // Erased at the old place, drawn at the new one.
    EXPECT_EQ(CanvasRead(MainPresentationSpace).At(401 + ShieldSize, 300), CLR_BLACK);
    EXPECT_EQ(CanvasRead(MainPresentationSpace).At(402 + ShieldSize, 300), CLR_PINK);
    // A shield held while its capacity is gone disappears.
    Ship->ShieldCapacity = 0;
    MoveAndDisplayObjects();
    EXPECT_EQ(Ship->ShieldLastCycle, 0);
    // Both shield colours are counted, since a low capacity would draw the circle in white.
    EXPECT_EQ(CountPixels(CLR_PINK) + CountPixels(CLR_WHITE), 0);
    // Raised with no capacity: no circle.
    MoveAndDisplayObjects();
    EXPECT_EQ(Ship->ShieldLastCycle, 0);
    EXPECT_EQ(CountPixels(CLR_PINK) + CountPixels(CLR_WHITE), 0);
    // Lowered after being shown: erased in the next cycle.
    Ship->ShieldCapacity = 5;
    // Shield has stayed at 1 all along, so restoring the capacity is enough to bring the circle
    // back.
    MoveAndDisplayObjects();
    EXPECT_GT(CountPixels(CLR_PINK), 0);
    Ship->Shield = 0;
    MoveAndDisplayObjects();
    EXPECT_EQ(Ship->ShieldLastCycle, 0);
    EXPECT_EQ(CountPixels(CLR_PINK), 0);
}

TEST_F(WorldMotion, TheSunFlickersByOneDrawAndExplosionsAge) {
    ObjectStruct* TheSun = Spawn(SunPrototype, {400.0f, 300.0f});
    ObjectStruct* Young = Spawn(ExplosionPrototype, {100.0f, 100.0f});
    // Explosions take their frames from the shared ExplosionImage table, which has to be attached
    // by hand here.
    Young->Images = ExplosionImage;
    Young->Angle = 5;
    ObjectStruct* Old = Spawn(ExplosionPrototype, {200.0f, 100.0f});
    Old->Images = ExplosionImage;
    // 359 is the last index, so ageing must wrap to 0 rather than step past the table.
    Old->Angle = 359;
    SeedRandom(12345);
    // The two values expected are drawn in advance and the seed is then set again. If the cycle
    // takes one number for the sun, the next call returns After; a second draw anywhere would
    // shift the sequence.
    const int Want = Random() % 360;
    const int After = Random();
    SeedRandom(12345);
    MoveAndDisplayObjects();
    EXPECT_EQ(TheSun->Angle, Want);
    EXPECT_EQ(Random(), After);   // one draw, nothing else
    EXPECT_EQ(TheSun->Position.x, 400.0f);
    EXPECT_EQ(Young->Angle, 6);
    EXPECT_EQ(Old->Angle, 0);
    EXPECT_EQ(Young->Position.x, 100.0f);
}

}  // namespace
