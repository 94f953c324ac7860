// The client widget: the client procedure's messages from Qt's events, and
// the presenting of the canvas's frames (clientwidget.h).
#include "canvas.h"
#include "clientwidget.h"
#include "window.h"

#include <QBackingStore>
#include <QByteArray>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QTimerEvent>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <utility>

#include "fieldwindow.h"
#include "window_common.h"
#include "window_internal.h"

namespace {

// Posted messages wait in the queue (window_common.h); this Qt event wakes
// the main thread to deliver them.
const QEvent::Type MessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// One wake-up at a time for a finished frame: the present takes whatever
// frame is the latest by then.
const QEvent::Type FrameEventType = static_cast<QEvent::Type>(QEvent::registerEventType());
std::atomic<bool> FramePosted{false};

std::mutex PresentedHookLock;
std::function<void()> PresentedHook;

std::string BannerText;   // over the client area; empty for none

void CallPresentedHook() {
    std::function<void()> Hook;
    {
        std::lock_guard<std::mutex> Guard(PresentedHookLock);
        Hook = PresentedHook;
    }
    if (Hook) Hook();
}

void PostFrameEvent(void* Client) {
    auto* Wake = new QEvent(FrameEventType);
    PostedEventsReleased();
    QCoreApplication::postEvent(static_cast<QWidget*>(Client), Wake);
}

// On the thread that finished the frame.
void OnFrameDone(void*) {
    if (FieldWindowPutFrame()) {
        CallPresentedHook();
        return;
    }
    if (FramePosted.exchange(true)) return;
    if (!WithOpenMessageQueue(PostFrameEvent)) FramePosted.store(false);
}

// Delivers what is queued, one message at a time, so that a message
// procedure that runs a modal loop still sees the later ones in order.
void DeliverPosted() {
    PostedMessage M;
    while (!QuitWasRequested() && TakePostedMessage(&M)) {
        if (M.Mess == WM_QUIT) QuitApplication();
        else DeliverToClient(M.Mess, M.Parm1, M.Parm2);
    }
}

// TYRVANE_FIELD_WINDOW=0 (or "off", "no", "false") keeps the field in the
// client, shown through Qt, also on X: the first thing to try when the
// field shows wrongly there. Read at each look, so it holds from the next
// paint on.
bool FieldWindowSwitchedOff() {
    const QByteArray Value = qgetenv("TYRVANE_FIELD_WINDOW").trimmed().toLower();
    return Value == "0" || Value == "off" || Value == "no" || Value == "false";
}

// The pixels that cover Region scaled by Factor (a held field's scale, or
// its inverse): each box grows outwards to whole pixels.
QRegion ScaledRegion(const QRegion& Region, double Factor) {
    QRegion Scaled;
    for (const QRect& Box : Region) {
        const QPoint From(static_cast<int>(std::floor(Box.left() * Factor)),
                          static_cast<int>(std::floor(Box.top() * Factor)));
        const QPoint To(static_cast<int>(std::ceil((Box.right() + 1) * Factor)) - 1,
                        static_cast<int>(std::ceil((Box.bottom() + 1) * Factor)) - 1);
        Scaled += QRect(From, To);
    }
    return Scaled;
}

}  // namespace

ClientWidget::ClientWidget(QWidget* Parent) : QWidget(Parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    Canvas = CanvasCreate(800, 600);
    CanvasSetFrameListener(Canvas, OnFrameDone, nullptr);
}

ClientWidget::~ClientWidget() {
    CanvasDestroy(Canvas);
    // A wake-up still queued goes with the client.
    FramePosted.store(false);
}

void ClientWidget::WakeForMessages(void* Context) {
    auto* Wake = new QEvent(MessageEventType);
    PostedEventsReleased();
    QCoreApplication::postEvent(static_cast<QWidget*>(Context), Wake);
}

void ClientWidget::SetBanner(ClientWidget* Shown, const std::string& Text) {
    if (Text == BannerText) return;
    if (Shown != nullptr && !BannerText.empty()) Shown->update(Shown->BannerRect());
    BannerText = Text;
    if (Shown != nullptr && !BannerText.empty()) Shown->update(Shown->BannerRect());
}

const std::string& ClientWidget::Banner() { return BannerText; }

bool ClientWidget::event(QEvent* Event) {
    if (Event->type() == MessageEventType) {
        DeliverPosted();
        return true;
    }
    if (Event->type() == FrameEventType) {
        FramePosted.store(false);
        PresentFrame();
        return true;
    }
    // Moved to a screen of another scale, the picture takes that scale, as
    // for a resize.
    if (Event->type() == QEvent::ScreenChangeInternal && CanvasScaleOf(Canvas) != devicePixelRatio()) {
        FitCanvas();
        PlaceFieldWindow(false);
        RequestPaint();
    }
    return QWidget::event(Event);
}

void ClientWidget::paintEvent(QPaintEvent* Event) {
    Painted = true;
    if (ShownLoop != nullptr) ShownLoop->quit();
    const bool Requested = PaintRequested;
    if (Requested) {
        PaintRequested = false;
        DeliverToClient(WM_PAINT, 0, 0);
    }
    const bool WasOpen = FieldWindowOpened();
    if (PlaceFieldWindow(true)) {
        // Qt's picture of the client lies under the field window, unseen.
        // A window just opened is put whole when the server exposes it.
        SetFieldOverlay();
        if (WasOpen) FieldWindowPutPicture(Event->region());
        return;
    }
    QPainter Painter(this);
    // A held field is painted scaled, in its own coordinates; the client
    // beyond it is black.
    QRegion Region = Event->region();
    const double Scale = FieldScale();
    const bool Scaled = FieldScaled();
    if (Scaled && Scale > 0) {
        const QRegion Field = ScaledRegion(QRegion(QRect(QPoint(0, 0), HeldField)), Scale);
        for (const QRect& Box : Region.subtracted(Field)) Painter.fillRect(Box, Qt::black);
        Painter.save();
        Painter.setRenderHint(QPainter::SmoothPixmapTransform);
        Painter.scale(Scale, Scale);
        Region = ScaledRegion(Region.intersected(Field), 1.0 / Scale).intersected(QRect(QPoint(0, 0), HeldField));
    }
    if (Presenting && !Requested) {
        CanvasPresentFrame(Canvas, Painter, Region, PresentingNumber);
    } else {
        CanvasPresentPicture(Canvas, Painter, Region);
        // What was left out of this paint still shows an older frame.
        if (CanvasHasUnshown(Canvas)) OnFrameDone(nullptr);
    }
    if (Scaled && Scale > 0) Painter.restore();
    if (!BannerText.empty() && Event->region().intersects(BannerRect()))
        DrawBanner(Painter, BannerFont(), BannerRect(), QString::fromStdString(BannerText));
}

void ClientWidget::timerEvent(QTimerEvent* Event) {
    const auto Found = Timers.find(Event->timerId());
    if (Found == Timers.end()) return QWidget::timerEvent(Event);
    const std::uint32_t Id = Found->second;
    FieldWindowPoll();
    // What the game controllers hold now reaches the window procedure
    // before the tick does, and with it what else is queued, in order.
    GameControllersOnTick();
    DeliverPosted();
    if (QuitWasRequested() || !Timers.contains(Event->timerId())) return;
    DeliverToClient(WM_TIMER, Id, 0);
}

void ClientWidget::resizeEvent(QResizeEvent*) {
    FitCanvas();
    PlaceFieldWindow(false);
    RequestPaint();
}

void ClientWidget::moveEvent(QMoveEvent*) { PlaceFieldWindow(false); }

void ClientWidget::showEvent(QShowEvent*) { RequestPaint(); }

void ClientWidget::keyPressEvent(QKeyEvent* Event) {
    std::uint16_t Code = 0;
    MessageParam Flags = 0;
    if (Keys.Press(Event, &Code, &Flags)) DeliverToClient(WM_CHAR, Flags, Code);
}

void ClientWidget::keyReleaseEvent(QKeyEvent* Event) {
    if (std::uint16_t Code = 0; Keys.Release(Event, &Code)) DeliverToClient(WM_CHAR, KC_KEYUP, Code);
}

void ClientWidget::focusOutEvent(QFocusEvent*) { ReleaseAll(); }

bool ClientWidget::focusNextPrevChild(bool) { return false; }

void ClientWidget::RequestPaint() {
    PaintRequested = true;
    update();
}

void ClientWidget::HoldField(QSize Field) {
    if (Field == HeldField) return;
    HeldField = Field;
    FitCanvas();
    PlaceFieldWindow(false);
    RequestPaint();
}

QSize ClientWidget::FieldSize() const { return HeldField.isEmpty() ? size() : HeldField; }

bool ClientWidget::FieldScaled() const { return !HeldField.isEmpty() && size() != HeldField; }

// The largest scale at which the whole held field fits the client.
double ClientWidget::FieldScale() const {
    if (HeldField.isEmpty()) return 1.0;
    return std::min(static_cast<double>(width()) / HeldField.width(),
                    static_cast<double>(height()) / HeldField.height());
}

void ClientWidget::ReleaseAll() {
    for (const std::uint16_t Code : Keys.ReleaseAll()) DeliverToClient(WM_CHAR, KC_KEYUP, Code);
}

// The banner: large, centred, a quarter of the height from the top.
QFont ClientWidget::BannerFont() const {
    QFont Font = font();
    Font.setPixelSize(std::max(24, height() / 12));
    Font.setBold(true);
    return Font;
}

QRect ClientWidget::BannerRect() const {
    const QFontMetrics Metrics(BannerFont());
    QRect Box = Metrics.boundingRect(QString::fromStdString(BannerText)).adjusted(-12, -8, 12, 8);
    Box.moveCenter(QPoint(width() / 2, height() / 4));
    return Box;
}

void ClientWidget::DrawBanner(QPainter& Painter, const QFont& Font, const QRect& Box, const QString& Text) {
    Painter.setFont(Font);
    Painter.setPen(Qt::white);
    Painter.drawText(Box, Qt::AlignCenter, Text);
}

// The field window paints the banner into what it puts, from values of
// its own, since the game thread may put a frame while it shows.
void ClientWidget::SetFieldOverlay() {
    if (BannerText.empty()) {
        FieldWindowSetOverlay(QRect(), nullptr);
        return;
    }
    FieldWindowSetOverlay(BannerRect(), [Font = BannerFont(), Box = BannerRect(),
                                         Text = QString::fromStdString(BannerText)](QPainter& Painter) {
        DrawBanner(Painter, Font, Box, Text);
    });
}

// The picture has the client's size at the screen's resolution
// (canvas_core.h: CanvasSetScale), or a held field's size.
void ClientWidget::FitCanvas() {
    CanvasSetScale(Canvas, devicePixelRatio());
    CanvasResize(Canvas, FieldSize().width(), FieldSize().height());
}

// Where the client lies in the X window, in the screen's pixels; the size
// is the picture's.
QRect ClientWidget::FieldArea() const {
    const QPoint At = mapTo(window(), QPoint(0, 0));
    const qreal Ratio = devicePixelRatio();
    if (Ratio == 1) return QRect(At, size());
    const QRegion Whole = CanvasPictureRegion(Canvas, QRegion(rect()));
    return QRect(QPoint(qRound(At.x() * Ratio), qRound(At.y() * Ratio)), Whole.boundingRect().size());
}

// The field has its own window on X at any scale the picture has
// (fieldwindow.h), over the client wherever the client is, unless it is
// switched off; otherwise the client shows it. On a change between the two, all of it is shown anew.
// The window is opened on a paint only, so that at start-up its
// connection is made after the main window has been mapped. True while
// the field window shows the field.
bool ClientWidget::PlaceFieldWindow(bool MayOpen) {
    const bool Wanted = isVisible() && !FieldScaled() && CanvasScaleOf(Canvas) == devicePixelRatio() &&
                        QGuiApplication::platformName() == QLatin1String("xcb") && !FieldWindowSwitchedOff();
    const QRect Area = FieldArea();
    if (FieldWindowOpened()) {
        if (Wanted) {
            FieldWindowPlace(Area);
            return true;
        }
        FieldWindowClose();
        RequestPaint();
        return false;
    }
    if (!MayOpen || !Wanted) return false;
    const auto Parent = static_cast<std::uint32_t>(window()->winId());
    return FieldWindowOpen(Parent, Area, Canvas, [this] { RequestPaint(); });
}

// Repaints what changed in the latest finished frame, now, so that the
// check that it is still the picture and the copy happen together.
void ClientWidget::PresentFrame() {
    if (!isVisible() || window()->isMinimized()) return;
    const CanvasFrame Finished = CanvasFrameToShow(Canvas);
    if (Finished.Changed.isEmpty()) return;
    if (!CopyIntoBackingStore(Finished)) {
        Presenting = true;
        PresentingNumber = Finished.Number;
        // The frame's parts are the picture's pixels; a held field's
        // client pixels are scaled.
        const QRegion Changed = CanvasClientRegion(Canvas, Finished.Changed);
        repaint(FieldScaled() ? ScaledRegion(Changed, FieldScale()) : Changed);
        Presenting = false;
    }
    CallPresentedHook();
}

// A frame is written straight into the window's backing store and sent
// from there: the widget's own repaint would cost a paint event, a
// painter and Qt's bookkeeping of what to paint, for the same copy.
// Only where the store is a plain image of the same pixels (on a scaled
// screen, of the picture's scale); with a banner over the field, or a held field scaled, the
// repaint does it. So does it until Qt has given the store the window's size: before its
// first paint (a window manager may map the window late) the store has
// no image yet, and painting into it would crash.
bool ClientWidget::CopyIntoBackingStore(const CanvasFrame& Finished) {
    QBackingStore* Store = backingStore();
    QWindow* Native = window()->windowHandle();
    if (Store == nullptr || Native == nullptr || !BannerText.empty() || FieldScaled() ||
        Store->size() != window()->size())
        return false;
    // The store counts in client pixels, its image and the frame's parts in
    // the screen's.
    const QRect Area = FieldArea();
    const QRegion Changed = Finished.Changed.intersected(Area.translated(-Area.topLeft()));
    if (Changed.isEmpty()) return true;
    const QRegion InWindow = CanvasClientRegion(Canvas, Changed).translated(mapTo(window(), QPoint(0, 0)));
    Store->beginPaint(InWindow);
    auto* Image = dynamic_cast<QImage*>(Store->paintDevice());
    const bool Plain = Image != nullptr && Image->devicePixelRatio() == CanvasScaleOf(Canvas) &&
                       (Image->format() == QImage::Format_RGB32 ||
                        Image->format() == QImage::Format_ARGB32_Premultiplied);
    const QPoint Offset = Area.topLeft();
    const bool Shown = Plain && CanvasCopyFrame(Canvas, *Image, Offset, Changed, Finished.Number);
    Store->endPaint();
    if (Shown) Store->flush(InWindow, Native);
    return Plain;
}

void SetFramePresentedHook(std::function<void()> Hook) {
    std::lock_guard<std::mutex> Guard(PresentedHookLock);
    PresentedHook = std::move(Hook);
}
