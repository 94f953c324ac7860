// The canvas draws pixel-exact: whatever is drawn comes off completely when
// it is drawn again in black.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "platform/canvas.h"

namespace {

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

TEST(Canvas, DrawingInBlackErasesEveryPrimitiveCompletely) {
    for (const Primitive& P : Primitives) {
        const CanvasId Canvas = CanvasCreate(120, 100);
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

TEST(Canvas, AnyPixelDrawnHasAColourOfTheTable) {
    const CanvasId Canvas = CanvasCreate(120, 100);
    CanvasSetColor(Canvas, CLR_GREEN);
    CanvasCharString(Canvas, {5, 40}, "You = 7");
    for (int C : CanvasRead(Canvas).Colors) ASSERT_TRUE(C == CLR_BLACK || C == CLR_GREEN) << C;
    CanvasDestroy(Canvas);
}

TEST(Canvas, APolylineSplitInTwoCoversWhatItCoversWhole) {
    // A ship is erased as one polyline but drawn as its outline plus the flame.
    const Point Points[] = {{20, 20}, {70, 35}, {40, 80}, {10, 50}};
    const CanvasId Whole = CanvasCreate(100, 100), Split = CanvasCreate(100, 100);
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
TEST(Canvas, ALinePartlyOffThePictureSetsThePixelsItSetsWhole) {
    constexpr int SIZE = 120, SHIFT = 50;
    std::uint32_t Random = 12345;
    auto Next = [&Random](int Range) {
        Random = Random * 1664525u + 1013904223u;
        return static_cast<int>((Random >> 8) % static_cast<std::uint32_t>(Range));
    };
    const Point Shifts[] = {{-SHIFT, 0}, {SHIFT, 0}, {0, -SHIFT}, {0, SHIFT}, {-SHIFT, SHIFT}};
    for (int Round = 0; Round < 300; ++Round) {
        const Point From{10 + Next(SIZE - 20), 10 + Next(SIZE - 20)};
        const Point To{10 + Next(SIZE - 20), 10 + Next(SIZE - 20)};
        const CanvasId Whole = CanvasCreate(SIZE, SIZE);
        CanvasSetColor(Whole, CLR_WHITE);
        CanvasMove(Whole, From);
        CanvasPolyLine(Whole, 1, &To);
        const CanvasPixels Expected = CanvasRead(Whole);
        CanvasDestroy(Whole);
        for (const Point& By : Shifts) {
            SCOPED_TRACE(testing::Message() << "round " << Round << ", shifted by " << By.x << "," << By.y);
            const CanvasId Moved = CanvasCreate(SIZE, SIZE);
            CanvasSetColor(Moved, CLR_WHITE);
            CanvasMove(Moved, {From.x + By.x, From.y + By.y});
            const Point MovedTo{To.x + By.x, To.y + By.y};
            CanvasPolyLine(Moved, 1, &MovedTo);
            const CanvasPixels Got = CanvasRead(Moved);
            CanvasDestroy(Moved);
            int Wrong = 0;
            for (int Y = 0; Y < SIZE; ++Y) {
                for (int X = 0; X < SIZE; ++X) {
                    const int WholeX = X - By.x, WholeY = Y - By.y;
                    const bool Inside = WholeX >= 0 && WholeX < SIZE && WholeY >= 0 && WholeY < SIZE;
                    Wrong += Got.At(X, Y) != (Inside ? Expected.At(WholeX, WholeY) : CLR_BLACK);
                }
            }
            ASSERT_EQ(Wrong, 0);
        }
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

}  // namespace
