// platform netlink: one reliable, ordered stream of byte messages between
// this program and one other, for the network duel (netduel.h).
//
// Two backends behind the same functions:
// - ENet over UDP (NetLinkHost, NetLinkConnect): a thread of the link's own
//   services the socket all the time, so the link answers the other side
//   while the game stands (a pause, a dialog); its functions may be called
//   from any thread.
// - An in-memory pair of linked endpoints (NetLinkMemoryPair) for the tests,
//   on a clock the test advances, with simulated loss, delay, reordering and
//   duplication under the same reliable, ordered delivery: what ENet does
//   with a bad line. Deterministic: the same seed gives the same deliveries.
//   Its endpoints are for one thread.
//
// A host listens on one port for one peer only, and only while its link
// exists: NetLinkClose closes the socket. Messages are opaque bytes here;
// what they mean and whether they can be trusted is the game's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NetLink;

enum NetLinkState : int {
    NETLINK_WAITING = 0,     // a host without a peer yet, or a guest still connecting
    NETLINK_CONNECTED = 1,
    NETLINK_CLOSED = 2,      // the peer went, timed out, or never answered
};

// The port a host listens on unless the player picks another. UDP.
constexpr std::uint16_t NETLINK_DEFAULT_PORT = 27960;
// The largest message the link carries; larger ones are not sent.
constexpr std::size_t NETLINK_MAX_MESSAGE = 8192;

// Listens on Port (0: a free port the system picks; NetLinkPort names it)
// on every address of this machine; null with the reason in Error.
NetLink* NetLinkHost(std::uint16_t Port, std::string* Error);
// Connects to Address (a name or a dotted address) on Port; null with the
// reason in Error when the name cannot be resolved. Whether the other side
// answers shows in NetLinkStateOf.
NetLink* NetLinkConnect(const std::string& Address, std::uint16_t Port, std::string* Error);
// The local port of the link.
std::uint16_t NetLinkPort(const NetLink* Link);

// What the in-memory pair (and a test's shim on ENet) does to the packets
// below the reliable delivery: a lost packet is sent again after a
// retransmission time, so loss shows as delay; a duplicate is dropped;
// jitter reorders packets, which delivery puts back in order.
struct NetLinkFaults {
    int LossPercent = 0;
    int DelayMs = 0;        // one way
    int JitterMs = 0;       // up to this much more, per packet
    int DuplicatePercent = 0;
    std::uint32_t Seed = 1;
};
// Milliseconds on the test's clock.
using NetLinkClock = std::int64_t (*)();
// Two endpoints joined to each other, both connected.
void NetLinkMemoryPair(NetLink** A, NetLink** B, const NetLinkFaults& Faults, NetLinkClock Clock);
// For an ENet link: delays what arrives by Faults.DelayMs (plus jitter) and
// drops Faults.LossPercent of the datagrams that arrive (ENet sends them
// again). For the tests' measurements.
void NetLinkSetFaults(NetLink* Link, const NetLinkFaults& Faults);

// Queues a message for the peer; messages longer than NETLINK_MAX_MESSAGE,
// or sent on a link that is not connected, are dropped.
void NetLinkSend(NetLink* Link, const std::uint8_t* Bytes, std::size_t Size);
// Takes the next message that has arrived, waiting up to WaitMs for one on
// an ENet link (the in-memory pair never waits: its clock is the test's).
bool NetLinkReceive(NetLink* Link, std::vector<std::uint8_t>* Message, int WaitMs);
NetLinkState NetLinkStateOf(NetLink* Link);
// The measured round trip in milliseconds (0 before anything was measured).
int NetLinkRoundTripMs(NetLink* Link);
// Bytes the link has put on the wire and taken from it so far (for ENet
// with ENet's own headers, without those of UDP and IP).
struct NetLinkTraffic {
    std::uint64_t BytesSent = 0;
    std::uint64_t BytesReceived = 0;
};
NetLinkTraffic NetLinkTrafficOf(NetLink* Link);
// Says goodbye to the peer (what is queued is sent first, briefly), stops
// listening and frees the link. Null is allowed.
void NetLinkClose(NetLink* Link);

// The IPv4 addresses of this machine's interfaces that are up, loopback
// last, for the host dialog to show.
std::vector<std::string> NetLinkLocalAddresses();
