// The replay reader, on any input, from memory. Whatever it accepts is a
// replay this version can play: its controls cover exactly its cycles, it
// has a check for every interval, its parameters read as this version's
// scenario lines; and writing what was read gives a file that reads back as
// the same replay, byte for byte. Whatever it refuses, it says why, and the
// replay it was given stays as it was.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "options.h"
#include "replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzSetUp();
    const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
    Replay Read;
    Read.Cycles = 12345;
    std::string Why;
    if (!DecodeReplay(Bytes, &Read, &Why)) {
        FUZZ_CHECK(!Why.empty(), "refused without a reason");
        FUZZ_CHECK(Read.Cycles == 12345, "a refused file changed the replay");
        return 0;
    }
    std::uint64_t Covered = 0;
    for (const ReplayRun& Run : Read.Runs) {
        FUZZ_CHECK(Run.Cycles > 0 && Run.Controls <= MAX_CYCLE_CONTROLS, "a run out of range");
        Covered += Run.Cycles;
    }
    FUZZ_CHECK(Covered == Read.Cycles, "controls for " + std::to_string(Covered) + " of " + std::to_string(Read.Cycles));
    FUZZ_CHECK(Read.Cycles > 0 && Read.Cycles <= MAX_REPLAY_CYCLES, "cycles " + std::to_string(Read.Cycles));
    FUZZ_CHECK(Read.Hashes.size() == (Read.Cycles + Read.HashInterval - 1) / Read.HashInterval, "checks");
    FUZZ_CHECK(Read.ParameterLines.size() == ScenarioParameters().size() &&
                   Read.ParameterBits.size() == ScenarioParameters().size(),
               "parameters");
    const std::string Written = EncodeReplay(Read);
    FUZZ_CHECK(Written == Bytes, "what was read does not write back as the same bytes");
    Replay Again;
    FUZZ_CHECK(DecodeReplay(Written, &Again, &Why), "the written replay is refused: " + Why);
    FUZZ_CHECK(Again.ParameterBits == Read.ParameterBits, "the parameters read back otherwise");
    return 0;
}
