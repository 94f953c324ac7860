// The canvas draws pixel-exact: whatever is drawn comes off completely when
// it is drawn again in black, at one pixel of the screen per client pixel
// and on scaled screens, where it draws at the screen's resolution.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

#include "platform/canvas.h"
#include "platform/canvas_core.h"

namespace {

// The scales a screen may have: one pixel per client pixel, two, and a
// fractional one.
const double Scales[] = {1.0, 2.0, 1.5};

// A canvas of Width x Height client pixels at Scale.
CanvasId ScaledCanvas(int Width, int Height, double Scale) {
    const CanvasId Canvas = CanvasCreate(Width, Height);
    CanvasSetScale(Canvas, Scale);
    return Canvas;
}

class ScaledCanvasTest : public ::testing::TestWithParam<double> {
protected:
    CanvasId Create(int Width, int Height) const { return ScaledCanvas(Width, Height, GetParam()); }
};

std::string ScaleName(const ::testing::TestParamInfo<double>& Info) {
    return Info.param == 1.0 ? "x1" : Info.param == 2.0 ? "x2" : "x1_5";
}

int NonBlack(CanvasId Canvas) {
    int Count = 0;
    for (int C : CanvasRead(Canvas).Colors) Count += C != CLR_BLACK;
    return Count;
}

struct Primitive {
    const char* Name;
    void (*Draw)(CanvasId Canvas);
};

const Point Zigzag[] = {{30, 40}, {90, 41}, {12, 77}, {60, 5}, {61, 5}, {61, 90}};

const Primitive Primitives[] = {
    {"polyline", [](CanvasId C) { CanvasMove(C, {10, 10}); CanvasPolyLine(C, 6, Zigzag); }},
    {"circle", [](CanvasId C) { CanvasMove(C, {50, 50}); CanvasFullArc(C, 20); }},
    {"circle over the edge", [](CanvasId C) { CanvasMove(C, {2, 3}); CanvasFullArc(C, 20); }},
    {"text", [](CanvasId C) { CanvasCharString(C, {5, 40}, "Time = 123"); }},
    {"far lines", [](CanvasId C) {
         const Point Far[] = {{INT_MAX, 50}, {INT_MIN, 60}, {50, INT_MIN}, {-5, -5}};
         CanvasMove(C, {INT_MIN, INT_MIN});
         CanvasPolyLine(C, 4, Far);
     }},
};

TEST_P(ScaledCanvasTest, DrawingInBlackErasesEveryPrimitiveCompletely) {
    for (const Primitive& P : Primitives) {
        const CanvasId Canvas = Create(120, 100);
        for (int Color : {CLR_WHITE, CLR_YELLOW, CLR_PINK}) {
            CanvasSetColor(Canvas, Color);
            P.Draw(Canvas);
        }
        EXPECT_GT(NonBlack(Canvas), 0) << P.Name;
        CanvasSetColor(Canvas, CLR_BLACK);
        P.Draw(Canvas);
        EXPECT_EQ(NonBlack(Canvas), 0) << P.Name;
        CanvasDestroy(Canvas);
    }
}

TEST_P(ScaledCanvasTest, AnyPixelDrawnHasAColourOfTheTable) {
    const CanvasId Canvas = Create(120, 100);
    CanvasSetColor(Canvas, CLR_GREEN);
    CanvasCharString(Canvas, {5, 40}, "You = 7");
    for (int C : CanvasRead(Canvas).Colors) ASSERT_TRUE(C == CLR_BLACK || C == CLR_GREEN) << C;
    CanvasDestroy(Canvas);
}

TEST_P(ScaledCanvasTest, APolylineSplitInTwoCoversWhatItCoversWhole) {
    // A ship is erased as one polyline but drawn as its outline plus the flame.
    const Point Points[] = {{20, 20}, {70, 35}, {40, 80}, {10, 50}};
    const CanvasId Whole = Create(100, 100), Split = Create(100, 100);
    CanvasSetColor(Whole, CLR_WHITE);
    CanvasMove(Whole, {5, 5});
    CanvasPolyLine(Whole, 4, Points);
    CanvasSetColor(Split, CLR_WHITE);
    CanvasMove(Split, {5, 5});
    CanvasPolyLine(Split, 2, Points);
    CanvasPolyLine(Split, 2, Points + 2);
    EXPECT_EQ(CanvasRead(Whole).Colors, CanvasRead(Split).Colors);
    CanvasDestroy(Whole);
    CanvasDestroy(Split);
}

// A line on the picture is drawn by a faster way than one that leaves it;
// the pixels a line sets must not depend on which way it took. The same
// segments, moved so that a part of each falls off an edge, set on the
// picture exactly the pixels they set where they lay whole.
// On a scaled picture a shift by whole client pixels is one by whole pixels
// of the picture at the scales tested (50 x 1.5 = 75).
TEST_P(ScaledCanvasTest, ALinePartlyOffThePictureSetsThePixelsItSetsWhole) {
    constexpr int SIZE = 120, SHIFT = 50;
    const double Scale = GetParam();
    std::uint32_t Random = 12345;
    auto Next = [&Random](int Range) {
        Random = Random * 1664525u + 1013904223u;
        return static_cast<int>((Random >> 8) % static_cast<std::uint32_t>(Range));
    };
    const Point Shifts[] = {{-SHIFT, 0}, {SHIFT, 0}, {0, -SHIFT}, {0, SHIFT}, {-SHIFT, SHIFT}};
    for (int Round = 0; Round < 300; ++Round) {
        const Point From{10 + Next(SIZE - 20), 10 + Next(SIZE - 20)};
        const Point To{10 + Next(SIZE - 20), 10 + Next(SIZE - 20)};
        const CanvasId Whole = Create(SIZE, SIZE);
        CanvasSetColor(Whole, CLR_WHITE);
        CanvasMove(Whole, From);
        CanvasPolyLine(Whole, 1, &To);
        const CanvasPixels Expected = CanvasRead(Whole);
        CanvasDestroy(Whole);
        for (const Point& By : Shifts) {
            SCOPED_TRACE(testing::Message() << "round " << Round << ", shifted by " << By.x << "," << By.y);
            const CanvasId Moved = Create(SIZE, SIZE);
            CanvasSetColor(Moved, CLR_WHITE);
            CanvasMove(Moved, {From.x + By.x, From.y + By.y});
            const Point MovedTo{To.x + By.x, To.y + By.y};
            CanvasPolyLine(Moved, 1, &MovedTo);
            const CanvasPixels Got = CanvasRead(Moved);
            CanvasDestroy(Moved);
            int Wrong = 0;
            const int ByX = static_cast<int>(By.x * Scale), ByY = static_cast<int>(By.y * Scale);
            for (int Y = 0; Y < Got.Height; ++Y) {
                for (int X = 0; X < Got.Width; ++X) {
                    const int WholeX = X - ByX, WholeY = Y - ByY;
                    const bool Inside = WholeX >= 0 && WholeX < Got.Width && WholeY >= 0 && WholeY < Got.Height;
                    Wrong += Got.At(X, Y) != (Inside ? Expected.At(WholeX, WholeY) : CLR_BLACK);
                }
            }
            ASSERT_EQ(Wrong, 0);
        }
    }
}

// Outlines drawn by one call set the pixels that drawing each by its own
// calls sets, including an outline drawn again where it stood (drawn once),
// lines off the picture and a held-back erase of a text the outlines cross;
// and they leave the colour and position those calls leave.
TEST_P(ScaledCanvasTest, OutlinesInOneCallSetWhatTheirOwnCallsSet) {
    constexpr int SIZE = 90;
    std::uint32_t Random = 777;
    auto Next = [&Random](int Range) {
        Random = Random * 1664525u + 1013904223u;
        return static_cast<int>((Random >> 8) % static_cast<std::uint32_t>(Range));
    };
    const int Colors[] = {CLR_BLACK, CLR_WHITE, CLR_YELLOW, CLR_BLACK, CLR_GREEN};
    for (int Round = 0; Round < 60; ++Round) {
        SCOPED_TRACE(testing::Message() << "round " << Round);
        // Up to five outlines of up to six points, some running off the
        // picture, and now and then one repeated in another colour or count.
        Point Points[5][6];
        CanvasOutline Outlines[5];
        const int Count = 1 + Next(5);
        for (int I = 0; I < Count; ++I) {
            const bool Again = I > 0 && Next(2) == 0;
            if (Again) {
                Outlines[I] = Outlines[I - 1];
                for (int J = 0; J < Outlines[I].Count; ++J) Points[I][J] = Points[I - 1][J];
                if (Next(4) == 0 && Outlines[I].Count > 0) --Outlines[I].Count;
            } else {
                Outlines[I].Start = {Next(SIZE + 40) - 20, Next(SIZE + 40) - 20};
                Outlines[I].Count = Next(7);
                for (int J = 0; J < Outlines[I].Count; ++J) Points[I][J] = {Next(SIZE + 40) - 20, Next(SIZE + 40) - 20};
            }
            Outlines[I].Color = Colors[Next(5)];
            Outlines[I].Points = Points[I];
        }
        const CanvasId Batched = Create(SIZE, SIZE), Single = Create(SIZE, SIZE);
        for (const CanvasId Canvas : {Batched, Single}) {
            // A text whose erase is held back, across the middle.
            CanvasSetColor(Canvas, CLR_PINK);
            CanvasCharString(Canvas, {5, SIZE / 2}, "Time = 12");
            CanvasSetColor(Canvas, CLR_BLACK);
            CanvasCharString(Canvas, {5, SIZE / 2}, "Time = 12");
        }
        CanvasPolyLines(Batched, Count, Outlines);
        for (int I = 0; I < Count; ++I) {
            CanvasSetColor(Single, Outlines[I].Color);
            CanvasMove(Single, Outlines[I].Start);
            CanvasPolyLine(Single, Outlines[I].Count, Outlines[I].Points);
        }
        // On from where the outlines left the position, in their colour.
        const Point On[] = {{SIZE / 2, SIZE / 3}};
        for (const CanvasId Canvas : {Batched, Single}) {
            CanvasPolyLine(Canvas, 1, On);
            CanvasFullArc(Canvas, 7);
        }
        ASSERT_EQ(CanvasRead(Batched).Colors, CanvasRead(Single).Colors);
        CanvasDestroy(Batched);
        CanvasDestroy(Single);
    }
}

TEST(Canvas, OriginIsBottomLeftWithYUp) {
    const CanvasId Canvas = CanvasCreate(10, 10);
    CanvasSetColor(Canvas, CLR_RED);
    CanvasMove(Canvas, {1, 2});
    const Point End = {1, 2};
    CanvasPolyLine(Canvas, 1, &End);
    CanvasFillRect(Canvas, Rect{5, 0, 7, 1}, CLR_BLUE);
    const CanvasPixels Pixels = CanvasRead(Canvas);
    EXPECT_EQ(Pixels.At(1, 2), CLR_RED);
    EXPECT_EQ(Pixels.At(5, 0), CLR_BLUE);
    EXPECT_EQ(Pixels.At(6, 0), CLR_BLUE);
    EXPECT_EQ(Pixels.At(7, 0), CLR_BLACK);   // right edge is exclusive
    EXPECT_EQ(Pixels.At(5, 1), CLR_BLACK);   // top edge is exclusive
    CanvasDestroy(Canvas);
}

TEST(Canvas, CircleHasItsRadius) {
    const CanvasId Canvas = CanvasCreate(100, 100);
    CanvasSetColor(Canvas, CLR_PINK);
    CanvasMove(Canvas, {50, 50});
    CanvasFullArc(Canvas, 20);
    const CanvasPixels Pixels = CanvasRead(Canvas);
    EXPECT_EQ(Pixels.At(70, 50), CLR_PINK);
    EXPECT_EQ(Pixels.At(30, 50), CLR_PINK);
    EXPECT_EQ(Pixels.At(50, 70), CLR_PINK);
    EXPECT_EQ(Pixels.At(50, 30), CLR_PINK);
    EXPECT_EQ(Pixels.At(50, 50), CLR_BLACK);
    CanvasDestroy(Canvas);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledCanvasTest, ::testing::ValuesIn(Scales), ScaleName);

// The lit pixels of a canvas, as (x, y) from the bottom left.
std::set<std::pair<int, int>> Lit(CanvasId Canvas) {
    const CanvasPixels Pixels = CanvasRead(Canvas);
    std::set<std::pair<int, int>> Result;
    for (int Y = 0; Y < Pixels.Height; ++Y)
        for (int X = 0; X < Pixels.Width; ++X)
            if (Pixels.At(X, Y) != CLR_BLACK) Result.insert({X, Y});
    return Result;
}

// At two pixels of the screen per client pixel the picture is twice as
// wide and high; a point is the square of its client pixel, a line as wide
// as a client pixel, and lines, circles and fills are placed where their
// client pixels are.
TEST(CanvasAtScaleTwo, ThingsLieWhereTheirClientPixelsAreAndLinesAreOneClientPixelWide) {
    const CanvasId Canvas = ScaledCanvas(50, 40, 2.0);
    const CanvasPixels Blank = CanvasRead(Canvas);
    EXPECT_EQ(Blank.Width, 100);
    EXPECT_EQ(Blank.Height, 80);
    EXPECT_EQ(CanvasScaleOf(Canvas), 2.0);

    CanvasSetColor(Canvas, CLR_WHITE);
    CanvasMove(Canvas, {3, 4});
    const Point Same{3, 4};
    CanvasPolyLine(Canvas, 1, &Same);
    EXPECT_EQ(Lit(Canvas), (std::set<std::pair<int, int>>{{6, 8}, {7, 8}, {6, 9}, {7, 9}}));
    CanvasFillRect(Canvas, {0, 0, 50, 40}, CLR_BLACK);

    // A line from (10, 5) to (30, 5): columns 20 to 61 of rows 10 and 11.
    CanvasMove(Canvas, {10, 5});
    const Point Across{30, 5};
    CanvasPolyLine(Canvas, 1, &Across);
    std::set<std::pair<int, int>> Expected;
    for (int X = 20; X <= 61; ++X) Expected.insert({X, 10}), Expected.insert({X, 11});
    EXPECT_EQ(Lit(Canvas), Expected);
    CanvasFillRect(Canvas, {0, 0, 50, 40}, CLR_BLACK);

    // A slanted line steps by one pixel of the screen, not by two: every
    // column between its end squares holds a run of exactly two pixels, and
    // the run moves by at most one row from column to column.
    CanvasMove(Canvas, {5, 5});
    const Point Slant{35, 20};
    CanvasPolyLine(Canvas, 1, &Slant);
    const CanvasPixels Pixels = CanvasRead(Canvas);
    int LastBottom = -1;
    for (int X = 12; X <= 69; ++X) {
        int Count = 0, Bottom = -1;
        for (int Y = 0; Y < Pixels.Height; ++Y)
            if (Pixels.At(X, Y) != CLR_BLACK) {
                if (Bottom < 0) Bottom = Y;
                ++Count;
            }
        EXPECT_EQ(Count, 2) << "column " << X;
        if (LastBottom >= 0) {
            EXPECT_LE(std::abs(Bottom - LastBottom), 1) << "column " << X;
        }
        LastBottom = Bottom;
    }
    CanvasFillRect(Canvas, {0, 0, 50, 40}, CLR_BLACK);

    // A circle of radius 10 around (25, 20): a ring two pixels wide whose
    // pixels' centres lie 19 to 21 pixels of the screen from its centre.
    CanvasMove(Canvas, {25, 20});
    CanvasFullArc(Canvas, 10);
    const auto Ring = Lit(Canvas);
    ASSERT_FALSE(Ring.empty());
    for (const auto& [X, Y] : Ring) {
        const double Distance = std::hypot(X + 0.5 - 51.0, Y + 0.5 - 41.0);
        EXPECT_GE(Distance, 19.0) << X << ", " << Y;
        EXPECT_LT(Distance, 21.0) << X << ", " << Y;
    }
    EXPECT_TRUE(Ring.count({70, 40}) && Ring.count({71, 41}) && Ring.count({31, 40}) && Ring.count({50, 60}));
    CanvasFillRect(Canvas, {0, 0, 50, 40}, CLR_BLACK);

    // A fill covers exactly the pixels of its client pixels.
    CanvasFillRect(Canvas, {5, 0, 7, 1}, CLR_BLUE);
    EXPECT_EQ(Lit(Canvas), (std::set<std::pair<int, int>>{{10, 0}, {11, 0}, {12, 0}, {13, 0},
                                                          {10, 1}, {11, 1}, {12, 1}, {13, 1}}));
    CanvasDestroy(Canvas);
}

// Fills tile the picture at any scale as they tile the client area: the
// parts of a field filled piece by piece cover what one fill covers.
TEST_P(ScaledCanvasTest, FillsTileThePictureAsTheyTileTheClientArea) {
    const CanvasId Whole = Create(37, 23), Pieces = Create(37, 23);
    CanvasFillRect(Whole, {0, 0, 37, 23}, CLR_BLUE);
    for (int X = 0; X < 37; X += 5)
        for (int Y = 0; Y < 23; Y += 3) CanvasFillRect(Pieces, {X, Y, std::min(X + 5, 37), std::min(Y + 3, 23)}, CLR_BLUE);
    const CanvasPixels Got = CanvasRead(Pieces);
    EXPECT_EQ(Got.Colors, CanvasRead(Whole).Colors);
    for (int C : Got.Colors) ASSERT_EQ(C, CLR_BLUE);
    CanvasDestroy(Whole);
    CanvasDestroy(Pieces);
}

// Texts on a scaled picture are drawn with the font at the picture's
// resolution: about Scale times as tall as unscaled, and not the unscaled
// text with every pixel made a block.
TEST(CanvasAtScaleTwo, TextsAreDrawnWithTheFontAtTheScreensResolution) {
    const CanvasId One = ScaledCanvas(200, 60, 1.0), Two = ScaledCanvas(200, 60, 2.0);
    for (CanvasId C : {One, Two}) {
        CanvasSetColor(C, CLR_WHITE);
        CanvasCharString(C, {10, 20}, "Enemy = 38");
    }
    const auto Rows = [](const std::set<std::pair<int, int>>& Pixels) {
        int Low = INT_MAX, High = INT_MIN;
        for (const auto& P : Pixels) Low = std::min(Low, P.second), High = std::max(High, P.second);
        return High - Low + 1;
    };
    const auto Small = Lit(One), Large = Lit(Two);
    ASSERT_FALSE(Small.empty());
    ASSERT_FALSE(Large.empty());
    EXPECT_GE(Rows(Large), 2 * Rows(Small) - 3);
    EXPECT_LE(Rows(Large), 2 * Rows(Small) + 3);
    std::set<std::pair<int, int>> Doubled;
    for (const auto& [X, Y] : Small)
        for (int Dx : {0, 1})
            for (int Dy : {0, 1}) Doubled.insert({2 * X + Dx, 2 * Y + Dy});
    EXPECT_NE(Large, Doubled) << "the text is the unscaled one, pixel-doubled";
    // Some pixel of the screen stands alone in its client pixel's square:
    // the glyphs have the screen's detail.
    int Partial = 0;
    for (const auto& [X, Y] : Large) {
        const int Left = X - X % 2, Bottom = Y - Y % 2;
        int InSquare = 0;
        for (int Dx : {0, 1})
            for (int Dy : {0, 1}) InSquare += Large.count({Left + Dx, Bottom + Dy}) != 0;
        Partial += InSquare < 4;
    }
    EXPECT_GT(Partial, 0);
    // A text's measure is in client pixels at every scale, where the game
    // places its texts: about the same as at one pixel per pixel.
    const TextSize AtOne = CanvasTextSize(One, "Enemy = 38"), AtTwo = CanvasTextSize(Two, "Enemy = 38");
    EXPECT_GE(AtTwo.Width, AtOne.Width * 3 / 4);
    EXPECT_LE(AtTwo.Width, AtOne.Width * 5 / 4);
    EXPECT_LE(AtTwo.Ascent + AtTwo.Descent, (AtOne.Ascent + AtOne.Descent) * 5 / 4 + 1);
    CanvasDestroy(One);
    CanvasDestroy(Two);
}

// A new scale clears the picture and keeps the client size; the same scale
// again keeps the picture.
TEST(CanvasAtScaleTwo, ANewScaleClearsThePictureAndTheSameOneKeepsIt) {
    const CanvasId Canvas = ScaledCanvas(30, 20, 2.0);
    CanvasFillRect(Canvas, {0, 0, 30, 20}, CLR_RED);
    CanvasSetScale(Canvas, 2.0);
    EXPECT_EQ(CanvasRead(Canvas).Colors.front(), CLR_RED);
    CanvasSetScale(Canvas, 1.0);
    const CanvasPixels One = CanvasRead(Canvas);
    EXPECT_EQ(One.Width, 30);
    EXPECT_EQ(One.Height, 20);
    EXPECT_EQ(One.Colors.front(), CLR_BLACK);
    CanvasResize(Canvas, 40, 10);
    CanvasSetScale(Canvas, 1.5);
    EXPECT_EQ(CanvasRead(Canvas).Width, 60);
    EXPECT_EQ(CanvasRead(Canvas).Height, 15);
    CanvasSetScale(Canvas, std::nan(""));   // taken as 1
    EXPECT_EQ(CanvasRead(Canvas).Width, 40);
    CanvasDestroy(Canvas);
}

}  // namespace
