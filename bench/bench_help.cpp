// How fast help comes up: the goal is well under 100 ms from asking to a
// page on the screen, the first time in a run included.
//
// - BM_FirstOpen: the first help window of the process, built and shown on a
//   dialog's panel (the longest pages) and painted, as the first F1 of a run.
//   One iteration: a process has only one first time.
// - BM_Open: the same once the process has shown help before (the window
//   was closed and freed in between).
// - BM_ShowPanel: another panel in the open window, as a link or the index
//   shows it.
// - BM_ReadLibrary: reading and checking the whole library, as the game does
//   once at start-up.
//
// The library is the built tyrvane.hlp beside this program. The window's
// size is kept in a preferences directory of its own, removed at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "helplibrary.h"
#include "platform/helpwindow.h"
#include "platform/preferences.h"
#include "platform/window.h"

namespace {

HelpLibrary Library;
std::string LibraryPath;

// Shows the panel and lets the window paint it.
void ShowAndPaint(int Panel) {
    ShowHelpPanel(Panel);
    ProcessPendingMessages();
}

void BM_FirstOpen(benchmark::State& State) {
    for (auto _ : State) {
        const auto Start = std::chrono::steady_clock::now();
        ShowAndPaint(3432);
        const auto End = std::chrono::steady_clock::now();
        State.SetIterationTime(std::chrono::duration<double>(End - Start).count());
    }
    DestroyHelpWindow();
}

void BM_Open(benchmark::State& State) {
    for (auto _ : State) {
        ShowAndPaint(3432);
        State.PauseTiming();
        DestroyHelpWindow();
        ProcessPendingMessages();
        State.ResumeTiming();
    }
}

void BM_ShowPanel(benchmark::State& State) {
    ShowAndPaint(3462);
    int Next = 3432;
    for (auto _ : State) {
        ShowAndPaint(Next);
        Next = Next == 3432 ? 3462 : 3432;
    }
    DestroyHelpWindow();
}

void BM_ReadLibrary(benchmark::State& State) {
    HelpLibrary Read;
    std::string Error;
    for (auto _ : State) {
        if (ReadHelpLibrary(LibraryPath.c_str(), &Read, &Error) != HELP_READ_OK) State.SkipWithError(Error.c_str());
        benchmark::DoNotOptimize(Read.Panels.data());
    }
    State.SetBytesProcessed(State.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(LibraryPath)));
}

BENCHMARK(BM_FirstOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPanel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLibrary)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PlatformInitialize();
    char Self[4096];
    const ssize_t Length = readlink("/proc/self/exe", Self, sizeof Self - 1);
    if (Length <= 0) return 1;
    LibraryPath = std::filesystem::path(std::string(Self, static_cast<std::size_t>(Length))).parent_path() / "tyrvane.hlp";
    std::string Error;
    if (ReadHelpLibrary(LibraryPath.c_str(), &Library, &Error) != HELP_READ_OK) {
        std::fprintf(stderr, "bench_help: %s: %s\n", LibraryPath.c_str(), Error.empty() ? "missing" : Error.c_str());
        return 1;
    }
    char Preferences[] = "/tmp/tyrvane-bench-help-XXXXXX";
    if (mkdtemp(Preferences) == nullptr) return 1;
    SetPreferencesDirectory(Preferences);
    SetHelpLibrary(&Library, "Help for Tyrvane");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    SetHelpLibrary(nullptr, nullptr);
    SetPreferencesDirectory(nullptr);
    std::filesystem::remove_all(Preferences);
    return 0;
}
