// The world of one game cycle: rotated outlines, drawing, motion, shells,
// asteroids, collisions and explosions. Game thread only.
//
// What holds the screen together: an object is erased by drawing its present
// picture again in black, so every picture must be erased with exactly the
// position, angle, image table and point counts it was drawn with; every
// change below is therefore made between an erase and the next draw. The
// canvas rasterises pixel-exactly, and a ship's outline and flame are one
// polyline split in two, so erasing both runs as one polyline covers the same
// pixels whether the flame was shown or not. A shield circle is on the screen
// exactly while its ship's ShieldLastCycle is set.
//
// Angles index tables of 360 entries; every angle this module stores is
// reduced into 0..359 whatever the turning rate, and every random draw is
// made in a fixed order, so that a seed replays a game exactly.
#include "world.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "objects.h"
#include "platform/canvas.h"
#include "sound.h"
#include "utils.h"

namespace {

// Positions far outside the field (or not numbers) still give pixels, and
// outline offsets can be added to them without overflow.
constexpr int PIXEL_LIMIT = 1 << 30;

int PixelOf(float Coordinate) { return std::clamp(TruncateToInt(Coordinate), -PIXEL_LIMIT, PIXEL_LIMIT); }

int ClampToInt(std::int64_t Value) {
    return static_cast<int>(std::clamp<std::int64_t>(Value, INT_MIN, INT_MAX));
}

Point Offset(Point Base, Point Delta) {
    return Point{ClampToInt(std::int64_t{Base.x} + Delta.x), ClampToInt(std::int64_t{Base.y} + Delta.y)};
}

int PointCount(int Count) { return std::clamp(Count, 0, MAX_OUTLINE_POINTS); }

// No shell is fired and no asteroid comes in while the field holds
// MAX_LIVE_OBJECTS: asteroids that come every cycle, or shells that never
// die, on a field that nothing leaves would otherwise grow a game's work
// without end.
bool FieldIsFull() { return SizeOfList(ObjectList) >= MAX_LIVE_OBJECTS; }

bool IsBreakable(ObjectKind Kind) {
    return Kind == ASTEROID_XTRA_LARGE || Kind == ASTEROID_LARGE || Kind == ASTEROID_MEDIUM;
}

bool ShieldIsUp(const ObjectStruct* Object) {
    return Object->Kind == SHIP && Object->Shield != 0 && Object->ShieldCapacity > 0;
}

// Asteroids spin from one draw: 0 to 2 counter-clockwise, 3 to 6 not, 7 to 9
// clockwise.
void SetRandomSpin(ObjectStruct* Object) {
    const int Spin = Random() % 10;
    Object->RotateCCW = Spin <= 2 ? 1 : 0;
    Object->RotateCW = Spin >= 7 ? 1 : 0;
}

void EraseShieldIfShown(ObjectStruct* Ship) {
    if (Ship->ShieldLastCycle == 0) return;
    DrawShield(Ship, 1);
    Ship->ShieldLastCycle = 0;
}

bool Outside(const Vector& P, const Rect& Field) {
    return P.x > static_cast<float>(Field.xRight) || P.x < static_cast<float>(Field.xLeft) ||
           P.y > static_cast<float>(Field.yTop) || P.y < static_cast<float>(Field.yBottom);
}

void KeepInsideField(ObjectStruct* Object) {
    const Rect Field = Screen.Load();
    const float Left = static_cast<float>(Field.xLeft), Right = static_cast<float>(Field.xRight);
    const float Bottom = static_cast<float>(Field.yBottom), Top = static_cast<float>(Field.yTop);
    Vector& P = Object->Position;
    if (WrapScreen != 0) {
        // The overshoot is dropped: the object reappears on the opposite edge.
        if (P.x > Right) P.x = Left;
        else if (P.x < Left) P.x = Right;
        if (P.y > Top) P.y = Bottom;
        else if (P.y < Bottom) P.y = Top;
        return;
    }
    switch (Object->Kind) {
    case SHIP: {
        bool Bounced = false;
        if (P.x > Right || P.x < Left) {
            Object->Velocity.x = -Object->Velocity.x;
            Bounced = true;
        }
        if (P.y > Top || P.y < Bottom) {
            Object->Velocity.y = -Object->Velocity.y;
            Bounced = true;
        }
        if (Bounced) PlaySound(BounceSound);
        break;
    }
    case ASTEROID_XTRA_LARGE:
        // Like every other asteroid that leaves an unwrapped field it goes:
        // one that stayed would fly on unseen for the rest of the game.
    case ASTEROID_LARGE:
    case ASTEROID_MEDIUM:
    case ASTEROID_SMALL:
    case SHELL:
        if (Outside(P, Field)) {
            // NONE first, so that the asteroid does not break up.
            Object->Kind = NONE;
            ExplodeObject(Object, nullptr, 0);
        }
        break;
    default:
        break;
    }
}

void Turn(ObjectStruct* Object) {
    // In 64 bits: a turning rate near the int limits must not overflow.
    if (Object->RotateCCW != 0)
        Object->Angle = AngleIndex(std::int64_t{Object->Angle} + RotationVelocityDPC);
    else if (Object->RotateCW != 0)
        Object->Angle = AngleIndex(std::int64_t{Object->Angle} - RotationVelocityDPC + NUM_ANGLES);
}

// Puts Object at the head of ObjectList.
void PushFront(ObjectStruct* Object) {
    Object->Next = ObjectList;
    ObjectList = Object;
}

// The break-up of an extra-large, large or medium asteroid into
// AsteroidBreakupFactor pieces of the next smaller size, fanned out evenly
// from a random direction.
void BreakUp(ObjectStruct* Asteroid) {
    switch (Asteroid->Kind) {
    case ASTEROID_XTRA_LARGE:
        Asteroid->Kind = ASTEROID_LARGE;
        Asteroid->Images = AsteroidLargeImage;
        break;
    case ASTEROID_LARGE:
        Asteroid->Kind = ASTEROID_MEDIUM;
        Asteroid->Images = AsteroidMediumImage;
        break;
    default:
        Asteroid->Kind = ASTEROID_SMALL;
        Asteroid->Images = AsteroidSmallImage;
        break;
    }
    // A factor of 0 or below makes no copies and moves nothing: the asteroid
    // only shrinks. The step never divides by zero. A factor beyond the
    // number of directions fans out one piece per degree, and no break-up
    // makes the field hold more than MAX_LIVE_OBJECTS: pieces that start
    // this close together break each other up again at once, and a factor
    // of thousands would fill the memory within a few cycles.
    const int Fan = std::clamp(AsteroidBreakupFactor, 0, NUM_ANGLES);
    const int Room = MAX_LIVE_OBJECTS - SizeOfList(ObjectList);
    const int Pieces = Fan > 1 ? std::min(Fan, std::max(Room, 0) + 1) : Fan;
    ObjectStruct* Last = Asteroid;
    for (int I = 1; I < Pieces; ++I) {
        ObjectStruct* Copy = NewObject(Asteroid);
        Copy->Next = Last->Next;
        Last->Next = Copy;
        Last = Copy;
    }
    const int Step = 360 / std::max(Fan, 1);
    int Direction = Random() % 360;
    ObjectStruct* Piece = Asteroid;
    for (int I = 0; I < Pieces; ++I, Piece = Piece->Next) {
        const float C = Cos[Direction], S = Sin[Direction];
        Piece->Position.x += static_cast<float>(AsteroidBreakupDistance) * C;
        Piece->Position.y += static_cast<float>(AsteroidBreakupDistance) * S;
        Piece->Velocity.x += AsteroidBreakupVelocityPPC * C;
        Piece->Velocity.y += AsteroidBreakupVelocityPPC * S;
        Piece->Angle = Random() % 360;
        SetRandomSpin(Piece);
        Direction = (Direction + Step) % 360;
    }
}

// What Hit does to a ship it destroys, for the round's closing line.
DestroyCause CauseOf(const ObjectStruct* Ship, const ObjectStruct* Hit) {
    switch (Hit->Kind) {
    case SUN: return CAUSE_SUN;
    case SHIP: return CAUSE_SHIP;
    case SHELL: return Hit->FiredBy == Ship ? CAUSE_OWN_SHELL : CAUSE_OTHER_SHELL;
    case ASTEROID_XTRA_LARGE:
    case ASTEROID_LARGE:
    case ASTEROID_MEDIUM:
    case ASTEROID_SMALL: return CAUSE_ASTEROID;
    default: return CAUSE_NONE;
    }
}

// One pair of the collision test, with A's shield as noted when its pass
// began and B's as it is now. A destroyed ship's shield circle goes with it
// (ExplodeObject erases whatever circle is shown).
void Collide(ObjectStruct* A, bool AShield, ObjectStruct* B, bool BShield) {
    int BAnimate = 1;
    const bool BothShields = AShield && BShield;
    // Both causes are taken before either member changes its kind; a ship
    // keeps the cause of its first destruction.
    const DestroyCause ACause = CauseOf(A, B), BCause = CauseOf(B, A);
    if (B->Kind == SUN || (A->Kind != SUN && (!AShield || BothShields))) {
        if (A->Kind == SHIP) A->Cause = ACause;
        BAnimate = ExplodeObject(A, B, 1) == 0 ? 1 : 0;
    }
    if (A->Kind == SUN || (B->Kind != SUN && (!BShield || BothShields))) {
        if (B->Kind == SHIP) B->Cause = BCause;
        ExplodeObject(B, A, BAnimate);
    }
    // Capacities come from the user and may start at the int minimum.
    A->ShieldCapacity = SaturatingAdd(A->ShieldCapacity, -1);
    B->ShieldCapacity = SaturatingAdd(B->ShieldCapacity, -1);
}

// The collision test reads, of each object in list order, its position, its
// contact distance and whether it is an explosion or has its shield up. It
// keeps them in contiguous arrays and scans those for the next contact
// instead of chasing the list through memory. Only a contact changes
// anything read here (the two members' kinds, positions and shields, and the
// list itself when one breaks up), so after a contact the two members are
// read again, or the whole list when pieces were inserted.
//
// Contact is a truncated difference strictly within D on both axes. For a
// whole D that is the same as the float difference itself lying strictly
// within D, and, with D rounded up to a float, within that float; a
// difference that is not a number touches nothing.
std::vector<float> ProbeX, ProbeY;
std::vector<float> ProbeReach;   // D against a first member without shield; 0 for an explosion
std::vector<char> ProbeExplosion, ProbeShield;
std::vector<ObjectStruct*> Probed;

float ReachOf(int Distance) {
    const float Reach = static_cast<float>(Distance);
    return static_cast<double>(Reach) < Distance ? std::nextafter(Reach, INFINITY) : Reach;
}

void ReadProbe(std::size_t K) {
    const ObjectStruct* O = Probed[K];
    const bool Explosion = O->Kind == EXPLOSION, Shield = ShieldIsUp(O);
    ProbeX[K] = O->Position.x;
    ProbeY[K] = O->Position.y;
    ProbeReach[K] = Explosion ? 0.0f : ReachOf(Shield ? ShieldSize : CollisionDistance);
    ProbeExplosion[K] = Explosion;
    ProbeShield[K] = Shield;
}

void TakeProbes() {
    Probed.clear();
    for (ObjectStruct* O = ObjectList; O != nullptr; O = O->Next) Probed.push_back(O);
    const std::size_t Count = Probed.size();
    for (auto* V : {&ProbeX, &ProbeY, &ProbeReach}) V->resize(Count);
    for (auto* V : {&ProbeExplosion, &ProbeShield}) V->resize(Count);
    for (std::size_t K = 0; K < Count; ++K) ReadProbe(K);
}

std::size_t IndexOf(const ObjectStruct* O) {
    return static_cast<std::size_t>(std::find(Probed.begin(), Probed.end(), O) - Probed.begin());
}

bool StillFollows(std::size_t K) {
    const ObjectStruct* Follower = K + 1 < Probed.size() ? Probed[K + 1] : nullptr;
    return Probed[K]->Next == Follower;
}

// Brings the probes up to date after the contact of Probed[I] and
// Probed[J]; I and J then index the same two objects again.
void ReprobeAfterContact(std::size_t& I, std::size_t& J) {
    if (StillFollows(I) && StillFollows(J)) {
        ReadProbe(I);
        ReadProbe(J);
        return;
    }
    const ObjectStruct* A = Probed[I];
    const ObjectStruct* B = Probed[J];
    TakeProbes();
    I = IndexOf(A);
    J = IndexOf(B);
}

// The first index from J on whose object is in contact with a first member
// at (X, Y) without shield, or the end. Contacts are rare, so blocks of
// eight are tested without a branch and only a block with a contact is
// searched one by one.
std::size_t NextContact(std::size_t J, float X, float Y) {
    const std::size_t Count = Probed.size();
    const float* Xs = ProbeX.data();
    const float* Ys = ProbeY.data();
    const float* Reach = ProbeReach.data();
    for (; J + 8 <= Count; J += 8) {
        bool Any = false;
        for (std::size_t K = J; K < J + 8; ++K)
            Any |= (std::fabs(X - Xs[K]) < Reach[K]) & (std::fabs(Y - Ys[K]) < Reach[K]);
        if (Any) break;
    }
    for (; J < Count; ++J)
        if (std::fabs(X - Xs[J]) < Reach[J] && std::fabs(Y - Ys[J]) < Reach[J]) return J;
    return Count;
}

// The same for a first member with its shield up: the contact distance is
// then ShieldSize for everything but an explosion.
std::size_t NextContactShielded(std::size_t J, float X, float Y) {
    const float Reach = ReachOf(ShieldSize);
    for (; J < Probed.size(); ++J)
        if (ProbeExplosion[J] == 0 && std::fabs(X - ProbeX[J]) < Reach && std::fabs(Y - ProbeY[J]) < Reach)
            return J;
    return Probed.size();
}

}  // namespace

// ---------------------------------------------------------------------------
// Rotated images

void BuildRotatedImage(const ObjectStruct* Object) {
    // The image tables are writable globals; only the record's view of them
    // is const.
    Image* Table = const_cast<Image*>(Object->Images);
    const Image& Base = Table[0];
    const int Count = PointCount(Object->PrimaryNumCoords + Object->SecondaryNumCoords);
    // J = -1 stands for OutlineStart, 0 .. Count - 1 for the outline.
    for (int J = -1; J < Count; ++J) {
        const Point& P = J < 0 ? Base.OutlineStart : Base.Outline[J];
        const float X = static_cast<float>(P.x), Y = static_cast<float>(P.y);
        const float R = std::sqrt(X * X + Y * Y);
        // A point at the centre stays (0, 0) in every copy.
        if (!(R > 0.001f)) continue;
        float Phi = std::acos(X / R);
        if (Y < 0.0f) Phi = -Phi;
        for (int Deg = 1; Deg < NUM_ANGLES; ++Deg) {
            const float Theta = Phi + (static_cast<float>(Deg) / static_cast<float>(NUM_ANGLES)) * ANGLE_INDEX_TURN_F;
            Point& Q = J < 0 ? Table[Deg].OutlineStart : Table[Deg].Outline[J];
            Q.x = RoundHalfAwayToInt(static_cast<double>(R * std::cos(Theta)));
            Q.y = RoundHalfAwayToInt(static_cast<double>(R * std::sin(Theta)));
        }
    }
}

// ---------------------------------------------------------------------------
// Drawing

void DrawObject(const ObjectStruct* Object, int Erase) {
    const int Primary = PointCount(Object->PrimaryNumCoords);
    const int Total = PointCount(Primary + PointCount(Object->SecondaryNumCoords));
    const int Count = Erase != 0 ? Total : Primary;
    CanvasSetColor(MainPresentationSpace, Erase != 0 ? CLR_BLACK : Object->PrimaryColor);

    const Image& Picture = Object->Images[AngleIndex(Object->Angle)];
    const Point At = {PixelOf(Object->Position.x), PixelOf(Object->Position.y)};
    Point Lines[MAX_OUTLINE_POINTS];
    CanvasMove(MainPresentationSpace, Offset(At, Picture.OutlineStart));
    for (int I = 0; I < Count; ++I) Lines[I] = Offset(At, Picture.Outline[I]);
    CanvasPolyLine(MainPresentationSpace, Count, Lines);

    if (Erase != 0 || Total == Primary) return;
    // The thrust flame shows on even cycles while the engine really fires.
    if (Object->Kind == SHIP &&
        (Object->Thrust == 0 || Object->Shield != 0 || Object->Fuel <= 0 || Cycle % 2 != 0))
        return;
    CanvasSetColor(MainPresentationSpace, Object->SecondaryColor);
    for (int I = Primary; I < Total; ++I) Lines[I - Primary] = Offset(At, Picture.Outline[I]);
    // On from the last primary point: no move.
    CanvasPolyLine(MainPresentationSpace, Total - Primary, Lines);
}

void DrawShield(const ObjectStruct* Ship, int Erase) {
    int Color = CLR_BLACK;
    if (Erase == 0) Color = Ship->ShieldCapacity < PlayerShieldCapacity / 5 ? CLR_WHITE : CLR_PINK;
    CanvasSetColor(MainPresentationSpace, Color);
    CanvasMove(MainPresentationSpace, Point{PixelOf(Ship->Position.x), PixelOf(Ship->Position.y)});
    CanvasFullArc(MainPresentationSpace, ShieldSize);
}

// ---------------------------------------------------------------------------
// Motion

void MoveAndDisplayObjects() {
    for (ObjectStruct* Object = ObjectList; Object != nullptr; Object = Object->Next) {
        switch (Object->Kind) {
        case SUN:
            // The sun flickers by showing a random turn each cycle.
            DrawObject(Object, 1);
            Object->Angle = Random() % 360;
            DrawObject(Object, 0);
            break;
        case EXPLOSION:
            DrawObject(Object, 1);
            Object->Angle = (Object->Angle + 1) % 360;
            DrawObject(Object, 0);
            break;
        case SHELL:
            MoveAndRotateObject(Object);
            Object->ShellLife = SaturatingAdd(Object->ShellLife, -1);
            if (Object->ShellLife < 0) ExplodeObject(Object, nullptr, 0);
            break;
        case SHIP: {
            const int Shield = Object->Shield;
            if (Object->ShieldLastCycle != 0 && Shield == 0) PlaySound(ShieldDown);
            else if (Object->ShieldLastCycle == 0 && Shield != 0 && Object->ShieldCapacity > 0)
                PlaySound(ShieldUp);
            if (Object->ShieldLastCycle != 0) DrawShield(Object, 1);
            MoveAndRotateObject(Object);
            if (Shield != 0 && Object->ShieldCapacity > 0) {
                Object->ShieldLastCycle = 1;
                DrawShield(Object, 0);
            } else {
                Object->ShieldLastCycle = 0;
            }
            break;
        }
        default:
            MoveAndRotateObject(Object);
            break;
        }
    }
}

void MoveAndRotateObject(ObjectStruct* Object) {
    DrawObject(Object, 1);
    // Gravity, then thrust, then the step: the order shapes the trajectories.
    if (EnableSun != 0 && Sun != nullptr) {
        const float Dx = Object->Position.x - Sun->Position.x;
        const float Dy = Object->Position.y - Sun->Position.y;
        const float R2 = Dx * Dx + Dy * Dy;
        if (R2 > 0.0001f) {
            const float A = GravityPPCC / R2;
            const float R = std::sqrt(R2);
            Object->Velocity.x += -(Dx / R) * A;
            Object->Velocity.y += -(Dy / R) * A;
        }
    }
    if (Object->Thrust != 0 && Object->Fuel > 0 && Object->Shield == 0) {
        const int Angle = AngleIndex(Object->Angle);
        Object->Velocity.x += ThrustAccelerationPPCC * Cos[Angle];
        Object->Velocity.y += ThrustAccelerationPPCC * Sin[Angle];
        Object->Fuel -= 1;
        PlaySound(ThrustSound);
        Object->ThrustLastCycle = 1;
    } else {
        Object->ThrustLastCycle = 0;
    }
    Object->Position.x += Object->Velocity.x;
    Object->Position.y += Object->Velocity.y;
    KeepInsideField(Object);
    Turn(Object);
    DrawObject(Object, 0);
}

// ---------------------------------------------------------------------------
// Shells and asteroids

void FireShells(ObjectStruct* Ship) {
    if (Ship->Kind != SHIP) return;
    if (Ship->ReloadTime > 0) {
        Ship->ReloadTime -= 1;
        return;
    }
    if (Ship->Fire == 0 || Ship->Shells <= 0 || Ship->Shield != 0 || FieldIsFull()) return;
    const int Angle = AngleIndex(Ship->Angle);
    const float C = Cos[Angle], S = Sin[Angle];
    ObjectStruct* Shell = NewObject(&ShellPrototype);
    Shell->Position.x = Ship->Position.x + static_cast<float>(ReleaseDistance) * C;
    Shell->Position.y = Ship->Position.y + static_cast<float>(ReleaseDistance) * S;
    Shell->Velocity.x = Ship->Velocity.x + MuzzleVelocityPPC * C;
    Shell->Velocity.y = Ship->Velocity.y + MuzzleVelocityPPC * S;
    Shell->Angle = Angle;
    Shell->ShellLife = ShellLifeC;
    Shell->FiredBy = Ship;
    PushFront(Shell);
    Ship->Shells -= 1;
    Ship->ReloadTime = ReloadTimeC;
    PlaySound(ShotSound);
}

void GenerateAsteroids() {
    if (AsteroidGenerationCycle > Cycle || FieldIsFull()) return;
    static const ObjectStruct* const BySize[10] = {
        &AsteroidXtraLargePrototype, &AsteroidXtraLargePrototype, &AsteroidLargePrototype,
        &AsteroidLargePrototype,     &AsteroidMediumPrototype,    &AsteroidMediumPrototype,
        &AsteroidSmallPrototype,     &AsteroidSmallPrototype,     &AsteroidSmallPrototype,
        &AsteroidSmallPrototype,
    };
    ObjectStruct* Asteroid = NewObject(BySize[Random() % 10]);
    const float Launch =
        static_cast<float>((Random() % 1000) * (static_cast<double>(AsteroidInitialVelocityPPC) * 0.001));

    const Rect Field = Screen.Load();
    const int Width = Field.xRight - Field.xLeft, Height = Field.yTop - Field.yBottom;
    const int Edge = Random() % 4;
    // An edge of no extent has one place only, and costs no draw.
    const int Along = Edge < 2 ? Height : Width;
    const int Shift = Along != 0 ? Random() % Along : 0;
    int Direction = 0;
    switch (Edge) {
    case 0:   // left, heading right
        Asteroid->Position = Vector{static_cast<float>(Field.xLeft), static_cast<float>(Field.yBottom + Shift)};
        Direction = (Random() % 90 + 315) % 360;
        break;
    case 1:   // right, heading left
        Asteroid->Position = Vector{static_cast<float>(Field.xRight), static_cast<float>(Field.yBottom + Shift)};
        Direction = Random() % 90 + 135;
        break;
    case 2:   // top, heading down
        Asteroid->Position = Vector{static_cast<float>(Field.xLeft + Shift), static_cast<float>(Field.yTop)};
        Direction = Random() % 90 + 225;
        break;
    default:  // bottom, heading up
        Asteroid->Position = Vector{static_cast<float>(Field.xLeft + Shift), static_cast<float>(Field.yBottom)};
        Direction = Random() % 90 + 45;
        break;
    }
    SetRandomSpin(Asteroid);
    Asteroid->Angle = Random() % 360;
    Asteroid->Velocity = Vector{Launch * Cos[Direction], Launch * Sin[Direction]};
    PushFront(Asteroid);

    // In 64 bits and saturated: a delay near the int limits must not
    // overflow; such an asteroid is simply never due.
    const int Half = AsteroidGenerationDelayC / 2;
    const std::int64_t Due = std::int64_t{Cycle} + (std::int64_t{3} * AsteroidGenerationDelayC) / 4 +
                             (Half != 0 ? Random() % Half : 0);
    AsteroidGenerationCycle = ClampToInt(Due);
}

// ---------------------------------------------------------------------------
// Collisions and explosions

void CheckForCollisions() {
    TakeProbes();
    std::size_t I = 0;   // Probed[I] is A
    for (ObjectStruct* A = ObjectList; A != nullptr; A = A->Next, ++I) {
        if (A->Kind == EXPLOSION) continue;
        // Noted once: A keeps this shield state, and its present kind, for
        // its whole pass, even after it has been destroyed in it.
        const bool AShield = ShieldIsUp(A);
        for (std::size_t J = I + 1;; ++J) {
            J = AShield ? NextContactShielded(J, ProbeX[I], ProbeY[I]) : NextContact(J, ProbeX[I], ProbeY[I]);
            if (J >= Probed.size()) break;
            Collide(A, AShield, Probed[J], ProbeShield[J] != 0);
            // On from B's successor as the list now stands.
            ReprobeAfterContact(I, J);
        }
    }
}

int ExplodeObject(ObjectStruct* Object, ObjectStruct* Hit, int Animate) {
    DrawObject(Object, 1);
    if (IsBreakable(Object->Kind) && (Hit == nullptr || Hit->Kind != SUN)) {
        BreakUp(Object);
        PlaySound(ExplosionSound);
        return 0;
    }
    // A shield circle still on the screen goes with the ship: nothing would
    // erase it once the ship is an explosion. This also covers a ship whose
    // shield gave out earlier in the same collision pass.
    EraseShieldIfShown(Object);
    Object->Kind = EXPLOSION;
    Object->PrimaryColor = ExplosionPrototype.PrimaryColor;
    Object->PrimaryNumCoords = ExplosionPrototype.PrimaryNumCoords;
    Object->SecondaryColor = ExplosionPrototype.SecondaryColor;
    Object->SecondaryNumCoords = ExplosionPrototype.SecondaryNumCoords;
    Object->Images = ExplosionImage;
    Object->ExplosionLife = Animate != 0 ? ExplosionLifeC : 0;
    Object->Angle = 0;
    ClearControlsAndHistory(Object);
    if (Animate != 0) PlaySound(ExplosionSound);
    return 1;
}

void FinishExplosions() {
    ObjectStruct* LastKept = nullptr;
    ObjectStruct* Next = nullptr;
    for (ObjectStruct* Object = ObjectList; Object != nullptr; Object = Next) {
        Next = Object->Next;
        if (Object->Kind == EXPLOSION) {
            Object->ExplosionLife -= 1;
            if (Object->ExplosionLife <= 0) {
                if (LastKept != nullptr) LastKept->Next = Next;
                else ObjectList = Next;
                Object->Next = FreeList;
                FreeList = Object;
                DrawObject(Object, 1);
                continue;
            }
        }
        LastKept = Object;
    }
}
