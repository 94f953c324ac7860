// Between the canvas, which is the same on both platforms, and what each
// platform adds to it: text, and what waits to be shown in a window and the
// showing. Not for the game.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "types.h"

// A pixel: 0xffRRGGBB, the layout of Qt's QImage::Format_RGB32.
using CanvasRgb = std::uint32_t;

// A canvas's picture: Width x Height pixels of the screen, rows from the
// top down, each row Width pixels long (so Qt can take the buffer as an
// image as it is). On a scaled screen (Scale device pixels per client
// pixel, 2 or 1.5, say) the picture has the screen's resolution: the client
// area of ClientWidth x ClientHeight client pixels is Width x Height, each
// the client size times Scale, rounded. At Scale 1 the two coincide.
struct CanvasBitmap {
    int Width = 0;
    int Height = 0;
    double Scale = 1.0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    std::vector<CanvasRgb> Bits;
    CanvasRgb* Row(int FromTop) { return Bits.data() + Offset(FromTop); }
    const CanvasRgb* Row(int FromTop) const { return Bits.data() + Offset(FromTop); }
    // Where the edge between client pixels V - 1 and V lies in the picture
    // (columns, or rows counted from the top). Client pixel X covers the
    // columns Edge(X) to Edge(X + 1) - 1; client row Y (from the bottom)
    // the rows Edge(ClientHeight - 1 - Y) to Edge(ClientHeight - Y) - 1.
    std::int64_t Edge(std::int64_t V) const {
        return Scale == 1.0 ? V : static_cast<std::int64_t>(std::floor(static_cast<double>(V) * Scale + 0.5));
    }
    // The picture row that client row Y (from the bottom) begins at.
    std::int64_t RowOf(std::int64_t Y) const { return Edge(std::int64_t{ClientHeight} - 1 - Y); }

private:
    std::size_t Offset(int FromTop) const {
        return static_cast<std::size_t>(FromTop) * static_cast<std::size_t>(Width);
    }
};

// A box of the picture in its own rows, counted from the top: columns Left
// to Right, rows Top to Bottom, all inclusive.
struct CanvasBox {
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
    bool Empty() const { return Left > Right || Top > Bottom; }
};

// Called on the thread that finished a frame, outside the canvas lock, when
// there is something to show. Context belongs to the caller.
using CanvasFrameListener = void (*)(void* Context);
void CanvasSetFrameListener(CanvasId Canvas, CanvasFrameListener Listener, void* Context);

// A canvas as the platform's side sees it, under the canvas lock.
struct CanvasState {
    CanvasId Id = 0;
    CanvasBitmap Picture;
    bool Finished = true;           // no pixel changed since the last CanvasFrameDone
    std::uint64_t FrameNumber = 0;  // of the last finished frame
    CanvasFrameListener Listener = nullptr;
    void* ListenerContext = nullptr;
};

// Sets how many of the screen's pixels a client pixel is wide (the
// device pixel ratio) and makes the picture that size: the game's
// coordinates stay client pixels, and the canvas draws at the screen's
// resolution. Like a resize, a change clears the picture; the same scale
// again changes nothing. Scales below 1 or not finite are taken as 1.
void CanvasSetScale(CanvasId Canvas, double Scale);
double CanvasScaleOf(CanvasId Canvas);

// Whether a text drawn again over itself is skipped (the default); tests
// compare with a canvas that draws every one.
void CanvasSetTextSkipping(CanvasId Canvas, bool Skip);

// With the canvas lock held, before the platform shows or copies the
// picture as it stands: erases the canvas has held back are carried out.
void CanvasCarryOutErases(CanvasState& Canvas);

// The canvas lock comes after any lock of a window that shows a canvas (the
// field window's): such a lock is never taken while the canvas lock is
// held. Debug builds check it: this says whether the calling thread holds
// the canvas lock.
#ifndef NDEBUG
bool CanvasLockHeldHere();
#endif

// Runs Use on the canvas under the canvas lock; returns false, without
// running it, for an unknown canvas. Use must not call the canvas.
bool WithCanvas(CanvasId Canvas, const std::function<void(CanvasState&)>& Use);

// Supplied by each platform, and called with the canvas lock held:

// Draws Text in Color, the left end of its base line at At (client
// coordinates, y upward), setting each pixel to Color or leaving it, so
// that drawing the same text in black removes it completely. The same text
// at the same place sets the same pixels whatever the colour. On a scaled
// picture the text is drawn at the picture's resolution, its base line's
// left end at the picture's pixel (Edge(At.x), RowOf(At.y)).
void DrawCanvasText(CanvasBitmap& Picture, Point At, CanvasRgb Color, const char* Text);
// How far the pixels DrawCanvasText sets can reach from the left end of the
// base line, in the picture's pixels: columns Left to Right, rows Top to
// Bottom counted downwards from the base line (so Top is negative), all
// inclusive. It may be larger than the ink, never smaller. Text is not
// empty.
struct CanvasTextExtent {
    int Left;
    int Top;
    int Right;
    int Bottom;
};
CanvasTextExtent TextExtentOf(const CanvasBitmap& Picture, const char* Text);
// CanvasFrameDone is ending a frame; Changed holds boxes that cover every
// pixel changed in it (none when nothing changed). Returns true when
// something waits to be shown, so that the listener hears of it.
bool CanvasFrameEnded(CanvasState& Canvas, const std::vector<CanvasBox>& Changed);
// The picture has been replaced (resized) or the canvas destroyed: nothing
// of the old picture waits to be shown.
void CanvasPictureReplaced(CanvasState& Canvas);
