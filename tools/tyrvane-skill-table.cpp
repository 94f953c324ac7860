// tyrvane-skill-table: how often a scripted player beats the enemy at each
// pilot skill. Every strategy of scriptedplayer.h plays the same games
// (seeds 1 to GAMES) against every level of the Tyrvane scenario, headless
// and as fast as the cycles run, and the result is printed as a Markdown
// table of win, loss and tie rates.
//
//   tyrvane-skill-table [GAMES [MAX_SECONDS]]
//
// GAMES (default 200) games per level and strategy; a game still running
// after MAX_SECONDS of game time (default 180) counts as unfinished. Exit
// status 0, or 2 with a message on stderr for a bad argument.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "displays.h"
#include "enemy.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/messagebox.h"
#include "scriptedplayer.h"
#include "tyrvane.h"

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;

bool ParseCount(const char* Text, const char* What, int Low, int High, int* Value) {
    char* End = nullptr;
    const long Parsed = std::strtol(Text, &End, 10);
    if (End == Text || *End != '\0' || Parsed < Low || Parsed > High) {
        std::fprintf(stderr, "tyrvane-skill-table: %s must be a whole number from %d to %d, not \"%s\"\n",
                     What, Low, High, Text);
        return false;
    }
    *Value = static_cast<int>(Parsed);
    return true;
}

double Percent(int Count, int Games) { return Games > 0 ? 100.0 * Count / Games : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    int Games = 200, MaxSeconds = 180;
    if (argc > 3) {
        std::fprintf(stderr, "usage: tyrvane-skill-table [GAMES [MAX_SECONDS]]\n");
        return 2;
    }
    if (argc > 1 && !ParseCount(argv[1], "GAMES", 1, 1000000, &Games)) return 2;
    if (argc > 2 && !ParseCount(argv[2], "MAX_SECONDS", 1, 86400, &MaxSeconds)) return 2;
    SetMessageBoxHook([](const char*, const char* Text, MessageBoxIcon) {
        std::fprintf(stderr, "tyrvane-skill-table: %s\n", Text);
        return MBID_OK;
    });

    SetDefaults(Tyrvane);
    ResetGame();
    MainPresentationSpace = CanvasCreate(WIDTH, HEIGHT);
    Screen.Store(Rect{0, 0, WIDTH, HEIGHT});
    PlaceDisplays(Rect{0, 0, WIDTH, HEIGHT});
    const int MaxCycles = MaxSeconds * CYCLES_PER_SECOND;

    const auto Start = std::chrono::steady_clock::now();
    std::printf("Scenario Tyrvane, %d games per row (seeds 1 to %d), a game unfinished after %d s of game time.\n\n",
                Games, Games, MaxSeconds);
    std::printf("| Enemy pilot | Player | Wins | Losses | Ties | Unfinished |\n");
    std::printf("|---|---|---:|---:|---:|---:|\n");
    for (int Skill = 0; Skill < NUM_PILOT_SKILLS; ++Skill) {
        for (int Strategy = 0; Strategy < NUM_SCRIPTED_STRATEGIES; ++Strategy) {
            int Count[4] = {0, 0, 0, 0};
            for (int Seed = 1; Seed <= Games; ++Seed)
                ++Count[PlayScriptedGame(static_cast<ScriptedStrategy>(Strategy), static_cast<PilotSkill>(Skill),
                                         static_cast<std::uint32_t>(Seed), MaxCycles)];
            std::printf("| %s | %s | %.1f%% | %.1f%% | %.1f%% | %.1f%% |\n", PilotSkillTable[Skill].Name,
                        ScriptedStrategyNames[Strategy], Percent(Count[OUTCOME_WIN], Games),
                        Percent(Count[OUTCOME_LOSS], Games), Percent(Count[OUTCOME_TIE], Games),
                        Percent(Count[OUTCOME_UNFINISHED], Games));
            std::fflush(stdout);
        }
    }
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    std::fprintf(stderr, "tyrvane-skill-table: %d games in %.1f s\n", Games * NUM_PILOT_SKILLS * NUM_SCRIPTED_STRATEGIES,
                 Seconds);
    return 0;
}
