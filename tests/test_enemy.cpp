// The automatic pilot on hand-built objects: the contact window, the orbit
// phase, the incoming list, the predicted shot with its steering, and the
// choices of the fighting phase.
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "enemy.h"
#include "test_support.h"

namespace {

// Sentinel stored in time fields and output arguments before a call. Finding it afterwards proves
// the pilot did not write there, which a default of 0 could not show, because 0 is also a real
// result.
constexpr int UNTOUCHED = -12345;

// On the default scenario's parameters (GameTest sets them). The objects
// live on the test's stack, so the lists must not outlive it.
class EnemyTest : public GameTest {
protected:
    // The test body's locals are already gone when this runs, so ObjectList still points at dead
    // objects. Both globals are cleared before the base teardown so that nothing after this point
    // can follow them.
    void TearDown() override {
        ObjectList = nullptr;
        Sun = nullptr;
        GameTest::TearDown();
    }
};

// Copies the prototype by value, so a test may change the object without touching the shared
// prototype. Both links start null: the object is in no list until LinkList sets Next or a list
// build sets AuxNext.
ObjectStruct MakeObject(const ObjectStruct& Prototype, float X, float Y, float Vx = 0.0f,
                        float Vy = 0.0f, int Angle = 0) {
    ObjectStruct Object = Prototype;
    Object.Position = {X, Y};
    Object.Velocity = {Vx, Vy};
    Object.Angle = Angle;
    Object.TimeToImpact = UNTOUCHED;
    Object.Next = nullptr;
    Object.AuxNext = nullptr;
    return Object;
}

// OrbitAchieved defaults to 1, which puts the ship directly in the fighting phase. The orbit tests
// pass 0 to start before it.
ObjectStruct MakeShip(float X, float Y, float Vx = 0.0f, float Vy = 0.0f, int Angle = 0,
                      int OrbitAchieved = 1) {
    ObjectStruct Ship = MakeObject(EnemyShipPrototype, X, Y, Vx, Vy, Angle);
    Ship.OrbitAchieved = OrbitAchieved;
    Ship.Shells = 100;
    return Ship;
}

// Goes through the vector backwards and pushes each object at the front, so ObjectList ends up in
// the vector's order. Tests of ties depend on that order. An empty vector leaves the list null,
// and objects not named keep their old Next.
void LinkList(const std::vector<ObjectStruct*>& Objects) {
    ObjectList = nullptr;
    for (auto It = Objects.rbegin(); It != Objects.rend(); ++It) {
        (*It)->Next = ObjectList;
        ObjectList = *It;
    }
}

struct Controls {
    int Fire, RotateCCW, RotateCW, Shield, Thrust;
};

Controls ControlsOf(const ObjectStruct& Ship) {
    return {Ship.Fire, Ship.RotateCCW, Ship.RotateCW, Ship.Shield, Ship.Thrust};
}

// Raises every control before a call, so that an expected 0 shows the pilot cleared it and did not
// merely find it unset.
void SetAllControls(ObjectStruct& Ship) {
    Ship.Fire = 1;
    Ship.RotateCCW = 1;
    Ship.RotateCW = 1;
    Ship.Shield = 1;
    Ship.Thrust = 1;
}

// Reads the controls once into a local and uses EXPECT, so one failing call reports each wrong
// control by name. The local is called C_ because callers pass arguments such as C.Ccw from a loop
// variable C, which a local named C would hide.
#define EXPECT_CONTROLS(Ship, F, Ccw, Cw, Sh, Th)      \
    do {                                               \
        const Controls C_ = ControlsOf(Ship);          \
        EXPECT_EQ(C_.Fire, F) << "Fire";               \
        EXPECT_EQ(C_.RotateCCW, Ccw) << "RotateCCW";   \
        EXPECT_EQ(C_.RotateCW, Cw) << "RotateCW";      \
        EXPECT_EQ(C_.Shield, Sh) << "Shield";          \
        EXPECT_EQ(C_.Thrust, Th) << "Thrust";          \
    } while (0)

// ---------------------------------------------------------------------------
// IsPotentialCollision

struct WindowCase {
    const char* Name;
    float P1x, P1y, V1x, V1y, P2x, P2y, V2x, V2y, Distance;
    int Result;
    // False for the cases where one axis has almost no relative speed. The function then returns 0
    // and must leave both output arguments as they were.
    bool Written;
    int Earliest, Latest;
};

// Each axis gives a window of (gap - Distance) / speed to (gap + Distance) / speed, and the result
// is their overlap. In "axes never overlap" x gives 90 to 110 and y gives 45 to 55, so the later
// start is 90, the earlier end is 55, and there is no contact. A window that ends before cycle 0
// also gives 0, while one ending exactly at 0 still counts.
TEST_F(EnemyTest, ContactWindowTable) {
    const std::vector<WindowCase> Cases = {
        {"approaching", 0, 0, 1, 1, 100, 100, 0, 0, 10, 1, true, 90, 110},
        {"approaching, second moves", 0, 0, 0, 0, 100, 100, -1, -1, 10, 1, true, 90, 110},
        {"receding", 0, 0, -1, -1, 100, 100, 0, 0, 10, 0, true, -110, -90},
        {"in contact and parting", 0, 0, -1, -1, 5, 5, 0, 0, 10, 1, true, -15, 5},
        {"window closes exactly now", 0, 0, -1, -1, 10, 10, 0, 0, 10, 1, true, -20, 0},
        {"axes never overlap", 0, 0, 1, 2, 100, 100, 0, 0, 10, 0, true, 90, 55},
        {"bounds truncate toward zero", 0, 0, 3, 3, 100, 100, 0, 0, 10, 1, true, 30, 36},
        {"negative bound truncates toward zero", 0, 0, 3, 3, -3.5f, -3.5f, 0, 0, 10, 1, true, -4, 2},
        {"x parallel below the limit", 0, 0, 5e-9f, 1, 0, 50, 0, 0, 10, 0, false, 0, 0},
        {"y parallel below the limit", 0, 0, 1, 5e-9f, 50, 0, 0, 0, 10, 0, false, 0, 0},
        {"x just above the limit", 0, 0, 2e-8f, 1, 0, 50, 0, 0, 10, 1, true, 40, 60},
        {"huge bounds saturate high", 0, 0, 2e-8f, 1, 1e6f, 50, 0, 0, 10, 0, true, INT_MAX, 60},
        {"huge bounds saturate both ways", 0, 0, 2e-8f, 1, 0, 500, 0, 0, 100, 1, true, 400, 600},
    };
    for (const WindowCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Refilled for each case, so that a value written by the previous case cannot pass for an
        // untouched one.
        int Earliest = UNTOUCHED, Latest = UNTOUCHED;
        const int Result = IsPotentialCollision(C.P1x, C.P1y, C.V1x, C.V1y, C.P2x, C.P2y, C.V2x,
                                                C.V2y, C.Distance, &Earliest, &Latest);
        EXPECT_EQ(Result, C.Result);
        if (C.Written) {
            EXPECT_EQ(Earliest, C.Earliest);
            EXPECT_EQ(Latest, C.Latest);
        } else {
            EXPECT_EQ(Earliest, UNTOUCHED);
            EXPECT_EQ(Latest, UNTOUCHED);
        }
    }
}

// ---------------------------------------------------------------------------
// Orbit phase

class OrbitTest : public EnemyTest {
protected:
    // Puts the sun at (400, 300) and points the global at it. The sun is not linked into
    // ObjectList, so the pilot can learn of it only through Sun.
    void SetUp() override {
        EnemyTest::SetUp();
        SunObject = MakeObject(SunPrototype, 400, 300);
        Sun = &SunObject;
    }
    // A fixture member and not a local of SetUp, because Sun must stay valid through the whole
    // test body until TearDown clears it.
    ObjectStruct SunObject{};
};

TEST_F(OrbitTest, TurnsTowardTheNearerTangentialHeading) {
    // The ship lies 200 pixels right of the sun: the tangential headings
    // are 90 and 270.
    struct Case {
        int Angle;
        int Ccw, Cw;
    };
    // The expected turn is the shorter way to 90 or 270. From 355 it is 85 degrees down to 270
    // against 95 up to 90, so clockwise. Heading 0 is equally far from both and goes
    // counterclockwise.
    const std::vector<Case> Cases = {
        {0, 1, 0}, {10, 1, 0}, {80, 1, 0}, {100, 0, 1}, {170, 0, 1},
        {200, 1, 0}, {260, 1, 0}, {280, 0, 1}, {350, 0, 1}, {355, 0, 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Angle);
        ObjectStruct Ship = MakeShip(600, 300, 0, 0, C.Angle, 0);
        SetAllControls(Ship);
        EnemyShipActions(&Ship, nullptr);
        EXPECT_CONTROLS(Ship, 0, C.Ccw, C.Cw, 0, 0);
        EXPECT_EQ(Ship.OrbitAchieved, 0);
    }
}

TEST_F(OrbitTest, NoTurnWhenTheNextStepCrossesTheTangentThrustsUpToOrbitSpeed) {
    // Vorbit at radius 200 is sqrt(1090.909 / 200), about 2.3355.
    for (int Angle : {89, 268}) {
        SCOPED_TRACE(Angle);
        ObjectStruct Ship = MakeShip(600, 300, 0, 0, Angle, 0);
        EnemyShipActions(&Ship, nullptr);
        EXPECT_CONTROLS(Ship, 0, 0, 0, 0, 1);
        EXPECT_EQ(Ship.OrbitAchieved, 0);

        // The same ship goes through three calls, so the order matters. A speed of 2.33 is still
        // just below the orbit speed and keeps the thrust on.
        Ship.Velocity = {0.0f, 2.33f};
        EnemyShipActions(&Ship, nullptr);
        EXPECT_CONTROLS(Ship, 0, 0, 0, 0, 1);
        EXPECT_EQ(Ship.OrbitAchieved, 0);

        // Only the length of the velocity counts: sqrt(1 + 4.84) is about 2.417, above 2.3355,
        // although neither component reaches that alone. The phase ends for both headings,
        // whichever way the ship is moving.
        Ship.Velocity = {1.0f, -2.2f};
        EnemyShipActions(&Ship, nullptr);
        EXPECT_CONTROLS(Ship, 0, 0, 0, 0, 0);
        EXPECT_EQ(Ship.OrbitAchieved, 1);
    }
}

TEST_F(OrbitTest, OnceInOrbitThePilotFightsAndNeverReturnsToThePhase) {
    // With both switches off the fighting phase sets no control, so anything set in the second
    // call could only come from the orbit phase.
    EnableDefense = 0;
    EnableOffense = 0;
    ObjectStruct Ship = MakeShip(600, 300, 0, 2.4f, 89, 0);
    EnemyShipActions(&Ship, nullptr);
    ASSERT_EQ(Ship.OrbitAchieved, 1);
    // Slow again and pointing off the tangent: no orbit manoeuvre any more.
    Ship.Velocity = {0.0f, 0.0f};
    // At heading 0 and this place the orbit phase would turn counterclockwise, so all controls at
    // 0 show that it was skipped.
    Ship.Angle = 0;
    SetAllControls(Ship);
    EnemyShipActions(&Ship, nullptr);
    EXPECT_CONTROLS(Ship, 0, 0, 0, 0, 0);
    EXPECT_EQ(Ship.OrbitAchieved, 1);
}

TEST_F(OrbitTest, ZeroRotationVelocityNeverLeavesThePhase) {
    // With a step of 0 the next heading equals the present one and never crosses a tangent. The
    // pilot then keeps turning clockwise, even at exactly 90 or 270, and a speed of 5, well above
    // the orbit speed, does not end the phase.
    RotationVelocityDPC = 0;
    for (int Angle : {0, 89, 90, 180, 268, 270}) {
        SCOPED_TRACE(Angle);
        ObjectStruct Ship = MakeShip(600, 300, 0, 5.0f, Angle, 0);
        EnemyShipActions(&Ship, nullptr);
        EXPECT_CONTROLS(Ship, 0, 0, 1, 0, 0);
        EXPECT_EQ(Ship.OrbitAchieved, 0);
    }
}

TEST_F(OrbitTest, TurnStepsOutsideAFullTurnStayInsideTheTables) {
    // -723 reduces to -3 and 363 to 3 within a full turn. INT_MAX and INT_MIN would overflow if
    // they were added to or subtracted from a heading before being reduced.
    for (int Step : {-3, -723, 363, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(Step);
        RotationVelocityDPC = Step;
        for (int Angle : {0, 1, 359}) {
            ObjectStruct Ship = MakeShip(600, 300, 0, 0, Angle, 0);
            EnemyShipActions(&Ship, nullptr);
            // No particular direction is required for such steps, only that the pilot picks at
            // most one of the two turns and thrust.
            EXPECT_LE(Ship.RotateCCW + Ship.RotateCW + Ship.Thrust, 1);
        }
    }
    // -3 is the same step as 357: from heading 1 the next heading is 358.
    RotationVelocityDPC = -3;
    ObjectStruct Ship = MakeShip(600, 300, 0, 0, 1, 0);
    EnemyShipActions(&Ship, nullptr);
    RotationVelocityDPC = 357;
    ObjectStruct Same = MakeShip(600, 300, 0, 0, 1, 0);
    EnemyShipActions(&Same, nullptr);
    EXPECT_EQ(Ship.RotateCCW, Same.RotateCCW);
    EXPECT_EQ(Ship.RotateCW, Same.RotateCW);
}

TEST_F(EnemyTest, WithoutASunThePilotFightsFromTheStart) {
    ObjectStruct Ship = MakeShip(0, 0, 0, 0, 0, 0);
    ObjectStruct Opponent = MakeObject(PlayerShipPrototype, 100, 0, 0, 0.5f);
    LinkList({&Ship, &Opponent});
    EnableDefense = 0;
    EnemyShipActions(&Ship, &Opponent);
    EXPECT_CONTROLS(Ship, 1, 0, 0, 0, 0);
    // The flag stays 0: the fight starts because Sun is null, not because the orbit was marked as
    // reached.
    EXPECT_EQ(Ship.OrbitAchieved, 0);
}

TEST_F(EnemyTest, OnlyALiveShipIsPiloted) {
    // A null ship must be accepted and ignored. The wreck below goes further: its controls are not
    // even cleared, so all five ones remain.
    EnemyShipActions(nullptr, nullptr);
    ObjectStruct Wreck = MakeShip(0, 0);
    Wreck.Kind = EXPLOSION;
    SetAllControls(Wreck);
    EnemyShipActions(&Wreck, nullptr);
    EXPECT_CONTROLS(Wreck, 1, 1, 1, 1, 1);
}

// ---------------------------------------------------------------------------
// FindIncomingObjects

TEST_F(EnemyTest, IncomingListIsOrderedByTimeAndKeepsListOrderForTies) {
    ObjectStruct Target = MakeShip(0, 0);
    // Moving toward the target at -1 or -2 per cycle on both axes; with the
    // caution square of 20 the contact starts at (offset - 20) / speed.
    ObjectStruct A = MakeObject(AsteroidLargePrototype, 100, 100, -1, -1);     // 80
    ObjectStruct Boom = MakeObject(ExplosionPrototype, 50, 50, -1, -1);        // would be 30
    Boom.Kind = EXPLOSION;
    ObjectStruct B = MakeObject(ShellPrototype, 50, 50, -1, -1);               // 30
    ObjectStruct TheSun = MakeObject(SunPrototype, 30, 30, -1, -1);            // would be 10
    ObjectStruct C = MakeObject(PlayerShipPrototype, 200, 200, -2, -2);        // 90
    ObjectStruct D = MakeObject(AsteroidSmallPrototype, 100, 100, -1, -1);     // 80
    ObjectStruct Away = MakeObject(AsteroidMediumPrototype, 100, 100, 1, 1);   // receding
    ObjectStruct F = MakeObject(ShellPrototype, 60, 60, -1.25f, -1.25f);       // 32
    ObjectStruct G = MakeObject(ShellPrototype, 50, 50, -1, -1);               // 30
    // Stale links to the target, as an earlier build could leave them. The build must overwrite
    // the links of its members and end the last one with null, or the walk below would run on into
    // the target.
    for (ObjectStruct* O : {&A, &B, &C, &D, &Away, &F, &G}) O->AuxNext = &Target;
    LinkList({&A, &Boom, &Target, &B, &TheSun, &C, &D, &Away, &F, &G});

    std::vector<ObjectStruct*> Order;
    for (ObjectStruct* O = FindIncomingObjects(&Target); O != nullptr; O = O->AuxNext) {
        Order.push_back(O);
        // Ten objects are linked, so a longer walk means a cycle. The assertion stops the test
        // there instead of looping forever.
        ASSERT_LE(Order.size(), 10u) << "the incoming list does not end";
    }
    const std::vector<ObjectStruct*> Expected = {&B, &G, &F, &A, &D, &C};
    EXPECT_EQ(Order, Expected);
    EXPECT_EQ(B.TimeToImpact, 30);
    EXPECT_EQ(G.TimeToImpact, 30);
    EXPECT_EQ(F.TimeToImpact, 32);
    EXPECT_EQ(A.TimeToImpact, 80);
    EXPECT_EQ(D.TimeToImpact, 80);
    EXPECT_EQ(C.TimeToImpact, 90);
    // Times are written only for objects that join the list: the explosion, the sun, the target
    // itself and the receding asteroid keep the sentinel.
    EXPECT_EQ(Boom.TimeToImpact, UNTOUCHED);
    EXPECT_EQ(TheSun.TimeToImpact, UNTOUCHED);
    EXPECT_EQ(Target.TimeToImpact, UNTOUCHED);
    EXPECT_EQ(Away.TimeToImpact, UNTOUCHED);
}

TEST_F(EnemyTest, NothingIncomingGivesAnEmptyList) {
    ObjectStruct Target = MakeShip(0, 0, 1, 1);
    ObjectStruct Along = MakeObject(ShellPrototype, 50, 50, 1, -1);   // moves with it in x
    ObjectStruct Far = MakeObject(ShellPrototype, 50, 5000, -1, 1);   // passes far away
    // Both shells have zero relative speed on one axis, Along in x and Far in y, so neither gets a
    // contact window. The second call below covers an empty object list.
    LinkList({&Target, &Along, &Far});
    EXPECT_EQ(FindIncomingObjects(&Target), nullptr);
    ObjectList = nullptr;
    EXPECT_EQ(FindIncomingObjects(&Target), nullptr);
}

// The incoming list built by inserting each incoming object before the first
// member with a later time, as the pilot once did: the reference for the
// sorted build.
ObjectStruct* IncomingByInsertion(ObjectStruct* Target) {
    const float Distance = static_cast<float>(CautionDistance);
    ObjectStruct* Head = nullptr;
    for (ObjectStruct* Object = ObjectList; Object != nullptr; Object = Object->Next) {
        if (Object == Target || Object->Kind == EXPLOSION || Object->Kind == SUN) continue;
        int Earliest = 0, Latest = 0;
        if (!IsPotentialCollision(Target->Position.x, Target->Position.y, Target->Velocity.x, Target->Velocity.y,
                                  Object->Position.x, Object->Position.y, Object->Velocity.x, Object->Velocity.y,
                                  Distance, &Earliest, &Latest))
            continue;
        Object->TimeToImpact = Earliest;
        // Link addresses either Head or some member's AuxNext, so inserting at the front needs no
        // special case. The comparison with <= steps past equal times: a new 80 goes behind an 80
        // already there, which keeps ties in ObjectList order. An object already in contact may
        // have a negative time and sorts to the front.
        ObjectStruct** Link = &Head;
        while (*Link != nullptr && (*Link)->TimeToImpact <= Earliest) Link = &(*Link)->AuxNext;
        Object->AuxNext = *Link;
        *Link = Object;
    }
    return Head;
}

// Random crowds on a coarse lattice of places and speeds, so that many
// objects share a time to impact, and of every kind (explosions and the sun
// are never incoming). The sorted build must give the insertion's list, in
// the same order, and leave the same times and links on every object.
TEST_F(EnemyTest, IncomingListIsTheSortedInsertionsOnRandomCrowds) {
    const ObjectStruct* Kinds[] = {&ShellPrototype, &AsteroidSmallPrototype, &AsteroidXtraLargePrototype,
                                   &PlayerShipPrototype, &SunPrototype, &ExplosionPrototype};
    // A fixed seed makes the run repeatable, so a failing round number leads back to the same
    // crowd.
    std::uint32_t S = 7;
    auto Next = [&S](int N) {
        // Relies on unsigned arithmetic wrapping at 32 bits. The low byte is dropped because the
        // low bits of such a generator repeat after short periods. The result lies in 0 to N - 1,
        // so N must be positive.
        S = S * 1664525u + 1013904223u;
        return static_cast<int>((S >> 8) % static_cast<std::uint32_t>(N));
    };
    int Ties = 0, Members = 0;
    for (int Round = 0; Round < 300; ++Round) {
        SCOPED_TRACE(Round);
        CautionDistance = 5 + Next(40);
        // The first 250 rounds hold 1 to 60 objects besides the target, the last 50 up to 2000,
        // which exercises long lists too.
        const int Count = 1 + Next(Round < 250 ? 60 : 2000);
        std::vector<ObjectStruct> Objects;
        // Space for the whole crowd is needed up front: &Objects[0] is stored in links while the
        // vector grows, and a reallocation would leave those pointers dangling.
        Objects.reserve(static_cast<std::size_t>(Count) + 1);
        Objects.push_back(MakeShip(static_cast<float>(Next(21) * 10), static_cast<float>(Next(21) * 10),
                                   static_cast<float>(Next(5) - 2) * 0.5f, static_cast<float>(Next(5) - 2) * 0.5f));
        for (int I = 0; I < Count; ++I) {
            Objects.push_back(MakeObject(*Kinds[Next(6)], static_cast<float>(Next(21) * 10),
                                         static_cast<float>(Next(21) * 10), static_cast<float>(Next(9) - 4) * 0.5f,
                                         static_cast<float>(Next(9) - 4) * 0.5f));
            // Gives explosions and about a tenth of the others a stale link. Objects that do not
            // join the list must keep it, which the comparison with WantState checks.
            if (Objects.back().Kind == EXPLOSION || Next(10) == 0) Objects.back().AuxNext = &Objects[0];
        }
        std::vector<ObjectStruct*> List;
        for (ObjectStruct& O : Objects) List.push_back(&O);
        // The target anywhere in the list, not only at its head.
        std::swap(List[0], List[static_cast<std::size_t>(Next(Count + 1))]);
        LinkList(List);
        ObjectStruct* Target = &Objects[0];

        // The copies keep pointers into Objects, not into themselves, so links can later be
        // compared by address.
        const std::vector<ObjectStruct> Before = Objects;
        std::vector<ObjectStruct*> Want;
        for (ObjectStruct* O = IncomingByInsertion(Target); O != nullptr; O = O->AuxNext) Want.push_back(O);
        const std::vector<ObjectStruct> WantState = Objects;
        // The reference build writes nothing but these two fields, so restoring them gives the
        // second build the same input. Next was not changed and the list need not be linked again.
        for (std::size_t I = 0; I < Objects.size(); ++I) {   // back as before, links kept
            Objects[I].TimeToImpact = Before[I].TimeToImpact;
            Objects[I].AuxNext = Before[I].AuxNext;
        }
        std::vector<ObjectStruct*> Got;
        for (ObjectStruct* O = FindIncomingObjects(Target); O != nullptr; O = O->AuxNext) {
            Got.push_back(O);
            ASSERT_LE(Got.size(), Objects.size()) << "the incoming list does not end";
        }
        ASSERT_EQ(Got, Want) << "round " << Round;
        for (std::size_t I = 0; I < Objects.size(); ++I) {
            ASSERT_EQ(Objects[I].TimeToImpact, WantState[I].TimeToImpact) << "round " << Round << " object " << I;
            ASSERT_EQ(Objects[I].AuxNext, WantState[I].AuxNext) << "round " << Round << " object " << I;
        }
        // The list is sorted, so equal times are neighbours, and a run of k equal times adds k -
        // 1. Starting at 1 also copes with an empty list.
        for (std::size_t I = 1; I < Want.size(); ++I) Ties += Want[I]->TimeToImpact == Want[I - 1]->TimeToImpact;
        Members += static_cast<int>(Want.size());
    }
    // The rounds meet what they are for: long lists with many equal times.
    EXPECT_GT(Members, 3000);
    EXPECT_GT(Ties, 1000);
}

// ---------------------------------------------------------------------------
// PointAtObject

TEST_F(EnemyTest, PointAtObjectTurnsTowardTheHalfwayPoint) {
    struct Case {
        const char* Name;
        float X, Y, Vx, Vy;
        int TimeToImpact;
        int Ccw, Cw;
    };
    // The aim point is where the object will be after half its time to impact. With y 10, speed -1
    // and time 40, it is at 10 - 20 = -10, so the turn changes to the right. Time -40 gives -10 +
    // 20 = 10, to the left. A point exactly on the line of the heading, ahead or behind, turns
    // clockwise.
    const std::vector<Case> Cases = {
        {"left of the heading", 100, 10, 0, 0, 0, 1, 0},
        {"right of the heading", 100, -10, 0, 0, 0, 0, 1},
        {"straight ahead", 100, 0, 0, 0, 0, 0, 1},
        {"straight behind", -100, 0, 0, 0, 0, 0, 1},
        {"left now, right at half time", 100, 10, 0, -1, 40, 0, 1},
        {"negative time aims behind it", 100, -10, 0, -1, -40, 1, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ObjectStruct Ship = MakeShip(0, 0);
        ObjectStruct Object = MakeObject(AsteroidSmallPrototype, C.X, C.Y, C.Vx, C.Vy);
        Object.TimeToImpact = C.TimeToImpact;
        PointAtObject(&Object, &Ship);
        EXPECT_EQ(Ship.RotateCCW, C.Ccw);
        EXPECT_EQ(Ship.RotateCW, C.Cw);
    }
}

// ---------------------------------------------------------------------------
// ShotNowWouldHit. The ship sits at the origin heading along +x, so its
// shell starts at (15, 0) with velocity (5.4545, 0).

TEST_F(EnemyTest, ShotWithinTheThresholdFiresALaterOneLeavesTheControls) {
    // Contact from cycle 13 to 17 (x), y within reach from -20 to 20.
    ObjectStruct Target = MakeObject(AsteroidSmallPrototype, 100, 0, 0, 0.5f);
    // The threshold is compared with the end of the contact window, inclusive: 17 is accepted,
    // while 16 is refused below although contact would begin at cycle 13.
    for (int Threshold : {17, 26, INT_MAX}) {
        SCOPED_TRACE(Threshold);
        ObjectStruct Ship = MakeShip(0, 0);
        Ship.RotateCCW = 1;
        EXPECT_EQ(ShotNowWouldHit(&Target, Threshold, &Ship), 1);
        EXPECT_EQ(Ship.RotateCCW, 1);
        EXPECT_EQ(Ship.RotateCW, 0);
    }
    ObjectStruct Ship = MakeShip(0, 0);
    // One turn is set beforehand to show that a hit that comes too late, unlike a miss, leaves the
    // steering alone.
    Ship.RotateCCW = 1;
    EXPECT_EQ(ShotNowWouldHit(&Target, 16, &Ship), 0);
    EXPECT_EQ(Ship.RotateCCW, 1);
    EXPECT_EQ(Ship.RotateCW, 0);
    EXPECT_EQ(Target.TimeToImpact, UNTOUCHED);
}

TEST_F(EnemyTest, MissedShotSteersTowardTheTarget) {
    const float M = MuzzleVelocityPPC;
    struct Case {
        const char* Name;
        float X, Y, Vx, Vy;
        int Ccw, Cw;
    };
    // The x axis is tried first: if the gap closes, the turn depends on the target's side, and
    // reverses when it comes from behind. Otherwise y decides. From (100, 50) with speed (10, -1),
    // the heights meet after 50 cycles, with the target at x 600 and the shell near 288, so it has
    // run ahead and the ship turns clockwise. No relative speed on the deciding axis means no
    // turn.
    const std::vector<Case> Cases = {
        {"x closes, ahead and above", 100, 50, 0, 0, 1, 0},
        {"x closes, ahead and below", 100, -50, 0, 0, 0, 1},
        {"x closes from behind, above", -100, 50, 10, 0, 0, 1},
        {"x closes from behind, below", -100, -50, 10, 0, 1, 0},
        {"x at the shell's speed", 100, 50, M, 0, 0, 0},
        {"y closes, above and falls behind", -100, 50, 0, -1, 1, 0},
        {"y closes, above and runs ahead", 100, 50, 10, -1, 0, 1},
        {"y closes, below and falls behind", -100, -50, 0, 1, 0, 1},
        {"y closes, below and runs ahead", 100, -50, 10, 1, 1, 0},
        {"y at the shell's speed", -100, 50, 0, 0, 0, 0},
        {"neither closes, aims left", -100, 50, 0, 1, 1, 0},
        {"neither closes, aims right", -100, -50, 0, -1, 0, 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ObjectStruct Ship = MakeShip(0, 0);
        // Both turns start at 1, so the cases expecting 0 and 0 show that a miss clears the old
        // steering before choosing.
        Ship.RotateCCW = 1;
        Ship.RotateCW = 1;
        ObjectStruct Target = MakeObject(AsteroidSmallPrototype, C.X, C.Y, C.Vx, C.Vy);
        // Where neither axis closes, the ship aims at the target directly. The sentinel would put
        // a halfway point thousands of cycles of drift away, while 0 means its present place.
        Target.TimeToImpact = 0;
        // With the largest threshold no hit can be too late, so a result of 0 can only mean a
        // miss.
        EXPECT_EQ(ShotNowWouldHit(&Target, INT_MAX, &Ship), 0);
        EXPECT_EQ(Ship.RotateCCW, C.Ccw);
        EXPECT_EQ(Ship.RotateCW, C.Cw);
        EXPECT_EQ(Ship.Fire, 0);
    }
}

// ---------------------------------------------------------------------------
// The fighting phase

class FightTest : public EnemyTest {
protected:
    // A small asteroid 100 pixels ahead, coming in: incoming from cycle 80,
    // and a shell fired now meets it between cycles 11 and 14.
    ObjectStruct Ship = MakeShip(0, 0);
    ObjectStruct Rock = MakeObject(AsteroidSmallPrototype, 100, 5, -1, -0.05f);
    // The opponent, in reach of a shot within the offence threshold.
    ObjectStruct Opponent = MakeObject(PlayerShipPrototype, 100, 0, 0, 0.5f);
};

TEST_F(FightTest, UrgentIncomingObjectIsShotAndWinsOverTheAttack) {
    LinkList({&Rock, &Ship, &Opponent});
    SetAllControls(Ship);
    EnemyShipActions(&Ship, &Opponent);
    EXPECT_CONTROLS(Ship, 1, 0, 0, 0, 0);
    EXPECT_EQ(Rock.TimeToImpact, 80);

    // Heading away from the rock: the defence steers and does not fire, and
    // the attack is not tried in the same cycle.
    Ship.Angle = 180;
    // Puts the opponent straight ahead of the turned ship, where an attack could fire. Fire at 0
    // therefore shows that the attack was not tried, and also that the 1 from the first call was
    // cleared.
    Opponent.Position = {-100.0f, 0.0f};
    EnemyShipActions(&Ship, &Opponent);
    EXPECT_EQ(Ship.Fire, 0);
    EXPECT_EQ(Ship.RotateCCW + Ship.RotateCW, 1);
}

TEST_F(FightTest, LaterIncomingObjectIsAimedAtWhenOffenceIsOff) {
    // The rock's time of 80 is now above the threshold, so it is no longer urgent and the pilot
    // only aims at it.
    DefenseTimeThresholdC = 50;
    EnableOffense = 0;
    Ship.Angle = 90;   // the halfway point (60, 3) lies to the right
    LinkList({&Rock, &Ship, &Opponent});
    EnemyShipActions(&Ship, &Opponent);
    EXPECT_CONTROLS(Ship, 0, 0, 1, 0, 0);
    // Aiming at the opponent would have set its time to 0. With something incoming, the rock gets
    // the turn instead.
    EXPECT_EQ(Opponent.TimeToImpact, UNTOUCHED);
}

TEST_F(FightTest, LaterIncomingObjectLeavesTheTurnToTheAttack) {
    DefenseTimeThresholdC = 50;
    LinkList({&Rock, &Ship, &Opponent});
    EnemyShipActions(&Ship, &Opponent);
    // The rock's halfway point (60, 3) lies to the left, so aiming at it would set RotateCCW. Only
    // the shot at the opponent appears.
    EXPECT_CONTROLS(Ship, 1, 0, 0, 0, 0);
}

TEST_F(FightTest, NothingIncomingAndOffenceOffAimsAtTheOpponentWhereItIs) {
    EnableOffense = 0;
    Opponent = MakeObject(PlayerShipPrototype, 0, 100, 50, 0);
    LinkList({&Ship, &Opponent});
    // A leftover time that must be replaced by 0 before aiming. The turn cannot reveal a mistake
    // here, since the opponent moves only in x and stays on the left, so the last check is the one
    // that matters.
    Opponent.TimeToImpact = 7;
    EnemyShipActions(&Ship, &Opponent);
    EXPECT_CONTROLS(Ship, 0, 1, 0, 0, 0);
    EXPECT_EQ(Opponent.TimeToImpact, 0);
}

TEST_F(FightTest, AnOpponentThatIsNoLongerAShipIsLeftAlone) {
    Opponent.Kind = EXPLOSION;
    LinkList({&Ship, &Opponent});
    // With offence on, an opponent at this place would be fired at, and with it off, aimed at.
    // Neither may happen once its kind has changed, and its time must not be written.
    for (int Offence : {0, 1}) {
        SCOPED_TRACE(Offence);
        EnableOffense = Offence;
        SetAllControls(Ship);
        Opponent.TimeToImpact = UNTOUCHED;
        EnemyShipActions(&Ship, &Opponent);
        EXPECT_CONTROLS(Ship, 0, 0, 0, 0, 0);
        EXPECT_EQ(Opponent.TimeToImpact, UNTOUCHED);
    }
    // A record reused for a shell far off its old path: not aimed at either.
    Opponent.Kind = SHELL;
    Opponent.Position = {0.0f, 5000.0f};
    Opponent.Velocity = {1.0f, 1.0f};
    EnableOffense = 0;
    EnemyShipActions(&Ship, &Opponent);
    EXPECT_CONTROLS(Ship, 0, 0, 0, 0, 0);
    EXPECT_EQ(Opponent.TimeToImpact, UNTOUCHED);
}

TEST_F(FightTest, AttackFiresOnlyWithinTheOffenceThreshold) {
    // The rock is still linked and would be urgent, but with defence off it must not hold back the
    // attack.
    EnableDefense = 0;
    LinkList({&Rock, &Ship, &Opponent});
    EnemyShipActions(&Ship, &Opponent);
    EXPECT_CONTROLS(Ship, 1, 0, 0, 0, 0);

    // The shot would still hit, but its window ends after cycle 16. The pilot holds fire and, as
    // the hit is merely late, does not steer either.
    OffenseTimeThresholdC = 16;
    EnemyShipActions(&Ship, &Opponent);
    EXPECT_CONTROLS(Ship, 0, 0, 0, 0, 0);

    // A null opponent with offence on must be tolerated and leaves the controls cleared.
    EnemyShipActions(&Ship, nullptr);
    EXPECT_CONTROLS(Ship, 0, 0, 0, 0, 0);
}

TEST_F(FightTest, BothSwitchesOffSetsNoControl) {
    EnableDefense = 0;
    EnableOffense = 0;
    LinkList({&Rock, &Ship, &Opponent});
    SetAllControls(Ship);
    EnemyShipActions(&Ship, &Opponent);
    EXPECT_CONTROLS(Ship, 0, 0, 0, 0, 0);
    // The sentinel shows that with defence off the incoming list is not built at all. The controls
    // are nevertheless cleared on each call.
    EXPECT_EQ(Rock.TimeToImpact, UNTOUCHED);
}

}  // namespace
