// Between the canvas and the window that shows it; not for the game.
#pragma once

#include <QPainter>
#include <QRect>

#include "platform.h"

// Shows the canvas in Target of the painter, scaled without smoothing.
void CanvasPresent(CanvasId Canvas, QPainter& Painter, const QRect& Target);
