// A second copy in a held game directory: the box it shows and what each
// answer makes of it. The lock is held here by a descriptor of the test's
// own (flock locks belong to the open file, so the game's own open of the
// lock file finds it taken), in the name of this process, which runs.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gamedirectory.h"
#include "globals.h"
#include "options.h"
#include "platform/messagebox.h"
#include "test_support.h"

namespace {

struct Box {
    std::string Title, Text;
    MessageBoxButtons Buttons;
};

class SecondCopy : public GameTest {
protected:
    // Holds the lock with Recorded in the file ("" for a holder that has
    // not written its id yet) and answers the boxes with Answers in turn.
    void HoldLock(const std::string& Recorded) {
        Held = open(GAME_LOCK_FILE_NAME, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(Held, 0);
        ASSERT_EQ(flock(Held, LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(write(Held, Recorded.data(), Recorded.size()), static_cast<ssize_t>(Recorded.size()));
    }
    void Answer(std::vector<int> Given) {
        Answers = std::move(Given);
        SetMessageBoxHook([this](const char* Title, const char* Text, MessageBoxIcon, MessageBoxButtons Buttons) {
            Boxes.push_back({Title, Text, Buttons});
            return Boxes.size() <= Answers.size() ? Answers[Boxes.size() - 1] : MBID_ERROR;
        });
    }
    void TearDown() override {
        ReleaseGameDirectory();
        if (Held >= 0) close(Held);
        GameTest::TearDown();
    }
    int Held = -1;
    std::vector<int> Answers;
    std::vector<Box> Boxes;
};

TEST_F(SecondCopy, EachAnswerOfTheBoxEndsOrGoesOnAsItSays) {
    const std::string Pid = std::to_string(getpid());
    HoldLock(Pid + "\n");
    ASSERT_EQ(TakeGameDirectory(), getpid());
    const std::string Folder = std::filesystem::current_path().string();
    const struct {
        const char* Name;
        int Answer;
        int GoesOn;
        const char* Then;   // the second box's text, or null for none
    } Cases[] = {
        // The null platform has no window system: nothing can be brought
        // to the front, which the person is told, and the copy still ends.
        {"to the front", MBID_TO_FRONT, 0,
         "The running copy's window could not be found (process @): this window system lets no program bring "
         "another's window to the front. Switch to it yourself; this copy ends."},
        {"go on", MBID_OK, 1, nullptr},
        {"quit", MBID_CANCEL, 0, nullptr},
        // Nobody to answer (the box went to standard error): it goes on.
        {"no box", MBID_ERROR, 1, nullptr},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Boxes.clear();
        Answer({Case.Answer, MBID_OK});
        EXPECT_EQ(AskWhetherSecondCopyGoesOn(), Case.GoesOn);
        ASSERT_EQ(Boxes.size(), Case.Then != nullptr ? 2U : 1U);
        EXPECT_EQ(Boxes[0].Title, "Warning");
        EXPECT_EQ(Boxes[0].Buttons, MB_BUTTONS_TO_FRONT_GO_ON_QUIT);
        EXPECT_EQ(Boxes[0].Text,
                  "Another copy of Tyrvane is running in the folder '" + Folder + "' (process " + Pid + ").\n" +
                      MB_TEXT_TO_FRONT + ": switch to that copy; this one ends.\n" + MB_TEXT_GO_ON +
                      ": go on here without the log, and without saving the settings at the end (they stay that "
                      "copy's).\n" + MB_TEXT_QUIT + ": end this copy.");
        if (Case.Then != nullptr) {
            std::string Expected = Case.Then;
            Expected.replace(Expected.find('@'), 1, Pid);
            EXPECT_EQ(Boxes[1].Title, "Warning");
            EXPECT_EQ(Boxes[1].Buttons, MB_BUTTONS_OK);
            EXPECT_EQ(Boxes[1].Text, Expected);
        }
        // Whatever the answer, the settings stay the first copy's.
        EXPECT_EQ(OtherCopyInDirectory(), getpid());
        EXPECT_EQ(WriteIniFile(), 1);
        EXPECT_FALSE(std::filesystem::exists(IniFileName)) << "the second copy wrote the settings";
    }
}

TEST_F(SecondCopy, ACopyThatDoesNotNameItselfCannotBeBroughtToTheFront) {
    HoldLock("");
    ASSERT_EQ(TakeGameDirectory(), -1);
    Answer({MBID_TO_FRONT, MBID_OK});
    EXPECT_EQ(AskWhetherSecondCopyGoesOn(), 0);
    ASSERT_EQ(Boxes.size(), 2U);
    EXPECT_EQ(Boxes[0].Text.find(" (process"), std::string::npos) << Boxes[0].Text;
    EXPECT_EQ(Boxes[1].Text,
              "The running copy's window could not be found: the lock file does not name its process. Switch to it "
              "yourself; this copy ends.");
}

TEST_F(SecondCopy, TheFirstCopyIsNotAsked) {
    ASSERT_EQ(TakeGameDirectory(), 0);
    Answer({});
    EXPECT_EQ(AskWhetherSecondCopyGoesOn(), 1);
    EXPECT_TRUE(Boxes.empty());
}

}  // namespace
