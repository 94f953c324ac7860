// The main window, its message queue and timers, key translation, message
// boxes and the termination signals, on Qt Widgets.
//
// The client procedure sees numbered messages in the order they happen:
// creation, ticks, paint requests, keys, menu commands, close, and whatever
// other components post. Qt's own events are turned into those messages
// here; messages posted from other threads travel as Qt events to the client
// widget, so they arrive in order on the main thread.
//
// The client shows its canvas frame by frame. On X the field has a window
// of its own, into which the game thread puts each frame's changed parts as
// it finishes the frame (fieldwindow.h). Elsewhere, when the game thread
// finishes a frame the canvas's listener wakes the main thread, which
// repaints the changed parts at once, provided the frame is still the one
// the canvas holds (see canvas_internal.h).
#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QEventLoop>
#include <QFileInfo>
#include <QProxyStyle>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "canvas_internal.h"
#include "fieldwindow.h"
#include "platform.h"
#include "resources/resource_ids.h"
#include "resources/tyrvane.xpm"
#include "window_common.h"
#include "window_internal.h"

namespace {

constexpr WindowId FRAME_ID = 1;
constexpr WindowId CLIENT_ID = 2;

struct MenuEntry {
    enum { SUBMENU, ITEM, SEPARATOR, END } Kind;
    int Id;
    const char* Text;
    const char* Accelerator = "";
    bool Checkable = false;
};

constexpr MenuEntry MenuTable[] = {
#define MENU_SUBMENU(Id, Text) {MenuEntry::SUBMENU, Id, Text},
#define MENU_ITEM(Id, Text) {MenuEntry::ITEM, Id, Text},
#define MENU_KEY_ITEM(Id, Text, Key) {MenuEntry::ITEM, Id, Text, Key},
#define MENU_CHECK_ITEM(Id, Text, Key) {MenuEntry::ITEM, Id, Text, Key, true},
#define MENU_SEPARATOR() {MenuEntry::SEPARATOR, 0, nullptr},
#define MENU_END() {MenuEntry::END, 0, nullptr},
#include "resources/tyrvane_menu.inc"
#undef MENU_SUBMENU
#undef MENU_ITEM
#undef MENU_KEY_ITEM
#undef MENU_CHECK_ITEM
#undef MENU_SEPARATOR
#undef MENU_END
};

// Qt hands a posted event to the main thread under a lock of its own that
// ThreadSanitizer cannot see, as Qt is not built with it. A thread that posts
// an event announces it (PostedEventsReleased) and the main thread takes it
// before it delivers any event (PostedEventsAcquired, in the application's
// notify), which is what Qt's lock does; so an event we post is not taken
// for a race, and our own data is still checked.
#if defined(__SANITIZE_THREAD__)
#define TYRVANE_ANNOTATE_QT_EVENTS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TYRVANE_ANNOTATE_QT_EVENTS 1
#endif
#endif
#ifdef TYRVANE_ANNOTATE_QT_EVENTS
extern "C" void __tsan_acquire(void* Address);
extern "C" void __tsan_release(void* Address);
char PostedEventsToken;
void PostedEventsReleased() { __tsan_release(&PostedEventsToken); }
void PostedEventsAcquired() { __tsan_acquire(&PostedEventsToken); }
#else
void PostedEventsReleased() {}
void PostedEventsAcquired() {}
#endif

// Messages posted from any thread wait here, in order; a Qt event wakes the
// main thread to deliver them. The queue's own lock is what hands each
// message over between the threads.
const QEvent::Type MessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// One wake-up at a time for a finished frame: the present takes whatever
// frame is the latest by then.
const QEvent::Type FrameEventType = static_cast<QEvent::Type>(QEvent::registerEventType());
std::atomic<bool> FramePosted{false};

std::mutex PresentedHookLock;
std::function<void()> PresentedHook;

struct PostedMessage {
    std::uint32_t Mess;
    MessageParam Parm1;
    MessageParam Parm2;
};

std::mutex PostedLock;
std::deque<PostedMessage> Posted;

class ClientWidget;
class FrameWindow;
void DeliverPosted();
void OnFrameDone(void*);
void CallPresentedHook();

int ArgumentCount = 1;
char ProgramName[] = "tyrvane";
char* Arguments[] = {ProgramName, nullptr};
class GameApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* Receiver, QEvent* Event) override {
        PostedEventsAcquired();
        return QApplication::notify(Receiver, Event);
    }
};

QApplication* Application = nullptr;
FrameWindow* Frame = nullptr;
ClientWidget* Client = nullptr;
WindowProcedure Procedure = nullptr;
int TerminatePipe[2] = {-1, -1};
// Once the quit message is taken every event loop ends, a modal box's too;
// no loop or box may start again after that.
bool QuitRequested = false;

void Quit() {
    QuitRequested = true;
    QCoreApplication::exit(0);
}

std::string Banner;   // over the client area; empty for none

// The client as other threads see it; changed only under PostedLock.
QWidget* PostTarget = nullptr;

MessageResult Deliver(std::uint32_t Mess, MessageParam Parm1, MessageParam Parm2) {
    return Procedure != nullptr ? Procedure(CLIENT_ID, Mess, Parm1, Parm2) : 0;
}

// PC set-1 scan codes of the keys that produce no character.
std::uint16_t ScanCodeOf(int Key) {
    static const std::map<int, std::uint16_t> Codes = {
        {Qt::Key_Up, 0x48},       {Qt::Key_Down, 0x50},     {Qt::Key_Left, 0x4b},
        {Qt::Key_Right, 0x4d},    {Qt::Key_Home, 0x47},     {Qt::Key_End, 0x4f},
        {Qt::Key_PageUp, 0x49},   {Qt::Key_PageDown, 0x51}, {Qt::Key_Insert, 0x52},
        {Qt::Key_Delete, 0x53},   {Qt::Key_Clear, 0x4c},    {Qt::Key_F1, 0x3b},
        {Qt::Key_F2, 0x3c},       {Qt::Key_F3, 0x3d},       {Qt::Key_F4, 0x3e},
        {Qt::Key_F5, 0x3f},       {Qt::Key_F6, 0x40},       {Qt::Key_F7, 0x41},
        {Qt::Key_F8, 0x42},       {Qt::Key_F9, 0x43},       {Qt::Key_F10, 0x44},
        {Qt::Key_F11, 0x57},      {Qt::Key_F12, 0x58},      {Qt::Key_Shift, 0x2a},
        {Qt::Key_Control, 0x1d},  {Qt::Key_Alt, 0x38},      {Qt::Key_AltGr, 0x38},
        {Qt::Key_CapsLock, 0x3a}, {Qt::Key_NumLock, 0x45},  {Qt::Key_ScrollLock, 0x46},
        {Qt::Key_Meta, 0x5b},     {Qt::Key_Menu, 0x5d},     {Qt::Key_Print, 0x37},
    };
    const auto Found = Codes.find(Key);
    return Found != Codes.end() ? Found->second : 0;
}

// The 16-bit character code of a key event, or 0 for a key we cannot name.
std::uint16_t CharacterCodeOf(const QKeyEvent* Event) {
    if (const std::uint16_t Scan = ScanCodeOf(Event->key()); Scan != 0) return static_cast<std::uint16_t>(Scan << 8);
    const QString Text = Event->text();
    if (Text.size() == 1 && Text[0].unicode() > 0 && Text[0].unicode() < 256) return Text[0].unicode();
    return 0;
}

class ClientWidget : public QWidget {
public:
    explicit ClientWidget(QWidget* Parent) : QWidget(Parent) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(false);
        Canvas = CanvasCreate(800, 600);
        CanvasSetFrameListener(Canvas, OnFrameDone, nullptr);
    }
    ~ClientWidget() override { CanvasDestroy(Canvas); }

    CanvasId Canvas;
    // The window's timers: our identifier by Qt's, which is all a timer
    // event carries. Timer events reach the widget without the signal and
    // slot machinery a QTimer adds to every tick.
    std::map<int, std::uint32_t> Timers;

protected:
    bool event(QEvent* Event) override {
        if (Event->type() == MessageEventType) {
            DeliverPosted();
            return true;
        }
        if (Event->type() == FrameEventType) {
            FramePosted.store(false);
            PresentFrame();
            return true;
        }
        // Scaled screens: moved to a screen of another scale, the picture
        // takes that scale, as for a resize.
        if (Event->type() == QEvent::ScreenChangeInternal && CanvasScaleOf(Canvas) != devicePixelRatio()) {
            FitCanvas();
            PlaceFieldWindow(false);
            RequestPaint();
        }
        return QWidget::event(Event);
    }

    void paintEvent(QPaintEvent* Event) override {
        Painted = true;
        if (ShownLoop != nullptr) ShownLoop->quit();
        const bool Requested = PaintRequested;
        if (Requested) {
            PaintRequested = false;
            Deliver(WM_PAINT, 0, 0);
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
        if (Presenting && !Requested) {
            CanvasPresentFrame(Canvas, Painter, Event->region(), PresentingNumber);
        } else {
            CanvasPresentPicture(Canvas, Painter, Event->region());
            // What was left out of this paint still shows an older frame.
            if (CanvasHasUnshown(Canvas)) OnFrameDone(nullptr);
        }
        if (!Banner.empty() && Event->region().intersects(BannerRect()))
            DrawBanner(Painter, BannerFont(), BannerRect(), QString::fromStdString(Banner));
    }

    void timerEvent(QTimerEvent* Event) override {
        const auto Found = Timers.find(Event->timerId());
        if (Found == Timers.end()) return QWidget::timerEvent(Event);
        const std::uint32_t Id = Found->second;
        FieldWindowPoll();
        // What the game controllers hold now reaches the window procedure
        // before the tick does, and with it what else is queued, in order.
        GameControllersOnTick();
        DeliverPosted();
        if (QuitRequested || !Timers.contains(Event->timerId())) return;
        Deliver(WM_TIMER, Id, 0);
    }

    void resizeEvent(QResizeEvent*) override {
        FitCanvas();
        PlaceFieldWindow(false);
        RequestPaint();
    }

    void moveEvent(QMoveEvent*) override { PlaceFieldWindow(false); }

    void showEvent(QShowEvent*) override { RequestPaint(); }

    void keyPressEvent(QKeyEvent* Event) override {
        std::uint16_t Code = CharacterCodeOf(Event);
        MessageParam Flags = 0;
        // A repeat reports the code of the press it repeats, even if a
        // modifier has changed the text meanwhile.
        if (const auto Held = HeldKeys.find(Event->key()); Held != HeldKeys.end()) {
            Code = Held->second;
            Flags = KC_PREVDOWN;
        }
        if (Code == 0) return;
        HeldKeys[Event->key()] = Code;
        Deliver(WM_CHAR, Flags, Code);
    }

    void keyReleaseEvent(QKeyEvent* Event) override {
        // Qt reports auto-repeat as release and press pairs; a held key
        // only goes up once, when it is really released.
        if (Event->isAutoRepeat()) return;
        const auto Held = HeldKeys.find(Event->key());
        if (Held == HeldKeys.end()) return;
        const std::uint16_t Code = Held->second;
        HeldKeys.erase(Held);
        Deliver(WM_CHAR, KC_KEYUP, Code);
    }

    // Without the focus no release would ever come, so every held key goes up.
    void focusOutEvent(QFocusEvent*) override { ReleaseAll(); }

    // Tab is a key like any other here, not a move of the focus.
    bool focusNextPrevChild(bool) override { return false; }

public:
    // Scaled screens: the picture has the client's size at the screen's
    // resolution (canvas_core.h: CanvasSetScale).
    void FitCanvas() {
        CanvasSetScale(Canvas, devicePixelRatio());
        CanvasResize(Canvas, width(), height());
    }

    // Scaled screens: where the client lies in the X window, in the
    // screen's pixels; the size is the picture's.
    QRect FieldArea() const {
        const QPoint At = mapTo(window(), QPoint(0, 0));
        const qreal Ratio = devicePixelRatio();
        if (Ratio == 1) return QRect(At, size());
        const QRegion Whole = CanvasPictureRegion(Canvas, QRegion(rect()));
        return QRect(QPoint(qRound(At.x() * Ratio), qRound(At.y() * Ratio)), Whole.boundingRect().size());
    }

    void RequestPaint() {
        PaintRequested = true;
        update();
    }

    void ReleaseAll() {
        const auto Held = std::move(HeldKeys);
        HeldKeys.clear();
        for (const auto& [Key, Code] : Held) Deliver(WM_CHAR, KC_KEYUP, Code);
    }

    // The banner: large, centred, a quarter of the height from the top.
    QFont BannerFont() const {
        QFont Font = font();
        Font.setPixelSize(std::max(24, height() / 12));
        Font.setBold(true);
        return Font;
    }

    QRect BannerRect() const {
        const QFontMetrics Metrics(BannerFont());
        QRect Box = Metrics.boundingRect(QString::fromStdString(Banner)).adjusted(-12, -8, 12, 8);
        Box.moveCenter(QPoint(width() / 2, height() / 4));
        return Box;
    }

    static void DrawBanner(QPainter& Painter, const QFont& Font, const QRect& Box, const QString& Text) {
        Painter.setFont(Font);
        Painter.setPen(Qt::white);
        Painter.drawText(Box, Qt::AlignCenter, Text);
    }

    // The field window paints the banner into what it puts, from values of
    // its own, since the game thread may put a frame while it shows.
    void SetFieldOverlay() {
        if (Banner.empty()) {
            FieldWindowSetOverlay(QRect(), nullptr);
            return;
        }
        FieldWindowSetOverlay(BannerRect(), [Font = BannerFont(), Box = BannerRect(),
                                             Text = QString::fromStdString(Banner)](QPainter& Painter) {
            DrawBanner(Painter, Font, Box, Text);
        });
    }

    // The field has its own window on X (fieldwindow.h), over the client
    // wherever the client is; otherwise the
    // client shows it. On a change between the two, all of it is shown anew.
    // The window is opened on a paint only, so that at start-up its
    // connection is made after the main window has been mapped. True while
    // the field window shows the field.
    bool PlaceFieldWindow(bool MayOpen) {
        // Scaled screens: the window is wanted at any scale the picture has.
        const bool Wanted = isVisible() && CanvasScaleOf(Canvas) == devicePixelRatio() &&
                            QGuiApplication::platformName() == QLatin1String("xcb");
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
    void PresentFrame() {
        if (!isVisible() || window()->isMinimized()) return;
        const CanvasFrame Finished = CanvasFrameToShow(Canvas);
        if (Finished.Changed.isEmpty()) return;
        if (!CopyIntoBackingStore(Finished)) {
            Presenting = true;
            PresentingNumber = Finished.Number;
            // Scaled screens: the frame's parts are the picture's pixels.
            repaint(CanvasClientRegion(Canvas, Finished.Changed));
            Presenting = false;
        }
        CallPresentedHook();
    }

    // A frame is written straight into the window's backing store and sent
    // from there: the widget's own repaint would cost a paint event, a
    // painter and Qt's bookkeeping of what to paint, for the same copy.
    // Only where the store is a plain image of the same pixels (on a scaled
    // screen, of the picture's scale); with a banner over the field the
    // repaint does it. So does it until Qt has given the store the window's
    // size: before its first paint (a window manager may map the window
    // late) the store has no image yet, and painting into it would crash.
    bool CopyIntoBackingStore(const CanvasFrame& Finished) {
        QBackingStore* Store = backingStore();
        QWindow* Native = window()->windowHandle();
        if (Store == nullptr || Native == nullptr || !Banner.empty() || Store->size() != window()->size())
            return false;
        // Scaled screens: the store counts in client pixels, its image and
        // the frame's parts in the screen's.
        const QRegion Changed = Finished.Changed.intersected(FieldArea().translated(-FieldArea().topLeft()));
        if (Changed.isEmpty()) return true;
        const QRegion InWindow = CanvasClientRegion(Canvas, Changed).translated(mapTo(window(), QPoint(0, 0)));
        Store->beginPaint(InWindow);
        auto* Image = dynamic_cast<QImage*>(Store->paintDevice());
        const bool Plain = Image != nullptr && Image->devicePixelRatio() == CanvasScaleOf(Canvas) &&
                           (Image->format() == QImage::Format_RGB32 ||
                            Image->format() == QImage::Format_ARGB32_Premultiplied);
        const QPoint Offset = FieldArea().topLeft();
        const bool Shown = Plain && CanvasCopyFrame(Canvas, *Image, Offset, Changed, Finished.Number);
        Store->endPaint();
        if (Shown) Store->flush(InWindow, Native);
        return Plain;
    }

    bool Painted = false;
    QEventLoop* ShownLoop = nullptr;   // waiting for the first paint

private:
    bool PaintRequested = true;
    bool Presenting = false;
    std::uint64_t PresentingNumber = 0;
    std::map<int, std::uint16_t> HeldKeys;
};

class FrameWindow : public QMainWindow {
protected:
    void closeEvent(QCloseEvent* Event) override {
        // The client procedure decides; it posts WM_QUIT when it agrees.
        Event->ignore();
        Deliver(WM_CLOSE, 0, 0);
    }

    void changeEvent(QEvent* Event) override {
        if (Event->type() == QEvent::ActivationChange) Deliver(WM_ACTIVATE, isActiveWindow() ? 1 : 0, 0);
        if (Event->type() == QEvent::WindowStateChange) {
            if (Client != nullptr && !isMinimized()) Client->RequestPaint();
            const bool WasMinimized = (static_cast<QWindowStateChangeEvent*>(Event)->oldState() & Qt::WindowMinimized) != 0;
            if (WasMinimized != isMinimized()) Deliver(WM_MINMAXFRAME, isMinimized() ? 1 : 0, 0);
        }
        QMainWindow::changeEvent(Event);
    }

    void moveEvent(QMoveEvent* Event) override {
        Deliver(WM_MOVE, 0, 0);
        QMainWindow::moveEvent(Event);
    }
};

void CallPresentedHook() {
    std::function<void()> Hook;
    {
        std::lock_guard<std::mutex> Guard(PresentedHookLock);
        Hook = PresentedHook;
    }
    if (Hook) Hook();
}

// On the thread that finished the frame.
void OnFrameDone(void*) {
    if (FieldWindowPutFrame()) {
        CallPresentedHook();
        return;
    }
    if (FramePosted.exchange(true)) return;
    std::lock_guard<std::mutex> Guard(PostedLock);
    if (PostTarget == nullptr) {
        FramePosted.store(false);
        return;
    }
    auto* Wake = new QEvent(FrameEventType);
    PostedEventsReleased();
    QCoreApplication::postEvent(PostTarget, Wake);
}

// Delivers what is queued, one message at a time, so that a message
// procedure that runs a modal loop still sees the later ones in order.
void DeliverPosted() {
    for (;;) {
        PostedMessage M;
        {
            std::lock_guard<std::mutex> Guard(PostedLock);
            if (Posted.empty() || QuitRequested) return;
            M = Posted.front();
            Posted.pop_front();
        }
        if (M.Mess == WM_QUIT) Quit();
        else Deliver(M.Mess, M.Parm1, M.Parm2);
    }
}

// An item's accelerator: with Ctrl it is the action's shortcut; a plain key
// is shown after a tab, where a menu shows shortcuts, and left to the game.
void SetAccelerator(QAction* Action, const QString& Text, const char* Accelerator) {
    const QString Key = QString::fromUtf8(Accelerator);
    if (Key.isEmpty()) return;
    if (Key.contains(QStringLiteral("Ctrl+"))) Action->setShortcut(QKeySequence(Key));
    else Action->setText(Text + QLatin1Char('\t') + Key);
}

void BuildMenuBar(QMenuBar* Bar) {
    QMenu* Current = nullptr;
    for (const MenuEntry& E : MenuTable) {
        const QString Text = E.Text != nullptr ? QString::fromUtf8(E.Text).replace('~', '&') : QString();
        switch (E.Kind) {
        case MenuEntry::SUBMENU: {
            Current = Bar->addMenu(Text);
            Current->menuAction()->setData(E.Id);   // the help key and EnableMenuItem find items by id
            // An open menu stands for the command it may end in: the
            // procedure hears of its end after that command.
            const int Id = E.Id;
            QObject::connect(Current, &QMenu::aboutToShow, [Id] { Deliver(WM_INITMENU, static_cast<MessageParam>(Id), 0); });
            QObject::connect(Current, &QMenu::aboutToHide,
                             [Id] { PostWindowMessage(CLIENT_ID, WM_MENUEND, static_cast<MessageParam>(Id), 0); });
            break;
        }
        case MenuEntry::ITEM: {
            QAction* Action = Current->addAction(Text);
            const int Id = E.Id;
            Action->setData(Id);
            Action->setCheckable(E.Checkable);
            SetAccelerator(Action, Text, E.Accelerator);
            QObject::connect(Action, &QAction::triggered, [Id] { Deliver(WM_COMMAND, static_cast<MessageParam>(Id), 0); });
            break;
        }
        case MenuEntry::SEPARATOR: Current->addSeparator(); break;
        case MenuEntry::END: Current = nullptr; break;
        }
    }
}

extern "C" void OnTerminateSignal(int) {
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Written = write(TerminatePipe[1], &Byte, 1);
}

void InstallTerminationSignals() {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, TerminatePipe) != 0) return;
    auto* Notifier = new QSocketNotifier(TerminatePipe[0], QSocketNotifier::Read, Application);
    QObject::connect(Notifier, &QSocketNotifier::activated, [] {
        char Byte;
        [[maybe_unused]] const ssize_t Read = read(TerminatePipe[0], &Byte, 1);
        if (Client != nullptr) Deliver(WM_TERMINATE, 0, 0);
        else Quit();
    });
    struct sigaction Action {};
    Action.sa_handler = OnTerminateSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &Action, nullptr);
    sigaction(SIGTERM, &Action, nullptr);
}

// Where a box cannot be shown (or not now), its text goes here instead.
// A platform without a screen: a box there would wait for an answer that
// nobody can give.
bool NobodySeesBoxes() {
    const QString Name = QGuiApplication::platformName();
    return Name == QLatin1String("offscreen") || Name == QLatin1String("minimal");
}

// The program lost the focus to another one. Within the program the focus
// passes from window to window through a moment with none, so a loss counts
// only when it lasts.
void WatchApplicationFocus() {
    auto* Lasting = new QTimer(Frame);
    Lasting->setSingleShot(true);
    Lasting->setInterval(250);
    QObject::connect(Lasting, &QTimer::timeout, [] {
        if (QGuiApplication::applicationState() != Qt::ApplicationActive) Deliver(WM_FOCUSCHANGE, 0, 0);
    });
    QObject::connect(Application, &QGuiApplication::applicationStateChanged, Lasting,
                     [Lasting](Qt::ApplicationState State) {
                         if (State == Qt::ApplicationActive) {
                             if (!Lasting->isActive()) Deliver(WM_FOCUSCHANGE, 1, 0);
                             Lasting->stop();
                         } else if (!Lasting->isActive()) {
                             Lasting->start();
                         }
                     });
}

// A menu bar asks the style for the icon of its overflow button as it is
// made. The standard one is an image file, and reading it loads every image
// format plugin at start-up; this one is drawn.
class StartUpStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap Which, const QStyleOption* Option, const QWidget* Widget) const override {
        if (Which != SP_ToolBarHorizontalExtensionButton) return QProxyStyle::standardIcon(Which, Option, Widget);
        QPixmap Chevron(16, 16);
        Chevron.fill(Qt::transparent);
        QPainter Painter(&Chevron);
        Painter.setPen(QPen(Widget != nullptr ? Widget->palette().color(QPalette::ButtonText) : QColor(Qt::black), 1.5));
        for (const int X : {4, 8}) {
            const QPointF Arrow[] = {{X + 0.5, 4.5}, {X + 3.5, 8.0}, {X + 0.5, 11.5}};
            Painter.drawPolyline(Arrow, 3);
        }
        return QIcon(Chevron);
    }
};

// Where no session bus runs, the bus library starts one of its own for the
// X display (dbus-launch), which outlives the game, as soon as Qt's
// accessibility or SDL asks for the bus at start-up. Told that there is
// none, they go on at once without one. A session that has a bus names it,
// or has it in the runtime directory, and is left as it is.
void NoPrivateSessionBus() {
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) return;
    const QString Runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!Runtime.isEmpty() && QFileInfo::exists(Runtime + QStringLiteral("/bus"))) return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

// On X, Qt sends the window's picture through shared memory and then waits
// for the server to be done with it before the next paint may touch it: a
// round trip to the server and two more thread wake-ups every frame, for
// the few kilobytes a frame changes. Sent over the connection instead, as
// where no shared memory is available, the frame costs less on both sides.
// A user's own choice of the variable stands.
void NoSharedMemoryImages() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

bool OnMainThread() { return Application != nullptr && QThread::currentThread() == Application->thread(); }

int ShowBoxNow(WindowId Owner, const QString& Title, const QString& Text, MessageBoxIcon Icon) {
    if (QuitRequested) return MBID_CANCEL;
    static const QMessageBox::Icon Icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical, QMessageBox::NoIcon};
    QWidget* Parent = OwnerWidget(Owner);
    QMessageBox Box(Icons[Icon], Title, Text, QMessageBox::Ok | QMessageBox::Cancel, Parent);
    Box.setWindowModality(Qt::ApplicationModal);
    const int Answer = Box.exec() == QMessageBox::Ok ? MBID_OK : MBID_CANCEL;
    // The keyboard goes back to the window the box was over (a dialog
    // being typed in), also where no window manager hands it back.
    if (Parent != nullptr && Parent->isVisible()) Parent->activateWindow();
    return Answer;
}

}  // namespace

int PlatformInitialize() {
    if (Application != nullptr) return 1;
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // The menu bar stays in the window, as a game's does: asking the session
    // bus for a desktop-wide menu would cost a bus connection at start-up.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    NoPrivateSessionBus();
    NoSharedMemoryImages();
    Application = new GameApplication(ArgumentCount, Arguments);
    QApplication::setStyle(new StartUpStyle);
    // The name of the installed desktop entry, so that the desktop shell
    // shows the game with that entry's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tyrvane.Tyrvane"));
    // Qt has just taken the user's locale for the whole C library; numbers
    // must stay those of the C locale, or "%g" writes "0,8" into a scenario
    // file and reading it takes "0".
    std::setlocale(LC_NUMERIC, "C");
    Application->setQuitOnLastWindowClosed(false);
    InstallTerminationSignals();
    return 1;
}

int PlatformInitialized() { return Application != nullptr ? 1 : 0; }

int CreateMainWindow(const char* Title, WindowProcedure Proc, WindowId* FrameHandle, WindowId* ClientHandle) {
    if (Application == nullptr) return 0;
    Procedure = Proc;
    Frame = new FrameWindow();
    Frame->setWindowTitle(QString::fromLatin1(Title));
    // The installed icon in all its sizes; the built-in 32 x 32 one where
    // the game runs uninstalled. Every window of the game wears it: the
    // dialogs and the help window too. Looking it up in the icon themes
    // takes some milliseconds, so the window is mapped first and wears it
    // a moment later (window managers follow the change).
    if (QApplication::windowIcon().isNull())
        QTimer::singleShot(0, Application, [] {
            QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tyrvane.Tyrvane"), QIcon(QPixmap(TyrvaneIcon))));
        });
    BuildMenuBar(Frame->menuBar());
    Client = new ClientWidget(Frame);
    Frame->setCentralWidget(Client);
    {
        std::lock_guard<std::mutex> Guard(PostedLock);
        PostTarget = Client;
    }
    Frame->resize(800, 600 + Frame->menuBar()->sizeHint().height());
    Client->resize(800, 600);
    WatchApplicationFocus();
    *FrameHandle = FRAME_ID;
    *ClientHandle = CLIENT_ID;
    Deliver(WM_CREATE, 0, 0);
    return 1;
}

void ShowMainWindow(int Maximized) {
    if (Frame == nullptr) return;
    if (Maximized != 0) Frame->showMaximized();
    else Frame->show();
    Frame->raise();
    Client->setFocus();
}

int MainWindowMaximized() { return Frame != nullptr && Frame->isMaximized() ? 1 : 0; }

void DestroyMainWindow() {
    FieldWindowClose();
    Banner.clear();
    {
        std::lock_guard<std::mutex> Guard(PostedLock);
        PostTarget = nullptr;
        Posted.clear();
    }
    delete Frame;
    Frame = nullptr;
    Client = nullptr;
    Procedure = nullptr;
    // A wake-up still queued went with the client.
    FramePosted.store(false);
}

CanvasId CanvasForWindow(WindowId Window) {
    return Window == CLIENT_ID && Client != nullptr ? Client->Canvas : 0;
}

Rect QueryWindowRect(WindowId) {
    if (Client == nullptr) return Rect{0, 0, 0, 0};
    return Rect{0, 0, Client->width(), Client->height()};
}

int PostWindowMessage(WindowId Window, std::uint32_t Mess, MessageParam Parm1, MessageParam Parm2) {
    if (Window == 0) return 0;
    std::lock_guard<std::mutex> Guard(PostedLock);
    if (PostTarget == nullptr) return 0;
    Posted.push_back({Mess, Parm1, Parm2});
    auto* Wake = new QEvent(MessageEventType);
    PostedEventsReleased();
    QCoreApplication::postEvent(PostTarget, Wake);
    return 1;
}

void StopTimer(WindowId, std::uint32_t Id) {
    if (Client == nullptr) return;
    for (auto Timer = Client->Timers.begin(); Timer != Client->Timers.end(); ++Timer) {
        if (Timer->second == Id) {
            Client->killTimer(Timer->first);
            Client->Timers.erase(Timer);
            return;
        }
    }
}

// Starting a running timer starts it again with the new interval.
void StartTimer(WindowId Window, std::uint32_t Id, int Milliseconds) {
    if (Client == nullptr) return;
    StopTimer(Window, Id);
    if (const int QtId = Client->startTimer(std::max(Milliseconds, 0), Qt::PreciseTimer); QtId != 0)
        Client->Timers[QtId] = Id;
}

void RunMessageLoop() {
    if (Application != nullptr && !QuitRequested) Application->exec();
}

void WaitUntilWindowShown(int Milliseconds) {
    if (Client == nullptr || Client->Painted || QuitRequested) return;
    QEventLoop Loop;
    QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
    Client->ShownLoop = &Loop;
    Loop.exec();
    if (Client != nullptr) Client->ShownLoop = nullptr;
}

void ProcessPendingMessages() {
    if (Application == nullptr) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int ShowMessageBox(WindowId Owner, const char* Title, const char* Text, MessageBoxIcon Icon) {
    if (int Answer = 0; AnswerMessageBoxWithoutShowing(Title, Text, Icon, &Answer)) return Answer;
    if (Application == nullptr || NobodySeesBoxes()) {
        ReportOnStandardError(Title, Text);
        return MBID_ERROR;
    }
    const QString T = QString::fromLocal8Bit(Title), X = QString::fromLocal8Bit(Text);
    if (!OnMainThread()) {
        // The caller may hold a lock the main thread needs; it must not wait.
        ReportOnStandardError(Title, Text);
        QMetaObject::invokeMethod(Application, [Owner, T, X, Icon] { ShowBoxNow(Owner, T, X, Icon); },
                                  Qt::QueuedConnection);
        return MBID_ERROR;
    }
    return ShowBoxNow(Owner, T, X, Icon);
}

void SetFramePresentedHook(std::function<void()> Hook) {
    std::lock_guard<std::mutex> Guard(PresentedHookLock);
    PresentedHook = std::move(Hook);
}

QWidget* MainFrameWidget() { return Frame; }

bool QuitWasRequested() { return QuitRequested; }

bool OnApplicationThread() { return OnMainThread(); }

QWidget* OwnerWidget(WindowId Owner) {
    if (Owner == 0) return nullptr;
    if (QWidget* Dialog = DialogWidget(Owner)) return Dialog;
    return Frame;
}

static QAction* MenuAction(int Id) {
    if (Frame == nullptr || Id == 0) return nullptr;
    for (QAction* Action : Frame->menuBar()->findChildren<QAction*>())
        if (Action->data().toInt() == Id) return Action;
    return nullptr;
}

void EnableMenuItem(int Id, int Enable) {
    if (QAction* Action = MenuAction(Id)) Action->setEnabled(Enable != 0);
}

int IsMenuItemEnabled(int Id) {
    const QAction* Action = MenuAction(Id);
    return Action == nullptr ? -1 : Action->isEnabled() ? 1 : 0;
}

void SetMainWindowTitle(const char* Title, int Modified) {
    if (Frame == nullptr) return;
    Frame->setWindowTitle(QString::fromUtf8(Title) + QStringLiteral("[*]"));
    Frame->setWindowModified(Modified != 0);
}

void SetMainWindowFullScreen(int FullScreen) {
    if (Frame == nullptr || (FullScreen != 0) == Frame->isFullScreen()) return;
    // The menu bar keeps its place in the window but takes no room: Alt and
    // the mnemonics still open its menus, at the top of the screen.
    QMenuBar* Bar = Frame->menuBar();
    if (FullScreen != 0) {
        Bar->setFixedHeight(0);
    } else {
        Bar->setMinimumHeight(0);
        Bar->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    Frame->setWindowState(Frame->windowState() ^ Qt::WindowFullScreen);
}

int MainWindowFullScreen() { return Frame != nullptr && Frame->isFullScreen() ? 1 : 0; }

void SetClientBanner(const char* Text) {
    const std::string New = Text != nullptr ? Text : "";
    if (New == Banner) return;
    if (Client != nullptr && !Banner.empty()) Client->update(Client->BannerRect());
    Banner = New;
    if (Client != nullptr && !Banner.empty()) Client->update(Client->BannerRect());
}

const char* ClientBanner() { return Banner.c_str(); }

void ReleaseHeldKeys() {
    if (Client != nullptr) Client->ReleaseAll();
}

static QAction* ItemAction(int Id) {
    if (Frame == nullptr || Id == 0) return nullptr;
    for (QAction* Action : Frame->menuBar()->findChildren<QAction*>())
        if (Action->data().toInt() == Id && Action->menu() == nullptr) return Action;
    return nullptr;
}

void CheckMenuItem(int Id, int Checked) {
    if (QAction* Action = ItemAction(Id)) Action->setChecked(Checked != 0);
}

int IsMenuItemChecked(int Id) {
    const QAction* Action = ItemAction(Id);
    return Action == nullptr ? -1 : Action->isChecked() ? 1 : 0;
}
