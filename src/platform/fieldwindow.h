// The playing field's own X window: a child window over the client area of
// the main window, on a connection of its own to the X server, into which
// the thread that finished a frame puts the frame's changed parts itself.
//
// Why: shown through Qt, every frame wakes the main thread, goes through
// the window's backing store and is flushed from there, which costs more
// than drawing the frame. Put from here, a frame is a few put-image
// requests and one write on the thread that drew it. Qt never paints this
// window, and the window selects only exposure and structure events, so
// keys and the pointer go on to the main window as before.
//
// What must hold: every request on the connection is made under one lock,
// and the picture is read under the canvas lock inside it (the field lock
// is always taken first), so a frame, an expose and a paint request reach
// the server in the order the picture went through them. Only on X, on a
// 24-bit true-colour screen; elsewhere, or once the window fails, the
// client shows frames through Qt. On a scaled screen the window has the
// picture's size, which is the screen's (canvas_core.h): the window counts
// in the screen's pixels, as the picture does.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <functional>

#include "types.h"

// Opens the field window as a child of the X window Parent, over Area (in
// Parent's pixels, the screen's), showing Canvas. False where it cannot be, and from
// then on, or once it has failed; the client then shows frames through Qt. Lost is called on
// the main thread if the window fails later (the connection breaks or the
// server refuses a request): the client must then show everything through
// Qt. Main thread.
bool FieldWindowOpen(std::uint32_t Parent, const QRect& Area, CanvasId Canvas, std::function<void()> Lost);

// Moves and sizes the window to Area, if it is not there. Main thread.
void FieldWindowPlace(const QRect& Area);

// Closes the window and its connection. Main thread.
void FieldWindowClose();

// Whether the window is open and shows the canvas. Any thread.
bool FieldWindowOpened();

// Puts what waits to be shown of the finished frame. Any thread; false
// when the window is not open, and the frame must go through Qt.
bool FieldWindowPutFrame();

// Puts Region (client pixels) of the picture as it stands (paint
// requests). Main thread.
void FieldWindowPutPicture(const QRegion& Region);

// What lies over the picture wherever it is put: Paint draws it, in client
// pixels, within Area (client pixels). An empty Area for nothing. Set after
// the canvas has its scale. Main thread.
void FieldWindowSetOverlay(const QRect& Area, std::function<void(QPainter&)> Paint);

// Takes the events that came for the window: exposures are put again,
// a failure closes it. The notifier on the connection does this as data
// comes in; the client's ticks do it too, for events that the thread
// putting a frame read in passing. Main thread.
void FieldWindowPoll();

// What the window shows now, read back from the server after every request
// made before (tests). Null when the window is not open.
QImage FieldWindowContents();
