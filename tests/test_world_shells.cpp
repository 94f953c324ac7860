// Firing shells and generating asteroids.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "test_world.h"

namespace {

using WorldShells = WorldTest;

// Spawn adds behind what is already listed, while FireShells puts the shell in front. The sun
// spawned after the ship therefore doesn't come between the shell and the ship in the Next check.
TEST_F(WorldShells, AShellLeavesTheNoseWithTheShipsVelocityPlusTheMuzzleVelocity) {
    ObjectStruct* Ship = Spawn(EnemyShipPrototype, {100.0f, 200.0f}, {1.0f, -1.0f});
    Spawn(SunPrototype, {400.0f, 300.0f});
    Ship->Angle = 90;
    Ship->Fire = 1;
    Ship->Shells = 5;
    FireShells(Ship);
    ObjectStruct* Shell = ObjectList;
    ASSERT_EQ(Shell->Kind, SHELL);
    EXPECT_EQ(Shell->Next, Ship);   // at the head of the list
    // Angle is an index into the Cos and Sin tables, so the expected values read the same tables
    // instead of assuming exactly 0 and 1 for index 90.
    EXPECT_FLOAT_EQ(Shell->Position.x, 100.0f + 15.0f * Cos[90]);
    EXPECT_FLOAT_EQ(Shell->Position.y, 200.0f + 15.0f * Sin[90]);
    EXPECT_FLOAT_EQ(Shell->Velocity.x, 1.0f + MuzzleVelocityPPC * Cos[90]);
    EXPECT_FLOAT_EQ(Shell->Velocity.y, -1.0f + MuzzleVelocityPPC * Sin[90]);
    EXPECT_EQ(Shell->Angle, 90);
    EXPECT_EQ(Shell->ShellLife, ShellLifeC);
    EXPECT_EQ(Shell->PrimaryColor, CLR_WHITE);
    EXPECT_EQ(Ship->Shells, 4);
    EXPECT_EQ(Ship->ReloadTime, ReloadTimeC);
    // Nothing is drawn before the next move.
    EXPECT_TRUE(CanvasIsBlack());
}

TEST_F(WorldShells, HoldingFireShootsOnceEveryReloadTimePlusOneCycles) {
    struct Case {
        int Reload;
        std::vector<int> Shots;
    };
    // With a reload of 3, the shot on turn 0 sets the countdown to 3, turns 1 to 3 bring it to 0,
    // and turn 4 fires again. With 9 the second shot would fall on turn 10, just past the loop.
    const Case Cases[] = {{0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {1, {0, 2, 4, 6, 8}}, {3, {0, 4, 8}},
                          {9, {0}}};
    for (const Case& C : Cases) {
        ReturnAllObjects();
        ReloadTimeC = C.Reload;
        ObjectStruct* Ship = Spawn(PlayerShipPrototype, {400.0f, 300.0f});
        Ship->Shells = 100;
        Ship->Fire = 1;
        std::vector<int> Shots;
        for (int Turn = 0; Turn < 10; ++Turn) {
            // A shot is recognised by the drop in the ship's supply. The list size checked
            // afterwards ties each drop to exactly one new object, the 1 being the ship itself.
            const int Before = Ship->Shells;
            FireShells(Ship);
            if (Ship->Shells != Before) Shots.push_back(Turn);
        }
        EXPECT_EQ(Shots, C.Shots) << "reload " << C.Reload;
        EXPECT_EQ(SizeOfList(ObjectList), 1 + static_cast<int>(C.Shots.size()));
    }
}

TEST_F(WorldShells, TheCountdownRunsWhileTheShipCannotFire) {
    struct Case {
        const char* What;
        int Fire, Shield, Shells;
    };
    const Case Cases[] = {{"fire off", 0, 0, 5}, {"shield up", 1, 1, 5}, {"no shells", 1, 0, 0},
                          {"shells below zero", 1, 0, -3}};
    for (const Case& C : Cases) {
        ReturnAllObjects();
        ObjectStruct* Ship = Spawn(PlayerShipPrototype, {400.0f, 300.0f});
        Ship->ReloadTime = 3;
        Ship->Fire = C.Fire;
        Ship->Shield = C.Shield;
        Ship->Shells = C.Shells;
        // Five calls against a countdown of 3: three bring it to 0 and two more show that it stops
        // there instead of going negative.
        for (int I = 0; I < 5; ++I) FireShells(Ship);
        EXPECT_EQ(Ship->ReloadTime, 0) << C.What;
        EXPECT_EQ(SizeOfList(ObjectList), 1) << C.What;
        // Ready at once when it can fire again.
        Ship->Fire = 1;
        Ship->Shield = 0;
        Ship->Shells = 1;
        FireShells(Ship);
        EXPECT_EQ(SizeOfList(ObjectList), 2) << C.What;
    }
    // An exploded ship does nothing at all.
    ReturnAllObjects();
    ObjectStruct* Ship = Spawn(PlayerShipPrototype, {400.0f, 300.0f});
    // The kind is changed in place and everything else is left ready to count down, so an
    // unchanged ReloadTime can only come from the kind.
    Ship->Kind = EXPLOSION;
    Ship->ReloadTime = 2;
    Ship->Fire = 1;
    Ship->Shells = 4;
    FireShells(Ship);
    EXPECT_EQ(Ship->ReloadTime, 2);
    EXPECT_EQ(SizeOfList(ObjectList), 1);
}

// ---------------------------------------------------------------------------
// Asteroids

struct Expected {
    ObjectKind Kind;
    // 0 is the left edge, 1 the right, 2 the top and 3 the bottom.
    int Edge;
    Vector Position, Velocity;
    int Angle, CCW, CW, NextDue;
};

// The draws of one generated asteroid replayed from Seed in their documented
// order: size, speed, edge, offset (when the edge has extent), direction,
// spin, picture angle, interval term (when there is one).
Expected Replay(std::uint32_t Seed, const Rect& F, int Now) {
    // One draw picks a slot, so the repeats are the odds: two in ten for each of the three larger
    // sizes, four in ten for small.
    static const ObjectKind Sizes[10] = {ASTEROID_XTRA_LARGE, ASTEROID_XTRA_LARGE, ASTEROID_LARGE,
                                         ASTEROID_LARGE, ASTEROID_MEDIUM, ASTEROID_MEDIUM,
                                         ASTEROID_SMALL, ASTEROID_SMALL, ASTEROID_SMALL, ASTEROID_SMALL};
    SeedRandom(Seed);
    Expected E{};
    E.Kind = Sizes[Random() % 10];
    // The product is formed in double and narrowed once. The results are compared exactly, so
    // doing this in float could differ in the last bit and fail the test.
    const float Launch =
        static_cast<float>((Random() % 1000) * (static_cast<double>(AsteroidInitialVelocityPPC) * 0.001));
    E.Edge = Random() % 4;
    const int W = F.xRight - F.xLeft, H = F.yTop - F.yBottom;
    const int Extent = E.Edge < 2 ? H : W;
    // An edge without extent must skip the draw: a remainder by zero is undefined, and an extra
    // draw would shift every later value. Along stays below Extent, so the far corner is never
    // picked.
    const int Along = Extent != 0 ? Random() % Extent : 0;
    int D = 0;
    switch (E.Edge) {
    // Each edge gets 90 directions centred on its inward normal, here index 0. A draw of 50 gives
    // 365, which wraps to 5; the other edges centre on 180, 270 and 90 and need no wrap.
    case 0: E.Position = {float(F.xLeft), float(F.yBottom + Along)}; D = (Random() % 90 + 315) % 360; break;
    case 1: E.Position = {float(F.xRight), float(F.yBottom + Along)}; D = Random() % 90 + 135; break;
    case 2: E.Position = {float(F.xLeft + Along), float(F.yTop)}; D = Random() % 90 + 225; break;
    default: E.Position = {float(F.xLeft + Along), float(F.yBottom)}; D = Random() % 90 + 45; break;
    }
    // 0 to 2 spins counterclockwise, 7 to 9 clockwise, and 3 to 6 not at all.
    const int Spin = Random() % 10;
    E.CCW = Spin <= 2;
    E.CW = Spin >= 7;
    E.Angle = Random() % 360;
    E.Velocity = {Launch * Cos[D], Launch * Sin[D]};
    const int Half = AsteroidGenerationDelayC / 2;
    // For a delay of 100 the next asteroid is due 75 to 124 cycles from now. A delay of 0 or 1
    // makes both terms 0, without a draw, so the next is due at once.
    E.NextDue = Now + 3 * AsteroidGenerationDelayC / 4 + (Half != 0 ? Random() % Half : 0);
    return E;
}

void ExpectGenerated(std::uint32_t Seed, const Rect& F, int Now, std::set<int>* Edges, std::set<int>* Kinds) {
    const Expected E = Replay(Seed, F, Now);
    // Replay leaves the generator just behind its last draw, so this is the number that must
    // follow GenerateAsteroids too. Nothing may draw between these two lines.
    const int After = Random();
    ReturnAllObjects();
    Screen.Store(F);
    Cycle = Now;
    AsteroidGenerationCycle = Now;
    SeedRandom(Seed);
    GenerateAsteroids();
    ObjectStruct* A = ObjectList;
    // A failed ASSERT leaves only this helper; the caller goes on with its next seed.
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->Kind, E.Kind) << Seed;
    EXPECT_EQ(A->Position.x, E.Position.x) << Seed;
    EXPECT_EQ(A->Position.y, E.Position.y) << Seed;
    EXPECT_EQ(A->Velocity.x, E.Velocity.x) << Seed;
    EXPECT_EQ(A->Velocity.y, E.Velocity.y) << Seed;
    EXPECT_EQ(A->Angle, E.Angle) << Seed;
    EXPECT_EQ(A->RotateCCW, E.CCW) << Seed;
    EXPECT_EQ(A->RotateCW, E.CW) << Seed;
    EXPECT_EQ(AsteroidGenerationCycle, E.NextDue) << Seed;
    EXPECT_EQ(Random(), After) << Seed;   // no draw more, none less
    EXPECT_EQ(A->Next, nullptr);
    EXPECT_EQ(A->PrimaryColor, CLR_BLUE);
    Edges->insert(E.Edge);
    Kinds->insert(E.Kind);
}

TEST_F(WorldShells, GeneratedAsteroidsFollowTheDrawsOfTheSeed) {
    std::set<int> Edges, Kinds;
    for (std::uint32_t Seed = 1; Seed <= 60; ++Seed) ExpectGenerated(Seed * 7919u, Rect{0, 0, 800, 600}, 100, &Edges, &Kinds);
    // An offset field, and one of no height: the left and right edges then
    // cost no offset draw.
    for (std::uint32_t Seed = 1; Seed <= 30; ++Seed) ExpectGenerated(Seed * 104729u, Rect{50, 20, 350, 420}, 7, &Edges, &Kinds);
    for (std::uint32_t Seed = 1; Seed <= 30; ++Seed) ExpectGenerated(Seed * 15485863u, Rect{0, 0, 640, 0}, 3, &Edges, &Kinds);
    // Guards the test itself: the seeds must have reached all four edges and all four sizes, or
    // some branches of Replay went uncompared.
    EXPECT_EQ(Edges.size(), 4u);
    EXPECT_EQ(Kinds.size(), 4u);
}

TEST_F(WorldShells, EveryEntryHeadsInwardWithinFortyFiveSteps) {
    const Rect F{0, 0, 800, 600};
    for (std::uint32_t Seed = 1; Seed <= 200; ++Seed) {
        ReturnAllObjects();
        // Each generation moves the due cycle ahead, so it is put back for every seed; otherwise
        // the list could stay empty and A be null.
        AsteroidGenerationCycle = 0;
        AsteroidInitialVelocityPPC = 4.0f;
        SeedRandom(Seed);
        GenerateAsteroids();
        const ObjectStruct* A = ObjectList;
        const Vector P = A->Position, V = A->Velocity;
        const bool Left = P.x == F.xLeft, Right = P.x == F.xRight;
        const bool Top = P.y == F.yTop, Bottom = P.y == F.yBottom;
        ASSERT_EQ(Left + Right + Top + Bottom >= 1, true) << Seed;
        // A corner belongs to two edges; which one it came from is not known.
        if (Left + Right + Top + Bottom > 1 || (V.x == 0.0f && V.y == 0.0f)) continue;
        // Inward, at most 45 index steps off the normal of its edge (the
        // index step is a little short of a degree, hence the margin).
        const float Normal = Left ? V.x : Right ? -V.x : Top ? -V.y : V.y;
        const float Along = Left || Right ? V.y : V.x;
        EXPECT_GT(Normal, 0.0f) << Seed;
        EXPECT_LE(std::fabs(Along), Normal * 1.01f) << Seed;
        // The launch speed is at most 0.999 of the 4.0 set above, so its square stays under 16.
        EXPECT_LT(V.x * V.x + V.y * V.y, 16.0f);
    }
}

TEST_F(WorldShells, AsteroidsComeWhenDueAndEveryCycleForShortDelays) {
    AsteroidGenerationCycle = 10;
    Cycle = 9;
    // Relies on the generator still standing at its default seed when the test begins; a draw
    // added before this line would break the comparison below.
    const int Next = Random();
    SeedRandom(RANDOM_DEFAULT_SEED);
    GenerateAsteroids();
    EXPECT_EQ(ObjectList, nullptr);
    EXPECT_EQ(Random(), Next);   // not due: no draw
    for (int Delay : {0, 1}) {
        ReturnAllObjects();
        AsteroidGenerationDelayC = Delay;
        AsteroidGenerationCycle = 0;
        for (Cycle = 0; Cycle < 5; Cycle = Cycle + 1) GenerateAsteroids();
        EXPECT_EQ(SizeOfList(ObjectList), 5) << Delay;
    }
}

TEST_F(WorldShells, AHugeDelayPutsTheNextAsteroidOutOfReach) {
    AsteroidGenerationDelayC = INT_MAX;
    Cycle = 1000000000;
    AsteroidGenerationCycle = 0;
    GenerateAsteroids();
    EXPECT_EQ(SizeOfList(ObjectList), 1);
    // Three quarters of the delay, about 1.6 billion, plus the current cycle of 1 billion exceeds
    // an int, so the due cycle is expected to stop at INT_MAX rather than wrap to a negative value
    // that would always be due.
    EXPECT_EQ(AsteroidGenerationCycle, INT_MAX);
    GenerateAsteroids();
    EXPECT_EQ(SizeOfList(ObjectList), 1);
}


// Asteroids that come every cycle and shells that never die, on a field
// that nothing leaves, would grow a game's work without end.
TEST_F(WorldShells, AFullFieldFiresNoShellAndLetsNoAsteroidIn) {
    ObjectStruct* Ship = Spawn(EnemyShipPrototype, {100.0f, 200.0f});
    Ship->Fire = 1;
    Ship->Shells = 5;
    // With no delay an asteroid is due on every call, so only the full list can keep it out.
    AsteroidGenerationDelayC = 0;
    AsteroidGenerationCycle = 0;
    while (SizeOfList(ObjectList) < MAX_LIVE_OBJECTS - 1) Spawn(ShellPrototype, {10.0f, 10.0f});
    FireShells(Ship);   // the last place
    EXPECT_EQ(SizeOfList(ObjectList), MAX_LIVE_OBJECTS);
    EXPECT_EQ(Ship->Shells, 4);
    // Without this the reload countdown would hold the shot back and the check would say nothing
    // about the full list.
    Ship->ReloadTime = 0;
    FireShells(Ship);
    GenerateAsteroids();
    EXPECT_EQ(SizeOfList(ObjectList), MAX_LIVE_OBJECTS);
    EXPECT_EQ(Ship->Shells, 4);   // kept for when there is room again
    ObjectStruct* Gone = ObjectList;   // one place again
    // The object is unlinked before it is freed, so the list never points to a freed one.
    ObjectList = Gone->Next;
    FreeObject(Gone);
    GenerateAsteroids();
    EXPECT_EQ(SizeOfList(ObjectList), MAX_LIVE_OBJECTS);
    // The newcomer is looked for at the head, where generated objects go. The size alone would not
    // tell an asteroid from another shell.
    const ObjectKind Came = ObjectList->Kind;
    EXPECT_TRUE(Came == ASTEROID_XTRA_LARGE || Came == ASTEROID_LARGE || Came == ASTEROID_MEDIUM || Came == ASTEROID_SMALL);
}

}  // namespace
