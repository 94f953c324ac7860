// Helpers for the world tests: a fixture on the Tyrvane scenario's
// parameters (GameTest sets them) and small builders for object lists.
#pragma once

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

// The pixels of one colour on a canvas, as (x, y) pairs.
inline std::set<std::pair<int, int>> PixelsOf(CanvasId Canvas, int Color) {
    const CanvasPixels Pixels = CanvasRead(Canvas);
    std::set<std::pair<int, int>> Result;
    for (int Y = 0; Y < Pixels.Height; ++Y)
        for (int X = 0; X < Pixels.Width; ++X)
            if (Pixels.At(X, Y) == Color) Result.insert({X, Y});
    return Result;
}
