// The window shows its canvas frame by frame: only pictures that the
// drawing thread finished reach the screen, however the two threads
// interleave; only what changed is sent, and a text drawn again over itself
// is skipped, with every picture exactly what drawing each call gives.
//
// Offscreen the frames go through Qt's backing store. On X the field has a
// window of its own, which the thread that finished a frame puts it into;
// tests/xvfb/field-window-test runs these tests there, and the field
// window's own cases, which are skipped elsewhere. Both run on scaled
// screens too (QT_SCALE_FACTOR), where the picture, and what is shown of
// it, has the screen's resolution.
#include <QApplication>
#include <QGuiApplication>
#include <QBackingStore>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <xcb/xcb.h>

#include "platform/canvas.h"
#include "platform/canvas_internal.h"
#include "platform/desktop.h"
#include "platform/fieldwindow.h"
#include "platform/window.h"
#include "test_support.h"
#include "test_qt_support.h"

namespace {

// A small field keeps the pixel checks quick.
constexpr int FIELD_WIDTH = 360, FIELD_HEIGHT = 260;

MessageResult Quiet(WindowId, std::uint32_t, MessageParam, MessageParam) { return 0; }

std::uint64_t HashOf(const QImage& Image) {
    const QImage Plain = Image.convertToFormat(QImage::Format_RGB32);
    std::uint64_t Hash = 1469598103934665603ull;
    for (int Y = 0; Y < Plain.height(); ++Y) {
        const auto* Row = reinterpret_cast<const QRgb*>(Plain.constScanLine(Y));
        for (int X = 0; X < Plain.width(); ++X) Hash = (Hash ^ (Row[X] | 0xff000000u)) * 1099511628211ull;
    }
    return Hash;
}

// The client's pixels on the screen: its size times the device pixel ratio.
QSize DeviceSize(QWidget* Client) {
    const qreal Ratio = Client->devicePixelRatio();
    return QSize(qRound(Client->width() * Ratio), qRound(Client->height() * Ratio));
}

// What the client shows now: the field window's pixels, read back from the
// X server, or else the client area of the window's backing store, in the
// screen's pixels.
QImage Shown(QWidget* Client) {
    if (FieldWindowOpened()) return FieldWindowContents();
    // Before the window is exposed it has no backing store, or one that was
    // never sized and has no paint device yet: nothing is shown then. (On a
    // scaled screen QBackingStore::paintDevice() reads the missing device's
    // type, so the size must be asked first.)
    QBackingStore* Backing = Client->backingStore();
    if (Backing == nullptr || Backing->handle() == nullptr || Backing->size().isEmpty()) return {};
    auto* Store = dynamic_cast<QImage*>(Backing->paintDevice());
    if (Store == nullptr) return {};
    const QPoint Offset = Client->mapTo(Client->window(), QPoint(0, 0));
    const qreal Ratio = Client->devicePixelRatio();
    QImage Part = Store->copy(QRect(QPoint(qRound(Offset.x() * Ratio), qRound(Offset.y() * Ratio)), DeviceSize(Client)));
    Part.setDevicePixelRatio(1);
    return Part;
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CreateMainWindow("Tyrvane", Quiet, &FrameId, &ClientId), 1);
        ShowMainWindow(0);
        Pump();
        Client = MainClient();
        ASSERT_NE(Client, nullptr);
        auto* Main = qobject_cast<QMainWindow*>(Client->window());
        Main->resize(FIELD_WIDTH, FIELD_HEIGHT + Main->menuBar()->sizeHint().height());
        Pump();
        const Rect Field = QueryWindowRect(ClientId);
        ASSERT_EQ(Field.xRight, FIELD_WIDTH);
        ASSERT_EQ(Field.yTop, FIELD_HEIGHT);
        Canvas = CanvasForWindow(ClientId);
        Scale = Client->devicePixelRatio();
        // A run on a scaled screen must not test one pixel per pixel instead.
        if (const char* Factor = std::getenv("QT_SCALE_FACTOR"); Factor != nullptr && *Factor != '\0') {
            ASSERT_EQ(Scale, std::strtod(Factor, nullptr)) << "the screen is not scaled as asked";
            ASSERT_EQ(CanvasRead(Canvas).Width, qRound(FIELD_WIDTH * Scale));
        }
        // On X the field window opens at the first paint and can be read
        // once the server has mapped it.
        const bool OnX = QGuiApplication::platformName() == QLatin1String("xcb");
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (((OnX && !FieldWindowOpened()) || Shown(Client).isNull()) && std::chrono::steady_clock::now() < Deadline)
            ::Pump(10);
        ASSERT_FALSE(Shown(Client).isNull()) << "what the client shows cannot be read";
    }
    void TearDown() override {
        SetFramePresentedHook(nullptr);
        DestroyMainWindow();
    }
    static void Pump() {
        for (int I = 0; I < 5; ++I) ProcessPendingMessages();
    }

    WindowId FrameId = 0, ClientId = 0;
    QWidget* Client = nullptr;
    CanvasId Canvas = 0;
    double Scale = 1;   // pixels of the screen per client pixel
};

// Frame K of a little world: thirty objects, each erased where frame K - 1
// drew it and drawn anew, one drawing call at a time.
void DrawFrame(CanvasId Canvas, int K) {
    for (int I = 0; I < 30; ++I) {
        for (int Step : {K - 1, K}) {
            if (Step < 0) continue;
            const Point At{10 + (I * 37 + Step * 5) % (FIELD_WIDTH - 30),
                           10 + (I * 53 + Step * 3) % (FIELD_HEIGHT - 30)};
            CanvasSetColor(Canvas, Step == K ? (I % 2 != 0 ? CLR_GREEN : CLR_YELLOW) : CLR_BLACK);
            const Point Square[] = {{At.x + 12, At.y}, {At.x + 12, At.y + 12}, {At.x, At.y + 12}, At};
            CanvasMove(Canvas, At);
            CanvasPolyLine(Canvas, 4, Square);
            std::this_thread::yield();
            CanvasFullArc(Canvas, 4 + I % 5);
            std::this_thread::yield();
        }
    }
}

TEST_F(FrameTest, EveryPresentedFrameIsOneTheDrawingThreadFinished) {
    constexpr int FRAMES = 150;
    std::mutex Lock;
    std::unordered_map<std::uint64_t, int> Finished;   // picture hash -> frame
    Finished[HashOf(CanvasPicture(Canvas))] = -1;       // the black field shown at the start
    std::vector<int> Presented;
    int Foreign = 0;
    SetFramePresentedHook([&] {
        const std::uint64_t Hash = HashOf(Shown(Client));
        std::lock_guard<std::mutex> Guard(Lock);
        const auto Found = Finished.find(Hash);
        if (Found == Finished.end()) ++Foreign;
        else Presented.push_back(Found->second);
    });

    std::atomic<bool> Done{false};
    std::thread Drawing([&] {
        for (int K = 0; K < FRAMES; ++K) {
            DrawFrame(Canvas, K);
            {
                std::lock_guard<std::mutex> Guard(Lock);
                Finished[HashOf(CanvasPicture(Canvas))] = K;
            }
            CanvasFrameDone(Canvas);
            // Sometimes the next frame begins at once, as after an overrun,
            // sometimes only after the window has had time to show this one.
            if (K % 3 != 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Done = true;
    });
    while (!Done) ProcessPendingMessages();
    Drawing.join();
    for (int I = 0; I < 100 && (Presented.empty() || Presented.back() != FRAMES - 1); ++I) {
        ProcessPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    EXPECT_EQ(Foreign, 0) << "a presented picture was not a finished frame";
    ASSERT_FALSE(Presented.empty());
    EXPECT_EQ(Presented.back(), FRAMES - 1) << "the last frame was never shown";
    for (std::size_t I = 1; I < Presented.size(); ++I) EXPECT_LE(Presented[I - 1], Presented[I]);
    const CanvasPresentStatistics Statistics = CanvasGetPresentStatistics(Canvas);
    EXPECT_EQ(Statistics.FramesFinished, static_cast<std::uint64_t>(FRAMES));
    EXPECT_LE(Statistics.FramesShown, Presented.size());
}

TEST_F(FrameTest, AFrameThatChangedNothingSendsNothing) {
    CanvasSetColor(Canvas, CLR_WHITE);
    CanvasMove(Canvas, {100, 100});
    CanvasFullArc(Canvas, 10);
    CanvasFrameDone(Canvas);
    Pump();
    const CanvasPresentStatistics Before = CanvasGetPresentStatistics(Canvas);
    EXPECT_EQ(Before.FramesShown, 1u);
    for (int I = 0; I < 3; ++I) {
        CanvasSetColor(Canvas, CLR_RED);   // colour and pen change no pixel
        CanvasMove(Canvas, {200, 200});
        CanvasFrameDone(Canvas);
        Pump();
    }
    const CanvasPresentStatistics After = CanvasGetPresentStatistics(Canvas);
    EXPECT_EQ(After.FramesShown, Before.FramesShown);
    EXPECT_EQ(After.BytesShown, Before.BytesShown);
    EXPECT_EQ(After.FramesFinished, Before.FramesFinished + 3);
}

TEST_F(FrameTest, APaintRequestShowsThePictureAsItStands) {
    CanvasSetColor(Canvas, CLR_WHITE);
    CanvasMove(Canvas, {100, 100});
    CanvasFullArc(Canvas, 10);
    // Not finished: no frame is shown, but a paint request shows it.
    Pump();
    EXPECT_NE(HashOf(Shown(Client)), HashOf(CanvasPicture(Canvas)));
    Client->update();
    Pump();
    EXPECT_EQ(HashOf(Shown(Client)), HashOf(CanvasPicture(Canvas)));
}

// TYRVANE_FIELD_WINDOW=0 keeps the field in the client, shown through Qt:
// on X the field window closes at the next paint, and the frames after it
// still show exactly.
TEST_F(FrameTest, TheFieldWindowCanBeSwitchedOff) {
    struct SwitchedOff {
        SwitchedOff() { qputenv("TYRVANE_FIELD_WINDOW", "0"); }
        ~SwitchedOff() { qunsetenv("TYRVANE_FIELD_WINDOW"); }
    } Off;
    Client->update();
    for (int I = 0; I < 500 && FieldWindowOpened(); ++I) ::Pump(10);
    ASSERT_FALSE(FieldWindowOpened());
    DrawFrame(Canvas, 1);
    CanvasFrameDone(Canvas);
    const std::uint64_t Wanted = HashOf(CanvasPicture(Canvas));
    for (int I = 0; I < 500 && HashOf(Shown(Client)) != Wanted; ++I) ::Pump(10);
    EXPECT_EQ(HashOf(Shown(Client)), Wanted);
    EXPECT_FALSE(FieldWindowOpened());
}

// A random run of what the game draws: texts erased in black and drawn
// again (mostly unchanged, sometimes with a new number, in red, or left
// erased), squares and circles that fly across the texts, fills, and lines
// from far outside the picture.
class Scribbler {
public:
    explicit Scribbler(unsigned Seed) : Random(Seed) {}

    // One frame, drawn the same on every canvas given.
    void Frame(std::initializer_list<CanvasId> Canvases) {
        for (int Text = 0; Text < 3; ++Text) {
            const Point At = TextPlaces[Text];
            const std::string Old = Words(Text);
            if (Numbers[Text] >= 0) Each(Canvases, [&](CanvasId C) { Say(C, At, Old, CLR_BLACK); });
            const int Roll = Pick(20);
            if (Roll == 0) {
                Numbers[Text] = -1;   // left erased
                continue;
            }
            if (Roll < 4 || Numbers[Text] < 0) Numbers[Text] = Pick(12);
            const int Color = Roll == 4 ? CLR_RED : CLR_WHITE;
            const std::string New = Words(Text);
            Each(Canvases, [&](CanvasId C) { Say(C, At, New, Color); });
        }
        for (int I = 0; I < 6; ++I) {
            const Point At{Pick(330) - 15, Pick(250) - 15};
            const int Size = 3 + Pick(30);
            const int Color = Pick(5) == 0 ? CLR_BLACK : CLR_BLUE + Pick(6);
            const Point Square[] = {{At.x + Size, At.y}, {At.x + Size, At.y + Size}, {At.x, At.y + Size}, At};
            Each(Canvases, [&](CanvasId C) {
                CanvasSetColor(C, Color);
                CanvasMove(C, At);
                CanvasPolyLine(C, 4, Square);
                if (Size % 3 == 0) CanvasFullArc(C, Size);
            });
        }
        if (Pick(10) == 0) {
            const Rect Area{Pick(300), Pick(220), Pick(300) + 40, Pick(220) + 30};
            const int Color = Pick(2) == 0 ? CLR_BLACK : CLR_DARKGRAY;
            Each(Canvases, [&](CanvasId C) { CanvasFillRect(C, Area, Color); });
        }
        if (Pick(15) == 0) {
            const Point Far[] = {{INT_MAX, 50}, {INT_MIN, 60}, {150, INT_MIN}};
            Each(Canvases, [&](CanvasId C) {
                CanvasSetColor(C, CLR_PINK);
                CanvasMove(C, {INT_MIN, INT_MIN});
                CanvasPolyLine(C, 3, Far);
            });
        }
        if (Pick(40) == 0) Each(Canvases, [&](CanvasId C) { CanvasFillRect(C, {0, 0, FIELD_WIDTH, FIELD_HEIGHT}, CLR_BLACK); });
    }

private:
    template <typename F>
    static void Each(std::initializer_list<CanvasId> Canvases, F&& Step) {
        for (CanvasId C : Canvases) Step(C);
    }
    static void Say(CanvasId C, Point At, const std::string& Text, int Color) {
        CanvasSetColor(C, Color);
        CanvasCharString(C, At, Text.c_str());
    }
    int Pick(int N) { return std::uniform_int_distribution<int>(0, N - 1)(Random); }
    std::string Words(int Text) const {
        static const char* const Titles[] = {"Time = ", "You = ", "Ties = "};
        return Titles[Text] + std::to_string(Numbers[Text]);
    }

    std::mt19937 Random;
    int Numbers[3] = {-1, -1, -1};
    const Point TextPlaces[3] = {{10, 220}, {10, 10}, {150, 100}};
};

TEST_F(FrameTest, OnlyTheChangedPartsAreSentAndEveryPictureIsExact) {
    // The reference draws every call as it comes, texts included.
    const CanvasId Reference = CanvasCreate(FIELD_WIDTH, FIELD_HEIGHT);
    CanvasSetScale(Reference, Scale);
    CanvasSetTextSkipping(Reference, false);
    Scribbler Scribble(16);
    QImage Before = CanvasPicture(Reference);
    for (int K = 0; K < 200; ++K) {
        Scribble.Frame({Canvas, Reference});
        CanvasFrameDone(Canvas);
        CanvasFrameDone(Reference);
        const QImage After = CanvasPicture(Reference);
        ASSERT_TRUE(CanvasPicture(Canvas) == After) << "frame " << K;
        // The field window has put the frame already; that it shows the
        // picture exactly checks the same below.
        const bool Waits = !FieldWindowOpened();
        const QRegion Changed = CanvasFrameToShow(Canvas).Changed;
        for (int Y = 0; Waits && Y < After.height(); ++Y) {
            const auto* New = reinterpret_cast<const QRgb*>(After.constScanLine(Y));
            const auto* Old = reinterpret_cast<const QRgb*>(Before.constScanLine(Y));
            if (std::memcmp(New, Old, static_cast<std::size_t>(After.width()) * sizeof(QRgb)) == 0) continue;
            for (int X = 0; X < After.width(); ++X) {
                if (New[X] == Old[X]) continue;
                ASSERT_TRUE(Changed.contains(QPoint(X, Y))) << "frame " << K << " at " << X << ", " << Y;
            }
        }
        Pump();
        ASSERT_TRUE(Shown(Client).convertToFormat(QImage::Format_RGB32) == After) << "frame " << K;
        Before = After;
    }
    const CanvasPresentStatistics Statistics = CanvasGetPresentStatistics(Canvas);
    EXPECT_LT(static_cast<double>(Statistics.BytesShown),
              static_cast<double>(Statistics.FramesShown) * FIELD_WIDTH * FIELD_HEIGHT * Scale * Scale * 4 / 4);
    CanvasDestroy(Reference);
}

TEST_F(FrameTest, TextsDrawnAgainOverThemselvesAndAFieldClearedAgainSendNothing) {
    const struct {
        const char* Text;
        Point At;
    } Texts[] = {{"Time = 0", {10, FIELD_HEIGHT - 20}}, {"You = 2", {10, 10}}, {"Enemy = 1", {150, 10}},
                 {"Ties = 0", {FIELD_WIDTH - 80, 10}}};
    const auto Cycle = [&](int TimeColor) {
        CanvasSetColor(Canvas, CLR_BLACK);
        CanvasCharString(Canvas, Texts[0].At, Texts[0].Text);
        for (const auto& T : Texts) {
            CanvasSetColor(Canvas, &T == &Texts[0] ? TimeColor : CLR_WHITE);
            CanvasCharString(Canvas, T.At, T.Text);
        }
        CanvasFrameDone(Canvas);
        Pump();
    };
    Cycle(CLR_WHITE);
    const CanvasPresentStatistics First = CanvasGetPresentStatistics(Canvas);
    for (int I = 0; I < 10; ++I) Cycle(CLR_WHITE);
    CanvasFillRect(Canvas, {0, 40, FIELD_WIDTH, FIELD_HEIGHT - 40}, CLR_BLACK);   // already black there
    CanvasFrameDone(Canvas);
    Pump();
    const CanvasPresentStatistics Still = CanvasGetPresentStatistics(Canvas);
    EXPECT_EQ(Still.FramesShown, First.FramesShown);
    EXPECT_EQ(Still.BytesShown, First.BytesShown);
    // An overrun turns the time red: only its box is sent.
    Cycle(CLR_RED);
    const CanvasPresentStatistics Red = CanvasGetPresentStatistics(Canvas);
    EXPECT_EQ(Red.FramesShown, Still.FramesShown + 1);
    EXPECT_GT(Red.BytesShown, Still.BytesShown);
    EXPECT_LT(static_cast<double>(Red.BytesShown - Still.BytesShown), 120 * 30 * 4 * Scale * Scale);
    EXPECT_EQ(HashOf(Shown(Client)), HashOf(CanvasPicture(Canvas)));
}

// The field window's own cases. On X, at any scale, the field must have its
// window; elsewhere they are skipped.
class FieldWindowTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        if (HasFatalFailure()) return;
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the field has no window of its own here";
        ASSERT_TRUE(FieldWindowOpened()) << "on X the field has no window of its own";
    }
    // The box around the pixels where two pictures differ.
    static QRect Differing(const QImage& A, const QImage& B) {
        QRect Box;
        for (int Y = 0; Y < A.height(); ++Y)
            for (int X = 0; X < A.width(); ++X)
                if ((A.pixel(X, Y) | 0xff000000u) != (B.pixel(X, Y) | 0xff000000u)) Box |= QRect(X, Y, 1, 1);
        return Box;
    }
};

TEST_F(FieldWindowTest, WhatAnotherWindowCoveredIsShownAgain) {
    DrawFrame(Canvas, 0);
    CanvasFrameDone(Canvas);
    ASSERT_EQ(HashOf(Shown(Client)), HashOf(CanvasPicture(Canvas)));
    // The field window has no background: without the picture put again,
    // the part the other window covered would go on showing that window.
    QWidget Cover(nullptr, Qt::ToolTip | Qt::X11BypassWindowManagerHint);
    QPalette Red = Cover.palette();
    Red.setColor(QPalette::Window, Qt::red);
    Cover.setPalette(Red);
    Cover.setAutoFillBackground(true);
    Cover.setGeometry(QRect(Client->mapToGlobal(QPoint(20, 20)), QSize(150, 100)));
    Cover.show();
    ::Pump(150);
    Cover.hide();
    ::Pump(150);
    EXPECT_EQ(HashOf(Shown(Client)), HashOf(CanvasPicture(Canvas)));
}

TEST_F(FieldWindowTest, TheBannerLiesOverWhatIsPutAndGoesWithIt) {
    DrawFrame(Canvas, 0);
    CanvasFrameDone(Canvas);
    SetClientBanner("Paused");
    Pump();
    const QRect Banner = Differing(Shown(Client), CanvasPicture(Canvas));
    ASSERT_FALSE(Banner.isEmpty()) << "no banner";
    EXPECT_LE(std::abs(Banner.center().x() - FIELD_WIDTH * Scale / 2), 2 * Scale);
    EXPECT_LT(Banner.bottom(), FIELD_HEIGHT * Scale / 2);
    // A frame drawn under it keeps it, wherever the frame changed.
    CanvasFillRect(Canvas, {0, 0, FIELD_WIDTH, FIELD_HEIGHT}, CLR_DARKGRAY);
    CanvasFrameDone(Canvas);
    Pump();
    const QRect Kept = Differing(Shown(Client), CanvasPicture(Canvas));
    EXPECT_FALSE(Kept.isEmpty());
    EXPECT_TRUE(Banner.contains(Kept)) << "the banner's pixels spread";
    SetClientBanner(nullptr);
    Pump();
    EXPECT_EQ(HashOf(Shown(Client)), HashOf(CanvasPicture(Canvas)));
}

TEST_F(FieldWindowTest, ItFollowsTheClientArea) {
    auto* Main = qobject_cast<QMainWindow*>(Client->window());
    Main->resize(FIELD_WIDTH + 60, Main->height() + 40);
    for (int I = 0; I < 100 && Shown(Client).size() != DeviceSize(Client); ++I) Pump();
    ASSERT_EQ(Client->size(), QSize(FIELD_WIDTH + 60, FIELD_HEIGHT + 40));
    DrawFrame(Canvas, 3);
    CanvasFrameDone(Canvas);
    Pump();
    const QImage Now = Shown(Client);
    EXPECT_EQ(Now.size(), DeviceSize(Client));
    EXPECT_EQ(HashOf(Now), HashOf(CanvasPicture(Canvas)));
}

// Run on its own: once the field window has failed, the program does not
// try it again.
TEST_F(FieldWindowTest, AFailedWindowLeavesTheFieldToQt) {
    // Another client has the server close the field window's connection.
    xcb_connection_t* Other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(Other), 0);
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> Tree(
        xcb_query_tree_reply(Other, xcb_query_tree(Other, static_cast<xcb_window_t>(Client->window()->winId())), nullptr),
        &std::free);
    ASSERT_NE(Tree, nullptr);
    ASSERT_EQ(xcb_query_tree_children_length(Tree.get()), 1);
    xcb_kill_client(Other, xcb_query_tree_children(Tree.get())[0]);
    xcb_flush(Other);
    testing::internal::CaptureStderr();
    // The server's word that the connection is gone may take a while on a
    // busy machine.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FieldWindowOpened() && std::chrono::steady_clock::now() < Deadline) ::Pump(10);
    const std::string Told = testing::internal::GetCapturedStderr();
    xcb_disconnect(Other);
    ASSERT_FALSE(FieldWindowOpened());
    EXPECT_NE(Told.find("the playing field's window failed (the connection to the X server broke); "
                        "frames are shown through Qt from now on"),
              std::string::npos)
        << Told;
    DrawFrame(Canvas, 1);
    CanvasFrameDone(Canvas);
    ::Pump(50);
    EXPECT_EQ(HashOf(Shown(Client)), HashOf(CanvasPicture(Canvas)));
    ShowMainWindow(0);
    EXPECT_FALSE(FieldWindowOpened()) << "tried again";
}

// The field lock comes before the canvas lock: a thread that holds the
// canvas lock and reaches for the field lock would deadlock with one that
// puts a frame, so debug builds stop it at once.
TEST(LockOrder, TheFieldLockIsNeverTakenUnderTheCanvasLock) {
#ifdef NDEBUG
    GTEST_SKIP() << "the lock order is checked in debug builds";
#else
    const CanvasId Canvas = CanvasCreate(8, 8);
    EXPECT_DEATH(WithCanvas(Canvas, [](CanvasState&) { FieldWindowOpened(); }), "the field lock is taken before");
    // What the check goes by is the calling thread's, and ends with the lock.
    EXPECT_FALSE(CanvasLockHeldHere());
    bool Held = false, HeldElsewhere = true;
    EXPECT_TRUE(WithCanvas(Canvas, [&](CanvasState&) {
        Held = CanvasLockHeldHere();
        std::thread([&] { HeldElsewhere = CanvasLockHeldHere(); }).join();
    }));
    EXPECT_TRUE(Held);
    EXPECT_FALSE(HeldElsewhere);
    EXPECT_FALSE(CanvasLockHeldHere());
    CanvasDestroy(Canvas);
#endif
}

}  // namespace
