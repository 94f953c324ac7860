// Helpers for the world tests: a fixture whose parameters are the Tyrvane
// values per cycle, set here so that each test states what it relies on, and
// small builders for object lists.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "options.h"
#include "platform/platform.h"
#include "test_support.h"
#include "tyrvane.h"
#include "utils.h"
#include "world.h"

// The per-cycle values of the Tyrvane scenario at Speed 1.
inline void SetTyrvaneCycleValues() {
    AsteroidBreakupDistance = 15;
    AsteroidBreakupFactor = 3;
    AsteroidBreakupVelocityPPC = 60.0f / 33.0f;
    AsteroidGenerationDelayC = 82;
    AsteroidGenerationStartC = 26;
    AsteroidInitialVelocityPPC = 120.0f / 33.0f;
    CautionDistance = 20;
    CollisionDistance = 10;
    DefenseTimeThresholdC = 99;
    EndGameTimerAmountC = 66;
    EnemyFuelC = 33000;
    EnemyShells = 9999;
    EnemyShieldCapacity = 10;
    ExplosionLifeC = 26;
    GravityPPCC = 36000.0f / 33.0f;
    MuzzleVelocityPPC = 180.0f / 33.0f;
    OffenseTimeThresholdC = 26;
    PlayerFuelC = 33000;
    PlayerShells = 9999;
    PlayerShieldCapacity = 10;
    ReleaseDistance = 15;
    ReloadTimeC = 9;
    RotationVelocityDPC = 3;
    ShellLifeC = 132;
    ShieldSize = 20;
    ThrustAccelerationPPCC = 0.6f / 33.0f;
    EnableSun = 1;
    EnablePlayer = 1;
    EnableEnemy = 1;
    EnableAsteroids = 1;
    EnableDefense = 1;
    EnableOffense = 1;
    EnableAutoPlay = 0;
    EnableSound = 1;
    WrapScreen = 0;
    DisplayTime = 0;
    KeepScore = 1;
    BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
}

class WorldTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SetTyrvaneCycleValues();
    }
};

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
