// One game per game directory (see gamedirectory.h).
#include "gamedirectory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "globals.h"
#include "platform/desktop.h"
#include "platform/messagebox.h"
#include "messages.h"

static int LockFd = -1;
static std::string LockPath;   // absolute, as the working directory may change
static int OtherCopy = 0;

// The process id the lock file records; -1 when it records none (its
// holder may not have written it yet).
static int RecordedProcess(int Fd) {
    char Text[32] = {};
    const ssize_t Got = pread(Fd, Text, sizeof Text - 1, 0);
    if (Got <= 0) return -1;
    char* End = nullptr;
    const long Pid = std::strtol(Text, &End, 10);
    return End != Text && Pid > 0 && Pid <= 0x7fffffff ? static_cast<int>(Pid) : -1;
}

static bool Running(int Pid) { return kill(Pid, 0) == 0 || errno != ESRCH; }

int TakeGameDirectory() {
    ReleaseGameDirectory();
    for (int Attempt = 0; Attempt < 10; ++Attempt) {
        const int Fd = open(GAME_LOCK_FILE_NAME, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (Fd < 0) return 0;
        struct stat Mine, Named;
        if (fstat(Fd, &Mine) != 0 || !S_ISREG(Mine.st_mode)) {
            close(Fd);
            return 0;
        }
        if (flock(Fd, LOCK_EX | LOCK_NB) != 0) {
            const int Error = errno;
            const int Holder = RecordedProcess(Fd);
            close(Fd);
            if (Error != EWOULDBLOCK) return 0;
            // Held, but by no copy that still runs (a process that inherited
            // the lock, say): a new lock file takes its place.
            if (Holder > 0 && !Running(Holder)) {
                unlink(GAME_LOCK_FILE_NAME);
                continue;
            }
            OtherCopy = Holder;
            return OtherCopy;
        }
        // The copy that had it may have removed the file just before.
        if (stat(GAME_LOCK_FILE_NAME, &Named) != 0 || Named.st_ino != Mine.st_ino || Named.st_dev != Mine.st_dev) {
            close(Fd);
            continue;
        }
        const std::string Pid = std::to_string(getpid()) + "\n";
        if (ftruncate(Fd, 0) != 0 || pwrite(Fd, Pid.data(), Pid.size(), 0) != static_cast<ssize_t>(Pid.size())) {
            // A full disk: no lock, and no empty lock file left behind.
            unlink(GAME_LOCK_FILE_NAME);
            close(Fd);
            return 0;
        }
        LockFd = Fd;
        std::error_code Ignored;
        LockPath = (std::filesystem::current_path(Ignored) / GAME_LOCK_FILE_NAME).string();
        static const bool Registered = std::atexit(ReleaseGameDirectory) == 0;
        (void)Registered;
        return 0;
    }
    return 0;
}

int OtherCopyInDirectory() { return OtherCopy; }

int AskWhetherSecondCopyGoesOn() {
    if (OtherCopy == 0) return 1;
    std::error_code Ignored;
    const std::string Here = std::filesystem::current_path(Ignored).string();
    const std::string Which = OtherCopy > 0 ? " (process " + std::to_string(OtherCopy) + ")" : "";
    const std::string Text = "Another copy of Tyrvane is running in the folder '" + Here + "'" + Which + ".\n" +
                             MB_TEXT_TO_FRONT + ": switch to that copy; this one ends.\n" + MB_TEXT_GO_ON +
                             ": go on here without the log, and without saving the settings at the end "
                             "(they stay that copy's).\n" +
                             MB_TEXT_QUIT + ": end this copy.";
    const int Answer = MessageWindow(MB_STYLE_WARNING, WindowForMessages, Text.c_str(), MB_BUTTONS_TO_FRONT_GO_ON_QUIT);
    if (Answer == MBID_CANCEL) return 0;
    if (Answer != MBID_TO_FRONT) return 1;   // go on; also where nobody could answer
    // This copy ends as asked, also when the other's window is not found:
    // the person is told why nothing came to the front.
    const int Brought = OtherCopy > 0 ? BringProcessWindowToFront(OtherCopy) : 0;
    if (Brought != 1) {
        const std::string Why = OtherCopy < 0 ? "the lock file does not name its process"
                                : Brought < 0 ? "this window system lets no program bring another's window to the front"
                                              : "it may still be starting, or run on another display";
        const std::string Told = "The running copy's window could not be found" + Which + ": " + Why +
                                 ". Switch to it yourself; this copy ends.";
        MessageDisplayRoutine(SEV_WARNING, Told.c_str());
    }
    return 0;
}

void ReleaseGameDirectory() {
    OtherCopy = 0;
    if (LockFd < 0) return;
    // Removed while still held, so that no copy takes the file on its way out.
    unlink(LockPath.c_str());
    close(LockFd);
    LockFd = -1;
    LockPath.clear();
}
