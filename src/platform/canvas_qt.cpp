// What the desktop platform adds to the canvas: text in the default font
// through QPainter without antialiasing, and the showing of the picture in
// the window: which parts of finished frames wait to be shown, and the
// copying of them, checked against the frame under the canvas lock.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "canvas_internal.h"

namespace {

// What waits to be shown of each canvas; used only under the canvas lock.
struct Presentation {
    QRegion Unshown;               // changed in finished frames, not shown yet
    CanvasPresentStatistics Statistics{};
};
std::unordered_map<CanvasId, Presentation> Presentations;

const QFont& TextFont() {
    static const QFont Font = [] {
        QFont F;
        F.setStyleStrategy(QFont::NoAntialias);
        F.setHintingPreference(QFont::PreferFullHinting);
        return F;
    }();
    return Font;
}

// The picture as an image on its own pixels, without a copy.
QImage ImageOf(CanvasBitmap& Picture) {
    return QImage(reinterpret_cast<uchar*>(Picture.Bits.data()), Picture.Width, Picture.Height,
                  static_cast<qsizetype>(Picture.Width) * 4, QImage::Format_RGB32);
}

QImage ImageOf(const CanvasBitmap& Picture) {
    return QImage(reinterpret_cast<const uchar*>(Picture.Bits.data()), Picture.Width, Picture.Height,
                  static_cast<qsizetype>(Picture.Width) * 4, QImage::Format_RGB32);
}

QRect WholeOf(const CanvasState& C) { return QRect(0, 0, C.Picture.Width, C.Picture.Height); }

// Qt copies an image of more rows than this on threads of its pool: waking
// them costs more than the copy of a few changed boxes, and not much less
// for a whole picture.
constexpr int ROWS_PER_COPY = 48;

// What was shown, in the statistics: Parts lie within the picture.
void CountShown(Presentation& P, const QRegion& Parts) {
    for (const QRect& Part : Parts) {
        ++P.Statistics.Rectangles;
        P.Statistics.BytesShown += static_cast<std::uint64_t>(Part.width()) * static_cast<std::uint64_t>(Part.height()) * 4u;
    }
}

// Parts of the picture (within it, in its pixels) through Painter, which
// counts in client pixels; on a scaled picture the image has the picture's
// scale as its device pixel ratio, so a painter of the same ratio copies
// its pixels one to one.
void Paint(const CanvasBitmap& Picture, QPainter& Painter, const QRegion& Parts) {
    QImage Image = ImageOf(Picture);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const double Scale = Picture.Scale;
    if (Scale != 1.0) Image.setDevicePixelRatio(Scale);
    for (const QRect& Part : Parts) {
        for (int Top = Part.top(); Top <= Part.bottom(); Top += ROWS_PER_COPY) {
            const QRect Strip(Part.left(), Top, Part.width(), std::min(ROWS_PER_COPY, Part.bottom() + 1 - Top));
            if (Scale == 1.0)
                Painter.drawImage(Strip, Image, Strip);
            else
                Painter.drawImage(QRectF(Strip.x() / Scale, Strip.y() / Scale, Strip.width() / Scale,
                                         Strip.height() / Scale),
                                  Image, Strip);
        }
    }
}

// The picture's pixels that Region's client pixels cover, within the picture.
QRegion PictureRegionOf(const CanvasBitmap& Picture, const QRegion& Region) {
    if (Picture.Scale == 1.0) return Region;
    QRegion Result;
    for (const QRect& Part : Region) {
        const auto Left = Picture.Edge(Part.left()), Top = Picture.Edge(Part.top());
        const auto Right = Picture.Edge(std::int64_t{Part.right()} + 1), Bottom = Picture.Edge(std::int64_t{Part.bottom()} + 1);
        Result += QRect(QPoint(static_cast<int>(std::clamp<std::int64_t>(Left, 0, Picture.Width)),
                               static_cast<int>(std::clamp<std::int64_t>(Top, 0, Picture.Height))),
                        QPoint(static_cast<int>(std::clamp<std::int64_t>(Right, 0, Picture.Width)) - 1,
                               static_cast<int>(std::clamp<std::int64_t>(Bottom, 0, Picture.Height)) - 1));
    }
    return Result;
}

// The client pixels that cover Region of the picture.
QRegion ClientRegionOf(const CanvasBitmap& Picture, const QRegion& Region) {
    const double Scale = Picture.Scale;
    if (Scale == 1.0) return Region;
    QRegion Result;
    for (const QRect& Part : Region) {
        // Client pixel X covers the picture's columns from Edge(X) on, so
        // the first one to cover column L is the last X with Edge(X) <= L.
        const auto First = [&Picture, Scale](int V) {
            auto X = static_cast<std::int64_t>(std::floor(V / Scale));
            while (Picture.Edge(X) > V) --X;
            while (Picture.Edge(X + 1) <= V) ++X;
            return static_cast<int>(X);
        };
        Result += QRect(QPoint(First(Part.left()), First(Part.top())), QPoint(First(Part.right()), First(Part.bottom())));
    }
    return Result;
}

}  // namespace

// The default font at the picture's resolution: on a scaled picture, the
// font Scale times as large, hinted and laid out at that size as Qt lays
// out the menus' texts, drawn on the picture's own pixels. Used under the
// canvas lock, so one cache serves both threads.
namespace {

const QFont& FontFor(double Scale) {
    if (Scale == 1.0) return TextFont();
    static double CachedScale = 0.0;
    static QFont Cached;
    if (Scale != CachedScale) {
        Cached = TextFont();
        if (TextFont().pointSizeF() > 0) Cached.setPointSizeF(TextFont().pointSizeF() * Scale);
        else Cached.setPixelSize(std::max(1, static_cast<int>(std::lround(TextFont().pixelSize() * Scale))));
        CachedScale = Scale;
    }
    return Cached;
}

}  // namespace

void DrawCanvasText(CanvasBitmap& Picture, Point At, CanvasRgb Color, const char* Text) {
    QImage Image = ImageOf(Picture);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setRenderHint(QPainter::TextAntialiasing, false);
    Painter.setFont(FontFor(Picture.Scale));
    Painter.setPen(QColor::fromRgb(Color));
    if (Picture.Scale == 1.0) {
        Painter.drawText(QPoint(At.x, Picture.Height - 1 - At.y), QString::fromLatin1(Text));
        return;
    }
    const auto Clamped = [](std::int64_t V) { return static_cast<int>(std::clamp<std::int64_t>(V, INT_MIN / 2, INT_MAX / 2)); };
    Painter.drawText(QPoint(Clamped(Picture.Edge(At.x)), Clamped(Picture.RowOf(At.y))), QString::fromLatin1(Text));
}

CanvasTextExtent TextExtentOf(const CanvasBitmap& Picture, const char* Text) {
    const QImage Image = ImageOf(Picture);
    const QRect Ink = QFontMetrics(FontFor(Picture.Scale), &Image).boundingRect(QString::fromLatin1(Text));
    // Hinting may put a pixel beyond the font's box.
    const int Margin = Picture.Scale == 1.0 ? 2 : static_cast<int>(std::ceil(2.0 * Picture.Scale));
    return {Ink.left() - Margin, Ink.top() - Margin, Ink.right() + Margin, Ink.bottom() + Margin};
}

bool CanvasFrameEnded(CanvasState& C, const std::vector<CanvasBox>& Changed) {
    Presentation& P = Presentations[C.Id];
    for (const CanvasBox& Box : Changed) P.Unshown += QRect(QPoint(Box.Left, Box.Top), QPoint(Box.Right, Box.Bottom));
    ++P.Statistics.FramesFinished;
    return !P.Unshown.isEmpty();
}

void CanvasPictureReplaced(CanvasState& C) { Presentations[C.Id].Unshown = QRegion(); }

CanvasFrame CanvasFrameToShow(CanvasId Id) {
    CanvasFrame Frame;
    WithCanvas(Id, [&](CanvasState& C) {
        if (C.Finished) Frame = {C.FrameNumber, Presentations[C.Id].Unshown};
    });
    return Frame;
}

namespace {

// Shows Region of frame Number through Show if that frame is still the
// picture; otherwise Region waits for the next frame, and the listener hears
// again when a newer frame is already finished.
template <typename ShowFunction>
bool PresentFrameWith(CanvasId Id, const QRegion& Region, std::uint64_t Number, ShowFunction Show) {
    bool Shown = false;
    CanvasFrameListener Listener = nullptr;
    void* Context = nullptr;
    WithCanvas(Id, [&](CanvasState& C) {
        Presentation& P = Presentations[C.Id];
        if (C.Finished && C.FrameNumber == Number) {
            Show(C, P);
            P.Unshown -= Region;
            ++P.Statistics.FramesShown;
            Shown = true;
            return;
        }
        P.Unshown += Region;
        ++P.Statistics.FramesStale;
        if (!C.Finished) return;
        Listener = C.Listener;
        Context = C.ListenerContext;
    });
    if (Listener != nullptr) Listener(Context);
    return Shown;
}

// Region of the picture into Target at Offset, row by row; Target holds
// 0xffRRGGBB pixels as the picture does.
void Copy(const CanvasState& C, Presentation& P, QImage& Target, QPoint Offset, const QRegion& Region) {
    const QRect Room = WholeOf(C).intersected(Target.rect().translated(-Offset));
    // The rows are found from the first one: every scanLine() call checks
    // whether the image must be detached, a dozen calls per row.
    uchar* const Rows = Target.bits();
    const qsizetype Stride = Target.bytesPerLine();
    const QRegion Parts = Region.intersected(Room);
    for (const QRect& Part : Parts) {
        const auto Bytes = static_cast<std::size_t>(Part.width()) * sizeof(CanvasRgb);
        for (int Y = Part.top(); Y <= Part.bottom(); ++Y)
            std::memcpy(reinterpret_cast<CanvasRgb*>(Rows + (Y + Offset.y()) * Stride) + Part.left() + Offset.x(),
                        C.Picture.Row(Y) + Part.left(), Bytes);
    }
    CountShown(P, Parts);
}

}  // namespace

bool CanvasPresentFrame(CanvasId Id, QPainter& Painter, const QRegion& ClientRegion, std::uint64_t Number) {
    const QRegion Region = CanvasPictureRegion(Id, ClientRegion);
    return PresentFrameWith(Id, Region, Number, [&](const CanvasState& C, Presentation& P) {
        const QRegion Parts = Region.intersected(WholeOf(C));
        Paint(C.Picture, Painter, Parts);
        CountShown(P, Parts);
    });
}

bool CanvasCopyFrame(CanvasId Id, QImage& Target, QPoint Offset, const QRegion& Region, std::uint64_t Number) {
    return PresentFrameWith(Id, Region, Number,
                            [&](const CanvasState& C, Presentation& P) { Copy(C, P, Target, Offset, Region); });
}

bool CanvasShowFinishedFrame(CanvasId Id, const CanvasShowFunction& Show) {
    bool Finished = false;
    WithCanvas(Id, [&](CanvasState& C) {
        if (!C.Finished) return;
        Finished = true;
        Presentation& P = Presentations[C.Id];
        const QRegion Region = P.Unshown.intersected(WholeOf(C));
        P.Unshown = QRegion();
        if (Region.isEmpty()) return;
        Show(C.Picture, Region);
        CountShown(P, Region);
        ++P.Statistics.FramesShown;
    });
    return Finished;
}

void CanvasShowPicture(CanvasId Id, const QRegion& Region, const CanvasShowFunction& Show) {
    WithCanvas(Id, [&](CanvasState& C) {
        CanvasCarryOutErases(C);
        Presentation& P = Presentations[C.Id];
        const QRegion Parts = Region.intersected(WholeOf(C));
        P.Unshown -= Region;
        ++P.Statistics.PicturesShown;
        if (Parts.isEmpty()) return;
        Show(C.Picture, Parts);
        CountShown(P, Parts);
    });
}

void CanvasPresentPicture(CanvasId Id, QPainter& Painter, const QRegion& ClientRegion) {
    CanvasShowPicture(Id, CanvasPictureRegion(Id, ClientRegion),
                      [&](const CanvasBitmap& Picture, const QRegion& Parts) { Paint(Picture, Painter, Parts); });
}

QRegion CanvasPictureRegion(CanvasId Id, const QRegion& Region) {
    QRegion Result = Region;
    WithCanvas(Id, [&](CanvasState& C) { Result = PictureRegionOf(C.Picture, Region); });
    return Result;
}

QRegion CanvasClientRegion(CanvasId Id, const QRegion& Region) {
    QRegion Result = Region;
    WithCanvas(Id, [&](CanvasState& C) { Result = ClientRegionOf(C.Picture, Region); });
    return Result;
}

bool CanvasHasUnshown(CanvasId Id) {
    bool Unshown = false;
    WithCanvas(Id, [&](CanvasState& C) { Unshown = !Presentations[C.Id].Unshown.isEmpty(); });
    return Unshown;
}

CanvasPresentStatistics CanvasGetPresentStatistics(CanvasId Id) {
    CanvasPresentStatistics Statistics{};
    WithCanvas(Id, [&](CanvasState& C) { Statistics = Presentations[C.Id].Statistics; });
    return Statistics;
}

QImage CanvasPicture(CanvasId Id) {
    QImage Copy;
    WithCanvas(Id, [&](CanvasState& C) {
        CanvasCarryOutErases(C);
        Copy = ImageOf(std::as_const(C.Picture)).copy();
    });
    return Copy;
}
