// netduel: one duel between this program and another over a network link
// (platform/netlink.h): the handshake, the lockstep of the two sides' ship
// inputs, the check that both worlds stay the same, pauses, and every way
// the duel can end.
//
// The host flies the green ship, the guest the red one. The host offers
// its scenario (the lines of a scenario file), field size, random seed and
// the first input delay d; the guest takes them. Then each side, before it
// plays cycle n, sends what its player holds for cycle n + d, and plays
// cycle n only with both sides' input for it (cycles 0 .. d-1 hold nothing
// on either side). Neither side runs ahead of the other by more than d.
// Every NETDUEL_HASH_EVERY cycles both send a hash of the world after the
// cycle (WorldHash) and compare: a difference ends the duel on both sides.
//
// Each side then keeps its own d to the round trip it measures all the
// time (its pings, answered at once, every NETDUEL_PING_EVERY_MS), without
// asking the other: what must hold is only that a side sends every cycle's
// input once, in order, and plays its own input for a cycle as it sent it.
// When d grows, the cycles it skips over take the last input sent; when it
// shrinks, nothing is sent until n + d passes the last cycle sent. So the
// other side may be up to NETDUEL_MAX_DELAY cycles ahead of this side's
// inputs, never more.
//
// A session is a plain value for one thread; several may live in one
// process (the tests play both sides in one). Its time is the clock given
// to it, so a test on the in-memory link is deterministic. Whatever the
// other side sends is checked (netmessage.h); a message that cannot be
// used, too many or too large messages, silence for NETDUEL_TIMEOUT_MS, a
// different program version or scenario format all end the session with
// a text that says so, and tell the other side when it can still hear.
#pragma once

#include <cstdint>
#include <string>

#include "controls.h"
#include "platform/netlink.h"

struct NetDuel;

enum NetDuelRole : int { NETDUEL_HOST = 0, NETDUEL_GUEST = 1 };
enum NetDuelPhase : int { NETDUEL_HANDSHAKE = 0, NETDUEL_PLAYING = 1, NETDUEL_ENDED = 2 };

constexpr int NETDUEL_HASH_EVERY = 32;
constexpr int NETDUEL_TIMEOUT_MS = 5000;
constexpr int NETDUEL_MIN_DELAY = 2;
constexpr int NETDUEL_MAX_DELAY = 8;
// How often each side asks for the round trip (also its sign of life while
// it waits), and how the delay follows it: it rises as soon as the smoothed
// round trip needs more, and falls by a cycle only after the round trip has
// stayed NETDUEL_DELAY_MARGIN_MS below what the smaller delay allows for
// NETDUEL_DELAY_SETTLE_MS, so that it does not flap at a boundary.
constexpr int NETDUEL_PING_EVERY_MS = 500;
constexpr int NETDUEL_DELAY_MARGIN_MS = 20;
constexpr int NETDUEL_DELAY_SETTLE_MS = 2000;

// What the host hands the guest at the start.
struct NetDuelSetup {
    std::uint32_t Seed = 0;
    int FieldWidth = 0;
    int FieldHeight = 0;
    int InputDelay = 0;      // the first; 0 in an offer: chosen from the greeting's round trip
    std::string Scenario;    // the lines of a scenario file
};

using NetDuelClock = std::int64_t (*)();

struct NetDuelOptions {
    std::string ProgramVersion;
    int ScenarioFormat = 0;
    NetDuelClock Clock = nullptr;
    // What the other side may send in one second; more ends the duel. A
    // paced game sends about 38 messages a second (33 inputs, a hash, two
    // pings and two answers).
    int MessagesPerSecond = 120;
    int BytesPerSecond = 16384;
};

// Starts a session on Link, which it takes (and closes when it ends).
NetDuel* NetDuelBegin(NetLink* Link, NetDuelRole Role, const NetDuelOptions& Options);
// Says goodbye when the duel still runs, closes the link and frees the
// session. Null is allowed.
void NetDuelFinish(NetDuel* Duel);

// Host: what to offer the guest, sent as soon as the two have greeted each other.
void NetDuelOffer(NetDuel* Duel, const NetDuelSetup& Setup);
// Takes what has arrived and keeps the time-outs; false once the duel has ended.
bool NetDuelService(NetDuel* Duel);
// Waits up to WaitMs for the next message from the other side (on an ENet
// link; the in-memory link never waits) and takes it.
void NetDuelWait(NetDuel* Duel, int WaitMs);
NetDuelPhase NetDuelPhaseOf(const NetDuel* Duel);
// The setup both sides play (the first input delay chosen): valid while playing.
const NetDuelSetup& NetDuelSetupOf(const NetDuel* Duel);
// The input delay this side sends its inputs with now.
int NetDuelInputDelay(const NetDuel* Duel);
// Why the duel ended ("" while it runs).
const std::string& NetDuelEndText(const NetDuel* Duel);
// Ends the duel here for Why and tells the other side.
void NetDuelEnd(NetDuel* Duel, const std::string& Why);
// The ship this side flies.
ShipSide NetDuelLocalShip(const NetDuel* Duel);

// Before a cycle: sends Local, what this side's player holds now, as its
// input for the cycle d ahead (once per cycle, however often it is asked),
// then true with both sides' inputs for the next cycle in Input when the
// other side's has come. The caller then plays the cycle and calls
// NetDuelPlayed. False while it has not come (the tick plays no cycle).
bool NetDuelNextInput(NetDuel* Duel, ShipControls Local, CycleInput* Input);
// After the cycle NetDuelNextInput gave: Hash is the world's (WorldHash).
void NetDuelPlayed(NetDuel* Duel, std::uint64_t Hash);
// The last cycle whose world hashes both sides found the same, or -1.
std::int64_t NetDuelLastAgreedCycle(const NetDuel* Duel);
// Cycles played in the duel so far (across its games).
std::uint32_t NetDuelCycles(const NetDuel* Duel);

// This side paused (true) or resumed; the other side is told.
void NetDuelSetPaused(NetDuel* Duel, bool Paused);
bool NetDuelPeerPaused(const NetDuel* Duel);

NetLinkTraffic NetDuelTraffic(const NetDuel* Duel);
// The smoothed round trip of the pings (before the first answer: the
// greeting's, or the link's when that is larger).
int NetDuelRoundTripMs(const NetDuel* Duel);

// The input delay for a measured round trip: 2 cycles on a LAN, more as
// the round trip grows, so that a side's input arrives before the other
// side needs it (4 cycles for 150 ms).
int InputDelayForRoundTrip(int RoundTripMs);

// A hash of everything the next cycles depend on in the running game: the
// cycle, the end-of-game state (its timer only while it runs) and score,
// and every object's kind, place, motion, heading, supplies and timers.
// Game thread.
std::uint64_t WorldHash();

// Tests: sends raw bytes as if they were a message of this side.
void NetDuelSendRawForTest(NetDuel* Duel, const std::uint8_t* Bytes, std::size_t Size);
// Tests: the link goes as if this side's program had been killed (no goodbye).
void NetDuelCutLinkForTest(NetDuel* Duel);
