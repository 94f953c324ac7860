// The canvas: a persistent 32-bit picture per client window, in memory, the
// same on both platforms.
//
// Lines, circles and rectangle fills are rasterised here, pixel by pixel, so
// a polyline covers exactly the union of its segments (each with both end
// points) whatever way it is split into calls, and drawing the same thing in
// black removes it completely. Text is the platform's (canvas_core.h), with
// the same property. One lock serialises every call, from either thread,
// and the window's showing of the picture.
//
// Frames: every call that changes pixels marks the picture unfinished and
// records the box it may have changed, merged into a few per frame;
// CanvasFrameDone marks it finished, numbers the frame and hands its boxes
// to the platform. The window shows a frame only while its number is current
// and the picture still finished, both checked under the lock while it
// copies, so what it copies is always exactly the picture of a finished
// frame. A call that changes no pixel (a fill of what already has its
// colour, a line wholly off the picture) records nothing. What waits to be
// shown, and the showing itself, are the platform's.
//
// Texts that stand: the game draws its time and score texts every cycle,
// erasing each by drawing it again in black first. A text drawn again with
// the same words at the same place, in the colour it still shows, changes no
// pixel and is skipped. An erase in black of such a text is held back: if
// the same text comes next in its old colour, neither is drawn; in another
// colour, only that is drawn (the same words at the same place set the same
// pixels). Anything else that may touch the text's box, a read of the
// picture and the end of the frame first carry the held-back erase out, so
// every picture anyone sees is exactly what drawing each call in turn gives.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "canvas.h"
#include "canvas_core.h"

namespace {

constexpr CanvasRgb BLACK = 0xff000000u;

// A text on the picture whose box nothing has touched since it was drawn.
struct StandingText {
    Point At;
    std::string Text;
    CanvasRgb Color;
    CanvasBox Box;             // every pixel the text can set, on the picture
    bool ErasePending;         // erased in black, not carried out: it still shows Color
};

// The boxes of one frame are merged while there are more than this many, or
// when merging two paints no more than MERGE_SLACK pixels that neither
// changed: each box costs a call on the way to the screen, a few pixels
// cost little.
constexpr std::size_t MAX_CHANGED_BOXES = 8;
constexpr std::int64_t MERGE_SLACK = 2048;
constexpr std::size_t MAX_STANDING_TEXTS = 8;

struct Canvas : CanvasState {
    CanvasRgb Color = BLACK;
    Point Pen{0, 0};
    bool InUse = true;
    std::vector<CanvasBox> Changed;    // since the last finished frame
    std::vector<StandingText> Texts;   // their boxes never overlap
    CanvasBox TextBounds;              // holds every box of Texts (maybe more)
    bool SkipTexts = true;
};

struct ColorEntry {
    int Index;
    CanvasRgb Rgb;
};

// The default colour table. White comes before the background so that a
// white pixel reads back as white.
constexpr ColorEntry ColorTable[] = {
    {CLR_WHITE, 0xffffffffu},  {CLR_BLACK, 0xff000000u},    {CLR_BLUE, 0xff0000ffu},
    {CLR_RED, 0xffff0000u},    {CLR_PINK, 0xffff00ffu},     {CLR_GREEN, 0xff00ff00u},
    {CLR_CYAN, 0xff00ffffu},   {CLR_YELLOW, 0xffffff00u},   {CLR_NEUTRAL, 0xff404040u},
    {CLR_DARKGRAY, 0xff808080u}, {CLR_DARKBLUE, 0xff000080u}, {CLR_DARKRED, 0xff800000u},
    {CLR_DARKPINK, 0xff800080u}, {CLR_DARKGREEN, 0xff008000u}, {CLR_DARKCYAN, 0xff008080u},
    {CLR_BROWN, 0xff808000u},  {CLR_PALEGRAY, 0xffccccccu}, {CLR_BACKGROUND, 0xffffffffu},
};

// The canvas lock; debug builds note the thread that holds it, for the
// check of the lock order (canvas_core.h).
#ifdef NDEBUG
using CanvasMutex = std::mutex;
#else
thread_local bool HoldsCanvasLock = false;
class CanvasMutex {
public:
    void lock() {
        Mutex.lock();
        HoldsCanvasLock = true;
    }
    void unlock() {
        HoldsCanvasLock = false;
        Mutex.unlock();
    }

private:
    std::mutex Mutex;
};
#endif
CanvasMutex CanvasLock;
std::deque<std::unique_ptr<Canvas>> Canvases;   // id = index + 1

CanvasRgb RgbOf(int Color) {
    for (const ColorEntry& E : ColorTable)
        if (E.Index == Color) return E.Rgb;
    return 0xff000000u;
}

int IndexOf(CanvasRgb Rgb) {
    Rgb |= 0xff000000u;
    for (const ColorEntry& E : ColorTable)
        if (E.Rgb == Rgb) return E.Index;
    return CANVAS_UNKNOWN_COLOR;
}

Canvas* Find(CanvasId Id) {
    if (Id < 1 || Id > Canvases.size()) return nullptr;
    Canvas* C = Canvases[Id - 1].get();
    return C->InUse ? C : nullptr;
}

// The scales a canvas takes: at least 1, and small enough that any picture
// the window system can have fits.
double ScaleOf(double Scale) { return std::isfinite(Scale) && Scale > 1.0 ? std::min(Scale, 16.0) : 1.0; }

int ScaledSize(int Size, double Scale) {
    const double Scaled = std::floor(static_cast<double>(std::max(Size, 1)) * Scale + 0.5);
    return static_cast<int>(std::clamp(Scaled, 1.0, 65535.0));
}

CanvasBitmap NewPicture(int Width, int Height, double Scale) {
    CanvasBitmap Picture;
    Picture.Scale = Scale;
    Picture.ClientWidth = std::max(Width, 1);
    Picture.ClientHeight = std::max(Height, 1);
    Picture.Width = Scale == 1.0 ? Picture.ClientWidth : ScaledSize(Width, Scale);
    Picture.Height = Scale == 1.0 ? Picture.ClientHeight : ScaledSize(Height, Scale);
    Picture.Bits.assign(static_cast<std::size_t>(Picture.Width) * static_cast<std::size_t>(Picture.Height),
                        BLACK);
    return Picture;
}

bool Intersect(const CanvasBox& A, const CanvasBox& B) {
    return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

bool Contains(const CanvasBox& Outer, const CanvasBox& Inner) {
    return Outer.Left <= Inner.Left && Inner.Right <= Outer.Right && Outer.Top <= Inner.Top &&
           Inner.Bottom <= Outer.Bottom;
}

CanvasBox United(const CanvasBox& A, const CanvasBox& B) {
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

std::int64_t AreaOf(const CanvasBox& B) {
    return (std::int64_t{B.Right} - B.Left + 1) * (std::int64_t{B.Bottom} - B.Top + 1);
}

// Pixels that merging A and B covers although neither does.
std::int64_t WasteOf(const CanvasBox& A, const CanvasBox& B) { return AreaOf(United(A, B)) - AreaOf(A) - AreaOf(B); }

void AddChanged(std::vector<CanvasBox>& Boxes, CanvasBox Box) {
    // Most of a crowd's boxes fall within one already recorded.
    for (const CanvasBox& Recorded : Boxes)
        if (Contains(Recorded, Box)) return;
    for (bool Merged = true; Merged;) {
        Merged = false;
        for (auto It = Boxes.begin(); It != Boxes.end(); ++It) {
            if (Intersect(*It, Box) || WasteOf(*It, Box) <= MERGE_SLACK) {
                Box = United(Box, *It);
                Boxes.erase(It);
                Merged = true;
                break;
            }
        }
    }
    Boxes.push_back(Box);
    while (Boxes.size() > MAX_CHANGED_BOXES) {
        std::size_t BestA = 0, BestB = 1;
        std::int64_t Best = WasteOf(Boxes[0], Boxes[1]);
        for (std::size_t A = 0; A < Boxes.size(); ++A) {
            for (std::size_t B = A + 1; B < Boxes.size(); ++B) {
                const std::int64_t Waste = WasteOf(Boxes[A], Boxes[B]);
                if (Waste >= Best) continue;
                Best = Waste;
                BestA = A;
                BestB = B;
            }
        }
        Boxes[BestA] = United(Boxes[BestA], Boxes[BestB]);
        Boxes.erase(Boxes.begin() + static_cast<std::ptrdiff_t>(BestB));
    }
}

// Pixels in Box are about to change: the picture is no longer the finished
// frame.
void Touch(Canvas& C, const CanvasBox& Box) {
    C.Finished = false;
    AddChanged(C.Changed, Box);
}

// The box of the picture's columns Left to Right by rows Top to Bottom
// (counted from the top; inclusive, any values); empty when none of it lies
// on the picture.
CanvasBox PictureBoxOf(const Canvas& C, std::int64_t Left, std::int64_t Top, std::int64_t Right, std::int64_t Bottom) {
    const std::int64_t W = C.Picture.Width, H = C.Picture.Height;
    Left = std::max<std::int64_t>(Left, 0);
    Top = std::max<std::int64_t>(Top, 0);
    Right = std::min(Right, W - 1);
    Bottom = std::min(Bottom, H - 1);
    if (Left > Right || Top > Bottom) return CanvasBox{};
    return {static_cast<int>(Left), static_cast<int>(Top), static_cast<int>(Right), static_cast<int>(Bottom)};
}

// The box of client pixels Left to Right by Bottom to Top (inclusive, any
// values) on the picture; empty when none of it lies on the picture.
CanvasBox BoxOf(const Canvas& C, std::int64_t Left, std::int64_t Bottom, std::int64_t Right, std::int64_t Top) {
    const std::int64_t H = C.Picture.Height;
    return PictureBoxOf(C, Left, H - 1 - Top, Right, H - 1 - Bottom);
}

CanvasBox TextBoxOf(const Canvas& C, Point At, const char* Text) {
    const CanvasTextExtent E = TextExtentOf(C.Picture, Text);
    // The extent counts the picture's rows downwards from the base line.
    const std::int64_t X = C.Picture.Edge(At.x), Y = C.Picture.RowOf(At.y);
    return PictureBoxOf(C, X + E.Left, Y + E.Top, X + E.Right, Y + E.Bottom);
}

void CarryOutErase(Canvas& C, StandingText& T) {
    Touch(C, T.Box);
    DrawCanvasText(C.Picture, T.At, BLACK, T.Text.c_str());
    T.Color = BLACK;
    T.ErasePending = false;
}

// Something is about to change pixels in Area: an erase held back there is
// carried out first, unless the call sets every pixel of the text's box
// anyway (Overwritten), and the texts there no longer stand.
void ClearArea(Canvas& C, const CanvasBox& Area, bool Overwritten) {
    // Nearly every line of a crowd lies away from the texts.
    if (!Intersect(C.TextBounds, Area)) return;
    for (auto It = C.Texts.begin(); It != C.Texts.end();) {
        if (!Intersect(It->Box, Area)) {
            ++It;
            continue;
        }
        if (It->ErasePending && !(Overwritten && Contains(Area, It->Box))) CarryOutErase(C, *It);
        It = C.Texts.erase(It);
    }
    if (C.Texts.empty()) C.TextBounds = CanvasBox{};
}

void CarryOutErases(Canvas& C) {
    for (StandingText& T : C.Texts)
        if (T.ErasePending) CarryOutErase(C, T);
}

// Where one drawing call puts its pixels: the picture's rows, looked up once
// per call. Client coordinates have y upward from the bottom row.
struct Raster {
    explicit Raster(Canvas& C)
        : Bits(C.Picture.Bits.data()), Width(C.Picture.Width), Height(C.Picture.Height), Color(C.Color) {}
    void Plot(std::int64_t X, std::int64_t Y) const {
        if (X < 0 || Y < 0 || X >= Width || Y >= Height) return;
        Bits[(Height - 1 - Y) * Width + X] = Color;
    }
    CanvasRgb* Bits;
    std::int64_t Width, Height;
    CanvasRgb Color;
};

// Cuts the segment to a margin around the picture, so that a line between
// far-away points costs no more than one across the picture. Returns false
// when nothing of it can be visible.
bool ClipSegment(std::int64_t Width, std::int64_t Height, double Margin, std::int64_t& X0, std::int64_t& Y0,
                 std::int64_t& X1, std::int64_t& Y1) {
    const double MinX = -Margin, MinY = -Margin;
    const double MaxX = static_cast<double>(Width) + Margin, MaxY = static_cast<double>(Height) + Margin;
    const double Dx = static_cast<double>(X1 - X0), Dy = static_cast<double>(Y1 - Y0);
    double T0 = 0.0, T1 = 1.0;
    const double P[4] = {-Dx, Dx, -Dy, Dy};
    const double Q[4] = {X0 - MinX, MaxX - X0, Y0 - MinY, MaxY - Y0};
    for (int I = 0; I < 4; ++I) {
        if (P[I] == 0.0) {
            if (Q[I] < 0.0) return false;
            continue;
        }
        const double T = Q[I] / P[I];
        if (P[I] < 0.0) T0 = std::max(T0, T);
        else T1 = std::min(T1, T);
        if (T0 > T1) return false;
    }
    if (T1 < 1.0) {
        X1 = X0 + std::llround(T1 * Dx);
        Y1 = Y0 + std::llround(T1 * Dy);
    }
    if (T0 > 0.0) {
        X0 = X0 + std::llround(T0 * Dx);
        Y0 = Y0 + std::llround(T0 * Dy);
    }
    return true;
}

void DrawSegment(const Raster& R, Point From, Point To) {
    std::int64_t X0 = From.x, Y0 = From.y, X1 = To.x, Y1 = To.y;
    const std::int64_t Span = std::max(std::llabs(X1 - X0), std::llabs(Y1 - Y0));
    if (Span > 2 * (R.Width + R.Height) && !ClipSegment(R.Width, R.Height, 2.0, X0, Y0, X1, Y1)) return;
    // Bresenham, both end points included.
    const std::int64_t Dx = std::llabs(X1 - X0), Dy = -std::llabs(Y1 - Y0);
    const std::int64_t Sx = X0 < X1 ? 1 : -1, Sy = Y0 < Y1 ? 1 : -1;
    std::int64_t Error = Dx + Dy;
    if (std::min(X0, X1) >= 0 && std::max(X0, X1) < R.Width && std::min(Y0, Y1) >= 0 &&
        std::max(Y0, Y1) < R.Height) {
        // All of it on the picture, as nearly every line of a frame is: the
        // same steps, with the pixel's place carried along instead of
        // checked and computed for each pixel. Rows go down as y goes up.
        CanvasRgb* Pixel = R.Bits + (R.Height - 1 - Y0) * R.Width + X0;
        const std::int64_t RowStep = -Sy * R.Width;
        // The steps are chosen without branches: on the short lines of
        // outlines which way the next step goes is not to be guessed.
        for (std::int64_t Left = std::max(Dx, -Dy);; --Left) {
            *Pixel = R.Color;
            if (Left == 0) break;
            const std::int64_t E2 = 2 * Error;
            const bool AlongX = E2 >= Dy, AlongY = E2 <= Dx;
            Error += (AlongX ? Dy : 0) + (AlongY ? Dx : 0);
            Pixel += (AlongX ? Sx : 0) + (AlongY ? RowStep : 0);
        }
        return;
    }
    for (;;) {
        R.Plot(X0, Y0);
        if (X0 == X1 && Y0 == Y1) break;
        const std::int64_t E2 = 2 * Error;
        if (E2 >= Dy) { Error += Dy; X0 += Sx; }
        if (E2 <= Dx) { Error += Dx; Y0 += Sy; }
    }
}

void DrawCircle(const Raster& Target, Point Centre, int Radius) {
    const std::int64_t R = std::llabs(static_cast<std::int64_t>(Radius));
    const std::int64_t Cx = Centre.x, Cy = Centre.y;
    if (Cx + R < 0 || Cy + R < 0 || Cx - R >= Target.Width || Cy - R >= Target.Height) return;
    std::int64_t X = R, Y = 0, Error = 1 - R;
    while (X >= Y) {
        const std::int64_t Octants[8][2] = {{X, Y}, {Y, X}, {-Y, X}, {-X, Y},
                                            {-X, -Y}, {-Y, -X}, {Y, -X}, {X, -Y}};
        for (const auto& O : Octants) Target.Plot(Cx + O[0], Cy + O[1]);
        ++Y;
        if (Error < 0) {
            Error += 2 * Y + 1;
        } else {
            --X;
            Error += 2 * (Y - X) + 1;
        }
    }
}

// On a scaled picture lines and circles are drawn at the picture's
// resolution with the width of a client pixel, Brush pixels of the picture.
// A client point stands for the square of Brush by Brush pixels whose top
// left pixel is its anchor, centred on the client pixel; a segment covers
// the squares of both its ends and, between them, a run of Brush pixels
// across the line at every step of the line's longer axis, so it weighs
// what a line of one pixel weighs unscaled. Like the unscaled drawing, what
// a segment covers depends on its ends alone, so a polyline covers the
// union of its segments however it is split into calls.
struct ScaledRaster {
    explicit ScaledRaster(Canvas& C)
        : Bits(C.Picture.Bits.data()), Width(C.Picture.Width), Height(C.Picture.Height), Color(C.Color),
          Scale(C.Picture.Scale), ClientHeight(C.Picture.ClientHeight),
          Brush(std::max<std::int64_t>(1, std::llround(C.Picture.Scale))) {}
    // The anchor of client column V, or of client row V counted from the top.
    std::int64_t Anchor(std::int64_t V) const {
        return static_cast<std::int64_t>(
            std::floor((static_cast<double>(V) + 0.5) * Scale - static_cast<double>(Brush) * 0.5 + 0.5));
    }
    std::int64_t AnchorX(std::int64_t X) const { return Anchor(X); }
    std::int64_t AnchorY(std::int64_t Y) const { return Anchor(ClientHeight - 1 - Y); }
    // Columns Left to Right of row Row, cut to the picture.
    void Span(std::int64_t Row, std::int64_t Left, std::int64_t Right) const {
        if (Row < 0 || Row >= Height) return;
        Left = std::max<std::int64_t>(Left, 0);
        Right = std::min(Right, Width - 1);
        if (Left > Right) return;
        CanvasRgb* Line = Bits + Row * Width;
        std::fill(Line + Left, Line + Right + 1, Color);
    }
    void Square(std::int64_t X, std::int64_t Row) const {
        for (std::int64_t I = 0; I < Brush; ++I) Span(Row + I, X, X + Brush - 1);
    }
    CanvasRgb* Bits;
    std::int64_t Width, Height;
    CanvasRgb Color;
    double Scale;
    std::int64_t ClientHeight;
    std::int64_t Brush;
};

// From anchor to anchor, in the picture's columns and rows (rows downward).
void DrawScaledSegment(const ScaledRaster& R, std::int64_t X0, std::int64_t Y0, std::int64_t X1, std::int64_t Y1) {
    const std::int64_t Span = std::max(std::llabs(X1 - X0), std::llabs(Y1 - Y0));
    if (Span > 2 * (R.Width + R.Height) &&
        !ClipSegment(R.Width, R.Height, static_cast<double>(R.Brush) + 2.0, X0, Y0, X1, Y1))
        return;
    R.Square(X0, Y0);
    R.Square(X1, Y1);
    const std::int64_t Dx = std::llabs(X1 - X0), Dy = -std::llabs(Y1 - Y0);
    const std::int64_t Sx = X0 < X1 ? 1 : -1, Sy = Y0 < Y1 ? 1 : -1;
    const bool Across = Dx >= -Dy;   // runs go down the columns of a line that is wider than high
    const bool Inside = std::min(X0, X1) >= 0 && std::max(X0, X1) + R.Brush <= R.Width && std::min(Y0, Y1) >= 0 &&
                        std::max(Y0, Y1) + R.Brush <= R.Height;
    std::int64_t Error = Dx + Dy;
    for (std::int64_t X = X0, Y = Y0;;) {
        if (Across) {
            if (Inside) {
                CanvasRgb* Pixel = R.Bits + Y * R.Width + X;
                for (std::int64_t I = 0; I < R.Brush; ++I, Pixel += R.Width) *Pixel = R.Color;
            } else {
                for (std::int64_t I = 0; I < R.Brush; ++I) R.Span(Y + I, X, X);
            }
        } else if (Inside) {
            std::fill(R.Bits + Y * R.Width + X, R.Bits + Y * R.Width + X + R.Brush, R.Color);
        } else {
            R.Span(Y, X, X + R.Brush - 1);
        }
        if (X == X1 && Y == Y1) break;
        const std::int64_t E2 = 2 * Error;
        if (E2 >= Dy) { Error += Dy; X += Sx; }
        if (E2 <= Dx) { Error += Dx; Y += Sy; }
    }
}

// A ring Brush pixels wide around the centre of the anchor's square: the
// pixels whose centres lie at least Radius - Brush / 2 and less than
// Radius + Brush / 2 from it, Radius in the picture's pixels. Distances
// are counted in half pixels, so the test is exact for the sizes that
// matter and the same for every colour in any case.
void DrawScaledCircle(const ScaledRaster& R, std::int64_t X, std::int64_t Y, double Radius) {
    const double Outer = 2.0 * Radius + static_cast<double>(R.Brush);
    const double Inner = 2.0 * Radius - static_cast<double>(R.Brush);
    const double Outer2 = Outer * Outer, Inner2 = Inner > 0.0 ? Inner * Inner : -1.0;
    // Twice the distance from the centre of the square to the centre of
    // the pixel at offset U from the anchor.
    const auto Twice = [&R](std::int64_t U) { return static_cast<double>(2 * U + 1 - R.Brush); };
    // The offsets U with Twice(U)^2 < Limit: an interval around the middle.
    const auto Within = [&Twice](double Limit, std::int64_t& Low, std::int64_t& High) {
        const double Half = std::sqrt(Limit);
        const std::int64_t Middle = static_cast<std::int64_t>(std::floor(Twice(0) * -0.5));
        Low = Middle - static_cast<std::int64_t>(std::ceil(Half * 0.5)) - 1;
        High = Middle + static_cast<std::int64_t>(std::ceil(Half * 0.5)) + 1;
        while (Low <= High && !(Twice(Low) * Twice(Low) < Limit)) ++Low;
        while (High >= Low && !(Twice(High) * Twice(High) < Limit)) --High;
        return Low <= High;
    };
    const std::int64_t Reach = static_cast<std::int64_t>(std::ceil(Outer * 0.5)) + R.Brush + 1;
    if (X + Reach < 0 || Y + Reach < 0 || X - Reach >= R.Width || Y - Reach >= R.Height) return;
    const std::int64_t First = std::max<std::int64_t>(Y - Reach, 0), Last = std::min(Y + Reach, R.Height - 1);
    for (std::int64_t Row = First; Row <= Last; ++Row) {
        const double Dy = Twice(Row - Y), Dy2 = Dy * Dy;
        std::int64_t Low = 0, High = 0;
        if (!(Dy2 < Outer2) || !Within(Outer2 - Dy2, Low, High)) continue;
        std::int64_t HoleLow = 0, HoleHigh = 0;
        if (Dy2 < Inner2 && Within(Inner2 - Dy2, HoleLow, HoleHigh)) {
            R.Span(Row, X + Low, X + HoleLow - 1);
            R.Span(Row, X + HoleHigh + 1, X + High);
        } else {
            R.Span(Row, X + Low, X + High);
        }
    }
}

}  // namespace

#ifndef NDEBUG
bool CanvasLockHeldHere() { return HoldsCanvasLock; }
#endif

CanvasId CanvasCreate(int Width, int Height) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    auto C = std::make_unique<Canvas>();
    C->Picture = NewPicture(Width, Height, 1.0);
    Canvases.push_back(std::move(C));
    Canvases.back()->Id = static_cast<CanvasId>(Canvases.size());
    return Canvases.back()->Id;
}

void CanvasDestroy(CanvasId Id) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    if (Canvas* C = Find(Id)) {
        C->InUse = false;
        C->Picture = CanvasBitmap{};
        CanvasPictureReplaced(*C);
    }
}

void CanvasResize(CanvasId Id, int Width, int Height) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    Canvas* C = Find(Id);
    if (C == nullptr) return;
    // The window's first layout usually keeps the size the canvas was made
    // with; clearing the picture in place then spares a second allocation
    // and its page faults before the window can be shown.
    if (C->Picture.ClientWidth == std::max(Width, 1) && C->Picture.ClientHeight == std::max(Height, 1))
        std::fill(C->Picture.Bits.begin(), C->Picture.Bits.end(), BLACK);
    else
        C->Picture = NewPicture(Width, Height, C->Picture.Scale);
    C->Finished = false;
    C->Changed.clear();
    C->Texts.clear();
    C->TextBounds = CanvasBox{};
    CanvasPictureReplaced(*C);
}

void CanvasSetScale(CanvasId Id, double Scale) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    Canvas* C = Find(Id);
    Scale = ScaleOf(Scale);
    if (C == nullptr || C->Picture.Scale == Scale) return;
    C->Picture = NewPicture(C->Picture.ClientWidth, C->Picture.ClientHeight, Scale);
    C->Finished = false;
    C->Changed.clear();
    C->Texts.clear();
    C->TextBounds = CanvasBox{};
    CanvasPictureReplaced(*C);
}

double CanvasScaleOf(CanvasId Id) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    const Canvas* C = Find(Id);
    return C != nullptr ? C->Picture.Scale : 1.0;
}

void CanvasSetColor(CanvasId Id, int Color) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    if (Canvas* C = Find(Id)) C->Color = RgbOf(Color);
}

void CanvasSetLineWidth(CanvasId, int) {
    // Only the normal width of one client pixel is drawn.
}

void CanvasMove(CanvasId Id, Point P) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    if (Canvas* C = Find(Id)) C->Pen = P;
}

namespace {

// CanvasPolyLine on a found canvas, under the lock.
void PolyLine(Canvas* C, int Count, const Point* Points) {
    if (Count <= 0) return;
    // Every pixel of a segment lies in the box of its end points.
    std::int64_t Left = C->Pen.x, Right = C->Pen.x, Bottom = C->Pen.y, Top = C->Pen.y;
    for (int I = 0; I < Count; ++I) {
        Left = std::min<std::int64_t>(Left, Points[I].x);
        Right = std::max<std::int64_t>(Right, Points[I].x);
        Bottom = std::min<std::int64_t>(Bottom, Points[I].y);
        Top = std::max<std::int64_t>(Top, Points[I].y);
    }
    if (C->Picture.Scale != 1.0) {
        const ScaledRaster Target(*C);
        const CanvasBox Box = PictureBoxOf(*C, Target.AnchorX(Left), Target.AnchorY(Top),
                                           Target.AnchorX(Right) + Target.Brush - 1,
                                           Target.AnchorY(Bottom) + Target.Brush - 1);
        if (!Box.Empty()) {
            ClearArea(*C, Box, false);
            Touch(*C, Box);
            Point From = C->Pen;
            for (int I = 0; I < Count; ++I) {
                DrawScaledSegment(Target, Target.AnchorX(From.x), Target.AnchorY(From.y), Target.AnchorX(Points[I].x),
                                  Target.AnchorY(Points[I].y));
                From = Points[I];
            }
        }
    } else if (const CanvasBox Box = BoxOf(*C, Left, Bottom, Right, Top); !Box.Empty()) {
        ClearArea(*C, Box, false);
        Touch(*C, Box);
        const Raster Target(*C);
        Point From = C->Pen;
        for (int I = 0; I < Count; ++I) {
            DrawSegment(Target, From, Points[I]);
            From = Points[I];
        }
    }
    C->Pen = Points[Count - 1];
}

bool SameOutline(const CanvasOutline& A, const CanvasOutline& B) {
    if (A.Start.x != B.Start.x || A.Start.y != B.Start.y || A.Count != B.Count) return false;
    for (int I = 0; I < A.Count; ++I)
        if (A.Points[I].x != B.Points[I].x || A.Points[I].y != B.Points[I].y) return false;
    return true;
}

}  // namespace

void CanvasPolyLine(CanvasId Id, int Count, const Point* Points) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    if (Canvas* C = Find(Id)) PolyLine(C, Count, Points);
}

void CanvasPolyLines(CanvasId Id, int Count, const CanvasOutline* Outlines) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    Canvas* C = Find(Id);
    if (C == nullptr) return;
    for (int I = 0; I < Count; ++I) {
        const CanvasOutline& O = Outlines[I];
        // The same outline comes next: it sets every pixel this one would,
        // and what this one leaves (colour, position) it sets anew.
        if (I + 1 < Count && SameOutline(O, Outlines[I + 1])) continue;
        C->Color = RgbOf(O.Color);
        C->Pen = O.Start;
        PolyLine(C, O.Count, O.Points);
    }
}

void CanvasFullArc(CanvasId Id, int Radius) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    Canvas* C = Find(Id);
    if (C == nullptr) return;
    const std::int64_t R = std::llabs(static_cast<std::int64_t>(Radius));
    if (C->Picture.Scale != 1.0) {
        const ScaledRaster Target(*C);
        const double Scaled = static_cast<double>(R) * C->Picture.Scale;
        const std::int64_t Reach = static_cast<std::int64_t>(std::ceil(Scaled)) + Target.Brush + 1;
        const std::int64_t X = Target.AnchorX(C->Pen.x), Y = Target.AnchorY(C->Pen.y);
        const CanvasBox Box = PictureBoxOf(*C, X - Reach, Y - Reach, X + Reach, Y + Reach);
        if (Box.Empty()) return;
        ClearArea(*C, Box, false);
        Touch(*C, Box);
        DrawScaledCircle(Target, X, Y, Scaled);
        return;
    }
    const CanvasBox Box = BoxOf(*C, C->Pen.x - R, C->Pen.y - R, C->Pen.x + R, C->Pen.y + R);
    if (Box.Empty()) return;
    ClearArea(*C, Box, false);
    Touch(*C, Box);
    DrawCircle(Raster(*C), C->Pen, Radius);
}

void CanvasCharString(CanvasId Id, Point At, const char* Text) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    Canvas* C = Find(Id);
    if (C == nullptr || Text == nullptr || Text[0] == '\0') return;
    const CanvasRgb Color = C->Color;
    if (C->SkipTexts) {
        for (StandingText& T : C->Texts) {
            if (T.At.x != At.x || T.At.y != At.y || T.Text != Text) continue;
            if (T.ErasePending) {
                // Erased already as far as anyone can see: black changes
                // nothing more, the old colour cancels the erase, another
                // colour covers the same pixels.
                if (Color == BLACK) return;
                T.ErasePending = false;
                if (Color == T.Color) return;
            } else {
                if (Color == T.Color) return;
                if (Color == BLACK) {
                    T.ErasePending = true;
                    return;
                }
            }
            Touch(*C, T.Box);
            DrawCanvasText(C->Picture, At, Color, Text);
            T.Color = Color;
            return;
        }
    }
    const CanvasBox Box = TextBoxOf(*C, At, Text);
    if (Box.Empty()) return;
    ClearArea(*C, Box, false);
    Touch(*C, Box);
    DrawCanvasText(C->Picture, At, Color, Text);
    if (!C->SkipTexts) return;
    if (C->Texts.size() == MAX_STANDING_TEXTS) {
        // The oldest is forgotten, its held-back erase carried out first.
        if (C->Texts.front().ErasePending) CarryOutErase(*C, C->Texts.front());
        C->Texts.erase(C->Texts.begin());
    }
    C->Texts.push_back({At, Text, Color, Box, false});
    C->TextBounds = C->TextBounds.Empty() ? Box : United(C->TextBounds, Box);
}

TextSize CanvasTextSize(CanvasId Id, const char* Text) {
    if (Text == nullptr || Text[0] == '\0') return {0, 0, 0};
    CanvasTextExtent E{};
    double Scale = 1.0;
    {
        std::lock_guard<CanvasMutex> Guard(CanvasLock);
        // A picture without pixels (a window not yet shown) is no device
        // to measure on; the font is measured as it stands.
        const Canvas* C = Find(Id);
        if (C != nullptr && C->Picture.Width > 0 && C->Picture.Height > 0) {
            E = TextExtentOf(C->Picture, Text);
            Scale = C->Picture.Scale;
        } else {
            CanvasBitmap One;
            One.Width = One.Height = 1;
            One.Bits.assign(1, BLACK);
            E = TextExtentOf(One, Text);
        }
    }
    // The extent counts from the left end of the base line; a text may
    // reach left of it, which takes room as well. It is in the picture's
    // pixels, the size in the client's, which the game places texts in.
    const int Left = E.Left < 0 ? E.Left : 0;
    const TextSize Picture{E.Right + 1 - Left, E.Top < 0 ? -E.Top : 0, E.Bottom > 0 ? E.Bottom : 0};
    if (Scale == 1.0) return Picture;
    const auto Client = [Scale](int V) { return static_cast<int>(std::ceil(static_cast<double>(V) / Scale)); };
    return {Client(Picture.Width), Client(Picture.Ascent), Client(Picture.Descent)};
}

void CanvasFillRect(CanvasId Id, const Rect& R, int Color) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    Canvas* C = Find(Id);
    if (C == nullptr) return;
    // Client pixels xLeft to xRight - 1 by yBottom to yTop - 1, which at
    // any scale tile the picture as they tile the client area.
    const CanvasBitmap& P = C->Picture;
    const std::int64_t Height = P.ClientHeight;
    const CanvasBox Area = PictureBoxOf(*C, P.Edge(R.xLeft), P.Edge(Height - R.yTop), P.Edge(R.xRight) - 1,
                                        P.Edge(Height - R.yBottom) - 1);
    if (Area.Empty()) return;
    ClearArea(*C, Area, true);
    // Only pixels of another colour change: a field cleared again sends nothing.
    const CanvasRgb Rgb = RgbOf(Color);
    CanvasBox Box{Area.Right + 1, -1, Area.Left - 1, -1};
    for (int Row = Area.Top; Row <= Area.Bottom; ++Row) {
        const CanvasRgb* Line = C->Picture.Row(Row);
        int First = Area.Left;
        while (First <= Area.Right && Line[First] == Rgb) ++First;
        if (First > Area.Right) continue;
        int Last = Area.Right;
        while (Line[Last] == Rgb) --Last;
        Box.Left = std::min(Box.Left, First);
        Box.Right = std::max(Box.Right, Last);
        if (Box.Top < 0) Box.Top = Row;
        Box.Bottom = Row;
    }
    if (Box.Top < 0) return;
    Touch(*C, Box);
    for (int Row = Box.Top; Row <= Box.Bottom; ++Row) {
        CanvasRgb* Line = C->Picture.Row(Row);
        std::fill(Line + Box.Left, Line + Box.Right + 1, Rgb);
    }
}

CanvasPixels CanvasRead(CanvasId Id) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    CanvasPixels Result;
    Canvas* C = Find(Id);
    if (C == nullptr) return Result;
    CarryOutErases(*C);
    Result.Width = C->Picture.Width;
    Result.Height = C->Picture.Height;
    Result.Colors.resize(static_cast<std::size_t>(Result.Width) * Result.Height);
    for (int Y = 0; Y < Result.Height; ++Y) {
        const CanvasRgb* Row = C->Picture.Row(Result.Height - 1 - Y);
        for (int X = 0; X < Result.Width; ++X)
            Result.Colors[static_cast<std::size_t>(Y) * Result.Width + X] = IndexOf(Row[X]);
    }
    return Result;
}

void CanvasFrameDone(CanvasId Id) {
    CanvasFrameListener Listener = nullptr;
    void* Context = nullptr;
    {
        std::lock_guard<CanvasMutex> Guard(CanvasLock);
        Canvas* C = Find(Id);
        if (C == nullptr) return;
        CarryOutErases(*C);
        const bool Waiting = CanvasFrameEnded(*C, C->Changed);
        C->Changed.clear();
        C->Finished = true;
        ++C->FrameNumber;
        if (!Waiting) return;
        Listener = C->Listener;
        Context = C->ListenerContext;
    }
    if (Listener != nullptr) Listener(Context);
}

void CanvasSetFrameListener(CanvasId Id, CanvasFrameListener Listener, void* Context) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    if (Canvas* C = Find(Id)) {
        C->Listener = Listener;
        C->ListenerContext = Context;
    }
}

void CanvasSetTextSkipping(CanvasId Id, bool Skip) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    if (Canvas* C = Find(Id)) {
        CarryOutErases(*C);
        C->Texts.clear();
        C->TextBounds = CanvasBox{};
        C->SkipTexts = Skip;
    }
}

// Every CanvasState is a Canvas: the platform sees only its part of it.
void CanvasCarryOutErases(CanvasState& State) { CarryOutErases(static_cast<Canvas&>(State)); }

bool WithCanvas(CanvasId Id, const std::function<void(CanvasState&)>& Use) {
    std::lock_guard<CanvasMutex> Guard(CanvasLock);
    Canvas* C = Find(Id);
    if (C == nullptr) return false;
    Use(*C);
    return true;
}
