// The window shows its canvas frame by frame: only pictures that the
// drawing thread finished reach the screen, however the two threads
// interleave.
#include <QApplication>
#include <QBackingStore>
#include <QMainWindow>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/canvas_internal.h"
#include "test_support.h"

namespace {

MessageResult Quiet(WindowId, std::uint32_t, MessageParam, MessageParam) { return 0; }

QWidget* ClientWidget() {
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* M = qobject_cast<QMainWindow*>(W)) return M->centralWidget();
    return nullptr;
}

std::uint64_t HashOf(const QImage& Image) {
    const QImage Plain = Image.convertToFormat(QImage::Format_RGB32);
    std::uint64_t Hash = 1469598103934665603ull;
    for (int Y = 0; Y < Plain.height(); ++Y) {
        const auto* Row = reinterpret_cast<const QRgb*>(Plain.constScanLine(Y));
        for (int X = 0; X < Plain.width(); ++X) Hash = (Hash ^ (Row[X] | 0xff000000u)) * 1099511628211ull;
    }
    return Hash;
}

// What the client area of the window's backing store holds now.
QImage Shown(QWidget* Client) {
    auto* Store = dynamic_cast<QImage*>(Client->backingStore()->paintDevice());
    if (Store == nullptr) return {};
    const QPoint Offset = Client->mapTo(Client->window(), QPoint(0, 0));
    return Store->copy(QRect(Offset, Client->size()));
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CreateMainWindow("Tyrvane", Quiet, &FrameId, &ClientId), 1);
        ShowMainWindow(0);
        Pump();
        Client = ClientWidget();
        ASSERT_NE(Client, nullptr);
        Canvas = CanvasForWindow(ClientId);
        ASSERT_FALSE(Shown(Client).isNull()) << "the backing store cannot be read";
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
};

// Frame K of a little world: thirty objects, each erased where frame K - 1
// drew it and drawn anew, one drawing call at a time.
void DrawFrame(CanvasId Canvas, int K) {
    for (int I = 0; I < 30; ++I) {
        for (int Step : {K - 1, K}) {
            if (Step < 0) continue;
            const Point At{20 + (I * 37 + Step * 5) % 740, 30 + (I * 53 + Step * 3) % 520};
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

}  // namespace
