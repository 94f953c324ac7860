// tyrvane_netduel_test (not run by the run directory's set-up, which runs the
// tyrvane-* tools): one side of a network duel over real ENet, played
// headless by a scripted player, for the two-process tests and for
// measuring the duel's traffic and latency.
//
//   tyrvane_netduel_test host PORT_FILE [OPTIONS]   listens on a free port
//                                                   and writes it to PORT_FILE
//   tyrvane_netduel_test join PORT [OPTIONS]        joins the host on localhost
//
//   --cycles N        play N cycles of the duel (default 3008; rounded up to a
//                     cycle with a world hash), then say goodbye
//   --paced           one cycle per 30 ms, as the game plays (default: as fast
//                     as the lockstep allows)
//   --delay MS        hold what arrives for MS more milliseconds (a slower line)
//   --loss PERCENT    drop that share of the datagrams that arrive
//   --plant-desync C  from cycle C this side plays with another gravity
//   --stall-after C   after cycle C do nothing at all (a hung program)
//   --replays PREFIX  keeps the duel's games on this side, however the duel
//                     ends, as PREFIX-1.tyrreplay, PREFIX-2.tyrreplay, ...
//                     (the last as far as it was played)
//
// It prints "playing" when the duel starts, "cycles N hash H" when the cycles are played, then the bytes per
// second each way and the mean input-to-screen latency; exit status 0. When
// the duel ends before, it prints "ended: TEXT" and exits with 1; 2 for a bad
// argument.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "displays.h"
#include "gamethread.h"
#include "netduel.h"
#include "netplay.h"
#include "objects.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/messagebox.h"
#include "platform/netlink.h"
#include "replay.h"
#include "resources/version.h"
#include "scriptedplayer.h"
#include "tyrvane.h"
#include "utils.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point Started = Clock::now();

std::int64_t Milliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Started).count();
}

bool ParseNumber(const char* Text, long Low, long High, long* Value) {
    char* End = nullptr;
    const long Parsed = Text != nullptr ? std::strtol(Text, &End, 10) : 0;
    if (Text == nullptr || End == Text || *End != '\0' || Parsed < Low || Parsed > High) return false;
    *Value = Parsed;
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: tyrvane_netduel_test host PORT_FILE | join PORT  [--cycles N] [--paced] "
                         "[--delay MS] [--loss PERCENT] [--plant-desync CYCLE] [--stall-after CYCLE] "
                         "[--replays PREFIX]\n");
    return 2;
}

}   // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const bool Host = std::strcmp(argv[1], "host") == 0;
    if (!Host && std::strcmp(argv[1], "join") != 0) return Usage();
    long Port = 0, Cycles = 3008, DelayMs = 0, Loss = 0, Desync = -1, StallAfter = -1;
    if (!Host && !ParseNumber(argv[2], 1, 65535, &Port)) return Usage();
    bool Paced = false;
    std::string ReplayPrefix;
    for (int I = 3; I < argc; ++I) {
        const std::string Option = argv[I];
        const char* Value = I + 1 < argc ? argv[I + 1] : nullptr;
        bool Good = true;
        if (Option == "--paced") { Paced = true; continue; }
        if (Option == "--cycles") Good = ParseNumber(Value, 1, 10000000, &Cycles);
        else if (Option == "--delay") Good = ParseNumber(Value, 0, 1000, &DelayMs);
        else if (Option == "--loss") Good = ParseNumber(Value, 0, 90, &Loss);
        else if (Option == "--plant-desync") Good = ParseNumber(Value, 0, 10000000, &Desync);
        else if (Option == "--stall-after") Good = ParseNumber(Value, 0, 10000000, &StallAfter);
        else if (Option == "--replays" && Value != nullptr && *Value != '\0') ReplayPrefix = Value;
        else Good = false;
        if (!Good) return Usage();
        ++I;
    }
    Cycles = (Cycles + NETDUEL_HASH_EVERY - 1) / NETDUEL_HASH_EVERY * NETDUEL_HASH_EVERY;
    SetMessageBoxHook([](const char*, const char* Text, MessageBoxIcon) {
        std::fprintf(stderr, "tyrvane_netduel_test: %s\n", Text);
        return MBID_OK;
    });

    SetDefaults(Tyrvane);
    ResetGame();
    std::string Error;
    NetLink* Link = Host ? NetLinkHost(0, &Error) : NetLinkConnect("127.0.0.1", static_cast<std::uint16_t>(Port), &Error);
    if (Link == nullptr) {
        std::printf("ended: %s\n", Error.c_str());
        return 1;
    }
    if (DelayMs > 0 || Loss > 0) {
        NetLinkFaults Faults;
        Faults.DelayMs = static_cast<int>(DelayMs);
        Faults.LossPercent = static_cast<int>(Loss);
        Faults.Seed = Host ? 17 : 29;
        NetLinkSetFaults(Link, Faults);
    }
    if (Host) {
        // Written whole under another name first: the other side reads it when it appears.
        const std::string Temporary = std::string(argv[2]) + ".new";
        std::FILE* File = std::fopen(Temporary.c_str(), "w");
        if (File == nullptr || std::fprintf(File, "%u\n", NetLinkPort(Link)) < 0 || std::fclose(File) != 0 ||
            std::rename(Temporary.c_str(), argv[2]) != 0) {
            std::printf("ended: the port file %s cannot be written\n", argv[2]);
            return 1;
        }
    }
    NetDuelOptions Options = ThisProgramsDuelOptions(Milliseconds);
    if (!Paced) {
        // As fast as the lockstep goes is far more than a game sends.
        Options.MessagesPerSecond = 1000000;
        Options.BytesPerSecond = 100000000;
    }
    NetDuel* Duel = NetDuelBegin(Link, Host ? NETDUEL_HOST : NETDUEL_GUEST, Options);
    if (Host) {
        NetDuelSetup Offer;
        Offer.Seed = 4242;
        Offer.FieldWidth = 800;
        Offer.FieldHeight = 600;
        Offer.Scenario = ScenarioText();
        NetDuelOffer(Duel, Offer);
    }

    // Every game this process played is the duel's.
    auto KeepReplays = [&ReplayPrefix] {
        if (ReplayPrefix.empty()) return;
        std::vector<Replay> Games = RecentReplays();
        const Replay Last = RunningReplay();
        if (Last.Cycles > 0) Games.push_back(Last);
        for (std::size_t I = 0; I < Games.size(); ++I)
            WriteReplayFile((ReplayPrefix + "-" + std::to_string(I + 1) + REPLAY_EXTENSION).c_str(), Games[I]);
    };
    bool Set = false;
    ScriptedPlayer Player;
    Player.Strategy = Host ? SCRIPT_ORBIT_THEN_AIM : SCRIPT_RHYTHM;
    std::map<std::uint32_t, std::int64_t> SampledAt;   // a local input's cycle: when it was taken
    double LatencyTotal = 0;
    long LatencyCount = 0;
    std::int64_t PlayStart = 0;
    NetLinkTraffic TrafficAtStart;
    const std::int64_t Deadline = Milliseconds() + 60000;
    Clock::time_point NextTick = Clock::now();
    while (Milliseconds() < Deadline) {
        if (!NetDuelService(Duel)) break;
        if (NetDuelPhaseOf(Duel) != NETDUEL_PLAYING) {
            NetDuelWait(Duel, 10);
            continue;
        }
        if (!Set) {
            const NetDuelSetup& Setup = NetDuelSetupOf(Duel);
            if (!Host && TakeScenarioText(Setup.Scenario, &Error) == 0) {
                NetDuelEnd(Duel, "The host's scenario cannot be used: " + Error);
                break;
            }
            MainPresentationSpace = CanvasCreate(Setup.FieldWidth, Setup.FieldHeight);
            Screen.Store(Rect{0, 0, Setup.FieldWidth, Setup.FieldHeight});
            PlaceDisplays(Rect{0, 0, Setup.FieldWidth, Setup.FieldHeight});
            SeedRandom(Setup.Seed);
            EnableAutoPlay = 0;
            KeepScore = 1;
            EnemyFlownBy = ENEMY_SECOND_PLAYER;
            StartScriptedGame(Player);
            ReplayGameStarts(EnemyPilotSkill);
            InitializeForGame();
            Cycle = 0;
            Set = true;
            PlayStart = Milliseconds();
            std::printf("playing, input delay %d cycles\n", Setup.InputDelay);
            std::fflush(stdout);
            TrafficAtStart = NetDuelTraffic(Duel);
        }
        const std::uint32_t Played = NetDuelCycles(Duel);
        if (StallAfter >= 0 && Played >= static_cast<std::uint32_t>(StallAfter)) {
            // Hung: neither plays nor answers, until killed or the deadline.
            while (Milliseconds() < Deadline) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return 1;
        }
        if (Played >= static_cast<std::uint32_t>(Cycles)) break;
        if (Paced) {
            std::this_thread::sleep_until(NextTick);
            NextTick += std::chrono::milliseconds(30);
        }
        const bool Mine = Host;
        ObjectStruct* Ship = Mine ? PlayerShip : EnemyShip;
        ObjectStruct* Opponent = Mine ? EnemyShip : PlayerShip;
        const std::uint32_t Sending = Played + static_cast<std::uint32_t>(NetDuelInputDelay(Duel));
        if (SampledAt.count(Sending) == 0) SampledAt[Sending] = Milliseconds();
        CycleInput Input;
        while (!NetDuelNextInput(Duel, NextScriptedControls(Player, Ship, Opponent), &Input)) {
            NetDuelWait(Duel, 30);
            if (!NetDuelService(Duel) || Milliseconds() >= Deadline) break;
        }
        if (NetDuelPhaseOf(Duel) != NETDUEL_PLAYING || Milliseconds() >= Deadline) break;
        if (Desync >= 0 && Played == static_cast<std::uint32_t>(Desync)) GravityPPCC *= 1.01f;
        if (RunOneCycle(0, Input) != 0) {
            ReplayGameEnds(0);
            StartScriptedGame(Player);
            ReplayGameStarts(EnemyPilotSkill);
            InitializeForGame();
            Cycle = 0;
        } else {
            Cycle = SaturatingAdd(Cycle.Load(), 1);
        }
        // The cycle's picture is done: the input taken for it is on the screen.
        const auto Taken = SampledAt.find(Played);
        if (Taken != SampledAt.end()) {
            LatencyTotal += static_cast<double>(Milliseconds() - Taken->second);
            ++LatencyCount;
            SampledAt.erase(Taken);
        }
        NetDuelPlayed(Duel, WorldHash());
    }
    // The last cycle is a hash's (Cycles is rounded up to one): the duel is
    // done when both sides have found it the same. Until then the other
    // side may still play, so neither says goodbye before.
    const std::int64_t Last = Cycles - 1;
    while (NetDuelCycles(Duel) >= static_cast<std::uint32_t>(Cycles) && NetDuelLastAgreedCycle(Duel) < Last &&
           Milliseconds() < Deadline && NetDuelService(Duel))
        NetDuelWait(Duel, 20);
    KeepReplays();
    if (NetDuelLastAgreedCycle(Duel) < Last) {
        std::printf("ended: %s\n", NetDuelPhaseOf(Duel) == NETDUEL_ENDED ? NetDuelEndText(Duel).c_str()
                                                                          : "the deadline passed");
        NetDuelFinish(Duel);
        return 1;
    }
    const double Seconds = static_cast<double>(Milliseconds() - PlayStart) / 1000.0;
    const NetLinkTraffic Traffic = NetDuelTraffic(Duel);
    std::printf("cycles %u hash %016" PRIx64 "\n", NetDuelCycles(Duel), WorldHash());
    std::printf("input delay %d cycles at the start, %d at the end, round trip %d ms\n", NetDuelSetupOf(Duel).InputDelay,
                NetDuelInputDelay(Duel), NetDuelRoundTripMs(Duel));
    std::printf("sent %.0f bytes/s, received %.0f bytes/s over %.1f s\n",
                static_cast<double>(Traffic.BytesSent - TrafficAtStart.BytesSent) / Seconds,
                static_cast<double>(Traffic.BytesReceived - TrafficAtStart.BytesReceived) / Seconds, Seconds);
    std::printf("input to screen %.1f ms on average\n", LatencyCount > 0 ? LatencyTotal / static_cast<double>(LatencyCount) : 0.0);
    std::fflush(stdout);
    NetDuelFinish(Duel);
    return 0;
}
