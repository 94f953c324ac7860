// The field window on X, through libxcb (see fieldwindow.h).
#include "fieldwindow.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "canvas_internal.h"

namespace {

struct FieldWindow {
    xcb_connection_t* Connection = nullptr;
    xcb_window_t Window = 0;
    xcb_gcontext_t Gc = 0;
    CanvasId Canvas = 0;
    QRect Area;                       // in the parent's pixels
    std::size_t MostBytesPerPut = 0;  // of pixels in one request
    std::vector<CanvasRgb> Rows;      // the rows of a part narrower than the picture
    QRect OverlayArea;                // in the picture's pixels
    double OverlayScale = 1.0;        // client pixels to the picture's, for PaintOverlay
    std::function<void(QPainter&)> PaintOverlay;
    QRegion Exposed;                  // of a run of exposures not yet ended
    std::function<void()> Lost;
};

// Guards Field and every request on its connection (see fieldwindow.h).
// Taken before the canvas lock, never while it is held: debug builds check.
#ifdef NDEBUG
using FieldMutex = std::mutex;
#else
class FieldMutex {
public:
    void lock() {
        assert(!CanvasLockHeldHere() && "the field lock is taken before the canvas lock, never after");
        Mutex.lock();
    }
    void unlock() { Mutex.unlock(); }

private:
    std::mutex Mutex;
};
#endif
FieldMutex FieldLock;
FieldWindow Field;

// Set by whichever thread finds the connection broken; the main thread
// closes the window at its next look.
std::atomic<bool> Broken{false};

// Once the window has failed, or where it cannot be had (no second
// connection, a screen whose pixels are not the canvas's), it is not tried
// again: the game shows its frames through Qt from then on. Main thread.
bool GaveUp = false;

bool Unavailable(xcb_connection_t* Connection) {
    if (Connection != nullptr) xcb_disconnect(Connection);
    GaveUp = true;
    return false;
}

// On the connection's socket: the main thread reads the window's events as
// they come. Main thread.
std::unique_ptr<QSocketNotifier> Notifier;

// The screen whose root window is Root, if this program can put its
// pixels there as they are: 24 bits of depth in 32-bit pixels of the
// byte order of this machine, and red, green and blue where the canvas
// keeps them.
const xcb_screen_t* PlainScreenOf(xcb_connection_t* Connection, xcb_window_t Root) {
    const xcb_setup_t* Setup = xcb_get_setup(Connection);
    const auto Order = std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (Setup->image_byte_order != Order) return nullptr;
    bool Plain = false;
    for (auto F = xcb_setup_pixmap_formats_iterator(Setup); F.rem > 0; xcb_format_next(&F))
        if (F.data->depth == 24) Plain = F.data->bits_per_pixel == 32 && F.data->scanline_pad == 32;
    if (!Plain) return nullptr;
    for (auto S = xcb_setup_roots_iterator(Setup); S.rem > 0; xcb_screen_next(&S)) {
        const xcb_screen_t* Screen = S.data;
        if (Screen->root != Root || Screen->root_depth != 24) continue;
        for (auto D = xcb_screen_allowed_depths_iterator(Screen); D.rem > 0; xcb_depth_next(&D)) {
            if (D.data->depth != 24) continue;
            for (auto V = xcb_depth_visuals_iterator(D.data); V.rem > 0; xcb_visualtype_next(&V)) {
                const xcb_visualtype_t* Visual = V.data;
                if (Visual->visual_id == Screen->root_visual)
                    return Visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && Visual->red_mask == 0xff0000 &&
                                   Visual->green_mask == 0xff00 && Visual->blue_mask == 0xff
                               ? Screen
                               : nullptr;
            }
        }
    }
    return nullptr;
}

// Rows of pixels at First, Stride bytes apart, to Where in the window, in
// as few requests as the server takes.
void PutRows(const std::uint8_t* First, std::size_t Stride, const QRect& Where) {
    const auto Width = static_cast<std::size_t>(Where.width());
    const std::size_t RowBytes = Width * sizeof(CanvasRgb);
    // Rows that must be gathered first go in pieces of at most
    // MOST_GATHERED_BYTES, so the buffer stays small even where a part is
    // most of a picture at the screen's resolution.
    constexpr std::size_t MOST_GATHERED_BYTES = std::size_t{256} << 10;
    const std::size_t MostBytes =
        Stride != RowBytes ? std::min(Field.MostBytesPerPut, MOST_GATHERED_BYTES) : Field.MostBytesPerPut;
    const int RowsPerPut = static_cast<int>(std::clamp<std::size_t>(MostBytes / RowBytes, 1, 0x7fff));
    for (int Done = 0; Done < Where.height(); Done += RowsPerPut) {
        const int Count = std::min(RowsPerPut, Where.height() - Done);
        const std::uint8_t* Data = First + static_cast<std::size_t>(Done) * Stride;
        if (Stride != RowBytes) {
            Field.Rows.resize(Width * static_cast<std::size_t>(Count));
            for (int Y = 0; Y < Count; ++Y)
                std::memcpy(Field.Rows.data() + Width * static_cast<std::size_t>(Y),
                            Data + static_cast<std::size_t>(Y) * Stride, RowBytes);
            Data = reinterpret_cast<const std::uint8_t*>(Field.Rows.data());
        }
        xcb_put_image(Field.Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, Field.Window, Field.Gc,
                      static_cast<std::uint16_t>(Where.width()), static_cast<std::uint16_t>(Count),
                      static_cast<std::int16_t>(Where.left()), static_cast<std::int16_t>(Where.top() + Done), 0, 24,
                      static_cast<std::uint32_t>(RowBytes * static_cast<std::size_t>(Count)), Data);
    }
}

void PutPlain(const CanvasBitmap& Picture, const QRect& Part) {
    const std::size_t Stride = static_cast<std::size_t>(Picture.Width) * sizeof(CanvasRgb);
    PutRows(reinterpret_cast<const std::uint8_t*>(Picture.Row(Part.top()) + Part.left()), Stride, Part);
}

// Part of the picture with the overlay painted over it, as the client's
// own paint would show it.
// The overlay paints in client pixels; on a scaled screen the image has
// the picture's scale as its device pixel ratio, so the overlay is drawn
// at the screen's resolution too.
void PutOverlaid(const CanvasBitmap& Picture, const QRect& Part) {
    QImage Image(Part.size(), QImage::Format_RGB32);
    for (int Y = 0; Y < Part.height(); ++Y)
        std::memcpy(Image.scanLine(Y), Picture.Row(Part.top() + Y) + Part.left(),
                    static_cast<std::size_t>(Part.width()) * sizeof(CanvasRgb));
    {
        const double Scale = Field.OverlayScale;
        if (Scale != 1.0) Image.setDevicePixelRatio(Scale);
        QPainter Painter(&Image);
        if (Scale == 1.0) Painter.translate(-Part.topLeft());
        else Painter.translate(-QPointF(Part.topLeft()) / Scale);
        Field.PaintOverlay(Painter);
    }
    PutRows(Image.constBits(), static_cast<std::size_t>(Image.bytesPerLine()), Part);
}

void Put(const CanvasBitmap& Picture, const QRegion& Region) {
    for (const QRect& Part : Region) {
        if (Field.OverlayArea.isEmpty() || !Part.intersects(Field.OverlayArea)) {
            PutPlain(Picture, Part);
            continue;
        }
        for (const QRect& Plain : QRegion(Part).subtracted(Field.OverlayArea)) PutPlain(Picture, Plain);
        PutOverlaid(Picture, Part.intersected(Field.OverlayArea));
    }
}

// Sends what was put; a broken connection is noted for the main thread.
void Flush() {
    if (xcb_flush(Field.Connection) <= 0 || xcb_connection_has_error(Field.Connection) != 0) Broken.store(true);
}

void PutPictureLocked(const QRegion& Region) {
    CanvasShowPicture(Field.Canvas, Region, Put);
    Flush();
}

void CloseLocked() {
    if (Field.Connection == nullptr) return;
    if (xcb_connection_has_error(Field.Connection) == 0) {
        xcb_free_gc(Field.Connection, Field.Gc);
        xcb_destroy_window(Field.Connection, Field.Window);
        xcb_flush(Field.Connection);
    }
    xcb_disconnect(Field.Connection);
    Field = FieldWindow();
}

// The window cannot go on: told once on standard error, then everything
// goes through Qt.
void GiveUp(const char* Why) {
    std::function<void()> Lost;
    {
        std::lock_guard<FieldMutex> Guard(FieldLock);
        if (Field.Connection == nullptr) return;
        Lost = std::move(Field.Lost);
        CloseLocked();
    }
    if (Notifier != nullptr) Notifier.release()->deleteLater();
    Broken.store(false);
    GaveUp = true;
    std::fprintf(stderr, "tyrvane: the playing field's window failed (%s); frames are shown through Qt from now on\n",
                 Why);
    if (Lost) Lost();
}

// Takes the events that wait; with Read, also those still in the socket.
void TakeEvents(bool Read) {
    char Why[64] = "";
    {
        std::lock_guard<FieldMutex> Guard(FieldLock);
        if (Field.Connection == nullptr) return;
        for (;;) {
            xcb_generic_event_t* Event =
                Read ? xcb_poll_for_event(Field.Connection) : xcb_poll_for_queued_event(Field.Connection);
            if (Event == nullptr) break;
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> Owned(Event, &std::free);
            switch (Event->response_type & 0x7f) {
            case 0:
                std::snprintf(Why, sizeof Why, "X error %d",
                              static_cast<int>(reinterpret_cast<xcb_generic_error_t*>(Event)->error_code));
                break;
            case XCB_EXPOSE: {
                const auto* Expose = reinterpret_cast<const xcb_expose_event_t*>(Event);
                Field.Exposed += QRect(Expose->x, Expose->y, Expose->width, Expose->height);
                if (Expose->count == 0) {
                    PutPictureLocked(Field.Exposed);
                    Field.Exposed = QRegion();
                }
                break;
            }
            case XCB_DESTROY_NOTIFY: std::snprintf(Why, sizeof Why, "the window was destroyed"); break;
            default: break;
            }
            if (Why[0] != '\0') break;
        }
        if (Why[0] == '\0' && (Broken.load() || xcb_connection_has_error(Field.Connection) != 0))
            std::snprintf(Why, sizeof Why, "the connection to the X server broke");
    }
    if (Why[0] != '\0') GiveUp(Why);
}

}  // namespace

bool FieldWindowOpen(std::uint32_t Parent, const QRect& Area, CanvasId Canvas, std::function<void()> Lost) {
    if (GaveUp || Parent == 0 || Area.isEmpty()) return false;
    FieldWindowClose();
    // Qt may have made Parent only just now, on its own connection: the
    // server must have done that before another connection names it.
    auto* X11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (X11 == nullptr || X11->connection() == nullptr) return Unavailable(nullptr);
    std::free(xcb_get_input_focus_reply(X11->connection(), xcb_get_input_focus(X11->connection()), nullptr));
    xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(Connection) != 0) return Unavailable(Connection);
    const xcb_screen_t* Screen = nullptr;
    if (auto* Geometry = xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, Parent), nullptr)) {
        Screen = PlainScreenOf(Connection, Geometry->root);
        std::free(Geometry);
    }
    if (Screen == nullptr) return Unavailable(Connection);
    // No background: an exposed part keeps what it showed until the
    // picture is put there, instead of flashing black first.
    const xcb_window_t Window = xcb_generate_id(Connection);
    const std::uint32_t Values[] = {XCB_BACK_PIXMAP_NONE, 0, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                                    Screen->default_colormap};
    const xcb_void_cookie_t Created = xcb_create_window_checked(
        Connection, 24, Window, Parent, static_cast<std::int16_t>(Area.x()), static_cast<std::int16_t>(Area.y()),
        static_cast<std::uint16_t>(Area.width()), static_cast<std::uint16_t>(Area.height()), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen->root_visual,
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, Values);
    if (xcb_generic_error_t* Error = xcb_request_check(Connection, Created)) {
        std::free(Error);
        return Unavailable(Connection);
    }
    const xcb_gcontext_t Gc = xcb_generate_id(Connection);
    const std::uint32_t NoExposures = 0;
    xcb_create_gc(Connection, Gc, Window, XCB_GC_GRAPHICS_EXPOSURES, &NoExposures);
    xcb_map_window(Connection, Window);
    // The request length counts 4-byte units, a put-image's head included.
    const std::size_t MostBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(Connection)) * 4u;
    {
        std::lock_guard<FieldMutex> Guard(FieldLock);
        Field.Connection = Connection;
        Field.Window = Window;
        Field.Gc = Gc;
        Field.Canvas = Canvas;
        Field.Area = Area;
        Field.MostBytesPerPut = std::min<std::size_t>(MostBytes > 1024 ? MostBytes - 1024 : 1, std::size_t{4} << 20);
        Field.Lost = std::move(Lost);
        Flush();
    }
    Broken.store(false);
    Notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(Connection), QSocketNotifier::Read);
    QObject::connect(Notifier.get(), &QSocketNotifier::activated, [] { TakeEvents(true); });
    return true;
}

void FieldWindowPlace(const QRect& Area) {
    std::lock_guard<FieldMutex> Guard(FieldLock);
    if (Field.Connection == nullptr || Area == Field.Area || Area.isEmpty()) return;
    Field.Area = Area;
    const std::uint32_t Values[] = {static_cast<std::uint32_t>(Area.x()), static_cast<std::uint32_t>(Area.y()),
                                    static_cast<std::uint32_t>(Area.width()), static_cast<std::uint32_t>(Area.height())};
    xcb_configure_window(Field.Connection, Field.Window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         Values);
    Flush();
}

void FieldWindowClose() {
    Notifier.reset();
    std::lock_guard<FieldMutex> Guard(FieldLock);
    CloseLocked();
}

bool FieldWindowOpened() {
    std::lock_guard<FieldMutex> Guard(FieldLock);
    return Field.Connection != nullptr;
}

bool FieldWindowPutFrame() {
    std::lock_guard<FieldMutex> Guard(FieldLock);
    if (Field.Connection == nullptr || Broken.load()) return false;
    if (CanvasShowFinishedFrame(Field.Canvas, Put)) Flush();
    return true;
}

void FieldWindowPutPicture(const QRegion& Region) {
    std::lock_guard<FieldMutex> Guard(FieldLock);
    if (Field.Connection != nullptr) PutPictureLocked(CanvasPictureRegion(Field.Canvas, Region));
}

void FieldWindowSetOverlay(const QRect& Area, std::function<void(QPainter&)> Paint) {
    std::lock_guard<FieldMutex> Guard(FieldLock);
    Field.OverlayScale = CanvasScaleOf(Field.Canvas);
    Field.OverlayArea = Paint ? CanvasPictureRegion(Field.Canvas, Area).boundingRect() : QRect();
    Field.PaintOverlay = std::move(Paint);
}

void FieldWindowPoll() {
    if (Notifier != nullptr) TakeEvents(false);
}

QImage FieldWindowContents() {
    std::lock_guard<FieldMutex> Guard(FieldLock);
    if (Field.Connection == nullptr) return {};
    const xcb_get_image_cookie_t Cookie =
        xcb_get_image(Field.Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, Field.Window, 0, 0,
                      static_cast<std::uint16_t>(Field.Area.width()), static_cast<std::uint16_t>(Field.Area.height()),
                      ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> Reply(
        xcb_get_image_reply(Field.Connection, Cookie, nullptr), &std::free);
    if (Reply == nullptr) return {};
    const QSize Size = Field.Area.size();
    const auto Bytes = static_cast<std::size_t>(Size.width()) * static_cast<std::size_t>(Size.height()) * 4u;
    if (static_cast<std::size_t>(xcb_get_image_data_length(Reply.get())) < Bytes) return {};
    QImage Image(Size, QImage::Format_RGB32);
    const std::uint8_t* Data = xcb_get_image_data(Reply.get());
    for (int Y = 0; Y < Size.height(); ++Y) {
        auto* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        const std::size_t RowBytes = static_cast<std::size_t>(Size.width()) * 4u;
        std::memcpy(Row, Data + static_cast<std::size_t>(Y) * RowBytes, RowBytes);
        for (int X = 0; X < Size.width(); ++X) Row[X] |= 0xff000000u;
    }
    return Image;
}
