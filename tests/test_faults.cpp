// The real program against faults of its surroundings: a directory it may
// not write, a full disk, a file-size limit, missing and corrupt wave files,
// no audio device, and being killed while it saves. In each it says clearly
// what went wrong and why, loses no file, and still ends on SIGTERM with the
// exit status the failures call for.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_cfg_support.h"
#include "test_process_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr uid_t NOBODY = 65534;

// In a child after fork, as root: from now on the user nobody, without
// root's groups. Only calls that are safe between fork and exec.
bool BecomeNobody() { return setgroups(0, nullptr) == 0 && setgid(NOBODY) == 0 && setuid(NOBODY) == 0; }



std::set<std::string> NamesIn(const fs::path& Directory) {
    std::set<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Directory)) Names.insert(Entry.path().filename().string());
    return Names;
}

int TemporaryFilesIn(const fs::path& Directory) {
    int Count = 0;
    for (const std::string& Name : NamesIn(Directory)) Count += Name.size() > 4 && Name.ends_with(".tmp");
    return Count;
}

constexpr int RUNNING = -1;

// How the program is started and ended.
struct Launch {
    const char* Program = TYRVANE_BINARY;
    std::string AudioDriver = "dummy";
    rlim_t FileSizeLimit = RLIM_INFINITY;
    bool Unprivileged = false;           // as nobody when the tests run as root
    // The signal comes once the game runs (RUNNING: its game thread is
    // there and standard error holds AwaitedReports), else after this long.
    int MillisecondsBeforeSignal = RUNNING;
    std::vector<std::string> AwaitedReports;
    int Signal = SIGTERM;
    std::string Display;                 // an X display to show the game on, else offscreen
    std::string LibraryPath;             // searched first for the libraries loaded at run time
    std::function<void()> Instead;       // done instead of sending the signal
};

struct Outcome {
    bool Ended = false;     // within ten seconds of the signal
    int Status = -1;        // the wait status
    std::string Errors;     // what it wrote to standard error
};

// A directory for one run: Root/game is where the program runs, Root/home
// its home for Qt's own files. Root and home are open to nobody.
class RunDirectory {
public:
    RunDirectory() {
        char Template[] = "/tmp/tyrvane-faults-XXXXXX";
        if (mkdtemp(Template) != nullptr) Root = Template;
        fs::create_directories(Root / "game");
        fs::create_directories(Root / "home");
        fs::permissions(Root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(Root / "home", fs::perms::all);
    }
    ~RunDirectory() {
        std::error_code Ignored;
        fs::permissions(Game(), fs::perms::owner_all, fs::perm_options::add, Ignored);
        fs::remove_all(Root, Ignored);
    }
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;
    fs::path Game() const { return Root / "game"; }

    fs::path Root;
};

const fs::path RUN = fs::path(TYRVANE_BIN_DIR) / "run";

// The scenario and the settings as the game writes them, and as a person
// may have written them: the same values, with capital keys and DOS line
// ends, which the start-up rewrite turns into the written form. A file
// already in its written form is not written again, so only the second
// kind makes the game write at start-up and at the end.
const std::string NEW_SCENARIO = ReadText(RUN / "demo.cfg");
const std::string NEW_INI = "configuration file=tyrvane.cfg\nenable log file=0\nmaximize=0\n";
std::string HandWritten(const std::string& Written) {
    std::string Text;
    for (std::size_t Start = 0; Start < Written.size();) {
        const std::size_t End = Written.find('\n', Start);
        std::string Line = Written.substr(Start, End - Start);
        for (std::size_t I = 0; I < Line.size() && Line[I] != '='; ++I)
            Line[I] = static_cast<char>(std::toupper(static_cast<unsigned char>(Line[I])));
        Text += Line + "\r\n";
        Start = End == std::string::npos ? Written.size() : End + 1;
    }
    return Text;
}
const std::string OLD_SCENARIO = HandWritten(NEW_SCENARIO);
const std::string OLD_INI = HandWritten(NEW_INI);

// The game's files, with a scenario that differs from the defaults, so that
// a lost or mixed file shows; both hand-written, so that the game writes them.
void PutGameFiles(const fs::path& Game) {
    for (const auto& Entry : fs::directory_iterator(RUN))
        if (Entry.path().extension() == ".wav") fs::copy_file(Entry.path(), Game / Entry.path().filename());
    WriteText(Game / "tyrvane.cfg", OLD_SCENARIO);
    WriteText(Game / "tyrvane.ini", OLD_INI);
}

// Makes the game directory one the game may read but not write.
void MakeReadOnly(const fs::path& Game) {
    fs::permissions(Game, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
}

// Starts the program in Dir, sends the signal once the game runs (or after
// the delay) and waits.
Outcome RunProgram(const RunDirectory& Dir, const Launch& How) {
    std::vector<std::string> Environment;
    for (char** E = environ; *E != nullptr; ++E) {
        const std::string Entry = *E;
        for (const char* Name : {"QT_QPA_PLATFORM=", "DISPLAY=", "SDL_AUDIODRIVER=", "HOME=", "XDG_CONFIG_HOME=",
                                 "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=", "XDG_DATA_HOME="})
            if (Entry.rfind(Name, 0) == 0) goto Skip;
        Environment.push_back(Entry);
    Skip:;
    }
    const std::string Home = (Dir.Root / "home").string();
    Environment.insert(Environment.end(), {How.Display.empty() ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb",
                                           "DISPLAY=" + How.Display, "SDL_AUDIODRIVER=" + How.AudioDriver,
                                           "HOME=" + Home, "XDG_CONFIG_HOME=" + Home, "XDG_CACHE_HOME=" + Home,
                                           "XDG_RUNTIME_DIR=" + Home, "XDG_DATA_HOME=" + Home});
    if (!How.LibraryPath.empty()) {
        std::erase_if(Environment, [](const std::string& E) { return E.rfind("LD_LIBRARY_PATH=", 0) == 0; });
        Environment.push_back("LD_LIBRARY_PATH=" + How.LibraryPath);
    }
    const std::string Game = Dir.Game().string(), Errors = (Dir.Root / "stderr.txt").string();
    const bool DropPrivileges = How.Unprivileged && geteuid() == 0;
    // Nobody may not reach the build directory: run a copy of the program
    // from the run's own, with copies of the sanitizers' suppression files.
    std::string Program = How.Program;
    if (DropPrivileges) {
        Program = (Dir.Root / "tyrvane").string();
        fs::copy_file(How.Program, Program, fs::copy_options::overwrite_existing);
        for (std::string& Entry : Environment) {
            const std::size_t Equals = Entry.find('=');
            if (Equals == std::string::npos || !Entry.substr(0, Equals).ends_with("SAN_OPTIONS")) continue;
            const std::size_t At = Entry.find("suppressions=", Equals);
            if (At == std::string::npos) continue;
            const std::size_t Start = At + 13, End = Entry.find_first_of(" :", Start);
            const fs::path File = Entry.substr(Start, End == std::string::npos ? End : End - Start);
            const fs::path Copy = Dir.Root / File.filename();
            std::error_code Ignored;
            fs::copy_file(File, Copy, fs::copy_options::overwrite_existing, Ignored);
            Entry.replace(Start, File.string().size(), Copy.string());
        }
    }

    std::vector<char*> Envp;
    for (std::string& E : Environment) Envp.push_back(E.data());
    Envp.push_back(nullptr);

    const pid_t Child = fork();
    if (Child < 0) return {};
    if (Child == 0) {
        // Only calls that are safe between fork and exec.
        const int Fd = open(Errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (Fd < 0 || dup2(Fd, 2) < 0) _exit(96);
        if (DropPrivileges && !BecomeNobody()) _exit(97);
        if (How.FileSizeLimit != RLIM_INFINITY) {
            const rlimit Limit{How.FileSizeLimit, How.FileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &Limit) != 0) _exit(98);
        }
        if (chdir(Game.c_str()) != 0) _exit(99);
        char* const Argv[] = {const_cast<char*>("tyrvane"), nullptr};
        execve(Program.c_str(), Argv, Envp.data());
        _exit(95);
    }
    Outcome Result;
    if (How.MillisecondsBeforeSignal == RUNNING) {
        // A report that never comes is the case's failure, shown below.
        AwaitWhileRunning(Child, [&] {
            if (!GameRuns(Child, Program)) return false;
            const std::string SoFar = ReadText(Errors);
            return std::all_of(How.AwaitedReports.begin(), How.AwaitedReports.end(),
                               [&](const std::string& R) { return SoFar.find(R) != std::string::npos; });
        }, 20);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(How.MillisecondsBeforeSignal));
    }
    if (How.Instead) How.Instead();
    else kill(Child, How.Signal);
    for (int I = 0; I < 1000; ++I) {
        if (waitpid(Child, &Result.Status, WNOHANG) == Child) {
            Result.Ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!Result.Ended) {
        kill(Child, SIGKILL);
        waitpid(Child, &Result.Status, 0);
    }
    Result.Errors = ReadText(Errors);
    return Result;
}

// A small file system of its own for the game directory, with no room left
// in it: a tmpfs where the tests may mount one. False where they may not.
bool MountFullDisk(const fs::path& Game) {
    if (geteuid() != 0 || mount("tyrvane-full", Game.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) return false;
    PutGameFiles(Game);
    // Fill what is left; the last write fails once the disk is full.
    std::ofstream Filler(Game / "filler", std::ios::binary);
    const std::string Block(4096, 'x');
    for (int I = 0; I < 1000 && Filler.write(Block.data(), static_cast<std::streamsize>(Block.size())); ++I) {
    }
    return true;
}

struct FaultCase {
    const char* Name;
    std::function<bool(const RunDirectory&, Launch&)> Prepare;   // false: cannot be set up here
    std::vector<std::string> Reports;   // each on standard error
    int ExitCode;
    bool Mounts = false;                // the game directory is a file system of its own
};

TEST(Faults, EachIsReportedClearlyAndLosesNothing) {
    const FaultCase Cases[] = {
        {"a directory the game may not write",
         [](const RunDirectory& Dir, Launch& How) {
             MakeReadOnly(Dir.Game());
             How.Unprivileged = true;
             return true;
         },
         // At start-up (the scenario and the settings) and on SIGTERM (the
         // settings); the folder is what the person must change.
         {"Error: Unable to write file 'tyrvane.cfg': Permission denied (no file can be made in the folder "
          "'{game}')",
          "Error: Unable to write file 'tyrvane.ini': Permission denied (no file can be made in the folder "
          "'{game}')"},
         1},
        {"a directory the game may not write, with files it need not write",
         [](const RunDirectory& Dir, Launch& How) {
             WriteText(Dir.Game() / "tyrvane.cfg", NEW_SCENARIO);
             WriteText(Dir.Game() / "tyrvane.ini", NEW_INI);
             MakeReadOnly(Dir.Game());
             How.Unprivileged = true;
             return true;
         },
         {}, 0},
        {"a full disk",
         [](const RunDirectory& Dir, Launch&) { return MountFullDisk(Dir.Game()); },
         {"Error: Unable to write file 'tyrvane.cfg': No space left on device",
          "Error: Unable to write file 'tyrvane.ini': No space left on device"},
         1, true},
        {"a file-size limit below the scenario's size",
         [](const RunDirectory&, Launch& How) {
             How.FileSizeLimit = 512;
             return true;
         },
         {"Error: Unable to write file 'tyrvane.cfg': File too large"}, 0},
        {"a missing wave file",
         [](const RunDirectory& Dir, Launch&) { return fs::remove(Dir.Game() / "shot.wav"); },
         {"Error: Cannot open WAVE file 'shot.wav': No such file or directory"}, 0},
        {"a corrupt wave file",
         [](const RunDirectory& Dir, Launch&) {
             WriteText(Dir.Game() / "explosin.wav", "RIFF\x10\0\0\0WAVEjunk");
             return true;
         },
         {"Error: Cannot get waveform header of 'explosin.wav'"}, 0},
        {"no audio device",
         [](const RunDirectory&, Launch& How) {
             How.AudioDriver = "nosuchdriver";
             return true;
         },
         {"The audio system cannot be started (Audio target 'nosuchdriver' not available)"}, 0},
        {"an SDL library that cannot be loaded",
         [](const RunDirectory& Dir, Launch& How) {
             const fs::path Libraries = Dir.Root / "libraries";
             fs::create_directory(Libraries);
             WriteText(Libraries / "libSDL2-2.0.so.0", "not a library\n");
             How.LibraryPath = Libraries.string();
             return true;
         },
         {"The audio system cannot be started (", "libSDL2-2.0.so.0: file too short)"}, 0},
    };
    for (const FaultCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        RunDirectory Dir;
        Launch How;
        PutGameFiles(Dir.Game());
        if (!Case.Prepare(Dir, How)) {
            std::printf("[ SKIPPED ] %s: cannot be set up here\n", Case.Name);
            continue;
        }
        const std::set<std::string> Before = NamesIn(Dir.Game());
        const std::vector<std::string> WaveNames = {"bounce.wav", "explosin.wav", "shielddn.wav",
                                                    "shieldup.wav", "shot.wav", "thrust.wav"};
        std::vector<std::string> Waves;
        for (const std::string& W : WaveNames) Waves.push_back(ReadText(Dir.Game() / W));
        const std::string Scenario = ReadText(Dir.Game() / "tyrvane.cfg");
        const std::string Settings = ReadText(Dir.Game() / "tyrvane.ini");
        for (std::string Report : Case.Reports) {
            if (const std::size_t Game = Report.find("{game}"); Game != std::string::npos)
                Report.replace(Game, 6, fs::canonical(Dir.Game()).string());
            How.AwaitedReports.push_back(Report);
        }
        const Outcome Result = RunProgram(Dir, How);
        ASSERT_TRUE(Result.Ended) << "did not end within ten seconds of SIGTERM:\n" << Result.Errors;
        ASSERT_TRUE(WIFEXITED(Result.Status)) << "ended by signal " << WTERMSIG(Result.Status) << ":\n"
                                              << Result.Errors;
        EXPECT_EQ(WEXITSTATUS(Result.Status), Case.ExitCode) << Result.Errors;
        for (const std::string& Report : How.AwaitedReports) {
            EXPECT_NE(Result.Errors.find(Report), std::string::npos) << "no report " << Report << " in:\n"
                                                                   << Result.Errors;
        }
        // Nothing lost: the same files, the sounds untouched, no temporary
        // file left, the scenario and the settings as they were (or written
        // again with the same values).
        EXPECT_EQ(NamesIn(Dir.Game()), Before);
        for (std::size_t I = 0; I < WaveNames.size(); ++I)
            EXPECT_EQ(ReadText(Dir.Game() / WaveNames[I]), Waves[I]) << WaveNames[I];
        const std::string ScenarioAfter = ReadText(Dir.Game() / "tyrvane.cfg");
        const std::string SettingsAfter = ReadText(Dir.Game() / "tyrvane.ini");
        EXPECT_TRUE(ScenarioAfter == Scenario || ScenarioAfter == NEW_SCENARIO) << ScenarioAfter;
        EXPECT_TRUE(SettingsAfter == Settings || SettingsAfter == NEW_INI) << SettingsAfter;
        if (Result.Errors.find("tyrvane.cfg") == std::string::npos) {
            EXPECT_EQ(ScenarioAfter, NEW_SCENARIO) << "not written, and not reported";
        }
        if (Case.Mounts) umount2(Dir.Game().c_str(), MNT_DETACH);
    }
}


// The start-up rewrites the scenario and the settings in their written form;
// killed at any moment of it, each file is the old one or the new one,
// whole, never a mix. What a killed save leaves behind, its temporary file,
// the next save removes.
TEST(Faults, KilledWhileSavingEachFileIsTheOldOrTheNewOneWhole) {
    const std::string& OldScenario = OLD_SCENARIO;
    const std::string& NewScenario = NEW_SCENARIO;
    const std::string& OldSettings = OLD_INI;
    ASSERT_NE(OldScenario, NewScenario);
    RunDirectory Dir;
    PutGameFiles(Dir.Game());
    std::mt19937 Random(20240601);
    int Old = 0, New = 0, LeftTemporary = 0;
    for (int Round = 0; Round < 40; ++Round) {
        SCOPED_TRACE("round " + std::to_string(Round));
        WriteText(Dir.Game() / "tyrvane.cfg", OldScenario);
        WriteText(Dir.Game() / "tyrvane.ini", OldSettings);
        Launch How;
        How.Program = TYRVANE_HEADLESS_BINARY;
        How.Signal = SIGKILL;
        How.MillisecondsBeforeSignal = std::uniform_int_distribution<int>(0, 15)(Random);
        const Outcome Result = RunProgram(Dir, How);
        ASSERT_TRUE(Result.Ended);
        const std::string Scenario = ReadText(Dir.Game() / "tyrvane.cfg");
        const std::string Settings = ReadText(Dir.Game() / "tyrvane.ini");
        ASSERT_TRUE(Scenario == OldScenario || Scenario == NewScenario) << "a mixed scenario:\n" << Scenario;
        ASSERT_TRUE(Settings == OldSettings || Settings == NEW_INI) << "mixed settings:\n" << Settings;
        (Scenario == NewScenario ? New : Old) += 1;
        LeftTemporary += TemporaryFilesIn(Dir.Game()) > 0;
    }
    std::printf("killed 40 times: %d old scenario files, %d new, %d rounds left a temporary file\n", Old, New,
                LeftTemporary);
    // A temporary file of a save that surely was interrupted, then a start
    // that saves and ends normally.
    const pid_t Gone = fork();
    if (Gone == 0) _exit(0);
    waitpid(Gone, nullptr, 0);
    WriteText(Dir.Game() / ("tyrvane.cfg." + std::to_string(Gone) + "-0.tmp"), OldScenario.substr(0, 100));
    const Outcome Result = RunProgram(Dir, Launch{});
    ASSERT_TRUE(Result.Ended && WIFEXITED(Result.Status)) << Result.Errors;
    EXPECT_EQ(WEXITSTATUS(Result.Status), 0) << Result.Errors;
    EXPECT_EQ(TemporaryFilesIn(Dir.Game()), 0) << "stale temporary files stayed";
    EXPECT_EQ(ReadText(Dir.Game() / "tyrvane.cfg"), NewScenario);
    EXPECT_EQ(ReadText(Dir.Game() / "tyrvane.ini"), NEW_INI);
}


// Xvfb for as long as the object lives, on a display number no other server
// uses: neither its lock file nor its abstract socket may be taken (a server
// in another file-system namespace shows only by the socket). What Xvfb
// writes goes to Log, for the failure messages.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const fs::path& LogFile) : Log(LogFile) {
        std::mt19937 Random(std::random_device{}());
        for (int Try = 0; Try < 20 && Name.empty(); ++Try) {
            const int Number = std::uniform_int_distribution<int>(200, 999)(Random);
            if (!Taken(Number)) Start(Number);
        }
    }
    ~VirtualDisplay() { Stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Whether a client of the user the game runs as (nobody, where the
    // tests run as root) is let in, tried for up to three seconds with
    // xdpyinfo; true where xdpyinfo is missing.
    bool LetsInTheGamesUser() const {
        for (int I = 0; I < 30; ++I) {
            const pid_t Probe = fork();
            if (Probe == 0) {
                const int Null = open("/dev/null", O_WRONLY);
                dup2(Null, 1);
                dup2(Null, 2);
                if (geteuid() == 0 && !BecomeNobody()) _exit(97);
                execlp("xdpyinfo", "xdpyinfo", "-display", Name.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            int Status = 0;
            waitpid(Probe, &Status, 0);
            if (WIFEXITED(Status) && (WEXITSTATUS(Status) == 0 || WEXITSTATUS(Status) == 127)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::string Messages() const { return "Xvfb " + Name + " wrote:\n" + ReadText(Log); }
    // The server ends, as when the session ends under its programs.
    void End() { Stop(); }

    std::string Name;   // empty when no server could be started

private:
    static bool Taken(int Number) {
        if (fs::exists("/tmp/.X" + std::to_string(Number) + "-lock")) return true;
        const int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (Socket < 0) return true;
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        const std::string Path = "/tmp/.X11-unix/X" + std::to_string(Number);
        std::copy(Path.begin(), Path.end(), Address.sun_path + 1);   // sun_path[0] = 0: abstract
        const auto Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + Path.size());
        const bool Answered = connect(Socket, reinterpret_cast<const sockaddr*>(&Address), Length) == 0;
        close(Socket);
        return Answered;
    }
    void Start(int Number) {
        int Pipe[2];
        if (pipe(Pipe) != 0) return;
        Server = fork();
        if (Server == 0) {
            close(Pipe[0]);
            const int Null = open("/dev/null", O_WRONLY);
            const int Out = open(Log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(Null, 1);
            dup2(Out >= 0 ? Out : Null, 2);
            const std::string Display = ":" + std::to_string(Number), Fd = std::to_string(Pipe[1]);
            execlp("Xvfb", "Xvfb", Display.c_str(), "-displayfd", Fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(Pipe[1]);
        char Written[16] = {};
        const ssize_t Got = Server > 0 ? read(Pipe[0], Written, sizeof Written - 1) : -1;
        close(Pipe[0]);
        if (Got > 0) Name = ":" + std::to_string(Number);
        else Stop();
    }
    void Stop() {
        if (Server <= 0) return;
        kill(Server, SIGTERM);
        waitpid(Server, nullptr, 0);
        Server = -1;
    }

    fs::path Log;
    pid_t Server = -1;
};

// Whether the program found no display to open at its start (what it says
// then): the server the test started went away under it first, which is
// not the program's fault (Qt's own words, or the game's).
bool DisplayWasGone(const std::string& Errors) {
    return Errors.find("could not connect to display") != std::string::npos ||
           Errors.find("the game needs a display") != std::string::npos;
}

// Where a person could be asked, the program that is told to end still asks
// nobody: the settings it cannot write are reported on standard error and
// it ends at once with exit status 1, where a box would wait for ever.
TEST(Faults, OnARealDisplaySigtermWithUnwritableSettingsShowsNoBoxAndEnds) {
    RunDirectory Dir;
    VirtualDisplay Display(Dir.Root / "xvfb.log");
    if (Display.Name.empty()) GTEST_SKIP() << "no Xvfb\n" << ReadText(Dir.Root / "xvfb.log");
    if (!Display.LetsInTheGamesUser()) GTEST_SKIP() << "the display lets no unprivileged client in\n" << Display.Messages();
    PutGameFiles(Dir.Game());
    MakeReadOnly(Dir.Game());
    Launch How;
    How.Display = Display.Name;
    How.Unprivileged = true;
    How.AwaitedReports = {"Error: Unable to open file 'tyrvane.ini': Permission denied"};   // at start-up
    const Outcome Result = RunProgram(Dir, How);
    // A display that went away under the test is not the program's fault.
    if (DisplayWasGone(Result.Errors))
        GTEST_SKIP() << "the display was gone when the game started\n" << Result.Errors << Display.Messages();
    ASSERT_TRUE(Result.Ended) << "still running ten seconds after SIGTERM: a box waits?\n" << Result.Errors;
    ASSERT_TRUE(WIFEXITED(Result.Status)) << Result.Errors << Display.Messages();
    EXPECT_EQ(WEXITSTATUS(Result.Status), 1) << Result.Errors;
    const std::string Report = "Error: Unable to write file 'tyrvane.ini': Permission denied";
    const std::size_t First = Result.Errors.find(Report);
    ASSERT_NE(First, std::string::npos) << Result.Errors;
    EXPECT_NE(Result.Errors.find(Report, First + 1), std::string::npos) << "no report at the end:\n" << Result.Errors;
    EXPECT_EQ(ReadText(Dir.Game() / "tyrvane.ini"), OLD_INI);
}

// The display goes away under a running game (the X server ends): the
// game cannot go on, but it keeps the settings and says so on standard
// error before it ends with status 1.
TEST(Faults, ADisplayThatGoesAwayEndsTheGameWithTheSettingsKept) {
    RunDirectory Dir;
    VirtualDisplay Display(Dir.Root / "xvfb.log");
    if (Display.Name.empty()) GTEST_SKIP() << "no Xvfb\n" << ReadText(Dir.Root / "xvfb.log");
    PutGameFiles(Dir.Game());
    Launch How;
    How.Display = Display.Name;
    // What the start wrote goes, so that only the end can write it again.
    How.Instead = [&] {
        fs::remove(Dir.Game() / "tyrvane.ini");
        Display.End();
    };
    const Outcome Result = RunProgram(Dir, How);
    if (DisplayWasGone(Result.Errors))
        GTEST_SKIP() << "the display was gone when the game started\n" << Result.Errors << Display.Messages();
    ASSERT_TRUE(Result.Ended) << "still running ten seconds after its display went\n" << Result.Errors;
    ASSERT_TRUE(WIFEXITED(Result.Status)) << "ended by signal " << WTERMSIG(Result.Status) << "\n" << Result.Errors;
    EXPECT_EQ(WEXITSTATUS(Result.Status), 1) << Result.Errors;
    EXPECT_NE(Result.Errors.find("The connection to the display was lost; the settings were written to 'tyrvane.ini'\n"),
              std::string::npos)
        << Result.Errors;
    EXPECT_EQ(ReadText(Dir.Game() / "tyrvane.ini"), NEW_INI);
}

}  // namespace
