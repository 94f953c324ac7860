// The application object: Qt set up for the game at start-up, the message
// loop, and the end of it when the quit message is taken.
#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QThread>

#include <xcb/xcb.h>

#include <clocale>
#include <cstdio>

#include "window.h"
#include "window_internal.h"

namespace {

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
void PostedEventsAcquired() { __tsan_acquire(&PostedEventsToken); }
#else
void PostedEventsAcquired() {}
#endif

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

protected:
    void customEvent(QEvent* Event) override {
        if (!ShowPostedMessageBox(Event)) QApplication::customEvent(Event);
    }
};

QApplication* Application = nullptr;
// Once the quit message is taken every event loop ends, a modal box's too;
// no loop or box may start again after that.
bool QuitRequested = false;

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

// Qt ends the process in an abort when no platform plugin can start, with
// advice to reinstall the program. Where the platform would be X or
// Wayland (none named, or one of those) and neither can be reached, the
// game says what it needs instead. Only the X server named is tried, one
// connection, closed at once.
bool DisplayReachable() {
    const QByteArray Platform = qgetenv("QT_QPA_PLATFORM");
    if (!Platform.isEmpty() && !Platform.startsWith("xcb") && !Platform.startsWith("wayland")) return true;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return true;
    const QByteArray Display = qgetenv("DISPLAY");
    if (Display.isEmpty()) {
        std::fprintf(stderr, "tyrvane: the game needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set "
                             "(without a screen, run it under Xvfb: xvfb-run tyrvane)\n");
        return false;
    }
    xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
    const bool Reached = xcb_connection_has_error(Connection) == 0;
    xcb_disconnect(Connection);
    if (!Reached)
        std::fprintf(stderr, "tyrvane: the game needs a display: the X display '%s' named by DISPLAY cannot be "
                             "opened, and WAYLAND_DISPLAY is not set\n",
                     Display.constData());
    return Reached;
}

}  // namespace

#ifdef TYRVANE_ANNOTATE_QT_EVENTS
void PostedEventsReleased() { __tsan_release(&PostedEventsToken); }
#else
void PostedEventsReleased() {}
#endif

int PlatformInitialize() {
    if (Application != nullptr) return 1;
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // The menu bar stays in the window, as a game's does: asking the session
    // bus for a desktop-wide menu would cost a bus connection at start-up.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    PrepareStartUpEnvironment();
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
    InstallTerminationSignals(Application);
    return 1;
}

int PlatformCanStart() { return DisplayReachable() ? 1 : 0; }

int PlatformTakesKeys() { return 1; }

int PlatformInitialized() { return Application != nullptr ? 1 : 0; }

void RunMessageLoop() {
    if (Application != nullptr && !QuitRequested) Application->exec();
}

void ProcessPendingMessages() {
    if (Application == nullptr) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QuitApplication() {
    QuitRequested = true;
    QCoreApplication::exit(0);
}

bool QuitWasRequested() { return QuitRequested; }

bool OnApplicationThread() { return Application != nullptr && QThread::currentThread() == Application->thread(); }
