// The canvas draws pixel-exact: whatever is drawn comes off completely when
// it is drawn again in black.
#include <gtest/gtest.h>

#include <climits>

#include "platform/platform.h"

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
