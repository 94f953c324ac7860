// Recording games, the replay file and playing a recording back.
#include "replay.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>

#include "messages.h"
#include "options.h"
#include "safefile.h"
#include "utils.h"

#ifndef TYRVANE_VERSION
// Stored in each recording when the build names no version. DecodeReplay accepts at most 64 bytes
// of it and compares it with nothing.
#define TYRVANE_VERSION "unknown"
#endif

namespace {

// ---------------------------------------------------------------------------
// Bytes

constexpr char MAGIC[8] = {'T', 'Y', 'R', 'V', 'R', 'P', 'L', 'Y'};
// 8 bytes of magic and two 32-bit numbers: 8 + 4 + 4 = 16. The length in the header counts the
// body alone, without the checksum behind it.
constexpr std::size_t HEADER_BYTES = 16;   // magic, format version, body length
constexpr std::size_t CRC_BYTES = 4;
constexpr std::size_t MAX_TEXT_BYTES = 4096 + 64;   // a line may name a file
constexpr std::size_t MAX_PARAMETERS = 1000;
// Field coordinates: a screen is never this large.
constexpr std::int32_t MAX_FIELD_COORDINATE = 1 << 20;

// Lowest byte first on any machine: 0x01020304 becomes 04 03 02 01. Reader::U32 puts it together
// the same way.
void PutU32(std::string& Out, std::uint32_t V) {
    for (int I = 0; I < 4; ++I) Out += static_cast<char>((V >> (8 * I)) & 0xffu);
}
void PutU64(std::string& Out, std::uint64_t V) {
    for (int I = 0; I < 8; ++I) Out += static_cast<char>((V >> (8 * I)) & 0xffu);
}
// Seven bits to a byte, lowest first, with the top bit set on all but the last. 300 becomes 0xac
// 0x02: its low seven bits are 0x2c, marked with 0x80, and 300 >> 7 is 2.
void PutVarint(std::string& Out, std::uint64_t V) {
    while (V >= 0x80) {
        Out += static_cast<char>((V & 0x7fu) | 0x80u);
        V >>= 7;
    }
    Out += static_cast<char>(V);
}
void PutText(std::string& Out, const std::string& Text) {
    PutVarint(Out, Text.size());
    Out += Text;
}

// Reads the body; the first failure sticks and says what was wrong.
struct Reader {
    // At moves up to End and not past it, as the reads below ask Need first. Both point into the
    // caller's bytes, which must outlive the reader.
    const unsigned char* At;
    const unsigned char* End;
    std::string Why;

    // Keeps the first reason and jumps to the end, so later reads give zeros or empty text. The
    // decoder can therefore read several fields in a row and look at Why once.
    bool Fail(const std::string& Text) {
        if (Why.empty()) Why = Text;
        At = End;
        return false;
    }
    // Why is tested apart from the length, since after a failure even a request for zero bytes has
    // to be refused. The length is compared with the bytes left, so At is not moved beyond the
    // buffer to find out.
    bool Need(std::size_t N) {
        if (!Why.empty()) return false;
        if (static_cast<std::size_t>(End - At) < N) return Fail("its records end early");
        return true;
    }
    std::uint32_t U32() {
        if (!Need(4)) return 0;
        std::uint32_t V = 0;
        for (int I = 0; I < 4; ++I) V |= static_cast<std::uint32_t>(At[I]) << (8 * I);
        At += 4;
        return V;
    }
    std::uint64_t U64() {
        if (!Need(8)) return 0;
        std::uint64_t V = 0;
        for (int I = 0; I < 8; ++I) V |= static_cast<std::uint64_t>(At[I]) << (8 * I);
        At += 8;
        return V;
    }
    std::uint8_t U8() {
        if (!Need(1)) return 0;
        return *At++;
    }
    // At most Limit (below 2^32), in its shortest encoding; anything else
    // is refused as What, so what is read writes back as the same bytes.
    std::uint64_t Varint(std::uint64_t Limit, const char* What) {
        std::uint64_t V = 0;
        // Five groups of seven bits make 35, enough for a limit below 2^32. If the fifth byte
        // still announces another, the loop runs out and the number is refused.
        for (int Shift = 0; Shift < 35; Shift += 7) {
            if (!Need(1)) return 0;
            const unsigned char B = *At++;
            V |= static_cast<std::uint64_t>(B & 0x7fu) << Shift;
            if ((B & 0x80u) != 0) continue;
            // A closing zero byte adds nothing: 0x85 0x00 would read as 5, which PutVarint writes
            // as 0x05 alone. A single 0x00 is the number 0 and passes, because Shift is still 0.
            if (B == 0 && Shift > 0) break;
            if (V > Limit) {
                Fail(std::string("it gives ") + What + " of " + std::to_string(V) + ", more than " +
                     std::to_string(Limit));
                return 0;
            }
            return V;
        }
        Fail(std::string("it has a broken number for ") + What);
        return 0;
    }
    std::string Text(std::size_t Limit, const char* What) {
        const std::uint64_t Size = Varint(Limit, What);
        if (!Need(Size)) return {};
        std::string T(reinterpret_cast<const char*>(At), Size);
        At += Size;
        return T;
    }
};

// The exact representation is what gets hashed, so 0.0 and -0.0 count as different.
std::uint32_t Float32Bits(float F) {
    std::uint32_t Bits = 0;
    std::memcpy(&Bits, &F, sizeof Bits);
    return Bits;
}

// ---------------------------------------------------------------------------
// Parameters

// The four bytes of Row's variable.
std::uint32_t BitsOf(const CfgRow& Row) {
    std::uint32_t Bits = 0;
    std::memcpy(&Bits, Row.Variable, sizeof Bits);
    return Bits;
}

// Two NaNs count as equal whatever their bits, because text does not carry those bits. Otherwise
// the bits must agree, which keeps 0.0 and -0.0 apart.
bool SameFloat(std::uint32_t A, std::uint32_t B) {
    float Fa = 0.0f, Fb = 0.0f;
    std::memcpy(&Fa, &A, sizeof Fa);
    std::memcpy(&Fb, &B, sizeof Fb);
    return A == B || (std::isnan(Fa) && std::isnan(Fb));
}

// Reads "key=value" for Row into *Bits; empty when it fits, else why not.
std::string ReadParameterLine(const CfgRow& Row, const std::string& Line, std::uint32_t* Bits) {
    // The equals sign belongs to the comparison, so a longer key that merely begins with this one
    // does not match.
    const std::string Key = std::string(Row.Key) + "=";
    if (Line.compare(0, Key.size(), Key) != 0)
        return "its parameters are not those of this version (\"" + Line.substr(0, 60) + "\" where \"" + Row.Key +
               "\" belongs)";
    // The value is handed on as a C string, which would end at a zero byte and leave the rest of
    // the line unchecked.
    if (Line.find('\0') != std::string::npos) return "its parameter \"" + std::string(Row.Key) + "\" holds a zero byte";
    std::uint32_t Value = 0;
    if (!ReadScenarioValue(Row, Line.c_str() + Key.size(), &Value))
        return "its parameter \"" + Line.substr(0, 80) + "\" is no value";
    *Bits = Value;
    return {};
}

// ---------------------------------------------------------------------------
// The recorder, the recent games and playback. Game thread, except that the
// main thread reads the recordings under Lock.

std::mutex Lock;

// The win counts at the start of a game. WorldHash works with the difference from them, so a
// replay need not start from the counts the recording started from.
struct Score {
    int Player = 0, Enemy = 0, Tied = 0;
};

Score ScoreNow() { return Score{PlayerWins, EnemyWins, Ties}; }

// The game being recorded: ReplayGameStarts fills it, ReplayControls adds one cycle at a time and
// ReplayGameEnds moves Game into Recent. While Active is false, the calls that note something
// leave it alone.
struct Recorder {
    bool Active = false;
    Replay Game;
    Score AtStart;
    // The skill noted last, so that only a change adds an entry to SkillChanges.
    int LastSkill = 0;
};
Recorder Recording;       // under Lock
std::vector<Replay> Recent;   // under Lock, oldest first
std::uint32_t GamesKept = 0;  // under Lock

// A position within a recorded game. StartPlayback resets it, ReplayControls and ReplayPilotSkill
// move it forward, and PlaybackAfterCycle decides whether the game still follows the recording.
struct Playback {
    PlaybackState State = PLAYBACK_OFF;
    // Neither owned nor copied: the replay must stay alive and unchanged until playback is stopped
    // or started with another.
    const Replay* Game = nullptr;
    Score AtStart;
    std::size_t Run = 0;          // the run of the next cycle
    std::uint32_t UsedOfRun = 0;  // its cycles played
    std::size_t Skill = 0;        // skill changes taken
    std::uint32_t DiffersAt = 0;
    bool HashFailed = false;      // a check in this cycle failed
};
Playback Playing;   // game thread

std::uint64_t HashOf(const Score& Base) { return WorldHash(Base.Player, Base.Enemy, Base.Tied); }

}  // namespace

// ---------------------------------------------------------------------------
// CRC-32

std::uint32_t Crc32(const void* Data, std::size_t Size) {
    // Built on the first call, and only once even if two threads arrive together, as the language
    // guarantees for a local static. Entry N is what byte N becomes after eight steps of the
    // reflected CRC-32 polynomial.
    static const auto Table = [] {
        struct {
            std::uint32_t Entry[256];
        } T{};
        for (std::uint32_t N = 0; N < 256; ++N) {
            std::uint32_t C = N;
            for (int K = 0; K < 8; ++K) C = (C & 1u) != 0 ? 0xedb88320u ^ (C >> 1) : C >> 1;
            T.Entry[N] = C;
        }
        return T;
    }();
    std::uint32_t C = 0xffffffffu;
    const auto* Bytes = static_cast<const unsigned char*>(Data);
    // The low byte of the running value, combined with the next data byte, picks the entry. With
    // the inversion at the start and the end, the text 123456789 gives 0xcbf43926 and empty input
    // gives 0.
    for (std::size_t I = 0; I < Size; ++I) C = Table.Entry[(C ^ Bytes[I]) & 0xffu] ^ (C >> 8);
    return C ^ 0xffffffffu;
}

// ---------------------------------------------------------------------------
// The file

std::string EncodeReplay(const Replay& R) {
    // The order of these writes is the format. DecodeReplay reads in the same order, so a change
    // here needs the same change there and a new REPLAY_FORMAT_VERSION. ParameterBits is not
    // written, because decoding gets it back from the lines.
    std::string Body;
    PutText(Body, R.ProgramVersion);
    PutVarint(Body, R.ParameterLines.size());
    for (const std::string& Line : R.ParameterLines) PutText(Body, Line);
    for (std::int32_t V : {R.Field.xLeft, R.Field.yBottom, R.Field.xRight, R.Field.yTop})
        PutU32(Body, static_cast<std::uint32_t>(V));
    PutU32(Body, static_cast<std::uint32_t>(R.Skill));
    PutU32(Body, static_cast<std::uint32_t>(R.TwoPlayer));
    PutU32(Body, R.RandomState);
    PutU32(Body, R.Cycles);
    Body += static_cast<char>(R.End);
    PutU64(Body, R.FinalHash);
    PutVarint(Body, R.Runs.size());
    for (const ReplayRun& Run : R.Runs) {
        PutVarint(Body, Run.Controls);
        PutVarint(Body, Run.Cycles);
    }
    PutVarint(Body, R.PauseCycles.size());
    std::uint32_t Last = 0;
    for (std::uint32_t At : R.PauseCycles) {
        // Only the distance from the previous pause is written: 100, 250, 260 become 100, 150, 10.
        // The list must ascend, since the unsigned subtraction would wrap otherwise.
        PutVarint(Body, At - Last);
        Last = At;
    }
    PutVarint(Body, R.SkillChanges.size());
    // Skill changes count from the start of the game again, not from the last pause.
    Last = 0;
    for (const ReplaySkillChange& Change : R.SkillChanges) {
        PutVarint(Body, Change.Cycle - Last);
        PutVarint(Body, static_cast<std::uint32_t>(Change.Skill));
        Last = Change.Cycle;
    }
    PutU32(Body, R.HashInterval);
    PutVarint(Body, R.Hashes.size());
    for (std::uint64_t Hash : R.Hashes) PutU64(Body, Hash);

    std::string File(MAGIC, sizeof MAGIC);
    PutU32(File, REPLAY_FORMAT_VERSION);
    PutU32(File, static_cast<std::uint32_t>(Body.size()));
    File += Body;
    // The sum covers the magic, version and length as well as the body, so it has to be appended
    // last.
    PutU32(File, Crc32(File.data(), File.size()));
    return File;
}

bool DecodeReplay(const std::string& Bytes, Replay* Out, std::string* Why) {
    auto Refuse = [Why](const std::string& Text) {
        if (Why != nullptr) *Why = Text;
        return false;
    };
    if (Bytes.size() < sizeof MAGIC || std::memcmp(Bytes.data(), MAGIC, sizeof MAGIC) != 0)
        return Refuse("it is no Tyrvane replay");
    if (Bytes.size() < HEADER_BYTES + CRC_BYTES) return Refuse("it is truncated");
    // Covers the two numbers behind the magic. The size test above makes sure both are there, so
    // this reader's Why needs no look.
    Reader Header{reinterpret_cast<const unsigned char*>(Bytes.data()) + sizeof MAGIC,
                  reinterpret_cast<const unsigned char*>(Bytes.data()) + HEADER_BYTES, {}};
    const std::uint32_t Version = Header.U32();
    const std::uint32_t BodySize = Header.U32();
    // Tested before the length and the checksum, so a file of another format is reported as such
    // whatever its remaining bytes look like.
    if (Version != REPLAY_FORMAT_VERSION)
        return Refuse("it has format version " + std::to_string(Version) + ", and this version of Tyrvane reads only " +
                      std::to_string(REPLAY_FORMAT_VERSION));
    if (BodySize > MAX_REPLAY_FILE_BYTES) return Refuse("it gives an absurd size of " + std::to_string(BodySize) + " bytes");
    // The file must have exactly this size: a body of 100 bytes needs 16 + 100 + 4 = 120.
    const std::size_t Whole = HEADER_BYTES + BodySize + CRC_BYTES;
    if (Bytes.size() < Whole) return Refuse("it is truncated");
    if (Bytes.size() > Whole) return Refuse("it has bytes after its end");
    Reader Tail{reinterpret_cast<const unsigned char*>(Bytes.data()) + HEADER_BYTES + BodySize,
                reinterpret_cast<const unsigned char*>(Bytes.data()) + Whole, {}};
    if (Tail.U32() != Crc32(Bytes.data(), HEADER_BYTES + BodySize)) return Refuse("its checksum is wrong");

    Reader In{reinterpret_cast<const unsigned char*>(Bytes.data()) + HEADER_BYTES,
              reinterpret_cast<const unsigned char*>(Bytes.data()) + HEADER_BYTES + BodySize, {}};
    // Everything is gathered here and moved to Out only at the very end, so a refused file leaves
    // *Out as it was.
    Replay R;
    R.ProgramVersion = In.Text(64, "a program version");
    const std::span<const CfgRow> Rows = ScenarioParameters();
    const std::uint64_t Count = In.Varint(MAX_PARAMETERS, "a parameter count");
    // Why comes first in such tests: a failed read gives 0, and the message would then blame the
    // count instead of the read.
    if (In.Why.empty() && Count != Rows.size())
        return Refuse("it has " + std::to_string(Count) + " parameters, and this version has " +
                      std::to_string(Rows.size()));
    for (std::size_t I = 0; I < Count && In.Why.empty(); ++I) {
        R.ParameterLines.push_back(In.Text(MAX_TEXT_BYTES, "a parameter's length"));
        if (!In.Why.empty()) break;
        std::uint32_t Bits = 0;
        // Lines belong to rows by position, so the order of ScenarioParameters matters as much as
        // the keys. The bits read here are what ApplyReplaySetting later copies into the
        // variables.
        const std::string Wrong = ReadParameterLine(Rows[I], R.ParameterLines.back(), &Bits);
        if (!Wrong.empty()) return Refuse(Wrong);
        R.ParameterBits.push_back(Bits);
    }
    R.Field.xLeft = static_cast<std::int32_t>(In.U32());
    R.Field.yBottom = static_cast<std::int32_t>(In.U32());
    R.Field.xRight = static_cast<std::int32_t>(In.U32());
    R.Field.yTop = static_cast<std::int32_t>(In.U32());
    R.Skill = static_cast<std::int32_t>(In.U32());
    R.TwoPlayer = static_cast<std::int32_t>(In.U32());
    R.RandomState = In.U32();
    R.Cycles = In.U32();
    const std::uint8_t End = In.U8();
    R.FinalHash = In.U64();
    // Has to come before the range tests: a body that ended early leaves zeros in these fields and
    // would be refused as an empty field.
    if (!In.Why.empty()) return Refuse(In.Why);
    for (std::int32_t V : {R.Field.xLeft, R.Field.yBottom, R.Field.xRight, R.Field.yTop})
        if (V < -MAX_FIELD_COORDINATE || V > MAX_FIELD_COORDINATE) return Refuse("its field has an absurd size");
    if (R.Field.xRight <= R.Field.xLeft || R.Field.yTop <= R.Field.yBottom) return Refuse("its field is empty");
    if (R.Skill < 0 || R.Skill > 3) return Refuse("it names an unknown pilot skill " + std::to_string(R.Skill));
    if (R.TwoPlayer != 0 && R.TwoPlayer != 1) return Refuse("its two-player mark is neither 0 nor 1");
    if (R.RandomState == 0) return Refuse("its random state is 0, which the generator never has");
    if (R.Cycles == 0) return Refuse("it holds no cycles");
    if (R.Cycles > MAX_REPLAY_CYCLES) return Refuse("it gives an absurd length of " + std::to_string(R.Cycles) + " cycles");
    // Only the upper end is tested, so an ending numbered above REPLAY_FORCED needs this limit
    // moved.
    if (End > REPLAY_FORCED) return Refuse("it ends in an unknown way (" + std::to_string(End) + ")");
    R.End = static_cast<ReplayEnd>(End);

    // Each run takes at least two bytes, each hash eight.
    const std::uint64_t Runs = In.Varint(BodySize / 2, "a count of control runs");
    std::uint64_t Covered = 0;
    for (std::uint64_t I = 0; I < Runs && In.Why.empty(); ++I) {
        ReplayRun Run{};
        Run.Controls = static_cast<CycleControls>(In.Varint(MAX_CYCLE_CONTROLS, "controls"));
        Run.Cycles = static_cast<std::uint32_t>(In.Varint(MAX_REPLAY_CYCLES, "a run of cycles"));
        if (!In.Why.empty()) break;
        if (Run.Cycles == 0) return Refuse("it has a run of no cycles");
        // The runs must add up to exactly R.Cycles. For 10 cycles, runs of 4 and 6 pass, 4 and 7
        // are refused here, and 4 and 5 are refused after the loop.
        Covered += Run.Cycles;
        if (Covered > R.Cycles) return Refuse("it has controls for cycles past its end");
        R.Runs.push_back(Run);
    }
    if (In.Why.empty() && Covered < R.Cycles)
        return Refuse("it has controls for " + std::to_string(Covered) + " of its " + std::to_string(R.Cycles) + " cycles");
    const std::uint64_t Pauses = In.Varint(BodySize, "a count of pauses");
    std::uint64_t At = 0;
    for (std::uint64_t I = 0; I < Pauses && In.Why.empty(); ++I) {
        // Adds the distances up again: 100, 150, 10 give 100, 250, 260. If the read fails, the old
        // sum is appended once more, but the test of Why at the end then refuses the whole replay.
        At += In.Varint(MAX_REPLAY_CYCLES, "a pause's cycle");
        // R.Cycles itself is allowed, because a pause can be noted after the last recorded cycle.
        if (At > R.Cycles) return Refuse("it has a pause past its end");
        R.PauseCycles.push_back(static_cast<std::uint32_t>(At));
    }
    const std::uint64_t Changes = In.Varint(BodySize / 2, "a count of skill changes");
    At = 0;
    for (std::uint64_t I = 0; I < Changes && In.Why.empty(); ++I) {
        At += In.Varint(MAX_REPLAY_CYCLES, "a skill change's cycle");
        const auto Skill = static_cast<std::int32_t>(In.Varint(3, "a pilot skill"));
        if (!In.Why.empty()) break;
        if (At >= R.Cycles) return Refuse("it has a skill change past its end");
        R.SkillChanges.push_back({static_cast<std::uint32_t>(At), Skill});
    }
    R.HashInterval = In.U32();
    if (In.Why.empty() && (R.HashInterval == 0 || R.HashInterval > MAX_REPLAY_CYCLES))
        return Refuse("it gives an absurd interval of " + std::to_string(R.HashInterval) + " cycles between its checks");
    const std::uint64_t Hashes = In.Varint(BodySize / 8, "a count of checks");
    // One check at cycle 0 and one at each multiple of the interval, so the count is rounded up.
    // 250 cycles at an interval of 100 need (250 + 99) / 100 = 3 checks, for cycles 0, 100 and
    // 200.
    if (In.Why.empty() && R.HashInterval != 0 && Hashes != (R.Cycles + R.HashInterval - 1) / R.HashInterval)
        return Refuse("it has " + std::to_string(Hashes) + " checks for its " + std::to_string(R.Cycles) + " cycles");
    for (std::uint64_t I = 0; I < Hashes && In.Why.empty(); ++I) R.Hashes.push_back(In.U64());
    if (!In.Why.empty()) return Refuse(In.Why);
    // A matching checksum says nothing about the body's inner lengths, so bytes left over are
    // refused separately.
    if (In.At != In.End) return Refuse("it has bytes after its records");
    *Out = std::move(R);
    return true;
}

// Returns 0 for a file that could not be read as well as for one that does not decode; only the
// second gets a box here.
int ReadReplayFile(const char* Name, Replay* Out) {
    WholeFile File;
    if (ReadWholeFile(Name, MAX_REPLAY_FILE_BYTES, &File) != READ_WHOLE) return 0;
    std::string Why;
    if (!DecodeReplay(File.Bytes, Out, &Why)) {
        const std::string Text = "The replay '" + std::string(Name) + "' cannot be played: " + Why + ".";
        // Calls the display routine directly, because Message with SEV_ERROR would end the program
        // after the box.
        MessageDisplayRoutine(SEV_ERROR, Text.c_str());
        return 0;
    }
    return 1;
}

int WriteReplayFile(const char* Name, const Replay& R) { return ReplaceFileWith(Name, EncodeReplay(R)); }

// ---------------------------------------------------------------------------
// The world and the parameters

std::uint64_t WorldHash(int PlayerAtStart, int EnemyAtStart, int TiesAtStart) {
    // FNV-1a, 64 bits, over 32-bit words.
    std::uint64_t H = 0xcbf29ce484222325ull;
    // Takes the word apart lowest byte first, so the hash does not depend on the machine's byte
    // order.
    auto Mix = [&H](std::uint32_t Word) {
        for (int I = 0; I < 4; ++I) {
            H ^= (Word >> (8 * I)) & 0xffu;
            H *= 0x100000001b3ull;
        }
    };
    auto MixInt = [&Mix](int V) { Mix(static_cast<std::uint32_t>(V)); };
    // What is mixed, and in which order, is part of every stored check: a change here makes
    // existing replays differ when they are played.
    Mix(RandomGeneratorState());
    // Only the wins since the start count. A recording that went from 5 wins to 6 and a playback
    // that went from 0 to 1 both mix in 1.
    MixInt(PlayerWins - PlayerAtStart);
    MixInt(EnemyWins - EnemyAtStart);
    MixInt(Ties - TiesAtStart);
    MixInt(EndGameStarted);
    // Before the end of the game has begun the timer is replaced by 0, so whatever it holds then
    // cannot make two equal worlds differ.
    MixInt(EndGameStarted != 0 ? EndGameTimer : 0);
    MixInt(AsteroidGenerationCycle);
    int Count = 0;
    // The order of the list counts too: the same objects linked in another order give another
    // hash.
    for (const ObjectStruct* O = ObjectList; O != nullptr; O = O->Next, ++Count) {
        MixInt(O->Kind);
        Mix(Float32Bits(O->Position.x));
        Mix(Float32Bits(O->Position.y));
        Mix(Float32Bits(O->Velocity.x));
        Mix(Float32Bits(O->Velocity.y));
        MixInt(O->Angle);
        MixInt(O->Fuel);
        MixInt(O->Shells);
        MixInt(O->ShieldCapacity);
        MixInt(O->ReloadTime);
        MixInt(O->ShellLife);
        MixInt(O->OrbitAchieved);
    }
    MixInt(Count);
    return H;
}

void TakeCurrentParameters(Replay* R) {
    R->ParameterLines.clear();
    R->ParameterBits.clear();
    for (const CfgRow& Row : ScenarioParameters()) {
        std::string Line = ScenarioLine(Row);
        std::uint32_t Bits = 0;
        const std::uint32_t Exact = BitsOf(Row);
        // Reads the line back at once and keeps it only if it gives the variable's value again.
        // With six digits, 16777215 would come back as 16777200, so that line gets all its digits
        // instead.
        if (!ReadParameterLine(Row, Line, &Bits).empty() || (Row.Kind == CFG_FLOAT ? !SameFloat(Bits, Exact) : Bits != Exact)) {
            // The file's six digits do not give this float back: the
            // shortest form that does (std::to_chars is the C locale's).
            float Value = 0.0f;
            std::memcpy(&Value, &Exact, sizeof Value);
            char Digits[64];
            const auto Result = std::to_chars(Digits, Digits + sizeof Digits, Value);
            Line = std::string(Row.Key) + "=" + std::string(Digits, Result.ptr);
        }
        R->ParameterLines.push_back(Line);
        // Taken from the variable itself, and appended together with the line so that both lists
        // keep the order of the rows.
        R->ParameterBits.push_back(Exact);
    }
}

void ApplyReplaySetting(const Replay& R) {
    const std::span<const CfgRow> Rows = ScenarioParameters();
    // Overwrites the live parameters without saving them, so a caller that wants the old ones back
    // must keep them first.
    for (std::size_t I = 0; I < Rows.size() && I < R.ParameterBits.size(); ++I)
        std::memcpy(Rows[I].Variable, &R.ParameterBits[I], sizeof R.ParameterBits[I]);
    // This and the explosion image come after the copies, so that they work with the replay's
    // values.
    RecomputeInternalParameters();
    BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
    Screen.Store(R.Field);
    // Seeded last, so that no random number drawn by the calls above can move the generator on
    // from the recorded state.
    SeedRandom(R.RandomState);
}

// ---------------------------------------------------------------------------
// Controls

CycleControls ShipControlBits(const ObjectStruct* Ship) {
    // No ship, or an object that is not a ship, counts as no control held.
    if (Ship == nullptr || Ship->Kind != SHIP) return 0;
    // One bit for each control: a ship that fires and thrusts gives 1 + 16 = 17.
    // SetShipControlBits must use the same bits.
    return static_cast<CycleControls>((Ship->Fire != 0 ? 1u : 0u) | (Ship->RotateCCW != 0 ? 2u : 0u) |
                                      (Ship->RotateCW != 0 ? 4u : 0u) | (Ship->Shield != 0 ? 8u : 0u) |
                                      (Ship->Thrust != 0 ? 16u : 0u));
}

void SetShipControlBits(ObjectStruct* Ship, CycleControls Bits) {
    if (Ship == nullptr || Ship->Kind != SHIP) return;
    // All five are written, so a clear bit releases a control that was held before.
    Ship->Fire = (Bits & 1u) != 0 ? 1 : 0;
    Ship->RotateCCW = (Bits & 2u) != 0 ? 1 : 0;
    Ship->RotateCW = (Bits & 4u) != 0 ? 1 : 0;
    Ship->Shield = (Bits & 8u) != 0 ? 1 : 0;
    Ship->Thrust = (Bits & 16u) != 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Recording

void ReplayGameStarts(int Skill) {
    const std::lock_guard<std::mutex> Guard(Lock);
    // A recording still under way is dropped here; only ReplayGameEnds keeps one.
    Recording = Recorder{};
    Recording.Active = true;
    Replay& G = Recording.Game;
    G.ProgramVersion = TYRVANE_VERSION;
    TakeCurrentParameters(&G);
    G.Field = Screen.Load();
    G.Skill = Skill;
    // Playback seeds the generator with this, so the game must not draw a random number between
    // its start and this call.
    G.RandomState = RandomGeneratorState();
    // A day of cycles at most; a game that lasts longer is not kept.
    G.Runs.reserve(1024);
    Recording.AtStart = ScoreNow();
    Recording.LastSkill = Skill;
}

void ReplayGameEnds(int Forced) {
    const std::lock_guard<std::mutex> Guard(Lock);
    // A second call for the same game finds the recording inactive and does nothing.
    if (!Recording.Active) return;
    Recording.Active = false;
    Replay& G = Recording.Game;
    // A game forced to end before its first cycle (the first paint's new
    // size) is no game to watch.
    if (G.Cycles == 0) return;
    G.End = Forced != 0 ? REPLAY_FORCED : REPLAY_ENDED;
    // Taken from the world as it stands now, so the call must come before the ended game is
    // cleared away. PlaybackAfterCycle compares its own hash with this one.
    G.FinalHash = HashOf(Recording.AtStart);
    // Makes room by dropping the oldest game first, so the list does not grow beyond REPLAYS_KEPT.
    if (Recent.size() >= static_cast<std::size_t>(REPLAYS_KEPT)) Recent.erase(Recent.begin());
    Recent.push_back(std::move(G));
    // Goes on counting when old games are dropped, so a caller can notice a new game although the
    // list keeps its length.
    ++GamesKept;
    // The move above left Game with unspecified contents, so it gets a fresh value.
    Recording.Game = Replay{};
}

void ReplayNotePause() {
    if (Playing.State != PLAYBACK_OFF) return;
    const std::lock_guard<std::mutex> Guard(Lock);
    if (!Recording.Active) return;
    std::vector<std::uint32_t>& Pauses = Recording.Game.PauseCycles;
    // Several pauses before the same cycle leave one entry: pausing twice after 40 recorded cycles
    // notes 40 once.
    if (Pauses.empty() || Pauses.back() != Recording.Game.Cycles) Pauses.push_back(Recording.Game.Cycles);
}

int ReplayTwoPlayers(int TwoPlayers) {
    // During playback the recorded choice replaces the caller's.
    if (Playing.State == PLAYBACK_PLAYING) return Playing.Game->TwoPlayer;
    const std::lock_guard<std::mutex> Guard(Lock);
    // Noted only before the first cycle, as the replay holds one value for the whole game.
    if (Recording.Active && Recording.Game.Cycles == 0) Recording.Game.TwoPlayer = TwoPlayers != 0 ? 1 : 0;
    return TwoPlayers;
}

int ReplayPilotSkill(int Skill) {
    if (Playing.State == PLAYBACK_PLAYING) {
        const Replay& G = *Playing.Game;
        // Takes every change that is due. With changes at 50 and 120, cycle 49 still has the
        // starting skill, 50 the first change's and 120 the second's. The position only moves
        // forward, so playing again needs StartPlayback.
        while (Playing.Skill < G.SkillChanges.size() &&
               G.SkillChanges[Playing.Skill].Cycle <= static_cast<std::uint32_t>(Cycle.Load()))
            ++Playing.Skill;
        return Playing.Skill == 0 ? G.Skill : G.SkillChanges[Playing.Skill - 1].Skill;
    }
    const std::lock_guard<std::mutex> Guard(Lock);
    if (Recording.Active && Skill != Recording.LastSkill) {
        // From the cycle about to be recorded on.
        Recording.LastSkill = Skill;
        // Cycles count from 0, so the number recorded so far is also the number of the next one.
        Recording.Game.SkillChanges.push_back({Recording.Game.Cycles, Skill});
    }
    return Skill;
}

// To be called once in each cycle, because a call plays or records one cycle. Playback overwrites
// the ships' controls, while recording only reads them.
void ReplayControls(ObjectStruct* Player, ObjectStruct* Enemy) {
    if (Playing.State == PLAYBACK_PLAYING) {
        const Replay& G = *Playing.Game;
        const auto Now = static_cast<std::uint32_t>(Cycle.Load());
        if (Now % G.HashInterval == 0) {
            const std::size_t Check = Now / G.HashInterval;
            // Compared before the controls are set, the same point at which the recorder takes its
            // hash. A mismatch is only remembered here; PlaybackAfterCycle reports it.
            if (Check < G.Hashes.size() && G.Hashes[Check] != HashOf(Playing.AtStart)) Playing.HashFailed = true;
        }
        if (Playing.Run >= G.Runs.size()) return;   // past the end: the caller stops
        const CycleControls Bits = G.Runs[Playing.Run].Controls;
        // The low five bits are the player's; the shift below brings the enemy's down to the same
        // places.
        SetShipControlBits(Player, Bits & 0x1fu);
        SetShipControlBits(Enemy, static_cast<CycleControls>(Bits >> CONTROL_BITS_PER_SHIP));
        // Runs of 3 and 2 cycles serve cycles 0 to 2 and 3 to 4: the third use moves on to the
        // next run.
        if (++Playing.UsedOfRun >= G.Runs[Playing.Run].Cycles) {
            ++Playing.Run;
            Playing.UsedOfRun = 0;
        }
        return;
    }
    const std::lock_guard<std::mutex> Guard(Lock);
    if (!Recording.Active) return;
    Replay& G = Recording.Game;
    // A cycle that does not follow the last one recorded, or a game longer
    // than a replay may be, ends the recording (it is not kept).
    if (static_cast<std::uint32_t>(Cycle.Load()) != G.Cycles || G.Cycles >= MAX_REPLAY_CYCLES) {
        Recording = Recorder{};
        return;
    }
    if (G.Cycles % G.HashInterval == 0) G.Hashes.push_back(HashOf(Recording.AtStart));
    const CycleControls Bits =
        static_cast<CycleControls>(ShipControlBits(Player) | (ShipControlBits(Enemy) << CONTROL_BITS_PER_SHIP));
    // Unchanged controls only lengthen the last run. Three cycles of the player's thrust and one
    // without any control give the runs 16 for 3 cycles and 0 for 1.
    if (!G.Runs.empty() && G.Runs.back().Controls == Bits) ++G.Runs.back().Cycles;
    else G.Runs.push_back({Bits, 1});
    // Counted last, because the steps above use G.Cycles as the number of the present cycle.
    ++G.Cycles;
}

std::vector<Replay> RecentReplays(std::uint32_t* GamesKeptSoFar) {
    const std::lock_guard<std::mutex> Guard(Lock);
    if (GamesKeptSoFar != nullptr) *GamesKeptSoFar = GamesKept;
    // Returns copies made under the lock, so the caller can use them while the game thread goes on
    // recording.
    return Recent;
}

Replay RunningReplay() {
    const std::lock_guard<std::mutex> Guard(Lock);
    if (!Recording.Active) return Replay{};
    // Works on a copy, so the recording goes on unchanged. The final hash is that of the world at
    // this moment, so the world must not be changing during the call.
    Replay G = Recording.Game;
    G.End = REPLAY_UNFINISHED;
    G.FinalHash = HashOf(Recording.AtStart);
    return G;
}

Replay TakeRunningReplay() {
    // Must come before the lock below: RunningReplay takes the same mutex, which cannot be locked
    // twice by one thread.
    Replay G = RunningReplay();
    const std::lock_guard<std::mutex> Guard(Lock);
    Recording = Recorder{};
    return G;
}

std::uint32_t ReplayGamesKept() {
    const std::lock_guard<std::mutex> Guard(Lock);
    return GamesKept;
}

void ForgetReplays() {
    const std::lock_guard<std::mutex> Guard(Lock);
    // Drops the running recording, the kept games and the playback. GamesKept stays, so the count
    // does not go back for those who compare it.
    Recording = Recorder{};
    Recent.clear();
    Playing = Playback{};
}

// ---------------------------------------------------------------------------
// Playback

void StartPlayback(const Replay* R) {
    // Sets only the position. The parameters, the field and the random state come from
    // ApplyReplaySetting, and R must not be null.
    Playing = Playback{};
    Playing.State = PLAYBACK_PLAYING;
    Playing.Game = R;
    Playing.AtStart = ScoreNow();
}

PlaybackState PlaybackAfterCycle(int Ended) {
    if (Playing.State != PLAYBACK_PLAYING) return Playing.State;
    const Replay& G = *Playing.Game;
    const auto Now = static_cast<std::uint32_t>(Cycle.Load());
    // Once this has set the state, later calls return at the top, so DiffersAt keeps the first
    // cycle that was found to differ.
    auto Differs = [](std::uint32_t At) {
        Playing.State = PLAYBACK_DIFFERS;
        Playing.DiffersAt = At;
        return Playing.State;
    };
    if (Playing.HashFailed) return Differs(Now);
    if (Ended != 0) {
        // A game ends only where the recorded one ended, as it ended.
        if (G.End == REPLAY_UNFINISHED || Now != G.Cycles || HashOf(Playing.AtStart) != G.FinalHash)
            return Differs(Now);
        Playing.State = PLAYBACK_DONE;
        return Playing.State;
    }
    // Now is the cycle just played, counted from 0. With 100 recorded cycles, 0 to 98 simply go on
    // and 99 is the last with controls; a game that ended does so in cycle 100.
    if (Now + 1 < G.Cycles) return Playing.State;
    if (Now + 1 == G.Cycles) {
        if (G.End != REPLAY_UNFINISHED) return Playing.State;   // it ends in the next cycle
        // The world as it stood when the recording was taken.
        if (HashOf(Playing.AtStart) != G.FinalHash) return Differs(G.Cycles);
        Playing.State = PLAYBACK_DONE;
        return Playing.State;
    }
    return Differs(Now);   // it should have ended in this cycle
}

bool PlaybackWantsForcedEnd() {
    // The simulation would not reach this ending by itself, so the caller has to force it once the
    // recorded cycles are used up.
    return Playing.State == PLAYBACK_PLAYING && Playing.Game->End == REPLAY_FORCED &&
           static_cast<std::uint32_t>(Cycle.Load()) == Playing.Game->Cycles;
}

PlaybackState CurrentPlaybackState() { return Playing.State; }
std::uint32_t PlaybackDiffersAt() { return Playing.DiffersAt; }

std::string PlaybackDiffersText() {
    return "This replay was made by another version and plays differently from cycle " +
           std::to_string(Playing.DiffersAt);
}

// Clears DiffersAt as well, so PlaybackDiffersText has to be asked for before this.
void StopPlayback() { Playing = Playback{}; }
