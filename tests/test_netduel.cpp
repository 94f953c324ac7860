// The network duel on the in-memory link, on a clock the test moves: the
// message decoder's refusals, two sessions in lockstep through loss, delay,
// reordering and duplication, and every ending (a planted desync caught at
// the next hash, a silent or vanished peer, a different version, a
// malformed or flooding peer). The two sides play a small model of a game
// whose state folds in every cycle's input pair, so that any input taken
// for the wrong cycle or ship shows in the hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "netduel.h"
#include "netmessage.h"
#include "platform/netlink.h"

namespace {

std::int64_t TestTime = 0;
std::int64_t TestClock() { return TestTime; }

TEST(NetMessage, EveryTypeReadsBackAsWritten) {
    NetMessage Start;
    Start.Type = NET_START;
    Start.Seed = 0xdeadbeef;
    Start.FieldWidth = 800;
    Start.FieldHeight = 600;
    Start.InputDelay = 3;
    Start.Scenario = "EnableSun=1\nGravity=1000.5\n";
    NetMessage Hello;
    Hello.Type = NET_HELLO;
    Hello.ProgramVersion = "1.0.2";
    Hello.ScenarioFormat = 44;
    NetMessage Input;
    Input.Type = NET_INPUT;
    Input.Cycle = 123456;
    Input.Controls = 0x1f;
    NetMessage Hash;
    Hash.Type = NET_HASH;
    Hash.Cycle = 31;
    Hash.Hash = 0x0123456789abcdefULL;
    NetMessage Bye;
    Bye.Type = NET_BYE;
    Bye.Reason = "The other side has not answered for 5 seconds.";
    NetMessage Ping;
    Ping.Type = NET_PING;
    Ping.Stamp = 0x89abcdefu;
    NetMessage Pong = Ping;
    Pong.Type = NET_PONG;
    for (const NetMessage& Sent : {Start, Hello, Input, Hash, Bye, Ping, Pong}) {
        const std::vector<std::uint8_t> Bytes = EncodeNetMessage(Sent);
        NetMessage Got;
        std::string Why;
        ASSERT_TRUE(DecodeNetMessage(Bytes.data(), Bytes.size(), &Got, &Why)) << Why;
        EXPECT_EQ(Got.Type, Sent.Type);
        EXPECT_EQ(Got.Seed, Sent.Seed);
        EXPECT_EQ(Got.FieldWidth, Sent.FieldWidth);
        EXPECT_EQ(Got.InputDelay, Sent.InputDelay);
        EXPECT_EQ(Got.Scenario, Sent.Scenario);
        EXPECT_EQ(Got.ProgramVersion, Sent.ProgramVersion);
        EXPECT_EQ(Got.ScenarioFormat, Sent.ScenarioFormat);
        EXPECT_EQ(Got.Cycle, Sent.Cycle);
        EXPECT_EQ(Got.Controls, Sent.Controls);
        EXPECT_EQ(Got.Hash, Sent.Hash);
        EXPECT_EQ(Got.Reason, Sent.Reason);
        EXPECT_EQ(Got.Stamp, Sent.Stamp);
    }
}

TEST(NetMessage, MalformedMessagesAreRefusedWithTheirReason) {
    const struct {
        std::vector<std::uint8_t> Bytes;
        const char* Why;
    } Cases[] = {
        {{}, "shorter than its header"},
        {{2, 6, 0}, "shorter than its header"},
        {{1, 6, 0, 0}, "protocol version 1, this program speaks 2"},
        {{2, 99, 0, 0}, "unknown type (99)"},
        {{2, 6, 1, 0}, "header says 1 bytes, it holds 0"},
        {{2, 6, 0, 0, 7}, "header says 0 bytes, it holds 1"},
        {{2, 6, 0x01, 0x20}, "too long (8193 bytes)"},
        {{2, 3, 4, 0, 1, 0, 0, 0}, "ends early"},
        {{2, 3, 5, 0, 1, 0, 0, 0, 0x20}, "controls no ship has"},
        {{2, 3, 6, 0, 1, 0, 0, 0, 1, 9}, "1 bytes more"},
        {{2, 5, 1, 0, 2}, "neither on nor off"},
        {{2, 7, 4, 0, 2, 0, 'a', 0}, "not text"},
        {{2, 7, 3, 0, 9, 0, 'a'}, "too long (9 bytes)"},
        {{2, 1, 4, 0, 0x40, 0, 0, 0}, "too long (64 bytes)"},
        {{2, 8, 2, 0, 1, 2}, "ends early"},
        {{2, 6, 5, 0, 1, 2, 3, 4, 5}, "1 bytes more"},
    };
    for (const auto& Case : Cases) {
        std::string Why;
        NetMessage Got;
        EXPECT_FALSE(DecodeNetMessage(Case.Bytes.data(), Case.Bytes.size(), &Got, &Why)) << Case.Why;
        EXPECT_NE(Why.find(Case.Why), std::string::npos) << Why;
    }
}

TEST(NetDuel, InputDelayGrowsWithTheRoundTrip) {
    EXPECT_EQ(InputDelayForRoundTrip(0), 2);
    EXPECT_EQ(InputDelayForRoundTrip(1), 2);
    EXPECT_EQ(InputDelayForRoundTrip(40), 2);
    EXPECT_EQ(InputDelayForRoundTrip(150), 4);
    EXPECT_EQ(InputDelayForRoundTrip(100000), NETDUEL_MAX_DELAY);
}

// One side of a duel: its session and its model game.
struct Side {
    NetDuel* Duel = nullptr;
    std::uint64_t State = 1;
    int Rule = 7;          // a desync is planted by changing it on one side
    bool Stalled = false;  // stops doing anything, as a hung program
    std::vector<std::uint64_t> Hashes;
    // Each played cycle's input pair, the input this side must have sent
    // for each cycle (what its player held when the cycle came within the
    // delay; a cycle skipped over by a rise of the delay repeats the one
    // before), and the largest delay it sent with.
    std::vector<CycleInput> Pairs;
    std::vector<ShipControls> Sent;
    std::uint32_t Asked = 0;
    int MostDelay = 0;
};

ShipControls ScriptedControls(int Role, std::uint32_t Step) {
    return static_cast<ShipControls>(((Step * (Role == 0 ? 7u : 13u)) / 5u) & 0x1fu);
}

// Moves the clock a step and lets each side do what a game tick does.
void Tick(Side (&Sides)[2], int StepMs) {
    TestTime += StepMs;
    for (int I = 0; I < 2; ++I) {
        Side& S = Sides[I];
        if (S.Stalled || !NetDuelService(S.Duel)) continue;
        const ShipControls Held = ScriptedControls(I, S.Asked++);
        if (NetDuelPhaseOf(S.Duel) == NETDUEL_PLAYING) {
            const int Delay = NetDuelInputDelay(S.Duel);
            S.MostDelay = std::max(S.MostDelay, Delay);
            if (S.Sent.empty()) S.Sent.assign(static_cast<std::size_t>(NetDuelSetupOf(S.Duel).InputDelay), 0);
            const std::size_t Due = NetDuelCycles(S.Duel) + static_cast<std::size_t>(Delay);
            while (S.Sent.size() <= Due) S.Sent.push_back(S.Sent.size() == Due ? Held : S.Sent.back());
        }
        CycleInput Input;
        if (!NetDuelNextInput(S.Duel, Held, &Input)) continue;
        S.State = S.State * 1000003u + Input.Ship[GREEN_SHIP].Controls * 31u + Input.Ship[RED_SHIP].Controls +
                  static_cast<std::uint64_t>(S.Rule);
        S.Hashes.push_back(S.State);
        S.Pairs.push_back(Input);
        NetDuelPlayed(S.Duel, S.State);
    }
}

// Both sides played the same pairs, each its own ship's input for every
// cycle as it sent it: none lost, doubled or taken for another cycle.
void ExpectTheSameCycles(const Side (&Sides)[2]) {
    const std::size_t Played = std::min(Sides[0].Pairs.size(), Sides[1].Pairs.size());
    for (std::size_t C = 0; C < Played; ++C) {
        ASSERT_EQ(Sides[0].Hashes[C], Sides[1].Hashes[C]) << "cycle " << C;
        for (const ShipSide Ship : {GREEN_SHIP, RED_SHIP})
            ASSERT_EQ(Sides[0].Pairs[C].Ship[Ship].Controls, Sides[1].Pairs[C].Ship[Ship].Controls)
                << "cycle " << C << ", ship " << Ship;
    }
    for (int I = 0; I < 2; ++I) {
        const ShipSide Mine = NetDuelLocalShip(Sides[I].Duel);
        ASSERT_LE(Sides[I].Pairs.size(), Sides[I].Sent.size());
        for (std::size_t C = 0; C < Sides[I].Pairs.size(); ++C)
            ASSERT_EQ(Sides[I].Pairs[C].Ship[Mine].Controls, Sides[I].Sent[C]) << "side " << I << ", cycle " << C;
    }
}

NetDuelOptions Options(const char* Version = "1.0.2") {
    NetDuelOptions O;
    O.ProgramVersion = Version;
    O.ScenarioFormat = 44;
    O.Clock = TestClock;
    return O;
}

void Begin(Side (&Sides)[2], const NetLinkFaults& Faults, const char* GuestVersion = "1.0.2") {
    TestTime = 1000;
    NetLink* A = nullptr;
    NetLink* B = nullptr;
    NetLinkMemoryPair(&A, &B, Faults, TestClock);
    Sides[0].Duel = NetDuelBegin(A, NETDUEL_HOST, Options());
    Sides[1].Duel = NetDuelBegin(B, NETDUEL_GUEST, Options(GuestVersion));
    NetDuelSetup Setup;
    Setup.Seed = 99;
    Setup.FieldWidth = 800;
    Setup.FieldHeight = 600;
    Setup.Scenario = "EnableSun=1\n";
    NetDuelOffer(Sides[0].Duel, Setup);
}

void Finish(Side (&Sides)[2]) {
    for (Side& S : Sides) NetDuelFinish(S.Duel);
}

TEST(NetDuel, TwoSidesPlayTheSameCyclesThroughABadLine) {
    const struct {
        const char* Name;
        NetLinkFaults Faults;
    } Lines[] = {
        {"clean", {}},
        {"delay", {0, 20, 0, 0, 3}},
        {"loss", {10, 5, 0, 0, 5}},
        {"reordering and duplication", {0, 10, 40, 30, 7}},
        {"everything at once", {15, 30, 30, 20, 11}},
    };
    for (const auto& Line : Lines) {
        SCOPED_TRACE(Line.Name);
        Side Sides[2];
        Begin(Sides, Line.Faults);
        for (int Step = 0; Step < 20000 && Sides[1].Hashes.size() < 3000; ++Step) Tick(Sides, 10);
        EXPECT_EQ(NetDuelPhaseOf(Sides[0].Duel), NETDUEL_PLAYING) << NetDuelEndText(Sides[0].Duel);
        EXPECT_EQ(NetDuelPhaseOf(Sides[1].Duel), NETDUEL_PLAYING) << NetDuelEndText(Sides[1].Duel);
        ASSERT_GE(Sides[1].Hashes.size(), 3000u);
        // The guest took what the host offered, its delay chosen for the line.
        EXPECT_EQ(NetDuelSetupOf(Sides[1].Duel).Seed, 99u);
        EXPECT_EQ(NetDuelSetupOf(Sides[1].Duel).Scenario, "EnableSun=1\n");
        EXPECT_EQ(NetDuelSetupOf(Sides[1].Duel).InputDelay,
                  InputDelayForRoundTrip(2 * Line.Faults.DelayMs + Line.Faults.JitterMs));
        // Neither side ran ahead by more than the delay, and both played the same.
        const auto Apart = static_cast<std::int64_t>(Sides[0].Hashes.size()) -
                           static_cast<std::int64_t>(Sides[1].Hashes.size());
        EXPECT_LE(std::abs(Apart), std::max(Sides[0].MostDelay, Sides[1].MostDelay));
        ExpectTheSameCycles(Sides);
        Finish(Sides);
    }
}

// The line's delay grows mid-duel and shrinks again: each side's delay
// follows its measured round trip up and, after a while, down, with the
// duel going on throughout and both worlds the same. Ticks of 30 ms, as
// the game's.
TEST(NetDuel, TheInputDelayFollowsTheRoundTripUpAndDownWithNothingLost) {
    Side Sides[2];
    NetLink* Links[2] = {nullptr, nullptr};
    TestTime = 1000;
    NetLinkMemoryPair(&Links[0], &Links[1], NetLinkFaults{0, 10, 0, 0, 3}, TestClock);
    Sides[0].Duel = NetDuelBegin(Links[0], NETDUEL_HOST, Options());
    Sides[1].Duel = NetDuelBegin(Links[1], NETDUEL_GUEST, Options());
    NetDuelSetup Setup;
    Setup.Seed = 5;
    Setup.FieldWidth = 800;
    Setup.FieldHeight = 600;
    NetDuelOffer(Sides[0].Duel, Setup);
    auto Playing = [&] {
        return NetDuelPhaseOf(Sides[0].Duel) == NETDUEL_PLAYING && NetDuelPhaseOf(Sides[1].Duel) == NETDUEL_PLAYING;
    };
    auto Delays = [&] {
        return std::to_string(NetDuelInputDelay(Sides[0].Duel)) + " and " + std::to_string(NetDuelInputDelay(Sides[1].Duel)) +
               " (round trips " + std::to_string(NetDuelRoundTripMs(Sides[0].Duel)) + " and " +
               std::to_string(NetDuelRoundTripMs(Sides[1].Duel)) + " ms)";
    };
    // 10 s on a LAN.
    for (int Step = 0; Step < 333; ++Step) Tick(Sides, 30);
    ASSERT_TRUE(Playing()) << NetDuelEndText(Sides[0].Duel) << NetDuelEndText(Sides[1].Duel);
    EXPECT_EQ(NetDuelInputDelay(Sides[0].Duel), NETDUEL_MIN_DELAY) << Delays();
    EXPECT_EQ(NetDuelInputDelay(Sides[1].Duel), NETDUEL_MIN_DELAY) << Delays();
    EXPECT_EQ(Sides[0].MostDelay, NETDUEL_MIN_DELAY) << "it flapped";

    // 150 ms each way: both rise within a few seconds to what 300 ms needs
    // (the pings' round trip, less the cycle its waits for the ticks add).
    NetLinkSetFaults(Links[0], NetLinkFaults{0, 150, 0, 0, 3});
    const int Slow = InputDelayForRoundTrip(300 - 1000 / CYCLES_PER_SECOND);
    const std::int64_t SlowFrom = TestTime;
    while (Playing() && TestTime - SlowFrom < 10000 &&
           (NetDuelInputDelay(Sides[0].Duel) < Slow || NetDuelInputDelay(Sides[1].Duel) < Slow))
        Tick(Sides, 30);
    EXPECT_LE(TestTime - SlowFrom, 5000) << Delays();
    const std::size_t RoseAt = Sides[0].Hashes.size();
    for (int Step = 0; Step < 666; ++Step) Tick(Sides, 30);
    ASSERT_TRUE(Playing()) << NetDuelEndText(Sides[0].Duel) << NetDuelEndText(Sides[1].Duel);
    // With the delay the line needs, the game goes on at nearly its pace.
    EXPECT_GE(Sides[0].Hashes.size() - RoseAt, 600u) << Delays();
    EXPECT_LE(std::max(Sides[0].MostDelay, Sides[1].MostDelay), InputDelayForRoundTrip(300)) << Delays();

    // Back on the LAN: the delays come down step by step, to the least.
    NetLinkSetFaults(Links[0], NetLinkFaults{0, 10, 0, 0, 3});
    const std::int64_t FastFrom = TestTime;
    while (Playing() && TestTime - FastFrom < 60000 &&
           (NetDuelInputDelay(Sides[0].Duel) > NETDUEL_MIN_DELAY || NetDuelInputDelay(Sides[1].Duel) > NETDUEL_MIN_DELAY))
        Tick(Sides, 30);
    EXPECT_EQ(NetDuelInputDelay(Sides[0].Duel), NETDUEL_MIN_DELAY) << Delays();
    EXPECT_EQ(NetDuelInputDelay(Sides[1].Duel), NETDUEL_MIN_DELAY) << Delays();
    // Not all at once: a step at most every settling time.
    EXPECT_GE(TestTime - FastFrom, static_cast<std::int64_t>(Slow - NETDUEL_MIN_DELAY - 1) * NETDUEL_DELAY_SETTLE_MS);
    for (int Step = 0; Step < 333; ++Step) Tick(Sides, 30);
    ASSERT_TRUE(Playing()) << NetDuelEndText(Sides[0].Duel) << NetDuelEndText(Sides[1].Duel);
    EXPECT_EQ(NetDuelInputDelay(Sides[0].Duel), NETDUEL_MIN_DELAY) << Delays();

    ExpectTheSameCycles(Sides);
    EXPECT_GE(Sides[1].Hashes.size(), 1500u);
    EXPECT_GE(NetDuelLastAgreedCycle(Sides[0].Duel), static_cast<std::int64_t>(Sides[1].Hashes.size()) - 2 * NETDUEL_HASH_EVERY);
    Finish(Sides);
}

// A peer that plays on without this side's inputs sends inputs, in order,
// further ahead than any delay allows: refused, and it hears why.
TEST(NetDuel, APeerThatRunsAheadIsRefused) {
    Side Sides[2];
    Begin(Sides, {});
    while (Sides[1].Hashes.size() < 2 * NETDUEL_HASH_EVERY) Tick(Sides, 10);
    Sides[1].Stalled = true;
    // Cycles that leave no world hash before the next is due.
    for (int Cycle = 0; Cycle < NETDUEL_HASH_EVERY / 2; ++Cycle) NetDuelPlayed(Sides[1].Duel, 0);
    CycleInput Input;
    NetDuelNextInput(Sides[1].Duel, 0, &Input);
    for (int Step = 0; Step < 10; ++Step) Tick(Sides, 10), NetDuelService(Sides[1].Duel);
    for (const Side& S : Sides) {
        ASSERT_EQ(NetDuelPhaseOf(S.Duel), NETDUEL_ENDED);
        EXPECT_NE(NetDuelEndText(S.Duel).find("cycles ahead of this side's inputs"), std::string::npos)
            << NetDuelEndText(S.Duel);
    }
    Finish(Sides);
}

TEST(NetDuel, APlantedDesyncIsCaughtAtTheNextHashOnBothSides) {
    Side Sides[2];
    Begin(Sides, NetLinkFaults{0, 10, 0, 0, 1});
    while (Sides[0].Hashes.size() < 100) Tick(Sides, 10);
    Sides[1].Rule = 8;   // from cycle 100 the guest plays by another rule
    const std::size_t Planted = Sides[1].Hashes.size();
    for (int Step = 0; Step < 2000 && NetDuelPhaseOf(Sides[0].Duel) == NETDUEL_PLAYING; ++Step) Tick(Sides, 10);
    for (Side& S : Sides) TestTime += 100, NetDuelService(S.Duel);
    const std::uint32_t Caught = (static_cast<std::uint32_t>(Planted) / NETDUEL_HASH_EVERY + 1) * NETDUEL_HASH_EVERY - 1;
    for (const Side& S : Sides) {
        ASSERT_EQ(NetDuelPhaseOf(S.Duel), NETDUEL_ENDED);
        EXPECT_NE(NetDuelEndText(S.Duel).find("The two games differ from cycle " + std::to_string(Caught) + ":"),
                  std::string::npos)
            << NetDuelEndText(S.Duel);
        EXPECT_LE(S.Hashes.size(), Caught + 1 + NETDUEL_MAX_DELAY);
    }
    Finish(Sides);
}

TEST(NetDuel, ASilentOrVanishedPeerEndsTheDuelWithAMessage) {
    {
        Side Sides[2];
        Begin(Sides, {});
        while (Sides[0].Hashes.size() < 50) Tick(Sides, 10);
        Sides[1].Stalled = true;
        const std::int64_t StalledAt = TestTime;
        while (NetDuelPhaseOf(Sides[0].Duel) == NETDUEL_PLAYING && TestTime - StalledAt < 20000) Tick(Sides, 10);
        EXPECT_EQ(NetDuelEndText(Sides[0].Duel), "The other side has not answered for 5 seconds.");
        EXPECT_GE(TestTime - StalledAt, NETDUEL_TIMEOUT_MS);
        EXPECT_LE(TestTime - StalledAt, NETDUEL_TIMEOUT_MS + 100);
        // Waiting for the peer played nothing.
        EXPECT_LE(Sides[0].Hashes.size(), 50u + NETDUEL_MAX_DELAY);
        Finish(Sides);
    }
    {
        Side Sides[2];
        Begin(Sides, NetLinkFaults{0, 10, 0, 0, 1});
        while (Sides[0].Hashes.size() < 50) Tick(Sides, 10);
        // The guest's program ends without a word: its link just closes.
        Sides[1].Stalled = true;
        NetDuelCutLinkForTest(Sides[1].Duel);
        for (int Step = 0; Step < 100 && NetDuelPhaseOf(Sides[0].Duel) == NETDUEL_PLAYING; ++Step) Tick(Sides, 10);
        EXPECT_EQ(NetDuelPhaseOf(Sides[0].Duel), NETDUEL_ENDED);
        EXPECT_EQ(NetDuelEndText(Sides[0].Duel), "The connection to the other side was lost.");
        Finish(Sides);
    }
    {
        // A side that ends the duel says so.
        Side Sides[2];
        Begin(Sides, NetLinkFaults{0, 10, 0, 0, 1});
        while (Sides[0].Hashes.size() < 50) Tick(Sides, 10);
        NetDuelFinish(Sides[1].Duel);
        Sides[1].Duel = nullptr;
        Sides[1].Stalled = true;
        for (int Step = 0; Step < 100 && NetDuelPhaseOf(Sides[0].Duel) == NETDUEL_PLAYING; ++Step) Tick(Sides, 10);
        EXPECT_EQ(NetDuelEndText(Sides[0].Duel), "The other side ended the duel.");
        NetDuelFinish(Sides[0].Duel);
    }
}

TEST(NetDuel, ADifferentVersionEndsTheHandshakeOnBothSides) {
    Side Sides[2];
    Begin(Sides, NetLinkFaults{0, 10, 0, 0, 1}, "1.0.3");
    for (int Step = 0; Step < 100; ++Step) Tick(Sides, 10);
    for (const Side& S : Sides) {
        EXPECT_EQ(NetDuelPhaseOf(S.Duel), NETDUEL_ENDED);
        EXPECT_NE(NetDuelEndText(S.Duel).find("runs Tyrvane 1.0."), std::string::npos) << NetDuelEndText(S.Duel);
        EXPECT_NE(NetDuelEndText(S.Duel).find("both must run the same version"), std::string::npos);
    }
    EXPECT_TRUE(Sides[0].Hashes.empty());
    EXPECT_TRUE(Sides[1].Hashes.empty());
    Finish(Sides);
}

TEST(NetDuel, AMalformedOutOfTurnOrFloodingPeerEndsTheDuel) {
    // A flood of messages that would be harmless one by one.
    NetMessage Resume;
    Resume.Type = NET_PAUSE;
    const std::vector<std::uint8_t> Flood = EncodeNetMessage(Resume);
    NetMessage Early;
    Early.Type = NET_INPUT;
    Early.Cycle = 500;
    NetMessage Hash;
    Hash.Type = NET_HASH;
    Hash.Cycle = 5;
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        int Copies;
        const char* Why;
    } Cases[] = {
        {"bad version", {9, 6, 0, 0}, 1, "protocol version 9"},
        {"input out of turn", EncodeNetMessage(Early), 1, "an input for cycle 500 where cycle"},
        {"hash off the beat", EncodeNetMessage(Hash), 1, "a world hash for cycle 5"},
        {"flood", Flood, 500, "more than this side takes in a second"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Side Sides[2];
        Begin(Sides, {});
        while (Sides[0].Hashes.size() < 40) Tick(Sides, 10);
        for (int I = 0; I < Case.Copies; ++I) NetDuelSendRawForTest(Sides[1].Duel, Case.Bytes.data(), Case.Bytes.size());
        for (int Step = 0; Step < 10; ++Step) Tick(Sides, 10);
        EXPECT_EQ(NetDuelPhaseOf(Sides[0].Duel), NETDUEL_ENDED);
        EXPECT_NE(NetDuelEndText(Sides[0].Duel).find(Case.Why), std::string::npos) << NetDuelEndText(Sides[0].Duel);
        // The one who sent it hears why.
        EXPECT_EQ(NetDuelPhaseOf(Sides[1].Duel), NETDUEL_ENDED);
        EXPECT_EQ(NetDuelEndText(Sides[1].Duel), NetDuelEndText(Sides[0].Duel));
        Finish(Sides);
    }
}

TEST(NetDuel, APauseOnOneSideStopsBothAndTheOneWhoPausedResumes) {
    Side Sides[2];
    Begin(Sides, NetLinkFaults{0, 10, 0, 0, 1});
    while (Sides[0].Hashes.size() < 60) Tick(Sides, 10);
    NetDuelSetPaused(Sides[1].Duel, true);
    Sides[1].Stalled = true;   // the guest's game stands; its session is still served below
    const std::size_t HostAt = Sides[0].Hashes.size();
    for (int Step = 0; Step < 1000; ++Step) {   // 10 s: longer than the time-out
        Tick(Sides, 10);
        NetDuelService(Sides[1].Duel);
    }
    EXPECT_TRUE(NetDuelPeerPaused(Sides[0].Duel));
    EXPECT_EQ(NetDuelPhaseOf(Sides[0].Duel), NETDUEL_PLAYING) << NetDuelEndText(Sides[0].Duel);
    EXPECT_LE(Sides[0].Hashes.size(), HostAt + NETDUEL_MAX_DELAY);
    NetDuelSetPaused(Sides[1].Duel, false);
    Sides[1].Stalled = false;
    for (int Step = 0; Step < 200; ++Step) Tick(Sides, 10);
    EXPECT_FALSE(NetDuelPeerPaused(Sides[0].Duel));
    EXPECT_GT(Sides[0].Hashes.size(), HostAt + 100);
    Finish(Sides);
}

}   // namespace
