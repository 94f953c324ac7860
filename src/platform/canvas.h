// platform canvas: one persistent picture per client window, in client
// pixels with the origin at the bottom left, and colours from the default
// colour table (types.h).
//
// Lines, circles and text are drawn pixel-exact, without smoothing, so
// drawing a thing again in black removes it completely. A window shows its
// canvas frame by frame (CanvasFrameDone).
//
// Each call is atomic, but the current colour and position belong to the
// canvas, not to the caller. So, while the game thread runs, only the game
// thread uses the calls that set or depend on them (CanvasSetColor,
// CanvasMove, CanvasPolyLine, CanvasPolyLines, CanvasFullArc,
// CanvasCharString); the main thread uses only calls that take all they
// need (CanvasFillRect with its colour, CanvasResize, CanvasRead), and the
// window's showing of the picture.
#pragma once

#include <cstddef>
#include <vector>

#include "types.h"

CanvasId CanvasForWindow(WindowId Client);
CanvasId CanvasCreate(int Width, int Height);   // a canvas without a window (tests, benchmarks)
void CanvasDestroy(CanvasId Canvas);
void CanvasResize(CanvasId Canvas, int Width, int Height);

void CanvasSetColor(CanvasId Canvas, int Color);
void CanvasSetLineWidth(CanvasId Canvas, int Width);
void CanvasMove(CanvasId Canvas, Point P);
// Lines from the current position through the points; the last one becomes
// the current position.
void CanvasPolyLine(CanvasId Canvas, int Count, const Point* Points);
// Outlines drawn by one call: each is CanvasSetColor(Color), CanvasMove(Start)
// and CanvasPolyLine(Count, Points), in turn, and sets exactly the pixels
// those calls would, leaving the colour and position as they would. It costs
// one call instead of three per outline: a crowd's objects are each erased
// and drawn again every cycle. An outline followed by the same outline (an
// object erased and drawn again where it stood) is drawn once, in the later
// colour, which sets the same pixels.
struct CanvasOutline {
    int Color;
    Point Start;
    int Count;
    const Point* Points;
};
void CanvasPolyLines(CanvasId Canvas, int Count, const CanvasOutline* Outlines);
// The outline of a circle of Radius pixels around the current position.
void CanvasFullArc(CanvasId Canvas, int Radius);
// Text in the default font, the left end of its base line at At.
void CanvasCharString(CanvasId Canvas, Point At, const char* Text);
void CanvasFillRect(CanvasId Canvas, const Rect& R, int Color);

// How much room Text takes in the default font from the left end of its base
// line: Width pixels to the right, Ascent above the base line and Descent
// below it. It may be a little more than the ink, never less, so texts laid
// out by it never touch. Either thread: it reads no current colour or
// position. An empty text takes no room; an unknown canvas, or one without
// pixels yet, is measured as the platform's font stands.
struct TextSize {
    int Width;
    int Ascent;
    int Descent;
};
TextSize CanvasTextSize(CanvasId Canvas, const char* Text);

// Ends a frame: the picture as it stands is one the drawing thread has
// finished, and the window shows it. The window never shows a picture in the
// middle of a frame, except when the window system asks for a paint; a frame
// that changed nothing sends nothing.
void CanvasFrameDone(CanvasId Canvas);

// Colour indices of every pixel, row by row from the bottom; a pixel of a
// colour that is not in the table reads as CANVAS_UNKNOWN_COLOR.
constexpr int CANVAS_UNKNOWN_COLOR = -100;
struct CanvasPixels {
    int Width = 0;
    int Height = 0;
    std::vector<int> Colors;
    int At(int X, int Y) const { return Colors[static_cast<std::size_t>(Y) * Width + X]; }
};
CanvasPixels CanvasRead(CanvasId Canvas);
