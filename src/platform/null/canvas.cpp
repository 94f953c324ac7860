// What the null platform adds to the canvas: text, and nothing to show.
//
// Without a font, each character is a pattern of 5 by 7 pixels made from its
// code, in a cell 6 pixels wide, standing on the base line. Nobody reads it;
// it keeps what matters to the game: the same text at the same place sets
// the same pixels, so black removes it, and different texts set different
// pixels. A blank sets none.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "../canvas_core.h"

namespace {

constexpr int GLYPH_WIDTH = 5;
constexpr int GLYPH_HEIGHT = 7;
constexpr int CELL_WIDTH = 6;

// 35 pattern bits of a character code, well mixed, and never none.
std::uint64_t PatternOf(unsigned char Code) {
    std::uint64_t Bits = (std::uint64_t{Code} + 1) * 0x9e3779b97f4a7c15ull;
    Bits ^= Bits >> 29;
    return Bits | 1u;
}

// The pixels of the picture that client pixel (X, Y) covers.
void Block(CanvasBitmap& Picture, std::int64_t X, std::int64_t Y, CanvasRgb Color) {
    const std::int64_t Left = std::max<std::int64_t>(Picture.Edge(X), 0);
    const std::int64_t Right = std::min<std::int64_t>(Picture.Edge(X + 1), Picture.Width);
    const std::int64_t Top = std::max<std::int64_t>(Picture.RowOf(Y), 0);
    const std::int64_t Bottom = std::min<std::int64_t>(Picture.RowOf(Y - 1), Picture.Height);
    for (std::int64_t Row = Top; Row < Bottom; ++Row)
        for (std::int64_t Column = Left; Column < Right; ++Column)
            Picture.Row(static_cast<int>(Row))[Column] = Color;
}

}  // namespace

// On a scaled picture each pixel of the pattern covers the picture's pixels
// of its client pixel.
void DrawCanvasText(CanvasBitmap& Picture, Point At, CanvasRgb Color, const char* Text) {
    std::int64_t Left = At.x;
    for (const char* C = Text; *C != '\0'; ++C, Left += CELL_WIDTH) {
        const auto Code = static_cast<unsigned char>(*C);
        if (Code == ' ') continue;
        const std::uint64_t Pattern = PatternOf(Code);
        for (int Row = 0; Row < GLYPH_HEIGHT; ++Row) {
            for (int Column = 0; Column < GLYPH_WIDTH; ++Column) {
                if ((Pattern >> (Row * GLYPH_WIDTH + Column) & 1u) == 0) continue;
                const std::int64_t X = Left + Column, Y = std::int64_t{At.y} + Row;
                if (Picture.Scale != 1.0) {
                    Block(Picture, X, Y, Color);
                    continue;
                }
                if (X < 0 || Y < 0 || X >= Picture.Width || Y >= Picture.Height) continue;
                Picture.Row(Picture.Height - 1 - static_cast<int>(Y))[X] = Color;
            }
        }
    }
}

CanvasTextExtent TextExtentOf(const CanvasBitmap& Picture, const char* Text) {
    int Length = 0;
    while (Text[Length] != '\0') ++Length;
    const int Right = (Length - 1) * CELL_WIDTH + GLYPH_WIDTH - 1;
    if (Picture.Scale == 1.0) return {0, -(GLYPH_HEIGHT - 1), Right, 0};
    // Client pixels 0 to Right by 0 to GLYPH_HEIGHT - 1 above the base line,
    // wherever the rounding of the scale puts their edges.
    const auto Scaled = [&Picture](int Pixels) {
        return static_cast<int>(std::ceil(static_cast<double>(Pixels) * Picture.Scale)) + 1;
    };
    return {0, -Scaled(GLYPH_HEIGHT - 1), Scaled(Right + 1), Scaled(1)};
}

// No window shows the picture, so nothing ever waits to be shown.
bool CanvasFrameEnded(CanvasState&, const std::vector<CanvasBox>&) { return false; }

void CanvasPictureReplaced(CanvasState&) {}
