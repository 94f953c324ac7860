// Whole cycles: a screenshot of a known start, and a long busy run in which
// the screen must never keep a pixel that no live picture accounts for and
// the object pool must stay bounded and whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>

#include "displays.h"
#include "gamethread.h"
#include "platform/canvas.h"
#include "platform/canvas_core.h"
#include "test_world.h"

namespace {

using WorldRun = WorldTest;

// The bounding box of an object's outline, and the test that every vertex of
// its primary run is drawn in its colour.
struct Box {
    int Left, Bottom, Right, Top;
    bool Holds(int X, int Y) const { return X >= Left && X <= Right && Y >= Bottom && Y <= Top; }
};

Box ExpectOutline(const ObjectStruct* Object, const CanvasPixels& Pixels) {
    const Image& I = Object->Images[Object->Angle];
    const int X = static_cast<int>(Object->Position.x), Y = static_cast<int>(Object->Position.y);
    Box B{X + I.OutlineStart.x, Y + I.OutlineStart.y, X + I.OutlineStart.x, Y + I.OutlineStart.y};
    for (int J = 0; J < Object->PrimaryNumCoords; ++J) {
        const int Px = X + I.Outline[J].x, Py = Y + I.Outline[J].y;
        EXPECT_EQ(Pixels.At(Px, Py), Object->PrimaryColor) << ObjNames[Object->Kind] << " vertex " << J;
        B = Box{std::min(B.Left, Px), std::min(B.Bottom, Py), std::max(B.Right, Px), std::max(B.Top, Py)};
    }
    return B;
}

TEST_F(WorldRun, TheFirstPictureOfAGameShowsTheSunAndBothShipsWhereTheyAre) {
    InitializeForGame();
    Cycle = 0;
    MoveAndDisplayObjects();
    ASSERT_NE(Sun, nullptr);
    ASSERT_NE(EnemyShip, nullptr);
    ObjectStruct* Player = PlayerShip;
    ASSERT_NE(Player, nullptr);
    EXPECT_EQ(Sun->Position.x, 400.0f);
    EXPECT_EQ(Sun->Position.y, 300.0f);

    const CanvasPixels Pixels = CanvasRead(MainPresentationSpace);
    const Box SunBox = ExpectOutline(Sun, Pixels);
    const Box PlayerBox = ExpectOutline(Player, Pixels);
    const Box EnemyBox = ExpectOutline(EnemyShip, Pixels);
    // The sun's points lie at most 13.4 pixels from its centre.
    EXPECT_GE(SunBox.Left, 387);
    EXPECT_LE(SunBox.Right, 413);
    EXPECT_GE(SunBox.Bottom, 287);
    EXPECT_LE(SunBox.Top, 313);
    // Every lit pixel is one of the three pictures, in its own colour.
    int Lit = 0;
    for (int Y = 0; Y < Pixels.Height; ++Y) {
        for (int X = 0; X < Pixels.Width; ++X) {
            const int C = Pixels.At(X, Y);
            if (C == CLR_BLACK) continue;
            ++Lit;
            if (C == CLR_YELLOW) EXPECT_TRUE(SunBox.Holds(X, Y)) << X << ", " << Y;
            else if (C == CLR_GREEN) EXPECT_TRUE(PlayerBox.Holds(X, Y)) << X << ", " << Y;
            else if (C == CLR_RED) EXPECT_TRUE(EnemyBox.Holds(X, Y)) << X << ", " << Y;
            else ADD_FAILURE() << "colour " << C << " at " << X << ", " << Y;
        }
    }
    EXPECT_GT(Lit, 100);
    // The player is right of the sun, the enemy left of it.
    EXPECT_GT(PlayerBox.Left, SunBox.Right);
    EXPECT_LT(EnemyBox.Right, SunBox.Left);
}

// Draws what should be on the screen now into Reference: every live object,
// every shown shield and the texts of this cycle.
void DrawExpectedPicture(CanvasId Reference, int Width, int Height) {
    const CanvasId Main = MainPresentationSpace;
    CanvasFillRect(Reference, Rect{0, 0, Width, Height}, CLR_BLACK);
    MainPresentationSpace = Reference;
    for (ObjectStruct* O = ObjectList; O != nullptr; O = O->Next) {
        DrawObject(O, 0);
        if (O->ShieldLastCycle != 0) DrawShield(O, 0);
    }
    // The texts where the displays say they stand: time, score and the
    // line that closes a round.
    CanvasSetColor(Reference, CLR_WHITE);
    for (const PlacedText& T : DisplayTexts()) CanvasCharString(Reference, T.At, T.Text.c_str());
    MainPresentationSpace = Main;
}

// A lit pixel of the screen that nothing live would draw, or an empty string.
std::string StrayPixel(CanvasId Reference) {
    const CanvasPixels Screen = CanvasRead(MainPresentationSpace);
    const CanvasPixels Expected = CanvasRead(Reference);
    for (int Y = 0; Y < Screen.Height; ++Y)
        for (int X = 0; X < Screen.Width; ++X)
            if (Screen.At(X, Y) != CLR_BLACK && Expected.At(X, Y) == CLR_BLACK) {
                std::ostringstream Text;
                Text << "colour " << Screen.At(X, Y) << " at " << X << ", " << Y;
                return Text.str();
            }
    return {};
}

// Both lists are whole, disjoint and free of loops; returns the pool size.
int CheckPool() {
    std::set<const ObjectStruct*> Seen;
    for (ObjectStruct* Head : {ObjectList, FreeList})
        for (const ObjectStruct* O = Head; O != nullptr; O = O->Next) {
            EXPECT_TRUE(Seen.insert(O).second) << "a record twice";
            if (Seen.size() > 100000) return -1;
        }
    return static_cast<int>(Seen.size());
}

// At one pixel of the screen per client pixel and at two, where the canvas
// draws at the screen's resolution.
class ScaledWorldRun : public WorldTest, public ::testing::WithParamInterface<double> {};

TEST_P(ScaledWorldRun, ALongBusyRunLeavesNoStrayPixelsAndAWholePool) {
    constexpr int Width = 400, Height = 300;
    ResetWorld(Width, Height);
    CanvasSetScale(MainPresentationSpace, GetParam());
    AsteroidGenerationDelayC = 6;
    AsteroidGenerationStartC = 0;
    ReloadTimeC = 2;
    DisplayTime = 1;
    KeepScore = 1;
    PlaceDisplays(Rect{0, 0, Width, Height});
    const CanvasId Reference = CanvasCreate(Width, Height);
    CanvasSetScale(Reference, GetParam());

    // Four stretches: piloted and scripted players, each with the edges
    // wrapping and not.
    constexpr int Stretch = 900;
    int Games = 0, PoolSize = 0, Explosions = 0, Pieces = 0, MostAlive = 0;
    std::uint32_t Script = 12345;
    InitializeForGame();
    Cycle = 0;
    for (int Step = 0; Step < 4 * Stretch; ++Step) {
        const int Part = Step / Stretch;
        WrapScreen = Part % 2;
        EnableAutoPlay = Part < 2 ? 1 : 0;
        // The scripted player holds its keys; each cycle hands them to the ship.
        if (EnableAutoPlay == 0 && Step % 7 == 0) {
            Script = Script * 1103515245u + 12345u;
            PlayerControls.Thrust = (Script >> 16) & 1;
            PlayerControls.RotateCCW = (Script >> 17) & 1;
            PlayerControls.RotateCW = (Script >> 18) & 1;
            PlayerControls.Shield = ((Script >> 19) & 3) == 0;
            PlayerControls.Fire = (Script >> 21) & 1;
        }
        if (RunOneCycle(0) != 0) {
            ++Games;
            InitializeForGame();
            Cycle = 0;
            continue;
        }
        // A stray pixel stays until the field is cleared, so at the larger
        // scale, whose pictures cost four times as much to read, every
        // fourth cycle finds it as well.
        if (GetParam() == 1.0 || Step % 4 == 0) {
            DrawExpectedPicture(Reference, Width, Height);
            const std::string Stray = StrayPixel(Reference);
            ASSERT_TRUE(Stray.empty()) << Stray << " after step " << Step << ", cycle " << Cycle;
        }
        int Alive = 0;
        for (const ObjectStruct* O = ObjectList; O != nullptr; O = O->Next) {
            ++Alive;
            ASSERT_GE(O->Angle, 0);
            ASSERT_LT(O->Angle, NUM_ANGLES);
            ASSERT_NE(O->Kind, NONE);
            Explosions += O->Kind == EXPLOSION && O->Angle == 1;
            Pieces += O->Kind == ASTEROID_SMALL;
        }
        MostAlive = std::max(MostAlive, Alive);
        const int Pool = CheckPool();
        ASSERT_GE(Pool, PoolSize) << "records lost";
        PoolSize = Pool;
        Cycle = Cycle + 1;
    }
    std::printf("games %d, explosions %d, small asteroids seen %d, most alive %d, pool %d\n", Games,
                Explosions, Pieces, MostAlive, PoolSize);
    // The run was busy, and the pool is no bigger than the most objects that
    // were alive at once (plus those that lived only within one cycle).
    EXPECT_GT(Games, 1);
    EXPECT_GT(Explosions, 50);
    EXPECT_GT(Pieces, 100);
    EXPECT_LE(PoolSize, MostAlive + 40);
    EXPECT_LT(PoolSize, 400);
    CanvasDestroy(Reference);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledWorldRun, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& Info) { return Info.param == 1.0 ? "x1" : "x2"; });

}  // namespace
