// Between the canvas and the window that shows it, on the desktop platform;
// not for the game. Implemented in canvas_qt.cpp.
//
// The window shows only finished frames: CanvasFrameDone marks the picture
// as one the drawing thread has finished and tells the window's listener,
// which then asks for the frame and presents it. A drawing call made after
// that, before the window got to it, makes the frame stale: the window
// presents nothing then and the parts it was asked for wait for the next
// finished frame. A paint request of the window system shows the current
// picture whatever it is.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cstdint>
#include <functional>

#include "canvas_core.h"
#include "types.h"

// Regions come in two kinds of units. The picture's own pixels, those of
// the screen, are what frames hand over (CanvasFrame::Changed), what the
// copies and the show functions take, and what an X window of the same
// pixels reports. A painter and Qt's paint events count in client pixels,
// which on a scaled screen (canvas_core.h: CanvasSetScale) cover several
// of the picture's.

// The finished frame that waits to be shown: its number and the parts of
// the picture (its own pixels) that changed since they were last shown. Empty when nothing
// waits or when drawing has begun on the next frame.
struct CanvasFrame {
    std::uint64_t Number = 0;
    QRegion Changed;
};
CanvasFrame CanvasFrameToShow(CanvasId Canvas);

// Paints Region (client pixels) of the picture into Painter, whose device
// has the client's size in its own units and the picture's scale as its
// device pixel ratio, if frame Number is still the picture. Otherwise it
// paints nothing, keeps Region for the next frame and returns false; the
// listener hears again if a newer frame is already finished.
bool CanvasPresentFrame(CanvasId Canvas, QPainter& Painter, const QRegion& Region, std::uint64_t Number);

// The same into an image of the window's backing store, of one pixel per
// picture pixel and 0xffRRGGBB pixels, with the picture's top left at
// Offset: a plain copy of the rows, without a painter. Offset and Region
// are in the picture's pixels.
bool CanvasCopyFrame(CanvasId Canvas, QImage& Target, QPoint Offset, const QRegion& Region, std::uint64_t Number);

// Paints Region (client pixels) of the current picture, finished or not
// (paint requests).
void CanvasPresentPicture(CanvasId Canvas, QPainter& Painter, const QRegion& Region);

// For a presenter of its own, which sends the picture's pixels itself:
// Show gets the picture and the part of it to send, under the canvas lock,
// so it must not call the canvas. Both count in the statistics below.
using CanvasShowFunction = std::function<void(const CanvasBitmap& Picture, const QRegion& Region)>;

// Shows what waits of the finished frame, if the picture is one; false
// when drawing has begun on the next frame.
bool CanvasShowFinishedFrame(CanvasId Canvas, const CanvasShowFunction& Show);

// Shows Region (the picture's pixels) of the current picture, finished or
// not (paint requests).
void CanvasShowPicture(CanvasId Canvas, const QRegion& Region, const CanvasShowFunction& Show);

// The pixels of the picture that Region of the client covers, and the
// client pixels that cover Region of the picture: both cover at least what
// they are given; at scale 1 both are Region itself.
QRegion CanvasPictureRegion(CanvasId Canvas, const QRegion& Region);
QRegion CanvasClientRegion(CanvasId Canvas, const QRegion& Region);

// True when parts of finished frames have not been shown yet.
bool CanvasHasUnshown(CanvasId Canvas);

// What the window has shown of a canvas since it was created.
struct CanvasPresentStatistics {
    std::uint64_t FramesFinished;      // CanvasFrameDone calls
    std::uint64_t FramesShown;         // presents of a finished frame
    std::uint64_t FramesStale;         // presents refused: drawing had begun on the next frame
    std::uint64_t PicturesShown;       // presents for a paint request
    std::uint64_t Rectangles;          // rectangles painted, both kinds
    std::uint64_t BytesShown;          // picture bytes painted (4 per pixel), both kinds
};
CanvasPresentStatistics CanvasGetPresentStatistics(CanvasId Canvas);

// A copy of the picture as it stands, in its own pixels, of device pixel
// ratio 1 (tests and benchmarks).
QImage CanvasPicture(CanvasId Canvas);

// Called after each present of a finished frame, once it is shown (tests):
// on the main thread after a repaint (shown, or refused as stale) when the
// window's backing store holds the result; on the thread that finished the
// frame once the field window has been sent it. An empty hook removes it.
void SetFramePresentedHook(std::function<void()> Hook);
