// The main window on Qt Widgets: the frame with its menu bar around the
// client widget (clientwidget.h), the client procedure, the window's
// timers, and what the desktop adds to the window (title, full screen, the
// banner).
//
// The client procedure sees numbered messages in the order they happen:
// creation, ticks, paint requests, keys, menu commands, close, and whatever
// other components post. Qt's own events are turned into those messages
// here and in the client widget; messages posted from other threads wait in
// the queue (window_common.h) and a Qt event to the client widget wakes the
// main thread for them, so they arrive in order on the main thread.
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <string>

#include "clientwidget.h"
#include "fieldwindow.h"
#include "canvas.h"
#include "desktop.h"
#include "window.h"
#include "resources/tyrvane.xpm"
#include "window_common.h"
#include "window_internal.h"

namespace {

ClientWidget* Client = nullptr;
WindowProcedure Procedure = nullptr;

class FrameWindow : public QMainWindow {
protected:
    // A modal window of ours (a box, a dialog, the file dialog) blocks the
    // frame for as long as it is open, however it was opened.
    bool event(QEvent* Event) override {
        if (Event->type() == QEvent::WindowBlocked) SetOwnWindowInFront(OWN_MODAL_WINDOW, true);
        else if (Event->type() == QEvent::WindowUnblocked) SetOwnWindowInFront(OWN_MODAL_WINDOW, false);
        return QMainWindow::event(Event);
    }

    void closeEvent(QCloseEvent* Event) override {
        // The client procedure decides; it posts WM_QUIT when it agrees.
        Event->ignore();
        DeliverToClient(WM_CLOSE, 0, 0);
    }

    void changeEvent(QEvent* Event) override {
        if (Event->type() == QEvent::ActivationChange) {
            DeliverToClient(WM_ACTIVATE, isActiveWindow() ? 1 : 0, 0);
            if (isActiveWindow()) {
                // The player is back with the game: the help window beside it
                // stands in front no more.
                SetOwnWindowInFront(OWN_HELP_WINDOW, false);
                ReturnKeyboardToClient();
            }
        }
        if (Event->type() == QEvent::WindowStateChange) {
            if (Client != nullptr && !isMinimized()) Client->RequestPaint();
            const bool WasMinimized = (static_cast<QWindowStateChangeEvent*>(Event)->oldState() & Qt::WindowMinimized) != 0;
            if (WasMinimized != isMinimized()) DeliverToClient(WM_MINMAXFRAME, isMinimized() ? 1 : 0, 0);
        }
        QMainWindow::changeEvent(Event);
    }

    void moveEvent(QMoveEvent* Event) override {
        DeliverToClient(WM_MOVE, 0, 0);
        QMainWindow::moveEvent(Event);
    }
};

FrameWindow* Frame = nullptr;
unsigned OwnWindowsInFront = 0;   // OwnWindow bits

// The program lost the focus to another one. Within the program the focus
// passes from window to window through a moment with none, so a loss counts
// only when it lasts.
void WatchApplicationFocus() {
    auto* Lasting = new QTimer(Frame);
    Lasting->setSingleShot(true);
    Lasting->setInterval(250);
    QObject::connect(Lasting, &QTimer::timeout, [] {
        if (QGuiApplication::applicationState() != Qt::ApplicationActive) DeliverToClient(WM_FOCUSCHANGE, 0, 0);
    });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, Lasting,
                     [Lasting](Qt::ApplicationState State) {
                         if (State == Qt::ApplicationActive) {
                             if (!Lasting->isActive()) DeliverToClient(WM_FOCUSCHANGE, 1, 0);
                             Lasting->stop();
                         } else if (!Lasting->isActive()) {
                             Lasting->start();
                         }
                     });
}

}  // namespace

// The size the client has at the start, when the screen has room for it.
constexpr int START_CLIENT_WIDTH = 800;
constexpr int START_CLIENT_HEIGHT = 600;

QMargins WindowDecoration(const QWidget* Window) {
    if (!Window->isVisible()) return QMargins(8, 40, 8, 8);
    const QRect Outer = Window->frameGeometry(), Inner = Window->geometry();
    return QMargins(Inner.left() - Outer.left(), Inner.top() - Outer.top(), Outer.right() - Inner.right(),
                    Outer.bottom() - Inner.bottom());
}

QRect AvailableScreenArea(const QWidget* Window) {
    const QScreen* Screen = Window->screen() != nullptr ? Window->screen() : QGuiApplication::primaryScreen();
    return Screen != nullptr ? Screen->availableGeometry() : QRect();
}

QRect UsableScreenArea(const QWidget* Window) {
    const QRect Area = AvailableScreenArea(Window);
    return Area.isValid() ? Area.marginsRemoved(WindowDecoration(Window)) : Area;
}

// The keyboard belongs to the game. Qt hands it back to the widget that had
// it last, and that may be the menu bar: a menu closed with Esc leaves the
// bar holding the keyboard (to move between menus), and a dialog opened
// from there returns it to the bar, where the arrows, Space and P go
// nowhere. So whenever the frame is the active window again, or a menu has
// closed, the client takes it, once no menu is open any more. Deferred, so
// that it comes after what Qt does itself on that event.
void ReturnKeyboardToClient() {
    if (Client == nullptr) return;
    QTimer::singleShot(0, Client, [] {
        if (Client == nullptr || Frame == nullptr || !Frame->isActiveWindow()) return;
        if (QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr) return;
        if (QApplication::focusWidget() != Client) Client->setFocus(Qt::ActiveWindowFocusReason);
    });
}

void SetOwnWindowInFront(OwnWindow Which, bool InFront) {
    const unsigned Before = OwnWindowsInFront;
    OwnWindowsInFront = InFront ? Before | Which : Before & ~static_cast<unsigned>(Which);
    if ((Before != 0) != (OwnWindowsInFront != 0)) DeliverToClient(WM_OWNWINDOW, OwnWindowsInFront != 0 ? 1 : 0, 0);
}

MessageResult DeliverToClient(std::uint32_t Mess, MessageParam Parm1, MessageParam Parm2) {
    return Procedure != nullptr ? Procedure(CLIENT_WINDOW_ID, Mess, Parm1, Parm2) : 0;
}

bool MainWindowExists() { return Client != nullptr; }

QMenuBar* MainMenuBar() { return Frame != nullptr ? Frame->menuBar() : nullptr; }

QWidget* OwnerWidget(WindowId Owner) {
    if (Owner == 0) return nullptr;
    if (QWidget* Dialog = DialogWidget(Owner)) return Dialog;
    return Frame;
}

int CreateMainWindow(const char* Title, WindowProcedure Proc, WindowId* FrameHandle, WindowId* ClientHandle) {
    if (PlatformInitialized() == 0) return 0;
    Procedure = Proc;
    Frame = new FrameWindow();
    Frame->setWindowTitle(QString::fromLatin1(Title));
    // The installed icon in all its sizes; the built-in 32 x 32 one where
    // the game runs uninstalled. Every window of the game wears it: the
    // dialogs and the help window too. Looking it up in the icon themes
    // takes some milliseconds, so the window is mapped first and wears it
    // a moment later (window managers follow the change).
    if (QApplication::windowIcon().isNull())
        QTimer::singleShot(0, qApp, [] {
            QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tyrvane.Tyrvane"), QIcon(QPixmap(TyrvaneIcon))));
        });
    BuildMenuBar(Frame->menuBar());
    Client = new ClientWidget(Frame);
    Frame->setCentralWidget(Client);
    OpenMessageQueue(ClientWidget::WakeForMessages, Client);
    Frame->resize(START_CLIENT_WIDTH, START_CLIENT_HEIGHT + Frame->menuBar()->sizeHint().height());
    Client->resize(START_CLIENT_WIDTH, START_CLIENT_HEIGHT);
    WatchApplicationFocus();
    *FrameHandle = FRAME_WINDOW_ID;
    *ClientHandle = CLIENT_WINDOW_ID;
    DeliverToClient(WM_CREATE, 0, 0);
    return 1;
}

void ShowMainWindow(int Maximized) {
    if (Frame == nullptr) return;
    // Wholly on the screen, title bar and score line too, in the middle of
    // its available area: smaller than at the start where it has no room
    // (a small or scaled screen), never below the minimum that fits.
    if (const QRect Area = UsableScreenArea(Frame); Area.isValid()) {
        const QSize Size = QSize(START_CLIENT_WIDTH, START_CLIENT_HEIGHT + Frame->menuBar()->sizeHint().height())
                               .boundedTo(Area.size())
                               .expandedTo(Frame->minimumSizeHint());
        Frame->resize(Size);
        const QRect Screen = AvailableScreenArea(Frame);
        QRect Outer(QPoint(0, 0), Size.grownBy(WindowDecoration(Frame)));
        Outer.moveCenter(Screen.center());
        Frame->move(std::max(Outer.left(), Screen.left()), std::max(Outer.top(), Screen.top()));
    }
    if (Maximized != 0) Frame->showMaximized();
    else Frame->show();
    Frame->raise();
    Client->setFocus();
}

void SetMainWindowMinimumSize(int Width, int Height) {
    if (Client == nullptr || Frame == nullptr) return;
    // A screen smaller than that still holds the whole window.
    const QRect Area = UsableScreenArea(Frame);
    const int Bar = Frame->menuBar()->sizeHint().height();
    if (Area.isValid()) {
        Width = std::min(Width, Area.width());
        Height = std::min(Height, Area.height() - Bar);
    }
    Client->setMinimumSize(std::max(Width, 0), std::max(Height, 0));
}

int MainWindowMaximized() { return Frame != nullptr && Frame->isMaximized() ? 1 : 0; }

void DestroyMainWindow() {
    FieldWindowClose();
    ClientWidget::SetBanner(nullptr, "");
    CloseMessageQueue();
    delete Frame;
    Frame = nullptr;
    Client = nullptr;
    Procedure = nullptr;
    OwnWindowsInFront = 0;
}

CanvasId CanvasForWindow(WindowId Window) {
    return Window == CLIENT_WINDOW_ID && Client != nullptr ? Client->Canvas : 0;
}

Rect QueryWindowRect(WindowId) {
    if (Client == nullptr) return Rect{0, 0, 0, 0};
    const QSize Field = Client->FieldSize();
    return Rect{0, 0, Field.width(), Field.height()};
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

void WaitUntilWindowShown(int Milliseconds) {
    if (Client == nullptr || Client->Painted || QuitWasRequested()) return;
    QEventLoop Loop;
    QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
    Client->ShownLoop = &Loop;
    Loop.exec();
    if (Client != nullptr) Client->ShownLoop = nullptr;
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

void SetMainWindowFieldSize(int Width, int Height) {
    if (Client == nullptr || Frame == nullptr) return;
    if (Width <= 0 || Height <= 0) {
        Client->HoldField(QSize());
        return;
    }
    const QSize Field(Width, Height);
    Client->HoldField(Field);
    if (Frame->isMaximized() || Frame->isFullScreen()) return;
    // The room of the usable area below the menu bar, as ShowMainWindow
    // counts it; the field as large as it fits there, in its proportions.
    const int Bar = Frame->menuBar()->sizeHint().height();
    const QRect Area = UsableScreenArea(Frame);
    const QSize Room = Area.isValid() ? QSize(Area.width(), std::max(Area.height() - Bar, 1)) : Field;
    const bool Fits = Field.width() <= Room.width() && Field.height() <= Room.height();
    const QSize Shown = Fits ? Field : Field.scaled(Room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    Frame->resize(Shown.width(), Shown.height() + Bar);
    Client->resize(Shown);
}

double MainWindowFieldScale() { return Client != nullptr ? Client->FieldScale() : 1.0; }

int MainWindowFullScreen() { return Frame != nullptr && Frame->isFullScreen() ? 1 : 0; }

void SetClientBanner(const char* Text) { ClientWidget::SetBanner(Client, Text != nullptr ? Text : ""); }

const char* ClientBanner() { return ClientWidget::Banner().c_str(); }

void ReleaseHeldKeys() {
    if (Client != nullptr) Client->ReleaseAll();
}
