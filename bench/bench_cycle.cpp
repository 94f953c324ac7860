// The cost of one game cycle on a 1024 x 768 canvas with many live objects.
//
// - BM_Cycle/N: one whole cycle through RunOneCycle: texts, both pilots (auto
//   play on), move and draw, firing, collisions, finished explosions,
//   asteroid generation and the sound check.
// - BM_Collisions/N: CheckForCollisions alone on a field without contacts:
//   every object's pass finds nothing.
// - BM_MoveAndDraw/N: MoveAndDisplayObjects alone.
//
// Each runs at 100, 500, 1000, 2000 and 5000 objects; the report ends with
// how each time grows from 1000 to 5000 objects.
//
// The world starts from the Tyrvane scenario with wrapping edges, the sun,
// both ships and N - 3 small and medium asteroids and shells on a jittered grid
// whose spacing keeps them out of contact (and clear of the sun and the
// ships), drifting slowly. At 5000 the cells are 12 pixels wide, barely
// more than the collision distance, so the field is crowded. Objects meet,
// break up, explode and fall into the sun as the cycles run, so the world is
// rebuilt (outside the timing) every REBUILD_CYCLES cycles to keep the number
// of live objects near N; the counter "alive" gives the mean actually seen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "displays.h"
#include "gamethread.h"
#include "objects.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "tyrvane.h"
#include "utils.h"
#include "world.h"

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768;
constexpr int REBUILD_CYCLES = 8;
constexpr float DRIFT_PPC = 0.1f;

void PrepareOnce() {
    static bool Prepared = false;
    if (Prepared) return;
    Prepared = true;
    SetDefaultOptions();
    FillSinCosTables();
    BuildAllRotatedImages();
    MainPresentationSpace = CanvasCreate(WIDTH, HEIGHT);
    Screen.Store(Rect{0, 0, WIDTH, HEIGHT});
    PlaceDisplays(Rect{0, 0, WIDTH, HEIGHT});
}

// True when a grid cell centred at (X, Y) would lie too near the sun or a
// ship: those start out of everyone's reach.
bool NearSpecial(float X, float Y) {
    for (const ObjectStruct* Special : {Sun, PlayerShip, EnemyShip}) {
        if (Special == nullptr) continue;
        if (std::fabs(Special->Position.x - X) < 40.0f && std::fabs(Special->Position.y - Y) < 40.0f) return true;
    }
    return false;
}

void BuildWorld(int Count) {
    ReturnAllObjects();
    SeedRandom(RANDOM_DEFAULT_SEED);
    WrapScreen = 1;
    EnableAsteroids = 1;
    EnableAutoPlay = 1;
    DisplayTime = 1;
    KeepScore = 1;
    EndGameStarted = 0;
    ForceNewGame = 0;
    InitializeForGame();
    Cycle = 0;
    // Mostly kinds that do not break up: in a crowded field every piece of a
    // break-up lands on a neighbour, and a chain of them would multiply the
    // objects far beyond N.
    const ObjectStruct* Kinds[] = {&AsteroidSmallPrototype, &ShellPrototype, &AsteroidSmallPrototype,
                                   &AsteroidMediumPrototype, &ShellPrototype, &AsteroidSmallPrototype};
    const int Others = Count - SizeOfList(ObjectList);
    if (Others <= 0) return;
    // The widest square cells that hold them all, but at least 12 pixels, so
    // that with a jitter of one pixel no two start within CollisionDistance.
    int Cell = 200;
    while (Cell > 12 && (WIDTH / Cell) * (HEIGHT / Cell) < Others + 200) --Cell;
    const int Columns = WIDTH / Cell, Rows = HEIGHT / Cell;
    int Placed = 0;
    for (int I = 0; I < Columns * Rows && Placed < Others; ++I) {
        const float X = static_cast<float>((I % Columns) * Cell + Cell / 2);
        const float Y = static_cast<float>((I / Columns) * Cell + Cell / 2);
        if (NearSpecial(X, Y)) continue;
        ObjectStruct* Object = NewObject(Kinds[Placed % 6]);
        Object->Position = Vector{X + static_cast<float>(Random() % 3 - 1), Y + static_cast<float>(Random() % 3 - 1)};
        const int Heading = Random() % 360;
        Object->Velocity = Vector{DRIFT_PPC * Cos[Heading], DRIFT_PPC * Sin[Heading]};
        Object->Angle = Random() % 360;
        Object->RotateCCW = Placed % 3 == 0;
        Object->ShellLife = 100000;
        Object->Next = ObjectList;
        ObjectList = Object;
        ++Placed;
    }
}

template <typename Step>
void RunCycles(benchmark::State& State, Step&& Body) {
    PrepareOnce();
    const int Count = static_cast<int>(State.range(0));
    BuildWorld(Count);
    std::int64_t Alive = 0, Exploding = 0, Cycles = 0;
    for (auto _ : State) {
        if (Cycles % REBUILD_CYCLES == 0 && Cycles != 0) {
            State.PauseTiming();
            BuildWorld(Count);
            State.ResumeTiming();
        }
        Body();
        State.PauseTiming();
        for (const ObjectStruct* O = ObjectList; O != nullptr; O = O->Next) {
            ++Alive;
            Exploding += O->Kind == EXPLOSION ? 1 : 0;
        }
        ++Cycles;
        State.ResumeTiming();
    }
    const double Seen = static_cast<double>(std::max<std::int64_t>(Cycles, 1));
    State.counters["alive"] = static_cast<double>(Alive) / Seen;
    State.counters["exploding"] = static_cast<double>(Exploding) / Seen;
}

void BM_Cycle(benchmark::State& State) {
    RunCycles(State, [] {
        if (RunOneCycle(0) != 0) {
            InitializeForGame();
            Cycle = 0;
        }
        Cycle = Cycle + 1;
    });
}

void BM_MoveAndDraw(benchmark::State& State) {
    RunCycles(State, [] {
        MoveAndDisplayObjects();
        Cycle = Cycle + 1;
    });
}

void BM_Collisions(benchmark::State& State) {
    PrepareOnce();
    BuildWorld(static_cast<int>(State.range(0)));
    // Nothing moves and the lattice keeps every pair apart, so each call does
    // the same work: every pass without a contact.
    CheckForCollisions();
    for (auto _ : State) CheckForCollisions();
    State.counters["alive"] = SizeOfList(ObjectList);
}

void Counts(benchmark::internal::Benchmark* Bench) {
    for (const int Count : {100, 500, 1000, 2000, 5000}) Bench->Arg(Count);
    Bench->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Cycle)->Apply(Counts);
BENCHMARK(BM_MoveAndDraw)->Apply(Counts);
BENCHMARK(BM_Collisions)->Apply(Counts);

// The console report, and then for each benchmark measured at 1000 and 5000
// objects how its time grows: the ratio t(5000) / t(1000) (5 when linear, 25
// when quadratic) and the log-log slope between the two (1 when linear).
class SlopeReporter : public benchmark::ConsoleReporter {
public:
    SlopeReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& Runs) override {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            // With repetitions the median stands for the count.
            const bool Median = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
            if ((R.run_type != Run::RT_Iteration && !Median) || R.error_occurred) continue;
            const std::string Name = R.run_name.str();
            const std::size_t Slash = Name.find('/');
            if (Slash == std::string::npos) continue;
            const int Count = std::atoi(Name.c_str() + Slash + 1);
            if (Count == 1000 || Count == 5000)
                Times[Name.substr(0, Slash)][Count] = R.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [Name, ByCount] : Times) {
            const auto Small = ByCount.find(1000), Large = ByCount.find(5000);
            if (Small == ByCount.end() || Large == ByCount.end() || !(Small->second > 0.0)) continue;
            const double Ratio = Large->second / Small->second;
            std::printf("%-16s t(5000) / t(1000) = %.2f, slope %.2f (1000 to 5000, log-log)\n", Name.c_str(),
                        Ratio, std::log(Ratio) / std::log(5.0));
        }
    }
private:
    std::map<std::string, std::map<int, double>> Times;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    PlatformInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SlopeReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    return 0;
}
