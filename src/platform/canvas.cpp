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
// Frames: every call that changes pixels marks the picture unfinished;
// CanvasFrameDone marks it finished and numbers the frame. The window shows
// a frame only while its number is current and the picture still finished,
// both checked under the lock while it copies, so what it copies is always
// exactly the picture of a finished frame. What waits to be shown, and the
// showing itself, are the platform's.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "canvas_core.h"

namespace {

struct Canvas : CanvasState {
    CanvasRgb Color = 0xff000000u;
    Point Pen{0, 0};
    bool InUse = true;
    bool Changed = false;          // pixels changed since the last finished frame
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

std::mutex CanvasLock;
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

CanvasBitmap NewPicture(int Width, int Height) {
    CanvasBitmap Picture;
    Picture.Width = std::max(Width, 1);
    Picture.Height = std::max(Height, 1);
    Picture.Bits.assign(static_cast<std::size_t>(Picture.Width) * static_cast<std::size_t>(Picture.Height),
                        0xff000000u);
    return Picture;
}

// A drawing call is about to change pixels: the picture is no longer the
// finished frame.
void Touch(Canvas& C) {
    C.Changed = true;
    C.Finished = false;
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
bool ClipSegment(const Raster& R, std::int64_t& X0, std::int64_t& Y0, std::int64_t& X1, std::int64_t& Y1) {
    const double Margin = 2.0;
    const double MinX = -Margin, MinY = -Margin;
    const double MaxX = static_cast<double>(R.Width) + Margin, MaxY = static_cast<double>(R.Height) + Margin;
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
    if (Span > 2 * (R.Width + R.Height) && !ClipSegment(R, X0, Y0, X1, Y1)) return;
    // Bresenham, both end points included.
    const std::int64_t Dx = std::llabs(X1 - X0), Dy = -std::llabs(Y1 - Y0);
    const std::int64_t Sx = X0 < X1 ? 1 : -1, Sy = Y0 < Y1 ? 1 : -1;
    std::int64_t Error = Dx + Dy;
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

}  // namespace

CanvasId CanvasCreate(int Width, int Height) {
    std::lock_guard<std::mutex> Guard(CanvasLock);
    auto C = std::make_unique<Canvas>();
    C->Picture = NewPicture(Width, Height);
    Canvases.push_back(std::move(C));
    Canvases.back()->Id = static_cast<CanvasId>(Canvases.size());
    return Canvases.back()->Id;
}

void CanvasDestroy(CanvasId Id) {
    std::lock_guard<std::mutex> Guard(CanvasLock);
    if (Canvas* C = Find(Id)) {
        C->InUse = false;
        C->Picture = CanvasBitmap{};
        CanvasPictureReplaced(*C);
    }
}

void CanvasResize(CanvasId Id, int Width, int Height) {
    std::lock_guard<std::mutex> Guard(CanvasLock);
    Canvas* C = Find(Id);
    if (C == nullptr) return;
    C->Picture = NewPicture(Width, Height);
    Touch(*C);
    CanvasPictureReplaced(*C);
}

void CanvasSetColor(CanvasId Id, int Color) {
    std::lock_guard<std::mutex> Guard(CanvasLock);
    if (Canvas* C = Find(Id)) C->Color = RgbOf(Color);
}

void CanvasSetLineWidth(CanvasId, int) {
    // Only the normal width of one pixel is drawn.
}

void CanvasMove(CanvasId Id, Point P) {
    std::lock_guard<std::mutex> Guard(CanvasLock);
    if (Canvas* C = Find(Id)) C->Pen = P;
}

void CanvasPolyLine(CanvasId Id, int Count, const Point* Points) {
    std::lock_guard<std::mutex> Guard(CanvasLock);
    Canvas* C = Find(Id);
    if (C == nullptr) return;
    if (Count <= 0) return;
    Touch(*C);
    const Raster Target(*C);
    for (int I = 0; I < Count; ++I) {
        DrawSegment(Target, C->Pen, Points[I]);
        C->Pen = Points[I];
    }
}

void CanvasFullArc(CanvasId Id, int Radius) {
    std::lock_guard<std::mutex> Guard(CanvasLock);
    Canvas* C = Find(Id);
    if (C == nullptr) return;
    Touch(*C);
    DrawCircle(Raster(*C), C->Pen, Radius);
}

void CanvasCharString(CanvasId Id, Point At, const char* Text) {
    std::lock_guard<std::mutex> Guard(CanvasLock);
    Canvas* C = Find(Id);
    if (C == nullptr || Text == nullptr) return;
    Touch(*C);
    DrawCanvasText(C->Picture, At, C->Color, Text);
}

void CanvasFillRect(CanvasId Id, const Rect& R, int Color) {
    std::lock_guard<std::mutex> Guard(CanvasLock);
    Canvas* C = Find(Id);
    if (C == nullptr) return;
    const int W = C->Picture.Width, H = C->Picture.Height;
    const int Left = std::clamp(R.xLeft, 0, W), Right = std::clamp(R.xRight, 0, W);
    const int Bottom = std::clamp(R.yBottom, 0, H), Top = std::clamp(R.yTop, 0, H);
    if (Left >= Right || Bottom >= Top) return;
    Touch(*C);
    const CanvasRgb Rgb = RgbOf(Color);
    for (int Y = Bottom; Y < Top; ++Y) {
        CanvasRgb* Row = C->Picture.Row(H - 1 - Y);
        std::fill(Row + Left, Row + Right, Rgb);
    }
}

CanvasPixels CanvasRead(CanvasId Id) {
    std::lock_guard<std::mutex> Guard(CanvasLock);
    CanvasPixels Result;
    Canvas* C = Find(Id);
    if (C == nullptr) return Result;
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
        std::lock_guard<std::mutex> Guard(CanvasLock);
        Canvas* C = Find(Id);
        if (C == nullptr) return;
        const bool Waiting = CanvasFrameEnded(*C, C->Changed);
        C->Changed = false;
        C->Finished = true;
        ++C->FrameNumber;
        if (!Waiting) return;
        Listener = C->Listener;
        Context = C->ListenerContext;
    }
    if (Listener != nullptr) Listener(Context);
}

void CanvasSetFrameListener(CanvasId Id, CanvasFrameListener Listener, void* Context) {
    std::lock_guard<std::mutex> Guard(CanvasLock);
    if (Canvas* C = Find(Id)) {
        C->Listener = Listener;
        C->ListenerContext = Context;
    }
}

bool WithCanvas(CanvasId Id, const std::function<void(CanvasState&)>& Use) {
    std::lock_guard<std::mutex> Guard(CanvasLock);
    Canvas* C = Find(Id);
    if (C == nullptr) return false;
    Use(*C);
    return true;
}
