// The automatic pilot. Every prediction here is a straight-line extrapolation
// of the present positions and velocities in whole cycles; gravity and shell
// life are ignored. All arithmetic is single precision, as in the motion
// code.
#include "enemy.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include <climits>
#include <cmath>
#include <vector>

#include "objects.h"
#include "utils.h"

namespace {

// Below this a relative velocity component counts as zero: the two objects
// move along together on that axis and never close in on it.
constexpr float PARALLEL_LIMIT = 1e-8f;
// The same idea for the steering of a missed shot.
constexpr float STEER_PARALLEL_LIMIT = 1e-7f;


float HeadingComponent(float X, float Y, int Angle) {
    const int Index = AngleIndex(Angle);
    return X * Cos[Index] + Y * Sin[Index];
}

// The window of one axis in which the offset between the two objects is
// within Distance, in whole cycles, low first. Returns false when the
// objects do not close in on this axis at all.
bool AxisWindow(float P1, float V1, float P2, float V2, float Distance, int* Low, int* High) {
    const float VDelta = V1 - V2;
    if (std::fabs(VDelta) < PARALLEL_LIMIT) return false;
    const float PDelta = P2 - P1;
    int A = TruncateToInt((PDelta - Distance) / VDelta);
    int B = TruncateToInt((PDelta + Distance) / VDelta);
    if (A > B) {
        const int T = A;
        A = B;
        B = T;
    }
    *Low = A;
    *High = B;
    return true;
}

// Brings the ship toward a heading at right angles to its radius from the
// sun, then thrusts until its speed is that of a circular orbit there.
void FlyIntoOrbit(ObjectStruct* Ship) {
    const float X = Ship->Position.x - Sun->Position.x;
    const float Y = Ship->Position.y - Sun->Position.y;
    const float DotProduct = HeadingComponent(X, Y, Ship->Angle);
    const int NewAngle = AngleIndex(std::int64_t{Ship->Angle} + RotationVelocityDPC);
    const float NewDotProduct = HeadingComponent(X, Y, NewAngle);

    // When the sign changes, a tangential heading lies within the next turn
    // step and the ship already points as well as it can.
    if ((DotProduct >= 0.0f) == (NewDotProduct >= 0.0f)) {
        if (std::fabs(NewDotProduct) < std::fabs(DotProduct))
            Ship->RotateCCW = 1;
        else
            Ship->RotateCW = 1;
        return;
    }

    const float R = std::sqrt(X * X + Y * Y);
    const float Vorbit = std::sqrt(GravityPPCC / R);
    const float Vactual = std::sqrt(Ship->Velocity.x * Ship->Velocity.x +
                                    Ship->Velocity.y * Ship->Velocity.y);
    if (Vactual >= Vorbit)
        Ship->OrbitAchieved = 1;
    else
        Ship->Thrust = 1;
}

bool IsLiveShip(const ObjectStruct* Object) { return Object != nullptr && Object->Kind == SHIP; }

}  // namespace

int IsPotentialCollision(float P1x, float P1y, float V1x, float V1y, float P2x, float P2y, float V2x,
                         float V2y, float Distance, int* Earliest, int* Latest) {
    int LowX, HighX, LowY, HighY;
    if (!AxisWindow(P1x, V1x, P2x, V2x, Distance, &LowX, &HighX)) return 0;
    if (!AxisWindow(P1y, V1y, P2y, V2y, Distance, &LowY, &HighY)) return 0;
    const int First = LowX > LowY ? LowX : LowY;
    const int Last = HighX < HighY ? HighX : HighY;
    *Earliest = First;
    *Latest = Last;
    return Last >= First && Last >= 0;
}

ObjectStruct* FindIncomingObjects(ObjectStruct* Target) {
    const float Distance = static_cast<float>(CautionDistance);
    // Gathered in list order, then sorted by time and, among equal times, by
    // that order, as an insertion behind every member of the same time would
    // leave them. Kept between calls so that a crowd costs no allocation
    // once it has been seen.
    struct Member {
        int Time, Order;
        ObjectStruct* Object;
    };
    static std::vector<Member> Incoming;
    Incoming.clear();
    for (ObjectStruct* Object = ObjectList; Object != nullptr; Object = Object->Next) {
        if (Object == Target) continue;
        const ObjectKind Kind = Object->Kind;
        if (Kind == EXPLOSION || Kind == SUN) continue;
        int Earliest = 0, Latest = 0;
        if (!IsPotentialCollision(Target->Position.x, Target->Position.y, Target->Velocity.x,
                                  Target->Velocity.y, Object->Position.x, Object->Position.y,
                                  Object->Velocity.x, Object->Velocity.y, Distance, &Earliest,
                                  &Latest))
            continue;
        Object->TimeToImpact = Earliest;
        Incoming.push_back(Member{Earliest, static_cast<int>(Incoming.size()), Object});
    }
    std::sort(Incoming.begin(), Incoming.end(), [](const Member& L, const Member& R) {
        return L.Time != R.Time ? L.Time < R.Time : L.Order < R.Order;
    });
    ObjectStruct* Head = nullptr;
    for (auto It = Incoming.rbegin(); It != Incoming.rend(); ++It) {
        It->Object->AuxNext = Head;
        Head = It->Object;
    }
    return Head;
}

void PointAtObject(ObjectStruct* Object, ObjectStruct* Ship) {
    const float Time = static_cast<float>(Object->TimeToImpact);
    const float AimX = Object->Position.x + Object->Velocity.x * Time / 2.0f;
    const float AimY = Object->Position.y + Object->Velocity.y * Time / 2.0f;
    const float DeltaX = AimX - Ship->Position.x;
    const float DeltaY = AimY - Ship->Position.y;
    // The heading's component along Delta turned a quarter turn
    // counter-clockwise: negative when the aim point lies to the left.
    const float Dot = HeadingComponent(-DeltaY, DeltaX, Ship->Angle);
    if (Dot < 0.0f)
        Ship->RotateCCW = 1;
    else
        Ship->RotateCW = 1;
}

// ShotNowWouldHit for a ship that takes its heading to be AimAngle: the
// shell is predicted as fired at that heading (a misjudged heading makes the
// pilot fire when the real shell misses).
static int ShotWouldHitAt(ObjectStruct* Target, int Threshold, ObjectStruct* Ship, int AimAngle) {
    const int Index = AngleIndex(AimAngle);
    const float C = Cos[Index];
    const float S = Sin[Index];
    const float Release = static_cast<float>(ReleaseDistance);
    const float Psx = Ship->Position.x + Release * C;
    const float Psy = Ship->Position.y + Release * S;
    const float Vsx = Ship->Velocity.x + MuzzleVelocityPPC * C;
    const float Vsy = Ship->Velocity.y + MuzzleVelocityPPC * S;
    const float Ptx = Target->Position.x;
    const float Pty = Target->Position.y;
    const float Vtx = Target->Velocity.x;
    const float Vty = Target->Velocity.y;

    int Earliest = 0, Latest = 0;
    if (IsPotentialCollision(Psx, Psy, Vsx, Vsy, Ptx, Pty, Vtx, Vty,
                             static_cast<float>(CollisionDistance), &Earliest, &Latest))
        return Latest <= Threshold ? 1 : 0;

    // A miss: turn so that the shell's path moves toward the side on which
    // the target will be when the shell draws level with it.
    Ship->RotateCCW = 0;
    Ship->RotateCW = 0;

    const float VxDelta = Vsx - Vtx;
    const float PxDelta = Ptx - Psx;
    if (std::fabs(VxDelta) < STEER_PARALLEL_LIMIT) return 0;
    const float TimeX = PxDelta / VxDelta;
    // Toward +x, a target above the shell's path calls for a left turn;
    // toward -x the same target lies to the right. Likewise along y.
    if (TimeX > 0.0f) {
        const bool TargetAbove = Pty + TimeX * Vty > Psy + TimeX * Vsy;
        if ((PxDelta >= 0.0f) == TargetAbove)
            Ship->RotateCCW = 1;
        else
            Ship->RotateCW = 1;
        return 0;
    }

    const float VyDelta = Vsy - Vty;
    const float PyDelta = Pty - Psy;
    if (std::fabs(VyDelta) < STEER_PARALLEL_LIMIT) return 0;
    const float TimeY = PyDelta / VyDelta;
    if (TimeY > 0.0f) {
        const bool TargetRight = Ptx + TimeY * Vtx > Psx + TimeY * Vsx;
        if ((PyDelta >= 0.0f) == TargetRight)
            Ship->RotateCW = 1;
        else
            Ship->RotateCCW = 1;
        return 0;
    }

    PointAtObject(Target, Ship);
    return 0;
}

int ShotNowWouldHit(ObjectStruct* Target, int Threshold, ObjectStruct* Ship) {
    return ShotWouldHitAt(Target, Threshold, Ship, Ship->Angle);
}

// ---------------------------------------------------------------------------
// Pilot skill

// Tuned with tools/tyrvane-skill-table against its scripted players: the
// naive rhythm wins about a third of its games against Trainee, and the
// player that orbits and then aims loses most of them against Ace.
const PilotSkillRow PilotSkillTable[NUM_PILOT_SKILLS] = {
    //  Name       delay  spread  shells  shield  look-ahead
    {"Trainee",     20,     20,      1,     -1,      100},
    {"Cadet",        8,      8,      3,     -1,      100},
    {"Pilot",        0,      0,      0,     -1,      100},
    {"Ace",          0,      0,      0,      3,      150},
};

Relaxed<PilotSkill> EnemyPilotSkill{SKILL_PILOT};

const PilotSkillRow& SkillRow(PilotSkill Skill) {
    const int Index = static_cast<int>(Skill);
    return PilotSkillTable[Index >= 0 && Index < NUM_PILOT_SKILLS ? Index : SKILL_PILOT];
}

namespace {

constexpr int DECISION_RING = MAX_REACTION_DELAY_C + 1;
static_assert((DECISION_RING & (DECISION_RING - 1)) == 0, "the ring is indexed by the cycle's low bits");

// The five controls of one cycle, one bit each.
enum : int { DECIDED_FIRE = 1, DECIDED_CCW = 2, DECIDED_CW = 4, DECIDED_SHIELD = 8, DECIDED_THRUST = 16 };

// What a pilot below the plain level remembers of the running game: what it
// decided in the last cycles, the cycles of its own recent shots and the
// heading error of its next shot. One record per piloted ship.
struct PilotMemory {
    const ObjectStruct* Ship = nullptr;
    int LastCycle = 0;
    int FightingSince = 0;            // the first cycle of the fighting phase
    int Decided[DECISION_RING] = {};  // by cycle, from FightingSince on
    int ShotCycle[MAX_SHELLS_COUNTED] = {};
    int Shots = 0;                    // shots recorded, the newest at (Shots - 1) mod the ring
    int ShellsBefore = 0;             // the ship's shells at the last call
    int AimError = 0;                 // degrees added to the heading the next shot is aimed with
};

PilotMemory Memories[2];

bool NeedsMemory(const PilotSkillRow& Row) {
    return Row.ReactionDelayC > 0 || Row.AimSpreadDegrees > 0 || Row.MaxShellsInAir > 0;
}

int DrawAimError(const PilotSkillRow& Row) {
    const int Spread = Row.AimSpreadDegrees < 90 ? Row.AimSpreadDegrees : 90;
    if (Spread <= 0) return 0;
    return Random() % (2 * Spread + 1) - Spread;
}

// The memory of Ship, brought up to this cycle. A ship not seen in the
// previous cycle (a new game, a new ship) starts a memory afresh.
PilotMemory& Remember(ObjectStruct* Ship, const PilotSkillRow& Row) {
    PilotMemory* Memory = &Memories[0];
    if (Memories[1].Ship == Ship || (Memories[0].Ship != Ship && Memories[1].LastCycle < Memories[0].LastCycle))
        Memory = &Memories[1];
    const int Now = Cycle;
    const bool Continues =
        Memory->Ship == Ship && (Now == Memory->LastCycle || Now == SaturatingAdd(Memory->LastCycle, 1));
    if (!Continues) {
        *Memory = PilotMemory{};
        Memory->Ship = Ship;
        Memory->FightingSince = Now;
        Memory->AimError = DrawAimError(Row);
    } else if (Ship->Shells < Memory->ShellsBefore) {
        // The shell left in the cycle before this one.
        Memory->ShotCycle[Memory->Shots % MAX_SHELLS_COUNTED] = SaturatingAdd(Now, -1);
        // Only the count modulo the ring and whether it has filled matter.
        Memory->Shots = Memory->Shots + 1 < 2 * MAX_SHELLS_COUNTED ? Memory->Shots + 1 : MAX_SHELLS_COUNTED;
        Memory->AimError = DrawAimError(Row);
    }
    Memory->ShellsBefore = Ship->Shells;
    Memory->LastCycle = Now;
    return *Memory;
}

// Replaces the controls just decided by those decided ReactionDelayC cycles
// ago: the pilot acts on what it saw then. Before it has fought that long it
// holds still.
void ActLate(ObjectStruct* Ship, PilotMemory& Memory, const PilotSkillRow& Row) {
    const int Now = Cycle;
    Memory.Decided[Now & (DECISION_RING - 1)] =
        (Ship->Fire != 0 ? DECIDED_FIRE : 0) | (Ship->RotateCCW != 0 ? DECIDED_CCW : 0) |
        (Ship->RotateCW != 0 ? DECIDED_CW : 0) | (Ship->Shield != 0 ? DECIDED_SHIELD : 0) |
        (Ship->Thrust != 0 ? DECIDED_THRUST : 0);
    const int Delay = Row.ReactionDelayC < MAX_REACTION_DELAY_C ? Row.ReactionDelayC : MAX_REACTION_DELAY_C;
    const int Then = SaturatingAdd(Now, -Delay);
    const int Decided = Then >= Memory.FightingSince ? Memory.Decided[Then & (DECISION_RING - 1)] : 0;
    Ship->Fire = (Decided & DECIDED_FIRE) != 0 ? 1 : 0;
    Ship->RotateCCW = (Decided & DECIDED_CCW) != 0 ? 1 : 0;
    Ship->RotateCW = (Decided & DECIDED_CW) != 0 ? 1 : 0;
    Ship->Shield = (Decided & DECIDED_SHIELD) != 0 ? 1 : 0;
    Ship->Thrust = (Decided & DECIDED_THRUST) != 0 ? 1 : 0;
}

// False while MaxShellsInAir of the ship's own shots are younger than a
// shell's life.
bool MayFire(const PilotMemory* Memory, const PilotSkillRow& Row) {
    if (Memory == nullptr || Row.MaxShellsInAir <= 0) return true;
    const int Limit = Row.MaxShellsInAir < MAX_SHELLS_COUNTED ? Row.MaxShellsInAir : MAX_SHELLS_COUNTED;
    if (Memory->Shots < Limit) return true;
    const int Oldest = Memory->ShotCycle[(Memory->Shots - Limit) % MAX_SHELLS_COUNTED];
    return static_cast<std::int64_t>(Cycle) - Oldest > ShellLifeC;
}

int LookAhead(int Threshold, const PilotSkillRow& Row) {
    if (Row.LookAheadPercent == 100) return Threshold;
    const std::int64_t Scaled = static_cast<std::int64_t>(Threshold) * Row.LookAheadPercent / 100;
    return Scaled > INT_MAX ? INT_MAX : Scaled < INT_MIN ? INT_MIN : static_cast<int>(Scaled);
}

}  // namespace

void ResetPilotMemory() {
    for (PilotMemory& Memory : Memories) Memory = PilotMemory{};
}

static_assert(sizeof Memories <= sizeof(PilotMemoryCopy::Bytes) && std::is_trivially_copyable_v<PilotMemory>,
              "the copy holds the pilots' memory");

PilotMemoryCopy SavePilotMemory() {
    PilotMemoryCopy Copy{};
    std::memcpy(Copy.Bytes, Memories, sizeof Memories);
    return Copy;
}

void RestorePilotMemory(const PilotMemoryCopy& Copy) { std::memcpy(Memories, Copy.Bytes, sizeof Memories); }

void EnemyShipActions(ObjectStruct* Ship, ObjectStruct* Opponent) {
    EnemyShipActions(Ship, Opponent, SKILL_PILOT);
}

// The fighting phase: defence against the most urgent incoming object, then
// the attack. Memory is null at the plain level, which then aims with the
// true heading and fires whenever a shot would hit.
static void Fight(ObjectStruct* Ship, ObjectStruct* Opponent, const PilotSkillRow& Row, const PilotMemory* Memory) {
    // An opponent record that is no longer a ship may already serve another
    // object; it is treated exactly like a missing opponent.
    ObjectStruct* LiveOpponent = IsLiveShip(Opponent) ? Opponent : nullptr;
    const int AimAngle = Memory != nullptr ? Ship->Angle + Memory->AimError : Ship->Angle;
    const bool Fire = MayFire(Memory, Row);

    if (EnableDefense) {
        ObjectStruct* Incoming = FindIncomingObjects(Ship);
        if (Incoming != nullptr && Incoming->TimeToImpact < DefenseTimeThresholdC) {
            const bool Hit = ShotWouldHitAt(Incoming, INT_MAX, Ship, AimAngle) != 0;
            if (Hit && Fire) Ship->Fire = 1;
            // Too close to wait for a shot that cannot come in time. A
            // negative time is an object already within the caution square,
            // such as the ship's own fresh shell.
            if (Row.ShieldWithinC >= 0 && Incoming->TimeToImpact >= 0 &&
                Incoming->TimeToImpact <= Row.ShieldWithinC && Ship->ShieldCapacity > 0 &&
                (!Hit || !Fire || Ship->ReloadTime > 0)) {
                Ship->Fire = 0;
                Ship->Shield = 1;
            }
            return;
        }
        if (!EnableOffense) {
            if (Incoming != nullptr) {
                PointAtObject(Incoming, Ship);
            } else if (LiveOpponent != nullptr) {
                LiveOpponent->TimeToImpact = 0;
                PointAtObject(LiveOpponent, Ship);
            }
            return;
        }
    }

    if (LiveOpponent != nullptr && EnableOffense) {
        if (ShotWouldHitAt(LiveOpponent, LookAhead(OffenseTimeThresholdC, Row), Ship, AimAngle) && Fire)
            Ship->Fire = 1;
    }
}

void EnemyShipActions(ObjectStruct* Ship, ObjectStruct* Opponent, PilotSkill Skill) {
    if (!IsLiveShip(Ship)) return;
    const PilotSkillRow& Row = SkillRow(Skill);
    // The shield and thrust history belong to the motion code.
    ClearControls(Ship);
    PilotMemory* Memory = NeedsMemory(Row) ? &Remember(Ship, Row) : nullptr;

    // Getting into orbit is drill, not reaction: it goes at every level as
    // the plain pilot flies it.
    if (!Ship->OrbitAchieved && Sun != nullptr) {
        FlyIntoOrbit(Ship);
        if (Memory != nullptr) Memory->FightingSince = SaturatingAdd(Cycle, 1);
        return;
    }

    Fight(Ship, Opponent, Row, Memory);
    if (Memory != nullptr && Row.ReactionDelayC > 0) ActLate(Ship, *Memory, Row);
}
