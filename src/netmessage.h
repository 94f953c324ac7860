// netmessage: the messages of the network duel as bytes on the link, and
// their checked decoding.
//
// What comes from the other side is outside input: DecodeNetMessage takes a
// message only when every byte of it is as one of ours would be (the
// protocol version, a known type, the length the header states, the length
// the type allows, texts of printable characters, control bits that exist)
// and otherwise says why. Every message is
//
//   byte 0: protocol version    byte 1: type    bytes 2-3: payload length (LE)
//   the payload, exactly that long
//
// Numbers are little-endian. Threads: any (no state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint8_t NET_PROTOCOL_VERSION = 2;
constexpr std::size_t NET_HEADER_BYTES = 4;
// The longest payload: a scenario's lines with room to spare.
constexpr std::size_t NET_MAX_PAYLOAD = 4096;
constexpr std::size_t NET_MAX_VERSION_TEXT = 32;
constexpr std::size_t NET_MAX_REASON_TEXT = 240;

enum NetMessageType : std::uint8_t {
    NET_HELLO = 1,   // ProgramVersion, ScenarioFormat: the first message of each side
    NET_START = 2,   // host to guest: Seed, FieldWidth, FieldHeight, InputDelay, Scenario
    NET_INPUT = 3,   // Cycle, Controls: the sender's ship for that cycle
    NET_HASH = 4,    // Cycle, Hash: the sender's world after playing that cycle
    NET_PAUSE = 5,   // Paused: the sender paused (1) or resumed (0)
    NET_PING = 6,    // Stamp: the sender is there, and asks for a NET_PONG
    NET_BYE = 7,     // Reason: the sender ends the duel
    NET_PONG = 8,    // Stamp: the answer to a ping, its stamp unchanged
};

struct NetMessage {
    NetMessageType Type = NET_PING;
    std::string ProgramVersion;
    std::uint16_t ScenarioFormat = 0;
    std::uint32_t Seed = 0;
    std::uint16_t FieldWidth = 0;
    std::uint16_t FieldHeight = 0;
    std::uint8_t InputDelay = 0;
    std::string Scenario;   // the lines of a scenario file, each ending in "\n"
    std::uint32_t Cycle = 0;
    std::uint8_t Controls = 0;
    std::uint64_t Hash = 0;
    std::uint8_t Paused = 0;
    std::uint32_t Stamp = 0;   // the pinging side's own: the other side only echoes it
    std::string Reason;
};

// The bytes of a message; texts longer than their type allows are cut.
std::vector<std::uint8_t> EncodeNetMessage(const NetMessage& Message);
// True with the message in Out when Bytes hold one well-formed message;
// false with the reason in Why ("the message is 3 bytes long, shorter than
// its header") otherwise, Out then unspecified.
bool DecodeNetMessage(const std::uint8_t* Bytes, std::size_t Size, NetMessage* Out, std::string* Why);
