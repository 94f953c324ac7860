// Replacing a file safely (see safefile.h).
#include "safefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "globals.h"
#include "messages.h"

// ---------------------------------------------------------------------------
// Reports

void ReportFile(const char* Format, const char* Name, int Error, const std::string& Detail) {
    char Text[CFG_FILE_NAME_SIZE + 160];
    const int Length = std::snprintf(Text, sizeof Text, Format, Name);
    if (Error != 0 && Length >= 0 && static_cast<std::size_t>(Length) < sizeof Text)
        std::snprintf(Text + Length, sizeof Text - static_cast<std::size_t>(Length), ": %s", std::strerror(Error));
    MessageDisplayRoutine(SEV_ERROR, (Text + Detail).c_str());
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

// ---------------------------------------------------------------------------
// What a path names

static FileKind KindOfMode(mode_t Mode) {
    if (S_ISREG(Mode)) return FILE_REGULAR;
    if (S_ISDIR(Mode)) return FILE_DIRECTORY;
    if (S_ISFIFO(Mode)) return FILE_FIFO;
    if (S_ISSOCK(Mode)) return FILE_SOCKET;
    if (S_ISCHR(Mode)) return FILE_CHARACTER_DEVICE;
    if (S_ISBLK(Mode)) return FILE_BLOCK_DEVICE;
    return FILE_OTHER;
}

FileKind KindOfFile(const char* Name) {
    struct stat Info;
    if (stat(Name, &Info) != 0) return FILE_MISSING;
    return KindOfMode(Info.st_mode);
}

const char* DescribeKind(FileKind Kind) {
    switch (Kind) {
    case FILE_MISSING: return "missing";
    case FILE_REGULAR: return "a regular file";
    case FILE_DIRECTORY: return "a directory";
    case FILE_FIFO: return "a named pipe (FIFO)";
    case FILE_SOCKET: return "a socket";
    case FILE_CHARACTER_DEVICE: return "a character device";
    case FILE_BLOCK_DEVICE: return "a block device";
    case FILE_OTHER: break;
    }
    return "a special file";
}

// "<Format with Name>: <what it is>": a directory by the system's own words,
// as for any other file operation; anything else by its kind.
static void ReportKind(const char* Format, const char* Name, FileKind Kind) {
    if (Kind == FILE_DIRECTORY) ReportFile(Format, Name, EISDIR);
    else ReportFile(Format, Name, 0, std::string(": it is ") + DescribeKind(Kind) + ", not a regular file");
}

static FileIdentity IdentityOf(const struct stat& Info) {
    return FileIdentity{true, static_cast<std::uint64_t>(Info.st_dev), static_cast<std::uint64_t>(Info.st_ino),
                        static_cast<std::int64_t>(Info.st_size), static_cast<std::int64_t>(Info.st_mtim.tv_sec),
                        static_cast<std::int64_t>(Info.st_mtim.tv_nsec)};
}

bool operator==(const FileIdentity& A, const FileIdentity& B) {
    if (A.Exists != B.Exists) return false;
    return !A.Exists || (A.Device == B.Device && A.Inode == B.Inode && A.Size == B.Size &&
                         A.ModifiedSeconds == B.ModifiedSeconds && A.ModifiedNanoseconds == B.ModifiedNanoseconds);
}

static FileIdentity CurrentIdentity(const std::string& Path) {
    struct stat Info;
    return stat(Path.c_str(), &Info) == 0 ? IdentityOf(Info) : FileIdentity{};
}

static std::string Amount(std::size_t Bytes) {
    constexpr std::size_t MIB = 1024 * 1024;
    if (Bytes % MIB == 0) return std::to_string(Bytes / MIB) + " MiB";
    return std::to_string(Bytes) + " bytes";
}

// ---------------------------------------------------------------------------
// Reading

ReadOutcome ReadWholeFile(const char* Name, std::size_t Limit, WholeFile* File) {
    File->Bytes.clear();
    File->Identity = FileIdentity{};
    // Looked at before it is opened: opening a device can do something
    // (a tape rewinds), and opening a FIFO for reading waits for a writer.
    struct stat Info;
    if (stat(Name, &Info) == 0 && !S_ISREG(Info.st_mode)) {
        ReportKind("Unable to read file '%s'", Name, KindOfMode(Info.st_mode));
        return READ_FAILED;
    }
    // Without waiting, in case something else took its place meanwhile.
    const int Fd = open(Name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) {
        const int Error = errno;
        ReportFile("Unable to open file '%s'", Name, Error);
        return Error == ENOENT ? READ_MISSING : READ_FAILED;
    }
    auto Fail = [Fd](const char* Format, const char* N, int Error, const std::string& Detail = "") {
        close(Fd);
        ReportFile(Format, N, Error, Detail);
        return READ_FAILED;
    };
    if (fstat(Fd, &Info) != 0) return Fail("Unable to read file '%s'", Name, errno);
    if (!S_ISREG(Info.st_mode)) {
        close(Fd);
        ReportKind("Unable to read file '%s'", Name, KindOfMode(Info.st_mode));
        return READ_FAILED;
    }
    const std::string TooLarge = ": it is larger than " + Amount(Limit);
    if (Info.st_size < 0 || static_cast<std::uint64_t>(Info.st_size) > Limit)
        return Fail("Unable to read file '%s'", Name, 0, TooLarge);
    // A regular file: reads wait for the disk as usual from here.
    if (const int Flags = fcntl(Fd, F_GETFL); Flags >= 0) fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK);
    // One byte more than the limit allows tells a file that grew meanwhile.
    std::string Bytes(static_cast<std::size_t>(Info.st_size) + 1, '\0');
    std::size_t Done = 0;
    for (;;) {
        if (Done == Bytes.size()) {
            if (Bytes.size() > Limit) return Fail("Unable to read file '%s'", Name, 0, TooLarge);
            Bytes.resize(std::min(Limit + 1, Bytes.size() * 2));
        }
        const ssize_t Got = read(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0) return Fail("Unable to read file '%s'", Name, errno);
        if (Got == 0) break;
        Done += static_cast<std::size_t>(Got);
    }
    Bytes.resize(Done);
    struct stat After;
    if (fstat(Fd, &After) != 0) return Fail("Unable to read file '%s'", Name, errno);
    close(Fd);
    // What was read is one version of the file, or none.
    if (!(IdentityOf(After) == IdentityOf(Info)) || static_cast<std::uint64_t>(After.st_size) != Done) {
        ReportFile("Unable to read file '%s'", Name, 0, ": it changed while it was read");
        return READ_FAILED;
    }
    File->Bytes = std::move(Bytes);
    File->Identity = IdentityOf(After);
    return READ_WHOLE;
}

// ---------------------------------------------------------------------------
// Writing

bool InWorkingDirectory(const char* Name) {
    namespace fs = std::filesystem;
    if (Name[0] == '\0') return false;
    const std::string Target = ReplacementTarget(Name);
    if (Target.empty()) return false;
    std::error_code Error;
    const fs::path Here = fs::canonical(fs::current_path(Error), Error);
    if (Error) return false;
    const fs::path Folder = fs::weakly_canonical(DirectoryOf(Target), Error);
    return !Error && Folder == Here;
}

// The target may be replaced: missing, or a regular file. Anything else is
// reported and never replaced (as root, a rename would put a file in the
// place of /dev/null).
static bool Replaceable(const char* Name, const std::string& Target) {
    struct stat Info;
    if (lstat(Target.c_str(), &Info) != 0 || S_ISREG(Info.st_mode)) return true;
    ReportKind("Unable to write file '%s'", Name, KindOfMode(Info.st_mode));
    return false;
}

static void ReportChanged(const char* Name) {
    char Text[CFG_FILE_NAME_SIZE + 160];
    std::snprintf(Text, sizeof Text,
                  "File '%s' was changed by another program after the game read it; it is left as it is", Name);
    MessageDisplayRoutine(SEV_WARNING, Text);
}

int ReplaceFile(const char* Name, const LineWriter& WriteLines, const FileIdentity* Expected) {
    std::string Bytes;
    if (!RenderLines(WriteLines, &Bytes)) {
        ReportFile("Unable to write file '%s'", Name, errno);
        return 0;
    }
    return ReplaceFileWith(Name, Bytes, Expected);
}

int ReplaceFileWith(const char* Name, const std::string& Bytes, const FileIdentity* Expected) {
    errno = ENOENT;   // what an empty name means
    const std::string Target = Name[0] != '\0' ? ReplacementTarget(Name) : std::string();
    if (!Target.empty() && !Replaceable(Name, Target)) return 0;
    if (!Target.empty() && HoldsAlready(Target, Bytes)) {
        RemoveStaleTemporaries(Target);
        return 1;
    }
    if (!Target.empty() && Expected != nullptr && !(CurrentIdentity(Target) == *Expected)) {
        ReportChanged(Name);
        return 0;
    }
    std::string TemporaryName;
    const int Fd = !Target.empty() ? CreateTemporary(Target, &TemporaryName) : -1;
    if (Fd < 0) {
        const int Error = errno;
        ReportFile("Unable to write file '%s'", Name, Error, Target.empty() ? "" : UnwritableFolder(Target, Error));
        return 0;
    }
    std::FILE* File = fdopen(Fd, "w");
    if (File == nullptr) {
        const int Error = errno;
        close(Fd);
        unlink(TemporaryName.c_str());
        ReportFile("Unable to write file '%s'", Name, Error);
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
    // Looked at again at the last moment: what took the file's place while
    // the new one was written is left alone. A file that must still be
    // missing is put there by a link, which fails if another was first.
    bool Changed = false, Special = false;
    if (Written) {
        struct stat Now;
        Special = lstat(Target.c_str(), &Now) == 0 && !S_ISREG(Now.st_mode);
        Changed = !Special && Expected != nullptr && !(CurrentIdentity(Target) == *Expected);
    }
    if (Written && !Special && !Changed) {
        // (A file system without links gets the rename.)
        const bool Linked = Expected != nullptr && !Expected->Exists && link(TemporaryName.c_str(), Target.c_str()) == 0;
        if (Expected != nullptr && !Expected->Exists && !Linked && errno == EEXIST) Changed = true;
        else if (Linked) unlink(TemporaryName.c_str());
        else Written = Step(std::rename(TemporaryName.c_str(), Target.c_str()) == 0);
    }
    if (Special || Changed || !Written) {
        unlink(TemporaryName.c_str());
        if (Special) Replaceable(Name, Target);
        else if (Changed && !HoldsAlready(Target, Bytes)) ReportChanged(Name);
        else if (!Changed) ReportFile("Unable to write file '%s'", Name, Error);
        return Changed && HoldsAlready(Target, Bytes) ? 1 : 0;
    }
    SyncDirectoryOf(Target);
    return 1;
}
