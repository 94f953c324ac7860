// Collisions, shields, break-ups and the life of explosions.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "test_world.h"

namespace {

// Builds small object lists by hand, runs CheckForCollisions or ExplodeObject on them and reads
// the result back from the objects' Kind, ExplosionLife and ShieldCapacity and from their place in
// the list. List order matters throughout: the helpers append, so the object made first is the
// first member of its pairs. Tests that look at what is drawn call MoveAndDisplayObjects before
// the collision, so that there is something to erase, and FinishExplosions afterwards retires what
// has burnt out. Distances and break-up factors are globals that the tests overwrite, so a loop
// sets them anew for its cases. The last test compares the collision pass with the documented pair
// loop on random scenes.
class WorldCollisions : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        EnableSun = 0;
    }
    // A shell that will not run out of life during a test.
    ObjectStruct* AddShell(Vector Position) {
        ObjectStruct* Shell = Spawn(ShellPrototype, Position);
        Shell->ShellLife = 1000;
        return Shell;
    }
    // A shield counts as up when Shield is set and Capacity is above zero, so (1, 5) is shielded,
    // (0, 5) is bare and (1, 0) is spent.
    ObjectStruct* AddShip(Vector Position, int Shield, int Capacity) {
        ObjectStruct* Ship = Spawn(PlayerShipPrototype, Position);
        Ship->Shield = Shield;
        Ship->ShieldCapacity = Capacity;
        Ship->Fuel = 100;
        return Ship;
    }
};

int CountKind(ObjectKind Kind) {
    int Count = 0;
    for (ObjectStruct* O = ObjectList; O != nullptr; O = O->Next) Count += O->Kind == Kind;
    return Count;
}

TEST_F(WorldCollisions, ContactIsASquareWithStrictEdgesOnTruncatedDifferences) {
    struct Case {
        float Dx, Dy;
        bool Contact;
    };
    const Case Cases[] = {
        {10.0f, 0.0f, false}, {0.0f, 10.0f, false}, {-10.0f, 0.0f, false}, {0.0f, -10.0f, false},
        {9.5f, 9.5f, true},   {-9.5f, -9.5f, true}, {7.0f, 7.0f, true},    {9.99f, -9.99f, true},
        {10.4f, 0.0f, false}, {-10.9f, 1.0f, false}, {0.0f, 0.0f, true},   {9.5f, 10.0f, false},
    };
    for (const Case& C : Cases) {
        // Objects left over from the last case would join this one's pairs.
        ReturnAllObjects();
        ObjectStruct* A = AddShell({400.0f, 300.0f});
        ObjectStruct* B = AddShell({400.0f + C.Dx, 300.0f + C.Dy});
        CheckForCollisions();
        EXPECT_EQ(A->Kind == EXPLOSION, C.Contact) << C.Dx << ", " << C.Dy;
        EXPECT_EQ(B->Kind == EXPLOSION, C.Contact) << C.Dx << ", " << C.Dy;
    }
    // Distances too large for a float to hold exactly keep the same rule.
    struct Far {
        int Distance;
        float Dx;
        bool Contact;
    };
    // 16777217 has no exact float: rounded to 16777216 it would no longer exceed the difference,
    // and the first row would lose its contact. In the last row the difference is -2147483648,
    // whose absolute value needs a type wider than int and is above INT_MAX, so there is no
    // contact.
    const Far Fars[] = {{16777217, 16777216.0f, true}, {16777216, 16777216.0f, false},
                        {INT_MAX, 2147483520.0f, true}, {INT_MAX, 2147483648.0f, false}};
    for (const Far& F : Fars) {
        ReturnAllObjects();
        CollisionDistance = F.Distance;
        ObjectStruct* A = AddShell({0.0f, 0.0f});
        AddShell({F.Dx, 0.0f});
        CheckForCollisions();
        EXPECT_EQ(A->Kind == EXPLOSION, F.Contact) << F.Distance << " " << F.Dx;
    }
    CollisionDistance = 10;
    // A raised shield widens the square to ShieldSize.
    for (float Distance : {15.0f, 19.5f, 20.0f}) {
        ReturnAllObjects();
        ObjectStruct* Ship = AddShip({400.0f, 300.0f}, 1, 5);
        ObjectStruct* Shell = AddShell({400.0f + Distance, 300.0f - Distance});
        CheckForCollisions();
        // At 19.5 the differences truncate to 19 and the shield touches; at 20 the strict
        // comparison fails. The ship survives either way because its shield is up and the shell
        // has none.
        EXPECT_EQ(Shell->Kind == EXPLOSION, Distance < 20.0f) << Distance;
        EXPECT_EQ(Ship->Kind, SHIP);
    }
}

TEST_F(WorldCollisions, ShieldsDecideWhoIsDestroyed) {
    // These are set-ups rather than kinds: three of them are ships that differ just in their
    // shield. The underscore in SUN_ leaves SUN free to mean the ObjectKind in the expected
    // columns.
    enum Member { SHELL_, SHIP_BARE, SHIP_SHIELDED, SHIP_SPENT, SUN_, SMALL, MEDIUM };
    struct Case {
        const char* What;
        Member A, B;
        ObjectKind WantA, WantB;
        // A value of -1 marks a survivor, whose life is not checked.
        int LifeA, LifeB;   // ExplosionLife when exploded: 1 animated, 0 silent
    };
    // The first member is exploded first, and the second is animated unless the first already
    // shows an explosion. For a bare ship and a shell that gives lives 1 and 0. A shielded ship is
    // not exploded by a shell, so there the shell gets the animation. Two raised shields cancel
    // out and both ships go.
    const Case Cases[] = {
        {"bare ship, shell", SHIP_BARE, SHELL_, EXPLOSION, EXPLOSION, 1, 0},
        {"shielded ship, shell", SHIP_SHIELDED, SHELL_, SHIP, EXPLOSION, -1, 1},
        {"shell, shielded ship", SHELL_, SHIP_SHIELDED, EXPLOSION, SHIP, 1, -1},
        {"two shields", SHIP_SHIELDED, SHIP_SHIELDED, EXPLOSION, EXPLOSION, 1, 0},
        {"shield, bare ship", SHIP_SHIELDED, SHIP_BARE, SHIP, EXPLOSION, -1, 1},
        {"spent shield, shell", SHIP_SPENT, SHELL_, EXPLOSION, EXPLOSION, 1, 0},
        {"shielded ship, sun", SHIP_SHIELDED, SUN_, EXPLOSION, SUN, 1, -1},
        {"sun, shielded ship", SUN_, SHIP_SHIELDED, SUN, EXPLOSION, -1, 1},
        {"sun, shell", SUN_, SHELL_, SUN, EXPLOSION, -1, 1},
        {"small, sun", SMALL, SUN_, EXPLOSION, SUN, 1, -1},
        {"medium, sun", MEDIUM, SUN_, EXPLOSION, SUN, 1, -1},
        {"sun, medium", SUN_, MEDIUM, SUN, EXPLOSION, -1, 1},
    };
    // All members are put on the same spot, so contact is certain and the outcome depends on what
    // they are and on their order.
    auto Make = [this](Member M) -> ObjectStruct* {
        const Vector At{400.0f, 300.0f};
        switch (M) {
        case SHELL_: return AddShell(At);
        case SHIP_BARE: return AddShip(At, 0, 5);
        case SHIP_SHIELDED: return AddShip(At, 1, 5);
        case SHIP_SPENT: return AddShip(At, 1, 0);
        case SUN_: return Spawn(SunPrototype, At);
        case SMALL: return Spawn(AsteroidSmallPrototype, At);
        default: return Spawn(AsteroidMediumPrototype, At);
        }
    };
    for (const Case& C : Cases) {
        ReturnAllObjects();
        ObjectStruct* A = Make(C.A);
        ObjectStruct* B = Make(C.B);
        // Read before the pass, since members other than ships start with whatever capacity their
        // prototype has.
        const int CapacityA = A->ShieldCapacity, CapacityB = B->ShieldCapacity;
        CheckForCollisions();
        EXPECT_EQ(A->Kind, C.WantA) << C.What;
        EXPECT_EQ(B->Kind, C.WantB) << C.What;
        if (C.LifeA >= 0) {
            EXPECT_EQ(A->ExplosionLife, C.LifeA * ExplosionLifeC) << C.What;
        }
        if (C.LifeB >= 0) {
            EXPECT_EQ(B->ExplosionLife, C.LifeB * ExplosionLifeC) << C.What;
        }
        // Every contact costs both members a unit, whatever they are.
        EXPECT_EQ(A->ShieldCapacity, CapacityA - 1) << C.What;
        EXPECT_EQ(B->ShieldCapacity, CapacityB - 1) << C.What;
        // Nothing breaks up in the sun.
        EXPECT_EQ(SizeOfList(ObjectList), 2) << C.What;
    }
}

// The member earlier in the list gets the full life and the other gets 0, so a single
// FinishExplosions removes the second and leaves the first burning.
TEST_F(WorldCollisions, AShellAndASmallAsteroidShowOneExplosionInEitherOrder) {
    for (bool ShellFirst : {true, false}) {
        ReturnAllObjects();
        ObjectStruct* First = ShellFirst ? AddShell({100.0f, 100.0f}) : Spawn(AsteroidSmallPrototype, {100.0f, 100.0f});
        ObjectStruct* Second = ShellFirst ? Spawn(AsteroidSmallPrototype, {103.0f, 98.0f}) : AddShell({103.0f, 98.0f});
        CheckForCollisions();
        EXPECT_EQ(First->Kind, EXPLOSION);
        EXPECT_EQ(Second->Kind, EXPLOSION);
        EXPECT_EQ(First->ExplosionLife, ExplosionLifeC) << ShellFirst;
        EXPECT_EQ(Second->ExplosionLife, 0) << ShellFirst;
        FinishExplosions();
        EXPECT_EQ(ListOf(ObjectList), std::vector<ObjectStruct*>{First});
    }
}

// A break-up leaves no explosion and makes ExplodeObject return 0, so the shell is animated even
// as second member. With the shell first, the asteroid is exploded unanimated and still breaks up.
TEST_F(WorldCollisions, AShellBreaksAMediumAsteroidIntoSmallOnesInEitherOrder) {
    for (bool ShellFirst : {true, false}) {
        ReturnAllObjects();
        ObjectStruct* Shell = nullptr;
        if (ShellFirst) Shell = AddShell({100.0f, 100.0f});
        Spawn(AsteroidMediumPrototype, {100.0f, 100.0f});
        if (!ShellFirst) Shell = AddShell({100.0f, 100.0f});
        CheckForCollisions();
        EXPECT_EQ(Shell->Kind, EXPLOSION);
        EXPECT_EQ(Shell->ExplosionLife, ExplosionLifeC) << ShellFirst;
        // The count holds as long as the pieces land out of reach of the shell and of each other;
        // otherwise the same pass would go on to destroy them.
        EXPECT_EQ(CountKind(ASTEROID_SMALL), AsteroidBreakupFactor) << ShellFirst;
        EXPECT_EQ(SizeOfList(ObjectList), 1 + AsteroidBreakupFactor);
    }
}

// Whether A is an explosion is asked once, when its pass begins. A explodes against B, then again
// against C, and each time it takes the animation and leaves the other with life 0.
TEST_F(WorldCollisions, AFirstMemberDestroyedInItsPassIsExplodedAgainByLaterContacts) {
    ObjectStruct* A = AddShell({100.0f, 100.0f});
    ObjectStruct* B = AddShell({101.0f, 100.0f});
    ObjectStruct* C = AddShell({102.0f, 100.0f});
    // A value other than zero, so that the check below can see the explosion reset it.
    A->Angle = 7;
    CheckForCollisions();
    EXPECT_EQ(A->ExplosionLife, ExplosionLifeC);
    EXPECT_EQ(A->Angle, 0);
    EXPECT_EQ(B->ExplosionLife, 0);
    EXPECT_EQ(C->ExplosionLife, 0);
    EXPECT_EQ(C->Kind, EXPLOSION);
}

// Pieces counts the asteroid itself, which is reused as the first piece. Moved is false for a
// factor of zero or less, where the asteroid shrinks one size in place.
struct BreakupCase {
    int Factor;
    ObjectKind From, To;
    int Pieces;
    bool Moved;
};

TEST_F(WorldCollisions, BreakUpFansThePiecesOutFromOneRandomDirection) {
    const BreakupCase Cases[] = {
        {3, ASTEROID_MEDIUM, ASTEROID_SMALL, 3, true},     {4, ASTEROID_LARGE, ASTEROID_MEDIUM, 4, true},
        {2, ASTEROID_XTRA_LARGE, ASTEROID_LARGE, 2, true}, {1, ASTEROID_MEDIUM, ASTEROID_SMALL, 1, true},
        {-2, ASTEROID_LARGE, ASTEROID_MEDIUM, 1, false},   {0, ASTEROID_MEDIUM, ASTEROID_SMALL, 1, false},
    };
    // Indexed by ObjectKind, as is Images below, so both must keep the enum's order from
    // extra-large downwards.
    const ObjectStruct* Prototypes[] = {&AsteroidXtraLargePrototype, &AsteroidLargePrototype,
                                        &AsteroidMediumPrototype};
    const Image* Images[] = {AsteroidXtraLargeImage, AsteroidLargeImage, AsteroidMediumImage,
                             AsteroidSmallImage};
    for (const BreakupCase& C : Cases) {
        ReturnAllObjects();
        AsteroidBreakupFactor = C.Factor;
        // Hit and After stand on either side of the asteroid in the list, so that a piece inserted
        // in the wrong place shows. Their positions don't matter, because ExplodeObject is called
        // directly.
        ObjectStruct* Hit = AddShell({0.0f, 0.0f});
        ObjectStruct* Asteroid = Spawn(*Prototypes[C.From], {300.0f, 200.0f}, {0.5f, -0.25f});
        ObjectStruct* After = AddShell({700.0f, 500.0f});
        Asteroid->RotateCW = 1;
        // The draws: the direction, then per piece its angle and its spin.
        SeedRandom(99);
        // The direction is drawn even when the asteroid merely shrinks; the angle and spin draws
        // are made just for pieces that fan out.
        int Direction = Random() % 360;
        std::vector<int> Angles, Spins;
        for (int I = 0; I < (C.Moved ? C.Pieces : 0); ++I) {
            Angles.push_back(Random() % 360);
            Spins.push_back(Random() % 10);
        }
        // The draw that follows the break-up. Meeting it again after ExplodeObject shows that
        // exactly the predicted number of draws was used.
        const int Next = Random();
        SeedRandom(99);
        EXPECT_EQ(ExplodeObject(Asteroid, Hit, 1), 0);
        EXPECT_EQ(Random(), Next) << C.Factor;
        // The pieces follow the asteroid, before what came after it.
        std::vector<ObjectStruct*> List = ListOf(ObjectList);
        ASSERT_EQ(List.size(), 2u + C.Pieces) << C.Factor;
        EXPECT_EQ(List[1], Asteroid);
        EXPECT_EQ(List.back(), After);
        // With a factor of 3 the step is 120, so a first direction of 300 is followed by 60 and
        // 180.
        const int Step = 360 / (C.Factor > 0 ? C.Factor : 1);
        for (int I = 0; I < C.Pieces; ++I) {
            const ObjectStruct* Piece = List[1 + I];
            EXPECT_EQ(Piece->Kind, C.To) << C.Factor;
            EXPECT_EQ(Piece->Images, Images[C.To]) << C.Factor;
            // A piece that did not move keeps the position, velocity and spin of the asteroid.
            if (!C.Moved) {
                EXPECT_EQ(Piece->Position.x, 300.0f);
                EXPECT_EQ(Piece->Velocity.x, 0.5f);
                EXPECT_EQ(Piece->RotateCW, 1);
                continue;
            }
            EXPECT_FLOAT_EQ(Piece->Position.x, 300.0f + AsteroidBreakupDistance * Cos[Direction]) << C.Factor << " " << I;
            EXPECT_FLOAT_EQ(Piece->Position.y, 200.0f + AsteroidBreakupDistance * Sin[Direction]) << C.Factor << " " << I;
            EXPECT_FLOAT_EQ(Piece->Velocity.x, 0.5f + AsteroidBreakupVelocityPPC * Cos[Direction]);
            EXPECT_FLOAT_EQ(Piece->Velocity.y, -0.25f + AsteroidBreakupVelocityPPC * Sin[Direction]);
            EXPECT_EQ(Piece->Angle, Angles[I]);
            // Spins run from 0 to 9: 0 to 2 turn counter-clockwise, 7 to 9 clockwise, and 3 to 6
            // leave the piece without spin.
            EXPECT_EQ(Piece->RotateCCW, Spins[I] <= 2 ? 1 : 0);
            EXPECT_EQ(Piece->RotateCW, Spins[I] >= 7 ? 1 : 0);
            // The remainder keeps the direction a valid index into Cos and Sin.
            Direction = (Direction + Step) % 360;
        }
    }
}

// A factor of thousands would fill the memory within a few cycles: pieces
// that start this close together break each other up again at once.
TEST_F(WorldCollisions, AHugeFactorFansOnePiecePerDegreeAndNeverOverfillsTheField) {
    // Dividing 360 by this factor would give a step of 0 and send all pieces the same way, so the
    // distinct places counted below show that the factor was capped before the step was taken.
    AsteroidBreakupFactor = INT_MAX;
    ObjectList = nullptr;
    ObjectStruct* Asteroid = Spawn(AsteroidLargePrototype, {300.0f, 200.0f});
    EXPECT_EQ(ExplodeObject(Asteroid, nullptr, 1), 0);
    std::set<std::pair<float, float>> Places;
    for (const ObjectStruct* Piece : ListOf(ObjectList)) Places.insert({Piece->Position.x, Piece->Position.y});
    EXPECT_EQ(SizeOfList(ObjectList), NUM_ANGLES);
    EXPECT_EQ(Places.size(), static_cast<std::size_t>(NUM_ANGLES)) << "one direction per piece";

    // Near the limit only what fits is made; at it the asteroid only shrinks.
    while (SizeOfList(ObjectList) < MAX_LIVE_OBJECTS - 10) Spawn(ShellPrototype, {10.0f, 10.0f});
    // This brings the list to nine below the limit, so the asteroid becomes ten pieces, itself
    // included.
    Asteroid = Spawn(AsteroidMediumPrototype, {500.0f, 200.0f});
    ExplodeObject(Asteroid, nullptr, 1);
    EXPECT_EQ(SizeOfList(ObjectList), MAX_LIVE_OBJECTS);
    // Spawn does not look at the limit, so the list is now one over it; the break-up adds nothing
    // and the asteroid just drops to medium.
    Asteroid = Spawn(AsteroidLargePrototype, {500.0f, 400.0f});
    ExplodeObject(Asteroid, nullptr, 1);
    EXPECT_EQ(SizeOfList(ObjectList), MAX_LIVE_OBJECTS + 1);
    EXPECT_EQ(Asteroid->Kind, ASTEROID_MEDIUM);
}

// The second member's shield is read anew for each pair. The first shell meets a raised shield and
// takes its last unit; the second shell then finds it down, and at a distance of 5 both are
// destroyed, leaving the capacity at -1.
TEST_F(WorldCollisions, ASpentShieldStopsCountingAtTheNextPairAsSecondMember) {
    // The two shells are exactly CollisionDistance apart and do not touch.
    AddShell({395.0f, 300.0f});
    AddShell({405.0f, 300.0f});
    ObjectStruct* Ship = AddShip({400.0f, 300.0f}, 1, 1);
    // Draws the shield circle, so that the blank canvas at the end proves an erasure.
    MoveAndDisplayObjects();
    ASSERT_EQ(Ship->ShieldLastCycle, 1);
    ASSERT_GT(CountPixels(CLR_PINK) + CountPixels(CLR_WHITE), 0);
    CheckForCollisions();
    EXPECT_EQ(Ship->Kind, EXPLOSION);
    EXPECT_EQ(Ship->ShieldCapacity, -1);
    // The shield circle went with the ship although the shield had given out.
    EXPECT_TRUE(CanvasIsBlack());
}

// The ship now comes first, and its shield is read once for its whole pass. The first shell takes
// the capacity to 0 and the second to -1, yet both meet the shield and the ship survives.
TEST_F(WorldCollisions, AFirstMemberKeepsTheShieldItHadWhenItsPassBegan) {
    ObjectStruct* Ship = AddShip({400.0f, 300.0f}, 1, 1);
    ObjectStruct* One = AddShell({395.0f, 300.0f});
    ObjectStruct* Two = AddShell({405.0f, 300.0f});
    MoveAndDisplayObjects();
    CheckForCollisions();
    EXPECT_EQ(Ship->Kind, SHIP);
    EXPECT_EQ(Ship->ShieldCapacity, -1);
    EXPECT_EQ(One->Kind, EXPLOSION);
    EXPECT_EQ(Two->Kind, EXPLOSION);
    // Next cycle the spent shield is taken down and its circle erased.
    FinishExplosions();
    MoveAndDisplayObjects();
    EXPECT_EQ(Ship->ShieldLastCycle, 0);
    EXPECT_EQ(CountPixels(CLR_PINK) + CountPixels(CLR_WHITE), 0);
}

TEST_F(WorldCollisions, AnExplosionIsSeenForItsLifeLessOneCycles) {
    // The image is built while the longest life of the loop below is set; the loop then changes
    // the life alone.
    ExplosionLifeC = 26;
    BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
    for (int Life : {-3, 0, 1, 2, 5, 26}) {
        ReturnAllObjects();
        ExplosionLifeC = Life;
        ObjectStruct* Shell = AddShell({200.0f, 200.0f});
        MoveAndDisplayObjects();
        EXPECT_EQ(ExplodeObject(Shell, nullptr, 1), 1);
        EXPECT_EQ(Shell->ExplosionLife, Life);
        // Runs before the first display, which is why one cycle of the life is never seen. A life
        // of 2 drops to 1, is shown once at age 1 and is then retired; a life of 1 or less goes at
        // once.
        FinishExplosions();
        std::vector<int> AgesSeen;
        // The bound ends the loop if an explosion should never finish.
        while (InList(Shell, ObjectList) && AgesSeen.size() < 400) {
            MoveAndDisplayObjects();
            AgesSeen.push_back(Shell->Angle);
            FinishExplosions();
        }
        std::vector<int> Want;
        for (int Age = 1; Age <= Life - 1; ++Age) Want.push_back(Age);
        EXPECT_EQ(AgesSeen, Want) << Life;
        EXPECT_EQ(FreeList, Shell);
        EXPECT_TRUE(CanvasIsBlack()) << Life;
    }
}

TEST_F(WorldCollisions, FinishedExplosionsGoToTheFreeListAndTheRestStays) {
    auto Explosion = [this](int Life) {
        ObjectStruct* E = AddShell({100.0f, 100.0f});
        // Exploded without animation, then given the life the case needs.
        ExplodeObject(E, nullptr, 0);
        E->ExplosionLife = Life;
        return E;
    };
    // Finished explosions stand at the head, in the middle and at the tail, so that unlinking is
    // tried at each place.
    ObjectStruct* E1 = Explosion(1);
    ObjectStruct* Ship = AddShip({300.0f, 300.0f}, 0, 0);
    ObjectStruct* E3 = Explosion(0);
    ObjectStruct* E4 = Explosion(5);
    ObjectStruct* Shell = AddShell({500.0f, 300.0f});
    ObjectStruct* E6 = Explosion(1);
    ObjectStruct* Spare = NewObject(&ShellPrototype);
    // Gives the free list a known content, so that its whole order can be checked.
    FreeList = Spare;
    FinishExplosions();
    EXPECT_EQ(ListOf(ObjectList), (std::vector<ObjectStruct*>{Ship, E4, Shell}));
    // Each finished explosion is pushed on the front as the list is walked, so they come out in
    // reverse, ahead of what was already free.
    EXPECT_EQ(ListOf(FreeList), (std::vector<ObjectStruct*>{E6, E3, E1, Spare}));
    EXPECT_EQ(E4->ExplosionLife, 4);
}

}  // namespace

namespace {

struct Outcome {
    int Kind, Angle, Life, Capacity, CCW, CW;
    float X, Y, Vx, Vy;
    // Floats are compared exactly: both runs must do the same arithmetic in the same order, and a
    // tolerance would hide a difference.
    bool operator==(const Outcome&) const = default;
};

// A crowded random scene of every kind, ships with and without shields,
// positions on whole and half pixels so that edges are met exactly, and
// varied distances and break-up factors.
std::vector<Outcome> RunScene(std::uint32_t SceneSeed, void (*Test)()) {
    ReturnAllObjects();
    SeedRandom(SceneSeed);   // a scene's own break-ups draw too
    std::uint32_t S = SceneSeed;
    // A generator of its own, so that the layout does not depend on how many draws the scene's
    // break-ups take from Random. The low bits are dropped because they repeat after short periods
    // in a generator of this form.
    auto Next = [&S](int N) {
        S = S * 1664525u + 1013904223u;
        return static_cast<int>((S >> 8) % static_cast<std::uint32_t>(N));
    };
    const ObjectStruct* Kinds[] = {&ShellPrototype, &AsteroidSmallPrototype, &AsteroidMediumPrototype,
                                   &AsteroidLargePrototype, &AsteroidXtraLargePrototype, &PlayerShipPrototype,
                                   &EnemyShipPrototype, &ShellPrototype};
    const int Factors[] = {3, 3, 1, 4, 0, -1, 2};
    AsteroidBreakupFactor = Factors[Next(7)];
    CollisionDistance = Next(4) == 0 ? 7 : 10;
    ShieldSize = Next(4) == 0 ? 5 : 20;   // a shield may even be smaller
    if (Next(3) == 0) Spawn(SunPrototype, {50.0f, 50.0f});
    // From 10 to 49 objects within about 100 by 100 pixels, dense enough for chains of contacts.
    const int Count = 10 + Next(40);
    for (int I = 0; I < Count; ++I) {
        ObjectStruct* O = Spawn(*Kinds[Next(8)], {Next(200) * 0.5f, Next(200) * 0.5f});
        O->ShellLife = 100;
        O->Shield = Next(2);
        // Capacities of 0 to 2 let shields run out in the middle of a pass, where the moment a
        // shield is read decides the outcome.
        O->ShieldCapacity = Next(3);
        // About one in ten is hit beforehand, which puts explosions in the list for the pass to
        // skip; larger asteroids break up here instead.
        if (Next(10) == 0) ExplodeObject(O, nullptr, 1);
    }
    // Starts the pass at a known point of the random sequence, however many draws building the
    // scene took.
    SeedRandom(SceneSeed);
    Test();
    std::vector<Outcome> Result;
    for (const ObjectStruct* O = ObjectList; O != nullptr; O = O->Next)
        Result.push_back(Outcome{O->Kind, O->Angle, O->ExplosionLife, O->ShieldCapacity, O->RotateCCW,
                                 O->RotateCW, O->Position.x, O->Position.y, O->Velocity.x, O->Velocity.y});
    // The next draw goes in as a last entry, so a pass that used more or fewer draws fails even
    // when all objects agree.
    Result.push_back(Outcome{Random(), 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f});
    return Result;
}

TEST_F(WorldCollisions, TheCollisionTestAgreesWithTheDocumentedPairLoop) {
    int Contacts = 0;
    for (std::uint32_t Scene = 1; Scene <= 500; ++Scene) {
        const std::vector<Outcome> Want = RunScene(Scene, DocumentedCollisions);
        const std::vector<Outcome> Got = RunScene(Scene, CheckForCollisions);
        // Must stop the test on a mismatch, since the loop below indexes both results by the
        // length of one.
        ASSERT_EQ(Got.size(), Want.size()) << "scene " << Scene;
        for (std::size_t I = 0; I < Want.size(); ++I) ASSERT_TRUE(Got[I] == Want[I]) << "scene " << Scene << " object " << I;
        // Counts the explosions left in the list, including those made while the scene was built.
        // The total guards against scenes so sparse that agreement would mean little.
        for (const Outcome& O : Want) Contacts += O.Kind == EXPLOSION;
    }
    EXPECT_GT(Contacts, 1000);
}

}  // namespace
