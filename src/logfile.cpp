// The log file (see logfile.h).
#include "logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "globals.h"
#include "messages.h"
#include "safefile.h"

static bool LogStopped = false;

void OpenLogFile() {
    LogStopped = false;
    if (EnableLogFile == 0) return;
    auto Fail = [](const std::string& Why) {
        EnableLogFile = 0;
        const std::string Text = "Unable to open file '" + std::string(LogFileName) + "': " + Why;
        MessageDisplayRoutine(SEV_ERROR, Text.c_str());
    };
    // A FIFO would make the open wait for a reader, and every line wait for
    // it to read; a block device is no place for a log.
    const FileKind Kind = KindOfFile(LogFileName);
    if (Kind == FILE_FIFO || Kind == FILE_SOCKET || Kind == FILE_BLOCK_DEVICE || Kind == FILE_OTHER) {
        Fail(std::string("it is ") + DescribeKind(Kind) + ", not a regular file");
        return;
    }
    const int Fd = open(LogFileName, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (Fd < 0) {
        Fail(std::strerror(errno));
        return;
    }
    if (const int Flags = fcntl(Fd, F_GETFL); Flags >= 0) fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK);
    LogFile = fdopen(Fd, "w");
    if (LogFile == nullptr) {
        const int Error = errno;
        close(Fd);
        Fail(std::strerror(Error));
    }
}

void CheckLogFile() {
    if (LogFile == nullptr || LogStopped) return;
    errno = 0;
    if (std::fflush(LogFile) == 0 && std::ferror(LogFile) == 0) return;
    const int Error = errno != 0 ? errno : EIO;
    LogStopped = true;
    // The stream's descriptor now names /dev/null: the game thread's lines
    // go nowhere from here, without a change it would have to see.
    const int Null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (Null >= 0) {
        dup2(Null, fileno(LogFile));
        close(Null);
    }
    const std::string Text = "Unable to write file '" + std::string(LogFileName) + "': " + std::strerror(Error) +
                             "; logging stopped";
    MessageDisplayRoutine(SEV_WARNING, Text.c_str());
}
