// The menu commands of the main window: what each does with the scenario
// file, the settings file and the running game.
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "commands.h"
#include "gamethread.h"
#include "messages.h"
#include "objects.h"
#include "options.h"
#include "platform/dialogs.h"
#include "platform/filedialog.h"
#include "platform/kernel.h"
#include "platform/messagebox.h"
#include "platform/window.h"
#include "platform/window_common.h"
#include "resources/resource_ids.h"
#include "suspension.h"
#include "test_cfg_support.h"
#include "test_file_dialog_answers.h"
#include "test_support.h"
#include "windowproc.h"

namespace {



class CommandTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "defender.cfg");
    }
    void Command(int Id) { MainWindowFunction(2, WM_COMMAND, static_cast<std::uint32_t>(Id), 0); }
};

TEST_F(CommandTest, WantToChangeAsksWithTheFileNameAndItsThreeAnswers) {
    const struct {
        int Button;
        SaveQuestionAnswer Answer;
    } Cases[] = {
        {MBID_SAVE, ANSWER_SAVE},
        {MBID_DISCARD, ANSWER_DISCARD},
        {MBID_CANCEL, ANSWER_CANCEL},
        {MBID_ERROR, ANSWER_DISCARD},   // nobody can answer: go on without writing
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Button);
        RecordedBoxes.clear();
        BoxAnswer = Case.Button;
        EXPECT_EQ(WantToChange(), Case.Answer);
        ASSERT_EQ(RecordedBoxes.size(), 1u);
        EXPECT_EQ(RecordedBoxes[0].Title, "Note");
        EXPECT_EQ(RecordedBoxes[0].Text, "File 'defender.cfg' was modified, do you want to save it?");
        EXPECT_EQ(RecordedBoxes[0].Buttons, MB_BUTTONS_SAVE_DISCARD_CANCEL);
    }
}

// A main window whose queue the test reads, to see whether the program was
// told to end.
class ExitTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        CreateMainWindow(MainTitle, [](WindowId, std::uint32_t, MessageParam, MessageParam) -> MessageResult { return 0; },
                         &Frame, &Client);
    }
    void TearDown() override {
        DestroyMainWindow();
        CommandTest::TearDown();
    }
    bool QuitPosted() {
        bool Quit = false;
        for (PostedMessage M; TakePostedMessage(&M);) Quit = Quit || M.Mess == WM_QUIT;
        return Quit;
    }
    WindowId Frame = 0, Client = 0;
};

// Save writes and ends, Discard ends without writing the scenario, Cancel
// goes back to the game with nothing written or ended; Exit and closing the
// window alike.
TEST_F(ExitTest, TheSaveQuestionSavesDiscardsOrCancels) {
    const struct {
        int Button;
        bool Saved;
        bool Ends;
    } Answers[] = {
        {MBID_SAVE, true, true},
        {MBID_DISCARD, false, true},
        {MBID_CANCEL, false, false},
    };
    const struct {
        const char* Way;
        std::function<void()> Leave;
    } Ways[] = {
        {"Exit", [this] { Command(IDM_EXIT); }},
        {"closing the window", [this] { MainWindowFunction(Client, WM_CLOSE, 0, 0); }},
    };
    for (const auto& Way : Ways) {
        for (const auto& Answer : Answers) {
            SCOPED_TRACE(std::string(Way.Way) + " answered " + std::to_string(Answer.Button));
            std::filesystem::remove("defender.cfg");
            std::filesystem::remove("tyrvane.ini");
            QuitPosted();
            RecordedBoxes.clear();
            BoxAnswer = Answer.Button;
            CfgChanged = 1;
            Way.Leave();
            ASSERT_EQ(RecordedBoxes.size(), 1u);
            EXPECT_EQ(std::filesystem::exists("defender.cfg"), Answer.Saved);
            EXPECT_EQ(CfgChanged, Answer.Saved ? 0 : 1);
            EXPECT_EQ(std::filesystem::exists("tyrvane.ini"), Answer.Ends);
            if (Answer.Ends) {
                EXPECT_NE(ReadText("tyrvane.ini").find("configuration file=defender.cfg\n"), std::string::npos);
            }
            EXPECT_EQ(QuitPosted(), Answer.Ends);
        }
    }
}

// A save that fails keeps the changes: the program does not end.
TEST_F(ExitTest, AFailedSaveKeepsTheProgram) {
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "no-such-directory/defender.cfg");
    CfgChanged = 1;
    BoxAnswer = MBID_SAVE;
    Command(IDM_EXIT);
    ASSERT_EQ(RecordedBoxes.size(), 2u);
    EXPECT_EQ(RecordedBoxes[1].Title, "Error");
    EXPECT_EQ(CfgChanged, 1);
    EXPECT_FALSE(std::filesystem::exists("tyrvane.ini"));
    EXPECT_FALSE(QuitPosted());
}

TEST_F(ExitTest, ExitWithoutChangesAsksNothing) {
    CfgChanged = 0;
    Command(IDM_EXIT);
    EXPECT_TRUE(RecordedBoxes.empty());
    EXPECT_TRUE(std::filesystem::exists("tyrvane.ini"));
    EXPECT_FALSE(std::filesystem::exists("defender.cfg"));
    EXPECT_TRUE(QuitPosted());
}

// Every command that leaves a changed scenario asks first: Save writes it and
// the command goes on, Discard goes on without writing, Cancel abandons the
// command (no file dialog, no values or name changed, no new game).
TEST_F(CommandTest, CommandsThatLeaveAChangedScenarioAskFirst) {
    const struct {
        int Id;
        bool AsksForAFile;
    } Commands[] = {
        {IDM_OPEN, true},
        {IDM_NEW, true},
        {IDM_DEFAULTS, false},
        {IDM_REVERT, false},
    };
    for (const auto& C : Commands) {
        for (int Button : {MBID_SAVE, MBID_DISCARD, MBID_CANCEL}) {
            SCOPED_TRACE("command " + std::to_string(C.Id) + " answered " + std::to_string(Button));
            std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "defender.cfg");
            std::ofstream("defender.cfg") << "speed=2\n";
            std::ofstream("rocks.cfg") << "speed=3\n";
            Speed = 1.5f;
            CfgChanged = 1;
            ForceNewGame = 0;
            RecordedBoxes.clear();
            BoxAnswer = Button;
            FileDialogAnswers Dialog({Directory + "/rocks.cfg"});
            Command(C.Id);
            ASSERT_GE(RecordedBoxes.size(), 1u);
            EXPECT_EQ(RecordedBoxes[0].Text, "File 'defender.cfg' was modified, do you want to save it?");
            const bool Saved = ReadText("defender.cfg") != "speed=2\n";
            EXPECT_EQ(Saved, Button == MBID_SAVE);
            if (Button == MBID_CANCEL) {
                EXPECT_TRUE(Dialog.Questions.empty());
                EXPECT_STREQ(CfgFileName, "defender.cfg");
                EXPECT_EQ(Speed, 1.5f);
                EXPECT_EQ(CfgChanged, 1);
                EXPECT_EQ(ForceNewGame, 0);
            } else {
                EXPECT_EQ(Dialog.Questions.size(), C.AsksForAFile ? 1u : 0u);
                EXPECT_FALSE(Speed == 1.5f && CfgChanged == 1 && std::strcmp(CfgFileName, "defender.cfg") == 0)
                    << "the command did nothing";
            }
        }
    }
}

TEST_F(CommandTest, TerminationWritesTheSettingsWithoutAsking) {
    CfgChanged = 1;
    MainWindowFunction(2, WM_TERMINATE, 0, 0);
    EXPECT_TRUE(RecordedBoxes.empty());
    EXPECT_TRUE(std::filesystem::exists("tyrvane.ini"));
    EXPECT_FALSE(std::filesystem::exists("defender.cfg"));
}

TEST_F(CommandTest, AfterTerminationNoBoxIsShownAndFailuresGoToStandardError) {
    // The settings cannot replace a directory of their name.
    std::filesystem::create_directory("tyrvane.ini");
    ::testing::internal::CaptureStderr();
    MainWindowFunction(2, WM_TERMINATE, 0, 0);
    MessageDisplayRoutine(SEV_NOTE, "a later report");
    const std::string Errors = ::testing::internal::GetCapturedStderr();
    SetMessageBoxesShown(1);
    EXPECT_TRUE(RecordedBoxes.empty()) << "a box was asked for, even of the test's hook";
    EXPECT_NE(Errors.find("Error: Unable to write file 'tyrvane.ini'"), std::string::npos) << Errors;
    EXPECT_NE(Errors.find("Note: a later report"), std::string::npos) << Errors;
    EXPECT_TRUE(std::filesystem::is_directory("tyrvane.ini"));
}

TEST_F(CommandTest, NewGameForcesANewGameAndSaveWritesTheScenario) {
    ForceNewGame = 0;
    Command(IDM_NEW_GAME);
    EXPECT_EQ(ForceNewGame, 1);
    CfgChanged = 1;
    Command(IDM_SAVE);
    EXPECT_TRUE(std::filesystem::exists("defender.cfg"));
    EXPECT_EQ(CfgChanged, 0);
}

TEST_F(CommandTest, DefaultsAndRevert) {
    std::ofstream("defender.cfg") << "speed=2\n";
    Command(IDM_REVERT);   // Revert reads the current file over the current values
    EXPECT_EQ(Speed, 2.0f);
    EXPECT_EQ(CfgChanged, 0);
    ForceNewGame = 0;
    CfgChanged = 1;
    BoxAnswer = MBID_DISCARD;
    Command(IDM_DEFAULTS);   // Defaults: the Tyrvane values and name, no new game
    EXPECT_EQ(Speed, 1.0f);
    EXPECT_STREQ(CfgFileName, "tyrvane.cfg");
    EXPECT_EQ(ForceNewGame, 0);
    EXPECT_EQ(CfgChanged, 1);
}

TEST_F(CommandTest, OtherCommandsGoToTheDefaultProcedure) {
    EXPECT_EQ(MainWindowFunction(2, WM_COMMAND, 999, 0), 0u);
    EXPECT_EQ(MainWindowFunction(2, WM_MOUSEMOVE, 0, 0), 1u);
    EXPECT_EQ(MainWindowFunction(2, WM_ERASEBACKGROUND, 0, 0), 1u);
}


// The file commands, answered in the file dialog. Names inside the working
// directory come back from the dialog as full paths and are kept relative.
TEST_F(CommandTest, OpenAsksToSaveThenReadsTheChosenFile) {
    std::ofstream("defender.cfg") << "speed=2\n";
    std::ofstream("rocks.cfg") << "speed=3\n";
    CfgChanged = 1;
    BoxAnswer = MBID_DISCARD;   // do not save
    FileDialogAnswers Dialog({Directory + "/rocks.cfg"});
    Command(IDM_OPEN);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(ReadText("defender.cfg"), "speed=2\n");
    ASSERT_EQ(Dialog.Questions.size(), 1u);
    EXPECT_EQ(Dialog.Questions[0].InitialName, "defender.cfg");
    EXPECT_EQ(Dialog.Questions[0].Open, FILE_DIALOG_OPEN);
    EXPECT_STREQ(CfgFileName, "rocks.cfg");
    EXPECT_EQ(Speed, 3.0f);
    EXPECT_EQ(CfgChanged, 0);
    EXPECT_EQ(ForceNewGame, 1);
}

TEST_F(CommandTest, OpenThenCancelReadsTheCurrentFileAgain) {
    std::ofstream("defender.cfg") << "speed=2\n";
    Speed = 3.0f;
    FileDialogAnswers Dialog({""});
    Command(IDM_OPEN);
    EXPECT_STREQ(CfgFileName, "defender.cfg");
    EXPECT_EQ(Speed, 2.0f);
    EXPECT_EQ(ForceNewGame, 1);
}

// Lines the reader cannot use are named when the file is opened or read
// again, since a save would leave them out; the file itself is not touched.
TEST_F(CommandTest, OpenAndRevertNameTheLinesThatCouldNotBeRead) {
    const std::string Edited = "speed=2\ngravity=lots\nshell life=5\n\x01junk\n";
    std::ofstream("mine.cfg") << Edited;
    std::ofstream("rocks.cfg") << "speed=3\n";
    const std::string Warning =
        "File 'mine.cfg' has lines that could not be read; a save leaves them out:\n"
        "line 2: gravity=lots\n"
        "line 4: \\x01junk";
    FileDialogAnswers Dialog({Directory + "/mine.cfg", Directory + "/rocks.cfg"});
    Command(IDM_OPEN);
    EXPECT_STREQ(CfgFileName, "mine.cfg");
    EXPECT_EQ(Speed, 2.0f);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Title, "Warning");
    EXPECT_EQ(RecordedBoxes[0].Text, Warning);

    RecordedBoxes.clear();
    Command(IDM_REVERT);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, Warning);
    EXPECT_EQ(ReadText("mine.cfg"), Edited);

    // A file that reads whole says nothing.
    RecordedBoxes.clear();
    Command(IDM_OPEN);
    EXPECT_STREQ(CfgFileName, "rocks.cfg");
    EXPECT_TRUE(RecordedBoxes.empty());
}

TEST_F(CommandTest, OpeningAFileThatCannotBeReadKeepsTheCurrentName) {
    std::ofstream("defender.cfg") << "speed=2\n";
    Speed = 3.0f;
    CfgChanged = 0;
    FileDialogAnswers Dialog({Directory + "/typo.cfg"});
    Command(IDM_OPEN);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text.rfind("Unable to open file 'typo.cfg'", 0), 0u);
    EXPECT_STREQ(CfgFileName, "defender.cfg");
    EXPECT_EQ(Speed, 3.0f);
    Command(IDM_EXIT);   // so the settings go on naming the scenario that was read
    EXPECT_NE(ReadText("tyrvane.ini").find("configuration file=defender.cfg\n"), std::string::npos);
}

TEST_F(CommandTest, NewNamesAFileThatExitThenWrites) {
    Speed = 1.5f;
    CfgChanged = 0;
    FileDialogAnswers Dialog({Directory + "/fresh.cfg"});
    Command(IDM_NEW);
    ASSERT_EQ(Dialog.Questions.size(), 1u);
    EXPECT_EQ(Dialog.Questions[0].Open, FILE_DIALOG_NEW);   // asks before it takes a file that exists
    EXPECT_STREQ(CfgFileName, "fresh.cfg");
    EXPECT_FALSE(std::filesystem::exists("fresh.cfg"));   // no file is read or written yet
    EXPECT_EQ(Speed, 1.5f);
    EXPECT_EQ(CfgChanged, 1);   // ... so the parameters count as changed
    EXPECT_EQ(ForceNewGame, 1);
    BoxAnswer = MBID_SAVE;
    Command(IDM_EXIT);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "File 'fresh.cfg' was modified, do you want to save it?");
    EXPECT_NE(ReadText("fresh.cfg").find("speed=1.5\n"), std::string::npos);
    EXPECT_NE(ReadText("tyrvane.ini").find("configuration file=fresh.cfg\n"), std::string::npos);
}

TEST_F(CommandTest, NewCancelledChangesNothing) {
    CfgChanged = 0;
    FileDialogAnswers Dialog({""});
    Command(IDM_NEW);
    EXPECT_STREQ(CfgFileName, "defender.cfg");
    EXPECT_EQ(CfgChanged, 0);
}

TEST_F(CommandTest, SaveAsWritesUnderTheChosenNameAndCancelWritesNothing) {
    CfgChanged = 1;
    {
        FileDialogAnswers Dialog({""});
        Command(IDM_SAVE_AS);
        ASSERT_EQ(Dialog.Questions.size(), 1u);
        EXPECT_EQ(Dialog.Questions[0].Open, FILE_DIALOG_SAVE_AS);
    }
    EXPECT_FALSE(std::filesystem::exists("defender.cfg"));
    EXPECT_EQ(CfgChanged, 1);
    FileDialogAnswers Dialog({Directory + "/copy.cfg", Directory + "/copy.cfg"});
    Command(IDM_SAVE_AS);
    EXPECT_STREQ(CfgFileName, "copy.cfg");
    EXPECT_TRUE(std::filesystem::exists("copy.cfg"));
    EXPECT_FALSE(std::filesystem::exists("defender.cfg"));
    EXPECT_EQ(CfgChanged, 0);
    std::filesystem::remove("copy.cfg");
    Command(IDM_SAVE_AS);   // the same name again is a save all the same
    EXPECT_TRUE(std::filesystem::exists("copy.cfg"));
}

// A Save As that cannot write says why and leaves the game on the file it
// had, changed or not: the title, the next question and the settings go on
// naming it.
TEST_F(ExitTest, AFailedSaveAsKeepsTheOldNameAndTheChangedMark) {
    for (int Changed : {0, 1}) {
        SCOPED_TRACE(Changed);
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "defender.cfg");
        CfgChanged = Changed;
        RecordedBoxes.clear();
        {
            FileDialogAnswers Dialog({"/nonexist/x.cfg"});
            Command(IDM_SAVE_AS);
        }
        ASSERT_EQ(RecordedBoxes.size(), 1u);
        EXPECT_EQ(RecordedBoxes[0].Title, "Error");
        EXPECT_EQ(RecordedBoxes[0].Text, "Unable to write file '/nonexist/x.cfg': No such file or directory");
        EXPECT_STREQ(CfgFileName, "defender.cfg");
        EXPECT_EQ(CfgChanged, Changed);
    }
    BoxAnswer = MBID_DISCARD;
    RecordedBoxes.clear();
    Command(IDM_EXIT);
    ASSERT_EQ(RecordedBoxes.size(), 1u);   // the changes are still asked about
    EXPECT_EQ(RecordedBoxes[0].Text, "File 'defender.cfg' was modified, do you want to save it?");
    EXPECT_NE(ReadText("tyrvane.ini").find("configuration file=defender.cfg\n"), std::string::npos);
}

// The settings file is no scenario: chosen in any file dialog, by any path
// or link that leads to it, it is refused with a message naming it, and
// nothing is read or written.
TEST_F(CommandTest, TheSettingsFileIsRefusedAsAScenario) {
    const std::string Settings = "configuration file=defender.cfg\nenable log file=0\nmaximize=0\n";
    std::ofstream("tyrvane.ini") << Settings;
    std::ofstream("defender.cfg") << "speed=2\n";
    std::filesystem::create_symlink("tyrvane.ini", "link.cfg");
    const struct {
        int Id;
        std::string Answer;
        std::string Named;
    } Cases[] = {
        {IDM_OPEN, Directory + "/tyrvane.ini", "tyrvane.ini"},
        {IDM_OPEN, Directory + "/link.cfg", "link.cfg"},
        {IDM_NEW, Directory + "/tyrvane.ini", "tyrvane.ini"},
        {IDM_SAVE_AS, Directory + "/tyrvane.ini", "tyrvane.ini"},
        {IDM_SAVE_AS, Directory + "/./link.cfg", "link.cfg"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Id) + " " + Case.Answer);
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "defender.cfg");
        CfgChanged = 0;
        RecordedBoxes.clear();
        FileDialogAnswers Dialog({Case.Answer});
        Command(Case.Id);
        ASSERT_EQ(RecordedBoxes.size(), 1u);
        EXPECT_EQ(RecordedBoxes[0].Text,
                  "The file '" + Case.Named + "' is the settings file of the game, not a scenario file");
        EXPECT_STREQ(CfgFileName, "defender.cfg");
        EXPECT_EQ(ReadText("tyrvane.ini"), Settings);
    }
    // Nor is it taken from the settings themselves.
    std::ofstream("tyrvane.ini") << "configuration file=tyrvane.ini\n";
    RecordedBoxes.clear();
    EXPECT_EQ(ReadIniFile(), 1);
    EXPECT_STREQ(CfgFileName, "tyrvane.cfg");
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "The file 'tyrvane.ini' is the settings file of the game, not a scenario file");
}

// File > Scenarios opens each built-in scenario from its file in the game's
// folder, as Open of that name does; a missing file is made again from the
// built-in values.
TEST_F(CommandTest, EachScenarioItemOpensItsBuiltInScenario) {
    const struct {
        int Id;
        Game Scenario;
    } Items[] = {
        {IDM_SCENARIO_DEMO, Demo},   {IDM_SCENARIO_JOCKEY, Jockey},     {IDM_SCENARIO_SITDUCK, SitDuck},
        {IDM_SCENARIO_ROCKS, Rocks}, {IDM_SCENARIO_DEFENDER, Defender}, {IDM_SCENARIO_TYRVANE, Tyrvane},
    };
    // The built-in values of each, as its file holds them.
    std::filesystem::create_directory("builtin");
    std::filesystem::current_path("builtin");
    CreateBuiltinConfigFiles();
    std::filesystem::current_path("..");
    for (const auto& Item : Items) {
        const std::string File = GameFile[Item.Scenario];
        SCOPED_TRACE(File);
        const std::string BuiltIn = ReadText("builtin/" + File);
        // Missing: made again, and opened.
        SetDefaultOptions();
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "defender.cfg");
        std::filesystem::remove(File);
        EnableLogFile = 1;
        ForceNewGame = 0;
        RecordedBoxes.clear();
        Command(Item.Id);
        EXPECT_TRUE(RecordedBoxes.empty());
        EXPECT_EQ(CfgFileName, File);
        EXPECT_EQ(ReadText(File), BuiltIn);
        EXPECT_EQ(EnableAutoPlay, Item.Scenario == Demo ? 1 : 0);
        EXPECT_EQ(CfgChanged, 0);
        EXPECT_EQ(EnableLogFile, 1);   // the settings' switch, not the scenario's
        EXPECT_EQ(ForceNewGame, 1);
        // There: read as it is, the player's own changes too.
        WriteText(File, "speed=3\n");
        Command(Item.Id);
        EXPECT_EQ(Speed, 3.0f);
        EXPECT_EQ(ReadText(File), "speed=3\n");
    }
    EnableLogFile = 0;
}

TEST_F(CommandTest, AScenarioItemAsksToSaveFirstAndKeepsTheCurrentOneWhenItsFileCannotBeRead) {
    WriteText("rocks.cfg", "speed=3\n");
    CfgChanged = 1;
    BoxAnswer = MBID_CANCEL;
    Command(IDM_SCENARIO_ROCKS);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "File 'defender.cfg' was modified, do you want to save it?");
    EXPECT_STREQ(CfgFileName, "defender.cfg");
    EXPECT_EQ(Speed, 1.0f);

    std::filesystem::create_directory("jockey.cfg");   // there, but no file
    CfgChanged = 0;
    RecordedBoxes.clear();
    Command(IDM_SCENARIO_JOCKEY);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Title, "Error");
    EXPECT_EQ(RecordedBoxes[0].Text.rfind("Unable to ", 0), 0u) << RecordedBoxes[0].Text;
    EXPECT_STREQ(CfgFileName, "defender.cfg");
    EXPECT_EQ(DisplayTime, 0);
}

TEST_F(CommandTest, DefaultsCountAsAChangeAndKeepTheLogSwitch) {
    CfgChanged = 0;
    EnableLogFile = 1;
    Command(IDM_DEFAULTS);
    EXPECT_EQ(CfgChanged, 1);
    EXPECT_EQ(EnableLogFile, 1);
    EnableLogFile = 0;
}

TEST_F(CommandTest, DefaultsMidGameApplyAtOnceExceptTheShipsStartValues) {
    PlayerShells = 5;
    Speed = 2.0f;
    RecomputeInternalParameters();
    InitializeForGame();
    ASSERT_NE(PlayerShip, nullptr);
    EXPECT_EQ(ReloadTimeC, 4);
    Command(IDM_DEFAULTS);
    EXPECT_EQ(ReloadTimeC, 9);        // per-cycle values at once
    EXPECT_EQ(PlayerShip->Shells, 5);   // the ship in flight keeps its start values
    EXPECT_EQ(ForceNewGame, 0);
    ReturnAllObjects();
    InitializeForGame();
    EXPECT_EQ(PlayerShip->Shells, 9999);
    ReturnAllObjects();
}

// ---------------------------------------------------------------------------
// Commands against a running game thread: those that read or write
// parameters or files or open a dialog run while the game stands still, Save
// while it goes on.

std::atomic<int> MovedDuringStep{-1};

// What a command's step does while it asks the user: it waits a while and
// tells whether the game moved on meanwhile (1) or stood still (0).
void WaitWhileAsking() {
    const int Before = Cycle;
    SleepMilliseconds(60);
    MovedDuringStep = Cycle != Before ? 1 : 0;
}


class CommandsWhileTheGameRuns : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        EnableSound = 0;
        SetMessageBoxHook([](const char* Title, const char* Text, MessageBoxIcon Icon, MessageBoxButtons Buttons) {
            RecordedBoxes.push_back({Title, Text, Icon, Buttons});
            WaitWhileAsking();
            return MBID_CANCEL;
        });
        SetFileDialogHook([](const char*, const char*, int) {
            WaitWhileAsking();
            return std::string();   // cancelled
        });
        SetDialogHook([](WindowId, int) { WaitWhileAsking(); });   // then ends unanswered
        DoNextCycle = EventSemCreate();
        GameThreadId = StartThread(GameThread, 0, 1024 * 1024);
        Ticker = std::thread([this] {
            while (!StopTicking) {
                EventSemPost(DoNextCycle);
                SleepMilliseconds(2);
            }
        });
    }
    void TearDown() override {
        StopThread(GameThreadId, DoNextCycle);
        StopTicking = true;
        Ticker.join();
        GameThreadId = 0;
        DoNextCycle = 0;
        SetFileDialogHook(nullptr);
        SetDialogHook(nullptr);
        CommandTest::TearDown();
    }
    // Waits until the game has run a few cycles; false if it does not.
    bool GameRuns() {
        const int Before = Cycle;
        for (int I = 0; I < 500; ++I) {
            if (Cycle - Before >= 3 || Cycle < Before) return true;
            SleepMilliseconds(2);
        }
        return false;
    }
    std::thread Ticker;
    std::atomic<bool> StopTicking{false};
};

TEST_F(CommandsWhileTheGameRuns, CommandsHoldTheGameWhileTheyAskAndSaveLetsItGoOn) {
    const struct {
        int Id;
        const char* Setting;   // what makes the command ask something
        bool Suspends;
    } Cases[] = {
        {IDM_OPEN, "the file dialog", true},
        {IDM_NEW, "the file dialog", true},
        {IDM_SAVE_AS, "the file dialog", true},
        {IDM_EXIT, "the save question", true},
        {IDM_REVERT, "a missing scenario file", true},
        {IDM_ASTEROID_OPTIONS, "the Asteroids dialog", true},
        {IDM_SOUND_OPTIONS, "the Sound dialog", true},
        {IDM_SAVE, "an unwritable scenario file", false},
    };
    ASSERT_TRUE(GameRuns());
    for (const auto& Case : Cases) {
        SCOPED_TRACE("command " + std::to_string(Case.Id) + " asking through " + Case.Setting);
        std::snprintf(CfgFileName, sizeof CfgFileName, "%s",
                      Case.Id == IDM_SAVE ? "no-such-directory/defender.cfg" : "defender.cfg");
        std::filesystem::remove("defender.cfg");
        CfgChanged = Case.Id == IDM_EXIT ? 1 : 0;
        MovedDuringStep = -1;
        Command(Case.Id);
        ASSERT_GE(MovedDuringStep, 0) << "the command asked nothing";
        EXPECT_EQ(MovedDuringStep, Case.Suspends ? 0 : 1);
        EXPECT_TRUE(GameRuns()) << "the game did not go on after the command";
    }
}

#ifndef NDEBUG
// Debug builds check that the parameters are written only while the game
// thread cannot run a cycle: a write while it runs stops the program.
TEST(GameThreadStands, AParameterWrittenWhileTheGameThreadRunsStopsADebugBuild) {
    ASSERT_TRUE(GameThreadStands());   // no game thread
    EXPECT_DEATH(
        {
            GameThreadId = 4711;   // a game thread that is not suspended
            SetDefaultOptions();
        },
        "parameters are written only while the game thread is suspended or not running");
    EXPECT_DEATH(
        {
            GameThreadId = 4711;
            RecomputeInternalParameters();
        },
        "parameters are written only while");
}
#endif

}  // namespace
