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
// - BM_LargestPanel: the largest panel the reader takes, in each of the
//   shapes that cost the layout most, shown and laid out to its end; the
//   goal holds for any library the reader takes.
// - BM_MostPanels: the first window on a library of as many panels as its
//   limit holds.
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

// The largest panel the reader takes, in shapes that cost Qt's layout the
// most: as many lines, as long lines and as long words as the limits allow.
enum Shape { PROSE, ONE_PARAGRAPH, LONG_WORDS, TABLE, WIDE_TABLE, SHORT_ROWS, SHORT_ITEMS, NESTED_QUOTES, NESTED_LISTS };
const char* const ShapeNames[] = {"prose",       "one paragraph", "long words",    "table",
                                  "wide table",  "short rows",  "short items",   "nested quotes", "nested lists"};

std::string LargestPanel(int Kind) {
    std::string Text = std::string(HELP_LIBRARY_HEADER) + "\n%panel 1\n%title The largest panel\n";
    const std::size_t Start = Text.size();
    const std::string Word(HELP_WORD_MAX_BYTES, 'w');
    std::string Row;
    for (int N = 0; N < HELP_PANEL_MAX_LINES; ++N) {
        Row.clear();
        switch (Kind) {
        case PROSE:   // paragraphs of six lines of short words
            if (N % 7 != 6)
                while (Row.size() + 8 < 100) Row += "gravity ";
            break;
        case ONE_PARAGRAPH:
            while (Row.size() + 8 < HELP_LINE_MAX_BYTES) Row += "gravity ";
            break;
        case LONG_WORDS:
            while (Row.size() + Word.size() + 1 < HELP_LINE_MAX_BYTES) Row += Word + " ";
            break;
        case TABLE:
            Row = N == 1 ? "|---|---|---|---|" : "| Gravity | " + std::to_string(N) + " | pixels per second | [See](panel:1) |";
            break;
        case WIDE_TABLE:   // as many cells as the panel holds
            for (int Cell = 0; Cell < 20; ++Cell) Row += N == 1 ? "|-" : "|a";
            Row += "|";
            break;
        case SHORT_ROWS: Row = N == 1 ? "|-|-|" : "|a|b|"; break;
        case SHORT_ITEMS: Row = "- a"; break;
        case NESTED_QUOTES:
            for (std::size_t Depth = 0; Row.size() + 4 < HELP_LINE_MAX_BYTES; ++Depth) Row += "> ";
            Row += "a";
            break;
        case NESTED_LISTS: Row = std::string(static_cast<std::size_t>(N % 40) * 2, ' ') + "- item"; break;
        }
        if (Text.size() - Start + Row.size() + 1 > HELP_PANEL_MAX_BYTES) break;
        Text += Row + "\n";
    }
    return Text;
}

// Shows the panel in a new window and lays all of it out, as scrolling to
// its end does; the label gives the panel's size and its height.
void BM_LargestPanel(benchmark::State& State) {
    const int Kind = static_cast<int>(State.range(0));
    HelpLibrary One;
    std::string Error;
    if (!ParseHelpLibrary(LargestPanel(Kind), &One, &Error)) {
        State.SkipWithError(Error.c_str());
        return;
    }
    SetHelpLibrary(&One, "Help");
    int Height = 0;
    for (auto _ : State) {
        ShowAndPaint(1);
        Height = QueryHelpWindow().PageHeight;
        State.PauseTiming();
        DestroyHelpWindow();
        ProcessPendingMessages();
        State.ResumeTiming();
    }
    State.SetLabel(std::string(ShapeNames[Kind]) + ", " + std::to_string(One.Panels[0].Body.size()) + " bytes, " +
                   std::to_string(Height) + " px");
    SetHelpLibrary(&Library, "Help for Tyrvane");
}

// The first window on the largest library of the most panels it may hold:
// the index has an entry for each.
void BM_MostPanels(benchmark::State& State) {
    std::string Text = std::string(HELP_LIBRARY_HEADER) + "\n";
    for (int N = 1; N <= HELP_PANEL_MAX; ++N) {
        const std::string Panel = "%panel " + std::to_string(N) + "\n%title P" + std::to_string(N) + "\n%level " +
                                  std::to_string(2 - N % 2) + "\n";
        if (Text.size() + Panel.size() > HELP_LIBRARY_MAX_BYTES) break;
        Text += Panel;
    }
    HelpLibrary Many;
    std::string Error;
    if (!ParseHelpLibrary(Text, &Many, &Error)) {
        State.SkipWithError(Error.c_str());
        return;
    }
    SetHelpLibrary(&Many, "Help");
    for (auto _ : State) {
        ShowAndPaint(1);
        State.PauseTiming();
        DestroyHelpWindow();
        ProcessPendingMessages();
        State.ResumeTiming();
    }
    State.SetLabel(std::to_string(Many.Panels.size()) + " panels");
    SetHelpLibrary(&Library, "Help for Tyrvane");
}

BENCHMARK(BM_FirstOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPanel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLibrary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargestPanel)->DenseRange(PROSE, NESTED_LISTS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MostPanels)->Unit(benchmark::kMillisecond);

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
