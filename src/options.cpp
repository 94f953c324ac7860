// The game parameters, the built-in scenarios, the scenario files and the
// settings file.
#include "options.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filenamedialog.h"
#include "gamedirectory.h"
#include "messages.h"
#include "platform/window.h"
#include "safefile.h"
#include "suspension.h"
#include "utils.h"

// Room for the longest line either file has a use for: a settings line that
// names a scenario by the longest path CfgFileName holds. A longer line is
// not read at all.
constexpr int LINE_BUFFER_SIZE = CFG_FILE_NAME_SIZE + 64;

// ---------------------------------------------------------------------------
// Built-in scenarios

int SetDefaultOptions() { return SetDefaults(Tyrvane); }

int SetDefaults(Game G) {
    if (G < 0 || G >= NUM_GAMES) return 0;
    ASSERT_GAME_THREAD_STANDS();
#define ALL(Value) {Value, Value, Value, Value, Value, Value}
#define EACH(...) {__VA_ARGS__}
    // The defaults come last, as they hold commas once expanded.
#define SET_DEFAULT(Variable, Kind, ...)                                      \
    {                                                                         \
        static constexpr PARAMETER_TYPE(Kind) Values[NUM_GAMES] = __VA_ARGS__; \
        Variable = Values[G];                                                 \
    }
#define PARAMETER(Variable, Kind, Key, Defaults) SET_DEFAULT(Variable, Kind, Defaults)
#define TIMED_PARAMETER(Variable, Kind, Key, Defaults, Rule, PerCycle) SET_DEFAULT(Variable, Kind, Defaults)
#include "parameters.inc"
#undef PARAMETER
#undef TIMED_PARAMETER
#undef SET_DEFAULT
#undef ALL
#undef EACH
    // Not a scenario parameter, but every scenario starts without the log.
    EnableLogFile = 0;
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", GameFile[G]);
    RecomputeInternalParameters();
    BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
    return 1;
}

// ---------------------------------------------------------------------------
// Per-cycle values

// Beyond the float range the result is an infinity of the right sign.
static float ToFloat(double Value) {
    if (Value > static_cast<double>(FLT_MAX)) return HUGE_VALF;
    if (Value < -static_cast<double>(FLT_MAX)) return -HUGE_VALF;
    return static_cast<float>(Value);
}

// The per-cycle rules of parameters.inc. Velocities and accelerations share
// one: divided by the cycle rate once and multiplied by Speed once; the
// stored scenarios are tuned to it.
enum PerCycleRule { VELOCITY, ACCELERATION, WHOLE_VELOCITY, DURATION };

static void Derive(PerCycleRule, float PerSecond, double Factor, float* PerCycle) {
    *PerCycle = ToFloat(static_cast<double>(PerSecond) / CYCLES_PER_SECOND * Factor);
}

static void Derive(PerCycleRule Rule, float PerSecond, double Factor, int* PerCycle) {
    if (Rule == WHOLE_VELOCITY)
        *PerCycle = TruncateToInt(static_cast<double>(PerSecond) / CYCLES_PER_SECOND * Factor);
    else
        *PerCycle = TruncateToInt(static_cast<double>(PerSecond) * CYCLES_PER_SECOND / Factor);
}

int RecomputeInternalParameters() {
    ASSERT_GAME_THREAD_STANDS();
    // A non-positive factor would divide by zero or run time backwards.
    const double Factor = Speed > 0.0f ? static_cast<double>(Speed) : 1.0;
#define PARAMETER(Variable, Kind, Key, Defaults)
#define TIMED_PARAMETER(Variable, Kind, Key, Defaults, Rule, PerCycle) Derive(Rule, Variable, Factor, &PerCycle);
#include "parameters.inc"
#undef PARAMETER
#undef TIMED_PARAMETER
    // The explosion image has one frame per cycle of age, 360 of them.
    ExplosionLifeC %= NUM_ANGLES;
    return 1;
}

void BuildExplosionImage(const ObjectStruct* Prototype, Image* Table) {
    const Image& Base = *Prototype->Images;
    int Count = Prototype->PrimaryNumCoords + Prototype->SecondaryNumCoords;
    if (Count > MAX_OUTLINE_POINTS) Count = MAX_OUTLINE_POINTS;
    const int Life = ExplosionLifeC < NUM_ANGLES ? ExplosionLifeC : NUM_ANGLES;
    auto Scale = [](Point P, float Expansion) {
        return Point{TruncateToInt(static_cast<float>(P.x) * Expansion),
                     TruncateToInt(static_cast<float>(P.y) * Expansion)};
    };
    for (int I = 0; I < Life; ++I) {
        const float Expansion = 2.0f * static_cast<float>(I) / static_cast<float>(ExplosionLifeC);
        Table[I].OutlineStart = Scale(Base.OutlineStart, Expansion);
        for (int J = 0; J < Count; ++J) Table[I].Outline[J] = Scale(Base.Outline[J], Expansion);
    }
}

// ---------------------------------------------------------------------------
// The scenario file: one row per line, in the order of the file. The same
// table drives reading and writing.

static const CfgRow CfgTable[] = {
#define PARAMETER(Variable, Kind, Key, Defaults) {Key, CFG_##Kind, &Variable, #Variable},
#define TIMED_PARAMETER(Variable, Kind, Key, Defaults, Rule, PerCycle) {Key, CFG_##Kind, &Variable, #Variable},
#include "parameters.inc"
#undef PARAMETER
#undef TIMED_PARAMETER
};

std::span<const CfgRow> ScenarioParameters() { return CfgTable; }

static const ParameterRange RangeTable[] = {
#define RANGE(Variable, Least, Most, Unit) {&Variable, Least, Most, Unit},
#include "parameter_ranges.inc"
#undef RANGE
};

std::span<const ParameterRange> ParameterRanges() { return RangeTable; }

const ParameterRange* RangeOf(const void* Variable) {
    for (const ParameterRange& R : RangeTable)
        if (R.Variable == Variable) return &R;
    return nullptr;
}

// The whole value was a number (blanks may follow it).
static bool WholeNumber(const char* End) { return End != nullptr && OnlyBlanks(End); }

// A key code in the apostrophe form is one character between two
// apostrophes; otherwise only "0x" (or "0X") and hexadecimal digits are
// taken. True when the value was a key code and nothing else.
static bool ReadKeyCode(const char* Value, int* Code) {
    if (Value[0] == '\'' && Value[1] != '\0' && Value[2] == '\'') {
        *Code = static_cast<signed char>(Value[1]);
        return OnlyBlanks(Value + 3);
    }
    if (Value[0] == '0' && (Value[1] == 'x' || Value[1] == 'X')) return WholeNumber(ScanHex(Value + 2, Code));
    return false;
}

// Takes what can be taken of the value into Row's variable; true when all
// of it was.
static bool ReadValueInto(const CfgRow& Row, const char* Value) {
    switch (Row.Kind) {
    case CFG_INT:
    case CFG_FLAG:
        return WholeNumber(ScanInt(Value, static_cast<int*>(Row.Variable)));
    case CFG_FLOAT:
        return WholeNumber(ScanFloat(Value, static_cast<float*>(Row.Variable)));
    case CFG_KEY_CODE:
        return ReadKeyCode(Value, static_cast<int*>(Row.Variable));
    case CFG_SOUND_LEVEL: {
        auto* Level = static_cast<std::uint32_t*>(Row.Variable);
        int Scanned = 0;
        const char* End = ScanInt(Value, &Scanned);
        if (End != nullptr) *Level = static_cast<std::uint32_t>(Scanned);
        if (*Level > 100) *Level = 100;
        return WholeNumber(End);
    }
    }
    return false;
}

static bool ReadCfgValue(const CfgRow& Row, const char* Value) {
    ASSERT_GAME_THREAD_STANDS();   // a scenario read into the parameters
    return ReadValueInto(Row, Value);
}

// Returns the formatted line's printf result (negative on a write error).
static int WriteCfgLine(std::FILE* File, const CfgRow& Row) {
    switch (Row.Kind) {
    case CFG_INT:
    case CFG_FLAG:
        return std::fprintf(File, "%s=%d\n", Row.Key, *static_cast<const int*>(Row.Variable));
    case CFG_FLOAT: {
        char Number[FORMAT_FLOAT_SIZE];
        FormatFloat(static_cast<double>(*static_cast<const float*>(Row.Variable)), Number, sizeof Number);
        return std::fprintf(File, "%s=%s\n", Row.Key, Number);
    }
    case CFG_KEY_CODE: {
        const int Code = *static_cast<const int*>(Row.Variable);
        if (Code >= 0x20 && Code <= 0x7e) return std::fprintf(File, "%s='%c'\n", Row.Key, Code);
        return std::fprintf(File, "%s=0x%x\n", Row.Key, static_cast<unsigned>(Code));
    }
    case CFG_SOUND_LEVEL:
        return std::fprintf(File, "%s=%d\n", Row.Key,
                            static_cast<int>(*static_cast<const std::uint32_t*>(Row.Variable)));
    }
    return -1;
}

// Replays keep the scenario as these lines (replay.h).
std::string ScenarioLine(const CfgRow& Row) {
    char* Text = nullptr;
    std::size_t Size = 0;
    std::FILE* Memory = open_memstream(&Text, &Size);
    if (Memory == nullptr) return Row.Key;
    WriteCfgLine(Memory, Row);
    std::fclose(Memory);
    std::string Line(Text, Size);
    std::free(Text);
    if (!Line.empty() && Line.back() == '\n') Line.pop_back();
    return Line;
}

// Into a variable of the caller's, not a parameter: any thread, any time.
bool ReadScenarioValue(const CfgRow& Row, const char* Value, void* Variable) {
    CfgRow Into = Row;
    Into.Variable = Variable;
    return ReadValueInto(Into, Value);
}

// Splits a line at its first "=" into key and value and folds the key to
// lower case; false when there is no "=". The value keeps its letters: it
// may name a file, and on Linux MyGame.cfg and mygame.cfg are two files.
static bool SplitLine(char* Line, const char** Value) {
    char* Equals = std::strchr(Line, '=');
    if (Equals == nullptr) return false;
    *Equals = '\0';
    DownShiftAscii(Line);
    *Value = Equals + 1;
    return true;
}

// ---------------------------------------------------------------------------
// Scenario files

// What the last ReadCfgFile made of the file, for the start-up rewrite:
// the outcome, and the bytes it read with the identity of the file they
// came from (the backup is made of them, and the file is replaced only
// while it is still that one).
enum CfgReadOutcome { CFG_READ_WHOLE, CFG_READ_MISSING, CFG_READ_FAILED };
static CfgReadOutcome LastCfgRead = CFG_READ_WHOLE;
static WholeFile LastCfgFile;
struct UnreadLine {
    int Number;
    std::string Text;
};
// The first lines the reader could not use, as many as a warning lists,
// and how many there were in all.
constexpr std::size_t LISTED = 10;
static std::vector<UnreadLine> UnreadCfgLines;
static std::size_t UnreadCfgCount = 0;

// Keeps a line the reader could not use, for the report: its start, with
// every byte that is not printable ASCII escaped ("\0", "\x1b"; "\\" for a
// backslash), so that a line of zero bytes or of another encoding shows as
// what it holds.
static void NoteUnread(int Number, std::string_view Text) {
    constexpr std::size_t SHOWN = 80;
    ++UnreadCfgCount;
    if (UnreadCfgLines.size() >= LISTED) return;
    std::string Shown;
    std::size_t Used = 0;
    for (; Used < Text.size() && Shown.size() < SHOWN; ++Used) {
        const auto C = static_cast<unsigned char>(Text[Used]);
        char Escaped[8];
        if (C == '\\') Shown += "\\\\";
        else if (C >= 0x20 && C < 0x7f) Shown += static_cast<char>(C);
        else if (C == 0) Shown += "\\0";
        else if (std::snprintf(Escaped, sizeof Escaped, "\\x%02x", C) > 0) Shown += Escaped;
    }
    if (Used < Text.size()) Shown += "...";
    UnreadCfgLines.push_back({Number, Shown});
}

// Hands the lines of Bytes to Take, one by one, as ReadLine (utils.h)
// reads them from a file: Take(1, Line) for a line without its "\n" and
// without the carriage returns that end it, Take(-1, Line) for one longer
// than LINE_BUFFER_SIZE - 1 bytes (its beginning, as it is). A zero byte
// ends Line's text, not the line. After the last "\n" there is a line only
// if something follows it.
template <typename TakeLine>
static void ForEachLine(std::string_view Bytes, TakeLine&& Take) {
    char Buffer[LINE_BUFFER_SIZE];
    constexpr std::size_t ROOM = LINE_BUFFER_SIZE - 1;
    for (std::size_t Start = 0; Start < Bytes.size();) {
        std::size_t End = Bytes.find('\n', Start);
        if (End == std::string_view::npos) End = Bytes.size();
        const std::size_t Length = End - Start;
        const std::size_t Kept = Length < ROOM ? Length : ROOM;
        std::memcpy(Buffer, Bytes.data() + Start, Kept);
        Buffer[Kept] = '\0';
        Start = End + 1;
        if (Length > ROOM) {
            Take(-1, Buffer);
            continue;
        }
        for (std::size_t Last = std::strlen(Buffer); Last > 0 && Buffer[Last - 1] == '\r'; --Last)
            Buffer[Last - 1] = '\0';
        Take(1, Buffer);
    }
}

// The line loop of both scenario readers: every line of Bytes taken into the
// parameters or noted as unread.
static void TakeCfgLines(std::string_view Bytes) {
    UnreadCfgLines.clear();
    UnreadCfgCount = 0;
    std::string Original;
    int Number = 0;
    ForEachLine(Bytes, [&](int Got, char* Line) {
        ++Number;
        // An over-long line is no line of ours; reading a part of it could
        // take a key from its middle.
        if (Got < 0 || OnlyBlanks(Line)) {
            if (Got < 0) NoteUnread(Number, std::string_view(Line, LINE_BUFFER_SIZE - 1));   // the buffer is full
            return;
        }
        Original = Line;
        const char* Value = nullptr;
        const CfgRow* Found = nullptr;
        if (SplitLine(Line, &Value)) {
            for (const CfgRow& Row : CfgTable) {
                if (std::strcmp(Line, Row.Key) == 0) {
                    Found = &Row;
                    break;
                }
            }
        }
        if (Found == nullptr || !ReadCfgValue(*Found, Value)) NoteUnread(Number, Original);
    });
    RecomputeInternalParameters();
    BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
    LastCfgRead = CFG_READ_WHOLE;
    CfgChanged = 0;
}

int ReadCfgFile() {
    UnreadCfgLines.clear();
    UnreadCfgCount = 0;
    const ReadOutcome Outcome = ReadWholeFile(CfgFileName, MAX_GAME_FILE_BYTES, &LastCfgFile);
    if (Outcome != READ_WHOLE) {
        LastCfgRead = Outcome == READ_MISSING ? CFG_READ_MISSING : CFG_READ_FAILED;
        return 0;
    }
    TakeCfgLines(LastCfgFile.Bytes);
    return 1;
}

std::size_t ReadCfgText(std::string_view Text) {
    // As if read from a file of no identity: the start-up rewrite then
    // backs up these bytes and replaces no file that exists.
    LastCfgFile = WholeFile{std::string(Text), FileIdentity{}};
    TakeCfgLines(LastCfgFile.Bytes);
    return UnreadCfgCount;
}

// The warning that names the lines the last ReadCfgFile could not use; What
// says what becomes of them.
static void WarnOfUnreadLines(const std::string& What) {
    std::string Text = "File '" + std::string(CfgFileName) + "' has lines that could not be read" + What;
    for (std::size_t I = 0; I < UnreadCfgLines.size() && I < LISTED; ++I)
        Text += "\nline " + std::to_string(UnreadCfgLines[I].Number) + ": " + UnreadCfgLines[I].Text;
    if (UnreadCfgCount > UnreadCfgLines.size())
        Text += "\n(and " + std::to_string(UnreadCfgCount - UnreadCfgLines.size()) + " more)";
    MessageDisplayRoutine(SEV_WARNING, Text.c_str());
}

static bool WriteCfgLines(std::FILE* File);

int PrepareCfgRewrite() {
    if (LastCfgRead == CFG_READ_FAILED) return 0;
    if (UnreadCfgCount == 0) return 1;
    // The copy is of the bytes that were read, not of what the file holds
    // now: another copy of the game may have rewritten it meanwhile.
    const std::string Backup = std::string(CfgFileName) + ".bak";
    if (ReplaceFileWith(Backup.c_str(), LastCfgFile.Bytes) == 0) return 0;
    WarnOfUnreadLines("; the old file is kept as '" + Backup + "':");
    return 1;
}

int RewriteCfgFileAtStartUp(int Exists) {
    if (!InWorkingDirectory(CfgFileName)) return 0;
    if (Exists != 0 && PrepareCfgRewrite() == 0) return 0;
    // Only the file that was read (or, when there was none, still none).
    const FileIdentity Expected = Exists != 0 ? LastCfgFile.Identity : FileIdentity{};
    if (ReplaceFile(CfgFileName, WriteCfgLines, &Expected) == 0) return 0;
    CfgChanged = 0;
    return 1;
}

void WarnOfUnreadCfgLines() {
    if (UnreadCfgCount == 0) return;
    WarnOfUnreadLines("; a save leaves them out:");
}

static bool WriteCfgLines(std::FILE* File) {
    for (const CfgRow& Row : CfgTable)
        if (WriteCfgLine(File, Row) < 0) return false;
    return true;
}

// What a writer of the files writes, as a string ("" when it fails).
static std::string WrittenText(bool (*Write)(std::FILE*)) {
    char* Buffer = nullptr;
    std::size_t Size = 0;
    std::FILE* Text = open_memstream(&Buffer, &Size);
    if (Text == nullptr) return {};
    const bool Written = Write(Text);
    std::fclose(Text);
    std::string Lines = Written && Buffer != nullptr ? std::string(Buffer, Size) : std::string();
    std::free(Buffer);
    return Lines;
}

std::string ScenarioText() { return WrittenText(WriteCfgLines); }

int TakeScenarioText(const std::string& Text, std::string* Why) {
    const std::string Before = ScenarioText();
    std::vector<bool> Seen(std::size(CfgTable), false);
    std::string Refused;
    int Number = 0;
    ForEachLine(Text, [&](int Got, char* Line) {
        ++Number;
        if (!Refused.empty()) return;
        const std::string Original = Got < 0 ? std::string("(too long)") : std::string(Line);
        const char* Value = nullptr;
        if (Got < 0 || !SplitLine(Line, &Value)) {
            Refused = "line " + std::to_string(Number) + " is no parameter: " + Original;
            return;
        }
        for (std::size_t Row = 0; Row < std::size(CfgTable); ++Row) {
            if (std::strcmp(Line, CfgTable[Row].Key) != 0) continue;
            if (Seen[Row] || !ReadCfgValue(CfgTable[Row], Value)) break;
            Seen[Row] = true;
            return;
        }
        Refused = "line " + std::to_string(Number) + " cannot be used: " + Original;
    });
    if (Refused.empty())
        for (std::size_t Row = 0; Row < std::size(CfgTable); ++Row)
            if (!Seen[Row]) {
                Refused = std::string("it has no line for ") + CfgTable[Row].Key;
                break;
            }
    if (!Refused.empty()) {
        if (Why != nullptr) *Why = Refused;
        if (Text != Before) TakeScenarioText(Before, nullptr);
        return 0;
    }
    RecomputeInternalParameters();
    BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
    return 1;
}

int WriteCfgFile() {
    if (ReplaceFile(CfgFileName, WriteCfgLines) == 0) return 0;
    CfgChanged = 0;
    return 1;
}

// A file inside the working directory by its name relative to it, so that
// scenarios named in the settings file stay with the game and names stay
// short; any other name as it is. Only the directory is resolved, so a
// chosen symbolic link stays the link.
static std::string RelativeToWorkingDirectory(const char* Name) {
    namespace fs = std::filesystem;
    const fs::path Path(Name);
    if (!Path.is_absolute() || !Path.has_filename()) return Name;
    std::error_code Error;
    const fs::path Here = fs::canonical(fs::current_path(Error), Error);
    if (Error) return Name;
    const fs::path Folder = fs::weakly_canonical(Path.parent_path(), Error);
    if (Error) return Name;
    const fs::path Inside = Folder.lexically_relative(Here);
    if (Inside.empty() || *Inside.begin() == "..") return Name;
    return (Inside / Path.filename()).lexically_normal().string();
}

// Where Name is, or would be: std::filesystem::weakly_canonical of its
// absolute form, found with a few look-ups where that one makes one per
// part, each of the whole path up to that part. A path leads somewhere only
// as far as each shorter one does (a look-up walks the shorter first), so
// halving finds the last part that exists. False when that cannot be told.
static bool WhereItWouldBe(const std::string& Name, std::filesystem::path* Where) {
    namespace fs = std::filesystem;
    std::error_code Error;
    // A relative name starts with the parts of the working directory, which
    // exist and are canonical already (the system names it so).
    const fs::path Here = fs::current_path(Error);
    if (Error) return false;
    const bool Relative = !Name.empty() && Name[0] != '/';
    const fs::path Whole = Relative ? Here / Name : fs::absolute(Name, Error);
    if (Error) return false;
    const std::vector<fs::path> Parts(Whole.begin(), Whole.end());
    const auto Known = Relative ? static_cast<std::size_t>(std::distance(Here.begin(), Here.end())) : 0;
    // The first Count parts joined as fs::path's "/" joins them; for a
    // relative name, relative to the working directory (a shorter walk).
    const auto Prefix = [&Parts, Known](std::size_t Count) {
        if (Count == Known && Known > 0) return std::string(".");
        std::string Path;
        for (std::size_t I = Known; I < Count; ++I) {
            if (!Path.empty() && Path.back() != '/') Path += '/';
            Path += Parts[I].native();
        }
        return Path;
    };
    struct stat Ignored {};
    std::size_t Found = Known, Most = Parts.size();   // Found parts exist; more than Most do not
    while (Found < Most) {
        const std::size_t Middle = Found + (Most - Found + 1) / 2;
        if (stat(Prefix(Middle).c_str(), &Ignored) == 0) Found = Middle;
        else Most = Middle - 1;
    }
    // Beyond the part that exists, only a part that is not there (not one
    // that cannot be looked at) lets the rest be taken as written.
    if (Found < Parts.size() && stat(Prefix(Found + 1).c_str(), &Ignored) != 0 && errno != ENOENT &&
        errno != ENOTDIR)
        return false;
    fs::path Result = Relative && Found == Known ? Here
                      : Found > 0                ? fs::canonical(fs::path(Prefix(Found)), Error)
                                                 : fs::path();
    if (Error) return false;
    for (std::size_t I = Found; I < Parts.size(); ++I) Result /= Parts[I];
    *Where = Result.lexically_normal();
    return true;
}

// The settings file as IsSettingsFile compares names with it: whether it
// exists and which file it is, the last part of where it is or would be,
// and (resolved when first needed) that whole place. A reader that tests
// many names finds it once.
struct SettingsPlace {
    bool Exists = false;
    struct stat Identity {};
    std::filesystem::path LastPart;
    bool Resolved = false;
    bool Resolvable = false;
    std::filesystem::path Where;

    const std::filesystem::path* Place() {
        if (!Resolved) {
            std::error_code Error;
            Where = std::filesystem::weakly_canonical(std::filesystem::absolute(IniFileName, Error), Error);
            Resolved = true;
            Resolvable = !Error;
        }
        return Resolvable ? &Where : nullptr;
    }
};

static SettingsPlace FindSettingsPlace() {
    SettingsPlace Settings;
    Settings.Exists = stat(IniFileName, &Settings.Identity) == 0;
    // Its own name is the last part of where it is unless it is a link.
    struct stat Own {};
    const bool Link = lstat(IniFileName, &Own) == 0 && S_ISLNK(Own.st_mode);
    if (Link) {
        if (const std::filesystem::path* Where = Settings.Place()) Settings.LastPart = Where->filename();
    } else {
        Settings.LastPart = std::filesystem::path(IniFileName).filename();
    }
    return Settings;
}

// Whether Name is the settings file, by any path or link that leads to it.
static bool IsSettingsFile(const std::string& Name, SettingsPlace& Settings) {
    namespace fs = std::filesystem;
    // Where a name that does not exist would be ends in its own last part
    // (empty after a "/"), so one whose last part is another name is not the
    // settings file; nor is a file that exists while the settings file does
    // not. This spares resolving a name that cannot be it.
    const std::string_view Last = std::string_view(Name).substr(Name.rfind('/') + 1);   // fs::path's filename()
    const bool OtherName = Last != "." && Last != ".." && Last != Settings.LastPart.native();
    if (OtherName && !Settings.Exists) return false;
    struct stat Identity {};
    const bool Exists = stat(Name.c_str(), &Identity) == 0;
    // Both exist: the same file or two.
    if (Exists && Settings.Exists)
        return Identity.st_dev == Settings.Identity.st_dev && Identity.st_ino == Settings.Identity.st_ino;
    // Where either does not exist yet, by where they would be.
    if (!Exists && OtherName) return false;
    const fs::path* Where = Settings.Place();
    fs::path Chosen;
    return Where != nullptr && WhereItWouldBe(Name, &Chosen) && Chosen == *Where;
}

static bool IsSettingsFile(const std::string& Name) {
    SettingsPlace Settings = FindSettingsPlace();
    return IsSettingsFile(Name, Settings);
}

static void RefuseSettingsFile(const std::string& Name) {
    ReportFile("The file '%s' is the settings file of the game, not a scenario file", Name.c_str(), 0);
}

int GetCfgFileName(int Kind, int* Chosen) {
    if (Chosen != nullptr) *Chosen = 0;
    char* Answer = GetFileName("", ".cfg", CfgFileName, Kind);
    if (Answer == nullptr) return 1;
    const std::string Name = RelativeToWorkingDirectory(Answer);
    std::free(Answer);
    if (Name.size() >= sizeof CfgFileName) {
        ReportFile("The file name is too long: '%.200s...'", Name.c_str(), 0);
        return 1;
    }
    // Read as a scenario it would be nothing but unknown lines, and saved
    // as one the settings would be lost.
    if (IsSettingsFile(Name)) {
        RefuseSettingsFile(Name);
        return 1;
    }
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Name.c_str());
    if (Chosen != nullptr) *Chosen = 1;
    return 1;
}

void CreateBuiltinConfigFiles() {
    for (int G = Defender; G < NUM_GAMES; ++G) {
        SetDefaults(static_cast<Game>(G));
        WriteCfgFile();
    }
}

// ---------------------------------------------------------------------------
// The settings file

int ReadIniFile() {
    WholeFile File;
    if (ReadWholeFile(IniFileName, MAX_GAME_FILE_BYTES, &File) != READ_WHOLE) return 0;
    ReadIniText(File.Bytes);
    return 1;
}

void ReadIniText(std::string_view Text) {
    Maximize = 0;
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", GameFile[Tyrvane]);
    std::optional<SettingsPlace> Settings;   // found at the first name
    ForEachLine(Text, [&Settings](int Got, char* Line) {
        const char* Value = nullptr;
        if (Got < 0 || !SplitLine(Line, &Value)) return;
        if (std::strcmp(Line, "configuration file") == 0) {
            if (!Settings) Settings = FindSettingsPlace();
            if (IsSettingsFile(Value, *Settings)) RefuseSettingsFile(Value);
            else if (std::strlen(Value) < sizeof CfgFileName)
                std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Value);
        } else if (std::strcmp(Line, "enable log file") == 0) {
            ScanInt(Value, &EnableLogFile);
        } else if (std::strcmp(Line, "maximize") == 0) {
            ScanInt(Value, &Maximize);
        }
    });
}

static bool WriteIniLines(std::FILE* File) {
    // Before the main window exists its state is still the one just read.
    const int Maximized = MainFrameWindow != 0 ? MainWindowMaximized() : Maximize != 0;
    return std::fprintf(File, "configuration file=%s\n", CfgFileName) >= 0 &&
           std::fprintf(File, "enable log file=%d\n", EnableLogFile) >= 0 &&
           std::fprintf(File, "maximize=%d\n", Maximized != 0 ? 1 : 0) >= 0;
}

int WriteIniFile() {
    // The settings belong to the copy of the game that has the directory.
    if (OtherCopyInDirectory() != 0) return 1;
    return ReplaceFile(IniFileName, WriteIniLines);
}

std::string IniText() { return WrittenText(WriteIniLines); }
