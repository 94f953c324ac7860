// The automatic pilot. Every prediction here is a straight-line extrapolation
// of the present positions and velocities in whole cycles; gravity and shell
// life are ignored. All arithmetic is single precision, as in the motion
// code.
#include "enemy.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "tyrvane.h"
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

int ShotNowWouldHit(ObjectStruct* Target, int Threshold, ObjectStruct* Ship) {
    const int Index = AngleIndex(Ship->Angle);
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

void EnemyShipActions(ObjectStruct* Ship, ObjectStruct* Opponent) {
    if (!IsLiveShip(Ship)) return;
    // The shield and thrust history belong to the motion code.
    ClearControls(Ship);

    if (!Ship->OrbitAchieved && Sun != nullptr) {
        FlyIntoOrbit(Ship);
        return;
    }

    // An opponent record that is no longer a ship may already serve another
    // object; it is treated exactly like a missing opponent.
    ObjectStruct* LiveOpponent = IsLiveShip(Opponent) ? Opponent : nullptr;

    if (EnableDefense) {
        ObjectStruct* Incoming = FindIncomingObjects(Ship);
        if (Incoming != nullptr && Incoming->TimeToImpact < DefenseTimeThresholdC) {
            if (ShotNowWouldHit(Incoming, INT_MAX, Ship)) Ship->Fire = 1;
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
        if (ShotNowWouldHit(LiveOpponent, OffenseTimeThresholdC, Ship)) Ship->Fire = 1;
    }
}
