// The cost of showing a frame: from CanvasFrameDone until the frame has been
// sent to the window system. On X (at any scale of the screen) that is
// the field window's put within CanvasFrameDone; elsewhere the main thread's
// copy into the window's backing store and its flush.
//
// - PresentBusyFrame: one Demo cycle (sun, both ships under the pilot,
//   shells, with the time and the score shown) on the main window's canvas,
//   then its present. The time is that of the present alone.
// - PresentStillFrame: a frame in which nothing moves: the time and score
//   texts are drawn again over themselves, as every cycle does.
// - PresentWholePicture: the whole 800 x 600 picture repainted, as every tick
//   once showed it.
//
// Counters per frame: bytes_per_frame (picture bytes copied towards the
// screen, 4 per pixel) and rects_per_frame.
//
// Qt's offscreen platform is used unless QT_QPA_PLATFORM says otherwise; with
// QT_QPA_PLATFORM=xcb and a DISPLAY (an Xvfb, say) the X transfer is in it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include <chrono>
#include <cstdlib>

#include "options.h"
#include "platform/canvas_internal.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "tyrvane.h"
#include "tests/test_qt_support.h"
#include "displays.h"
#include "gamethread.h"

namespace {

MessageResult Quiet(WindowId, std::uint32_t, MessageParam, MessageParam) { return 0; }

void PumpEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The main window showing a Demo game, with the time and score texts.
void PrepareOnce() {
    static bool Prepared = false;
    if (Prepared) return;
    Prepared = true;
    SetDefaults(Demo);
    DisplayTime = 1;
    KeepScore = 1;
    EnableSound = 0;
    FillSinCosTables();
    BuildAllRotatedImages();
    WindowId Frame = 0, Client = 0;
    CreateMainWindow("Tyrvane", Quiet, &Frame, &Client);
    MainClientWindow = Client;
    MainPresentationSpace = CanvasForWindow(Client);
    ShowMainWindow(0);
    for (int I = 0; I < 20; ++I) PumpEvents();
    const Rect Field = QueryWindowRect(Client);
    Screen.Store(Field);
    PlaceDisplays(Field);
    InitializeForGame();
    Cycle = 0;
}

void NextCycle() {
    if (RunOneCycle(0) != 0) {
        InitializeForGame();
        Cycle = 0;
    }
    Cycle = Cycle + 1;
}

void EndAndShowFrame() {
    CanvasFrameDone(MainPresentationSpace);
    PumpEvents();
}

double SecondsOf(void (*Step)()) {
    const auto Start = std::chrono::steady_clock::now();
    Step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

template <typename Body>
void Measure(benchmark::State& State, Body&& Frame) {
    PrepareOnce();
    // Into the running game, and the backlog shown.
    for (int I = 0; I < 40; ++I) {
        NextCycle();
        CanvasFrameDone(MainPresentationSpace);
        PumpEvents();
    }
    const CanvasPresentStatistics Before = CanvasGetPresentStatistics(MainPresentationSpace);
    for (auto _ : State) State.SetIterationTime(Frame());
    const CanvasPresentStatistics After = CanvasGetPresentStatistics(MainPresentationSpace);
    const double Frames = static_cast<double>(State.iterations());
    State.counters["bytes_per_frame"] = static_cast<double>(After.BytesShown - Before.BytesShown) / Frames;
    State.counters["rects_per_frame"] = static_cast<double>(After.Rectangles - Before.Rectangles) / Frames;
}

void PresentBusyFrame(benchmark::State& State) {
    Measure(State, [] {
        NextCycle();
        return SecondsOf(EndAndShowFrame);
    });
}
BENCHMARK(PresentBusyFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void PresentStillFrame(benchmark::State& State) {
    Measure(State, [] {
        // What a cycle draws when nothing moves: the erased time drawn
        // again, and the score.
        ShowNumber("Time = ", Cycle / 33, TimeDisplayX, TimeDisplayY, CLR_BLACK);
        ShowNumber("Time = ", Cycle / 33, TimeDisplayX, TimeDisplayY, CLR_WHITE);
        ShowNumber("You = ", PlayerWins, PlayerWinsDisplayX, PlayerWinsDisplayY, CLR_WHITE);
        ShowNumber("Enemy = ", EnemyWins, EnemyWinsDisplayX, EnemyWinsDisplayY, CLR_WHITE);
        ShowNumber("Ties = ", Ties, TiesDisplayX, TiesDisplayY, CLR_WHITE);
        return SecondsOf(EndAndShowFrame);
    });
}
BENCHMARK(PresentStillFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void PresentWholePicture(benchmark::State& State) {
    Measure(State, [] {
        NextCycle();
        CanvasFrameDone(MainPresentationSpace);
        return SecondsOf([] {
            MainClient()->repaint();
            PumpEvents();
        });
    });
}
BENCHMARK(PresentWholePicture)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PlatformInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyMainWindow();
    return 0;
}
