// The network link on ENet, and the in-memory pair the tests use.
#include "netlink.h"

#include <enet/enet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <net/if.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A small deterministic generator for the simulated faults.
struct FaultDice {
    std::uint32_t State = 1;
    int Percent() {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return static_cast<int>(State % 100u);
    }
    int UpTo(int Most) { return Most <= 0 ? 0 : static_cast<int>(State % static_cast<std::uint32_t>(Most + 1)); }
};

// ---------------------------------------------------------------------------
// In memory

struct InFlight {
    std::int64_t Arrives;
    std::uint64_t Sequence;
    std::vector<std::uint8_t> Bytes;
};
// One direction of the pair.
struct Direction {
    std::uint64_t NextSent = 0;
    std::uint64_t NextDelivered = 0;
    std::vector<InFlight> Wire;
    std::map<std::uint64_t, std::vector<std::uint8_t>> Arrived;
    std::uint64_t Bytes = 0;
    std::int64_t ClosedAt = -1;   // when the sender's goodbye reaches the other side
};
struct MemoryPair {
    NetLinkFaults Faults;
    NetLinkClock Clock = nullptr;
    FaultDice Dice;
    Direction Toward[2];   // Toward[i]: what endpoint i receives
    int Open = 2;          // endpoints not yet closed
};

// ---------------------------------------------------------------------------
// ENet

std::mutex EnetUsers;
int EnetUserCount = 0;

struct Delayed {
    std::chrono::steady_clock::time_point Due;
    std::vector<std::uint8_t> Bytes;
};

struct EnetSide {
    ENetHost* Host = nullptr;
    ENetPeer* Peer = nullptr;
    std::thread Service;
    std::mutex Lock;
    std::condition_variable Arrival;
    std::deque<std::vector<std::uint8_t>> Outgoing;
    std::deque<Delayed> Incoming;
    NetLinkState State = NETLINK_WAITING;
    int RoundTrip = 0;
    NetLinkTraffic Traffic;
    NetLinkFaults Faults;
    FaultDice Dice;
    bool Stop = false;
};

// Faults for the intercept callback, which is given only the host.
std::mutex InterceptLock;
std::map<const ENetHost*, EnetSide*> InterceptSides;

int ENET_CALLBACK DropSome(ENetHost* Host, ENetEvent*) {
    std::lock_guard<std::mutex> Guard(InterceptLock);
    const auto Found = InterceptSides.find(Host);
    if (Found == InterceptSides.end()) return 0;
    EnetSide& Side = *Found->second;
    return Side.Faults.LossPercent > 0 && Side.Dice.Percent() < Side.Faults.LossPercent ? 1 : 0;
}

// ENet starts a peer's round-trip estimate at 500 ms, and a reliable
// command is first retried after the estimate, then after twice as long each
// time. Its timer is looked at only once the oldest unacknowledged command's
// is due, so a command lost before the first acknowledgement (its own
// keep-alive ping, or the first inputs) holds back the retries of all sent
// after it: 0.5, 1, 2 and 4 s, and a side that lost two packets at the start
// of a duel could be silent for the 5 s after which the other gives it up.
// A start near a LAN's keeps that to a fraction of a second; the estimate
// then follows what is measured, and a longer line only retries early.
void StartRoundTripEstimate(ENetPeer* Peer) {
    Peer->roundTripTime = 50;
    Peer->roundTripTimeVariance = 12;
}

bool UseEnet(std::string* Error) {
    std::lock_guard<std::mutex> Guard(EnetUsers);
    if (EnetUserCount == 0 && enet_initialize() != 0) {
        if (Error != nullptr) *Error = "The network library could not be started";
        return false;
    }
    ++EnetUserCount;
    return true;
}

void LeaveEnet() {
    std::lock_guard<std::mutex> Guard(EnetUsers);
    if (--EnetUserCount == 0) enet_deinitialize();
}

// The link's thread: sends what is queued and takes what comes, waiting in
// the socket (a few milliseconds at a time) rather than spinning.
void ServiceEnet(EnetSide* Side) {
    for (;;) {
        {
            std::lock_guard<std::mutex> Guard(Side->Lock);
            if (Side->Stop) break;
            if (Side->Peer != nullptr && Side->State == NETLINK_CONNECTED) {
                while (!Side->Outgoing.empty()) {
                    const std::vector<std::uint8_t>& Bytes = Side->Outgoing.front();
                    ENetPacket* Packet = enet_packet_create(Bytes.data(), Bytes.size(), ENET_PACKET_FLAG_RELIABLE);
                    if (Packet != nullptr && enet_peer_send(Side->Peer, 0, Packet) != 0) enet_packet_destroy(Packet);
                    Side->Outgoing.pop_front();
                }
            }
        }
        ENetEvent Event;
        int Got = enet_host_service(Side->Host, &Event, 5);
        while (Got > 0) {
            std::lock_guard<std::mutex> Guard(Side->Lock);
            switch (Event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (Side->Peer == nullptr || Side->Peer == Event.peer) {
                    Side->Peer = Event.peer;
                    // A peer that has not answered for 5 s is gone.
                    enet_peer_timeout(Event.peer, 0, 5000, 5000);
                    if (Event.peer->lastReceiveTime == 0) StartRoundTripEstimate(Event.peer);
                    Side->State = NETLINK_CONNECTED;
                } else {
                    enet_peer_disconnect_now(Event.peer, 0);
                }
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (Event.peer == Side->Peer) {
                    Delayed Message;
                    Message.Due = std::chrono::steady_clock::now() +
                                  std::chrono::milliseconds(Side->Faults.DelayMs + Side->Dice.UpTo(Side->Faults.JitterMs));
                    // What arrives later is never handed over earlier.
                    if (!Side->Incoming.empty()) Message.Due = std::max(Message.Due, Side->Incoming.back().Due);
                    Message.Bytes.assign(Event.packet->data, Event.packet->data + Event.packet->dataLength);
                    Side->Incoming.push_back(std::move(Message));
                    Side->Arrival.notify_all();
                }
                enet_packet_destroy(Event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (Event.peer == Side->Peer) {
                    Side->Peer = nullptr;
                    Side->State = NETLINK_CLOSED;
                    Side->Arrival.notify_all();
                }
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
            }
            Got = enet_host_check_events(Side->Host, &Event);
        }
        std::lock_guard<std::mutex> Guard(Side->Lock);
        if (Got < 0) {
            Side->State = NETLINK_CLOSED;
            Side->Arrival.notify_all();
        }
        if (Side->Peer != nullptr) Side->RoundTrip = static_cast<int>(Side->Peer->roundTripTime);
        Side->Traffic.BytesSent = Side->Host->totalSentData;
        Side->Traffic.BytesReceived = Side->Host->totalReceivedData;
    }
}

EnetSide* StartEnet(ENetHost* Host, ENetPeer* Peer) {
    auto* Side = new EnetSide;
    Side->Host = Host;
    Side->Peer = Peer;
    {
        std::lock_guard<std::mutex> Guard(InterceptLock);
        InterceptSides[Host] = Side;
    }
    Host->intercept = DropSome;
    Side->Service = std::thread(ServiceEnet, Side);
    return Side;
}

}   // namespace

struct NetLink {
    std::unique_ptr<EnetSide> Enet;
    std::shared_ptr<MemoryPair> Memory;
    int Side = 0;   // in the pair
};

NetLink* NetLinkHost(std::uint16_t Port, std::string* Error) {
    if (!UseEnet(Error)) return nullptr;
    ENetAddress Address;
    Address.host = ENET_HOST_ANY;
    Address.port = Port;
    ENetHost* Host = enet_host_create(&Address, 1, 1, 0, 0);
    if (Host == nullptr) {
        if (Error != nullptr) *Error = "Port " + std::to_string(Port) + " cannot be opened (is another program using it?)";
        LeaveEnet();
        return nullptr;
    }
    auto* Link = new NetLink;
    Link->Enet.reset(StartEnet(Host, nullptr));
    return Link;
}

NetLink* NetLinkConnect(const std::string& Name, std::uint16_t Port, std::string* Error) {
    if (!UseEnet(Error)) return nullptr;
    ENetAddress Address;
    if (enet_address_set_host(&Address, Name.c_str()) != 0) {
        if (Error != nullptr) *Error = "The address '" + Name + "' cannot be found";
        LeaveEnet();
        return nullptr;
    }
    Address.port = Port;
    ENetHost* Host = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetPeer* Peer = Host != nullptr ? enet_host_connect(Host, &Address, 1, 0) : nullptr;
    if (Peer == nullptr) {
        if (Host != nullptr) enet_host_destroy(Host);
        if (Error != nullptr) *Error = "No connection can be made";
        LeaveEnet();
        return nullptr;
    }
    enet_peer_timeout(Peer, 0, 5000, 5000);
    StartRoundTripEstimate(Peer);
    auto* Link = new NetLink;
    Link->Enet.reset(StartEnet(Host, Peer));
    return Link;
}

std::uint16_t NetLinkPort(const NetLink* Link) {
    if (Link == nullptr || !Link->Enet) return 0;
    ENetAddress Address;
    if (enet_socket_get_address(Link->Enet->Host->socket, &Address) != 0) return 0;
    return Address.port;
}

void NetLinkMemoryPair(NetLink** A, NetLink** B, const NetLinkFaults& Faults, NetLinkClock Clock) {
    auto Pair = std::make_shared<MemoryPair>();
    Pair->Faults = Faults;
    Pair->Clock = Clock;
    Pair->Dice.State = Faults.Seed != 0 ? Faults.Seed : 1;
    *A = new NetLink{nullptr, Pair, 0};
    *B = new NetLink{nullptr, Pair, 1};
}

void NetLinkSetFaults(NetLink* Link, const NetLinkFaults& Faults) {
    if (Link == nullptr) return;
    if (Link->Memory) {
        Link->Memory->Faults = Faults;
        return;
    }
    std::lock_guard<std::mutex> Guard(InterceptLock);
    Link->Enet->Faults = Faults;
    Link->Enet->Dice.State = Faults.Seed != 0 ? Faults.Seed : 1;
}

void NetLinkSend(NetLink* Link, const std::uint8_t* Bytes, std::size_t Size) {
    if (Link == nullptr || Size > NETLINK_MAX_MESSAGE) return;
    if (Link->Enet) {
        std::lock_guard<std::mutex> Guard(Link->Enet->Lock);
        if (Link->Enet->State == NETLINK_CONNECTED) Link->Enet->Outgoing.emplace_back(Bytes, Bytes + Size);
        return;
    }
    MemoryPair& Pair = *Link->Memory;
    Direction& Way = Pair.Toward[1 - Link->Side];
    if (Way.ClosedAt >= 0 || Pair.Toward[Link->Side].ClosedAt >= 0) return;
    const NetLinkFaults& F = Pair.Faults;
    const std::int64_t Now = Pair.Clock();
    const std::uint64_t Sequence = Way.NextSent++;
    // Each loss costs a retransmission time, as a reliable sender's would.
    const int Retransmit = 2 * F.DelayMs + F.JitterMs + 50;
    std::int64_t Arrives = Now;
    for (int Tries = 0; Tries < 20 && F.LossPercent > 0 && Pair.Dice.Percent() < F.LossPercent; ++Tries)
        Arrives += Retransmit;
    Arrives += F.DelayMs + Pair.Dice.UpTo(F.JitterMs);
    Way.Wire.push_back({Arrives, Sequence, std::vector<std::uint8_t>(Bytes, Bytes + Size)});
    if (F.DuplicatePercent > 0 && Pair.Dice.Percent() < F.DuplicatePercent)
        Way.Wire.push_back({Arrives + 1 + Pair.Dice.UpTo(F.JitterMs), Sequence,
                            std::vector<std::uint8_t>(Bytes, Bytes + Size)});
}

// Moves what has arrived by now off the wire, in the order of sending,
// each packet once.
static void Arrive(MemoryPair& Pair, Direction& Way) {
    const std::int64_t Now = Pair.Clock();
    auto Landed = std::stable_partition(Way.Wire.begin(), Way.Wire.end(),
                                        [Now](const InFlight& Packet) { return Packet.Arrives > Now; });
    for (auto Packet = Landed; Packet != Way.Wire.end(); ++Packet) {
        if (Packet->Sequence < Way.NextDelivered || Way.Arrived.count(Packet->Sequence) != 0) continue;
        Way.Bytes += Packet->Bytes.size();
        Way.Arrived.emplace(Packet->Sequence, std::move(Packet->Bytes));
    }
    Way.Wire.erase(Landed, Way.Wire.end());
}

bool NetLinkReceive(NetLink* Link, std::vector<std::uint8_t>* Message, int WaitMs) {
    if (Link == nullptr) return false;
    if (Link->Enet) {
        EnetSide& Side = *Link->Enet;
        std::unique_lock<std::mutex> Guard(Side.Lock);
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(WaitMs, 0));
        for (;;) {
            const auto Now = std::chrono::steady_clock::now();
            if (!Side.Incoming.empty() && Side.Incoming.front().Due <= Now) {
                *Message = std::move(Side.Incoming.front().Bytes);
                Side.Incoming.pop_front();
                return true;
            }
            if (Now >= Deadline || Side.Stop) return false;
            auto Until = Deadline;
            if (!Side.Incoming.empty()) Until = std::min(Until, Side.Incoming.front().Due);
            Side.Arrival.wait_until(Guard, Until);
        }
    }
    MemoryPair& Pair = *Link->Memory;
    Direction& Way = Pair.Toward[Link->Side];
    Arrive(Pair, Way);
    const auto Next = Way.Arrived.find(Way.NextDelivered);
    if (Next == Way.Arrived.end()) return false;
    *Message = std::move(Next->second);
    Way.Arrived.erase(Next);
    ++Way.NextDelivered;
    return true;
}

NetLinkState NetLinkStateOf(NetLink* Link) {
    if (Link == nullptr) return NETLINK_CLOSED;
    if (Link->Enet) {
        std::lock_guard<std::mutex> Guard(Link->Enet->Lock);
        // Closed once everything that came before the goodbye is taken.
        if (Link->Enet->State == NETLINK_CLOSED && !Link->Enet->Incoming.empty()) return NETLINK_CONNECTED;
        return Link->Enet->State;
    }
    const Direction& Way = Link->Memory->Toward[Link->Side];
    return Way.ClosedAt >= 0 && Link->Memory->Clock() >= Way.ClosedAt ? NETLINK_CLOSED : NETLINK_CONNECTED;
}

int NetLinkRoundTripMs(NetLink* Link) {
    if (Link == nullptr) return 0;
    if (Link->Enet) {
        std::lock_guard<std::mutex> Guard(Link->Enet->Lock);
        return Link->Enet->RoundTrip;
    }
    return 2 * Link->Memory->Faults.DelayMs + Link->Memory->Faults.JitterMs;
}

NetLinkTraffic NetLinkTrafficOf(NetLink* Link) {
    if (Link == nullptr) return {};
    if (Link->Enet) {
        std::lock_guard<std::mutex> Guard(Link->Enet->Lock);
        return Link->Enet->Traffic;
    }
    return NetLinkTraffic{Link->Memory->Toward[1 - Link->Side].Bytes, Link->Memory->Toward[Link->Side].Bytes};
}

void NetLinkClose(NetLink* Link) {
    if (Link == nullptr) return;
    if (Link->Enet) {
        EnetSide& Side = *Link->Enet;
        {
            std::lock_guard<std::mutex> Guard(Side.Lock);
            Side.Stop = true;
        }
        Side.Service.join();
        // What is queued goes out with the goodbye, for a second at most: the
        // other side then hears that this one left (its last hash, the
        // reason) rather than silence, even when a packet or two must be sent
        // again on a lossy line. Where the line is good it takes a round trip.
        if (Side.Peer != nullptr && Side.State == NETLINK_CONNECTED) {
            for (const std::vector<std::uint8_t>& Bytes : Side.Outgoing) {
                ENetPacket* Packet = enet_packet_create(Bytes.data(), Bytes.size(), ENET_PACKET_FLAG_RELIABLE);
                if (Packet != nullptr && enet_peer_send(Side.Peer, 0, Packet) != 0) enet_packet_destroy(Packet);
            }
            enet_peer_disconnect_later(Side.Peer, 0);
            const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
            ENetEvent Event;
            while (std::chrono::steady_clock::now() < Deadline && enet_host_service(Side.Host, &Event, 10) >= 0) {
                if (Event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(Event.packet);
                if (Event.type == ENET_EVENT_TYPE_DISCONNECT) break;
            }
        }
        {
            std::lock_guard<std::mutex> Guard(InterceptLock);
            InterceptSides.erase(Side.Host);
        }
        enet_host_destroy(Side.Host);
        delete Link;
        LeaveEnet();
        return;
    }
    MemoryPair& Pair = *Link->Memory;
    Pair.Toward[1 - Link->Side].ClosedAt = Pair.Clock() + Pair.Faults.DelayMs;
    Pair.Toward[Link->Side].ClosedAt = Pair.Clock();
    delete Link;
}

std::vector<std::string> NetLinkLocalAddresses() {
    std::vector<std::string> Found, Loopback;
    ifaddrs* List = nullptr;
    if (getifaddrs(&List) != 0) return Found;
    for (const ifaddrs* Entry = List; Entry != nullptr; Entry = Entry->ifa_next) {
        if (Entry->ifa_addr == nullptr || Entry->ifa_addr->sa_family != AF_INET) continue;
        if ((Entry->ifa_flags & IFF_UP) == 0) continue;
        sockaddr_in Address;
        std::memcpy(&Address, Entry->ifa_addr, sizeof Address);
        char Text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &Address.sin_addr, Text, sizeof Text) == nullptr) continue;
        ((Entry->ifa_flags & IFF_LOOPBACK) != 0 ? Loopback : Found).emplace_back(Text);
    }
    freeifaddrs(List);
    Found.insert(Found.end(), Loopback.begin(), Loopback.end());
    return Found;
}
