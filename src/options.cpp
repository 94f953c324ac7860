// The game parameters, the built-in scenarios, the scenario files and the
// settings file.
#include "options.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "filenamedialog.h"
#include "messages.h"
#include "platform/window.h"
#include "suspension.h"
#include "utils.h"

// Room for the longest line either file has a use for: a settings line that
// names a scenario by the longest path CfgFileName holds. A longer line is
// not read at all.
constexpr int LINE_BUFFER_SIZE = CFG_FILE_NAME_SIZE + 64;

// ---------------------------------------------------------------------------
// Reports

// "<Format with Name>: <the system's reason>", as an error.
static void ReportFile(const char* Format, const char* Name, int Error, const std::string& Detail = "") {
    char Text[CFG_FILE_NAME_SIZE + 160];
    const int Length = std::snprintf(Text, sizeof Text, Format, Name);
    if (Error != 0 && Length >= 0 && static_cast<std::size_t>(Length) < sizeof Text)
        std::snprintf(Text + Length, sizeof Text - static_cast<std::size_t>(Length), ": %s", std::strerror(Error));
    MessageDisplayRoutine(SEV_ERROR, (Text + Detail).c_str());
}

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

// Takes what can be taken of the value; true when all of it was.
static bool ReadCfgValue(const CfgRow& Row, const char* Value) {
    ASSERT_GAME_THREAD_STANDS();   // a scenario read into the parameters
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
// Replacing a file

// Where the new text must go: the file itself, or the file a symbolic link
// names (also one that does not exist yet), so that replacing it keeps the
// link. Empty, with errno set, for a chain of links that never ends.
static std::string ReplacementTarget(const char* Name) {
    std::string Path = Name;
    for (int Hop = 0; Hop < 40; ++Hop) {
        struct stat Info;
        if (lstat(Path.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode)) return Path;
        std::vector<char> Link(static_cast<std::size_t>(Info.st_size > 0 ? Info.st_size : 255) + 2);
        const ssize_t Length = readlink(Path.c_str(), Link.data(), Link.size() - 1);
        if (Length < 0 || static_cast<std::size_t>(Length) >= Link.size() - 1) return Path;
        const std::string Text(Link.data(), static_cast<std::size_t>(Length));
        // A relative link is relative to the directory the link is in.
        const std::size_t Slash = Path.rfind('/');
        Path = Text[0] == '/' || Slash == std::string::npos ? Text : Path.substr(0, Slash + 1) + Text;
    }
    errno = ELOOP;
    return std::string();
}

// The directory a file of that path lies in: "." for a bare name.
static std::string DirectoryOf(const std::string& Path) {
    const std::size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
}

// After a rename the directory entry is what must reach the disk for the new
// file to survive a power cut.
static void SyncDirectoryOf(const std::string& Path) {
    const int Fd = open(DirectoryOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) return;
    fsync(Fd);
    close(Fd);
}

// The process that wrote a temporary file of ours, by its name
// TARGET.PID-ATTEMPT.tmp; 0 when the name is not of that pattern.
static pid_t WriterOfTemporary(const std::string& Name, const std::string& TargetName) {
    if (Name.size() <= TargetName.size() + 1 || Name.compare(0, TargetName.size(), TargetName) != 0 ||
        Name[TargetName.size()] != '.')
        return 0;
    const char* Pid = Name.c_str() + TargetName.size() + 1;
    char* End = nullptr;
    errno = 0;
    const long Writer = std::strtol(Pid, &End, 10);
    if (End == Pid || *End != '-' || errno != 0 || Writer <= 0 || Writer > INT_MAX) return 0;
    const char* Attempt = End + 1;
    std::strtol(Attempt, &End, 10);
    if (End == Attempt || !std::isdigit(static_cast<unsigned char>(*Attempt)) || std::strcmp(End, ".tmp") != 0)
        return 0;
    return static_cast<pid_t>(Writer);
}

// An interrupted save (the program killed in mid-write) leaves its temporary
// file behind. Before the next save of Target those of its writes whose
// process is gone are removed; a temporary file of a process that still runs
// (another copy of the game saving now) is left alone.
static void RemoveStaleTemporaries(const std::string& Target) {
    const std::size_t Slash = Target.rfind('/');
    const std::string TargetName = Slash == std::string::npos ? Target : Target.substr(Slash + 1);
    DIR* Entries = opendir(DirectoryOf(Target).c_str());
    if (Entries == nullptr) return;
    while (const dirent* Entry = readdir(Entries)) {
        const pid_t Writer = WriterOfTemporary(Entry->d_name, TargetName);
        if (Writer == 0 || Writer == getpid()) continue;
        if (kill(Writer, 0) == 0 || errno != ESRCH) continue;
        unlinkat(dirfd(Entries), Entry->d_name, 0);
    }
    closedir(Entries);
}

// Creates a new temporary file beside Target, with the permissions a newly
// created file gets, or those of the file it will replace.
static int CreateTemporary(const std::string& Target, std::string* TemporaryName) {
    RemoveStaleTemporaries(Target);
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        *TemporaryName = Target + "." + std::to_string(getpid()) + "-" + std::to_string(Attempt) + ".tmp";
        const int Fd = open(TemporaryName->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd >= 0) {
            struct stat Old;
            if (stat(Target.c_str(), &Old) == 0 && S_ISREG(Old.st_mode)) fchmod(Fd, Old.st_mode & 07777);
            return Fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// A save makes its new file beside the old one, so a folder that cannot be
// written fails it even where the file itself could be: the report then
// names the folder, or the person would look at the file.
static std::string UnwritableFolder(const std::string& Target, int Error) {
    if (Error != EACCES && Error != EPERM && Error != EROFS) return "";
    const std::string Folder = DirectoryOf(Target);
    if (access(Folder.c_str(), W_OK) == 0) return "";
    std::error_code Failed;
    const std::filesystem::path Whole = std::filesystem::absolute(Folder, Failed).lexically_normal();
    std::string Shown = Failed ? Folder : Whole.string();
    if (Shown.size() > 1 && Shown.back() == '/') Shown.pop_back();
    return " (no file can be made in the folder '" + Shown + "')";
}

// Writes the lines; false on a write error, with errno saying why.
using LineWriter = std::function<bool(std::FILE* File)>;

// What WriteLines writes, in memory; false with errno set when it fails.
static bool RenderLines(const LineWriter& WriteLines, std::string* Bytes) {
    char* Buffer = nullptr;
    std::size_t Size = 0;
    std::FILE* Memory = open_memstream(&Buffer, &Size);
    if (Memory == nullptr) return false;
    errno = 0;
    bool Rendered = WriteLines(Memory);
    const int Error = errno != 0 ? errno : EIO;
    Rendered = std::fclose(Memory) == 0 && Rendered;
    if (Rendered) Bytes->assign(Buffer, Size);
    std::free(Buffer);
    if (!Rendered) errno = Error;
    return Rendered;
}

// Whether the regular file Path holds exactly Bytes.
static bool HoldsAlready(const std::string& Path, const std::string& Bytes) {
    // Without waiting: a FIFO of that name would block an open for reading.
    const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (Fd < 0) return false;
    struct stat Info;
    bool Same = fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode) &&
                static_cast<std::uint64_t>(Info.st_size) == Bytes.size();
    std::string Held(Same ? Bytes.size() : 0, '\0');
    for (std::size_t Done = 0; Same && Done < Held.size();) {
        const ssize_t Got = read(Fd, Held.data() + Done, Held.size() - Done);
        if (Got <= 0) Same = false;
        else Done += static_cast<std::size_t>(Got);
    }
    close(Fd);
    return Same && Held == Bytes;
}

// Writes the file Name through WriteLines and puts it in place of the old
// one. Any failure is reported with the system's reason, the temporary file
// removed and the old file left untouched; returns 1 on success, 0 on failure.
// A file that already holds those bytes is left as it is: starting the game
// or saving an unchanged scenario then neither writes nor waits for the disk.
static int ReplaceFile(const char* Name, const LineWriter& WriteLines) {
    errno = ENOENT;   // what an empty name means
    const std::string Target = Name[0] != '\0' ? ReplacementTarget(Name) : std::string();
    std::string Bytes;
    if (!Target.empty() && !RenderLines(WriteLines, &Bytes)) {
        ReportFile("Unable to write file '%s'", Name, errno);
        return 0;
    }
    if (!Target.empty() && HoldsAlready(Target, Bytes)) {
        RemoveStaleTemporaries(Target);
        return 1;
    }
    std::string TemporaryName;
    const int Fd = !Target.empty() ? CreateTemporary(Target, &TemporaryName) : -1;
    if (Fd < 0) {
        const int Error = errno;
        ReportFile("Unable to open file '%s'", Name, Error, Target.empty() ? "" : UnwritableFolder(Target, Error));
        return 0;
    }
    std::FILE* File = fdopen(Fd, "w");
    if (File == nullptr) {
        const int Error = errno;
        close(Fd);
        unlink(TemporaryName.c_str());
        ReportFile("Unable to open file '%s'", Name, Error);
        return 0;
    }
    // The first failure's reason is the one reported.
    int Error = 0;
    auto Step = [&Error](bool Done) {
        if (!Done && Error == 0) Error = errno != 0 ? errno : EIO;
        return Done;
    };
    errno = 0;
    bool Written = Step(std::fwrite(Bytes.data(), 1, Bytes.size(), File) == Bytes.size());
    Written = Step(std::fflush(File) == 0) && Written;
    Written = Step(fsync(fileno(File)) == 0) && Written;
    Written = Step(std::fclose(File) == 0) && Written;
    Written = Written && Step(std::rename(TemporaryName.c_str(), Target.c_str()) == 0);
    if (!Written) {
        unlink(TemporaryName.c_str());
        ReportFile("Unable to write file '%s'", Name, Error);
        return 0;
    }
    SyncDirectoryOf(Target);
    return 1;
}

// ---------------------------------------------------------------------------
// Scenario files

// What the last ReadCfgFile made of the file, for the start-up rewrite.
enum CfgReadOutcome { CFG_READ_WHOLE, CFG_READ_MISSING, CFG_READ_FAILED };
static CfgReadOutcome LastCfgRead = CFG_READ_WHOLE;
struct UnreadLine {
    int Number;
    std::string Text;
};
static std::vector<UnreadLine> UnreadCfgLines;

// Keeps a line the reader could not use, for the report: its start, with
// every byte that is not printable ASCII escaped ("\0", "\x1b"; "\\" for a
// backslash), so that a line of zero bytes or of another encoding shows as
// what it holds.
static void NoteUnread(int Number, std::string_view Text) {
    constexpr std::size_t SHOWN = 80;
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

int ReadCfgFile() {
    UnreadCfgLines.clear();
    std::FILE* File = std::fopen(CfgFileName, "r");
    if (File == nullptr) {
        const int Error = errno;
        LastCfgRead = Error == ENOENT ? CFG_READ_MISSING : CFG_READ_FAILED;
        ReportFile("Unable to open file '%s'", CfgFileName, Error);
        return 0;
    }
    std::vector<char> Buffer(LINE_BUFFER_SIZE);
    char* Line = Buffer.data();
    std::string Original;
    int Number = 0;
    for (int Got; (Got = ReadLine(Line, LINE_BUFFER_SIZE, File)) != 0;) {
        ++Number;
        // An over-long line is no line of ours; reading a part of it could
        // take a key from its middle.
        if (Got < 0 || OnlyBlanks(Line)) {
            if (Got < 0) NoteUnread(Number, std::string_view(Line, LINE_BUFFER_SIZE - 1));   // the buffer is full
            continue;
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
    }
    const int ReadError = std::ferror(File) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(File);
    RecomputeInternalParameters();
    BuildExplosionImage(&ExplosionPrototype, ExplosionImage);
    // A file that broke off (or a directory) is not the scenario on disk.
    if (ReadError != 0) {
        LastCfgRead = CFG_READ_FAILED;
        ReportFile("Unable to read file '%s'", CfgFileName, ReadError);
        return 0;
    }
    LastCfgRead = CFG_READ_WHOLE;
    CfgChanged = 0;
    return 1;
}

// Copies the file Name to Copy, byte for byte.
static int CopyFile(const char* Name, const std::string& Copy) {
    std::FILE* From = std::fopen(Name, "rb");
    if (From == nullptr) {
        ReportFile("Unable to open file '%s'", Name, errno);
        return 0;
    }
    const int Copied = ReplaceFile(Copy.c_str(), [From](std::FILE* To) {
        char Chunk[8192];
        std::size_t Count;
        while ((Count = std::fread(Chunk, 1, sizeof Chunk, From)) > 0)
            if (std::fwrite(Chunk, 1, Count, To) != Count) return false;
        return std::ferror(From) == 0;
    });
    std::fclose(From);
    return Copied;
}

// The warning that names the lines the last ReadCfgFile could not use; What
// says what becomes of them.
static void WarnOfUnreadLines(const std::string& What) {
    constexpr std::size_t LISTED = 10;
    std::string Text = "File '" + std::string(CfgFileName) + "' has lines that could not be read" + What;
    for (std::size_t I = 0; I < UnreadCfgLines.size() && I < LISTED; ++I)
        Text += "\nline " + std::to_string(UnreadCfgLines[I].Number) + ": " + UnreadCfgLines[I].Text;
    if (UnreadCfgLines.size() > LISTED)
        Text += "\n(and " + std::to_string(UnreadCfgLines.size() - LISTED) + " more)";
    MessageDisplayRoutine(SEV_WARNING, Text.c_str());
}

int PrepareCfgRewrite() {
    if (LastCfgRead == CFG_READ_FAILED) return 0;
    if (UnreadCfgLines.empty()) return 1;
    const std::string Backup = std::string(CfgFileName) + ".bak";
    if (CopyFile(CfgFileName, Backup) == 0) return 0;
    WarnOfUnreadLines("; the old file is kept as '" + Backup + "':");
    return 1;
}

void WarnOfUnreadCfgLines() {
    if (UnreadCfgLines.empty()) return;
    WarnOfUnreadLines("; a save leaves them out:");
}

static bool WriteCfgLines(std::FILE* File) {
    for (const CfgRow& Row : CfgTable)
        if (WriteCfgLine(File, Row) < 0) return false;
    return true;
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

int GetCfgFileName(int Open, int* Chosen) {
    if (Chosen != nullptr) *Chosen = 0;
    char* Answer = GetFileName("", ".cfg", CfgFileName, Open);
    if (Answer == nullptr) return 1;
    const std::string Name = RelativeToWorkingDirectory(Answer);
    std::free(Answer);
    if (Name.size() >= sizeof CfgFileName) {
        ReportFile("The file name is too long: '%.200s...'", Name.c_str(), 0);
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
    std::FILE* File = std::fopen(IniFileName, "r");
    if (File == nullptr) {
        ReportFile("Unable to open file '%s'", IniFileName, errno);
        return 0;
    }
    Maximize = 0;
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", GameFile[Tyrvane]);
    std::vector<char> Buffer(LINE_BUFFER_SIZE);
    char* Line = Buffer.data();
    for (int Got; (Got = ReadLine(Line, LINE_BUFFER_SIZE, File)) != 0;) {
        const char* Value = nullptr;
        if (Got < 0 || !SplitLine(Line, &Value)) continue;
        if (std::strcmp(Line, "configuration file") == 0) {
            if (std::strlen(Value) < sizeof CfgFileName)
                std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Value);
        } else if (std::strcmp(Line, "enable log file") == 0) {
            ScanInt(Value, &EnableLogFile);
        } else if (std::strcmp(Line, "maximize") == 0) {
            ScanInt(Value, &Maximize);
        }
    }
    const int ReadError = std::ferror(File) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(File);
    if (ReadError != 0) {
        ReportFile("Unable to read file '%s'", IniFileName, ReadError);
        return 0;
    }
    return 1;
}

static bool WriteIniLines(std::FILE* File) {
    // Before the main window exists its state is still the one just read.
    const int Maximized = MainFrameWindow != 0 ? MainWindowMaximized() : Maximize != 0;
    return std::fprintf(File, "configuration file=%s\n", CfgFileName) >= 0 &&
           std::fprintf(File, "enable log file=%d\n", EnableLogFile) >= 0 &&
           std::fprintf(File, "maximize=%d\n", Maximized != 0 ? 1 : 0) >= 0;
}

int WriteIniFile() { return ReplaceFile(IniFileName, WriteIniLines); }
