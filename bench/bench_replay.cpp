// Playing a replay back headless at full speed: a busy Demo game (the pilot
// flies both ships, asteroids come every 0.3 s and break up) recorded once,
// then played back from its start on an 800 x 600 canvas, every cycle drawn
// and every check made. The counter "x_real_time" is how many times faster
// than the game's own 33 cycles a second the playback runs; it must stay
// above 100.
#include <benchmark/benchmark.h>

#include "displays.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/messagebox.h"
#include "replaycheck.h"
#include "tyrvane.h"

namespace {

const Replay& BusyDemo() {
    static const Replay Recorded = [] {
        SetMessageBoxHook([](const char*, const char*, MessageBoxIcon) { return MBID_OK; });
        SetDefaults(Demo);
        AsteroidGenerationDelayS = 0.3f;
        EndGameTimerAmountS = 60.0f;   // the field plays on after a ship is lost
        RecomputeInternalParameters();
        ResetGame();
        PrepareHeadlessField(Rect{0, 0, 800, 600});
        return RecordScriptedGame(SCRIPT_IDLE, SKILL_PILOT, 2024, 60 * CYCLES_PER_SECOND);
    }();
    return Recorded;
}

void BM_PlayBusyDemo(benchmark::State& State) {
    const Replay& Recorded = BusyDemo();
    std::int64_t Cycles = 0;
    for (auto _ : State) {
        PrepareHeadlessField(Recorded.Field);
        const HeadlessPlayback Played = PlayReplayHeadless(Recorded);
        if (Played.State != PLAYBACK_DONE) State.SkipWithError("the replay does not play as recorded");
        Cycles += Played.CyclesRun;
    }
    State.counters["cycles"] = benchmark::Counter(static_cast<double>(Cycles), benchmark::Counter::kIsRate);
    State.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(Cycles) / CYCLES_PER_SECOND, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayBusyDemo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
