// The game's own files against what may stand in their place: special files
// (a FIFO, a device, a socket, a directory, links to them), files too large
// to be one of ours, and other programs (or other copies of the game) that
// change a file while the game reads and rewrites it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "globals.h"
#include "logfile.h"
#include "options.h"
#include "safefile.h"
#include "test_cfg_support.h"
#include "test_support.h"
#include "tyrvane.h"

namespace {

namespace fs = std::filesystem;

class SafeFileTest : public GameTest {};

// Runs Step, which must not wait for anything: a reader that hangs on a FIFO
// or spins on /dev/zero fails the run at once instead of when the test's
// time is up (the thread it hangs in cannot be taken back).
template <typename T>
T Promptly(const char* What, std::function<T()> Step) {
    auto Result = std::make_shared<std::promise<T>>();
    std::future<T> Done = Result->get_future();
    std::thread([Result, Step] { Result->set_value(Step()); }).detach();
    if (Done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: %s still runs after 20 seconds (it waits or spins)\n", What);
        std::_Exit(1);
    }
    return Done.get();
}

// A unix socket bound at Name; its descriptor stays open for the test.
bool MakeSocket(const char* Name) {
    const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::snprintf(Address.sun_path, sizeof Address.sun_path, "%s", Name);
    return Fd >= 0 && bind(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0;
}

// A sparse regular file of Size bytes.
bool MakeSizedFile(const char* Name, off_t Size) {
    const int Fd = open(Name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool Made = Fd >= 0 && ftruncate(Fd, Size) == 0;
    if (Fd >= 0) close(Fd);
    return Made;
}

struct KindCase {
    const char* Name;
    std::function<bool()> Make;        // false: cannot be made here (a device node needs root)
    const char* Path;                  // what the game is told to read and write
    const char* Read;                  // the report of reading, "" for none
    ReadOutcome ReadAs;
    std::size_t BytesRead;
    const char* Write;                 // the report of writing, "" for none
    FileKind AfterWrite;               // what Path is after the write
};

const std::string NEW_TEXT = "speed=2\n";

// Each kind of file, read and then written as the game reads and writes its
// scenario and settings: only regular files (also through a link) are read
// and replaced; anything else is reported by what it is, never waited for,
// and left as it was; a file above the limit is not read.
TEST_F(SafeFileTest, OnlyRegularFilesWithinTheLimitAreReadAndOnlyRegularFilesAreReplaced) {
    const std::string Large = "Unable to read file 'large.cfg': it is larger than 1 MiB";
    const KindCase Cases[] = {
        {"a regular file", [] { WriteText("plain.cfg", "gravity=1\n"); return true; }, "plain.cfg", "",
         READ_WHOLE, 10, "", FILE_REGULAR},
        {"a link to a regular file",
         [] { WriteText("target.cfg", "gravity=1\n"); return symlink("target.cfg", "link.cfg") == 0; }, "link.cfg",
         "", READ_WHOLE, 10, "", FILE_REGULAR},
        {"a link to nothing", [] { return symlink("nowhere.cfg", "dangling.cfg") == 0; }, "dangling.cfg",
         "Unable to open file 'dangling.cfg': No such file or directory", READ_MISSING, 0, "", FILE_REGULAR},
        {"a directory", [] { return mkdir("dir.cfg", 0755) == 0; }, "dir.cfg",
         "Unable to read file 'dir.cfg': Is a directory", READ_FAILED, 0,
         "Unable to write file 'dir.cfg': Is a directory", FILE_DIRECTORY},
        {"a FIFO", [] { return mkfifo("pipe.cfg", 0644) == 0; }, "pipe.cfg",
         "Unable to read file 'pipe.cfg': it is a named pipe (FIFO), not a regular file", READ_FAILED, 0,
         "Unable to write file 'pipe.cfg': it is a named pipe (FIFO), not a regular file", FILE_FIFO},
        {"a link to a FIFO", [] { return mkfifo("pipe", 0644) == 0 && symlink("pipe", "to-pipe.cfg") == 0; },
         "to-pipe.cfg", "Unable to read file 'to-pipe.cfg': it is a named pipe (FIFO), not a regular file",
         READ_FAILED, 0, "Unable to write file 'to-pipe.cfg': it is a named pipe (FIFO), not a regular file",
         FILE_FIFO},
        {"a socket", [] { return MakeSocket("socket.cfg"); }, "socket.cfg",
         "Unable to read file 'socket.cfg': it is a socket, not a regular file", READ_FAILED, 0,
         "Unable to write file 'socket.cfg': it is a socket, not a regular file", FILE_SOCKET},
        // Written through a node of its own in the test's directory: a
        // program that replaced it would otherwise replace the machine's.
        {"a link to /dev/null", [] { return symlink("/dev/null", "null.cfg") == 0; }, "null.cfg",
         "Unable to read file 'null.cfg': it is a character device, not a regular file", READ_FAILED, 0, nullptr,
         FILE_CHARACTER_DEVICE},
        {"/dev/zero", [] { return true; }, "/dev/zero",
         "Unable to read file '/dev/zero': it is a character device, not a regular file", READ_FAILED, 0, nullptr,
         FILE_CHARACTER_DEVICE},
        {"a null device of its own", [] { return mknod("null-device", S_IFCHR | 0666, makedev(1, 3)) == 0; },
         "null-device", "Unable to read file 'null-device': it is a character device, not a regular file",
         READ_FAILED, 0, "Unable to write file 'null-device': it is a character device, not a regular file",
         FILE_CHARACTER_DEVICE},
        {"a file one byte over the limit", [] { return MakeSizedFile("large.cfg", MAX_GAME_FILE_BYTES + 1); },
         "large.cfg", Large.c_str(), READ_FAILED, 0, "", FILE_REGULAR},
        {"a file of a gigabyte", [] { return MakeSizedFile("large.cfg", 1L << 30); }, "large.cfg", Large.c_str(),
         READ_FAILED, 0, "", FILE_REGULAR},
        {"a file at the limit", [] { return MakeSizedFile("full.cfg", MAX_GAME_FILE_BYTES); }, "full.cfg", "",
         READ_WHOLE, MAX_GAME_FILE_BYTES, "", FILE_REGULAR},
    };
    for (const KindCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        for (const auto& Entry : fs::directory_iterator(".")) fs::remove_all(Entry.path());
        RecordedBoxes.clear();
        if (!Case.Make()) {
            std::printf("[ SKIPPED ] %s: cannot be made here\n", Case.Name);
            continue;
        }
        const std::string Path = Case.Path;
        WholeFile File;
        const ReadOutcome Outcome =
            Promptly<ReadOutcome>("reading", [&] { return ReadWholeFile(Path.c_str(), MAX_GAME_FILE_BYTES, &File); });
        EXPECT_EQ(Outcome, Case.ReadAs);
        EXPECT_EQ(File.Bytes.size(), Case.BytesRead);
        EXPECT_EQ(File.Identity.Exists, Case.ReadAs == READ_WHOLE);
        if (Case.Read[0] == '\0') {
            EXPECT_TRUE(RecordedBoxes.empty()) << RecordedBoxes[0].Text;
        } else {
            ASSERT_EQ(RecordedBoxes.size(), 1u);
            EXPECT_EQ(RecordedBoxes[0].Title, "Error");
            EXPECT_EQ(RecordedBoxes[0].Text, Case.Read);
        }
        if (Case.Write == nullptr) continue;   // the machine's own device
        RecordedBoxes.clear();
        const bool LinkBefore = fs::is_symlink(Path);
        const int Written = Promptly<int>("writing", [&] { return ReplaceFileWith(Path.c_str(), NEW_TEXT); });
        EXPECT_EQ(KindOfFile(Path.c_str()), Case.AfterWrite);
        EXPECT_EQ(fs::is_symlink(Path), LinkBefore) << "a link stays a link";
        if (Case.Write[0] == '\0') {
            EXPECT_EQ(Written, 1);
            EXPECT_TRUE(RecordedBoxes.empty()) << RecordedBoxes[0].Text;
            EXPECT_EQ(ReadText(Path), NEW_TEXT);
        } else {
            EXPECT_EQ(Written, 0);
            ASSERT_EQ(RecordedBoxes.size(), 1u);
            EXPECT_EQ(RecordedBoxes[0].Text, Case.Write);
        }
        for (const auto& Entry : fs::directory_iterator("."))
            EXPECT_NE(Entry.path().extension(), ".tmp") << "a temporary file is left: " << Entry.path();
    }
}

// The game at start-up with special files for both of its files: it neither
// waits nor spins, reports each by name, and leaves both as they are.
TEST_F(SafeFileTest, AStartWithSpecialFilesForTheSettingsAndTheScenarioGoesOn) {
    ASSERT_EQ(mkfifo(IniFileName, 0644), 0);
    Promptly<int>("the start", [] {
        Initialize();
        return 0;
    });
    // Settings that could not be read are not written at start-up; the
    // scenario of the defaults is.
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "Unable to read file 'tyrvane.ini': it is a named pipe (FIFO), not a regular file");
    EXPECT_EQ(KindOfFile(IniFileName), FILE_FIFO);
    EXPECT_EQ(KindOfFile("tyrvane.cfg"), FILE_REGULAR);
    // Nor at the end: the FIFO is never replaced.
    RecordedBoxes.clear();
    EXPECT_EQ(WriteIniFile(), 0);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "Unable to write file 'tyrvane.ini': it is a named pipe (FIFO), not a regular file");
    EXPECT_EQ(KindOfFile(IniFileName), FILE_FIFO);
    fs::remove("tyrvane.cfg");

    RecordedBoxes.clear();
    fs::remove(IniFileName);
    ASSERT_EQ(symlink("/dev/zero", IniFileName), 0);
    ASSERT_EQ(symlink("/dev/urandom", "tyrvane.cfg"), 0);
    Promptly<int>("the start", [] {
        Initialize();
        return 0;
    });
    ASSERT_EQ(RecordedBoxes.size(), 2u);
    EXPECT_EQ(RecordedBoxes[0].Text, "Unable to read file 'tyrvane.ini': it is a character device, not a regular file");
    EXPECT_EQ(RecordedBoxes[1].Text, "Unable to read file 'tyrvane.cfg': it is a character device, not a regular file");
    EXPECT_EQ(KindOfFile("/dev/zero"), FILE_CHARACTER_DEVICE);
}

// The start-up rewrite gives the game's own scenario its written form. A
// settings file that names a file elsewhere (an absolute path, a way out of
// the directory, a link that leads out of it) has it read, never written:
// neither replaced nor created nor backed up.
TEST_F(SafeFileTest, TheStartUpRewriteTouchesOnlyFilesInTheGamesDirectory) {
    ASSERT_EQ(mkdir("game", 0755), 0);
    WriteText("victim", "gravity=lots\nspeed=2\n");
    fs::current_path("game");
    const std::string Outside = fs::canonical("..").string();
    const struct {
        const char* Name;
        std::string Setting;
    } Cases[] = {
        {"an absolute path", Outside + "/victim"},
        {"a relative path out of the directory", "../victim"},
        {"a link in the directory to a file outside", "linked.cfg"},
        {"a file outside that does not exist", "../absent.cfg"},
    };
    ASSERT_EQ(symlink("../victim", "linked.cfg"), 0);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        RecordedBoxes.clear();
        WriteText(IniFileName, "configuration file=" + Case.Setting + "\n");
        Initialize();
        EXPECT_EQ(Speed, Case.Setting.find("absent") == std::string::npos ? 2.0f : 1.0f) << "the scenario is read";
        EXPECT_EQ(ReadText("../victim"), "gravity=lots\nspeed=2\n");
        EXPECT_FALSE(fs::exists("../victim.bak"));
        EXPECT_FALSE(fs::exists("../absent.cfg"));
        EXPECT_FALSE(fs::exists("linked.cfg.bak"));
        EXPECT_TRUE(fs::is_symlink("linked.cfg"));
    }
    // The user's own save writes it.
    EXPECT_EQ(WriteCfgFile(), 1);
    EXPECT_NE(ReadText("../absent.cfg").find("speed=1\n"), std::string::npos);
    fs::current_path(Directory);
}

// Another program (another copy of the game starting at the same moment)
// rewrites the scenario between the read and the start-up rewrite. The
// backup holds the bytes that were read, the user's; the file that is now
// there is left as it is, and a warning says so.
TEST_F(SafeFileTest, TheBackupIsWhatWasReadAndAFileChangedMeanwhileIsLeft) {
    const std::string Original = "gravity=lots\nspeed=2\n";
    WriteText("tyrvane.cfg", Original);
    ASSERT_EQ(ReadCfgFile(), 1);
    const std::string Other = "speed=3\n";
    WriteText("tyrvane.cfg.new", Other);
    fs::rename("tyrvane.cfg.new", "tyrvane.cfg");   // a new file, as any safe writer makes it
    RecordedBoxes.clear();
    EXPECT_EQ(RewriteCfgFileAtStartUp(1), 0);
    EXPECT_EQ(ReadText("tyrvane.cfg.bak"), Original);
    EXPECT_EQ(ReadText("tyrvane.cfg"), Other);
    ASSERT_EQ(RecordedBoxes.size(), 2u);
    EXPECT_EQ(RecordedBoxes[1].Title, "Warning");
    EXPECT_EQ(RecordedBoxes[1].Text,
              "File 'tyrvane.cfg' was changed by another program after the game read it; it is left as it is");

    // Written in place with the same size: the time of the change tells.
    WriteText("tyrvane.cfg", Original);
    ASSERT_EQ(ReadCfgFile(), 1);
    struct stat Info;
    ASSERT_EQ(stat("tyrvane.cfg", &Info), 0);
    WriteText("tyrvane.cfg", "gravity=LOTS\nspeed=2\n");
    const timespec Later[2] = {Info.st_atim, {Info.st_mtim.tv_sec + 1, Info.st_mtim.tv_nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, "tyrvane.cfg", Later, 0), 0);
    EXPECT_EQ(RewriteCfgFileAtStartUp(1), 0);
    EXPECT_EQ(ReadText("tyrvane.cfg"), "gravity=LOTS\nspeed=2\n");

    // A scenario that was missing and has been made meanwhile.
    fs::remove("tyrvane.cfg");
    WriteText("tyrvane.cfg", Other);
    EXPECT_EQ(RewriteCfgFileAtStartUp(0), 0);
    EXPECT_EQ(ReadText("tyrvane.cfg"), Other);

    // Unchanged, it is written.
    ASSERT_EQ(ReadCfgFile(), 1);
    EXPECT_EQ(RewriteCfgFileAtStartUp(1), 1);
    EXPECT_NE(ReadText("tyrvane.cfg").find("speed=3\n"), std::string::npos);
    EXPECT_EQ(ReadText("tyrvane.cfg").find("gravity=LOTS"), std::string::npos);
}

// A huge scenario at start-up is refused at once: not read, not backed up,
// not rewritten.
TEST_F(SafeFileTest, AHugeScenarioIsRefusedAndNotBackedUp) {
    ASSERT_TRUE(MakeSizedFile("tyrvane.cfg", 1L << 30));
    Initialize();
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "Unable to read file 'tyrvane.cfg': it is larger than 1 MiB");
    EXPECT_FALSE(fs::exists("tyrvane.cfg.bak"));
    EXPECT_EQ(fs::file_size("tyrvane.cfg"), 1UL << 30);
}

// A file of nothing but unreadable lines, as large as a scenario may be:
// the warning lists the first ten and counts the rest.
TEST_F(SafeFileTest, AFileOfUnreadableLinesIsListedInShort) {
    std::string Lines;
    while (Lines.size() + 4 <= MAX_GAME_FILE_BYTES) Lines += "xyz\n";
    WriteText("tyrvane.cfg", Lines);
    ASSERT_EQ(ReadCfgFile(), 1);
    RecordedBoxes.clear();
    WarnOfUnreadCfgLines();
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    const std::string& Text = RecordedBoxes[0].Text;
    EXPECT_NE(Text.find("\nline 10: xyz\n(and " + std::to_string(MAX_GAME_FILE_BYTES / 4 - 10) + " more)"),
              std::string::npos)
        << Text.substr(0, 400);
    EXPECT_EQ(Text.find("line 11:"), std::string::npos);
}

// The log may be a regular file or a character device, never a FIFO (its
// open would wait for a reader), a socket or a directory. A log that cannot
// be written (a full disk: /dev/full) is told once, and logging stops.
TEST_F(SafeFileTest, TheLogTakesFilesAndDevicesAndStopsOnceWhenItCannotWrite) {
    const struct {
        const char* Name;
        std::function<bool()> Make;
        std::string Report;   // "" for none: the log is open
    } Cases[] = {
        {"no file yet", [] { return true; }, ""},
        {"a regular file", [] { WriteText(LogFileName, "an old log\n"); return true; }, ""},
        {"a link to /dev/null", [] { return symlink("/dev/null", LogFileName) == 0; }, ""},
        {"a FIFO", [] { return mkfifo(LogFileName, 0644) == 0; },
         "Unable to open file 'tyrvane.log': it is a named pipe (FIFO), not a regular file"},
        {"a socket", [] { return MakeSocket(LogFileName); },
         "Unable to open file 'tyrvane.log': it is a socket, not a regular file"},
        {"a directory", [] { return mkdir(LogFileName, 0755) == 0; },
         Because("Unable to open file 'tyrvane.log'", EISDIR)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        fs::remove_all(LogFileName);
        RecordedBoxes.clear();
        ASSERT_TRUE(Case.Make());
        EnableLogFile = 1;
        Promptly<int>("opening the log", [] {
            OpenLogFile();
            return 0;
        });
        if (Case.Report.empty()) {
            EXPECT_TRUE(RecordedBoxes.empty()) << RecordedBoxes[0].Text;
            ASSERT_NE(LogFile, nullptr);
            EXPECT_EQ(EnableLogFile, 1);
            std::fclose(LogFile);
            LogFile = nullptr;
            if (!fs::is_symlink(LogFileName)) {
                EXPECT_EQ(fs::file_size(LogFileName), 0u) << "an old log is replaced";
            }
        } else {
            ASSERT_EQ(RecordedBoxes.size(), 1u);
            EXPECT_EQ(RecordedBoxes[0].Text, Case.Report);
            EXPECT_EQ(LogFile, nullptr);
            EXPECT_EQ(EnableLogFile, 0);
        }
    }

    fs::remove_all(LogFileName);
    ASSERT_EQ(symlink("/dev/full", LogFileName), 0);
    EnableLogFile = 1;
    RecordedBoxes.clear();
    OpenLogFile();
    ASSERT_NE(LogFile, nullptr);
    for (int Tick = 0; Tick < 100; ++Tick) {
        for (int Line = 0; Line < 100; ++Line) std::fprintf(LogFile, "time = 30, cycle = %d\n", Tick);
        CheckLogFile();
    }
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Title, "Warning");
    EXPECT_EQ(RecordedBoxes[0].Text, Because("Unable to write file 'tyrvane.log'", ENOSPC) + "; logging stopped");
    std::fclose(LogFile);
    LogFile = nullptr;
    EnableLogFile = 0;
}

}  // namespace
