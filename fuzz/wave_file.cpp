// The wave file reader, on any input, and the game's loading of six such
// files. The reader never delivers more sample bytes than its header
// reported, nor fewer from a file that holds them, and nothing after them;
// what it reports and delivers, written out as a wave file and read again,
// comes back the same. Loading the six sounds from the input reports what
// fails and never faults.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sound_internal.h"
#include "wavefile.h"

namespace {

constexpr const char* NAME = "fuzz.wav";
constexpr const char* COPY = "copy.wav";

// Reads all the samples in pieces whose sizes come from the input, so that
// reads of every size meet the end.
std::vector<unsigned char> ReadSamples(WaveFile* File, std::uint32_t Reported, const std::uint8_t* Data,
                                       std::size_t Size) {
    std::vector<unsigned char> Samples;
    std::vector<unsigned char> Piece(4096);
    for (std::size_t Turn = 0;; ++Turn) {
        const long Want = 1 + (Size > 0 ? Data[Turn % Size] * 16 : 4095);
        const long Got = WaveFileRead(File, Piece.data(), Want);
        FUZZ_CHECK(Got >= 0 && Got <= Want, "a read of " + std::to_string(Want) + " gave " + std::to_string(Got));
        if (Got == 0) break;
        Samples.insert(Samples.end(), Piece.begin(), Piece.begin() + Got);
        FUZZ_CHECK(Samples.size() <= Reported, "read past the " + std::to_string(Reported) + " bytes reported");
    }
    FUZZ_CHECK(WaveFileRead(File, Piece.data(), 1) == 0, "a read after the end gave more");
    return Samples;
}

void CheckRoundTrip(const WaveFileHeader& Header, const std::vector<unsigned char>& Samples) {
    if (WaveFileWrite(COPY, Header.SamplesPerSec, Header.BitsPerSample, Header.Channels, Samples.data(),
                      static_cast<std::uint32_t>(Samples.size())) != 1)
        return;
    WaveFile* Copy = WaveFileOpen(COPY);
    FUZZ_CHECK(Copy != nullptr, "the copy does not open");
    WaveFileHeader Again{};
    FUZZ_CHECK(WaveFileGetHeader(Copy, &Again) == WAVEFILE_OK, "the copy has no header");
    FUZZ_CHECK(Again.SamplesPerSec == Header.SamplesPerSec && Again.BitsPerSample == Header.BitsPerSample &&
                   Again.Channels == Header.Channels && Again.AudioLengthInBytes == Samples.size(),
               "the copy's header differs");
    std::vector<unsigned char> Read(Samples.size() + 1);
    const long Got = WaveFileRead(Copy, Read.data(), static_cast<long>(Read.size()));
    FUZZ_CHECK(Got == static_cast<long>(Samples.size()), "the copy's samples are not all there");
    FUZZ_CHECK(std::equal(Samples.begin(), Samples.end(), Read.begin()), "the copy's samples differ");
    FUZZ_CHECK(WaveFileClose(Copy) == 0, "the copy does not close");
}

void LoadAsTheSixSounds() {
    static const bool Linked = [] {
        for (const Sound& S : Sounds) {
            unlink(S.FileName);
            FUZZ_CHECK(symlink(NAME, S.FileName) == 0, std::string("cannot link ") + S.FileName);
        }
        return true;
    }();
    static_cast<void>(Linked);
    ResetSoundSubsystem();
    ReadWaveFiles();
    for (const Sound& S : Sounds) FUZZ_CHECK(S.FileHandle == nullptr, "a wave file was left open");
    ResetSoundSubsystem();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzSetUp();
    WriteInput(NAME, Data, Size);
    WaveFile* File = WaveFileOpen(NAME);
    FUZZ_CHECK(File != nullptr, "a regular file does not open");
    WaveFileHeader Header{};
    if (WaveFileGetHeader(File, &Header) == WAVEFILE_OK) {
        FUZZ_CHECK(Header.AudioLengthInBytes <= Size, "more samples reported than the file holds");
        const std::vector<unsigned char> Samples = ReadSamples(File, Header.AudioLengthInBytes, Data, Size);
        FUZZ_CHECK(Samples.size() == Header.AudioLengthInBytes, "fewer samples than reported");
        CheckRoundTrip(Header, Samples);
    } else {
        char Byte;
        FUZZ_CHECK(WaveFileRead(File, &Byte, 1) == -1, "samples from a file without a header");
    }
    FUZZ_CHECK(WaveFileClose(File) == 0, "the file does not close");
    LoadAsTheSixSounds();
    return 0;
}
