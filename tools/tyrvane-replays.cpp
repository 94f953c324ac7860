// tyrvane-replays: the test replays of tests/replays, recorded again or
// checked.
//
//   tyrvane-replays record DIR   records every game of the table below into
//                                DIR/NAME.tyrreplay with DIR/NAME.expect, and
//                                says which changed (and from which cycle the
//                                old one plays differently now)
//   tyrvane-replays play FILE...  plays each replay headless and says whether
//                                the world agreed with its recording at every
//                                check (no .expect needed: any saved game)
//   tyrvane-replays check PATH... plays each replay (a directory: every
//                                *.tyrreplay in it) headless against its
//                                .expect and says which differ
//
// A change to the world's rules makes the old replays play differently: the
// check names the first cycle at which each does. Changing the rules on
// purpose means recording them again with this tool. Without arguments it
// only says how it is used (the build runs every tool so in the run
// directory). Exit status 0; 1 when a check fails; 2 for a bad argument.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "enemy.h"
#include "options.h"
#include "platform/messagebox.h"
#include "replaycheck.h"
#include "safefile.h"
#include "scriptedplayer.h"
#include "tyrvane.h"

namespace {

struct Fixture {
    const char* Name;
    const char* What;
    Game Scenario;
    void (*Adjust)();   // changes to the scenario, or null
    ScriptedStrategy Strategy;
    PilotSkill Skill;
    std::uint32_t Seed;
    int Width, Height;
    int Seconds;        // at most
};

// Short games (under a minute each), so that the tests and the sanitizer
// build play them all quickly.
const Fixture FIXTURES[] = {
    {"demo", "Demo: the pilot flies both ships", Demo, nullptr, SCRIPT_IDLE, SKILL_PILOT, 101, 800, 600, 45},
    {"duel-scripted", "the duel against a scripted player, the enemy at Trainee", Tyrvane,
     [] { DisplayTime = 1; KeepScore = 1; }, SCRIPT_ORBIT_THEN_AIM, SKILL_TRAINEE, 37, 900, 650, 45},
    {"rocks-crowded", "Rocks with an asteroid every tenth of a second that breaks into many, played on after the end",
     Rocks, [] { AsteroidGenerationDelayS = 0.1f; AsteroidBreakupFactor = 6; EndGameTimerAmountS = 30.0f; }, SCRIPT_RHYTHM, SKILL_PILOT, 303, 900, 650, 30},
    {"extremes", "Demo at extreme values: fast, a huge break-up, spinning ships, endless shells, an end that never comes", Demo,
     [] {
         Speed = 4.0f;
         AsteroidBreakupFactor = INT_MAX;
         AsteroidGenerationDelayS = 0.5f;
         EndGameTimerAmountS = 1e30f;
         RotationVelocityDPS = -1e30f;
         PlayerShells = INT_MAX;
         EnemyShells = INT_MAX;
         ReloadTimeS = 0.0f;
     },
     SCRIPT_RHYTHM, SKILL_ACE, 404, 640, 480, 30},
};

void Say(const char* Format, const std::string& A, const std::string& B = "") {
    std::printf(Format, A.c_str(), B.c_str());
    std::fflush(stdout);
}

std::string PathOf(const std::string& Dir, const char* Name, const char* Suffix) {
    return (std::filesystem::path(Dir) / (std::string(Name) + Suffix)).string();
}

bool Record(const std::string& Dir) {
    std::error_code Error;
    std::filesystem::create_directories(Dir, Error);
    int Changed = 0;
    for (const Fixture& F : FIXTURES) {
        const std::string ReplayPath = PathOf(Dir, F.Name, REPLAY_EXTENSION);
        const std::string ExpectPath = PathOf(Dir, F.Name, ".expect");
        // How the old one plays with the rules as they are now.
        std::string Before = "new";
        WholeFile Old;
        if (std::filesystem::exists(ReplayPath)) {
            const std::string Problem = CheckReplayFixture(ReplayPath);
            Before = Problem.empty() ? "unchanged" : "changed: " + Problem;
            ReadWholeFile(ReplayPath.c_str(), MAX_REPLAY_FILE_BYTES, &Old);
        }
        SetDefaults(F.Scenario);
        if (F.Adjust != nullptr) F.Adjust();
        RecomputeInternalParameters();
        BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
        PrepareHeadlessField(Rect{0, 0, F.Width, F.Height});
        const Replay Recorded = RecordScriptedGame(F.Strategy, F.Skill, F.Seed, F.Seconds * CYCLES_PER_SECOND);
        ReplayExpectation Seen;
        const HeadlessPlayback Played = PlayForExpectation(Recorded, &Seen);
        if (Before == "unchanged" && EncodeReplay(Recorded) != Old.Bytes) Before = "changed: the table gives another game";
        if (Played.State != PLAYBACK_DONE) {
            Say("%s: does not play back as recorded%s\n", F.Name,
                " (from cycle " + std::to_string(Played.DiffersAt) + "): the game is not deterministic");
            return false;
        }
        if (WriteReplayFile(ReplayPath.c_str(), Recorded) == 0 ||
            ReplaceFileWith(ExpectPath.c_str(), "# " + std::string(F.What) + "\n" + FormatExpectation(Seen)) == 0)
            return false;
        if (Before != "unchanged") ++Changed;
        Say("%s: %s", F.Name, Before);
        std::printf(" (%u cycles, %s, %zu bytes)\n", Recorded.Cycles,
                    Recorded.End == REPLAY_ENDED ? "ended" : Recorded.End == REPLAY_FORCED ? "forced" : "unfinished",
                    EncodeReplay(Recorded).size());
    }
    std::printf("%d of %zu replays changed\n", Changed, std::size(FIXTURES));
    return true;
}

bool Check(const std::vector<std::string>& Paths) {
    std::vector<std::string> Files;
    for (const std::string& P : Paths) {
        if (std::filesystem::is_directory(P)) {
            for (const auto& Entry : std::filesystem::directory_iterator(P))
                if (Entry.path().extension() == REPLAY_EXTENSION) Files.push_back(Entry.path().string());
        } else {
            Files.push_back(P);
        }
    }
    std::sort(Files.begin(), Files.end());
    int Failed = 0;
    for (const std::string& File : Files) {
        const std::string Problem = CheckReplayFixture(File);
        Say("%s: %s\n", File, Problem.empty() ? "plays as recorded" : Problem);
        if (!Problem.empty()) ++Failed;
    }
    if (Files.empty()) std::printf("no replays found\n");
    return Failed == 0 && !Files.empty();
}

bool Play(const std::vector<std::string>& Files) {
    int Failed = 0;
    for (const std::string& File : Files) {
        Replay R;
        if (ReadReplayFile(File.c_str(), &R) == 0) {
            ++Failed;
            continue;
        }
        PrepareHeadlessField(R.Field);
        const HeadlessPlayback Played = PlayReplayHeadless(R);
        if (Played.State == PLAYBACK_DONE) {
            std::printf("%s: plays as recorded (%u cycles, %zu checks agree)\n", File.c_str(), R.Cycles,
                        R.Hashes.size() + 1);
        } else {
            std::printf("%s: plays differently from cycle %u\n", File.c_str(), Played.DiffersAt);
            ++Failed;
        }
    }
    return Failed == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool Recording = argc == 3 && std::strcmp(argv[1], "record") == 0;
    const bool Checking = argc >= 3 && std::strcmp(argv[1], "check") == 0;
    const bool Playing = argc >= 3 && std::strcmp(argv[1], "play") == 0;
    if (!Recording && !Checking && !Playing) {
        std::fprintf(argc == 1 ? stdout : stderr, "usage: tyrvane-replays record DIR | check PATH... | play FILE...\n");
        return argc == 1 ? 0 : 2;
    }
    SetMessageBoxHook([](const char*, const char* Text, MessageBoxIcon) {
        std::fprintf(stderr, "tyrvane-replays: %s\n", Text);
        return MBID_OK;
    });
    SetDefaults(Tyrvane);
    ResetGame();
    if (Recording) return Record(argv[2]) ? 0 : 1;
    if (Playing) return Play(std::vector<std::string>(argv + 2, argv + argc)) ? 0 : 1;
    return Check(std::vector<std::string>(argv + 2, argv + argc)) ? 0 : 1;
}
