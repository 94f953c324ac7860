// The rotated outlines, the explosion frames, and drawing and erasing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/canvas.h"
#include "platform/canvas_core.h"
#include "test_world.h"

namespace {

using WorldImages = WorldTest;

// The drawing cases that hold at every scale of the screen: at one pixel of
// the screen per client pixel, at two, and at a fractional scale, where the
// canvas draws at the screen's resolution.
class ScaledWorldImages : public WorldTest, public ::testing::WithParamInterface<double> {
protected:
    // The scale is set only after the base set-up has run, so nothing done there can come later
    // and replace it.
    void SetUp() override {
        WorldTest::SetUp();
        CanvasSetScale(MainPresentationSpace, GetParam());
    }
};

// One expected vertex: the copy of the outline for Angle degrees, the index of the point in it,
// and the offset from the object's position that it must have.
struct RotationCase {
    const char* What;
    int Angle;
    int Point;   // -1 for OutlineStart
    int X, Y;
};

// Treating index -1 as the start point lets a loop from -1 check the start and the vertices with
// the same code. J must stay below MAX_OUTLINE_POINTS.
Point PointOf(const Image& I, int J) { return J < 0 ? I.OutlineStart : I.Outline[J]; }

// A quarter turn takes (x, y) to (-y, x). The nose is stored at (16, 0), so it lands on (0, 16) at
// 90 degrees and on (-16, 0) at 180.
TEST_F(WorldImages, ShipOutlineTurnsAsTheExamplesSay) {
    // At 1 degree the nose is at about (15.998, 0.279), which rounds back to (16, 0): a small turn
    // may leave a vertex where it was.
    const RotationCase Cases[] = {
        {"nose at 90", 90, 4, 0, 16},     {"flame at 90", 90, 11, 0, -24},
        {"start at 90", 90, -1, 2, -6},   {"nose at 180", 180, 4, -16, 0},
        {"nose at 1", 1, 4, 16, 0},       {"flame at 180", 180, 11, 24, 0},
    };
    for (const RotationCase& C : Cases) {
        const Point P = PointOf(ShipImage[C.Angle], C.Point);
        EXPECT_EQ(P.x, C.X) << C.What;
        EXPECT_EQ(P.y, C.Y) << C.What;
    }
}

// Every copy is the base point turned by d * 6.28 / 360 in single precision
// and rounded half away from zero; element 0 and unused points stay as stored.
TEST_F(WorldImages, EveryTableIsTheBaseTurnedAndRoundedHalfAway) {
    // The enemy ship is not in this list; the next test rebuilds from its prototype and expects
    // ShipImage to stay the same.
    const ObjectStruct* Prototypes[] = {&SunPrototype, &PlayerShipPrototype, &ShellPrototype,
                                        &AsteroidXtraLargePrototype, &AsteroidLargePrototype,
                                        &AsteroidMediumPrototype, &AsteroidSmallPrototype};
    for (const ObjectStruct* Prototype : Prototypes) {
        const Image* Table = Prototype->Images;
        // The secondary run follows the primary one in the same Outline array, so the sum of both
        // counts is the number of points in use.
        const int Count = Prototype->PrimaryNumCoords + Prototype->SecondaryNumCoords;
        for (int J = -1; J < Count; ++J) {
            const Point Base = PointOf(Table[0], J);
            const float X = static_cast<float>(Base.x), Y = static_cast<float>(Base.y);
            const float R = std::sqrt(X * X + Y * Y);
            // A point at the centre has R of 0, and X / R would be 0 / 0, a NaN that spreads into
            // every angle. Such a point gets angle 0 instead.
            float Phi = R > 0.001f ? std::acos(X / R) : 0.0f;
            // acos only returns angles from 0 to pi, so points below the axis need the sign
            // flipped. For a base of (-6, -2), acos gives about 2.82 and Phi becomes -2.82; at 90
            // degrees Theta is -1.25 and the point rounds to (2, -6).
            if (Y < 0.0f) Phi = -Phi;
            for (int Deg = 1; Deg < NUM_ANGLES; ++Deg) {
                // This stays in float and in this order, because another precision or order can
                // push a coordinate close to a half to the other side and change the pixel. With
                // 6.28 for a full turn, 90 degrees is 1.57, and the nose's x of about 0.013 still
                // rounds to 0.
                const float Theta = Phi + (static_cast<float>(Deg) / 360.0f) * 6.28f;
                const Point P = PointOf(Table[Deg], J);
                // std::round rounds halves away from zero.
                ASSERT_EQ(P.x, static_cast<int>(std::round(R * std::cos(Theta)))) << Deg << " " << J;
                ASSERT_EQ(P.y, static_cast<int>(std::round(R * std::sin(Theta)))) << Deg << " " << J;
            }
        }
        // Degree 0 is included here, since the stored base must have zeros past its last point
        // too.
        for (int Deg = 0; Deg < NUM_ANGLES; ++Deg)
            for (int J = Count; J < MAX_OUTLINE_POINTS; ++J) {
                ASSERT_EQ(Table[Deg].Outline[J].x, 0);
                ASSERT_EQ(Table[Deg].Outline[J].y, 0);
            }
    }
}

// Each copy is computed from element 0 and not from the copy one degree before, and element 0 is
// never rewritten. That is why a second build gives the same bytes and rounding cannot add up.
TEST_F(WorldImages, APointAtTheCentreStaysThereAndRebuildingChangesNothing) {
    // The shell's second point is its position itself.
    for (int Deg = 0; Deg < NUM_ANGLES; ++Deg) {
        EXPECT_EQ(ShellImage[Deg].Outline[1].x, 0);
        EXPECT_EQ(ShellImage[Deg].Outline[1].y, 0);
    }
    Image Before[NUM_ANGLES];
    std::memcpy(Before, ShipImage, sizeof Before);
    BuildRotatedImage(&PlayerShipPrototype);
    BuildRotatedImage(&EnemyShipPrototype);
    EXPECT_EQ(std::memcmp(Before, ShipImage, sizeof Before), 0);
    EXPECT_EQ(ShipImage[0].Outline[4].x, 16);
}

// The explosion frames come from BuildExplosionImage: linear growth from a
// point, each coordinate truncated toward zero.
TEST_F(WorldImages, ExplosionFramesGrowLinearlyAndTruncate) {
    // Life is the explosion life to build for, Age the frame to look at, and Point the vertex as
    // PointOf takes it. Age must be below Life, as later frames are not written.
    struct Case {
        int Life, Age, Point, X, Y;
    };
    // The factor in the notes is 2 * Age / Life: 2 * 9 / 10 is 1.8 and 2 * 3 / 4 is 1.5. The
    // negative rows tell truncation from flooring, as -3.6 must give -3 and not -4.
    const Case Cases[] = {
        {10, 1, 16, 0, 0},     // (4, -1) x 0.2 = (0.8, -0.2)
        {10, 9, 17, 7, 1},     // (4, 1) x 1.8 = (7.2, 1.8)
        {10, 9, 21, -3, -3},   // (-2, -2) x 1.8 = (-3.6, -3.6)
        {10, 5, 8, 3, -1},     // (3, -1) x 1.0
        {4, 3, 18, 3, 6},      // (2, 4) x 1.5
        {4, 3, -1, 0, -1},     // start (0, -1) x 1.5 = -1.5
    };
    for (const Case& C : Cases) {
        // The life has to be set before the build, which takes its growth rate and number of
        // frames from it.
        ExplosionLifeC = C.Life;
        BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
        const Point P = PointOf(ExplosionImage[C.Age], C.Point);
        EXPECT_EQ(P.x, C.X) << C.Life << "/" << C.Age << "/" << C.Point;
        EXPECT_EQ(P.y, C.Y) << C.Life << "/" << C.Age << "/" << C.Point;
        // At age 0 the factor is 0, so the start and all 22 vertices fall on the centre whatever
        // the life.
        for (int J = -1; J < 22; ++J) {
            EXPECT_EQ(PointOf(ExplosionImage[0], J).x, 0);
            EXPECT_EQ(PointOf(ExplosionImage[0], J).y, 0);
        }
    }
}

TEST_F(WorldImages, ExplosionLifeZeroWritesNothingAndOneOnlyTheFirstFrame) {
    // 77 marks a frame as untouched: a written frame 0 has its start at 0, so the two cannot be
    // confused.
    for (Image& I : ExplosionImage) I.OutlineStart = Point{77, 77};
    ExplosionLifeC = 0;
    BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
    EXPECT_EQ(ExplosionImage[0].OutlineStart.x, 77);
    ExplosionLifeC = 1;
    BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
    EXPECT_EQ(ExplosionImage[0].OutlineStart.x, 0);
    // A life of N fills frames 0 to N - 1, so with a life of 1 the second frame keeps its mark.
    EXPECT_EQ(ExplosionImage[1].OutlineStart.x, 77);
}

// ---------------------------------------------------------------------------
// Drawing

TEST_P(ScaledWorldImages, EveryPictureComesOffCompletelyWhenErased) {
    // A life of 26 builds frames 0 to 25, just the ages that the explosion loop below draws.
    ExplosionLifeC = 26;
    BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
    const ObjectStruct* Prototypes[] = {&SunPrototype, &PlayerShipPrototype, &EnemyShipPrototype,
                                        &ShellPrototype, &AsteroidXtraLargePrototype,
                                        &AsteroidLargePrototype, &AsteroidMediumPrototype,
                                        &AsteroidSmallPrototype};
    for (const ObjectStruct* Prototype : Prototypes) {
        for (int Angle : {0, 1, 45, 90, 133, 180, 271, 359}) {
            ObjectStruct Object = *Prototype;
            // The fractional position checks that drawing and erasing truncate to the same pixel;
            // a difference of one would leave a rim behind.
            Object.Position = Vector{400.7f, 300.2f};
            Object.Angle = Angle;
            Object.Thrust = 1;
            Object.Fuel = 5;
            DrawObject(&Object, 0);
            // Without this check, a picture that was never drawn would pass the erasing check
            // below.
            ASSERT_FALSE(CanvasIsBlack()) << ObjNames[Object.Kind] << " " << Angle;
            DrawObject(&Object, 1);
            ASSERT_TRUE(CanvasIsBlack()) << ObjNames[Object.Kind] << " " << Angle;
        }
    }
    ObjectStruct Explosion = ExplosionPrototype;
    Explosion.Images = ExplosionImage;
    Explosion.Position = Vector{100.0f, 100.0f};
    for (int Age = 0; Age < 26; ++Age) {
        // For an explosion, Angle is not a heading but its age, the index of the frame in Images.
        Explosion.Angle = Age;
        DrawObject(&Explosion, 0);
        EXPECT_FALSE(CanvasIsBlack()) << Age;
        DrawObject(&Explosion, 1);
        ASSERT_TRUE(CanvasIsBlack()) << Age;
    }
    // A ship drawn with its flame is erased as one polyline of both runs;
    // its shield, of either colour, by the same circle in black.
    ObjectStruct Ship = PlayerShipPrototype;
    Ship.Position = Vector{250.3f, 123.8f};
    Ship.Thrust = 1;
    Ship.Fuel = 5;
    for (int Angle : {0, 33, 90, 200}) {
        Ship.Angle = Angle;
        for (int Capacity : {1, PlayerShieldCapacity}) {
            // The flame shows only on even cycles, so the cycle is fixed at an even one before
            // drawing.
            Cycle = 0;
            Ship.ShieldCapacity = Capacity;
            DrawObject(&Ship, 0);
            DrawShield(&Ship, 0);
            // If no flame was drawn, the black screen at the end would prove nothing about erasing
            // the secondary run.
            ASSERT_GT(CountPixels(CLR_YELLOW), 0) << "no flame at " << Angle;
            DrawShield(&Ship, 1);
            DrawObject(&Ship, 1);
            ASSERT_TRUE(CanvasIsBlack()) << Angle << "/" << Capacity;
        }
    }
}

TEST_F(WorldImages, AFreshExplosionIsASinglePoint) {
    ExplosionLifeC = 26;
    BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
    ObjectStruct Explosion = ExplosionPrototype;
    Explosion.Images = ExplosionImage;
    Explosion.Position = Vector{50.5f, 60.9f};
    DrawObject(&Explosion, 0);
    const auto Red = PixelsOf(MainPresentationSpace, CLR_RED);
    const auto Yellow = PixelsOf(MainPresentationSpace, CLR_YELLOW);
    // The secondary run is drawn last, over the same single point.
    EXPECT_EQ(Yellow.size() + Red.size(), 1u);
    // (50.5, 60.9) is truncated to (50, 60); rounding would have lit (51, 61).
    EXPECT_EQ(Red.count({50, 60}), 1u);
}

TEST_F(WorldImages, TheFlameShowsOnEvenCyclesWhileTheEngineFires) {
    struct Case {
        int Thrust, Shield, Fuel, Cycle;
        bool Flame;
    };
    // The first row varies only the cycle. The second breaks one condition at a time: no thrust,
    // shield up, no fuel. Fuel of -1 shows that the test is for more than zero, not for other than
    // zero.
    const Case Cases[] = {
        {1, 0, 5, 0, true},  {1, 0, 5, 2, true},   {1, 0, 5, 1, false}, {1, 0, 5, 3, false},
        {0, 0, 5, 0, false}, {1, 1, 5, 0, false},  {1, 0, 0, 0, false}, {1, 0, -1, 0, false},
    };
    for (const Case& C : Cases) {
        ObjectStruct Ship = PlayerShipPrototype;
        Ship.Position = Vector{200.0f, 200.0f};
        Ship.Thrust = C.Thrust;
        Ship.Shield = C.Shield;
        Ship.Fuel = C.Fuel;
        Cycle = C.Cycle;
        DrawObject(&Ship, 0);
        EXPECT_EQ(CountPixels(CLR_YELLOW) > 0, C.Flame) << C.Thrust << C.Shield << C.Fuel << C.Cycle;
        // The flame point 24 pixels behind the ship.
        EXPECT_EQ(CanvasRead(MainPresentationSpace).At(176, 200) == CLR_YELLOW, C.Flame);
        EXPECT_GT(CountPixels(CLR_GREEN), 0);
        // Erasing must also work when no flame was shown, as the erasing call is the same in both
        // cases.
        DrawObject(&Ship, 1);
        EXPECT_TRUE(CanvasIsBlack());
    }
}

TEST_F(WorldImages, PositionsAreTruncatedTowardZero) {
    struct Case {
        float X, Y;
        // The whole set is compared, so an extra pixel fails the test as much as a missing one.
        std::set<std::pair<int, int>> Pixels;
    };
    // The shell is the square of offsets -1..0 by 0..1.
    const Case Cases[] = {
        {10.9f, 20.9f, {{9, 20}, {10, 20}, {9, 21}, {10, 21}}},
        {-0.9f, 5.0f, {{0, 5}, {0, 6}}},
        {3.0f, -0.99f, {{2, 0}, {3, 0}, {2, 1}, {3, 1}}},
    };
    for (const Case& C : Cases) {
        ObjectStruct Shell = ShellPrototype;
        Shell.Position = Vector{C.X, C.Y};
        DrawObject(&Shell, 0);
        EXPECT_EQ(PixelsOf(MainPresentationSpace, CLR_WHITE), C.Pixels) << C.X << ", " << C.Y;
        DrawObject(&Shell, 1);
        EXPECT_TRUE(CanvasIsBlack());
    }
}

TEST_F(WorldImages, ShieldTurnsWhiteBelowAFifthOfThePlayersCapacity) {
    struct Case {
        int PlayerCapacity, Capacity, Color;
    };
    // The limit is the player's capacity divided by five as integers, and white needs a value
    // below it. For 10 the limit is 2, so 1 is white and 2 is pink; for 4 it is 0, so even an
    // empty shield stays pink.
    const Case Cases[] = {{10, 1, CLR_WHITE}, {10, 2, CLR_PINK}, {10, 0, CLR_WHITE},
                          {4, 0, CLR_PINK},   {50, 9, CLR_WHITE}, {50, 10, CLR_PINK}};
    for (const Case& C : Cases) {
        PlayerShieldCapacity = C.PlayerCapacity;
        // The enemy's shield is judged by the player's capacity as well.
        ObjectStruct Ship = EnemyShipPrototype;
        Ship.Position = Vector{300.6f, 200.2f};
        Ship.ShieldCapacity = C.Capacity;
        DrawShield(&Ship, 0);
        const auto Pixels = PixelsOf(MainPresentationSpace, C.Color);
        EXPECT_FALSE(Pixels.empty()) << C.PlayerCapacity << "/" << C.Capacity;
        // A circle of radius ShieldSize around the truncated position.
        EXPECT_EQ(Pixels.count({300 + ShieldSize, 200}), 1u);
        EXPECT_EQ(Pixels.count({300, 200 - ShieldSize}), 1u);
        DrawShield(&Ship, 1);
        EXPECT_TRUE(CanvasIsBlack());
    }
}

TEST_P(ScaledWorldImages, PositionsFarOutsideDrawNothingAndBreakNothing) {
    const float Inf = std::numeric_limits<float>::infinity();
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    // 3e9 and -2.2e9 do not fit in an int, and converting such a float, an infinity or a NaN is
    // undefined in C++, so the range must be checked first. 2147483520 is the largest float below
    // 2 to the 31st: it converts, but lies far off the canvas.
    const Vector Far[] = {{Inf, 10.0f}, {-Inf, -Inf}, {1e30f, -1e30f}, {3e9f, 300.0f},
                          {-2.2e9f, 5.0f}, {NaN, NaN}, {2147483520.0f, 2147483520.0f}};
    for (const Vector& P : Far) {
        ObjectStruct Ship = PlayerShipPrototype;
        Ship.Position = P;
        Ship.Angle = 90;
        Ship.Shield = 1;
        Ship.ShieldCapacity = 3;
        DrawObject(&Ship, 0);
        DrawShield(&Ship, 0);
        DrawObject(&Ship, 1);
        DrawShield(&Ship, 1);
        EXPECT_TRUE(CanvasIsBlack()) << P.x << ", " << P.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledWorldImages, ::testing::Values(1.0, 2.0, 1.5),
                         [](const ::testing::TestParamInfo<double>& Info) {
                             // Test names may hold only letters, digits and underscores, hence
                             // x1_5 for 1.5.
                             return Info.param == 1.0 ? "x1" : Info.param == 2.0 ? "x2" : "x1_5";
                         });

}  // namespace
