// The duel's messages as bytes: writing them, and reading them with every
// byte checked.
#include "netmessage.h"

#include "controls.h"

namespace {

// Used in both directions: EncodeNetMessage masks with it, while DecodeNetMessage refuses a
// message that has a bit outside it.
constexpr ShipControls ALL_CONTROLS = SHIP_FIRE | SHIP_ROTATE_CCW | SHIP_ROTATE_CW | SHIP_SHIELD | SHIP_THRUST;
// NET_START puts 9 bytes of numbers and a 2-byte text length before the scenario, so the longest
// such payload is 11 + 4083 = 4094 bytes, within NET_MAX_PAYLOAD.
constexpr std::size_t MAX_SCENARIO_TEXT = NET_MAX_PAYLOAD - 13;

// Appends the low Count bytes of Value, lowest first: 0x1234 with Count 2 becomes 34 12. Higher
// bytes are dropped silently, and Count must not exceed 8, the width of Value.
void Put(std::vector<std::uint8_t>& Bytes, std::uint64_t Value, int Count) {
    for (int I = 0; I < Count; ++I) Bytes.push_back(static_cast<std::uint8_t>(Value >> (8 * I)));
}

// Writes a 2-byte length, then the characters without a terminator. Most must fit in those 2
// bytes. Characters are not checked here, though Reader::Text refuses what is not printable.
void PutText(std::vector<std::uint8_t>& Bytes, const std::string& Text, std::size_t Most) {
    const std::size_t Length = Text.size() < Most ? Text.size() : Most;
    Put(Bytes, Length, 2);
    Bytes.insert(Bytes.end(), Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(Length));
}

// Reads the payload front to back; any read past its end, or a bad text,
// leaves Failed with the reason.
struct Reader {
    // The next unread byte, in the caller's buffer; At and Left must move together.
    const std::uint8_t* At;
    std::size_t Left;
    // Empty while all is well. The first reason stays, because later reads return early without
    // moving, so a caller can read several fields and check once at the end.
    std::string Failed;

    std::uint64_t Take(int Count) {
        if (!Failed.empty()) return 0;
        if (Count < 0 || Left < static_cast<unsigned>(Count)) {
            Failed = "the message ends early";
            return 0;
        }
        std::uint64_t Value = 0;
        // Each byte is widened before the shift, since an 8-byte hash needs shifts up to 56, too
        // far for an int.
        for (int I = 0; I < Count; ++I) Value |= static_cast<std::uint64_t>(At[I]) << (8 * I);
        At += Count;
        Left -= static_cast<unsigned>(Count);
        return Value;
    }
    // Printable ASCII, and newlines where Lines allows them.
    std::string Text(std::size_t Most, bool Lines, const char* What) {
        const std::uint64_t Length = Take(2);
        if (!Failed.empty()) return {};
        // Length comes from the sender, so it is held against Left before any character is copied.
        if (Length > Most || Length > Left) {
            Failed = std::string("its ") + What + " is too long (" + std::to_string(Length) + " bytes)";
            return {};
        }
        std::string Value(reinterpret_cast<const char*>(At), Length);
        for (const char C : Value) {
            // Bytes from 0x80 up fail either way: as negative values where char is signed, as
            // values above 0x7f where it is not.
            const bool Printable = C >= 0x20 && C < 0x7f;
            if (!Printable && !(Lines && C == '\n')) {
                Failed = std::string("its ") + What + " holds a byte that is not text";
                return {};
            }
        }
        At += Length;
        Left -= Length;
        return Value;
    }
};

}   // namespace

std::vector<std::uint8_t> EncodeNetMessage(const NetMessage& Message) {
    // The two zeros hold the place of the payload length, known only once the fields are written.
    std::vector<std::uint8_t> Bytes{NET_PROTOCOL_VERSION, Message.Type, 0, 0};
    switch (Message.Type) {
    case NET_HELLO:
        PutText(Bytes, Message.ProgramVersion, NET_MAX_VERSION_TEXT);
        Put(Bytes, Message.ScenarioFormat, 2);
        break;
    case NET_START:
        Put(Bytes, Message.Seed, 4);
        Put(Bytes, Message.FieldWidth, 2);
        Put(Bytes, Message.FieldHeight, 2);
        Put(Bytes, Message.InputDelay, 1);
        PutText(Bytes, Message.Scenario, MAX_SCENARIO_TEXT);
        break;
    case NET_INPUT:
        Put(Bytes, Message.Cycle, 4);
        Put(Bytes, Message.Controls & ALL_CONTROLS, 1);
        break;
    case NET_HASH:
        Put(Bytes, Message.Cycle, 4);
        Put(Bytes, Message.Hash, 8);
        break;
    case NET_PAUSE:
        // Any nonzero value goes out as 1, because the decoder refuses anything above 1.
        Put(Bytes, Message.Paused != 0 ? 1 : 0, 1);
        break;
    case NET_PING:
    case NET_PONG:
        Put(Bytes, Message.Stamp, 4);
        break;
    case NET_BYE:
        PutText(Bytes, Message.Reason, NET_MAX_REASON_TEXT);
        break;
    }
    // For NET_INPUT this is 4 + 1 = 5, so bytes 2 and 3 become 05 00 and the whole message has 9
    // bytes.
    const std::size_t Payload = Bytes.size() - NET_HEADER_BYTES;
    Bytes[2] = static_cast<std::uint8_t>(Payload);
    Bytes[3] = static_cast<std::uint8_t>(Payload >> 8);
    return Bytes;
}

bool DecodeNetMessage(const std::uint8_t* Bytes, std::size_t Size, NetMessage* Out, std::string* Why) {
    // Always returns false, so each check can store its reason and leave in one statement; Why may
    // be null.
    auto Refuse = [Why](const std::string& Reason) {
        if (Why != nullptr) *Why = Reason;
        return false;
    };
    if (Bytes == nullptr || Size < NET_HEADER_BYTES)
        return Refuse("the message is " + std::to_string(Size) + " bytes long, shorter than its header");
    if (Bytes[0] != NET_PROTOCOL_VERSION)
        return Refuse("the message is of protocol version " + std::to_string(Bytes[0]) + ", this program speaks " +
                      std::to_string(NET_PROTOCOL_VERSION));
    const std::size_t Length = static_cast<std::size_t>(Bytes[2]) | static_cast<std::size_t>(Bytes[3]) << 8;
    if (Length > NET_MAX_PAYLOAD) return Refuse("the message is too long (" + std::to_string(Length) + " bytes)");
    // The subtraction cannot wrap, as Size was checked above. Equality here is what lets Reader
    // trust Length as the bytes really present.
    if (Length != Size - NET_HEADER_BYTES)
        return Refuse("the message's header says " + std::to_string(Length) + " bytes, it holds " +
                      std::to_string(Size - NET_HEADER_BYTES));
    // Filled apart from Out, so a refused message leaves Out untouched; fields its type does not
    // carry keep their defaults.
    NetMessage Message;
    Reader In{Bytes + NET_HEADER_BYTES, Length, {}};
    switch (Bytes[1]) {
    case NET_HELLO:
        Message.Type = NET_HELLO;
        Message.ProgramVersion = In.Text(NET_MAX_VERSION_TEXT, false, "program version");
        Message.ScenarioFormat = static_cast<std::uint16_t>(In.Take(2));
        break;
    case NET_START:
        Message.Type = NET_START;
        Message.Seed = static_cast<std::uint32_t>(In.Take(4));
        Message.FieldWidth = static_cast<std::uint16_t>(In.Take(2));
        Message.FieldHeight = static_cast<std::uint16_t>(In.Take(2));
        Message.InputDelay = static_cast<std::uint8_t>(In.Take(1));
        Message.Scenario = In.Text(MAX_SCENARIO_TEXT, true, "scenario");
        break;
    case NET_INPUT:
        Message.Type = NET_INPUT;
        Message.Cycle = static_cast<std::uint32_t>(In.Take(4));
        Message.Controls = static_cast<std::uint8_t>(In.Take(1));
        if (In.Failed.empty() && (Message.Controls & ~ALL_CONTROLS) != 0) In.Failed = "it holds controls no ship has";
        break;
    case NET_HASH:
        Message.Type = NET_HASH;
        Message.Cycle = static_cast<std::uint32_t>(In.Take(4));
        Message.Hash = In.Take(8);
        break;
    case NET_PAUSE:
        Message.Type = NET_PAUSE;
        Message.Paused = static_cast<std::uint8_t>(In.Take(1));
        if (In.Failed.empty() && Message.Paused > 1) In.Failed = "its pause is neither on nor off";
        break;
    case NET_PING:
    case NET_PONG:
        Message.Type = static_cast<NetMessageType>(Bytes[1]);
        Message.Stamp = static_cast<std::uint32_t>(In.Take(4));
        break;
    case NET_BYE:
        Message.Type = NET_BYE;
        Message.Reason = In.Text(NET_MAX_REASON_TEXT, false, "reason");
        break;
    default:
        return Refuse("the message is of an unknown type (" + std::to_string(Bytes[1]) + ")");
    }
    // Comes before the check for leftover bytes: a failed read leaves its bytes in Left, and the
    // real reason would be lost.
    if (!In.Failed.empty()) return Refuse(In.Failed);
    // A NET_PING with a 6-byte payload, for example, is refused with 2 bytes left over.
    if (In.Left != 0) return Refuse("the message has " + std::to_string(In.Left) + " bytes more than its type holds");
    if (Out != nullptr) *Out = std::move(Message);
    return true;
}
