// Scenario files: the 44 lines, reading them back, the built-in files, the
// name the file dialog gives and write failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <mutex>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "globals.h"
#include "options.h"
#include "test_cfg_support.h"
#include "test_file_dialog_answers.h"
#include "test_support.h"
#include "tyrvane.h"

namespace {

// The exact bytes WriteCfgFile must produce from the default parameters. Tests compare against it
// byte for byte, so the order of the lines, the number formats and the last line end all count.
// Other tests search it for a line such as "speed=1\n" and swap in another value; if that line
// went missing, find would give npos and replace would throw.
const char* const TyrvaneDefaults =
    "asteroid breakup distance=15\n"
    "asteroid breakup factor=3\n"
    "asteroid breakup velocity=60\n"
    "asteroid generation delay=2.5\n"
    "asteroid generation start=0.8\n"
    "asteroid initial velocity=120\n"
    "caution distance=20\n"
    "collision distance=10\n"
    "defense time threshold=3\n"
    "display time=0\n"
    "enable asteroids=1\n"
    "enable auto play=0\n"
    "enable defense=1\n"
    "enable enemy=1\n"
    "enable offense=1\n"
    "enable player=1\n"
    "enable sound=1\n"
    "enable sun=1\n"
    "end game timer amount=2\n"
    "enemy fuel=1000\n"
    "enemy shells=9999\n"
    "enemy shield capacity=10\n"
    "explosion life=0.8\n"
    "gravity=36000\n"
    "keep score=1\n"
    "key code fire=0x4800\n"
    "key code rotate ccw=0x4b00\n"
    "key code rotate cw=0x4d00\n"
    "key code shield=' '\n"
    "key code thrust=0x5000\n"
    "muzzle velocity=180\n"
    "offense time threshold=0.8\n"
    "player fuel=1000\n"
    "player shells=9999\n"
    "player shield capacity=10\n"
    "release distance=15\n"
    "reload time=0.3\n"
    "rotation velocity=120\n"
    "shell life=4\n"
    "shield size=20\n"
    "speed=1\n"
    "thrust acceleration=0.6\n"
    "sound level=50\n"
    "wrap screen=0\n";

class CfgFileTest : public GameTest {};

// The parameters as the writer sees them, without touching CfgFileName.
std::string Snapshot() {
    // A save goes to whatever CfgFileName holds and clears CfgChanged, so both are kept here and
    // put back afterwards. A test can then take a snapshot between its steps and still check the
    // values its own call left. The file snapshot.out stays behind, which matters to a test that
    // lists the directory.
    const std::string Saved = CfgFileName;
    const int SavedChanged = CfgChanged;
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "snapshot.out");
    EXPECT_EQ(WriteCfgFile(), 1);
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Saved.c_str());
    CfgChanged = SavedChanged;
    return ReadText("snapshot.out");
}

// Leaves CfgFileName at in.cfg and does not reset the parameters first: reading changes just what
// the text mentions, so a caller that needs a known start calls SetDefaultOptions before. The text
// is written in binary, so carriage returns and zero bytes reach the reader unchanged.
int ReadFrom(const std::string& Text) {
    WriteText("in.cfg", Text);
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "in.cfg");
    return ReadCfgFile();
}

TEST_F(CfgFileTest, TyrvaneDefaultsAreExactlyTheFortyFourLines) {
    // Set so that the 0 checked below can come only from the successful save.
    CfgChanged = 1;
    ASSERT_EQ(WriteCfgFile(), 1);
    EXPECT_EQ(ReadText("tyrvane.cfg"), TyrvaneDefaults);
    EXPECT_EQ(CfgChanged, 0);
    EXPECT_TRUE(RecordedBoxes.empty());
    EXPECT_EQ(DirectoryNames(), std::set<std::string>{"tyrvane.cfg"});
}

TEST_F(CfgFileTest, BuiltinFilesHoldTheirScenarioColumns) {
    CreateBuiltinConfigFiles();
    EXPECT_STREQ(CfgFileName, "tyrvane.cfg");
    EXPECT_EQ(KeepScore, 1) << "the Tyrvane parameters are left current";
    // Every file is the Tyrvane text with the eight switches of its scenario.
    const struct {
        const char* File;
        std::map<std::string, std::string> Switches;
    } Cases[] = {
        {"defender.cfg", {{"display time", "0"}, {"enable asteroids", "1"}, {"enable auto play", "0"},
                          {"enable defense", "1"}, {"enable enemy", "1"}, {"enable offense", "0"},
                          {"enable player", "1"}, {"keep score", "0"}}},
        {"demo.cfg", {{"display time", "0"}, {"enable asteroids", "1"}, {"enable auto play", "1"},
                      {"enable defense", "1"}, {"enable enemy", "1"}, {"enable offense", "1"},
                      {"enable player", "1"}, {"keep score", "0"}}},
        {"jockey.cfg", {{"display time", "1"}, {"enable asteroids", "0"}, {"enable auto play", "0"},
                        {"enable defense", "0"}, {"enable enemy", "0"}, {"enable offense", "0"},
                        {"enable player", "1"}, {"keep score", "0"}}},
        {"rocks.cfg", {{"display time", "1"}, {"enable asteroids", "1"}, {"enable auto play", "0"},
                       {"enable defense", "0"}, {"enable enemy", "0"}, {"enable offense", "0"},
                       {"enable player", "1"}, {"keep score", "0"}}},
        {"sitduck.cfg", {{"display time", "0"}, {"enable asteroids", "1"}, {"enable auto play", "0"},
                         {"enable defense", "0"}, {"enable enemy", "1"}, {"enable offense", "0"},
                         {"enable player", "1"}, {"keep score", "0"}}},
        {"tyrvane.cfg", {{"display time", "0"}, {"enable asteroids", "1"}, {"enable auto play", "0"},
                         {"enable defense", "1"}, {"enable enemy", "1"}, {"enable offense", "1"},
                         {"enable player", "1"}, {"keep score", "1"}}},
    };
    for (const auto& Case : Cases) {
        // The expected text is built from TyrvaneDefaults line by line: a line whose key is among
        // the switches gets the scenario's value, another is copied. For defender.cfg "keep
        // score=1" becomes "keep score=0", while "gravity=36000" stays.
        std::string Expected;
        std::istringstream Lines(TyrvaneDefaults);
        for (std::string Line; std::getline(Lines, Line);) {
            const std::string Key = Line.substr(0, Line.find('='));
            const auto Switch = Case.Switches.find(Key);
            Expected += Switch != Case.Switches.end() ? Key + "=" + Switch->second : Line;
            Expected += "\n";
        }
        EXPECT_EQ(ReadText(Case.File), Expected) << Case.File;
    }
    // Six scenarios and nothing else, so no temporary file stayed behind.
    EXPECT_EQ(DirectoryNames().size(), 6u);
}

TEST_F(CfgFileTest, OneLineChangesOnlyItsParameter) {
    ShieldSize = 33;   // reading never resets what the file does not mention
    CfgChanged = 1;
    // Taken before the read, so it holds the shield size of 33 as well as the defaults. Just the 8
    // characters of "speed=1\n" are then replaced; a further difference after the read would be a
    // parameter the reader touched without being told to.
    std::string Expected = Snapshot();
    Expected.replace(Expected.find("speed=1\n"), 8, "speed=2\n");
    ASSERT_EQ(ReadFrom("speed=2\n"), 1);
    EXPECT_EQ(Snapshot(), Expected);
    EXPECT_EQ(ShieldSize, 33);
    // 66 is the value for a shell life of 4 at speed 2. AMissingFileChangesNothing gets the same
    // number by calling RecomputeInternalParameters itself, so here the reader must have done that
    // step.
    EXPECT_EQ(ShellLifeC, 66) << "per-cycle values are derived again";
    // Snapshot puts CfgChanged back after its own save, so this 0 comes from ReadCfgFile:
    // parameters just read from a file count as unchanged.
    EXPECT_EQ(CfgChanged, 0);
    EXPECT_STREQ(CfgFileName, "in.cfg");
}

TEST_F(CfgFileTest, ReadsValuesAsTheyAreWritten) {
    // Each case starts from the defaults, so a check for speed 1, shield size 20, fire key 0x4800
    // or sound level 50 means the line was ignored. Numbers out of range are clamped: 99999999999
    // becomes INT_MAX and a sound level of 150 becomes 100. A quoted character counts as a signed
    // char, so byte 0xe9 reads as 233 - 256 = -23. A key code in plain decimal, such as 72, is not
    // accepted.
    const struct {
        std::string Text;
        // Runs after the read and looks at the global parameters, so the lambdas need no captures.
        std::function<void()> Check;
    } Cases[] = {
        {"Speed=2\n", [] { EXPECT_EQ(Speed, 2.0f); }},
        {"speed = 2\n", [] { EXPECT_EQ(Speed, 1.0f); }},      // the key has a blank: ignored
        {"speed =2\n", [] { EXPECT_EQ(Speed, 1.0f); }},
        {"speed= 2x\n", [] { EXPECT_EQ(Speed, 2.0f); }},      // as "%g" scans it
        {"speed=2", [] { EXPECT_EQ(Speed, 2.0f); }},        // last line without a line end, whole
        {"speed=2\nspeed=3\n", [] { EXPECT_EQ(Speed, 3.0f); }},   // the last one wins
        {"speed=fast\n", [] { EXPECT_EQ(Speed, 1.0f); }},
        {"unknown=5\nno equals sign\n=\n\nshield size\n", [] { EXPECT_EQ(ShieldSize, 20); }},
        {"SHIELD SIZE=  25 pixels\n", [] { EXPECT_EQ(ShieldSize, 25); }},
        {"enemy shells=99999999999\n", [] { EXPECT_EQ(EnemyShells, INT_MAX); }},
        {"player shells=-99999999999\n", [] { EXPECT_EQ(PlayerShells, INT_MIN); }},
        {"wrap screen=5\n", [] { EXPECT_EQ(WrapScreen, 5); }},    // taken as it is
        {"reload time=0.333333\n", [] { EXPECT_EQ(ReloadTimeS, 0.333333f); }},
        {"gravity=1E3\n", [] { EXPECT_EQ(GravityPPSS, 1000.0f); }},
        {"key code fire='A'\n", [] { EXPECT_EQ(KeyCodeFire, 'A'); }},   // only the key is folded
        {"key code fire=0X4B00\n", [] { EXPECT_EQ(KeyCodeFire, 0x4b00); }},
        {"key code fire=72\n", [] { EXPECT_EQ(KeyCodeFire, 0x4800); }},
        {"key code fire=0xzz\n", [] { EXPECT_EQ(KeyCodeFire, 0x4800); }},
        {"key code fire='''\n", [] { EXPECT_EQ(KeyCodeFire, '\''); }},
        {"key code fire='ab'\n", [] { EXPECT_EQ(KeyCodeFire, 0x4800); }},
        // A value of one apostrophe must not borrow characters of a longer
        // earlier line from the buffer (a last line has no terminator of
        // its own after the line end).
        {"key code shield='''\nkey code fire='", [] { EXPECT_EQ(KeyCodeFire, 0x4800); }},
        {"key code fire='\xe9'\n", [] { EXPECT_EQ(KeyCodeFire, -23); }},
        {"sound level=150\n", [] { EXPECT_EQ(SoundLevel, 100u); }},
        {"sound level=-1\n", [] { EXPECT_EQ(SoundLevel, 100u); }},
        {"sound level=100\n", [] { EXPECT_EQ(SoundLevel, 100u); }},
        {"sound level=0\n", [] { EXPECT_EQ(SoundLevel, 0u); }},
        {"sound level=loud\n", [] { EXPECT_EQ(SoundLevel, 50u); }},
        // A line too long to be one of ours is skipped whole, also the part
        // that would look like a line of its own; the next line is read.
        {std::string(254, 'x') + "speed=2\n", [] { EXPECT_EQ(Speed, 1.0f); }},
        {std::string(CFG_FILE_NAME_SIZE + 63, 'x') + "speed=2\nshield size=25\n", [] {
             EXPECT_EQ(Speed, 1.0f);
             EXPECT_EQ(ShieldSize, 25);
         }},
        // Lines ended the Windows way.
        {"speed=2\r\nkey code fire='a'\r\nkey code thrust=0x4b00\r\n", [] {
             EXPECT_EQ(Speed, 2.0f);
             EXPECT_EQ(KeyCodeFire, 'a');
             EXPECT_EQ(KeyCodeThrust, 0x4b00);
         }},
        {"explosion life=12\n", [] {
             EXPECT_EQ(ExplosionLifeC, 36);
             // Index 35 is the last of the 36 frames, so this looks at the far end of the new
             // life. Deriving ExplosionLifeC without rebuilding the images would leave the count
             // and the frames out of step.
             EXPECT_NE(ExplosionImage[35].Outline[17].x, 0) << "frames rebuilt for the new life";
         }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        // Needed in every round, because a value set by an earlier case would otherwise survive a
        // case that is meant to be ignored.
        SetDefaultOptions();
        ASSERT_EQ(ReadFrom(Case.Text), 1);
        Case.Check();
    }
    // Several cases hold lines the reader cannot use, yet no box appears: ReadCfgFile does not
    // report them itself, that is left to WarnOfUnreadCfgLines.
    EXPECT_TRUE(RecordedBoxes.empty());
}

TEST_F(CfgFileTest, WrittenValuesReadBack) {
    // The cases sit on the borders of the two written forms. Codes from the blank, 0x20, to 0x7e
    // are written as a character between apostrophes, while 0x1f and 0x7f on either side are
    // written in hex. A negative code is written as its 32 bits: -23 is 2^32 - 23 = 0xffffffe9,
    // and it must come back as -23.
    const struct {
        int Code;
        const char* Line;
        int ReadsAs;
    } KeyCodes[] = {
        {'\'', "key code fire='''\n", '\''},
        {'A', "key code fire='A'\n", 'A'},
        {0x7e, "key code fire='~'\n", 0x7e},
        {0x7f, "key code fire=0x7f\n", 0x7f},
        {0x1f, "key code fire=0x1f\n", 0x1f},
        {-23, "key code fire=0xffffffe9\n", -23},
    };
    for (const auto& Case : KeyCodes) {
        SetDefaultOptions();
        KeyCodeFire = Case.Code;
        const std::string Text = Snapshot();
        EXPECT_NE(Text.find(Case.Line), std::string::npos) << Case.Line;
        // Cleared so that the code set above cannot pass for one that was read.
        KeyCodeFire = 0;
        ASSERT_EQ(ReadFrom(Text), 1);
        EXPECT_EQ(KeyCodeFire, Case.ReadsAs) << Case.Line;
    }

    SetDefaultOptions();
    // Values are written with six significant digits, so a save can round: 1/3 becomes 0.333333
    // and reads back as 0.333333f, not as the original float. 1.5e-7 needs only two digits and
    // survives exactly.
    ReloadTimeS = 1.0f / 3.0f;
    GravityPPSS = 1.5e-7f;
    const std::string Text = Snapshot();
    EXPECT_NE(Text.find("reload time=0.333333\n"), std::string::npos);
    EXPECT_NE(Text.find("gravity=1.5e-07\n"), std::string::npos);
    SetDefaultOptions();
    ASSERT_EQ(ReadFrom(Text), 1);
    EXPECT_EQ(ReloadTimeS, 0.333333f);
    EXPECT_EQ(GravityPPSS, 1.5e-7f);
}

TEST_F(CfgFileTest, AMissingFileChangesNothing) {
    Speed = 2.0f;
    // Brings ShellLifeC to 66 to match speed 2. With both away from their defaults, the checks
    // below would notice a failed read that reset the parameters or derived them from other
    // values.
    RecomputeInternalParameters();
    CfgChanged = 1;
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "x");
    EXPECT_EQ(ReadCfgFile(), 0);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Title, "Error");
    EXPECT_EQ(RecordedBoxes[0].Text, Because("Unable to open file 'x'", ENOENT));
    EXPECT_EQ(Speed, 2.0f);
    EXPECT_EQ(ShellLifeC, 66);
    EXPECT_EQ(CfgChanged, 1);
    EXPECT_STREQ(CfgFileName, "x");
}

TEST_F(CfgFileTest, AFileThatCannotBeReadIsNotASuccess) {
    ASSERT_EQ(mkdir("dir.cfg", 0755), 0);   // opens, but every read fails
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "dir.cfg");
    CfgChanged = 1;
    EXPECT_EQ(ReadCfgFile(), 0);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    // A failure after the open has its own text, "read" instead of "open", and the reason is that
    // of the failed read.
    EXPECT_EQ(RecordedBoxes[0].Text, Because("Unable to read file 'dir.cfg'", EISDIR));
    EXPECT_EQ(CfgChanged, 1);
}

// Each failure is reported, returns 0, keeps CfgChanged and the old file,
// and leaves no temporary file behind.
// A process that has ended, by a child that ends at once.
pid_t AnEndedProcess() {
    // The child leaves by _exit, so it runs no exit handlers and does not flush output buffers it
    // shares with the test. The waitpid matters too: until it is collected, an ended child still
    // holds its process number and would look alive to a check by number.
    const pid_t Child = fork();
    if (Child == 0) _exit(0);
    waitpid(Child, nullptr, 0);
    return Child;
}

TEST_F(CfgFileTest, ASaveRemovesTheTemporaryFilesOfItsTargetLeftByEndedProcesses) {
    const std::string Gone = std::to_string(AnEndedProcess());
    const std::string Running = std::to_string(getppid());   // the runner that started the tests
    // A temporary file is named after its target, then the writer's process number, a dash, a
    // counter and .tmp, as in scenario.cfg.4321-17.tmp. The one save below must remove the two
    // files that fit this pattern for scenario.cfg with an ended writer, and spare the six that
    // miss it in some part.
    const struct {
        std::string Name;
        bool Removed;
    } Cases[] = {
        {"scenario.cfg." + Gone + "-0.tmp", true},
        {"scenario.cfg." + Gone + "-17.tmp", true},
        {"scenario.cfg." + Running + "-0.tmp", false},   // its writer may be saving now
        {"other.cfg." + Gone + "-0.tmp", false},         // another file's
        {"scenario.cfg." + Gone + "-0.tmp.old", false},  // not of the pattern
        {"scenario.cfg." + Gone + ".tmp", false},
        {"scenario.cfg.x" + Gone + "-0.tmp", false},
        {"scenario.cfg.bak", false},
    };
    // All of them exist before the single save, so each is judged beside the others.
    for (const auto& Case : Cases) WriteText(Case.Name, "half a scenario");
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "scenario.cfg");
    ASSERT_EQ(WriteCfgFile(), 1);
    for (const auto& Case : Cases)
        EXPECT_EQ(std::filesystem::exists(Case.Name), !Case.Removed) << Case.Name;
    EXPECT_EQ(ReadText("scenario.cfg"), TyrvaneDefaults);
    EXPECT_TRUE(RecordedBoxes.empty());
}

TEST_F(CfgFileTest, FailedWritesKeepTheOldFile) {
    ASSERT_EQ(mkdir("dir", 0755), 0);
    // Makes dir a directory with contents, so the last case also shows that a failed replacement
    // leaves what is inside alone.
    WriteText("dir/inside", "x");
    WriteText("tyrvane.cfg", "old scenario\n");
    const struct {
        const char* Name;
        std::string Box;
        bool LimitFileSize;
    } Cases[] = {
        {"missing/x.cfg", Because("Unable to write file 'missing/x.cfg'", ENOENT), false},
        {"", Because("Unable to write file ''", ENOENT), false},
        {"tyrvane.cfg", Because("Unable to write file 'tyrvane.cfg'", EFBIG), true},   // the disk fills up
        {"dir", Because("Unable to write file 'dir'", EISDIR), false},   // cannot replace a directory
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        RecordedBoxes.clear();
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Case.Name);
        CfgChanged = 1;
        // Starts at a value the code below does not expect, so the 0 must come from WriteCfgFile.
        int Result = -1;
        if (Case.LimitFileSize) {
            // 64 bytes is far less than the 44 lines, so the write breaks off partway. The limit
            // holds for the whole process, test output to a file included, so its scope ends
            // before anything is checked.
            FileSizeLimit Limit(64);
            Result = WriteCfgFile();
        } else {
            Result = WriteCfgFile();
        }
        EXPECT_EQ(Result, 0);
        EXPECT_EQ(CfgChanged, 1);
        ASSERT_EQ(RecordedBoxes.size(), 1u);
        EXPECT_EQ(RecordedBoxes[0].Title, "Error");
        EXPECT_EQ(RecordedBoxes[0].Text, Case.Box);
        EXPECT_EQ(ReadText("tyrvane.cfg"), "old scenario\n");
        // The half-written temporary file must be gone too. The extra parentheses keep the commas
        // in the braces from splitting the macro's arguments.
        EXPECT_EQ(DirectoryNames(), (std::set<std::string>{"dir", "tyrvane.cfg"}));
        EXPECT_EQ(DirectoryNames("dir"), std::set<std::string>{"inside"});
    }
}

TEST_F(CfgFileTest, ReplacingKeepsPermissionsAndLinks) {
    WriteText("real.cfg", "old\n");
    ASSERT_EQ(chmod("real.cfg", 0640), 0);
    // A save that renamed its temporary file onto link.cfg would turn the link into a plain file
    // and leave real.cfg old. The writer has to find the target first, replace that, and carry
    // over its mode of 0640.
    ASSERT_EQ(symlink("real.cfg", "link.cfg"), 0);
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "link.cfg");
    ASSERT_EQ(WriteCfgFile(), 1);
    EXPECT_TRUE(std::filesystem::is_symlink("link.cfg"));
    EXPECT_EQ(ReadText("real.cfg"), TyrvaneDefaults);
    struct stat Info;
    ASSERT_EQ(stat("real.cfg", &Info), 0);
    // The mask 07777 drops the file type bits that st_mode also holds.
    EXPECT_EQ(Info.st_mode & 07777, 0640u);
    EXPECT_EQ(DirectoryNames(), (std::set<std::string>{"link.cfg", "real.cfg"}));

    // A new file gets the usual permissions of a created file.
    const mode_t Mask = umask(022);
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "new.cfg");
    ASSERT_EQ(WriteCfgFile(), 1);
    // The mask belongs to the whole process, so it is put back as soon as the file is made.
    umask(Mask);
    ASSERT_EQ(stat("new.cfg", &Info), 0);
    // 0666 without the bits of the mask 022 gives 0644. The temporary file becomes the new file,
    // so it must have been given this mode.
    EXPECT_EQ(Info.st_mode & 07777, 0644u);
}

TEST_F(CfgFileTest, ALinkIsWrittenThroughEvenWhenItsTargetIsMissing) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    // The order matters: chain.cfg leads to dangling.cfg, the link made by the first case. The
    // second link stands in sub, so its ../beside.cfg means sub/../beside.cfg, a file in the
    // working directory; resolving it from the working directory would miss that.
    const struct {
        const char* Link;
        const char* Names;       // what the link names
        const char* Written;     // the file that must hold the scenario
    } Cases[] = {
        {"dangling.cfg", "new-target.cfg", "new-target.cfg"},
        {"sub/relative.cfg", "../beside.cfg", "beside.cfg"},   // relative to the link's directory
        {"chain.cfg", "dangling.cfg", "new-target.cfg"},       // a link to a link
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Link);
        // The first case leaves new-target.cfg behind, and the third needs it missing again. Where
        // there is nothing to remove, this does no harm.
        std::filesystem::remove(Case.Written);
        ASSERT_EQ(symlink(Case.Names, Case.Link), 0);
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Case.Link);
        ASSERT_EQ(WriteCfgFile(), 1);
        EXPECT_TRUE(std::filesystem::is_symlink(Case.Link));
        EXPECT_EQ(ReadText(Case.Written), TyrvaneDefaults);
    }
    EXPECT_TRUE(RecordedBoxes.empty());

    // Links that only lead to each other are reported, and stay links.
    ASSERT_EQ(symlink("loop-b.cfg", "loop-a.cfg"), 0);
    ASSERT_EQ(symlink("loop-a.cfg", "loop-b.cfg"), 0);
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "loop-a.cfg");
    // Following these links never reaches a file, so the writer has to give up with ELOOP instead
    // of going round for ever or replacing one of them.
    EXPECT_EQ(WriteCfgFile(), 0);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, Because("Unable to write file 'loop-a.cfg'", ELOOP));
    EXPECT_TRUE(std::filesystem::is_symlink("loop-a.cfg"));
    EXPECT_TRUE(std::filesystem::is_symlink("loop-b.cfg"));
}

// Every fsync of this process passes through here; while RecordSyncs is set
// the path of what was synced is noted.
std::atomic<bool> RecordSyncs{false};
// Guards Synced, since fsync can be called from any thread.
std::mutex SyncedLock;
// Paths in the order of the calls. A test clears it before it sets RecordSyncs.
std::vector<std::string> Synced;

}  // namespace

// A definition in the program takes the place of the C library's fsync for calls linked against
// it. It needs C linkage and must stand outside the unnamed namespace, which would make it local
// to this source.
extern "C" int fsync(int Fd) {
    if (RecordSyncs) {
        char Path[PATH_MAX];
        const std::string Proc = "/proc/self/fd/" + std::to_string(Fd);
        // The link in /proc gives the path the descriptor has at this moment, so a temporary file
        // is noted under its name from before the rename. readlink adds no terminator, hence the
        // length passed on below; a failure is noted as an empty path.
        const ssize_t Length = readlink(Proc.c_str(), Path, sizeof Path - 1);
        std::lock_guard<std::mutex> Guard(SyncedLock);
        Synced.emplace_back(Path, Length > 0 ? static_cast<std::size_t>(Length) : 0);
    }
    // Goes straight to the kernel, because a call to fsync here would call this function again.
    // The result and errno reach the caller as usual.
    return static_cast<int>(syscall(SYS_fsync, Fd));
}

namespace {

TEST_F(CfgFileTest, TheFileAndThenItsDirectoryReachTheDisk) {
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    ASSERT_EQ(symlink("elsewhere/real.cfg", "link.cfg"), 0);
    // The paths from /proc have their links resolved, so the directory must be in that form as
    // well to compare equal.
    const std::string Here = std::filesystem::canonical(".").string();
    for (const char* Name : {"tyrvane.cfg", "link.cfg"}) {
        SCOPED_TRACE(Name);
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Name);
        Synced.clear();
        RecordSyncs = true;
        const int Written = WriteCfgFile();
        // Switched off before the assertion, which may leave the test early.
        RecordSyncs = false;
        ASSERT_EQ(Written, 1);
        // The temporary file first, then the directory the rename changed.
        const std::string Where = std::string(Name) == "link.cfg" ? Here + "/elsewhere" : Here;
        ASSERT_EQ(Synced.size(), 2u);
        // rfind from position 0 tests for a prefix. For link.cfg the temporary file must lie in
        // elsewhere, beside the real target and not beside the link: a rename works only within
        // one file system, and the directory it changes is the one to sync.
        EXPECT_EQ(Synced[0].rfind(Where + "/", 0), 0u) << Synced[0];
        EXPECT_NE(Synced[0].find(".tmp"), std::string::npos) << Synced[0];
        EXPECT_EQ(Synced[1], Where);
    }
}

// Starting the game writes both files back; when a file holds those bytes
// already, it is left as it is: no write, no wait for the disk, and nothing
// to fail in a directory the game may not write. A change is written.
TEST_F(CfgFileTest, AFileThatHoldsWhatWouldBeWrittenIsLeftAsItIs) {
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "same.cfg");
    ASSERT_EQ(WriteCfgFile(), 1);
    // The inode number tells the two outcomes apart: a file left alone keeps it, while a
    // replacement was created beside the old file and so has another.
    struct stat Before {};
    ASSERT_EQ(stat("same.cfg", &Before), 0);
    const std::string Stale = "same.cfg." + std::to_string(AnEndedProcess()) + "-0.tmp";
    WriteText(Stale, "half a scenario");
    // No file can now be created or removed here, so the save can succeed only by not writing.
    // Root is not held back by these bits; for root the empty Synced and the kept inode carry the
    // test.
    ASSERT_EQ(chmod(".", 0555), 0);
    Synced.clear();
    RecordSyncs = true;
    const int Unchanged = WriteCfgFile();
    RecordSyncs = false;
    ASSERT_EQ(chmod(".", 0755), 0);
    EXPECT_EQ(Unchanged, 1);
    EXPECT_TRUE(RecordedBoxes.empty());
    EXPECT_TRUE(Synced.empty()) << Synced.size() << " syncs";
    struct stat After {};
    ASSERT_EQ(stat("same.cfg", &After), 0);
    EXPECT_EQ(After.st_ino, Before.st_ino) << "the file was replaced";
    // The contents are still the same, but the directory can be changed again. A save that skips
    // the writing must nevertheless clear away stale temporary files.
    ASSERT_EQ(WriteCfgFile(), 1);
    EXPECT_FALSE(std::filesystem::exists(Stale)) << "the stale temporary file stayed";

    // 36000 + 1 is written as 36001, so the bytes differ and the full path runs: one sync for the
    // file, one for its directory, and a new inode.
    GravityPPSS += 1.0f;
    Synced.clear();
    RecordSyncs = true;
    EXPECT_EQ(WriteCfgFile(), 1);
    RecordSyncs = false;
    EXPECT_EQ(Synced.size(), 2u);
    ASSERT_EQ(stat("same.cfg", &After), 0);
    EXPECT_NE(After.st_ino, Before.st_ino);
    EXPECT_NE(ReadText("same.cfg").find("gravity=36001\n"), std::string::npos);
}

// A line the warning names shows what it holds, even when that is no text:
// zero bytes, control characters, another encoding.
TEST_F(CfgFileTest, AnUnreadableLineIsShownEscaped) {
    const std::string Nuls(CFG_FILE_NAME_SIZE + 100, '\0');
    // The literal is split after \x1b because a hex escape takes in every hex digit that follows,
    // and the e's of "eed" are hex digits.
    WriteText("Mine.cfg", Nuls + "\n" + "sp\x1b" + "eed=caf\xc3\xa9\\\n");
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "Mine.cfg");
    // Lines that cannot be used do not make the read fail; they are remembered for the warning.
    ASSERT_EQ(ReadCfgFile(), 1);
    WarnOfUnreadCfgLines();
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    std::string Shown;
    // The limit of 80 characters applies to the escaped form: 40 zero bytes at two characters each
    // fill it, and "..." marks the rest. Other unprintable bytes appear as \x and two digits, and
    // a backslash is doubled, so the two cannot be confused.
    for (int I = 0; I < 40; ++I) Shown += "\\0";
    EXPECT_EQ(RecordedBoxes[0].Text, "File 'Mine.cfg' has lines that could not be read; a save leaves them out:\n"
                                     "line 1: " + Shown + "...\n"
                                     "line 2: sp\\x1beed=caf\\xc3\\xa9\\\\");
}

// At start-up the scenario is read and written back in the canonical form.
// What the reader could not use must not vanish in that rewrite.
TEST_F(CfgFileTest, TheStartUpRewriteKeepsAFileWithUnreadableLinesBesideIt) {
    WriteText(IniFileName, "configuration file=Mine.cfg\n");
    const std::string Edited =
        "gravity=lots\n"
        "speed=2\n"
        "enable asteroids=yes\n"
        "\n"
        "# more asteroids\n"
        "shield size = 30\n"
        "reload time=0.5s\n" +
        std::string(CFG_FILE_NAME_SIZE + 100, 'x') + "\n"
        "key code fire=72\n"
        "shell life=5\r\n";
    WriteText("Mine.cfg", Edited);
    Initialize();
    EXPECT_EQ(ReadText("Mine.cfg.bak"), Edited) << "the old file is kept whole";
    std::string Canonical = TyrvaneDefaults;
    // The counts 8, 16 and 13 are the lengths of the lines replaced, line ends included. Only
    // these three values could be read; the rest stay at their defaults.
    Canonical.replace(Canonical.find("speed=1\n"), 8, "speed=2\n");
    Canonical.replace(Canonical.find("reload time=0.3\n"), 16, "reload time=0.5\n");
    Canonical.replace(Canonical.find("shell life=4\n"), 13, "shell life=5\n");
    EXPECT_EQ(ReadText("Mine.cfg"), Canonical) << "what could be read is written back";
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Title, "Warning");
    EXPECT_EQ(RecordedBoxes[0].Text,
              "File 'Mine.cfg' has lines that could not be read; the old file is kept as 'Mine.cfg.bak':\n"
              "line 1: gravity=lots\n"
              "line 3: enable asteroids=yes\n"
              "line 5: # more asteroids\n"
              "line 6: shield size = 30\n"
              "line 7: reload time=0.5s\n"
              "line 8: " + std::string(80, 'x') + "...\n"
              "line 9: key code fire=72");

    // A file that reads whole is rewritten without a copy.
    RecordedBoxes.clear();
    // Removed so that finding no copy after the next start means none was made.
    std::filesystem::remove("Mine.cfg.bak");
    Initialize();
    EXPECT_EQ(ReadText("Mine.cfg"), Canonical);
    EXPECT_FALSE(std::filesystem::exists("Mine.cfg.bak"));
    EXPECT_TRUE(RecordedBoxes.empty());

    // One that cannot be read at all is left alone.
    std::filesystem::remove("Mine.cfg");
    ASSERT_EQ(mkdir("Mine.cfg", 0755), 0);
    Initialize();
    // A start must not go on to write after a failed read, or it would put default values in place
    // of something it never saw.
    EXPECT_TRUE(std::filesystem::is_directory("Mine.cfg"));
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, Because("Unable to read file 'Mine.cfg'", EISDIR));
    // (and the lock file of the game that runs here)
    EXPECT_EQ(DirectoryNames(), (std::set<std::string>{"Mine.cfg", "tyrvane.ini", "tyrvane.lock"}));
}

TEST_F(CfgFileTest, AFirstStartIsSilentAndCreatesBothFiles) {
    Initialize();
    // ReadCfgFile reports a missing file with a box, so a first start has to handle that case
    // before it gets there or no player would start without an error.
    EXPECT_TRUE(RecordedBoxes.empty());
    EXPECT_EQ(ReadText("tyrvane.cfg"), TyrvaneDefaults);
    EXPECT_EQ(ReadText(IniFileName), "configuration file=tyrvane.cfg\nenable log file=0\nmaximize=0\n");
}

TEST_F(CfgFileTest, AnyPathFitsTheFileName) {
    std::string Deep = Directory;
    // Grows the path by 29 characters a round, one level at a time since create_directory makes
    // only the last one. Each single name stays short; it is the whole path that passes 300.
    while (Deep.size() < 300) {
        Deep += "/a-rather-long-directory-name";
        ASSERT_TRUE(std::filesystem::create_directory(Deep));
    }
    const std::string Name = Deep + "/scenario.cfg";
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Name.c_str());
    ASSERT_EQ(WriteCfgFile(), 1);
    EXPECT_EQ(ReadText(Name), TyrvaneDefaults);
    EXPECT_EQ(ReadCfgFile(), 1);
}

TEST_F(CfgFileTest, GetCfgFileNameTakesTheDialogsAnswer) {
    const std::string Here = std::filesystem::canonical(Directory).string();
    std::filesystem::create_directory("linked");
    std::filesystem::create_directory_symlink(Here, "linked/here");
    // A null Stored means the answer itself is expected when Chosen is 1, and the old name when it
    // is 0. A name of CFG_FILE_NAME_SIZE characters is refused because the terminator would no
    // longer fit.
    struct Case {
        std::string Answer;   // "" cancels
        const char* Stored;   // CfgFileName afterwards
        int Chosen;
    };
    const Case Cases[] = {
        {"", "tyrvane.cfg", 0},
        {"/home/someone/games/rocks.cfg", "/home/someone/games/rocks.cfg", 1},
        {Here + "/rocks.cfg", "rocks.cfg", 1},                 // inside: relative
        {Here + "/sub/../sub/x.cfg", "sub/x.cfg", 1},
        {Here + "/linked/here/a.cfg", "a.cfg", 1},             // through a link to here
        {Here + "/../elsewhere.cfg", nullptr, 1},              // outside: as chosen
        {std::string(CFG_FILE_NAME_SIZE, 'a'), nullptr, 0},   // too long: refused
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Answer.substr(0, 80));
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "tyrvane.cfg");
        RecordedBoxes.clear();
        FileDialogAnswers Dialog({C.Answer});
        int Chosen = -1;
        // Returns 1 for a cancelled or refused name too; only Chosen tells whether CfgFileName was
        // taken from the dialog.
        EXPECT_EQ(GetCfgFileName(1, &Chosen), 1);
        EXPECT_EQ(Chosen, C.Chosen);
        ASSERT_EQ(Dialog.Questions.size(), 1u);
        EXPECT_EQ(Dialog.Questions[0].InitialName, "tyrvane.cfg");
        EXPECT_EQ(Dialog.Questions[0].Open, 1);
        const std::string Expected = C.Stored != nullptr ? C.Stored : C.Chosen != 0 ? C.Answer : "tyrvane.cfg";
        EXPECT_EQ(CfgFileName, Expected);
        // A cancel is silent, while a name that is too long is reported.
        EXPECT_EQ(RecordedBoxes.size(), C.Answer.size() >= CFG_FILE_NAME_SIZE ? 1u : 0u);
    }
    FileDialogAnswers SaveAs;
    GetCfgFileName(0);
    ASSERT_EQ(SaveAs.Questions.size(), 1u);
    EXPECT_EQ(SaveAs.Questions[0].Open, 0);
}

int RunScenarioTool() {
    const int Status = std::system(TYRVANE_BIN_DIR "/tyrvane-scenarios");
    // A tool that did not end normally gives -1, so it can never pass for a success with status 0.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

TEST_F(CfgFileTest, ScenarioToolAddsOnlyMissingFiles) {
    WriteText("rocks.cfg", "speed=3\n");
    ASSERT_EQ(RunScenarioTool(), 0);
    EXPECT_EQ(ReadText("rocks.cfg"), "speed=3\n") << "an edited scenario survives";
    EXPECT_EQ(ReadText("tyrvane.cfg"), TyrvaneDefaults);
    EXPECT_EQ(DirectoryNames(), (std::set<std::string>{"defender.cfg", "demo.cfg", "jockey.cfg",
                                                       "rocks.cfg", "sitduck.cfg", "tyrvane.cfg"}));
    // A second run changes nothing.
    WriteText("tyrvane.cfg", "edited\n");
    // Both files now hold text the tool would not write, so this shows it goes by whether a file
    // exists and not by its contents.
    ASSERT_EQ(RunScenarioTool(), 0);
    EXPECT_EQ(ReadText("tyrvane.cfg"), "edited\n");
    EXPECT_EQ(DirectoryNames().size(), 6u);
}

TEST_F(CfgFileTest, ScenarioToolFailsVisibly) {
    // The tool writes its files beside the targets; a directory that cannot
    // take them must give a failing status, even for root.
    ASSERT_EQ(mkdir("full", 0755), 0);
    ASSERT_EQ(chdir("full"), 0);
    int Status = 0;
    {
        // The child inherits the limit and also the ignored SIGXFSZ, so its writes fail with EFBIG
        // and it can report that, instead of being killed by the signal.
        FileSizeLimit Limit(64);
        Status = RunScenarioTool();
    }
    EXPECT_NE(Status, 0);
    // Neither a cut-off scenario nor a temporary file may remain: a later run adds only what is
    // missing and would take a partial file for a finished one.
    EXPECT_TRUE(DirectoryNames().empty());
    ASSERT_EQ(chdir(".."), 0);
}

}  // namespace

// The memory reader is the file reader on the same bytes: the same
// parameters, the same lines it could not use (counted by ReadCfgText and
// listed in the warning), and ScenarioText is what WriteCfgFile writes.
TEST_F(CfgFileTest, TheMemoryReaderReadsWhatTheFileReaderReads) {
    // The texts with a zero byte give their length, 23 and 27, because a string made from a plain
    // literal would end at that byte. In the case with three unread lines, GRAVITY=5 is the one
    // that is read, as keys match in either case.
    const struct {
        std::string Text;
        std::size_t Unread;
    } Cases[] = {
        {"", 0},
        {"speed=2\r\nshield size=25\r\n", 0},
        {"speed=2\r\r\nshield size=25", 0},                  // two conversions; no last line end
        {std::string("speed=2\n\0\nshell life=7\n", 23), 0},   // a line of a zero byte is blank
        {std::string("speed=3\0junk\nreload time=1\n", 27), 0},   // a zero byte ends the value
        {"\n\n   \nspeed=4\n\n", 0},                           // blank lines
        {"unknown=1\nspeed=x\nspeed\nGRAVITY=5\n", 3},
        {std::string(CFG_FILE_NAME_SIZE + 63, 'x') + "speed=2\nshield size=25\n", 1},
        {std::string(CFG_FILE_NAME_SIZE + 62, 'x') + "\nspeed=2\n", 1},   // just fits, and is unknown
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text.substr(0, 60));
        SetDefaultOptions();
        RecordedBoxes.clear();
        ASSERT_EQ(ReadFrom(Case.Text), 1);
        const std::string FromFile = Snapshot();
        WarnOfUnreadCfgLines();
        // A copy, since the list is cleared before the second reader runs.
        const auto FileWarnings = RecordedBoxes;
        SetDefaultOptions();
        // The warning names CfgFileName even for text from memory, so both runs need the same name
        // for their boxes to match.
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "in.cfg");
        RecordedBoxes.clear();
        EXPECT_EQ(ReadCfgText(Case.Text), Case.Unread);
        EXPECT_EQ(Snapshot(), FromFile);
        EXPECT_EQ(ScenarioText(), FromFile);
        WarnOfUnreadCfgLines();
        ASSERT_EQ(RecordedBoxes.size(), FileWarnings.size());
        if (!FileWarnings.empty()) {
            EXPECT_EQ(RecordedBoxes[0].Text, FileWarnings[0].Text);
        }
        // However many lines are unread, they share one box; with none there is no box.
        EXPECT_EQ(FileWarnings.size(), Case.Unread > 0 ? 1u : 0u);
    }
}
