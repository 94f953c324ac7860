// Helpers for the world tests: a fixture on the Tyrvane scenario's
// parameters (GameTest sets them) and small builders for object lists.
#pragma once

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "objects.h"
#include "options.h"
#include "platform/canvas.h"
#include "test_support.h"
#include "utils.h"
#include "world.h"

using WorldTest = GameTest;

// A copy of Prototype at the tail of ObjectList, so that the list reads in
// the order of creation.
inline ObjectStruct* Spawn(const ObjectStruct& Prototype, Vector Position, Vector Velocity = {}) {
    ObjectStruct* Object = NewObject(&Prototype);
    Object->Position = Position;
    Object->Velocity = Velocity;
    ObjectStruct** Link = &ObjectList;
    while (*Link != nullptr) Link = &(*Link)->Next;
    *Link = Object;
    return Object;
}

inline std::vector<ObjectStruct*> ListOf(ObjectStruct* Head) {
    std::vector<ObjectStruct*> Objects;
    for (; Head != nullptr; Head = Head->Next) Objects.push_back(Head);
    return Objects;
}

inline bool InList(const ObjectStruct* Object, ObjectStruct* Head) {
    for (; Head != nullptr; Head = Head->Next)
        if (Head == Object) return true;
    return false;
}

// The collision test exactly as documented, walking the list pair by pair
// with truncated differences; the real one must agree with it in every
// outcome and every random draw.
inline void DocumentedCollisions() {
    auto Up = [](const ObjectStruct* O) { return O->Kind == SHIP && O->Shield != 0 && O->ShieldCapacity > 0; };
    for (ObjectStruct* A = ObjectList; A != nullptr; A = A->Next) {
        if (A->Kind == EXPLOSION) continue;
        const bool AShield = Up(A);
        for (ObjectStruct* B = A->Next; B != nullptr; B = B->Next) {
            if (B->Kind == EXPLOSION) continue;
            const bool BShield = Up(B);
            const long long D = AShield || BShield ? ShieldSize : CollisionDistance;
            const long long Dx = TruncateToInt(A->Position.x - B->Position.x);
            const long long Dy = TruncateToInt(A->Position.y - B->Position.y);
            if (!(std::llabs(Dx) < D && std::llabs(Dy) < D)) continue;
            int BAnimate = 1;
            if (B->Kind == SUN || (A->Kind != SUN && (!AShield || (AShield && BShield))))
                BAnimate = ExplodeObject(A, B, 1) == 0 ? 1 : 0;
            if (A->Kind == SUN || (B->Kind != SUN && (!BShield || (AShield && BShield))))
                ExplodeObject(B, A, BAnimate);
            A->ShieldCapacity -= 1;
            B->ShieldCapacity -= 1;
        }
    }
}

// The pixels of one colour on a canvas, as (x, y) pairs.
inline std::set<std::pair<int, int>> PixelsOf(CanvasId Canvas, int Color) {
    const CanvasPixels Pixels = CanvasRead(Canvas);
    std::set<std::pair<int, int>> Result;
    for (int Y = 0; Y < Pixels.Height; ++Y)
        for (int X = 0; X < Pixels.Width; ++X)
            if (Pixels.At(X, Y) == Color) Result.insert({X, Y});
    return Result;
}
