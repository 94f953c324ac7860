// The network duel inside the program, against a running game thread on
// the null platform: File ▸ Network duel… hosts through its dialog on a
// real ENet port of localhost, the test plays the guest with a session of
// its own, and the program's game thread plays only with both sides'
// inputs; when the guest leaves, the program says so and its own game,
// scenario and choices are as before the duel. And the game thread's cycle
// gate by itself: a tick whose gate is shut plays no cycle.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "commands.h"
#include "controls.h"
#include "gamethread.h"
#include "netduel.h"
#include "netplay.h"
#include "options.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/kernel.h"
#include "platform/netlink.h"
#include "platform/preferences.h"
#include "platform/window.h"
#include "replay.h"
#include "replaycheck.h"
#include "resources/resource_ids.h"
#include "resources/version.h"
#include "suspension.h"
#include "test_cfg_support.h"
#include "test_support.h"
#include "windowproc.h"

namespace {

MessageResult Send(std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2 = 0) {
    return MainWindowFunction(2, Mess, Parm1, Parm2);
}

std::int64_t Now() { return ClockMilliseconds(); }

// A UDP port that nobody here holds now, the system's pick: a port made
// from the process id meets another test process's now and then, when
// several run at once.
std::uint16_t FreePort() {
    std::string Error;
    NetLink* Probe = NetLinkHost(0, &Error);
    EXPECT_NE(Probe, nullptr) << Error;
    const std::uint16_t Port = Probe != nullptr ? NetLinkPort(Probe) : 0;
    NetLinkClose(Probe);
    return Port;
}

class NetPlayTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SetPreferencesDirectory(Directory.c_str());
        EnableSound = 0;
        EnableAsteroids = 0;
        WindowId Frame = 0, Client = 0;
        ASSERT_EQ(CreateMainWindow("Tyrvane", MainWindowFunction, &Frame, &Client), 1);
        DoNextCycle = EventSemCreate();
        GameThreadId = StartThread(GameThread, 0, 1024 * 1024);
    }
    void TearDown() override {
        EndNetPlay();
        SetCycleGate(nullptr, nullptr);
        SetDialogHook(nullptr);
        SetPaused(0);
        StopThread(GameThreadId, DoNextCycle);
        GameThreadId = 0;
        DoNextCycle = 0;
        DestroyMainWindow();
        SetClientBanner(nullptr);
        SetPreferencesDirectory(nullptr);
        GameTest::TearDown();
    }
    // One tick of the window timer: the session served, a cycle allowed.
    static void Tick() {
        Send(WM_TIMER, 1);
        SleepMilliseconds(2);
    }
};

std::atomic<int> GateOpen{0}, PlayedCount{0}, GateAsked{0};

TEST_F(NetPlayTest, ATickWhoseGateIsShutPlaysNoCycle) {
    SuspendGameThread();
    SetCycleGate(
        [] {
            ++GateAsked;
            return GateOpen.load() != 0;
        },
        [] { ++PlayedCount; });
    ResumeGameThread();
    // The tick that ends the wait of a cycle already played counts it
    // before the gate is asked; from then on, nothing moves. A suspension
    // alone does not wait for that: the thread stands at its safe point
    // also with a tick posted that it has not taken yet.
    const auto Asked = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (GateAsked.load() == 0 && std::chrono::steady_clock::now() < Asked) Tick();
    ASSERT_GT(GateAsked.load(), 0);
    const int Stood = Cycle;
    const int AskedBefore = GateAsked.load();
    while (GateAsked.load() < AskedBefore + 30 && std::chrono::steady_clock::now() < Asked) Tick();
    EXPECT_GE(GateAsked.load(), AskedBefore + 30) << "the shut gate is asked again in each tick";
    EXPECT_EQ(Cycle, Stood);
    EXPECT_EQ(PlayedCount.load(), 0);
    GateOpen = 1;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (PlayedCount.load() < 20 && std::chrono::steady_clock::now() < Deadline) Tick();
    EXPECT_GE(PlayedCount.load(), 20);
    EXPECT_GT(Cycle, Stood);
    SuspendGameThread();
    SetCycleGate(nullptr, nullptr);
    ResumeGameThread();
}

TEST_F(NetPlayTest, AHostedDuelPlaysInLockstepAndTheLocalGameComesBackAfterIt) {
    // The local game the duel interrupts: a changed Demo, the second player.
    SuspendGameThread();
    SetDefaults(Demo);
    CfgChanged = 1;
    EnemyFlownBy = ENEMY_AUTOMATIC_PILOT;
    const std::string LocalScenario = ScenarioText();
    ResumeGameThread();

    const std::uint16_t Port = FreePort();
    std::string AddressesShown;
    SetDialogHook([&](WindowId Dialog, int ResourceId) {
        ASSERT_EQ(ResourceId, IDD_NET_DUEL);
        char Text[200] = "";
        QueryDialogItemText(Dialog, IDC_NET_ADDRESSES, sizeof Text, Text);
        AddressesShown = Text;
        SetDialogItemText(Dialog, IDC_NET_PORT, std::to_string(Port).c_str());
        SendDialogItemMessage(Dialog, IDC_NET_HOST, BM_CLICK, 0, 0);
    });
    Send(WM_COMMAND, IDM_NET_DUEL);
    ASSERT_TRUE(NetPlayRuns());
    EXPECT_NE(AddressesShown.find("127.0.0.1"), std::string::npos) << AddressesShown;
    ASSERT_NE(ClientBanner(), nullptr);
    EXPECT_NE(std::string(ClientBanner()).find("listening on UDP port " + std::to_string(Port)), std::string::npos);

    // The guest: this test, with a session of its own.
    std::string Error;
    NetLink* Link = NetLinkConnect("127.0.0.1", Port, &Error);
    ASSERT_NE(Link, nullptr) << Error;
    const NetDuelOptions Options = ThisProgramsDuelOptions(Now);
    NetDuel* Guest = NetDuelBegin(Link, NETDUEL_GUEST, Options);
    // The host may see the difference first, in one of the guest's ticks.
    RecordedBoxes.clear();
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::uint32_t Played = 0;
    while (Played < 200 && std::chrono::steady_clock::now() < Deadline && NetDuelService(Guest)) {
        Tick();
        CycleInput Input;
        // The guest flies the red ship, holding thrust, and plays no world:
        // its hashes are the host's own, as they arrive, so only the lockstep is checked.
        while (NetDuelNextInput(Guest, SHIP_THRUST, &Input)) {
            EXPECT_EQ(Input.Ship[RED_SHIP].Controls, Played >= static_cast<std::uint32_t>(NetDuelSetupOf(Guest).InputDelay)
                                                          ? SHIP_THRUST
                                                          : 0);
            ++Played;
            NetDuelPlayed(Guest, 0);
            if (Played % NETDUEL_HASH_EVERY == 0) break;
        }
        NetDuelWait(Guest, 5);
    }
    ASSERT_EQ(NetDuelPhaseOf(Guest), NETDUEL_ENDED) << "a world hash of 0 cannot match the host's";
    const std::string GuestSaw = NetDuelEndText(Guest);
    EXPECT_NE(GuestSaw.find("The two games differ from cycle 31: "), std::string::npos) << GuestSaw;
    // The host took the guest for the red ship: its scenario came over whole.
    EXPECT_EQ(NetDuelSetupOf(Guest).Scenario, LocalScenario);
    EXPECT_EQ(NetDuelSetupOf(Guest).FieldWidth, 800);
    NetDuelFinish(Guest);

    // The host says why and goes back to its own game.
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (NetPlayRuns() && std::chrono::steady_clock::now() < Until) Tick();
    ASSERT_FALSE(NetPlayRuns());
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_NE(RecordedBoxes[0].Text.find("The network duel has ended. The two games differ from cycle 31: "),
              std::string::npos)
        << RecordedBoxes[0].Text;
    SuspendGameThread();
    EXPECT_EQ(ScenarioText(), LocalScenario);
    EXPECT_EQ(CfgChanged, 1);
    EXPECT_EQ(EnemyFlownBy, ENEMY_AUTOMATIC_PILOT);
    ResumeGameThread();
    EXPECT_STREQ(ClientBanner(), "");
    // The duel's end asks for a new game, which the game thread takes in
    // its next cycle: then its own game runs again. Stopped before that,
    // it would leave the request pending, and the playback below would
    // take it in its first cycle and end there.
    const auto Back = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ForceNewGame != 0 && std::chrono::steady_clock::now() < Back) Tick();
    ASSERT_EQ(static_cast<int>(ForceNewGame), 0) << "the game thread did not start the local game again";

    // The host kept the duel's game as a replay, named in the box, which
    // plays back to the world whose hash it sent for cycle 31.
    StopThread(GameThreadId, DoNextCycle);
    GameThreadId = 0;
    std::vector<std::string> Kept;
    for (const auto& Entry : std::filesystem::directory_iterator("."))
        if (Entry.path().filename().string().rfind("netduel-", 0) == 0) Kept.push_back(Entry.path().filename().string());
    ASSERT_EQ(Kept.size(), 1u);
    EXPECT_NE(Kept[0].find("-host-1.tyrreplay"), std::string::npos) << Kept[0];
    EXPECT_NE(RecordedBoxes[0].Text.find("This side's replay of it is kept as " + Kept[0] + "."), std::string::npos)
        << RecordedBoxes[0].Text;
    Replay Game;
    ASSERT_EQ(ReadReplayFile(Kept[0].c_str(), &Game), 1);
    EXPECT_EQ(Game.TwoPlayer, 1);
    EXPECT_EQ(Game.End, REPLAY_UNFINISHED);
    EXPECT_GE(Game.Cycles, 32u);
    PrepareHeadlessField(Game.Field);
    static std::uint64_t HashAt31 = 0;
    const HeadlessPlayback Playback = PlayReplayHeadless(Game, [](void*) {
        if (Cycle == 31) HashAt31 = WorldHash();
    });
    EXPECT_EQ(Playback.State, PLAYBACK_DONE) << "differs at " << Playback.DiffersAt;
    EXPECT_EQ(Playback.CyclesRun, Game.Cycles);
    char Sent[24];
    std::snprintf(Sent, sizeof Sent, "%016llx", static_cast<unsigned long long>(HashAt31));
    EXPECT_NE(GuestSaw.find(std::string(" and ") + Sent + " on the other"), std::string::npos) << GuestSaw << " " << Sent;
}

// The guest plays the host's scenario in place of its own: quitting in the
// middle of the duel must ask about, and save, its own.
TEST_F(NetPlayTest, AGuestThatQuitsMidDuelSavesItsOwnScenarioKeepsTheGameAndSaysGoodbye) {
    SuspendGameThread();
    SetDefaults(Demo);
    const std::string HostScenario = ScenarioText();
    SetDefaults(Rocks);
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "mine.cfg");
    CfgChanged = 1;
    const std::string LocalScenario = ScenarioText();
    ResumeGameThread();

    // The host: this test, with a session of its own.
    const std::uint16_t Port = FreePort();
    std::string Error;
    NetLink* Link = NetLinkHost(Port, &Error);
    ASSERT_NE(Link, nullptr) << Error;
    const NetDuelOptions Options = ThisProgramsDuelOptions(Now);
    NetDuel* Host = NetDuelBegin(Link, NETDUEL_HOST, Options);
    NetDuelSetup Offer;
    Offer.Seed = 7;
    Offer.FieldWidth = 800;
    Offer.FieldHeight = 600;
    Offer.Scenario = HostScenario;
    NetDuelOffer(Host, Offer);

    SetDialogHook([&](WindowId Dialog, int) {
        SetDialogItemText(Dialog, IDC_NET_PORT, std::to_string(Port).c_str());
        SetDialogItemText(Dialog, IDC_NET_ADDRESS, "127.0.0.1");
        SendDialogItemMessage(Dialog, IDC_NET_JOIN, BM_CLICK, 0, 0);
    });
    Send(WM_COMMAND, IDM_NET_DUEL);
    ASSERT_TRUE(NetPlayRuns());
    // A few cycles of the duel, well before the first world hash (the host
    // here plays no world).
    std::uint32_t Played = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Played < 10 && std::chrono::steady_clock::now() < Deadline && NetDuelService(Host)) {
        Tick();
        CycleInput Input;
        while (Played < 10 && NetDuelNextInput(Host, 0, &Input)) {
            ++Played;
            NetDuelPlayed(Host, 0);
        }
        NetDuelWait(Host, 5);
    }
    ASSERT_EQ(Played, 10u) << NetDuelEndText(Host);
    SuspendGameThread();
    EXPECT_NE(ScenarioText(), LocalScenario) << "the guest plays the host's scenario";
    ResumeGameThread();

    // The window closed, the question answered Save.
    RecordedBoxes.clear();
    BoxAnswer = MBID_SAVE;
    EXPECT_EQ(SaveBeforeClosing(2), 1);
    BoxAnswer = MBID_OK;
    EXPECT_FALSE(NetPlayRuns());
    EXPECT_EQ(ReadText("mine.cfg"), LocalScenario) << "the host's scenario was saved as the guest's own";
    ASSERT_EQ(RecordedBoxes.size(), 1u) << "only the save question, no box about the duel";
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (NetDuelService(Host) && std::chrono::steady_clock::now() < Until) NetDuelWait(Host, 10);
    EXPECT_NE(NetDuelEndText(Host).find("The other player ended the program."), std::string::npos)
        << NetDuelEndText(Host);
    NetDuelFinish(Host);
    int Kept = 0;
    for (const auto& Entry : std::filesystem::directory_iterator("."))
        Kept += Entry.path().filename().string().find("-guest-1.tyrreplay") != std::string::npos;
    EXPECT_EQ(Kept, 1) << "the duel's game was not kept";
}

TEST_F(NetPlayTest, CommandsThatWouldChangeOneSideOnlyAreRefusedDuringTheDuel) {
    const std::uint16_t Port = FreePort();
    SetDialogHook([&](WindowId Dialog, int) {
        SetDialogItemText(Dialog, IDC_NET_PORT, std::to_string(Port).c_str());
        SendDialogItemMessage(Dialog, IDC_NET_HOST, BM_CLICK, 0, 0);
    });
    Send(WM_COMMAND, IDM_NET_DUEL);
    ASSERT_TRUE(NetPlayRuns());
    RecordedBoxes.clear();
    Send(WM_COMMAND, IDM_SCENARIO_TYRVANE);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_NE(RecordedBoxes[0].Text.find("cannot be done during a network duel"), std::string::npos);
    // The item again ends the hosting: the port is closed.
    RecordedBoxes.clear();
    Send(WM_COMMAND, IDM_NET_DUEL);
    EXPECT_FALSE(NetPlayRuns());
    std::string Error;
    NetLink* Again = NetLinkHost(Port, &Error);
    EXPECT_NE(Again, nullptr) << Error;
    NetLinkClose(Again);
}

}   // namespace
