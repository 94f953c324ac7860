// Message boxes: titles, icons, buttons, and the end of the program on errors.
#include <atomic>
#include <cstdlib>

#include "pmutils.h"
#include "test_support.h"

namespace {

using MessagesTest = GameTest;

TEST_F(MessagesTest, BoxesAreTitledAndIconedBySeverity) {
    MessageDisplay = MessageDisplayRoutine;
    const struct {
        MessageSeverity Severity;
        const char* Title;
        MessageBoxIcon Icon;
    } Cases[] = {
        {SEV_NOTE, "Note", MB_ICON_NOTE},
        {SEV_WARNING, "Warning", MB_ICON_WARNING},
        {SEV_ERROR, "Error", MB_ICON_ERROR},
    };
    for (const auto& Case : Cases) {
        RecordedBoxes.clear();
        EXPECT_EQ(MessageDisplayRoutine(Case.Severity, "text"), MBID_OK);
        ASSERT_EQ(RecordedBoxes.size(), 1u);
        EXPECT_EQ(RecordedBoxes[0].Title, Case.Title);
        EXPECT_EQ(RecordedBoxes[0].Icon, Case.Icon);
    }
}

TEST_F(MessagesTest, MessageFormatsAndReturnsTheButton) {
    MessageDisplay = MessageDisplayRoutine;
    BoxAnswer = MBID_CANCEL;
    EXPECT_EQ(Message(SEV_WARNING, "File '%s' has %d lines", "a.cfg", 44), MBID_CANCEL);
    BoxAnswer = MBID_OK;
    EXPECT_EQ(Message(SEV_NOTE, "ok"), MBID_OK);
    ASSERT_EQ(RecordedBoxes.size(), 2u);
    EXPECT_EQ(RecordedBoxes[0].Text, "File 'a.cfg' has 44 lines");
}

TEST_F(MessagesTest, AnErrorEndsTheProgramWithExitCodeOneWhicheverButton) {
    MessageDisplay = MessageDisplayRoutine;
    for (int Answer : {MBID_OK, MBID_CANCEL}) {
        BoxAnswer = Answer;
        EXPECT_EXIT(Message(SEV_ERROR, "fatal"), ::testing::ExitedWithCode(1), "");
    }
}

TEST_F(MessagesTest, MessageWindowTitlesAnUnknownStyleEmpty) {
    MessageWindow(0x1234, 0, "odd");
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Title, "");
}

std::atomic<int> WorkerAnswer{0};

TEST(MessagesWithoutHook, BoxFromAnotherThreadDoesNotWait) {
    // The game thread may hold a lock the main thread needs: its boxes are
    // shown later and it goes on at once.
    StartThread([](std::uint32_t) { WorkerAnswer = ShowMessageBox(1, "Error", "late", MB_ICON_ERROR) + 1; }, 0,
                256 * 1024);
    for (int I = 0; I < 1000 && WorkerAnswer == 0; ++I) SleepMilliseconds(2);
    EXPECT_EQ(WorkerAnswer, MBID_ERROR + 1);
}

}  // namespace
