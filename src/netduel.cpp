// The network duel's session: handshake, lockstep, world hashes, endings.
#include "netduel.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "globals.h"
#include "netmessage.h"

struct NetDuel {
    NetLink* Link = nullptr;
    NetDuelRole Role = NETDUEL_HOST;
    NetDuelOptions Options;
    NetDuelPhase Phase = NETDUEL_HANDSHAKE;
    std::string EndText;

    bool HelloSent = false;
    bool PeerGreeted = false;
    bool Offered = false;
    NetDuelSetup Setup;
    std::int64_t HelloSentAt = 0;
    int MeasuredRoundTrip = 0;

    // Lockstep: the next cycle to play, the next this side sends an input
    // for, and the next the other side's input is due for; the delay this
    // side sends with now, and the last input it sent.
    std::uint32_t Next = 0;
    std::uint32_t NextSent = 0;
    std::uint32_t NextRemote = 0;
    int Delay = 0;
    ShipControls LastSentControls = 0;
    std::map<std::uint32_t, ShipControls> LocalInputs, RemoteInputs;
    std::map<std::uint32_t, std::uint64_t> LocalHashes, RemoteHashes;
    std::uint32_t LastAgreed = 0;
    bool AnyAgreed = false;

    // The pings not yet answered (their stamps, oldest first: the other
    // side answers each as it takes it, in order), the smoothed round trip
    // (-1 before the first answer), and since when it would allow a
    // smaller delay (-1: it does not).
    std::deque<std::uint32_t> PingsOut;
    std::int64_t LastPingAt = 0;
    int SmoothedRoundTrip = -1;
    std::int64_t LowerSince = -1;

    bool PeerPaused = false;
    std::int64_t LastHeard = 0;
    std::int64_t WindowStart = 0;
    int WindowMessages = 0;
    std::size_t WindowBytes = 0;
};

static std::int64_t Now(const NetDuel* Duel) { return Duel->Options.Clock(); }

static void Send(NetDuel* Duel, const NetMessage& Message) {
    const std::vector<std::uint8_t> Bytes = EncodeNetMessage(Message);
    NetLinkSend(Duel->Link, Bytes.data(), Bytes.size());
}

static void EndHere(NetDuel* Duel, const std::string& Why, bool TellPeer) {
    if (Duel->Phase == NETDUEL_ENDED) return;
    if (TellPeer) {
        NetMessage Bye;
        Bye.Type = NET_BYE;
        Bye.Reason = Why;
        Send(Duel, Bye);
    }
    Duel->Phase = NETDUEL_ENDED;
    Duel->EndText = Why;
}

int InputDelayForRoundTrip(int RoundTripMs) {
    // The other side's input must arrive within d cycles of 30 ms: half a
    // round trip, with a cycle to spare for jitter and the tick.
    const int Delay = 2 + (RoundTripMs > 0 ? RoundTripMs / 60 : 0);
    return Delay < NETDUEL_MIN_DELAY ? NETDUEL_MIN_DELAY : Delay > NETDUEL_MAX_DELAY ? NETDUEL_MAX_DELAY : Delay;
}

// A ping's round trip holds the line's both ways and, on each side, the
// wait of the ping or its answer for that side's next service: half a
// cycle on average, a cycle in all. That is taken off: what is left is the
// line's round trip, which InputDelayForRoundTrip is for (an input waits
// only once, on the other side).
static int LineRoundTrip(int PingRoundTrip) {
    constexpr int CycleMs = 1000 / CYCLES_PER_SECOND;
    return PingRoundTrip > CycleMs ? PingRoundTrip - CycleMs : 0;
}

NetDuel* NetDuelBegin(NetLink* Link, NetDuelRole Role, const NetDuelOptions& Options) {
    auto* Duel = new NetDuel;
    Duel->Link = Link;
    Duel->Role = Role;
    Duel->Options = Options;
    Duel->LastHeard = Now(Duel);
    Duel->WindowStart = Duel->LastHeard;
    return Duel;
}

void NetDuelFinish(NetDuel* Duel) {
    if (Duel == nullptr) return;
    EndHere(Duel, "The other side ended the duel.", true);
    NetLinkClose(Duel->Link);
    delete Duel;
}

void NetDuelOffer(NetDuel* Duel, const NetDuelSetup& Setup) {
    Duel->Setup = Setup;
    Duel->Offered = true;
}

NetDuelPhase NetDuelPhaseOf(const NetDuel* Duel) { return Duel->Phase; }
const NetDuelSetup& NetDuelSetupOf(const NetDuel* Duel) { return Duel->Setup; }
int NetDuelInputDelay(const NetDuel* Duel) { return Duel->Delay; }
const std::string& NetDuelEndText(const NetDuel* Duel) { return Duel->EndText; }
void NetDuelEnd(NetDuel* Duel, const std::string& Why) { EndHere(Duel, Why, true); }
ShipSide NetDuelLocalShip(const NetDuel* Duel) { return Duel->Role == NETDUEL_HOST ? GREEN_SHIP : RED_SHIP; }
std::uint32_t NetDuelCycles(const NetDuel* Duel) { return Duel->Next; }
std::int64_t NetDuelLastAgreedCycle(const NetDuel* Duel) {
    return Duel->AnyAgreed ? static_cast<std::int64_t>(Duel->LastAgreed) : -1;
}
bool NetDuelPeerPaused(const NetDuel* Duel) { return Duel->PeerPaused; }
NetLinkTraffic NetDuelTraffic(const NetDuel* Duel) { return NetLinkTrafficOf(Duel->Link); }
int NetDuelRoundTripMs(const NetDuel* Duel) {
    if (Duel->SmoothedRoundTrip >= 0) return Duel->SmoothedRoundTrip;
    // The greeting's round trip includes what the link's own measure may
    // miss (the game's side of a slow line); the larger counts.
    const int Link = NetLinkRoundTripMs(Duel->Link);
    return Link > Duel->MeasuredRoundTrip ? Link : Duel->MeasuredRoundTrip;
}

void NetDuelSetPaused(NetDuel* Duel, bool Paused) {
    if (Duel->Phase == NETDUEL_ENDED) return;
    NetMessage Message;
    Message.Type = NET_PAUSE;
    Message.Paused = Paused ? 1 : 0;
    Send(Duel, Message);
}

void NetDuelSendRawForTest(NetDuel* Duel, const std::uint8_t* Bytes, std::size_t Size) {
    NetLinkSend(Duel->Link, Bytes, Size);
}

void NetDuelCutLinkForTest(NetDuel* Duel) {
    NetLinkClose(Duel->Link);   // the in-memory link says no goodbye of its own
    Duel->Link = nullptr;
}

static void SendHello(NetDuel* Duel) {
    NetMessage Hello;
    Hello.Type = NET_HELLO;
    Hello.ProgramVersion = Duel->Options.ProgramVersion;
    Hello.ScenarioFormat = static_cast<std::uint16_t>(Duel->Options.ScenarioFormat);
    Send(Duel, Hello);
    Duel->HelloSent = true;
    Duel->HelloSentAt = Now(Duel);
}

static void SendStart(NetDuel* Duel) {
    if (Duel->Setup.InputDelay <= 0) Duel->Setup.InputDelay = InputDelayForRoundTrip(NetDuelRoundTripMs(Duel));
    NetMessage Start;
    Start.Type = NET_START;
    Start.Seed = Duel->Setup.Seed;
    Start.FieldWidth = static_cast<std::uint16_t>(Duel->Setup.FieldWidth);
    Start.FieldHeight = static_cast<std::uint16_t>(Duel->Setup.FieldHeight);
    Start.InputDelay = static_cast<std::uint8_t>(Duel->Setup.InputDelay);
    Start.Scenario = Duel->Setup.Scenario;
    Send(Duel, Start);
}

static void StartPlaying(NetDuel* Duel) {
    Duel->Phase = NETDUEL_PLAYING;
    const auto Delay = static_cast<std::uint32_t>(Duel->Setup.InputDelay);
    for (std::uint32_t Early = 0; Early < Delay; ++Early) {
        Duel->LocalInputs[Early] = 0;
        Duel->RemoteInputs[Early] = 0;
    }
    Duel->NextSent = Delay;
    Duel->NextRemote = Delay;
    Duel->Delay = Duel->Setup.InputDelay;
}

// At most this many pings wait for their answers; a side that answers none
// falls silent in other ways too and times out.
constexpr std::size_t MOST_PINGS_OUT = 16;

static void SendPing(NetDuel* Duel) {
    const std::int64_t Time = Now(Duel);
    Duel->LastPingAt = Time;
    if (Duel->PingsOut.size() >= MOST_PINGS_OUT) return;
    NetMessage Ping;
    Ping.Type = NET_PING;
    Ping.Stamp = static_cast<std::uint32_t>(Time);
    Send(Duel, Ping);
    Duel->PingsOut.push_back(Ping.Stamp);
}

// A round trip measured: the smoothed one follows a rise at once by half
// and a fall slowly, by an eighth, so that one fast answer does not lower
// the delay; the delay follows as netduel.h says.
static void TakeRoundTrip(NetDuel* Duel, int Sample) {
    int& Smoothed = Duel->SmoothedRoundTrip;
    if (Smoothed < 0) Smoothed = Sample;
    else if (Sample > Smoothed) Smoothed += (Sample - Smoothed + 1) / 2;
    else Smoothed -= (Smoothed - Sample + 7) / 8;
    if (Duel->Phase != NETDUEL_PLAYING) return;
    const int Wanted = InputDelayForRoundTrip(Smoothed);
    if (Wanted > Duel->Delay) {
        Duel->Delay = Wanted;
        Duel->LowerSince = -1;
    } else if (InputDelayForRoundTrip(Smoothed + NETDUEL_DELAY_MARGIN_MS) < Duel->Delay) {
        const std::int64_t Time = Now(Duel);
        if (Duel->LowerSince < 0) {
            Duel->LowerSince = Time;
        } else if (Time - Duel->LowerSince >= NETDUEL_DELAY_SETTLE_MS) {
            --Duel->Delay;
            Duel->LowerSince = Time;
        }
    } else {
        Duel->LowerSince = -1;
    }
}

static std::string HashText(std::uint64_t Hash) {
    char Text[24];
    std::snprintf(Text, sizeof Text, "%016" PRIx64, Hash);
    return Text;
}

// Compares the hashes both sides have sent for the same cycle.
static void CompareHashes(NetDuel* Duel) {
    while (!Duel->LocalHashes.empty() && !Duel->RemoteHashes.empty()) {
        const auto Local = Duel->LocalHashes.begin();
        const auto Remote = Duel->RemoteHashes.begin();
        if (Local->first != Remote->first) {
            // Hashes come in order on both sides; the older one waits for
            // its partner, which is still on its way.
            if (Local->first < Remote->first) Duel->LocalHashes.erase(Local);
            else Duel->RemoteHashes.erase(Remote);
            continue;
        }
        if (Local->second != Remote->second) {
            std::string Why = "The two games differ from cycle " + std::to_string(Local->first) +
                              ": the world's hash is " + HashText(Local->second) + " on this side and " +
                              HashText(Remote->second) + " on the other";
            Why += Duel->AnyAgreed ? " (they agreed at cycle " + std::to_string(Duel->LastAgreed) + ")." : ".";
            EndHere(Duel, Why, true);
            return;
        }
        Duel->AnyAgreed = true;
        Duel->LastAgreed = Local->first;
        Duel->LocalHashes.erase(Local);
        Duel->RemoteHashes.erase(Remote);
    }
}

static std::string ProgramText(const std::string& Version, int Format) {
    return "Tyrvane " + Version + " (scenario format " + std::to_string(Format) + ")";
}

// One message from the other side, already decoded.
static void Take(NetDuel* Duel, const NetMessage& Message) {
    auto Refuse = [Duel](const std::string& What) {
        EndHere(Duel, "The other side sent a message that cannot be used: " + What + ".", true);
    };
    switch (Message.Type) {
    case NET_HELLO:
        if (Duel->PeerGreeted) return Refuse("a second greeting");
        if (Message.ProgramVersion != Duel->Options.ProgramVersion ||
            Message.ScenarioFormat != Duel->Options.ScenarioFormat)
            return EndHere(Duel,
                           "The other side runs " + ProgramText(Message.ProgramVersion, Message.ScenarioFormat) +
                               ", this side " + ProgramText(Duel->Options.ProgramVersion, Duel->Options.ScenarioFormat) +
                               ": both must run the same version.",
                           true);
        Duel->PeerGreeted = true;
        if (Duel->Role == NETDUEL_HOST) {
            Duel->MeasuredRoundTrip = LineRoundTrip(static_cast<int>(Now(Duel) - Duel->HelloSentAt));
        } else {
            SendHello(Duel);
        }
        return;
    case NET_START: {
        if (Duel->Role != NETDUEL_GUEST || !Duel->PeerGreeted || Duel->Phase != NETDUEL_HANDSHAKE)
            return Refuse("a start out of turn");
        if (Message.InputDelay < NETDUEL_MIN_DELAY || Message.InputDelay > NETDUEL_MAX_DELAY)
            return Refuse("an input delay of " + std::to_string(Message.InputDelay) + " cycles");
        if (Message.FieldWidth < 100 || Message.FieldHeight < 100)
            return Refuse("a field of " + std::to_string(Message.FieldWidth) + " by " +
                          std::to_string(Message.FieldHeight));
        Duel->Setup.Seed = Message.Seed;
        Duel->Setup.FieldWidth = Message.FieldWidth;
        Duel->Setup.FieldHeight = Message.FieldHeight;
        Duel->Setup.InputDelay = Message.InputDelay;
        Duel->Setup.Scenario = Message.Scenario;
        StartPlaying(Duel);
        return;
    }
    case NET_INPUT:
        if (Duel->Phase != NETDUEL_PLAYING) return Refuse("an input before the start");
        // Inputs come in order, one per cycle, never more than the largest
        // delay ahead of what this side has sent: the other side cannot
        // play further than that without this side's inputs, whatever its
        // own delay is.
        if (Message.Cycle != Duel->NextRemote)
            return Refuse("an input for cycle " + std::to_string(Message.Cycle) + " where cycle " +
                          std::to_string(Duel->NextRemote) + " was due");
        if (Message.Cycle > Duel->NextSent + static_cast<std::uint32_t>(NETDUEL_MAX_DELAY))
            return Refuse("an input for cycle " + std::to_string(Message.Cycle) + ", more than " +
                          std::to_string(NETDUEL_MAX_DELAY) + " cycles ahead of this side's inputs (cycle " +
                          std::to_string(Duel->NextSent) + " is this side's next)");
        Duel->RemoteInputs[Message.Cycle] = Message.Controls;
        ++Duel->NextRemote;
        return;
    case NET_HASH:
        if (Duel->Phase != NETDUEL_PLAYING) return Refuse("a world hash before the start");
        if ((Message.Cycle + 1) % NETDUEL_HASH_EVERY != 0 || Message.Cycle >= Duel->NextRemote)
            return Refuse("a world hash for cycle " + std::to_string(Message.Cycle));
        if (!Duel->RemoteHashes.empty() && Message.Cycle <= Duel->RemoteHashes.rbegin()->first)
            return Refuse("a world hash out of order");
        Duel->RemoteHashes[Message.Cycle] = Message.Hash;
        CompareHashes(Duel);
        return;
    case NET_PAUSE:
        Duel->PeerPaused = Message.Paused != 0;
        return;
    case NET_PING: {
        NetMessage Pong;
        Pong.Type = NET_PONG;
        Pong.Stamp = Message.Stamp;
        Send(Duel, Pong);
        return;
    }
    case NET_PONG:
        if (Duel->PingsOut.empty() || Duel->PingsOut.front() != Message.Stamp)
            return Refuse("an answer to a ping this side did not send");
        Duel->PingsOut.pop_front();
        TakeRoundTrip(Duel, LineRoundTrip(static_cast<int>(static_cast<std::uint32_t>(Now(Duel)) - Message.Stamp)));
        return;
    case NET_BYE:
        return EndHere(Duel, Message.Reason.empty() ? "The other side ended the duel." : Message.Reason, false);
    }
}

// One message as it came from the link: counted against the limits,
// decoded, and taken.
static void TakeBytes(NetDuel* Duel, const std::vector<std::uint8_t>& Bytes) {
    const std::int64_t Time = Now(Duel);
    Duel->LastHeard = Time;
    if (Time - Duel->WindowStart >= 1000) {
        Duel->WindowStart = Time;
        Duel->WindowMessages = 0;
        Duel->WindowBytes = 0;
    }
    ++Duel->WindowMessages;
    Duel->WindowBytes += Bytes.size();
    if (Duel->WindowMessages > Duel->Options.MessagesPerSecond ||
        Duel->WindowBytes > static_cast<std::size_t>(Duel->Options.BytesPerSecond)) {
        EndHere(Duel,
                "The other side sent more than this side takes in a second (" +
                    std::to_string(Duel->Options.MessagesPerSecond) + " messages, " +
                    std::to_string(Duel->Options.BytesPerSecond) + " bytes).",
                true);
        return;
    }
    NetMessage Message;
    std::string Why;
    if (!DecodeNetMessage(Bytes.data(), Bytes.size(), &Message, &Why)) {
        EndHere(Duel, "The other side sent a message that cannot be used: " + Why + ".", true);
        return;
    }
    Take(Duel, Message);
}

void NetDuelWait(NetDuel* Duel, int WaitMs) {
    if (Duel->Phase == NETDUEL_ENDED) return;
    std::vector<std::uint8_t> Bytes;
    if (NetLinkReceive(Duel->Link, &Bytes, WaitMs)) TakeBytes(Duel, Bytes);
}

bool NetDuelService(NetDuel* Duel) {
    if (Duel->Phase == NETDUEL_ENDED) return false;
    const std::int64_t Time = Now(Duel);
    const NetLinkState State = NetLinkStateOf(Duel->Link);
    // A host waits for its guest as long as it is asked to.
    if (State == NETLINK_WAITING) Duel->LastHeard = Time;
    if (State == NETLINK_CONNECTED && !Duel->HelloSent && Duel->Role == NETDUEL_HOST) SendHello(Duel);
    std::vector<std::uint8_t> Bytes;
    while (Duel->Phase != NETDUEL_ENDED && NetLinkReceive(Duel->Link, &Bytes, 0)) TakeBytes(Duel, Bytes);
    if (Duel->Phase == NETDUEL_ENDED) return false;
    if (NetLinkStateOf(Duel->Link) == NETLINK_CLOSED) {
        EndHere(Duel, Duel->PeerGreeted ? "The connection to the other side was lost."
                                        : "The other side could not be reached.",
                false);
        return false;
    }
    if (Time - Duel->LastHeard >= NETDUEL_TIMEOUT_MS) {
        EndHere(Duel, "The other side has not answered for " + std::to_string(NETDUEL_TIMEOUT_MS / 1000) + " seconds.",
                true);
        return false;
    }
    if (Duel->Role == NETDUEL_HOST && Duel->Phase == NETDUEL_HANDSHAKE && Duel->PeerGreeted && Duel->Offered) {
        SendStart(Duel);
        StartPlaying(Duel);
    }
    // The round trip is measured all the time; and a side that waits (a
    // pause, a dialog) so still says it is there.
    if (Duel->PeerGreeted && Time - Duel->LastPingAt >= NETDUEL_PING_EVERY_MS) SendPing(Duel);
    return true;
}

bool NetDuelNextInput(NetDuel* Duel, ShipControls Local, CycleInput* Input) {
    if (Duel->Phase != NETDUEL_PLAYING) return false;
    // After a rise of the delay the cycles skipped over repeat the last
    // input sent; after a fall Due lies behind what was sent, and nothing goes.
    const std::uint32_t Due = Duel->Next + static_cast<std::uint32_t>(Duel->Delay);
    while (Duel->NextSent <= Due) {
        const ShipControls Controls = Duel->NextSent == Due ? Local : Duel->LastSentControls;
        NetMessage Message;
        Message.Type = NET_INPUT;
        Message.Cycle = Duel->NextSent;
        Message.Controls = Controls;
        Send(Duel, Message);
        Duel->LocalInputs[Duel->NextSent] = Controls;
        Duel->LastSentControls = Controls;
        ++Duel->NextSent;
    }
    const auto Remote = Duel->RemoteInputs.find(Duel->Next);
    if (Remote == Duel->RemoteInputs.end()) return false;
    const ShipSide Mine = NetDuelLocalShip(Duel);
    Input->Ship[Mine].Controls = Duel->LocalInputs[Duel->Next];
    Input->Ship[Mine == GREEN_SHIP ? RED_SHIP : GREEN_SHIP].Controls = Remote->second;
    return true;
}

void NetDuelPlayed(NetDuel* Duel, std::uint64_t Hash) {
    if (Duel->Phase != NETDUEL_PLAYING) return;
    const std::uint32_t Played = Duel->Next;
    Duel->LocalInputs.erase(Played);
    Duel->RemoteInputs.erase(Played);
    ++Duel->Next;
    if ((Played + 1) % NETDUEL_HASH_EVERY != 0) return;
    NetMessage Message;
    Message.Type = NET_HASH;
    Message.Cycle = Played;
    Message.Hash = Hash;
    Send(Duel, Message);
    Duel->LocalHashes[Played] = Hash;
    CompareHashes(Duel);
}

// FNV-1a over the bytes of each value, one after another.
static void Mix(std::uint64_t& Hash, const void* Value, std::size_t Size) {
    const auto* Bytes = static_cast<const unsigned char*>(Value);
    for (std::size_t I = 0; I < Size; ++I) {
        Hash ^= Bytes[I];
        Hash *= 0x100000001b3ULL;
    }
}

std::uint64_t WorldHash() {
    std::uint64_t Hash = 0xcbf29ce484222325ULL;
    // The end-of-game timer means something only while the delay runs: a
    // game starts with the one the last game left, which differs between
    // the two sides when their local games before the duel ended apart.
    const int Frame[] = {Cycle.Load(), EndGameStarted, EndGameStarted != 0 ? EndGameTimer : 0,
                         AsteroidGenerationCycle, PlayerWins, EnemyWins, Ties};
    Mix(Hash, Frame, sizeof Frame);
    for (const ObjectStruct* Object = ObjectList; Object != nullptr; Object = Object->Next) {
        const int Kind = static_cast<int>(Object->Kind);
        const float Motion[] = {Object->Position.x, Object->Position.y, Object->Velocity.x, Object->Velocity.y};
        const int State[] = {Kind, Object->Angle, Object->Fuel, Object->Shells, Object->ShieldCapacity,
                             Object->ReloadTime, Object->ExplosionLife, Object->ShellLife,
                             Object->ShieldLastCycle, Object->ThrustLastCycle, Object->OrbitAchieved};
        Mix(Hash, Motion, sizeof Motion);
        Mix(Hash, State, sizeof State);
    }
    return Hash;
}
