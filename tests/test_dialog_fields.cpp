// The dialog field framework: field tables shown in dialogs and stored back,
// the key-code texts, dependencies, hooks, the multi-line and combined
// fields with their joining and wrapping, and the date check.
//
// The tests drive dialogs through the platform's own calls only, so they run
// on the null platform's dialogs and, through test_dialog_fields_desktop.cpp,
// on the desktop's too: both must answer the framework alike. The checks
// that need no dialog run once, on the null platform.
#include <algorithm>
#include <clocale>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogfields.h"
#include "messages.h"
#include "platform/dialogs.h"
#include "platform/messagebox.h"
#include "test_dialog_support.h"
#include "utils.h"

#ifdef TYRVANE_FIELD_TESTS_ON_DESKTOP
// Pastes a suffix onto the suite's name, so FieldTest becomes FieldTestOnDesktop. GoogleTest wants
// the tests of one suite to share one fixture class; the two builds of these tests each have a
// class of their own and so need different suite names where both are linked into one program.
#define FIELD_SUITE(Name) Name##OnDesktop
#else
#define FIELD_SUITE(Name) Name
#endif

namespace {

// One message box as the hook saw it. The strings are copies, so a record stays readable after the
// call that raised the box has returned.
struct Box {
    std::string Title;
    std::string Text;
};
// Stands at namespace scope because the hook is a lambda without captures and could not reach a
// member of the fixture. SetUp empties it for each test; a test that loops over cases and counts
// boxes has to clear it for each case itself.
std::vector<Box> Boxes;

// Boxes are recorded and answered with OK; Message reaches them.
class FIELD_SUITE(FieldTest) : public DialogTest {
protected:
    // The old display routine is saved before it is replaced, so that TearDown can put it back.
    // Both the routine and the hook are needed for the tests that count boxes: the routine turns a
    // message into a box, and the hook catches the box and answers it, so no test waits for a
    // user.
    void SetUp() override {
        DialogTest::SetUp();
        Boxes.clear();
        OldDisplay = MessageDisplay;
        MessageDisplay = MessageDisplayRoutine;
        SetMessageBoxHook([](const char* Title, const char* Text, MessageBoxIcon) {
            Boxes.push_back({Title, Text});
            return MBID_OK;
        });
    }
    // Undoes SetUp in the opposite order. The hook and MessageDisplay are program-wide, so
    // whatever stayed set here would reach the tests of other suites that run later.
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        MessageDisplay = OldDisplay;
        DialogTest::TearDown();
    }

private:
    MessageDisplayFunction OldDisplay = nullptr;
};
using FieldTest = FIELD_SUITE(FieldTest);

// ---------------------------------------------------------------------------
// What a dialog's controls say of themselves, alike on both platforms: a
// control's label, and a key-taking field's report of a key.

TEST_F(FIELD_SUITE(FieldTest), AControlsLabelIsTheTextBeforeItWithoutItsTilde) {
    // The result is the label's length without its terminating zero: 4 for "Name", 5 for "Later".
    // A control that exists but has no label gives 0, while an id the dialog lacks, such as 4242,
    // gives -1, so a caller can tell the two apart. The callback has to dismiss the dialog itself
    // for RunDriven to come back.
    RunDriven(FORM_DIALOG, RecordingProcedure, [](WindowId Dialog) {
        char Label[32];
        EXPECT_EQ(QueryDialogItemLabel(Dialog, 1001, sizeof Label, Label), 4);
        EXPECT_STREQ(Label, "Name");
        EXPECT_EQ(QueryDialogItemLabel(Dialog, 1004, sizeof Label, Label), 5);
        EXPECT_STREQ(Label, "Later");
        // After another control, not a text: no label.
        EXPECT_EQ(QueryDialogItemLabel(Dialog, 1003, sizeof Label, Label), 0);
        EXPECT_EQ(QueryDialogItemLabel(Dialog, 4242, sizeof Label, Label), -1);
        DismissDialog(Dialog, DID_OK);
    });
}

TEST_F(FIELD_SUITE(FieldTest), AKeyTakingFieldReportsKeysWithoutACharacterAndSpace) {
    // The codes of keys without a character have a zero low byte, but that alone does not decide:
    // F1, Shift and Ctrl have one too and are left alone. Space is taken although it has a
    // character. Typed letters, Backspace, Tab and Enter stay with the field's and the dialog's
    // ordinary handling.
    const struct {
        std::uint16_t Code;
        bool Taken;
    } Cases[] = {
        {0x4800, true}, {0x4700, true}, {0x5700, true}, {0x20, true},   // Up, Home, F11, Space
        {'f', false}, {0x08, false}, {0x09, false}, {0x0d, false},      // typed, Backspace, Tab, Enter
        {0x3b00, false}, {0x2a00, false}, {0x1d00, false},              // F1 (help), Shift, Ctrl
    };
    RunDriven(KEYS_DIALOG, RecordingProcedure, [&](WindowId Dialog) {
        for (const auto& Case : Cases) {
            DialogMessages.clear();
            // A key is checked twice over: the answer to EM_KEYPRESS says whether the field took
            // it, and the messages recorded since the clearing above say whether the dialog heard
            // of it. A field that took a key silently, or reported one it refused, fails one of
            // the two.
            EXPECT_EQ(SendDialogItemMessage(Dialog, 1201, EM_KEYPRESS, Case.Code, 0), Case.Taken ? 1 : 0) << Case.Code;
            const bool Reported = std::any_of(DialogMessages.begin(), DialogMessages.end(), [&](const DialogMessage& M) {
                // A WM_CONTROL message packs the notification code into the upper 16 bits of Parm1
                // and the control's id into the lower 16; for EN_KEY, Parm2 carries the key code
                // itself.
                return M.Mess == WM_CONTROL && M.Parm1 == ((std::uint32_t{EN_KEY} << 16) | 1201u) && M.Parm2 == Case.Code;
            });
            EXPECT_EQ(Reported, Case.Taken) << Case.Code;
        }
        // A field without the style takes none.
        DismissDialog(Dialog, DID_OK);
    });
    RunDriven(FORM_DIALOG, RecordingProcedure, [](WindowId Dialog) {
        EXPECT_EQ(SendDialogItemMessage(Dialog, 1001, EM_KEYPRESS, 0x4800, 0), 0);
        DismissDialog(Dialog, DID_OK);
    });
}

// ---------------------------------------------------------------------------
// Entry fields: how each format shows a value and reads the typed text back.

TEST_F(FIELD_SUITE(FieldTest), EntryFieldsShowTheirValuesAndStoreWhatCanBeScanned) {
    // Each row goes one way and back: the value is shown, other text is put in, and the stored
    // result is compared. Numbers are read from the front and the rest is ignored, so "12abc"
    // stores 12. Text without a number leaves the variable as it was: "abc" over 5 keeps 5.
    // Decimal integers beyond the range stop at INT_MAX or INT_MIN. A key code may be a quoted
    // character, hexadecimal or decimal: 'q' gives 0x71 and "75" gives 75.
    const struct {
        int Flags;
        int IntValue;
        float FloatValue;
        const char* Shown;
        const char* Typed;
        int StoredInt;
        float StoredFloat;
    } Cases[] = {
        {KEY_CODE_VALUE, 0x4800, 0, "0x4800", "'q'", 0x71, 0},
        {KEY_CODE_VALUE, 0x20, 0, "' '", "0x4b00", 0x4b00, 0},
        {KEY_CODE_VALUE, 0, 0, "0", "75", 75, 0},
        {KEY_CODE_VALUE, -1, 0, "0xffffffff", "0X1b", 0x1b, 0},
        {KEY_CODE_VALUE, 'a', 0, "'a'", "'''", '\'', 0},
        {KEY_CODE_VALUE, 0x7f, 0, "0x7f", "'", 0x7f, 0},                // nothing scanned
        {KEY_CODE_VALUE, 0x4800, 0, "0x4800", "0x123456789", 0x23456789, 0},   // the low 32 bits
        {INTEGER_VALUE, 12, 0, "12", "12abc", 12, 0},
        {INTEGER_VALUE, -3, 0, "-3", "  +7 x", 7, 0},
        {INTEGER_VALUE, 5, 0, "5", "abc", 5, 0},
        {INTEGER_VALUE, 5, 0, "5", "", 5, 0},
        {INTEGER_VALUE, 5, 0, "5", "99999999999", INT_MAX, 0},
        {INTEGER_VALUE, 5, 0, "5", "-99999999999", INT_MIN, 0},
        {FLOAT_VALUE, 0, 0.8f, "0.8", "abc", 0, 0.8f},
        {FLOAT_VALUE, 0, 1.25e-5f, "1.25e-05", " 2.5xyz", 0, 2.5f},
        {FLOAT_VALUE, 0, 1000000.0f, "1e+06", "1e3", 0, 1000.0f},
        {FLOAT_VALUE, 0, 33.0f, "33", "-0.0333", 0, -0.0333f},
    };
    for (const auto& Case : Cases) {
        int IntValue = Case.IntValue;
        float FloatValue = Case.FloatValue;
        // The table holds an untyped pointer, and the flags alone tell the framework what it
        // points to. FLOAT_VALUE must therefore go with a float and the other two flags used here
        // with an int.
        void* Value = (Case.Flags & FLOAT_VALUE) != 0 ? static_cast<void*>(&FloatValue) : static_cast<void*>(&IntValue);
        // The zeroed descriptor at the end closes the table, which is handed over without a count.
        // A table without it would be read past its end.
        const FieldDescriptorStruct Fields[] = {EntryField(1001, Value, Case.Flags, 0), {}};
        std::string Shown;
        // The callback runs while the dialog is up and already filled from the table. The fields
        // are stored after it returns, so what the dialog shows has to be read inside it and the
        // variables checked after RunFields.
        RunFields(FORM_DIALOG, Fields, [&](WindowId Dialog) {
            Shown = DialogText(Dialog, 1001);
            SetDialogItemText(Dialog, 1001, Case.Typed);
        });
        EXPECT_EQ(InitResult, 1);
        EXPECT_EQ(Shown, Case.Shown) << Case.Typed;
        if ((Case.Flags & FLOAT_VALUE) != 0) EXPECT_FLOAT_EQ(FloatValue, Case.StoredFloat) << Case.Typed;
        else EXPECT_EQ(IntValue, Case.StoredInt) << Case.Typed;
    }
}

TEST_F(FIELD_SUITE(FieldTest), NumbersAreShownAndReadInTheCLocalesFormWhateverTheUsersLocale) {
    // The name is copied because setlocale returns a pointer to storage that a later call may
    // overwrite, and the next lines make such calls.
    const std::string Old = std::setlocale(LC_ALL, nullptr);
    // Systems spell the locale's name differently, so both spellings are tried. A failed setlocale
    // changes nothing, so the skip has nothing to restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no German locale on this machine";
    float Point = 0.8f, Comma = 0.8f;
    const FieldDescriptorStruct Fields[] = {EntryField(1001, &Point, FLOAT_VALUE), EntryField(1002, &Comma, FLOAT_VALUE), {}};
    std::string Shown;
    RunFields(FORM_DIALOG, Fields, [&](WindowId Dialog) {
        Shown = DialogText(Dialog, 1001);
        SetDialogItemText(Dialog, 1001, "1.5");
        SetDialogItemText(Dialog, 1002, "2,5");
    });
    // The locale belongs to the whole process, so it is put back before the expectations and
    // before any other test runs.
    std::setlocale(LC_ALL, Old.c_str());
    EXPECT_EQ(Shown, "0.8");
    EXPECT_FLOAT_EQ(Point, 1.5f);
    // Reading stops at the comma, which is no decimal point in the C locale, so "2,5" gives 2.
    // Read by German rules it would give 2.5, and the "1.5" above would give 1.
    EXPECT_FLOAT_EQ(Comma, 2.0f);
}

#ifndef TYRVANE_FIELD_TESTS_ON_DESKTOP
TEST(FieldKeyCodes, ShownTextsFitTheirBufferAndLatin1LettersKeepTheirCodes) {
    // Four bytes hold three characters and the terminating zero, so "0x4800" is cut to "0x4" and
    // nothing is written past the array.
    char Small[4] = "xyz";
    FormatKeyCodeText(0x4800, Small, sizeof Small);
    EXPECT_STREQ(Small, "0x4");
    int Code = 0;
    // Where char is signed this byte has the value -23, so the expected 0xe9 (233) comes out only
    // if the byte is taken as unsigned.
    EXPECT_TRUE(ReadKeyCodeText("'\xe9'", &Code));
    EXPECT_EQ(Code, 0xe9);   // a Latin-1 letter's own code, as its key reports it
}
#endif

TEST_F(FIELD_SUITE(FieldTest), CheckBoxesShowAndStoreTheirState) {
    int On = 1;
    const FieldDescriptorStruct Fields[] = {
        {CHECK_BOX_CONTROL, 1003, &On, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr}, {}};
    // Starts at a value that is no check state, so a callback that did not run cannot pass for a
    // checked box.
    std::intptr_t Shown = -1;
    RunFields(FORM_DIALOG, Fields, [&](WindowId Dialog) {
        Shown = SendDialogItemMessage(Dialog, 1003, BM_QUERYCHECK, 0, 0);
        SendDialogItemMessage(Dialog, 1003, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(InitResult, 1);
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(On, 0);
}

// ---------------------------------------------------------------------------
// Strings, text limits and the 999 characters a read takes.

TEST_F(FIELD_SUITE(FieldTest), StringFieldsReplaceTheirHeapStringAndAreReadUpTo999Characters) {
    // The string has to come from the heap, since storing the field replaces it with a new one.
    // The test owns whatever the pointer holds afterwards and frees it at the end.
    char* Name = CopyString("old name");
    char* Long = nullptr;   // a null string shows as an empty field
    const FieldDescriptorStruct Fields[] = {
        EntryField(1001, &Name, STRING_VALUE | FIXUP_VALUE, 0),
        EntryField(1004, &Long, STRING_VALUE, 2000),
        {}};
    std::string Shown, ShownLong = "x";
    RunFields(FORM_DIALOG, Fields, [&](WindowId Dialog) {
        Shown = DialogText(Dialog, 1001);
        ShownLong = DialogText(Dialog, 1004);
        SetDialogItemText(Dialog, 1001, "mc-intyre o'neil");
        // With a limit of 2000 the field itself takes all 1200 characters, so the 999 that come
        // back are the work of the read and not of the text limit.
        SetDialogItemText(Dialog, 1004, std::string(1200, 'y').c_str());
    });
    EXPECT_EQ(Shown, "old name");
    EXPECT_EQ(ShownLong, "");
    ASSERT_NE(Name, nullptr);
    // FIXUP_VALUE sets capitals at the start and after a hyphen, a blank and an apostrophe, as
    // this one name shows.
    EXPECT_STREQ(Name, "Mc-Intyre O'Neil");
    ASSERT_NE(Long, nullptr);
    EXPECT_EQ(std::string(Long), std::string(999, 'y'));
    std::free(Name);
    std::free(Long);
}

TEST_F(FIELD_SUITE(FieldTest), AStringFieldTakesItsTextLimitFromTheTable) {
    char* Name = CopyString("");
    const FieldDescriptorStruct Fields[] = {EntryField(1001, &Name, STRING_VALUE, 4), {}};
    // The limit of 4 holds for text set by the program as well as for typing: "abcdefg" is cut to
    // "abcd" on its way into the field, before anything is stored.
    RunFields(FORM_DIALOG, Fields, [](WindowId Dialog) { SetDialogItemText(Dialog, 1001, "abcdefg"); });
    EXPECT_STREQ(Name, "abcd");
    std::free(Name);
}

#ifndef TYRVANE_FIELD_TESTS_ON_DESKTOP
TEST(FieldsQueryWindowText, ANullStringPointerEndsTheProgramWithItsMessage) {
    // The block runs in a child process, since the call under test ends the program. The hook and
    // display routine set there do not reach the parent, so they need no restoring.
    EXPECT_EXIT(
        {
            SetMessageBoxHook([](const char*, const char* Text, MessageBoxIcon) {
                // Writes to stderr instead of recording in Boxes, because the child's memory is
                // lost with it and EXPECT_EXIT compares what the child wrote to stderr.
                std::fprintf(stderr, "box: %s\n", Text);
                return MBID_OK;
            });
            MessageDisplay = MessageDisplayRoutine;
            QueryWindowText(1, 1, nullptr);
        },
        ::testing::ExitedWithCode(1), "box: NULL value pointer in 'QueryWindowText'");
}
#endif

// ---------------------------------------------------------------------------
// Which fields are shown and stored: dependencies, the skip flags, failing
// fields, hooks and the map.

TEST_F(FIELD_SUITE(FieldTest), AFieldWhoseDependencyFailsIsDisabledShowsNothingAndKeepsItsValue) {
    int Mode = 3;
    int Dependent = 42, Free = 7;
    // A dependency names a variable, how many values follow, and the values; it holds while the
    // variable equals one of them. Mode 3 is neither 1 nor 2, so the first field is disabled.
    // InMode3 has its match in the fifth and last place, so the search has to go through a full
    // array.
    const FieldDepsDescrStruct OnlyInModes1And2 = {&Mode, 2, {1, 2, 0, 0, 0}};
    const FieldDepsDescrStruct InMode3 = {&Mode, 5, {9, 9, 9, 9, 3}};
    FieldDescriptorStruct Fields[] = {EntryField(1001, &Dependent, INTEGER_VALUE), EntryField(1002, &Free, INTEGER_VALUE), {}};
    Fields[0].Dependencies = &OnlyInModes1And2;
    Fields[1].Dependencies = &InMode3;
    std::string Shown, ShownFree;
    int Enabled = -1, EnabledFree = -1, Focus = -1;
    RunFields(FORM_DIALOG, Fields, [&](WindowId Dialog) {
        Shown = DialogText(Dialog, 1001);
        ShownFree = DialogText(Dialog, 1002);
        Enabled = IsDialogItemEnabled(Dialog, 1001);
        EnabledFree = IsDialogItemEnabled(Dialog, 1002);
        Focus = QueryDialogFocus(Dialog);
        // Text is put into the disabled field as well, to show that storing passes it over:
        // Dependent stays 42 although its field now reads "1".
        SetDialogItemText(Dialog, 1001, "1");
        SetDialogItemText(Dialog, 1002, "8");
    });
    EXPECT_EQ(Shown, "");
    EXPECT_EQ(Enabled, 0);
    EXPECT_EQ(Focus, 1002);   // the first tab stop that can take the focus
    EXPECT_EQ(Dependent, 42);
    EXPECT_EQ(ShownFree, "7");
    EXPECT_EQ(EnabledFree, 1);
    EXPECT_EQ(Free, 8);
}

TEST_F(FIELD_SUITE(FieldTest), ADependencyFollowsTheVariableAtTheFieldsNextNotification) {
    int Mode = 0, Count = 5;
    // The count limits the search to the first value. Mode starts at 0, which would match the
    // zeros behind it if they were looked at, and the field would then be enabled from the start.
    const FieldDepsDescrStruct InMode1 = {&Mode, 1, {1, 0, 0, 0, 0}};
    FieldDescriptorStruct Fields[] = {EntryField(1002, &Count, INTEGER_VALUE), {}};
    Fields[0].Dependencies = &InMode1;
    int Before = -1, After = -1;
    RunFields(FORM_DIALOG, Fields, [&](WindowId Dialog) {
        Before = IsDialogItemEnabled(Dialog, 1002);
        Mode = 1;   // as a hook of another field would
        SetDialogItemText(Dialog, 1002, "6");   // the field's own change notification
        After = IsDialogItemEnabled(Dialog, 1002);
    });
    EXPECT_EQ(Before, 0);
    EXPECT_EQ(After, 1);
    EXPECT_EQ(Count, 6);
}

TEST_F(FIELD_SUITE(FieldTest), EnablingADependentFieldKeepsTheFocusWhereItIs) {
    int Mode = 1, Count = 5;
    const FieldDepsDescrStruct InMode1 = {&Mode, 1, {1, 0, 0, 0, 0}};
    FieldDescriptorStruct Fields[] = {EntryField(1001, &Count, INTEGER_VALUE), {}};
    Fields[0].Dependencies = &InMode1;
    int Focus = -1;
    RunFields(FORM_DIALOG, Fields, [&](WindowId Dialog) {
        // Every change notification re-evaluates the dependency.
        SetDialogItemText(Dialog, 1001, "1");
        SetDialogItemText(Dialog, 1001, "12");
        // Enabling a field that is already enabled must not move the focus. If it did, a user
        // typing here would be thrown out of the field at the first character.
        Focus = QueryDialogFocus(Dialog);
    });
    EXPECT_EQ(Focus, 1001);
    EXPECT_EQ(Count, 12);
}

TEST_F(FIELD_SUITE(FieldTest), NoCaptureFieldsAreShownButNotStoredAndNoInitializeOnesTheOtherWayRound) {
    int Shown = 1, Stored = 2;
    // The two flags work against each other's halves of the round trip. The "10" typed into the
    // first field is dropped and Shown stays 1; the second field opens empty although Stored is 2,
    // yet its "20" is stored.
    const FieldDescriptorStruct Fields[] = {
        EntryField(1001, &Shown, INTEGER_VALUE | NO_CAPTURE),
        EntryField(1002, &Stored, INTEGER_VALUE | NO_INITIALIZE),
        {}};
    std::string Text1, Text2;
    RunFields(FORM_DIALOG, Fields, [&](WindowId Dialog) {
        Text1 = DialogText(Dialog, 1001);
        Text2 = DialogText(Dialog, 1002);
        SetDialogItemText(Dialog, 1001, "10");
        SetDialogItemText(Dialog, 1002, "20");
    });
    EXPECT_EQ(Text1, "1");
    EXPECT_EQ(Text2, "");
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(Stored, 20);
}

// The hooks below are plain functions without a context of their own, so they leave their traces
// here. A test that uses them has to reset these first, as the counts and lists outlive it.
int InitCalls = 0, CaptureCalls = 0;
std::vector<std::pair<int, int>> Responses, Validations;

// Counts the call through the comma operator and then returns 0, which the framework takes as
// failure. CountingCapture does the same for storing.
int FailingInit(WindowId, const FieldDescriptorStruct*) { return ++InitCalls, 0; }
int CountingCapture(WindowId, const FieldDescriptorStruct*) { return ++CaptureCalls, 0; }
// Notes which field was meant and the notification code from the upper half of Parm1. Validate
// keeps the same pairs in a list of its own, so that the two kinds of hook can be compared.
void Respond(WindowId, std::uint32_t, std::uint32_t Parm1, std::uint32_t, const FieldDescriptorStruct* F) {
    Responses.emplace_back(F->FieldId, static_cast<int>(Parm1 >> 16));
}
void Validate(WindowId, std::uint32_t, std::uint32_t Parm1, std::uint32_t, const FieldDescriptorStruct* F) {
    Validations.emplace_back(F->FieldId, static_cast<int>(Parm1 >> 16));
}

TEST_F(FIELD_SUITE(FieldTest), InitializeStopsAtTheFirstFailingFieldWhileCaptureTriesThemAll) {
    InitCalls = CaptureCalls = 0;
    int Before = 1, After = 2;
    FieldDescriptorStruct Fields[] = {
        EntryField(1001, &Before, INTEGER_VALUE), EntryField(1002, nullptr, 0), EntryField(1004, &After, INTEGER_VALUE), {}};
    // The middle field has no variable, just two hooks that fail. When the dialog is filled, the
    // field before it shows "1", the failure ends the work and the field after it stays empty.
    // When the dialog is stored, the same failure does not stop the rest: 11 and 33 both arrive,
    // the latter from a field that was not filled in.
    Fields[1].InitFunc = FailingInit;
    Fields[1].CaptFunc = CountingCapture;
    std::string Text1, Text3;
    RunFields(FORM_DIALOG, Fields, [&](WindowId Dialog) {
        Text1 = DialogText(Dialog, 1001);
        Text3 = DialogText(Dialog, 1004);
        SetDialogItemText(Dialog, 1001, "11");
        SetDialogItemText(Dialog, 1004, "33");
    });
    EXPECT_EQ(InitResult, 0);
    EXPECT_EQ(Text1, "1");
    EXPECT_EQ(Text3, "");
    EXPECT_EQ(InitCalls, 1);
    EXPECT_EQ(CaptureCalls, 1);
    EXPECT_EQ(Before, 11);
    EXPECT_EQ(After, 33);
}

TEST_F(FIELD_SUITE(FieldTest), HooksHearTheirFieldsNotificationsAndValidationOnlyWhileEnabled) {
    Responses.clear();
    Validations.clear();
    int Mode = 0, A = 0, B = 0;
    const FieldDepsDescrStruct Never = {&Mode, 1, {1, 0, 0, 0, 0}};
    FieldDescriptorStruct Fields[] = {EntryField(1001, &A, INTEGER_VALUE), EntryField(1002, &B, INTEGER_VALUE), {}};
    for (FieldDescriptorStruct& F : Fields) {
        F.RespFunc = Respond;
        F.ValFunc = Validate;
    }
    Fields[1].Dependencies = &Never;
    RunFields(FORM_DIALOG, Fields, [&](WindowId Dialog) {
        // Opening the dialog, filling its fields and setting the first focus may already have
        // called the hooks. Clearing here leaves just the notifications of the three steps below.
        Responses.clear();
        Validations.clear();
        SetDialogItemText(Dialog, 1001, "5");
        SetDialogItemText(Dialog, 1002, "6");   // disabled, yet it notifies
        // The focus stands in 1001, the first field that can take it, so moving it to the check
        // box makes 1001 report EN_KILLFOCUS.
        SetDialogFocus(Dialog, 1003);
    });
    EXPECT_EQ(Responses, (std::vector<std::pair<int, int>>{{1001, EN_CHANGE}, {1002, EN_CHANGE}, {1001, EN_KILLFOCUS}}));
    // The change in 1002 is missing here although the list above has it: a disabled field's
    // response hook still hears it, while its validation is held back.
    EXPECT_EQ(Validations, (std::vector<std::pair<int, int>>{{1001, EN_CHANGE}, {1001, EN_KILLFOCUS}}));
}

TEST_F(FIELD_SUITE(FieldTest), TheMapTakesTheLastEntryOfAnIdAndLeavesOutIdsBeyondIt) {
    int First = 0, Second = 0;
    FieldDescriptorStruct Fields[] = {
        EntryField(1001, &First, INTEGER_VALUE), EntryField(1001, &Second, INTEGER_VALUE), EntryField(FIELD_MAP_SIZE, nullptr, 0), {}};
    // Later entries overwrite earlier ones under the same id. The map's valid ids end at
    // FIELD_MAP_SIZE - 1, so the last entry is one too high; it is left out without failing the
    // call, which still returns 1.
    EXPECT_EQ(InitFieldMap(Fields, FieldTableMap), 1);
    EXPECT_EQ(FieldTableMap[1001], &Fields[1]);
    // Notifications of controls beyond the map, or without an entry, are ignored.
    DialogRespond(1, WM_CONTROL, (EN_CHANGE << 16) | 0xffff, 0, FieldTableMap);
    // The calls here carry no expectation of their own: the test passes if they return. An id
    // without an entry has to be noticed before anything is read through the map.
    DialogValidate(1, WM_CONTROL, (EN_CHANGE << 16) | 1500, 0, FieldTableMap);
    DialogValidate(1, WM_CONTROL, (EN_CHANGE << 16) | 7, 0, FieldTableMap);
}

// ---------------------------------------------------------------------------
// Combo boxes and spin buttons.

const char* const Colours[] = {"red", "green", "blue"};
// Combo boxes and spin buttons store an index into this table, not a text: 0 is red, 1 green and 2
// blue.
const TableDescriptor ColourTable = {Colours, 3, 0};

TEST_F(FIELD_SUITE(FieldTest), AComboBoxListsItsTableSelectsItsValueAndKeepsItWhenNothingIsSelected) {
    const struct {
        int Value;
        int Choose;   // -1: deselect everything
        int Stored;
    } Cases[] = {{1, 2, 2}, {1, -1, 1}};
    for (const auto& Case : Cases) {
        int Colour = Case.Value;
        const FieldDescriptorStruct Fields[] = {
            {COMBO_BOX_CONTROL, 1101, &Colour, 0, &ColourTable, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr}, {}};
        std::string Shown;
        RunFields(KINDS_DIALOG, Fields, [&](WindowId Dialog) {
            Shown = DialogText(Dialog, 1101);
            if (Case.Choose >= 0) SendDialogItemMessage(Dialog, 1101, LM_SELECTITEM, static_cast<DialogParam>(Case.Choose), 1);
            else SendDialogItemMessage(Dialog, 1101, LM_SELECTITEM, static_cast<DialogParam>(Case.Value), 0);
        });
        EXPECT_EQ(Shown, "green");
        EXPECT_EQ(Colour, Case.Stored);
    }
}

TEST_F(FIELD_SUITE(FieldTest), ASpinButtonShowsItsEntryAndStoresTheOneShown) {
    int Colour = 0;
    const FieldDescriptorStruct Fields[] = {
        {SPIN_BUTTON_CONTROL, 1102, &Colour, 0, &ColourTable, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr}, {}};
    std::string Shown;
    RunFields(KINDS_DIALOG, Fields, [&](WindowId Dialog) {
        Shown = DialogText(Dialog, 1102);
        SendDialogItemMessage(Dialog, 1102, SPBM_SETCURRENTVALUE, 2, 0);
    });
    EXPECT_EQ(InitResult, 1);
    EXPECT_EQ(Shown, "red");
    EXPECT_EQ(Colour, 2);
}

TEST_F(FIELD_SUITE(FieldTest), ASpinButtonValueOutsideItsTableFailsTheDialogsInitialisation) {
    int Colour = 3, Later = 4;
    const FieldDescriptorStruct Fields[] = {
        {SPIN_BUTTON_CONTROL, 1102, &Colour, 0, &ColourTable, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        EntryField(1104, &Later, INTEGER_VALUE),
        {}};
    std::string Shown = "x";
    // Index 3 is one past the last of the three entries, so the spin button fails and filling
    // stops there. The entry field after it stays empty, and Shown begins as "x" so that the empty
    // text is known to have come from the dialog.
    RunFields(KINDS_DIALOG, Fields, [&](WindowId Dialog) { Shown = DialogText(Dialog, 1104); });
    EXPECT_EQ(InitResult, 0);
    EXPECT_EQ(Shown, "");
}

// ---------------------------------------------------------------------------
// Multi-line fields: joined when shown, wrapped when stored.

struct Lines {
    // Owns up to three heap strings, as a multi-line field expects them. Storing a field may
    // replace the pointers in place; the destructor then frees whatever they hold at the end, and
    // null is harmless to free.
    char* L[3] = {nullptr, nullptr, nullptr};
    // Takes at most three texts, the size of the array. A null text, or one left out, stays a null
    // line, which is not the same as an empty one.
    explicit Lines(std::initializer_list<const char*> Texts) {
        int I = 0;
        for (const char* T : Texts) L[I++] = T != nullptr ? CopyString(T) : nullptr;
    }
    ~Lines() {
        for (char* Line : L) std::free(Line);
    }
    // Writes a null line as "<null>", so that a comparison can tell it from an empty string.
    std::vector<std::string> Texts() const {
        std::vector<std::string> Result;
        for (char* Line : L) Result.push_back(Line != nullptr ? Line : "<null>");
        return Result;
    }
};

TEST_F(FIELD_SUITE(FieldTest), LinesAreJoinedWithBlanksOneWayInAMultilineEditAndAnotherInAnEntryField) {
    // In these cases the multi-line edit gets a blank just between neighbouring lines that both
    // have text, so an empty line between "abc" and "def" gives "abcdef". The combined field puts
    // one after each line with text except the last of the three, which gives "abc def" there and
    // leaves a blank at the end of "abc ". Neither adds one where a line already ends or the next
    // begins with a blank.
    const struct {
        std::initializer_list<const char*> Texts;
        const char* Multiline;
        const char* Combined;
    } Cases[] = {
        {{"abc", "", "def"}, "abcdef", "abc def"},
        {{"abc", nullptr, "def"}, "abcdef", "abc def"},
        {{"abc ", "def", "ghi"}, "abc def ghi", "abc def ghi"},
        {{"abc", " def", nullptr}, "abc def", "abc def "},
        {{"", "abc", ""}, "abc", "abc "},
    };
    for (const auto& Case : Cases) {
        Lines Multi(Case.Texts), Combined(Case.Texts);
        // The 3 and the 10 in the entries are the number of lines and their width. NO_CAPTURE
        // keeps the closing dialog from wrapping the shown text back into the lines.
        const FieldDescriptorStruct Fields[] = {
            {MULTILINE_ENTRY_CONTROL, 1103, Multi.L, NO_CAPTURE, nullptr, 3, 10, nullptr, nullptr, nullptr, nullptr, nullptr},
            {MULTILINE_COMBINED_ENTRY_CONTROL, 1105, Combined.L, NO_CAPTURE, nullptr, 3, 10, nullptr, nullptr, nullptr, nullptr, nullptr},
            {}};
        std::string ShownMulti, ShownCombined;
        RunFields(KINDS_DIALOG, Fields, [&](WindowId Dialog) {
            ShownMulti = DialogText(Dialog, 1103);
            ShownCombined = DialogText(Dialog, 1105);
        });
        EXPECT_EQ(InitResult, 1);
        EXPECT_EQ(ShownMulti, Case.Multiline);
        EXPECT_EQ(ShownCombined, Case.Combined);
    }
}

TEST_F(FIELD_SUITE(FieldTest), LinesThatDoNotFitTheTextBufferFailTheField) {
    std::string Long(600, 'x');
    // Each line keeps to the width of 600 given in the table. It is the joined text, some 1200
    // characters, that is too long.
    Lines Text({Long.c_str(), Long.c_str(), nullptr});
    const FieldDescriptorStruct Fields[] = {
        {MULTILINE_ENTRY_CONTROL, 1103, Text.L, NO_CAPTURE, nullptr, 3, 600, nullptr, nullptr, nullptr, nullptr, nullptr}, {}};
    RunFields(KINDS_DIALOG, Fields);
    EXPECT_EQ(InitResult, 0);
}

#ifndef TYRVANE_FIELD_TESTS_ON_DESKTOP
TEST(SplitUpMultiline, TextIsWrappedAtBlanksIntoTheLines) {
    // The width is 10 throughout. A word longer than that fails the call: "abcdefghijk" has 11
    // letters and leaves the lines empty, while "one two" before a 16-letter word is kept. Line
    // ends are removed without a blank in their place, so "line" and "second" become one word of
    // exactly 10, which still fits. The 19 characters from "aaa" to "eee" are within the 20 that
    // two lines offer, but wrapping at blanks leaves "eee" no room.
    const struct {
        const char* Text;
        int NumberOfLines;
        int Result;
        std::vector<std::string> Lines;
    } Cases[] = {
        {"the quick brown fox jumps", 3, 1, {"the quick", "brown fox", "jumps"}},
        {"the quick brown fox jumps over", 3, 1, {"the quick", "brown fox", "jumps over"}},
        {"abcdefghijk lm", 3, 0, {"", "", ""}},
        {"one two threefourfivesix", 3, 0, {"one two", "", ""}},
        {"first line\n\nsecond", 3, 1, {"first", "linesecond", ""}},   // no line end stays
        {"trailing blanks   \n  ", 3, 1, {"trailing", "blanks", ""}},
        {"aaa bbb ccc ddd eee", 2, 1, {"aaa bbb", "ccc ddd"}},   // the rest is dropped
        {"", 3, 1, {"", "", ""}},
    };
    for (const auto& Case : Cases) {
        // The lines start with a text, so an empty result shows that the call replaced them and
        // did not merely leave them alone.
        Lines Old({"old", "old", "old"});
        char Buffer[1000];
        // SplitUpMultiline takes a writable buffer, so each case's constant text is copied first.
        std::snprintf(Buffer, sizeof Buffer, "%s", Case.Text);
        EXPECT_EQ(SplitUpMultiline(Buffer, Old.L, Case.NumberOfLines, 10), Case.Result) << Case.Text;
        std::vector<std::string> Got = Old.Texts();
        // The array has three lines, but the call was told of NumberOfLines of them; any line
        // beyond that still reads "old" and is left out of the comparison.
        Got.resize(static_cast<std::size_t>(Case.NumberOfLines));
        EXPECT_EQ(Got, Case.Lines) << Case.Text;
    }
}
#endif

TEST_F(FIELD_SUITE(FieldTest), TooMuchTextForAMultilineEditIsRefusedWithAWarningAndTheLinesKeepTheirValues) {
    Lines Old({"one", "two", nullptr});
    char Buffer[] = "abcdefghi abcdefghi abcdefghi";   // 29 characters for two lines of 10
    // The 29 characters exceed two times 10, so the text is refused before any line is touched. A
    // single overlong word, in contrast, fails after the lines have been changed.
    EXPECT_EQ(SplitUpMultiline(Buffer, Old.L, 2, 10), 0);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Title, "Warning");
    EXPECT_EQ(Boxes[0].Text, "Too much text");
    EXPECT_EQ(Old.Texts(), (std::vector<std::string>{"one", "two", "<null>"}));
}

TEST_F(FIELD_SUITE(FieldTest), MultilineFieldsStoreTheEditedTextWrapped) {
    Lines Multi({"old", nullptr, nullptr}), Combined({"old", "old", "old"}), TooLong({"keep", "keep", "keep"});
    const FieldDescriptorStruct Fields[] = {
        {MULTILINE_ENTRY_CONTROL, 1103, Multi.L, 0, nullptr, 3, 10, nullptr, nullptr, nullptr, nullptr, nullptr},
        {MULTILINE_COMBINED_ENTRY_CONTROL, 1105, Combined.L, 0, nullptr, 3, 10, nullptr, nullptr, nullptr, nullptr, nullptr},
        {MULTILINE_COMBINED_ENTRY_CONTROL, 1104, TooLong.L, 0, nullptr, 1, 10, nullptr, nullptr, nullptr, nullptr, nullptr},
        {}};
    int Limit = 0;
    RunFields(KINDS_DIALOG, Fields, [&](WindowId Dialog) {
        // The closing line end vanishes, and the third line, null before, becomes an empty string.
        SetDialogItemText(Dialog, 1103, "the quick brown fox\n");
        // "jumps over" would be exactly 10 characters, but with more text after it the line breaks
        // behind "jumps". In the wrapping test above the same two words end the text and stay on
        // one line.
        SetDialogItemText(Dialog, 1105, "jumps over the lazy dog");
        // The combined field takes lines times width characters.
        SetDialogItemText(Dialog, 1104, "0123456789abc");
        Limit = QueryDialogItemTextLength(Dialog, 1104);
        // Raising the limit lets all 13 characters into the field, which its own limit of 10 had
        // prevented. Storing then has to refuse them by itself: the line keeps its value, and
        // unlike the multi-line edit's refusal this one shows no box.
        SendDialogItemMessage(Dialog, 1104, EM_SETTEXTLIMIT, 100, 0);
        SetDialogItemText(Dialog, 1104, "0123456789abc");
    });
    EXPECT_EQ(Limit, 10);
    EXPECT_EQ(Multi.Texts(), (std::vector<std::string>{"the quick", "brown fox", ""}));
    EXPECT_EQ(Combined.Texts(), (std::vector<std::string>{"jumps", "over the", "lazy dog"}));
    EXPECT_EQ(TooLong.Texts(), (std::vector<std::string>{"keep", "keep", "keep"}));
    EXPECT_TRUE(Boxes.empty());
}

// ---------------------------------------------------------------------------
// Dates.

#ifndef TYRVANE_FIELD_TESTS_ON_DESKTOP
TEST(EncodeDate, AcceptsDdMmmYyWithItsMonthsCaseNormalised) {
    // An accepted date becomes the number yymmdd: "01jan96" gives 960101, and "28feb00" gives
    // 000228, which is 228. Zero means refused. The text must have exactly seven characters, so a
    // missing digit or a blank at the end refuses it. The month's case is corrected in the
    // caller's buffer for accepted dates, while a refused text is left as it came.
    const struct {
        const char* Date;
        long Encoded;
        const char* After;
    } Cases[] = {
        {"01jan96", 960101, "01Jan96"}, {"01JAN96", 960101, "01Jan96"}, {"31Dec99", 991231, "31Dec99"},
        {"00Jan96", 960100, "00Jan96"}, {"28feb00", 228, "28Feb00"},    {"29Feb96", 0, "29Feb96"},
        {"31Apr96", 0, "31Apr96"},      {"1Jan96", 0, "1Jan96"},        {"01Jan96 ", 0, "01Jan96 "},
        {"01Jxn96", 0, "01Jxn96"},      {"0aJan96", 0, "0aJan96"},      {"01Jan9x", 0, "01Jan9x"},
        {"", 0, ""},
    };
    for (const auto& Case : Cases) {
        char Date[16];
        std::snprintf(Date, sizeof Date, "%s", Case.Date);
        EXPECT_EQ(EncodeDate(Date), Case.Encoded) << Case.Date;
        EXPECT_STREQ(Date, Case.After);
    }
}
#endif

TEST_F(FIELD_SUITE(FieldTest), AnInvalidDateIsPutBackWithAWarningWhenTheFieldLosesTheFocus) {
    const struct {
        const char* Typed;
        const char* Shown;   // after the field lost the focus
        const char* Stored;
        std::size_t Warnings;
    } Cases[] = {
        {"32Jan96", "01Mar95", "01Mar95", 2},   // at the focus change and again on OK
        {"15aug96", "15aug96", "15aug96", 0},   // valid; the field keeps what was typed
        {"   ", "   ", "   ", 0},               // blanks are never checked
        {"", "", "", 0},
    };
    for (const auto& Case : Cases) {
        // SetUp empties the list once for the whole test, so each case has to do it again before
        // its warnings can be counted.
        Boxes.clear();
        char* Date = CopyString("01Mar95");
        const FieldDescriptorStruct Fields[] = {EntryField(1104, &Date, STRING_VALUE | DATE_VALUE), {}};
        std::string Shown;
        RunFields(KINDS_DIALOG, Fields, [&](WindowId Dialog) {
            SetDialogFocus(Dialog, 1104);
            SetDialogItemText(Dialog, 1104, Case.Typed);
            // Taking the focus away sets off the check. "32Jan96" brings the first warning here,
            // and the field goes back to the stored "01Mar95", which is what Shown then reads.
            SetDialogFocus(Dialog, 1105);
            Shown = DialogText(Dialog, 1104);
            // Puts the text in again while the focus is elsewhere, so no focus change checks it
            // and it is still there on OK. That check gives "32Jan96" its second warning and keeps
            // the stored date.
            SetDialogItemText(Dialog, 1104, Case.Typed);
        });
        EXPECT_EQ(Shown, Case.Shown) << Case.Typed;
        EXPECT_STREQ(Date, Case.Stored) << Case.Typed;
        ASSERT_EQ(Boxes.size(), Case.Warnings) << Case.Typed;
        for (const Box& B : Boxes) {
            EXPECT_EQ(B.Title, "Warning");
            EXPECT_EQ(B.Text, "Date must be of the form 'ddMmmyy'");
        }
        std::free(Date);
    }
}

}  // namespace
