// safefile: how the game reads and writes its own files (the scenario, the
// settings and their backups) without ever leaving one half written.
//
// A file is replaced, never rewritten in place: the new bytes go to a
// temporary file beside the old one (NAME.PID-N.tmp), which is synced and
// renamed over it only once every byte has reached the disk; then the
// directory is synced. A symbolic link stays a link: the file it names is
// replaced. Killed at any moment, the writer leaves the old file or the new
// one, whole; the temporary file a killed save leaves behind is removed by
// the next save of that file once no process of its PID runs.
//
// Only regular files are read or replaced. A directory, FIFO, socket or
// device in a file's place (also at the end of a symbolic link) is reported
// and left alone: it is opened for reading without waiting and looked at
// before a byte is read, so that a FIFO or /dev/zero cannot hang the game,
// and it is never renamed over, so that not even root turns /dev/null into a
// file. A file is read whole, in one go, up to a limit (MAX_GAME_FILE_BYTES
// for the game's own files), which gives one consistent view of it: what the
// reader parses and a backup copies are the same bytes.
//
// Failures are reported through MessageDisplayRoutine as errors that name
// the file and give the system's reason (or what the file is).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// The most a scenario or settings file may hold: 44 lines take 1.2 KiB.
constexpr std::size_t MAX_GAME_FILE_BYTES = 1024 * 1024;

enum FileKind {
    FILE_MISSING,
    FILE_REGULAR,
    FILE_DIRECTORY,
    FILE_FIFO,
    FILE_SOCKET,
    FILE_CHARACTER_DEVICE,
    FILE_BLOCK_DEVICE,
    FILE_OTHER,
};
// What Name is, after symbolic links (FILE_MISSING also for a dangling one).
FileKind KindOfFile(const char* Name);
// "a named pipe (FIFO)", "a character device", ...: for reports.
const char* DescribeKind(FileKind Kind);

// A file as it was when read: replacing it later is safe only while it is
// still this one (nobody else wrote it meanwhile).
struct FileIdentity {
    bool Exists = false;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedSeconds = 0;
    std::int64_t ModifiedNanoseconds = 0;
};
bool operator==(const FileIdentity& A, const FileIdentity& B);

struct WholeFile {
    std::string Bytes;
    FileIdentity Identity;
};

enum ReadOutcome { READ_WHOLE, READ_MISSING, READ_FAILED };

// Reads the regular file Name whole into File. Reported, with File left
// empty: a file that cannot be opened ("Unable to open file", READ_MISSING
// when there is none), one that is not a regular file, is larger than Limit,
// cannot be read or changed while it was read ("Unable to read file").
ReadOutcome ReadWholeFile(const char* Name, std::size_t Limit, WholeFile* File);

// Whether the file that replacing Name would write (after symbolic links)
// lies in the working directory itself.
bool InWorkingDirectory(const char* Name);

// "<Format with Name>: <the system's reason>" (no reason when Error is 0),
// then Detail, as an error.
void ReportFile(const char* Format, const char* Name, int Error, const std::string& Detail = "");

// Writes the lines; false on a write error, with errno saying why.
using LineWriter = std::function<bool(std::FILE* File)>;

// Writes the file Name through WriteLines and puts it in place of the old
// one. Any failure is reported with the system's reason, the temporary file
// removed and the old file left untouched; returns 1 on success, 0 on failure.
// A file that already holds those bytes is left as it is: starting the game
// or saving an unchanged scenario then neither writes nor waits for the disk.
// With Expected, the file is replaced only while it is still that one (or,
// for one that did not exist, while there is still none); otherwise it is
// left, with a warning that says so.
int ReplaceFile(const char* Name, const LineWriter& WriteLines, const FileIdentity* Expected = nullptr);
int ReplaceFileWith(const char* Name, const std::string& Bytes, const FileIdentity* Expected = nullptr);
