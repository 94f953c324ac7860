// Dialogs built from templates, driven by keyboard and mouse: the focus and
// Tab order, Enter, Escape, closing, F1, mnemonics, disabled controls, the
// arrow keys within groups, the control messages, the size of a dialog in
// pixels, and the end of a dialog when the program quits.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogfields.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "test_dialog_support.h"

namespace {

// Keys go to the window that is active; each dialog is, before it is driven.
class DialogsTest : public DialogTest {
protected:
    // The wait matters because Qt reports no focus widget until the window is active, so keys sent
    // earlier would miss the control under test. Without a modal dialog there is nothing to wait
    // for. A timeout is recorded as a failure, but the drive still goes on.
    void SetUp() override {
        DialogTest::SetUp();
        BeforeDrive = [] {
            if (QWidget* W = QApplication::activeModalWidget()) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(W));
            }
        };
    }
    // Undoes SetUp in reverse order: the hook is cleared first, then the base fixture is torn
    // down.
    void TearDown() override {
        BeforeDrive = nullptr;
        DialogTest::TearDown();
    }
};

// A mnemonic presses its button as a click seen: pressed, then released
// 100 ms later.
constexpr int ButtonAnimation = 200;

std::string Text(WindowId Dialog, int Id) { return DialogText(Dialog, Id); }

// The open dialog's window and one of its controls.
QWidget* DialogWindow() { return QApplication::activeModalWidget(); }

// Finds a control by its object name, such as "control-1003" for id 1003. The result is null when
// no dialog is open or no child has that name.
QWidget* ControlWidget(int Id) {
    QWidget* D = DialogWindow();
    return D != nullptr ? D->findChild<QWidget*>(QStringLiteral("control-%1").arg(Id)) : nullptr;
}

// A key pressed and released on whatever has the focus (the dialog itself
// when nothing has).
void Press(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    // The target is looked up anew for each key, so a loop of Tab presses walks on from wherever
    // the last one landed.
    QWidget* Target = QApplication::focusWidget();
    if (Target == nullptr) Target = DialogWindow();
    QTest::keyClick(Target, static_cast<Qt::Key>(Key), Modifiers);
}

// Unlike a series of Press calls, this picks its target once: the whole text goes to the control
// that had the focus at the first letter.
void Type(const char* Text) {
    QWidget* Target = QApplication::focusWidget();
    if (Target == nullptr) Target = DialogWindow();
    QTest::keyClicks(Target, QString::fromLatin1(Text));
}

TEST_F(DialogsTest, TheProcedureGetsInitDlgFirstAndTheFirstTabStopTheFocus) {
    // Both start at a value no check below accepts, so a driver that never ran fails the test.
    int Focus = -1, FrameId = -1;
    const int Result = RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        Focus = QueryDialogFocus(Dialog);
        FrameId = QueryDialogId(Dialog);
        DismissDialog(Dialog, 7);
    });
    EXPECT_EQ(Result, 7);
    // An assertion that stops the test, since front() of an empty vector is undefined.
    ASSERT_FALSE(DialogMessages.empty());
    EXPECT_EQ(DialogMessages.front().Mess, WM_INITDLG);
    EXPECT_EQ(Focus, 1001);
    EXPECT_EQ(FrameId, 9100);
    EXPECT_EQ(DialogWindow(), nullptr);
}

TEST_F(DialogsTest, TabVisitsTheTabStopsInTemplateOrderAndSkipsDisabledOnes) {
    std::vector<int> Forward, Backward;
    RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        EnableDialogItem(Dialog, 1004, 0);
        // The focus is read before each Tab, so seven passes give the starting control and six
        // moves. The seventh Tab still moves on, from 1001 to 1002, which is where the backward
        // walk starts: its first step gives 1001, then 99, then 2.
        for (int I = 0; I < 7; ++I) {
            Forward.push_back(QueryDialogFocus(Dialog));
            Press(Qt::Key_Tab);
        }
        for (int I = 0; I < 3; ++I) {
            // Qt turns Shift+Tab into Key_Backtab with the Shift modifier, so both are sent here.
            Press(Qt::Key_Backtab, Qt::ShiftModifier);
            Backward.push_back(QueryDialogFocus(Dialog));
        }
        DismissDialog(Dialog, 0);
    });
    EXPECT_EQ(Forward, (std::vector<int>{1001, 1002, 1003, 1, 2, 99, 1001}));
    EXPECT_EQ(Backward, (std::vector<int>{1001, 99, 2}));
}

TEST_F(DialogsTest, TypingNotifiesChangesAndTheFocusMovingBetweenFields) {
    std::string Name, Count;
    RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        // Drops what opening the dialog sent, so that the list compared below starts with the
        // first letter typed.
        DialogMessages.clear();
        Type("abc");
        Press(Qt::Key_Tab);
        Type("1234567");   // the template limits this field to 5 characters
        Press(Qt::Key_Tab);
        // The texts are read while the dialog is open; the messages live in DialogMessages and can
        // be examined after it has gone.
        Name = Text(Dialog, 1001);
        Count = Text(Dialog, 1002);
        DismissDialog(Dialog, 0);
    });
    EXPECT_EQ(Name, "abc");
    EXPECT_EQ(Count, "12345");
    // One change for each character accepted: three for "abc", but five for the seven digits, as
    // the two over the limit change nothing. The field that loses the focus reports before the one
    // that gains it.
    const std::vector<std::pair<int, int>> Expected = {
        {1001, EN_CHANGE},    {1001, EN_CHANGE}, {1001, EN_CHANGE}, {1001, EN_KILLFOCUS},
        {1002, EN_SETFOCUS},  {1002, EN_CHANGE}, {1002, EN_CHANGE}, {1002, EN_CHANGE},
        {1002, EN_CHANGE},    {1002, EN_CHANGE}, {1002, EN_KILLFOCUS},
    };
    EXPECT_EQ(Notifications(), Expected);
}

TEST_F(DialogsTest, EnterPressesTheDefaultButtonOrTheFocusedOne) {
    const struct {
        int Tabs;
        // No Tab leaves the focus in 1001 and two leave it on a check box, so Enter falls to OK.
        // Five reach Cancel and six reach 99. Control 1004 is enabled here, which makes one more
        // stop ahead of Cancel than in the Tab test above.
        int Result;
    } Cases[] = {{0, DID_OK}, {2, DID_OK}, {5, DID_CANCEL}, {6, 99}};
    for (const auto& Case : Cases) {
        DialogMessages.clear();
        const int Result = RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId) {
            for (int I = 0; I < Case.Tabs; ++I) Press(Qt::Key_Tab);
            // The driver does not dismiss the dialog itself: the button pressed has to end it, and
            // its id becomes the result.
            Press(Qt::Key_Return);
        });
        EXPECT_EQ(Result, Case.Result) << Case.Tabs;
        // The whole list is compared, so a button pressed twice, or a second button pressed along
        // with it, would fail too.
        EXPECT_EQ(Commands(), std::vector<std::uint32_t>{static_cast<std::uint32_t>(Case.Result)}) << Case.Tabs;
    }
}

// A procedure may move the default button (the network duel's dialog
// joins on Enter from the host's address): Enter in a field then presses
// the new one, a focused button still presses itself, and only a push
// button can be the default.
TEST_F(DialogsTest, TheDefaultButtonCanMoveAndEnterFollowsIt) {
    const struct {
        int Default;   // made the default before the keys, 0 for none
        int Tabs;
        // In the first two cases 99 is the default and the focus is not on a push button, so Enter
        // gives 99. With five Tabs the focus is on Cancel, which wins over the default. The last
        // case moves the default to 99 and back to OK.
        int Result;
    } Cases[] = {{99, 0, 99}, {99, 2, 99}, {99, 5, DID_CANCEL}, {DID_OK, 1, DID_OK}};
    for (const auto& Case : Cases) {
        const int Result = RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
            // Moved away and back, or on to the Help button.
            EXPECT_EQ(SendDialogItemMessage(Dialog, 99, BM_SETDEFAULT, 0, 0), 1);
            EXPECT_EQ(SendDialogItemMessage(Dialog, Case.Default, BM_SETDEFAULT, 0, 0), 1);
            // The entry field refuses with 0. The Enter below then shows that the refusal left the
            // earlier default in place.
            EXPECT_EQ(SendDialogItemMessage(Dialog, 1001, BM_SETDEFAULT, 0, 0), 0);
            for (int I = 0; I < Case.Tabs; ++I) Press(Qt::Key_Tab);
            Press(Qt::Key_Return);
        });
        EXPECT_EQ(Result, Case.Result) << Case.Default << " " << Case.Tabs;
    }
}

TEST_F(DialogsTest, EscapeAndClosingTheWindowGiveCancel) {
    for (bool Close : {false, true}) {
        // Each round must see only its own messages, or the second would also find the Cancel of
        // the first.
        DialogMessages.clear();
        const int Result = RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId) {
            // Closing the window has to arrive at the procedure as a Cancel command, just as
            // Escape does, and not merely hide the dialog; the command list below checks this.
            if (Close) DialogWindow()->close();
            else Press(Qt::Key_Escape);
        });
        EXPECT_EQ(Result, DID_CANCEL);
        EXPECT_EQ(Commands(), std::vector<std::uint32_t>{DID_CANCEL});
    }
}

// A procedure that does not dismiss on Cancel keeps the dialog open.
std::uint32_t StubbornProcedure(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2) {
    // It has to record the message itself, because Commands() and the other checks read
    // DialogMessages.
    DialogMessages.push_back({Mess, Parm1, Parm2});
    // The control id is in the low 16 bits of Parm1, so the upper half is masked off before
    // comparing. Returning here keeps Cancel from the default procedure; every other message still
    // reaches it, which is how OK can end the dialog.
    if (Mess == WM_COMMAND && (Parm1 & 0xffff) == DID_CANCEL) return 0;
    return DefaultDialogProcedure(Dialog, Mess, Parm1, Parm2);
}

TEST_F(DialogsTest, TheProcedureDecidesWhetherCancelEndsTheDialog) {
    bool StillOpen = false;
    const int Result = RunDriven(FORM_DIALOG, StubbornProcedure, [&](WindowId) {
        Press(Qt::Key_Escape);
        DialogWindow()->close();
        // Read after both attempts, Escape and close(), so one answer covers the two. The null
        // check comes first because a dialog that did end would leave no window to ask.
        StillOpen = DialogWindow() != nullptr && DialogWindow()->isVisible();
        Press(Qt::Key_Return);
    });
    EXPECT_TRUE(StillOpen);
    EXPECT_EQ(Result, DID_OK);
    EXPECT_EQ(Commands(), (std::vector<std::uint32_t>{DID_CANCEL, DID_CANCEL, DID_OK}));
}

TEST_F(DialogsTest, F1AsksForHelpWithTheFocusedControl) {
    std::vector<std::uint32_t> Asked;
    RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        Press(Qt::Key_F1);
        SetDialogFocus(Dialog, 1003);
        Press(Qt::Key_F1);
        // Id 0 takes the focus away from the controls. Press then falls back to the dialog window
        // itself, and the help message carries 0 instead of a control's id.
        SetDialogFocus(Dialog, 0);
        Press(Qt::Key_F1);
        DismissDialog(Dialog, 0);
    });
    for (const DialogMessage& M : DialogMessages)
        if (M.Mess == WM_HELP) Asked.push_back(M.Parm1);
    EXPECT_EQ(Asked, (std::vector<std::uint32_t>{1001, 1003, 0}));
}

TEST_F(DialogsTest, MnemonicsFocusTheFieldAfterALabelClickCheckBoxesAndPressButtons) {
    int AfterCount = 0, AfterEnable = 0, Check = -1;
    const int Result = RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        // The mnemonic belongs to a label, which cannot take the focus itself and passes it on to
        // the entry field 1002.
        Press(Qt::Key_C, Qt::AltModifier);
        AfterCount = QueryDialogFocus(Dialog);
        DialogMessages.clear();
        Press(Qt::Key_E, Qt::AltModifier);
        // The click is complete only when the animated button is released, after 100 ms. Waiting
        // twice that leaves a margin; a query made at once could still find the box unchecked.
        QTest::qWait(ButtonAnimation);
        AfterEnable = QueryDialogFocus(Dialog);
        Check = static_cast<int>(SendDialogItemMessage(Dialog, 1003, BM_QUERYCHECK, 0, 0));
        Press(Qt::Key_H, Qt::AltModifier);
        // The dialog ends during this wait, when button 99 is released, so nothing after it may
        // use the dialog.
        QTest::qWait(ButtonAnimation);
    });
    EXPECT_EQ(AfterCount, 1002);
    EXPECT_EQ(AfterEnable, 1003);
    EXPECT_EQ(Check, 1);
    EXPECT_EQ(Result, 99);
    const auto Seen = Notifications();
    // Only the presence of the click is checked, since focus changes may add notifications of
    // their own around it.
    EXPECT_NE(std::find(Seen.begin(), Seen.end(), std::pair<int, int>{1003, BN_CLICKED}), Seen.end());
}

TEST_F(DialogsTest, ADisabledControlTakesNoFocusNoMnemonicAndNoClick) {
    int Focus = 0, Check = -1, Enabled = -1;
    std::intptr_t Clicked = -1;
    const int Result = RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        EnableDialogItem(Dialog, 1003, 0);
        EnableDialogItem(Dialog, 99, 0);
        Enabled = IsDialogItemEnabled(Dialog, 1003);
        Press(Qt::Key_E, Qt::AltModifier);
        Press(Qt::Key_H, Qt::AltModifier);
        // As long a wait as an enabled button would need. Without it the checks below could pass
        // merely because a click had not finished yet.
        QTest::qWait(ButtonAnimation);
        Check = static_cast<int>(SendDialogItemMessage(Dialog, 1003, BM_QUERYCHECK, 0, 0));
        // A message cannot click a disabled button either: it answers 0, where an enabled control
        // answers 1.
        Clicked = SendDialogItemMessage(Dialog, 99, BM_CLICK, 0, 0);
        EXPECT_EQ(SetDialogFocus(Dialog, 1003), 0);
        Focus = QueryDialogFocus(Dialog);
        Press(Qt::Key_Escape);
    });
    EXPECT_EQ(Enabled, 0);
    EXPECT_EQ(Check, 0);
    EXPECT_EQ(Clicked, 0);
    EXPECT_EQ(Focus, 1001);
    EXPECT_EQ(Result, DID_CANCEL);
    // Cancel is the only command, so neither the mnemonic nor the click message got through to
    // button 99.
    EXPECT_EQ(Commands(), std::vector<std::uint32_t>{DID_CANCEL});
}

TEST_F(DialogsTest, ArrowKeysMoveWithinAGroupOnly) {
    std::vector<int> Seen;
    RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        SetDialogFocus(Dialog, 1);   // OK starts the group of the three buttons
        // Right goes forward, Left and Up go back, and both ends wrap. From OK (1): Right to 2,
        // Right to 99, Right round to 1, Left round to 99, Up to 2.
        for (int Key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Up}) {
            Press(Key);
            Seen.push_back(QueryDialogFocus(Dialog));
        }
        SetDialogFocus(Dialog, 1003);   // a group of its own
        // With no other control in its group, the check box keeps the focus, which gives the last
        // 1003 in the expected list.
        Press(Qt::Key_Down);
        Seen.push_back(QueryDialogFocus(Dialog));
        DismissDialog(Dialog, 0);
    });
    EXPECT_EQ(Seen, (std::vector<int>{2, 99, 1, 99, 2, 1003}));
}

TEST_F(DialogsTest, MouseClicksPressButtonsAndToggleCheckBoxes) {
    int Check = -1;
    const int Result = RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        QWidget* Box = ControlWidget(1003);
        // Aimed near the left edge, where the check mark is drawn. The default target is the
        // middle of the widget, which may lie beyond the end of the text, where a check box
        // ignores clicks.
        QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier, QPoint(6, Box->height() / 2));
        Check = static_cast<int>(SendDialogItemMessage(Dialog, 1003, BM_QUERYCHECK, 0, 0));
        QTest::mouseClick(ControlWidget(2), Qt::LeftButton);
    });
    EXPECT_EQ(Check, 1);
    EXPECT_EQ(Result, DID_CANCEL);
}

TEST_F(DialogsTest, AProcedureThatSetsTheFocusItselfKeepsIt) {
    int Focus = 0;
    // The hook hands back the result of SetDialogFocus, and 1002 must still have the focus once
    // the dialog is open, rather than the first tab stop, 1001.
    InitDialog = [](WindowId Dialog) { return static_cast<std::uint32_t>(SetDialogFocus(Dialog, 1002)); };
    RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        Focus = QueryDialogFocus(Dialog);
        DismissDialog(Dialog, 0);
    });
    EXPECT_EQ(Focus, 1002);
}

TEST_F(DialogsTest, ADialogDismissedWhileItOpensIsNeverShown) {
    bool Hooked = false;
    InitDialog = [](WindowId Dialog) {
        // The result 5 has to survive although the dialog is dismissed before it has opened, and
        // the driver must not be called at all.
        DismissDialog(Dialog, 5);
        return 0u;
    };
    EXPECT_EQ(RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId) { Hooked = true; }), 5);
    EXPECT_FALSE(Hooked);
}

TEST_F(DialogsTest, NoTemplateOrAHookThatLeavesItOpenGiveAnError) {
    EXPECT_EQ(RunDriven(4711, RecordingProcedure, [](WindowId) {}), DID_ERROR);
    // Checked before the next run: with no template for 4711 the procedure is not even called.
    EXPECT_TRUE(DialogMessages.empty());
    // This template exists, but the driver returns without dismissing the dialog, so the run has
    // to end by itself with an error instead of waiting for ever.
    EXPECT_EQ(RunDriven(EMPTY_DIALOG, RecordingProcedure, [](WindowId) {}), DID_ERROR);
}

TEST_F(DialogsTest, TextsAreReadBoundedAndCheckBoxTextsKeepTheirTilde) {
    RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        // The template allows this field 5 characters, so the limit is raised first; otherwise the
        // 1200 letters would be cut.
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1001, EM_SETTEXTLIMIT, 2000, 0), 1);
        const std::string Long(1200, 'x');
        EXPECT_EQ(SetDialogItemText(Dialog, 1001, Long.c_str()), 1);
        EXPECT_EQ(QueryDialogItemTextLength(Dialog, 1001), 1200);
        char Buffer[1000];
        // One byte is kept for the terminator, which the returned length leaves out: 1000 bytes
        // hold 999 characters, and the 4 bytes below hold 3.
        EXPECT_EQ(QueryDialogItemText(Dialog, 1001, sizeof Buffer, Buffer), 999);
        EXPECT_EQ(std::strlen(Buffer), 999u);
        char Small[4];
        EXPECT_EQ(QueryDialogItemText(Dialog, 1001, sizeof Small, Small), 3);
        EXPECT_STREQ(Small, "xxx");
        EXPECT_EQ(Text(Dialog, 1003), "~Enable");
        EXPECT_EQ(SetDialogItemText(Dialog, 1003, "~Active"), 1);
        // Qt marks a mnemonic with '&', the dialog functions with '~'. The text is translated on
        // its way in and back again when read, so callers see only the tilde.
        EXPECT_EQ(static_cast<QCheckBox*>(ControlWidget(1003))->text(), "&Active");
        EXPECT_EQ(SetDialogItemText(Dialog, 4711, "x"), 0);
        // A missing control reads as -1, which differs from the 0 of an empty text. Setting its
        // text or sending it a message gives 0.
        EXPECT_EQ(QueryDialogItemText(Dialog, 4711, sizeof Buffer, Buffer), -1);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 4711, BM_QUERYCHECK, 0, 0), 0);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1001, BM_QUERYCHECK, 0, 0), 0);   // not an entry field's message
        // Latin-1 both ways; what Latin-1 cannot hold reads as '?'.
        SetDialogItemText(Dialog, 1001, "caf\xe9");
        EXPECT_EQ(static_cast<QLineEdit*>(ControlWidget(1001))->text(), QString::fromUtf8("café"));
        static_cast<QLineEdit*>(ControlWidget(1001))->setText(QString::fromUtf8("a€b"));
        EXPECT_EQ(Text(Dialog, 1001), "a?b");
        DismissDialog(Dialog, 0);
    });
}

TEST_F(DialogsTest, CheckBoxesListsSpinButtonsAndMultilineEditsAnswerTheirMessages) {
    RunDriven(KINDS_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        // A check box that is not automatic only notifies; the procedure checks it.
        DialogMessages.clear();
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1106, BM_CLICK, 0, 0), 1);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1106, BM_QUERYCHECK, 0, 0), 0);
        EXPECT_EQ(Notifications(), (std::vector<std::pair<int, int>>{{1106, BN_CLICKED}}));
        // The answer is the state before the message: 0 the first time, then 1 when the same
        // message is repeated.
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1106, BM_SETCHECK, 1, 0), 0);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1106, BM_SETCHECK, 1, 0), 1);

        // A list starts and stays without a selection until one is made.
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1101, LM_QUERYSELECTION, 0, 0), LIT_NONE);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1101, LM_INSERTITEM, 0, reinterpret_cast<DialogParam>("one")), 0);
        // The answer is the index the entry got. "three" is appended at 1, then "two" is inserted
        // at 1 and pushes it to 2, which is why selecting 2 below gives "three".
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1101, LM_INSERTITEM, LIT_END, reinterpret_cast<DialogParam>("three")), 1);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1101, LM_INSERTITEM, 1, reinterpret_cast<DialogParam>("two")), 1);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1101, LM_QUERYSELECTION, 0, 0), LIT_NONE);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1101, LM_SELECTITEM, 2, 1), 1);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1101, LM_QUERYSELECTION, 0, 0), 2);
        EXPECT_EQ(Text(Dialog, 1101), "three");
        // With three entries the last index is 2, so 3 is refused.
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1101, LM_SELECTITEM, 3, 1), 0);
        // A second parameter of 0 takes the selection away from the entry instead of giving it.
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1101, LM_SELECTITEM, 2, 0), 1);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1101, LM_QUERYSELECTION, 0, 0), LIT_NONE);

        // A spin button over texts.
        static const char* const Entries[] = {"low", "middle", "high"};
        int Value = -1;
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1102, SPBM_SETARRAY, reinterpret_cast<DialogParam>(Entries), 3), 1);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1102, SPBM_SETCURRENTVALUE, 1, 0), 1);
        // An index past the last entry is refused and the value stays at 1, as the text "middle"
        // shows.
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1102, SPBM_SETCURRENTVALUE, 3, 0), 0);
        EXPECT_EQ(Text(Dialog, 1102), "middle");
        SetDialogFocus(Dialog, 1102);
        Press(Qt::Key_Up);
        // The value comes back through the pointer and is the index of the entry, not its text: Up
        // went from 1 to 2.
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1102, SPBM_QUERYVALUE, reinterpret_cast<DialogParam>(&Value), 0), 1);
        EXPECT_EQ(Value, 2);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1102, SPBM_SETARRAY, 0, 2), 0);

        // A multi-line edit exchanges its text through a buffer.
        char Buffer[64] = "first\nsecond";
        int Point = 0, First = 0, Count = 63;
        // No buffer has been set yet, so there is nothing to import from and the answer is 0.
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1103, MLM_IMPORT, reinterpret_cast<DialogParam>(&Point), 5), 0);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1103, MLM_SETIMPORTEXPORT, reinterpret_cast<DialogParam>(Buffer), sizeof Buffer), 1);
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1103, MLM_FORMAT, MLFIE_NOTRANS, 0), 1);
        // All 12 characters go in: 5 of "first", the line feed, and 6 of "second". Point moves on
        // by the same number, from 0 to 12.
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1103, MLM_IMPORT, reinterpret_cast<DialogParam>(&Point), 12), 12);
        EXPECT_EQ(Point, 12);
        // Removes the first six characters, "first" and its line feed.
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1103, MLM_DELETE, 0, 6), 6);
        EXPECT_EQ(Text(Dialog, 1103), "second");
        // The zeros end the exported text for the string comparison, whether or not the export
        // writes a terminator.
        std::memset(Buffer, 0, sizeof Buffer);
        // Both values are updated: First moves past the 6 characters exported, and Count, the room
        // left, falls from 63 to 57. Starting at 63 keeps one byte of the 64 for the terminator.
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1103, MLM_EXPORT, reinterpret_cast<DialogParam>(&First),
                                        reinterpret_cast<DialogParam>(&Count)), 6);
        EXPECT_STREQ(Buffer, "second");
        EXPECT_EQ(First, 6);
        EXPECT_EQ(Count, 57);
        // A length beyond the end is cut to what is there, the 6 characters of "second".
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1103, MLM_DELETE, 0, 1000), 6);
        DismissDialog(Dialog, 0);
    });
}

TEST_F(DialogsTest, TabLeavesAMultilineEditWhereEnterStartsANewLine) {
    std::string Typed;
    int After = 0;
    const int Result = RunDriven(KINDS_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        SetDialogFocus(Dialog, 1103);
        Type("ab");
        Press(Qt::Key_Return);
        Type("c");
        Typed = Text(Dialog, 1103);
        Press(Qt::Key_Tab);
        After = QueryDialogFocus(Dialog);
        // Outside the multi-line edit Enter presses the default button again, and this ends the
        // dialog with OK.
        Press(Qt::Key_Return);
    });
    EXPECT_EQ(Typed, "ab\nc");
    EXPECT_EQ(After, 1104);
    EXPECT_EQ(Result, DID_OK);
}

// ---------------------------------------------------------------------------
// Field tables by keyboard.

TEST_F(DialogsTest, TypingIntoTheFirstFieldReplacesItsValue) {
    int Code = 0x4800;
    // An empty descriptor closes the table, as in the other field tables here.
    const FieldDescriptorStruct Fields[] = {EntryField(1001, &Code, KEY_CODE_VALUE), {}};
    // The quotes are part of what is typed: a character in quotes is read as that character's
    // code. No key clears the field first, so the old value has to be selected when the field gets
    // the focus, or the new text would be added to it.
    RunFields(FORM_DIALOG, Fields, [](WindowId) { Type("'f'"); });
    EXPECT_EQ(Code, 'f');
}

TEST_F(DialogsTest, ASpinButtonStoresTheEntryChosenWithTheArrowKeys) {
    static const char* const Colours[] = {"red", "green", "blue"};
    static const TableDescriptor ColourTable = {Colours, 3, 0};
    int Colour = 0;
    const FieldDescriptorStruct Fields[] = {
        {SPIN_BUTTON_CONTROL, 1102, &Colour, 0, &ColourTable, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr}, {}};
    RunFields(KINDS_DIALOG, Fields, [](WindowId Dialog) {
        SetDialogFocus(Dialog, 1102);
        Press(Qt::Key_Up);
        Press(Qt::Key_Up);
        // Starting at 0, the presses give 1, 2 and 2 again: the spin button stops at its end,
        // where the arrow keys in a group of buttons wrap.
        Press(Qt::Key_Up);   // no further than the last entry
    });
    EXPECT_EQ(Colour, 2);
}

TEST_F(DialogsTest, AMultilineFieldStoresWhatWasTypedWrappedIntoItsLines) {
    char* Lines[3] = {nullptr, nullptr, nullptr};
    const FieldDescriptorStruct Fields[] = {
        {MULTILINE_ENTRY_CONTROL, 1103, Lines, 0, nullptr, 3, 10, nullptr, nullptr, nullptr, nullptr, nullptr}, {}};
    RunFields(KINDS_DIALOG, Fields, [](WindowId Dialog) {
        SetDialogFocus(Dialog, 1103);
        Type("the quick brown fox");
        // Starts a third line that stays empty. The break before it comes from wrapping: "the
        // quick" has 9 characters, and "brown" would make it 15, more than the 10 given in the
        // descriptor.
        Press(Qt::Key_Return);
    });
    ASSERT_NE(Lines[2], nullptr);
    EXPECT_STREQ(Lines[0], "the quick");
    EXPECT_STREQ(Lines[1], "brown fox");
    EXPECT_STREQ(Lines[2], "");
    // The caller owns the stored lines, each allocated separately, and releases them with free,
    // not delete.
    for (char* Line : Lines) std::free(Line);
}

TEST_F(DialogsTest, ADependentFieldKeepsTheFocusWhileItIsTypedIn) {
    int Mode = 1, Count = 5;
    // The field applies while Mode has the one value listed, 1, which it has throughout this test.
    const FieldDepsDescrStruct InMode1 = {&Mode, 1, {1, 0, 0, 0, 0}};
    FieldDescriptorStruct Fields[] = {EntryField(1001, &Count, INTEGER_VALUE), {}};
    Fields[0].Dependencies = &InMode1;
    int Focus = -1;
    RunFields(FORM_DIALOG, Fields, [&](WindowId Dialog) {
        Type("12");
        // Each letter notifies a change, after which dependent fields may be worked out again; the
        // focus is read after both letters to show that it was not lost on the way.
        Focus = QueryDialogFocus(Dialog);
    });
    EXPECT_EQ(Focus, 1001);
    EXPECT_EQ(Count, 12);
}

// ---------------------------------------------------------------------------
// Layout.

// Every control inside the dialog, each text wide and high enough for its
// control, and the dialog's size in units of the font.
void ExpectLaidOutForTheFont(int PixelSize) {
    QFont Font = QApplication::font();
    const QFont Old = Font;
    Font.setPixelSize(PixelSize);
    // Set before the dialog is built, because its size in pixels is worked out from the font it
    // opens with.
    QApplication::setFont(Font);
    QSize Size;
    RunDriven(FORM_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        QWidget* D = DialogWindow();
        Size = D->size();
        const QFontMetrics Metrics(D->font());
        EXPECT_EQ(Metrics.height(), QFontMetrics(Font).height());
        const int Letters = Metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // A horizontal unit is a quarter of the average letter width, and there are 52 letters,
        // hence 208. If the letters together took 364 pixels, the 171 units would give 299.25. The
        // tolerance of one pixel is for rounding.
        EXPECT_NEAR(Size.width(), 171.0 * Letters / 208.0, 1.0);
        // Eight vertical units make the height of one line. The template's height includes the
        // title bar, which the window's inner size does not, so its units are taken off first.
        EXPECT_NEAR(Size.height(), (120.0 - DIALOG_TITLE_UNITS) * Metrics.height() / 8.0, 1.0);
        // Direct children only: the parts a control is made of have coordinates relative to that
        // control, not to the dialog.
        for (QWidget* W : D->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!W->objectName().startsWith("control-")) continue;
            EXPECT_TRUE(D->rect().contains(W->geometry())) << W->objectName().toStdString();
            EXPECT_GE(W->height(), Metrics.height()) << W->objectName().toStdString();
            QString Shown;
            if (auto* L = qobject_cast<QLabel*>(W)) Shown = L->text();
            if (auto* B = qobject_cast<QAbstractButton*>(W)) Shown = B->text();
            // The mnemonic mark takes no room on the screen, so it must not count in the width.
            // Controls that are neither labels nor buttons leave Shown empty and skip the width
            // check.
            Shown.remove('&');
            if (!Shown.isEmpty()) {
                EXPECT_LE(Metrics.horizontalAdvance(Shown), W->width()) << W->objectName().toStdString();
            }
            if (qobject_cast<QLabel*>(W) == nullptr) {
                EXPECT_GE(W->height(), W->minimumSizeHint().height()) << W->objectName().toStdString();
            }
        }
        DismissDialog(Dialog, 0);
    });
    // The font belongs to the whole application and would carry over into later tests. The checks
    // above are all of the kind that lets the function go on, so this line is reached even when
    // one fails.
    QApplication::setFont(Old);
}

TEST_F(DialogsTest, TheSizeFollowsTheFontAndNothingClips) {
    // Two sizes far apart: a layout in fixed pixels could fit one of them, but not both.
    ExpectLaidOutForTheFont(12);
    ExpectLaidOutForTheFont(30);
}

TEST_F(DialogsTest, ADialogOpensCentredOnTheMainWindow) {
    WindowId Frame = 0, Client = 0;
    ASSERT_EQ(CreateMainWindow("Tyrvane", [](WindowId, std::uint32_t, MessageParam, MessageParam) -> MessageResult { return 0; },
                               &Frame, &Client), 1);
    ShowMainWindow(0);
    QWidget* Main = nullptr;
    for (QWidget* W : QApplication::topLevelWidgets())
        if (W->isVisible()) Main = W;
    ASSERT_NE(Main, nullptr);
    // Moved to a known place before its centre is read, so the dialog has to follow the main
    // window and not just its usual position.
    Main->move(100, 80);
    QPoint Centre, MainCentre = Main->frameGeometry().center();
    // A hook of its own in place of RunDriven, because RunDialog has to be given this main window
    // as the owner.
    SetDialogHook([&](WindowId Dialog, int) {
        Centre = DialogWindow()->frameGeometry().center();
        DismissDialog(Dialog, 0);
    });
    RunDialog(Client, FORM_DIALOG, RecordingProcedure);
    DestroyMainWindow();
    // The distance is the sum of the horizontal and vertical offsets; up to 4 pixels are allowed.
    EXPECT_LE((Centre - MainCentre).manhattanLength(), 4);
}

// Runs a dialog whose hook posts the quit message, then tries another.
[[noreturn]] void QuitWhileADialogIsOpen() {
    WindowId Frame = 0, Client = 0;
    CreateMainWindow("Tyrvane", [](WindowId, std::uint32_t, MessageParam, MessageParam) -> MessageResult { return 0; },
                     &Frame, &Client);
    SetDialogHook([Client](WindowId, int) {
        PostWindowMessage(Client, WM_QUIT, 0, 0);
        // The quit message is only posted, so events have to be processed here for it to arrive
        // while the dialog is still open.
        QTest::qWait(20);
    });
    const int First = RunDialog(Client, 100, DefaultDialogProcedure);
    // This hook must not run. If the second dialog opens after all, it ends the process at once
    // with a status the test does not accept.
    SetDialogHook([](WindowId, int) { std::_Exit(3); });
    const int Second = RunDialog(Client, 100, DefaultDialogProcedure);
    // Leaves without running destructors or exit handlers, so the status depends on the two
    // results alone.
    std::_Exit(First == DID_CANCEL && Second == DID_CANCEL ? 0 : 1);
}

TEST(DialogsOnQuit, QuittingEndsAnOpenDialogWithCancelAndNoneOpensAfterwards) {
    EXPECT_EXIT(QuitWhileADialogIsOpen(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
