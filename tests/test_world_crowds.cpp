// Crowded fields played for many cycles twice, once with the game's
// collision test and once with the plain pair scan in its place: every cycle
// the whole object list (order, kinds, positions, velocities, angles,
// counters and controls), the score and the random draws must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "gamethread.h"
#include "test_world.h"

namespace {

#ifdef NDEBUG
constexpr int LONG_RUN = 2000, CAP_RUN = 60;
#else
// Debug and sanitizer builds: the pair scan of a full field costs seconds.
constexpr int LONG_RUN = 300, CAP_RUN = 20;
#endif

std::uint64_t Bits(float Value) {
    std::uint32_t B = 0;
    std::memcpy(&B, &Value, sizeof B);
    return B;
}

// A digest of everything a cycle leaves behind that the collision test can
// touch, in list order.
std::uint64_t Digest() {
    std::uint64_t H = 0x9e3779b97f4a7c15u;
    auto Mix = [&H](std::uint64_t V) {
        H = (H ^ V) * 0x100000001b3u;
        H ^= H >> 29;
    };
    for (const ObjectStruct* O = ObjectList; O != nullptr; O = O->Next) {
        for (const int V : {static_cast<int>(O->Kind), O->Angle, O->ExplosionLife, O->ShieldCapacity, O->Shield,
                            O->ShieldLastCycle, O->RotateCCW, O->RotateCW, O->Thrust, O->Fire, O->ShellLife,
                            O->Shells, O->Fuel, O->ReloadTime, O->PrimaryColor, O->PrimaryNumCoords,
                            O->SecondaryNumCoords})
            Mix(static_cast<std::uint32_t>(V));
        for (const float V : {O->Position.x, O->Position.y, O->Velocity.x, O->Velocity.y}) Mix(Bits(V));
        Mix(reinterpret_cast<std::uintptr_t>(O->Images));
    }
    for (const int V : {PlayerWins, EnemyWins, Ties, static_cast<int>(Cycle), AsteroidGenerationCycle, EndGameStarted})
        Mix(static_cast<std::uint32_t>(V));
    return H;
}

struct Scenario {
    const char* What;
    Game Base;
    float GenerationDelayS;
    int BreakupFactor, BreakupDistance;
    int AutoPlay;    // else the test works the player's keys, shield included
    int Crowd;       // objects put on the field at the start of the first game
    int Cycles;
    int LeastMost;   // the most objects alive at once must reach this
};

struct Record {
    std::vector<std::uint64_t> Digests;
    std::vector<int> Alive;
    int Most = 0;   // alive right after a collision test
    int Explosions = 0;
};

// Small and medium asteroids and shells on a jittered lattice over the
// field, moving at up to 1.5 pixels a cycle: they meet from the first cycle.
void FillField(int Count) {
    const ObjectStruct* Kinds[] = {&AsteroidSmallPrototype, &ShellPrototype, &AsteroidMediumPrototype,
                                   &AsteroidSmallPrototype, &AsteroidLargePrototype, &ShellPrototype};
    const Rect Field = Screen.Load();
    const int Width = Field.xRight - Field.xLeft, Height = Field.yTop - Field.yBottom;
    int Cell = 60;
    while (Cell > 11 && (Width / Cell) * (Height / Cell) < Count) --Cell;
    const int Columns = Width / Cell;
    for (int I = 0; I < Count && I < Columns * (Height / Cell); ++I) {
        ObjectStruct* O = NewObject(Kinds[Random() % 6]);
        O->Position = Vector{static_cast<float>((I % Columns) * Cell + Cell / 2 + Random() % 5 - 2),
                             static_cast<float>((I / Columns) * Cell + Cell / 2 + Random() % 5 - 2)};
        const int Heading = Random() % 360;
        const float Speed = static_cast<float>(Random() % 16) * 0.1f;
        O->Velocity = Vector{Speed * Cos[Heading], Speed * Sin[Heading]};
        O->Angle = Random() % 360;
        O->ShellLife = 200 + Random() % 200;
        O->Next = ObjectList;
        ObjectList = O;
    }
}

// The most objects alive right after a collision test, before the silent
// explosions of the cycle are gone: a full field shows here.
int MostAfterCollisions = 0;

void PairScan() {
    DocumentedCollisions();
    MostAfterCollisions = std::max(MostAfterCollisions, SizeOfList(ObjectList));
}

void Grid() {
    SetCollisionTestHook(nullptr);
    CheckForCollisions();
    SetCollisionTestHook(Grid);
    MostAfterCollisions = std::max(MostAfterCollisions, SizeOfList(ObjectList));
}

Record Play(const Scenario& S, void (*Collisions)()) {
    ResetWorld(1024, 768);
    SetDefaults(S.Base);
    AsteroidGenerationDelayS = S.GenerationDelayS;
    AsteroidGenerationStartS = 0.0f;
    AsteroidBreakupFactor = S.BreakupFactor;
    AsteroidBreakupDistance = S.BreakupDistance;
    EnableAutoPlay = S.AutoPlay;
    EnableDefense = EnableOffense = 1;
    PlayerShells = EnemyShells = 100000;
    WrapScreen = 1;
    RecomputeInternalParameters();
    SetCollisionTestHook(Collisions);
    MostAfterCollisions = 0;
    Record R;
    InitializeForGame();
    FillField(S.Crowd);
    Cycle = 0;
    std::uint32_t Keys = 12345;
    for (int Step = 0; Step < S.Cycles; ++Step) {
        if (S.AutoPlay == 0) {
            // Held for stretches, so that shields stay up through contacts.
            if (Step % 7 == 0) Keys = Keys * 1664525u + 1013904223u;
            PlayerControls.Shield = (Keys >> 10) % 3 == 0;
            PlayerControls.Fire = (Keys >> 12) % 2;
            PlayerControls.RotateCCW = (Keys >> 14) % 3 == 0;
            PlayerControls.RotateCW = (Keys >> 14) % 3 == 1;
            PlayerControls.Thrust = (Keys >> 16) % 4 == 0;
        }
        if (RunOneCycle(0) != 0) {
            InitializeForGame();
            Cycle = 0;
        } else {
            Cycle = Cycle + 1;
        }
        const int Alive = SizeOfList(ObjectList);
        EXPECT_EQ(LiveObjectCount(), Alive) << S.What << ": the kept count, cycle " << Step;
        for (const ObjectStruct* O = ObjectList; O != nullptr; O = O->Next) R.Explosions += O->Kind == EXPLOSION;
        R.Alive.push_back(Alive);
        R.Digests.push_back(Digest());
    }
    R.Digests.push_back(static_cast<std::uint64_t>(Random()));
    R.Most = MostAfterCollisions;
    SetCollisionTestHook(nullptr);
    return R;
}

using WorldCrowds = WorldTest;

TEST_F(WorldCrowds, TheGridAgreesWithThePairScanCycleByCycle) {
    const Scenario Scenarios[] = {
        // Asteroids every cycle with the player's shield going up and down.
        {"rocks raining", Rocks, 0.03f, 4, 15, 0, 0, LONG_RUN, 150},
        // Pieces that land within the collision distance of each other
        // break each other up again: chains through the whole crowd.
        {"rocks in chains", Rocks, 0.05f, 7, 6, 1, 300, LONG_RUN, 300},
        {"a duel among rocks", Tyrvane, 0.03f, 3, 15, 1, 100, LONG_RUN, 150},
        // A piece per degree.
        {"fans", Rocks, 0.2f, 360, 15, 1, 1500, CAP_RUN, 3000},
        // A field at the limit: break-ups make only what still fits.
        {"a full field", Rocks, 0.03f, 6, 12, 1, MAX_LIVE_OBJECTS - 30, CAP_RUN, MAX_LIVE_OBJECTS},
    };
    for (const Scenario& S : Scenarios) {
        SCOPED_TRACE(S.What);
        const Record Want = Play(S, PairScan);
        const Record Got = Play(S, Grid);
        ASSERT_EQ(Got.Digests.size(), Want.Digests.size());
        for (std::size_t I = 0; I < Want.Digests.size(); ++I) {
            ASSERT_EQ(Got.Alive[std::min(I, Got.Alive.size() - 1)], Want.Alive[std::min(I, Want.Alive.size() - 1)])
                << "objects alive after cycle " << I;
            ASSERT_EQ(Got.Digests[I], Want.Digests[I]) << "the world after cycle " << I;
        }
        // The scenario is the crowd it is meant to be.
        EXPECT_GE(Want.Most, S.LeastMost);
        EXPECT_GT(Want.Explosions, S.Cycles * 2);
    }
}

// One contact that breaks up pieces of pieces of pieces within its pass:
// a shell on an extra-large asteroid whose pieces, a piece per degree, all
// land within its reach, and so do theirs; thousands of pieces come between
// the asteroid and the object after it in the list.
TEST_F(WorldCrowds, PiecesOfPiecesOfPiecesKeepTheirPlaceInTheList) {
    auto Scene = [](void (*Collisions)()) {
        ReturnAllObjects();
        SeedRandom(5);
        AsteroidBreakupFactor = 360;
        AsteroidBreakupDistance = 1;
        Spawn(ShellPrototype, {300.0f, 300.0f})->ShellLife = 100;
        Spawn(AsteroidXtraLargePrototype, {300.5f, 300.5f});
        Spawn(AsteroidSmallPrototype, {600.0f, 300.0f});
        Spawn(AsteroidMediumPrototype, {604.0f, 296.0f});
        Collisions();
        return std::pair<std::uint64_t, int>{Digest() ^ static_cast<std::uint64_t>(Random()), SizeOfList(ObjectList)};
    };
    const auto Want = Scene(DocumentedCollisions);
    const auto Got = Scene(CheckForCollisions);
    EXPECT_EQ(Got, Want);
    EXPECT_EQ(Want.second, MAX_LIVE_OBJECTS);
}

}  // namespace
