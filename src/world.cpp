// The world of one game cycle: rotated outlines, drawing, motion, shells,
// asteroids, collisions and explosions. Game thread only.
//
// What holds the screen together: an object is erased by drawing its present
// picture again in black, so every picture must be erased with exactly the
// position, angle, image table and point counts it was drawn with; every
// change below is therefore made between an erase and the next draw (a
// moving object's erase is taken before the change and handed to the canvas
// with its new picture, nothing being drawn between). The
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
#include <limits>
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
bool FieldIsFull() { return LiveObjectCount() >= MAX_LIVE_OBJECTS; }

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

// Asks for the Size bytes at Memory (if not null) to be brought into the
// caches; it reads nothing itself.
void Prefetch(const void* Memory, std::size_t Size) {
    if (Memory == nullptr) return;
    const char* Bytes = static_cast<const char*>(Memory);
    for (std::size_t Line = 0; Line < Size; Line += 64) __builtin_prefetch(Bytes + Line);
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
    const int Room = MAX_LIVE_OBJECTS - LiveObjectCount();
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

// The collision test finds the second members of a pass through a uniform
// grid instead of testing every later object, and still meets them in list
// order, as the plain pair scan does, so that every outcome (which contact
// comes first, every random draw, the list order) is the same.
//
// Each object has a slot: its record, the slot of its successor (a mirror of
// Next) and a key that grows along the list. The keys start 2^20 apart; the
// pieces of a break-up, inserted behind the broken asteroid, get keys
// between its key and its old successor's (all keys are given anew when a
// gap is too narrow). Ships (the only objects with a shield, which widens
// the contact distance) are few and are offered to every pass; every other
// object that is not an explosion sits in the grid by position. Until a
// contact changes it, an object sits in its cell's part of one array of
// positions, all cells one after another, so that the cells of a row within
// reach of A are one run of that array; an object that a contact moved or
// made sits in a short list of its cell instead, and one that exploded
// leaves the grid.
//
// Only a contact changes what the test reads (the two members' kinds,
// positions and shields, and the list when one breaks up). So a pass looks
// among the objects after A within reach for the one in contact that comes
// first in the list, handles that contact, and then looks again for the
// first after B, with A where it is now (it moves when it breaks up) and
// B's pieces in the grid. A first member with its shield up (a ship: there
// are few) walks the whole rest of the list.
//
// Contact is a truncated difference strictly within D on both axes. For a
// whole D that is the same as the float difference itself lying strictly
// within D, and, with D rounded up to a float, within that float; a
// difference that is not a number touches nothing. A float difference
// within R means the true one is within R (R is a float and rounding keeps
// order), so B lies between A - R and A + R, and the cell of a position is a
// monotone function of it: B's cell is in the range of cells of those two.
// Objects whose position is not finite touch nothing and stay out of the
// grid.

float ReachOf(int Distance) {
    const float Reach = static_cast<float>(Distance);
    return static_cast<double>(Reach) < Distance ? std::nextafter(Reach, INFINITY) : Reach;
}

constexpr std::uint64_t KEY_GAP = std::uint64_t{1} << 20;
constexpr std::uint64_t NO_KEY = UINT64_MAX;

std::vector<ObjectStruct*> SlotObject;
std::vector<std::uint64_t> SlotKey;
std::vector<int> SlotNext;       // -1 at the end of the list
std::vector<char> SlotIsShip;    // offered to every pass instead of sitting in the grid
// Read from the record when the slot is made and again after each contact
// of its object: its kind is EXPLOSION, and its position.
std::vector<char> SlotDead;
std::vector<float> SlotX, SlotY;
std::vector<int> SlotEntry;      // its place in the array of positions, or -1
std::vector<int> SlotCell;       // the cell whose short list holds it, or -1
std::vector<int> ExtraPrev, ExtraNext;
std::vector<int> ShipSlots;

// The array of positions: cell C holds entries CellStart[C] up to
// CellStart[C + 1]. An entry whose object has left it has x NaN, which is
// in contact with nothing.
std::vector<float> EntryX, EntryY;
std::vector<int> EntrySlot, CellStart, ExtraHead;
std::vector<int> CellFill;   // where the next entry of each cell goes while the array is built

float ReachPlain = 0.0f, ReachShielded = 0.0f;
bool GridUsed = false;
double GridLeft = 0.0, GridBottom = 0.0, CellSize = 1.0, PerCell = 1.0;
int Columns = 1, Rows = 1;


int CellAlong(double Value, double Origin, int Count) {
    const double Cell = std::floor((Value - Origin) * PerCell);
    if (!(Cell > 0.0)) return 0;
    return Cell >= Count - 1 ? Count - 1 : static_cast<int>(Cell);
}

int CellOf(const Vector& P) {
    return CellAlong(static_cast<double>(P.y), GridBottom, Rows) * Columns +
           CellAlong(static_cast<double>(P.x), GridLeft, Columns);
}

bool Gridded(int Slot) {
    return GridUsed && SlotIsShip[Slot] == 0 && SlotDead[Slot] == 0 && std::isfinite(SlotX[Slot]) &&
           std::isfinite(SlotY[Slot]);
}

// Takes the object of Slot out of the grid.
void Unplace(int Slot) {
    if (SlotEntry[Slot] >= 0) {
        EntryX[static_cast<std::size_t>(SlotEntry[Slot])] = NAN;
        SlotEntry[Slot] = -1;
    }
    const int Cell = SlotCell[Slot];
    if (Cell < 0) return;
    if (ExtraPrev[Slot] >= 0) ExtraNext[ExtraPrev[Slot]] = ExtraNext[Slot];
    else ExtraHead[Cell] = ExtraNext[Slot];
    if (ExtraNext[Slot] >= 0) ExtraPrev[ExtraNext[Slot]] = ExtraPrev[Slot];
    SlotCell[Slot] = -1;
}

// Reads the object of Slot again and puts it into its cell's short list,
// where it now belongs.
void Replace(int Slot) {
    Unplace(Slot);
    const ObjectStruct* O = SlotObject[Slot];
    SlotDead[Slot] = O->Kind == EXPLOSION ? 1 : 0;
    SlotX[Slot] = O->Position.x;
    SlotY[Slot] = O->Position.y;
    if (!Gridded(Slot)) return;
    const int Cell = CellOf(O->Position);
    SlotCell[Slot] = Cell;
    ExtraPrev[Slot] = -1;
    ExtraNext[Slot] = ExtraHead[Cell];
    if (ExtraHead[Cell] >= 0) ExtraPrev[ExtraHead[Cell]] = Slot;
    ExtraHead[Cell] = Slot;
}

int AddSlot(ObjectStruct* O, std::uint64_t Key) {
    SlotObject.push_back(O);
    SlotKey.push_back(Key);
    SlotNext.push_back(-1);
    SlotIsShip.push_back(O->Kind == SHIP ? 1 : 0);
    SlotDead.push_back(O->Kind == EXPLOSION ? 1 : 0);
    SlotX.push_back(O->Position.x);
    SlotY.push_back(O->Position.y);
    for (auto* V : {&SlotEntry, &SlotCell, &ExtraPrev, &ExtraNext}) V->push_back(-1);
    const int Slot = static_cast<int>(SlotObject.size()) - 1;
    if (O->Kind == SHIP) ShipSlots.push_back(Slot);
    return Slot;
}

// The grid covers where the objects are, at most a margin beyond the field
// on each side (whatever lies further out shares the outermost cells), in
// cells at least as wide as the contact distance and not many more than
// there are objects.
void LayOutGrid() {
    constexpr double Far = std::numeric_limits<double>::infinity();
    double Left = Far, Right = -Far, Bottom = Far, Top = -Far;
    const std::size_t Count = SlotObject.size();
    GridUsed = ReachPlain > 0.0f;
    for (std::size_t Slot = 0; Slot < Count && GridUsed; ++Slot) {
        if (!Gridded(static_cast<int>(Slot))) continue;
        const double X = static_cast<double>(SlotX[Slot]), Y = static_cast<double>(SlotY[Slot]);
        Left = std::min(Left, X);
        Right = std::max(Right, X);
        Bottom = std::min(Bottom, Y);
        Top = std::max(Top, Y);
    }
    if (!(Left <= Right)) {
        // Nothing to put in it: one cell, for pieces that may yet come.
        Left = Right = Bottom = Top = 0.0;
    }
    if (GridUsed) {
        const Rect Field = Screen.Load();
        const double Margin = std::max(64.0, 2.0 * static_cast<double>(ReachPlain));
        Left = std::max(Left, Field.xLeft - Margin);
        Right = std::min(Right, Field.xRight + Margin);
        Bottom = std::max(Bottom, Field.yBottom - Margin);
        Top = std::min(Top, Field.yTop + Margin);
        if (Left > Right) Left = Right = (Left + Right) / 2.0;
        if (Bottom > Top) Bottom = Top = (Bottom + Top) / 2.0;
    }
    GridLeft = Left;
    GridBottom = Bottom;
    const double MostCells = 4.0 * static_cast<double>(Count) + 1024.0;
    CellSize = std::max(static_cast<double>(ReachPlain), 1.0);
    for (;;) {
        const double Across = std::floor((Right - Left) / CellSize) + 1.0;
        const double Up = std::floor((Top - Bottom) / CellSize) + 1.0;
        if (Across * Up <= MostCells) {
            Columns = static_cast<int>(Across);
            Rows = static_cast<int>(Up);
            break;
        }
        CellSize *= std::sqrt(Across * Up / MostCells) * 1.01;
    }
    PerCell = 1.0 / CellSize;
    const std::size_t Cells = static_cast<std::size_t>(Columns) * static_cast<std::size_t>(Rows);
    ExtraHead.assign(Cells, -1);
    CellStart.assign(Cells + 1, 0);
    // A counting sort by cell; within a cell the entries keep the list order.
    for (std::size_t Slot = 0; Slot < Count; ++Slot) {
        if (!Gridded(static_cast<int>(Slot))) continue;
        const int Cell = CellOf(Vector{SlotX[Slot], SlotY[Slot]});
        SlotEntry[Slot] = Cell;   // for now the cell; its entry below
        CellStart[static_cast<std::size_t>(Cell) + 1] += 1;
    }
    for (std::size_t C = 0; C < Cells; ++C) CellStart[C + 1] += CellStart[C];
    const std::size_t Entries = static_cast<std::size_t>(CellStart[Cells]);
    EntryX.resize(Entries);
    EntryY.resize(Entries);
    EntrySlot.resize(Entries);
    CellFill.assign(CellStart.begin(), CellStart.end() - 1);
    for (std::size_t Slot = 0; Slot < Count; ++Slot) {
        if (SlotEntry[Slot] < 0) continue;
        const std::size_t Entry = static_cast<std::size_t>(CellFill[static_cast<std::size_t>(SlotEntry[Slot])]++);
        EntryX[Entry] = SlotX[Slot];
        EntryY[Entry] = SlotY[Slot];
        EntrySlot[Entry] = static_cast<int>(Slot);
        SlotEntry[Slot] = static_cast<int>(Entry);
    }
}

void TakeSlots() {
    SlotObject.clear();
    for (ObjectStruct* O = ObjectList; O != nullptr; O = O->Next) SlotObject.push_back(O);
    const std::size_t Count = SlotObject.size();
    SlotKey.resize(Count);
    SlotNext.resize(Count);
    SlotIsShip.resize(Count);
    SlotDead.resize(Count);
    SlotX.resize(Count);
    SlotY.resize(Count);
    for (auto* V : {&SlotEntry, &SlotCell, &ExtraPrev, &ExtraNext}) V->assign(Count, -1);
    ShipSlots.clear();
    for (std::size_t Slot = 0; Slot < Count; ++Slot) {
        const ObjectStruct* O = SlotObject[Slot];
        SlotKey[Slot] = (Slot + 1) * KEY_GAP;
        SlotNext[Slot] = Slot + 1 < Count ? static_cast<int>(Slot + 1) : -1;
        SlotIsShip[Slot] = O->Kind == SHIP ? 1 : 0;
        SlotDead[Slot] = O->Kind == EXPLOSION ? 1 : 0;
        SlotX[Slot] = O->Position.x;
        SlotY[Slot] = O->Position.y;
        if (O->Kind == SHIP) ShipSlots.push_back(static_cast<int>(Slot));
    }
    ReachPlain = ReachOf(CollisionDistance);
    ReachShielded = ReachOf(ShieldSize);
    LayOutGrid();
}

void RenumberKeys() {
    std::uint64_t Key = 0;
    for (int Slot = SlotObject.empty() ? -1 : 0; Slot >= 0; Slot = SlotNext[Slot]) SlotKey[Slot] = Key += KEY_GAP;
}

// Gives slots to the records that a contact inserted behind Slot's object,
// up to the object of OldNext, its successor before the contact.
void AdoptInserted(int Slot, int OldNext) {
    const ObjectStruct* End = OldNext >= 0 ? SlotObject[OldNext] : nullptr;
    std::uint64_t Count = 0;
    for (const ObjectStruct* O = SlotObject[Slot]->Next; O != End; O = O->Next) ++Count;
    if (Count == 0) return;
    auto Gap = [&] { return (OldNext >= 0 ? SlotKey[OldNext] : SlotKey[Slot] + KEY_GAP) - SlotKey[Slot]; };
    if (Gap() <= Count) RenumberKeys();
    const std::uint64_t Step = Gap() / (Count + 1);
    int Last = Slot;
    std::uint64_t Key = SlotKey[Slot];
    for (ObjectStruct* O = SlotObject[Slot]->Next; O != End; O = O->Next) {
        const int New = AddSlot(O, Key += Step);
        SlotNext[Last] = New;
        Last = New;
        Replace(New);
    }
    SlotNext[Last] = OldNext;
}

// Whether B is in contact with a first member at A's present position: the
// float test described above, with A's shield as noted for its pass.
bool InContact(const ObjectStruct* A, bool AShield, const ObjectStruct* B) {
    if (B->Kind == EXPLOSION) return false;
    const float Reach = AShield || ShieldIsUp(B) ? ReachShielded : ReachPlain;
    return std::fabs(A->Position.x - B->Position.x) < Reach && std::fabs(A->Position.y - B->Position.y) < Reach;
}

// Handles the contact of the objects of slots A and B and brings the slots
// and the grid up to date: break-ups insert pieces and move the broken
// asteroid, and explosions leave the grid.
void Contact(int A, bool AShield, int B) {
    const int NextA = SlotNext[A], NextB = SlotNext[B];
    ObjectStruct* BObject = SlotObject[B];
    Collide(SlotObject[A], AShield, BObject, ShieldIsUp(BObject));
    AdoptInserted(A, NextA);
    AdoptInserted(B, NextB);
    Replace(A);
    Replace(B);
}

// Of the objects after After in the list, the first in contact with the
// object of slot A (without shield), or -1.
int FirstContact(int A, int After) {
    const std::uint64_t From = SlotKey[After];
    std::uint64_t BestKey = NO_KEY;
    int Best = -1;
    auto Consider = [&](int Slot) {
        const std::uint64_t Key = SlotKey[Slot];
        if (Key > From && Key < BestKey) {
            BestKey = Key;
            Best = Slot;
        }
    };
    const ObjectStruct* AObject = SlotObject[A];
    const float X = SlotX[A], Y = SlotY[A];
    if (GridUsed && std::isfinite(X) && std::isfinite(Y)) {
        const double R = static_cast<double>(ReachPlain);
        const int Column0 = CellAlong(static_cast<double>(X) - R, GridLeft, Columns);
        const int Column1 = CellAlong(static_cast<double>(X) + R, GridLeft, Columns);
        const int Row0 = CellAlong(static_cast<double>(Y) - R, GridBottom, Rows);
        const int Row1 = CellAlong(static_cast<double>(Y) + R, GridBottom, Rows);
        const float Reach = ReachPlain;
        const float* Xs = EntryX.data();
        const float* Ys = EntryY.data();
        for (int Row = Row0; Row <= Row1; ++Row) {
            const int First = Row * Columns + Column0, Last = Row * Columns + Column1;
            const int End = CellStart[static_cast<std::size_t>(Last) + 1];
            for (int Entry = CellStart[static_cast<std::size_t>(First)]; Entry < End; ++Entry)
                if (std::fabs(X - Xs[Entry]) < Reach && std::fabs(Y - Ys[Entry]) < Reach) Consider(EntrySlot[Entry]);
            for (int Cell = First; Cell <= Last; ++Cell)
                for (int Slot = ExtraHead[static_cast<std::size_t>(Cell)]; Slot >= 0; Slot = ExtraNext[Slot])
                    if (InContact(AObject, false, SlotObject[Slot])) Consider(Slot);
        }
    }
    for (const int Slot : ShipSlots)
        if (InContact(AObject, false, SlotObject[Slot])) Consider(Slot);
    return Best;
}

// The pass of a first member without shield. After a contact the search
// goes on from B: B's pieces, inserted behind it, come first.
void PassThroughGrid(int A) {
    for (int B = FirstContact(A, A); B >= 0; B = FirstContact(A, B)) Contact(A, false, B);
}

// The pass of a first member with its shield up: the contact distance is
// then ShieldSize for everything but an explosion, and the rest of the list
// is walked.
void PassAlongList(int A) {
    const ObjectStruct* AObject = SlotObject[A];
    for (int B = SlotNext[A]; B >= 0; B = SlotNext[B])
        if (InContact(AObject, true, SlotObject[B])) Contact(A, true, B);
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

namespace {

// The outlines of objects' pictures, drawn by one canvas call: an object's
// erase and its drawing again after it moved cost one call, and one that
// stands where it stood is drawn once (CanvasPolyLines).
class OutlineBatch {
public:
    // The outlines that drawing Object draws (erasing it when Erase is set):
    // its outline, and a ship's flame when it shows. An erase covers outline
    // and flame as one polyline.
    void Add(const ObjectStruct* Object, int Erase) {
        const int Primary = PointCount(Object->PrimaryNumCoords);
        const int Total = PointCount(Primary + PointCount(Object->SecondaryNumCoords));
        const Image& Picture = Object->Images[AngleIndex(Object->Angle)];
        const Point At = {PixelOf(Object->Position.x), PixelOf(Object->Position.y)};
        const Point Start = Offset(At, Picture.OutlineStart);
        Point* Lines = Points[Count];
        const int Drawn = Erase != 0 ? Total : Primary;
        for (int I = 0; I < Drawn; ++I) Lines[I] = Offset(At, Picture.Outline[I]);
        Outlines[Count++] = {Erase != 0 ? CLR_BLACK : Object->PrimaryColor, Start, Drawn, Lines};

        if (Erase != 0 || Total == Primary) return;
        // The thrust flame shows on even cycles while the engine really fires.
        if (Object->Kind == SHIP &&
            (Object->Thrust == 0 || Object->Shield != 0 || Object->Fuel <= 0 || Cycle % 2 != 0))
            return;
        Point* Flame = Points[Count];
        for (int I = Primary; I < Total; ++I) Flame[I - Primary] = Offset(At, Picture.Outline[I]);
        // On from the last primary point.
        Outlines[Count++] = {Object->SecondaryColor, Primary > 0 ? Lines[Primary - 1] : Start, Total - Primary,
                             Flame};
    }
    // Draws what was added, in turn, and empties the batch.
    void Draw() {
        CanvasPolyLines(MainPresentationSpace, Count, Outlines);
        Count = 0;
    }

private:
    // An erase and a drawing with the flame: three outlines.
    static constexpr int CAPACITY = 3;
    CanvasOutline Outlines[CAPACITY];
    Point Points[CAPACITY][MAX_OUTLINE_POINTS];
    int Count = 0;
};

}  // namespace

void DrawObject(const ObjectStruct* Object, int Erase) {
    OutlineBatch Batch;
    Batch.Add(Object, Erase);
    Batch.Draw();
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
        // A crowd's records and their pictures do not fit the nearest
        // caches: the next record is fetched while this one moves, and its
        // outline while the one after that is fetched.
        if (const ObjectStruct* Next = Object->Next; Next != nullptr) {
            Prefetch(Next->Next, sizeof(ObjectStruct));
            Prefetch(&Next->Images[AngleIndex(Next->Angle)], sizeof(Image) / 2);
        }
        switch (Object->Kind) {
        case SUN: {
            // The sun flickers by showing a random turn each cycle.
            OutlineBatch Batch;
            Batch.Add(Object, 1);
            Object->Angle = Random() % 360;
            Batch.Add(Object, 0);
            Batch.Draw();
            break;
        }
        case EXPLOSION: {
            OutlineBatch Batch;
            Batch.Add(Object, 1);
            Object->Angle = (Object->Angle + 1) % 360;
            Batch.Add(Object, 0);
            Batch.Draw();
            break;
        }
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
    // The erase is drawn with the new picture, unless the object may
    // explode on leaving an unwrapped field, which draws.
    OutlineBatch Batch;
    Batch.Add(Object, 1);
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
    if (WrapScreen == 0 && Outside(Object->Position, Screen.Load())) Batch.Draw();
    KeepInsideField(Object);
    Turn(Object);
    Batch.Add(Object, 0);
    Batch.Draw();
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

static void (*CollisionTestHook)() = nullptr;

void SetCollisionTestHook(void (*Replacement)()) { CollisionTestHook = Replacement; }

void CheckForCollisions() {
    if (CollisionTestHook != nullptr) {
        CollisionTestHook();
        return;
    }
    TakeSlots();
    for (int A = SlotObject.empty() ? -1 : 0; A >= 0; A = SlotNext[A]) {
        if (SlotDead[A] != 0) continue;
        // Noted once: A keeps this shield state, and its present kind, for
        // its whole pass, even after it has been destroyed in it.
        if (SlotIsShip[A] != 0 && ShieldIsUp(SlotObject[A])) PassAlongList(A);
        else PassThroughGrid(A);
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
        if (Next != nullptr) Prefetch(Next->Next, sizeof(ObjectStruct));
        if (Object->Kind == EXPLOSION) {
            Object->ExplosionLife -= 1;
            if (Object->ExplosionLife <= 0) {
                if (LastKept != nullptr) LastKept->Next = Next;
                else ObjectList = Next;
                FreeObject(Object);
                DrawObject(Object, 1);
                continue;
            }
        }
        LastKept = Object;
    }
}
