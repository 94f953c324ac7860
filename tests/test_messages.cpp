// Message boxes: titles, icons, buttons, and the end of the program on errors.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "messages.h"
#include "objects.h"
#include "platform/canvas.h"
#include "platform/kernel.h"
#include "platform/messagebox.h"
#include "platform/window.h"
#include "test_support.h"
#include "windowproc.h"

// The nothrow allocation the object pool uses fails while RefuseAllocations
// is set (only in the child processes of the fatal-path test).
std::atomic<bool> RefuseAllocations{false};
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
    if (RefuseAllocations) return nullptr;
    try {
        return ::operator new(Size);
    } catch (...) {
        return nullptr;
    }
}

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
        EXPECT_EQ(RecordedBoxes[0].Buttons, MB_BUTTONS_OK);   // it informs: one OK
    }
    // So does every other way to a box that informs.
    RecordedBoxes.clear();
    Message(SEV_WARNING, "Too much text");
    MessageWindow(MB_STYLE_WARNING, 0, "Date must be of the form 'ddMmmyy'");
    ASSERT_EQ(RecordedBoxes.size(), 2u);
    for (const RecordedBox& Box : RecordedBoxes) EXPECT_EQ(Box.Buttons, MB_BUTTONS_OK) << Box.Text;
}

TEST_F(MessagesTest, MessageFormatsAndReturnsTheButton) {
    MessageDisplay = MessageDisplayRoutine;
    BoxAnswer = MBID_OK;
    EXPECT_EQ(Message(SEV_WARNING, "File '%s' has %d lines", "a.cfg", 44), MBID_OK);
    BoxAnswer = MBID_ERROR;   // no box could be shown
    EXPECT_EQ(Message(SEV_NOTE, "ok"), MBID_ERROR);
    ASSERT_EQ(RecordedBoxes.size(), 2u);
    EXPECT_EQ(RecordedBoxes[0].Text, "File 'a.cfg' has 44 lines");
}

TEST_F(MessagesTest, AQuestionShowsItsAnswersAndReturnsTheOneChosen) {
    for (int Answer : {MBID_SAVE, MBID_DISCARD, MBID_CANCEL}) {
        RecordedBoxes.clear();
        BoxAnswer = Answer;
        EXPECT_EQ(MessageQuestion("Save?", MB_BUTTONS_SAVE_DISCARD_CANCEL), Answer);
        ASSERT_EQ(RecordedBoxes.size(), 1u);
        EXPECT_EQ(RecordedBoxes[0].Title, "Note");
        EXPECT_EQ(RecordedBoxes[0].Buttons, MB_BUTTONS_SAVE_DISCARD_CANCEL);
    }
}

TEST_F(MessagesTest, AnErrorEndsTheProgramWithExitCodeOneWhicheverButton) {
    MessageDisplay = MessageDisplayRoutine;
    for (int Answer : {MBID_OK, MBID_ERROR}) {
        BoxAnswer = Answer;
        EXPECT_EXIT(Message(SEV_ERROR, "fatal"), ::testing::ExitedWithCode(1), "");
    }
}

TEST_F(MessagesTest, MessageWindowTitlesAnUnknownStyleEmpty) {
    MessageWindow(0x1234, 0, "odd");
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Title, "");
}

// The test process runs Qt offscreen, where nobody sees a box: with the
// real boxes every text goes to standard error, from any thread, and no
// call waits for an answer.
TEST_F(MessagesTest, WhereNoBoxCanBeShownTheTextGoesToStandardError) {
    const char* Platform = std::getenv("QT_QPA_PLATFORM");
    if (Platform == nullptr || std::string(Platform) != "offscreen")
        GTEST_SKIP() << "real boxes would be shown on this platform";
    SetMessageBoxHook(nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageDisplayRoutine(SEV_ERROR, "Unable to open file 'x': No such file or directory"), MBID_ERROR);
    EXPECT_EQ(MessageDisplayRoutine(SEV_WARNING, "two\nlines"), MBID_ERROR);
    std::atomic<int> Answer{0};
    static std::atomic<int>* Shared = nullptr;
    Shared = &Answer;
    StartThread([](std::uint32_t) { *Shared = MessageDisplayRoutine(SEV_NOTE, "from the game thread") + 1; }, 0,
                256 * 1024);
    for (int I = 0; I < 1000 && Answer == 0; ++I) SleepMilliseconds(2);
    EXPECT_EQ(Answer, MBID_ERROR + 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: Unable to open file 'x': No such file or directory\n"
              "Warning: two\nlines\n"
              "Note: from the game thread\n");
}

// A fatal report on the game thread, as a SEV_ERROR message or as a record
// that cannot be allocated. Its box must appear on the main thread, before
// the program ends with exit code 1, and the game thread must not go on.
std::atomic<int> Trigger{0};

void FailingGameThread(std::uint32_t) {
    if (Trigger == 0) {
        Message(SEV_ERROR, "'malloc' failure in '%s'.", "CopyString");
    } else {
        FreeList = nullptr;
        RefuseAllocations = true;
        NewObject(&ShellPrototype);
    }
    std::_Exit(3);   // the game thread went on after the report
}

TEST(FatalPath, AReportOnTheGameThreadIsShownOnTheMainThreadAndEndsTheProgramInOrder) {
    const struct {
        int Trigger;
        const char* Box;
    } Cases[] = {
        {0, "box on the main thread: Error: 'malloc' failure in 'CopyString'\\."},
        {1, "box on the main thread: Error: Memory allocation failure"},
    };
    for (const auto& Case : Cases) {
        Trigger = Case.Trigger;
        EXPECT_EXIT(
            {
                SetMessageBoxHook([](const char* Title, const char* Text, MessageBoxIcon) {
                    std::fprintf(stderr, "box on the %s thread: %s: %s\n", ThisThreadId() == 0 ? "main" : "game",
                                 Title, Text);
                    return MBID_OK;
                });
                CreateMainWindow(MainTitle, MainWindowFunction, &MainFrameWindow, &MainClientWindow);
                MainPresentationSpace = CanvasForWindow(MainClientWindow);
                DoNextCycle = EventSemCreate();
                GameThreadId = StartThread(FailingGameThread, 0, 1024 * 1024);
                RunMessageLoop();
                std::_Exit(4);   // the loop ended without the report
            },
            ::testing::ExitedWithCode(1), Case.Box);
    }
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
