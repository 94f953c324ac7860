// types: the few words the game and the platform layer share. Both sides
// include this; the platform sees nothing else of the game.
#pragma once

#include <cstdint>

// A point in client-window pixels, origin bottom left, y upward.
struct Point {
    std::int32_t x;
    std::int32_t y;
};

// Client-window pixels, origin bottom left; right and top are exclusive.
struct Rect {
    std::int32_t xLeft;
    std::int32_t yBottom;
    std::int32_t xRight;
    std::int32_t yTop;
};

// Handles of windows and of the canvases drawn in them; 0 is no handle.
using WindowId = std::uint32_t;
using CanvasId = std::uint32_t;

// Indices of the default colour table.
enum : int {
    CLR_WHITE = -2,
    CLR_BLACK = -1,
    CLR_BACKGROUND = 0,
    CLR_BLUE = 1,
    CLR_RED = 2,
    CLR_PINK = 3,
    CLR_GREEN = 4,
    CLR_CYAN = 5,
    CLR_YELLOW = 6,
    CLR_NEUTRAL = 7,
    CLR_DARKGRAY = 8,
    CLR_DARKBLUE = 9,
    CLR_DARKRED = 10,
    CLR_DARKPINK = 11,
    CLR_DARKGREEN = 12,
    CLR_DARKCYAN = 13,
    CLR_BROWN = 14,
    CLR_PALEGRAY = 15,
};
