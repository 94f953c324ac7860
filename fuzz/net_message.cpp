// Fuzzes the decoder of the network duel's messages, which reads what
// another computer sends. A message it takes must encode back to exactly
// the bytes it came from (nothing in it was read loosely), and its texts
// and controls must be within their limits. A libFuzzer target (clang
// -fsanitize=fuzzer) on the game and the null platform.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "netmessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    NetMessage Message;
    std::string Why;
    if (!DecodeNetMessage(Data, Size, &Message, &Why)) {
        FUZZ_CHECK(!Why.empty(), "refused without a reason");
        return 0;
    }
    const std::vector<std::uint8_t> Again = EncodeNetMessage(Message);
    FUZZ_CHECK(Again.size() == Size && std::equal(Again.begin(), Again.end(), Data), "taken loosely");
    FUZZ_CHECK(Message.ProgramVersion.size() <= NET_MAX_VERSION_TEXT, Message.ProgramVersion);
    FUZZ_CHECK(Message.Reason.size() <= NET_MAX_REASON_TEXT, Message.Reason);
    FUZZ_CHECK(Size <= NET_HEADER_BYTES + NET_MAX_PAYLOAD, std::to_string(Size));
    return 0;
}
