// Loading the six wave files, and the wave reader on broken files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "test_sound_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Lowest byte first, as RIFF files store numbers: 16 becomes 16, 0, 0, 0.
void Put32(Bytes& B, std::uint32_t V) {
    for (int I = 0; I < 4; ++I) B.push_back(static_cast<unsigned char>(V >> (8 * I)));
}
// Takes a 32-bit value so that the products in Format can be passed as they are; the bits above 16
// are dropped.
void Put16(Bytes& B, std::uint32_t V) {
    B.push_back(static_cast<unsigned char>(V));
    B.push_back(static_cast<unsigned char>(V >> 8));
}
// Writes Size as it is told and does not compare it with Body, so that a case can claim a length
// the file does not have. No padding is added either: a body of odd length must bring its own pad
// byte.
void Chunk(Bytes& B, const char* Id, std::uint32_t Size, const Bytes& Body) {
    B.insert(B.end(), Id, Id + 4);
    Put32(B, Size);
    B.insert(B.end(), Body.begin(), Body.end());
}
// Makes the 16 bytes of a plain format chunk. For 22050 Hz, 16-bit mono the bytes per second come
// to 44100 and the block to 2; with 4 bits the block size rounds down to 0.
Bytes Format(std::uint16_t Tag, std::uint16_t Channels, std::uint32_t Rate, std::uint16_t Bits) {
    Bytes F;
    Put16(F, Tag);
    Put16(F, Channels);
    Put32(F, Rate);
    Put32(F, Rate * Channels * Bits / 8);
    Put16(F, Channels * Bits / 8);
    Put16(F, Bits);
    return F;
}
Bytes Riff(const Bytes& Chunks) {
    Bytes B{'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows it: the four letters WAVE and the chunks.
    Put32(B, static_cast<std::uint32_t>(Chunks.size() + 4));
    B.insert(B.end(), {'W', 'A', 'V', 'E'});
    B.insert(B.end(), Chunks.begin(), Chunks.end());
    return B;
}
// Replaces a file that is already there. The stream is a temporary, so it is flushed and closed at
// the end of the statement, before a test can read the file.
void WriteBytes(const char* Name, const Bytes& B) {
    std::ofstream(Name, std::ios::binary).write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
}

const Bytes Samples = {1, 2, 3, 4, 5, 6, 7, 8};

// Starts neither the recording device nor a game: the tests call ReadWaveFiles themselves on a
// reset sound subsystem, and look at Sounds, the recorded boxes and the log afterwards.
class WaveFiles : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartLog();
        ResetSoundSubsystem();
    }
    void TearDown() override {
        StopLog();
        ResetSoundSubsystem();
        GameTest::TearDown();
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> Texts;
        for (const RecordedBox& Box : RecordedBoxes) Texts.push_back(Box.Text);
        return Texts;
    }
};

TEST_F(WaveFiles, AllSixLoadWithTheirFormatSamplesAndLength) {
    WriteSixWaveFiles();
    EXPECT_EQ(ReadWaveFiles(), 1);
    EXPECT_TRUE(RecordedBoxes.empty());
    int Seed = 0;
    for (const Sound& S : Sounds) {
        SCOPED_TRACE(S.FileName);
        EXPECT_EQ(S.SamplesPerSec, 22050u);
        EXPECT_EQ(S.BitsPerSample, 16u);
        EXPECT_EQ(S.Channels, 1u);
        // The seed counts up in the order of Sounds just as in WriteSixWaveFiles, so a file loaded
        // into the wrong entry would show different samples.
        const Bytes Expected = RampSamples(2205, ++Seed);
        ASSERT_EQ(S.Size, static_cast<std::int32_t>(Expected.size()));
        EXPECT_EQ(std::memcmp(S.Data, Expected.data(), Expected.size()), 0);
        // The table of lengths further down makes two seconds 66 cycles, so 33 to the second: 0.1
        // s is 3.3 cycles and rounds to 3.
        EXPECT_EQ(S.Cycles, 3u);   // 0.1 s
        EXPECT_EQ(S.FileHandle, nullptr);
    }
}

// The four sounds before the shot keep their data. The thrust stays empty although its file is
// there, because loading ends at the first file that fails.
TEST_F(WaveFiles, AMissingFifthFileStopsLoadingThere) {
    WriteSixWaveFiles();
    std::remove("shot.wav");
    EXPECT_EQ(ReadWaveFiles(), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Cannot open WAVE file 'shot.wav': " + std::string(std::strerror(ENOENT))}));
    EXPECT_EQ(RecordedBoxes[0].Title, "Error");
    EXPECT_NE(LogText().find("ERROR - Cannot open WAVE file\n"), std::string::npos);
    for (SoundId Loaded : {BounceSound, ExplosionSound, ShieldDown, ShieldUp}) EXPECT_NE(Sounds[Loaded].Data, nullptr);
    for (SoundId Empty : {ShotSound, ThrustSound}) {
        EXPECT_EQ(Sounds[Empty].Data, nullptr);
        EXPECT_EQ(Sounds[Empty].Size, 0);
        EXPECT_EQ(Sounds[Empty].SamplesPerSec, 0u);
    }
}

TEST_F(WaveFiles, AnEightBitFileAmongSixteenBitOnesIsADifferentType) {
    WriteSixWaveFiles();
    // Overwrites one good file. The thrust is the last to load, so a difference is found with the
    // other five already in memory.
    ASSERT_EQ(WaveFileWrite("thrust.wav", 22050, 8, 1, Samples.data(), 8), 1);
    EXPECT_EQ(ReadWaveFiles(), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "WAVE files are different types: 'thrust.wav' is 8-bit 22050 Hz mono, "
                              "'bounce.wav' 16-bit 22050 Hz mono"}));
    EXPECT_NE(LogText().find("WARNING - WAVE files are different types\n"), std::string::npos);
    // The difference makes ReadWaveFiles return 0, but the sounds that were read are kept.
    for (int I = 0; I < ThrustSound; ++I) EXPECT_EQ(Sounds[I].Size, 4410);
    // All six were read, the sixth with its own format.
    EXPECT_EQ(Sounds[ThrustSound].BitsPerSample, 8u);
    EXPECT_EQ(std::memcmp(Sounds[ThrustSound].Data, Samples.data(), 8), 0);
}

// The length is the number of samples over the rate, at 33 cycles a second. The stereo case has
// 44100 bytes, which is 22050 samples of two bytes; over 11025 that gives 2 and so 66 cycles,
// though with two channels it lasts one second. With 1000 samples the result is 1.497 and becomes
// 1, with 1003 it is 1.501 and becomes 2.
TEST_F(WaveFiles, TheLengthInCyclesCountsEverySampleOfEveryChannel) {
    const struct {
        std::uint32_t Rate;
        std::uint16_t Bits;
        std::uint16_t Channels;
        std::uint32_t Bytes;
        std::uint32_t Cycles;
    } Cases[] = {
        {11025, 8, 1, 22050, 66},    // two seconds
        {11025, 16, 2, 44100, 66},   // stereo counts twice the samples
        {22050, 16, 1, 441, 0},      // a third of a cycle rounds down
        {22050, 16, 1, 2 * 1000, 1}, // 1.497 cycles rounds down
        {22050, 16, 1, 2 * 1003, 2}, // 1.501 cycles rounds up
    };
    for (const auto& Case : Cases) {
        // Every case loads into an emptied table, so no length is left from the case before.
        ResetSoundSubsystem();
        const Bytes Data(Case.Bytes, 0x80);
        for (const Sound& S : Sounds) ASSERT_EQ(WaveFileWrite(S.FileName, Case.Rate, Case.Bits, Case.Channels, Data.data(), Case.Bytes), 1);
        EXPECT_EQ(ReadWaveFiles(), 1);
        EXPECT_EQ(Sounds[BounceSound].Cycles, Case.Cycles) << Case.Bytes << " bytes";
    }
}

// Box decides which checks apply: with a text, the file must be refused with exactly that message
// and Size is not looked at; with null, the file must load with Size bytes of samples.
struct BrokenFile {
    const char* Name;
    Bytes Contents;
    const char* Box;          // null: loads
    std::int32_t Size;        // of a file that loads
};

TEST_F(WaveFiles, BrokenFilesAreReportedAndNeverReadBeyondTheirEnd) {
    // The whole file has 52 bytes: 12 of RIFF header, the format chunk from 12 to 36 and the data
    // chunk from 36, with its samples from 44 on. The cuts below are measured against this layout.
    const Bytes Good = Riff([] {
        Bytes C;
        Chunk(C, "fmt ", 16, Format(1, 1, 22050, 16));
        Chunk(C, "data", 8, Samples);
        return C;
    }());
    // Length may not exceed the size of Good. Cut(30) leaves 10 of the 16 format bytes, Cut(36)
    // ends right behind the format chunk, and three bytes less than the whole leave 5 of the 8
    // samples.
    auto Cut = [&Good](std::size_t Length) { return Bytes(Good.begin(), Good.begin() + static_cast<long>(Length)); };
    // Appends the parts in the given order and wraps them with a correct RIFF size, so that only
    // the chunks themselves are at fault.
    auto With = [](std::initializer_list<std::function<void(Bytes&)>> Parts) {
        Bytes C;
        for (const auto& P : Parts) P(C);
        return Riff(C);
    };
    // The returned function keeps a copy of Body, so it can be given a temporary in the table
    // below.
    auto Fmt = [](std::uint32_t Size, const Bytes& Body) { return [=](Bytes& C) { Chunk(C, "fmt ", Size, Body); }; };
    auto Data = [](std::uint32_t Size, const Bytes& Body) { return [=](Bytes& C) { Chunk(C, "data", Size, Body); }; };
    auto Other = [](const char* Id, std::uint32_t Size, const Bytes& Body) { return [=](Bytes& C) { Chunk(C, Id, Size, Body); }; };
    const Bytes Pcm = Format(1, 1, 22050, 16);
    Bytes Extensible = Format(0xfffe, 1, 22050, 16);
    Extensible.insert(Extensible.end(), {22, 0, 16, 0, 4, 0, 0, 0, 1, 0, 0, 0});
    // Filled up with zeros to the 40 bytes that its chunk claims in the table.
    Extensible.resize(40, 0);

    // What the box says of the broken first file.
    const char* const NOT_WAVE = "Cannot get waveform header of 'bounce.wav': not a RIFF WAVE file";
    const char* const NO_FORMAT = "Cannot get waveform header of 'bounce.wav': no complete format chunk";
    const char* const NOT_PCM = "Cannot get waveform header of 'bounce.wav': not uncompressed PCM samples";
    const char* const NO_DATA = "Cannot get waveform header of 'bounce.wav': no data chunk";
    // Several sizes are chosen to catch careless arithmetic. The body of the long LIST chunk
    // starts at 44, and 44 + 0xfffffff0 wraps to 28 in 32 bits, back inside the file; the reader
    // must find no data chunk instead. The format chunk of 0x7fffffff bytes has all 16 it needs,
    // so the complaint is about the missing data. The LIST chunk of 3 bytes brings a fourth as
    // padding, which has to be skipped to reach the data chunk. A RIFF size of 3 is expected to
    // make no difference.
    const std::vector<BrokenFile> Cases = {
        {"an empty file", {}, NOT_WAVE, 0},
        {"not a RIFF file", Bytes(64, 'x'), NOT_WAVE, 0},
        {"a RIFF file of another kind", [&] { Bytes B = Good; std::memcpy(B.data() + 8, "AVI ", 4); return B; }(),
         NOT_WAVE, 0},
        {"cut inside the format chunk", Cut(30), NO_FORMAT, 0},
        {"cut before the data chunk", Cut(36), NO_DATA, 0},
        {"a format chunk too short", With({Fmt(8, Bytes(Pcm.begin(), Pcm.begin() + 8)), Data(8, Samples)}),
         NO_FORMAT, 0},
        {"a format chunk longer than the file", With({Fmt(0x7fffffff, Pcm)}), NO_DATA, 0},
        {"compressed samples", With({Fmt(16, Format(2, 1, 22050, 4)), Data(8, Samples)}), NOT_PCM, 0},
        {"a chunk before the data longer than the file", With({Fmt(16, Pcm), Other("LIST", 0xfffffff0, {1, 2}), Data(8, Samples)}),
         NO_DATA, 0},
        {"a data length beyond the file is cut to what is there", With({Fmt(16, Pcm), Data(0xffffff00, Samples)}), nullptr, 8},
        {"a data chunk cut short by the end of the file", Cut(Good.size() - 3), nullptr, 5},
        {"data before the format, an odd chunk padded", With({Other("LIST", 3, {9, 9, 9, 0}), Data(8, Samples), Fmt(16, Pcm)}),
         nullptr, 8},
        {"an extensible PCM format", With({Fmt(40, Extensible), Data(8, Samples)}), nullptr, 8},
        {"a RIFF size that is wrong", [&] { Bytes B = Good; B[4] = 3; B[5] = 0; return B; }(), nullptr, 8},
    };
    for (const BrokenFile& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ResetSoundSubsystem();
        // All six files are written anew before the first is replaced, so the broken one is the
        // only cause of a failure.
        WriteSixWaveFiles();
        WriteBytes("bounce.wav", Case.Contents);
        RecordedBoxes.clear();
        ReadWaveFiles();
        if (Case.Box != nullptr) {
            EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Case.Box}));
            // The explosion is second in the table: still empty, it shows that loading stopped at
            // the broken file.
            EXPECT_EQ(Sounds[ExplosionSound].Data, nullptr);
            EXPECT_EQ(Sounds[BounceSound].FileHandle, nullptr);   // closed
        } else {
            // The first is mended; the other five load as usual.
            ASSERT_EQ(Sounds[BounceSound].Size, Case.Size);
            // The size was asserted first, so the comparison does not run past the samples that
            // were loaded.
            EXPECT_EQ(std::memcmp(Sounds[BounceSound].Data, Samples.data(), static_cast<std::size_t>(Case.Size)), 0);
            EXPECT_EQ(Sounds[BounceSound].SamplesPerSec, 22050u);
            // The second sound has its full 4410 bytes, so the mended file did not stop the
            // loading.
            EXPECT_EQ(Sounds[ExplosionSound].Size, 4410);
        }
    }
}

// The directory must be reported as a failure to open, with the system's text for EISDIR, and not
// later as a file with a bad header.
TEST_F(WaveFiles, ADirectoryInPlaceOfAFileCannotBeOpened) {
    ASSERT_EQ(mkdir("bounce.wav", 0755), 0);
    EXPECT_EQ(ReadWaveFiles(), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Cannot open WAVE file 'bounce.wav': " + std::string(std::strerror(EISDIR))}));
}

// Uses the wave reader alone, without Sounds or the fixture, on a file of its own outside the
// current directory.
TEST(WaveFileReader, ReadsTheSamplesInPiecesAndStopsAtTheirEnd) {
    char Name[] = "/tmp/tyrvane-wave-XXXXXX";
    // mkstemp writes the final name over the X's, so Name has to be a writable array. Only the
    // name is needed; the descriptor is closed before WaveFileWrite opens the file by name.
    const int Descriptor = mkstemp(Name);
    ASSERT_GE(Descriptor, 0);
    close(Descriptor);
    ASSERT_EQ(WaveFileWrite(Name, 8000, 8, 1, Samples.data(), 7), 1);   // odd: padded
    WaveFile* File = WaveFileOpen(Name);
    ASSERT_NE(File, nullptr);
    unsigned char Buffer[16] = {};
    // A read is refused until WaveFileGetHeader has succeeded.
    EXPECT_EQ(WaveFileRead(File, Buffer, 4), -1);   // no header taken yet
    WaveFileHeader Header{};
    ASSERT_EQ(WaveFileGetHeader(File, &Header), WAVEFILE_OK);
    // The length counts the 7 samples and not the pad byte behind them.
    EXPECT_EQ(Header.AudioLengthInBytes, 7u);
    EXPECT_EQ(Header.BitsPerSample, 8);
    EXPECT_EQ(Header.BlockAlign, 1);
    EXPECT_EQ(WaveFileRead(File, Buffer, 4), 4);
    // Asks for 16 with 3 left: the result is the number of bytes read, and a short read is no
    // error. The next call gets 0, which marks the end.
    EXPECT_EQ(WaveFileRead(File, Buffer + 4, 16), 3);
    EXPECT_EQ(WaveFileRead(File, Buffer + 7, 16), 0);
    EXPECT_EQ(std::memcmp(Buffer, Samples.data(), 7), 0);
    EXPECT_EQ(Buffer[7], 0);
    EXPECT_EQ(WaveFileClose(File), 0);
    EXPECT_EQ(WaveFileOpen("/nonexistent/x.wav"), nullptr);
    std::remove(Name);
}

}  // namespace
