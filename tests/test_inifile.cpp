// The settings file: which scenario is current, the log switch and the
// maximised window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "globals.h"
#include "options.h"
#include "test_cfg_support.h"
#include "test_support.h"

namespace {

class IniFileTest : public GameTest {
protected:
    void TearDown() override {
        Maximize = 0;
        EnableLogFile = 0;
        GameTest::TearDown();
    }
};

TEST_F(IniFileTest, ReadsTheThreeSettings) {
    const struct {
        std::string Text;
        std::string CfgFile;
        int LogFile;
        int Maximized;
    } Cases[] = {
        {"configuration file=rocks.cfg\nenable log file=1\nmaximize=1\n", "rocks.cfg", 1, 1},
        // The key is folded, the name is taken as written.
        {"configuration file=C:\\GAMES\\ROCKS.CFG\n", "C:\\GAMES\\ROCKS.CFG", 0, 0},
        {"Configuration File=MyGame.cfg\n", "MyGame.cfg", 0, 0},
        {"configuration file=demo.cfg\r\nmaximize=1\r\n", "demo.cfg", 0, 1},   // Windows line ends
        {"configuration file=my scenario.cfg \n", "my scenario.cfg ", 0, 0},   // blanks kept
        {"enable log file=1\n", "tyrvane.cfg", 1, 0},                         // defaults for the rest
        {"maximize = 1\nmaximize=\nenable log file=on\n", "tyrvane.cfg", 0, 0},
        // Any name CfgFileName holds, a path chosen in the file dialog too.
        {"configuration file=" + std::string(99, 'a') + "\n", std::string(99, 'a'), 0, 0},
        {"configuration file=" + std::string(100, 'a') + "\n", std::string(100, 'a'), 0, 0},
        {"configuration file=/" + std::string(CFG_FILE_NAME_SIZE - 2, 'a') + "\n",
         "/" + std::string(CFG_FILE_NAME_SIZE - 2, 'a'), 0, 0},
        {"configuration file=jockey.cfg\nconfiguration file=" + std::string(CFG_FILE_NAME_SIZE, 'b') + "\n",
         "jockey.cfg", 0, 0},
        // Neither the part of a long line that would fit the old buffer of 254
        // characters nor the part beyond a full buffer is a line of its own.
        {std::string(254, 'x') + "configuration file=evil.cfg\n", "tyrvane.cfg", 0, 0},
        {std::string(CFG_FILE_NAME_SIZE + 63, 'x') + "configuration file=evil.cfg\nmaximize=1\n",
         "tyrvane.cfg", 0, 1},
        {"\nunknown=1\nMAXIMIZE=1", "tyrvane.cfg", 0, 1},   // last line without a line end
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "demo.cfg");
        Maximize = 1;
        EnableLogFile = 0;
        WriteText(IniFileName, Case.Text);
        ASSERT_EQ(ReadIniFile(), 1);
        EXPECT_EQ(CfgFileName, Case.CfgFile);
        EXPECT_EQ(EnableLogFile, Case.LogFile);
        EXPECT_EQ(Maximize, Case.Maximized);
    }
    EXPECT_TRUE(RecordedBoxes.empty());
}

TEST_F(IniFileTest, AMissingFileChangesNothing) {
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "demo.cfg");
    Maximize = 1;
    EXPECT_EQ(ReadIniFile(), 0);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Title, "Error");
    EXPECT_EQ(RecordedBoxes[0].Text, Because("Unable to open file 'tyrvane.ini'", ENOENT));
    EXPECT_STREQ(CfgFileName, "demo.cfg");
    EXPECT_EQ(Maximize, 1);
}

TEST_F(IniFileTest, ADirectoryIsNotASettingsFile) {
    ASSERT_EQ(mkdir(IniFileName, 0755), 0);
    EXPECT_EQ(ReadIniFile(), 0);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, Because("Unable to read file 'tyrvane.ini'", EISDIR));
}

TEST_F(IniFileTest, WithoutAWindowWritesMaximizeAsRead) {
    ASSERT_EQ(MainFrameWindow, 0u);
    const struct {
        int Maximized;
        const char* Line;
    } Cases[] = {{0, "maximize=0\n"}, {1, "maximize=1\n"}, {7, "maximize=1\n"}};
    for (const auto& Case : Cases) {
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "sitduck.cfg");
        EnableLogFile = 1;
        Maximize = Case.Maximized;
        ASSERT_EQ(WriteIniFile(), 1);
        EXPECT_EQ(ReadText(IniFileName),
                  std::string("configuration file=sitduck.cfg\nenable log file=1\n") + Case.Line);
    }
    // And the next start reads back what was written.
    Maximize = 0;
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "x");
    ASSERT_EQ(ReadIniFile(), 1);
    EXPECT_EQ(Maximize, 1);
    EXPECT_STREQ(CfgFileName, "sitduck.cfg");
    EXPECT_EQ(DirectoryNames(), std::set<std::string>{"tyrvane.ini"});
}

TEST_F(IniFileTest, FailedWritesKeepTheOldFile) {
    WriteText(IniFileName, "configuration file=rocks.cfg\n");
    {
        FileSizeLimit Limit(16);
        EXPECT_EQ(WriteIniFile(), 0);
    }
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, Because("Unable to write file 'tyrvane.ini'", EFBIG));
    EXPECT_EQ(ReadText(IniFileName), "configuration file=rocks.cfg\n");
    EXPECT_EQ(DirectoryNames(), std::set<std::string>{"tyrvane.ini"});

    // A directory in the file's place cannot be replaced.
    std::filesystem::remove(IniFileName);
    ASSERT_EQ(mkdir(IniFileName, 0755), 0);
    WriteText(std::string(IniFileName) + "/inside", "x");
    RecordedBoxes.clear();
    EXPECT_EQ(WriteIniFile(), 0);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, Because("Unable to write file 'tyrvane.ini'", EISDIR));
    EXPECT_EQ(DirectoryNames(), std::set<std::string>{"tyrvane.ini"});
}

}  // namespace

// The settings file is never taken as the scenario, by any name that leads
// to it or to where it would be; other names are taken as they are, long
// ones too, whether the settings file exists or not, is a link or a link to
// nothing.
TEST_F(IniFileTest, ANameOfTheSettingsFileIsRefusedWhereverItLeads) {
    namespace fs = std::filesystem;
    fs::create_directory("sub");
    fs::create_directory_symlink("sub", "dirlink");
    const std::string Long = "./" + [] {
        std::string Parts;
        while (Parts.size() < CFG_FILE_NAME_SIZE / 2) Parts += "sub/../";   // within PATH_MAX when absolute
        return Parts;
    }();
    enum Settings { REGULAR, MISSING, LINK, DANGLING_LINK };
    const struct {
        Settings Kind;
        std::string Name;
        bool Refused;
    } Cases[] = {
        {REGULAR, "tyrvane.ini", true},
        {REGULAR, "./tyrvane.ini", true},
        {REGULAR, "sub/../tyrvane.ini", true},
        {REGULAR, "missing/../tyrvane.ini", true},
        {REGULAR, Directory + "/tyrvane.ini", true},
        {REGULAR, "link.cfg", true},   // a link to it
        {REGULAR, Long + "tyrvane.ini", true},
        {REGULAR, Long + "other.cfg", false},
        {REGULAR, "tyrvane.ini/", false},
        {REGULAR, "sub", false},
        {REGULAR, "sub/tyrvane.ini", false},
        {MISSING, "tyrvane.ini", true},
        {MISSING, "missing/../tyrvane.ini", true},
        {MISSING, Long + "tyrvane.ini", true},
        {MISSING, "other.cfg", false},
        {MISSING, "sub", false},
        {MISSING, "sub/..", false},
        {MISSING, "dirlink/../tyrvane.ini", true},   // the link's "..", not the name's
        {MISSING, "dirlink/missing/../../tyrvane.ini", true},
        {MISSING, "dirlink/tyrvane.ini", false},
        {MISSING, Long + "dirlink/../tyrvane.ini", true},
        {LINK, "real.ini", true},
        {LINK, "./sub/../real.ini", true},
        {LINK, "tyrvane.ini", true},
        {LINK, "other.cfg", false},
        {DANGLING_LINK, "tyrvane.ini", true},
        {DANGLING_LINK, "real.ini", false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Kind) + " " + Case.Name.substr(0, 60));
        fs::remove("tyrvane.ini");
        fs::remove("real.ini");
        fs::remove("link.cfg");
        fs::create_symlink("tyrvane.ini", "link.cfg");
        if (Case.Kind == REGULAR) WriteText("tyrvane.ini", "maximize=0\n");
        if (Case.Kind == LINK || Case.Kind == DANGLING_LINK) fs::create_symlink("real.ini", "tyrvane.ini");
        if (Case.Kind == LINK) WriteText("real.ini", "maximize=0\n");
        RecordedBoxes.clear();
        ReadIniText("configuration file=" + Case.Name + "\n");
        EXPECT_EQ(RecordedBoxes.size(), Case.Refused ? 1u : 0u);
        EXPECT_EQ(CfgFileName, Case.Refused ? std::string("tyrvane.cfg") : Case.Name);
    }
}

// The memory reader and writer are the file's: the same text gives the same
// settings, and what WriteIniFile writes is IniText.
TEST_F(IniFileTest, TheTextInMemoryIsTheFile) {
    const std::string Text = "configuration file=rocks.cfg\r\nenable log file=1\nmaximize=1";
    WriteText(IniFileName, Text);
    ASSERT_EQ(ReadIniFile(), 1);
    const std::string FromFile = IniText();
    Maximize = 0;
    EnableLogFile = 0;
    ReadIniText(Text);
    EXPECT_EQ(IniText(), FromFile);
    EXPECT_EQ(FromFile, "configuration file=rocks.cfg\nenable log file=1\nmaximize=1\n");
    ASSERT_EQ(WriteIniFile(), 1);
    EXPECT_EQ(ReadText(IniFileName), FromFile);
}
