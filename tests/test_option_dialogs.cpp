// The option dialogs as a player uses them: opened from the Options menu,
// moved through with Tab, typed into and closed with Enter or Escape, all as
// key events on the offscreen platform.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "controls.h"
#include "dialogfields.h"
#include "gamethread.h"
#include "help.h"
#include "objects.h"
#include "options.h"
#include "platform/dialogs.h"
#include "platform/helpwindow.h"
#include "platform/messagebox.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "test_file_dialog_answers.h"
#include "test_support.h"
#include "utils.h"
#include "windowproc.h"
#include "world.h"

namespace {

QWidget* OpenDialog() { return QApplication::activeModalWidget(); }

QWidget* Control(int Id) {
    QWidget* D = OpenDialog();
    return D != nullptr ? D->findChild<QWidget*>(QStringLiteral("control-%1").arg(Id)) : nullptr;
}

QWidget* Focused() {
    QWidget* F = QApplication::focusWidget();
    return F != nullptr ? F : OpenDialog();
}

void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) { QTest::keyClick(Focused(), Key, Modifiers); }

void Type(const std::string& Text) { QTest::keyClicks(Focused(), QString::fromLatin1(Text.c_str())); }

// Tab until the control has the focus (it takes at most one round).
void TabTo(int Id) {
    QWidget* Target = Control(Id);
    ASSERT_NE(Target, nullptr) << Id;
    for (int I = 0; I < 40 && QApplication::focusWidget() != Target; ++I) Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Target) << Id;
}

// Tab to an entry field, select its text and type over it.
void Enter(int Id, const std::string& Text) {
    TabTo(Id);
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(Text);
}

std::string Shown(int Id) {
    auto* Entry = qobject_cast<QLineEdit*>(Control(Id));
    return Entry != nullptr ? Entry->text().toStdString() : "<no entry field>";
}

std::string Tip(int Id) {
    QWidget* W = Control(Id);
    return W != nullptr ? W->toolTip().toStdString() : "<no control>";
}

// Every scenario parameter's value, as the scenario file would store it.
std::map<std::string, std::string> Values() {
    std::map<std::string, std::string> Result;
    for (const CfgRow& P : ScenarioParameters()) {
        std::ostringstream Text;
        if (P.Kind == CFG_FLOAT) Text << *static_cast<const float*>(P.Variable);
        else if (P.Kind == CFG_SOUND_LEVEL) Text << *static_cast<const std::uint32_t*>(P.Variable);
        else Text << *static_cast<const int*>(P.Variable);
        Result[P.Key] = Text.str();
    }
    return Result;
}

class OptionDialogTest : public GameTest {
protected:
    void TearDown() override {
        SetDialogHook(nullptr);
        GameTest::TearDown();
    }
    // Runs the Options command through the main window procedure; Drive
    // works the dialog with keys once it is up, and must end it.
    void Options(int Command, std::function<void()> Drive) {
        Opened = 0;
        SetDialogHook([this, Drive](WindowId Dialog, int ResourceId) {
            Opened = ResourceId;
            EXPECT_TRUE(QTest::qWaitForWindowActive(OpenDialog()));
            Handle = Dialog;
            Drive();
        });
        MainWindowFunction(2, WM_COMMAND, static_cast<std::uint32_t>(Command), 0);
        SetDialogHook(nullptr);
    }
    int Opened = 0;
    WindowId Handle = 0;
};

TEST_F(OptionDialogTest, EachCommandOpensItsDialogShowingTheValues) {
    const std::map<int, std::string> Expected = {
        {1010, "15"}, {1012, "60"}, {1013, "2.5"}, {1043, "0.8"}, {1044, "36000"}, {1041, "1"},
        {1050, "0x4800 \u00b7 Up arrow"}, {1051, "0x4b00 \u00b7 Left arrow"}, {1053, "' ' \u00b7 Space"},
        {1062, "1000"}, {1063, "9999"},
        {1074, "0.6"}, {1081, "50"},
    };
    for (const OptionDialog& D : OptionDialogs()) {
        SCOPED_TRACE(D.ResourceId);
        std::vector<int> Ids;
        for (const FieldDescriptorStruct* F = D.Fields; F->Kind != NULL_CONTROL; ++F) Ids.push_back(F->FieldId);
        Options(D.Command, [&] {
            // The first field has the focus; Tab visits every field in turn.
            ASSERT_NE(Control(Ids[0]), nullptr);
            for (const FieldDescriptorStruct* F = D.Fields; F->Kind != NULL_CONTROL; ++F) {
                if (const auto Value = Expected.find(F->FieldId); Value != Expected.end()) {
                    EXPECT_EQ(Shown(F->FieldId), Value->second);
                }
                if (F->Kind == CHECK_BOX_CONTROL) {
                    EXPECT_EQ(SendDialogItemMessage(Handle, F->FieldId, BM_QUERYCHECK, 0, 0), *static_cast<int*>(F->ValuePointer));
                }
            }
            Press(Qt::Key_Escape);
        });
        EXPECT_EQ(Opened, D.ResourceId);
    }
}

// Every field takes a new value by keyboard, and OK stores them all. The
// numbers lie within what each parameter takes.
TEST_F(OptionDialogTest, OkStoresWhatWasTypedInEveryField) {
    CfgChanged = 0;
    for (const OptionDialog& D : OptionDialogs()) {
        SCOPED_TRACE(D.ResourceId);
        std::map<const void*, int> Checks;
        Options(D.Command, [&] {
            for (const FieldDescriptorStruct* F = D.Fields; F->Kind != NULL_CONTROL; ++F) {
                if (F->Kind == CHECK_BOX_CONTROL) {
                    TabTo(F->FieldId);
                    Press(Qt::Key_Space);
                    Checks[F->ValuePointer] = 1 - *static_cast<int*>(F->ValuePointer);
                } else if ((F->Flags & KEY_CODE_VALUE) != 0) {
                    Enter(F->FieldId, "'" + std::string(1, static_cast<char>('a' + F->FieldId % 26)) + "'");
                } else {
                    Enter(F->FieldId, std::to_string(F->FieldId % 10 + 2));
                }
            }
            Press(Qt::Key_Return);
        });
        for (const FieldDescriptorStruct* F = D.Fields; F->Kind != NULL_CONTROL; ++F) {
            SCOPED_TRACE(F->FieldId);
            const int Typed = F->FieldId % 10 + 2;
            if (F->Kind == CHECK_BOX_CONTROL) EXPECT_EQ(*static_cast<int*>(F->ValuePointer), Checks[F->ValuePointer]);
            else if ((F->Flags & KEY_CODE_VALUE) != 0) EXPECT_EQ(*static_cast<int*>(F->ValuePointer), 'a' + F->FieldId % 26);
            else if ((F->Flags & FLOAT_VALUE) != 0) EXPECT_EQ(*static_cast<float*>(F->ValuePointer), static_cast<float>(Typed));
            else EXPECT_EQ(*static_cast<int*>(F->ValuePointer), Typed);
        }
        EXPECT_EQ(CfgChanged, 1);
    }
    EXPECT_EQ(ReloadTimeC, TruncateToInt(4.0 * 33 / 3));   // derived again with the new Speed (3)
}

TEST_F(OptionDialogTest, CancelChangesNothingAndKeepsAnEarlierChangeMarked) {
    for (int Changed : {0, 1}) {
        for (const OptionDialog& D : OptionDialogs()) {
            SCOPED_TRACE(D.ResourceId * 10 + Changed);
            const auto Before = Values();
            const int ReloadBefore = ReloadTimeC;
            CfgChanged = Changed;
            ForceNewGame = 0;
            Options(D.Command, [&] {
                for (const FieldDescriptorStruct* F = D.Fields; F->Kind != NULL_CONTROL; ++F) {
                    if (F->Kind == CHECK_BOX_CONTROL) {
                        TabTo(F->FieldId);
                        Press(Qt::Key_Space);
                    } else {
                        Enter(F->FieldId, "77");
                    }
                }
                Press(Qt::Key_Escape);
            });
            EXPECT_EQ(Values(), Before);
            EXPECT_EQ(ReloadTimeC, ReloadBefore);
            EXPECT_EQ(CfgChanged, Changed);
            EXPECT_EQ(ForceNewGame, 0);
        }
    }
}

// A value that cannot be read, or that lies outside what the game can use,
// is refused with a box that names the field and says what it takes; the
// field has the focus again, nothing is stored and the dialog stays open.
TEST_F(OptionDialogTest, ValuesTheGameCannotUseAreRefusedNamingTheField) {
    const struct {
        int Command;
        int Field;
        const char* Typed;
        const char* Said;   // "" when the value is taken
    } Cases[] = {
        {IDM_SOUND_OPTIONS, 1081, "250", "Volume takes a whole number from 0 to 100 (%). \"250\" is not one."},
        {IDM_SOUND_OPTIONS, 1081, "-5", "Volume takes a whole number from 0 to 100 (%). \"-5\" is not one."},
        {IDM_SOUND_OPTIONS, 1081, "37", ""},
        {IDM_SOUND_OPTIONS, 1081, " 100 ", ""},
        {IDM_SOUND_OPTIONS, 1081, "12abc", "Volume takes a whole number from 0 to 100 (%). \"12abc\" is not one."},
        {IDM_SOUND_OPTIONS, 1081, "", "Volume takes a whole number from 0 to 100 (%). It is empty."},
        {IDM_ASTEROID_OPTIONS, 1011, "0", "Breakup Factor takes a whole number from 1 to 360 (pieces). \"0\" is not one."},
        {IDM_GENERAL_OPTIONS, 1041, "0", "Speed takes a number from 0.1 to 10 (times). \"0\" is not one."},
        {IDM_GENERAL_OPTIONS, 1041, "nan", "Speed takes a number from 0.1 to 10 (times). \"nan\" is not one."},
        {IDM_GENERAL_OPTIONS, 1041, "2.5", ""},
        {IDM_SHIP_OPTIONS, 1072, "abc", "Reload Time takes a number from 0 to 60 (s). \"abc\" is not one."},
        {IDM_KEYS_OPTIONS, 1050, "x",
         "Fire Shells takes a key: press it in the field, or type its character between apostrophes ('f') or its "
         "code (0x4800). \"x\" is not one."},
        {IDM_KEYS_OPTIONS, 1050, "0", "Fire Shells takes a key: press it in the field, or type its character between "
                                      "apostrophes ('f') or its code (0x4800). \"0\" is not one."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Typed));
        SetDefaults(Tyrvane);
        const auto Before = Values();
        RecordedBoxes.clear();
        ForceNewGame = 0;
        bool Refocused = false;
        std::vector<RecordedBox> Boxes;
        Options(Case.Command, [&] {
            Enter(Case.Field, Case.Typed);
            if (Case.Typed[0] == '\0') Press(Qt::Key_Backspace);
            // Another field has the focus when OK is pressed.
            Press(Qt::Key_Tab);
            Press(Qt::Key_Return);
            Boxes = RecordedBoxes;
            Refocused = QApplication::focusWidget() == Control(Case.Field);
            // Still open: a usable value then goes through.
            if (!Boxes.empty()) {
                EXPECT_EQ(Values(), Before);
                Enter(Case.Field, "1");
                Press(Qt::Key_Return);
            }
        });
        EXPECT_EQ(ForceNewGame, 1);
        if (Case.Said[0] == '\0') {
            EXPECT_TRUE(Boxes.empty());
        } else {
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Title, "Warning");
            EXPECT_EQ(Boxes[0].Text, Case.Said);
            EXPECT_TRUE(Refocused);
            EXPECT_EQ(RecordedBoxes.size(), 1u);   // the usable value was taken
        }
    }
    EXPECT_EQ(Shown(1081), "<no entry field>");   // every dialog ended
}

// Each number's unit stands beside its field, from the table of ranges.
TEST_F(OptionDialogTest, EachNumberShowsItsUnit) {
    const std::map<int, std::string> Expected = {
        {1010 + IDC_UNIT_OFFSET, "px"}, {1012 + IDC_UNIT_OFFSET, "px/s"}, {1013 + IDC_UNIT_OFFSET, "s"},
        {1081 + IDC_UNIT_OFFSET, "%"}, {1073 + IDC_UNIT_OFFSET, "deg/s"}, {1034 + IDC_UNIT_OFFSET, "shells"},
    };
    for (const OptionDialog& D : OptionDialogs()) {
        Options(D.Command, [&] {
            for (const auto& [Id, Unit] : Expected) {
                char Text[64];
                if (QueryDialogItemText(Handle, Id, sizeof Text, Text) >= 0) {
                    EXPECT_EQ(std::string(Text), Unit) << Id;
                }
            }
            for (const FieldDescriptorStruct* F = D.Fields; F->Kind != NULL_CONTROL; ++F) {
                const ParameterRange* R = RangeOf(F->ValuePointer);
                if (F->Kind != ENTRY_CONTROL || (F->Flags & KEY_CODE_VALUE) != 0) continue;
                ASSERT_NE(R, nullptr) << F->FieldId;
                EXPECT_EQ(Tip(F->FieldId).rfind("Takes ", 0), 0u) << Tip(F->FieldId);
            }
            Press(Qt::Key_Escape);
        });
    }
}

TEST_F(OptionDialogTest, ExplosionLifeBuildsTheImageForItsCycles) {
    Options(IDM_GENERAL_OPTIONS, [] {
        Enter(1043, "1.6");
        Press(Qt::Key_Return);
    });
    EXPECT_EQ(ExplosionLifeC, 52);
    // Frame I is the outline scaled by 2 I / 52: frame 26 is the outline itself.
    const Image& Base = *ExplosionPrototype.Images;
    EXPECT_EQ(ExplosionImage[26].Outline[0].x, Base.Outline[0].x);
    EXPECT_EQ(ExplosionImage[26].Outline[0].y, Base.Outline[0].y);
    EXPECT_EQ(ExplosionImage[51].Outline[0].x, TruncateToInt(static_cast<double>(Base.Outline[0].x * (2.0f * 51 / 52))));
}

TEST_F(OptionDialogTest, TheFireKeyShowsItsCodeItsKeyAndTakesACharacter) {
    Options(IDM_KEYS_OPTIONS, [] {
        EXPECT_EQ(Shown(1050), "0x4800 \u00b7 Up arrow");
        EXPECT_EQ(Tip(1050), "Up arrow");
        EXPECT_EQ(Tip(1051), "Left arrow");
        EXPECT_EQ(Tip(1052), "Right arrow");
        EXPECT_EQ(Tip(1053), "Space");
        EXPECT_EQ(Tip(1054), "Down arrow");
        Enter(1050, "abc");
        EXPECT_NE(Tip(1050).find("('f')"), std::string::npos);   // how a key is written
        Enter(1050, "0x1234");
        EXPECT_EQ(Tip(1050), "No key gives the code 0x1234");
        Enter(1050, "'f'");
        EXPECT_EQ(Tip(1050), "f");
        // A key pressed in a key's field is taken as it is: a key without
        // a character, and Space.
        TabTo(1051);
        Press(Qt::Key_Home);
        EXPECT_EQ(Shown(1051), "0x4700 \u00b7 Home");
        EXPECT_EQ(Tip(1051), "Home");
        TabTo(1054);
        Press(Qt::Key_F5);
        EXPECT_EQ(Shown(1054), "0x3f00 \u00b7 F5");
        TabTo(1052);
        Press(Qt::Key_Space);
        EXPECT_EQ(Shown(1052), "' ' \u00b7 Space");
        Press(Qt::Key_Return);
    });
    EXPECT_EQ(KeyCodeFire, 'f');
    EXPECT_EQ(KeyCodeRotateCCW, 0x4700);
    EXPECT_EQ(KeyCodeRotateCW, 0x20);
    EXPECT_EQ(KeyCodeThrust, 0x3f00);
    InitializeForGame();
    ASSERT_NE(PlayerShip, nullptr);
    MainWindowFunction(2, WM_CHAR, 0, 'f');
    TakePlayerControls(PlayerShip);   // as the next cycle does
    EXPECT_EQ(PlayerShip->Fire, 1);
    MainWindowFunction(2, WM_CHAR, KC_KEYUP, 'f');
    MainWindowFunction(2, WM_CHAR, 0, KEY_CODE_UP);
    TakePlayerControls(PlayerShip);
    EXPECT_EQ(PlayerShip->Fire, 0);
    MainWindowFunction(2, WM_CHAR, KC_KEYUP, KEY_CODE_UP);
    ReturnAllObjects();
}

TEST_F(OptionDialogTest, OkWithoutAChangeStillCountsAsOneAndStartsANewGame) {
    CfgChanged = 0;
    ForceNewGame = 0;
    const auto Before = Values();
    Options(IDM_DISPLAY_OPTIONS, [] { Press(Qt::Key_Return); });
    EXPECT_EQ(Values(), Before);
    EXPECT_EQ(CfgChanged, 1);
    EXPECT_EQ(ForceNewGame, 1);
}

// Every option can be changed, saved, opened again and reverted through the
// menus alone.
TEST_F(OptionDialogTest, ChangedSavedReopenedAndRevertedThroughTheMenus) {
    auto Menu = [](int Id) { MainWindowFunction(2, WM_COMMAND, static_cast<std::uint32_t>(Id), 0); };
    Options(IDM_SHIP_OPTIONS, [] {
        Enter(1072, "0.5");
        Press(Qt::Key_Return);
    });
    {
        FileDialogAnswers Dialog({Directory + "/mine.cfg"});
        Menu(IDM_SAVE_AS);
    }
    EXPECT_STREQ(CfgFileName, "mine.cfg");
    EXPECT_EQ(CfgChanged, 0);
    Options(IDM_SHIP_OPTIONS, [] {
        Enter(1072, "0.9");
        Press(Qt::Key_Return);
    });
    BoxAnswer = MBID_DISCARD;   // revert drops the change
    Menu(IDM_REVERT);
    EXPECT_EQ(ReloadTimeS, 0.5f);
    Menu(IDM_DEFAULTS);
    EXPECT_EQ(ReloadTimeS, 0.3f);
    EXPECT_STREQ(CfgFileName, "tyrvane.cfg");
    BoxAnswer = MBID_DISCARD;   // do not save the defaults
    {
        FileDialogAnswers Dialog({Directory + "/mine.cfg"});
        Menu(IDM_OPEN);
    }
    EXPECT_EQ(ReloadTimeS, 0.5f);
    EXPECT_STREQ(CfgFileName, "mine.cfg");
    EXPECT_EQ(ReloadTimeC, TruncateToInt(0.5 * 33));
}


// F1 and the Help button show the dialog's own panel, beside the dialog.
TEST_F(OptionDialogTest, F1AndTheHelpButtonShowTheDialogsPanel) {
    std::filesystem::copy_file(TYRVANE_BIN_DIR "/tyrvane.hlp", "tyrvane.hlp");
    SetHelpDataDirectory(Directory.c_str());
    InitializeHelp();
    ASSERT_EQ(HelpIsEnabled(), 1);
    for (const auto& [Command, Title] : std::vector<std::pair<int, std::string>>{
             {IDM_GENERAL_OPTIONS, "General Options"}, {IDM_KEYS_OPTIONS, "Control Keys"}}) {
        SCOPED_TRACE(Title);
        std::vector<std::string> Headings;
        Options(Command, [&Headings] {
            for (bool ByButton : {false, true}) {
                DestroyHelpWindow();
                // The help window came to the front; back to the dialog.
                OpenDialog()->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(OpenDialog()));
                if (ByButton) {
                    TabTo(DID_HELP_BUTTON);
                    Press(Qt::Key_Space);
                } else {
                    Press(Qt::Key_F1);
                }
                QTest::qWait(20);
                const HelpWindowState Help = QueryHelpWindow();
                Headings.push_back(Help.Visible != 0 ? Help.Heading : "(no help)");
                EXPECT_EQ(Help.Blocked, 0);
            }
            EXPECT_NE(OpenDialog(), nullptr);   // the dialog stays open
            Press(Qt::Key_Escape);
        });
        EXPECT_EQ(Headings, std::vector<std::string>({Title, Title}));
    }
    FinalizeHelp();
    SetHelpDataDirectory(nullptr);
}

// Whatever is typed into a field, a game must go on: each extreme value
// (none, negative, huge, not a number at all) in every field, then a minute
// of Demo, the pilot flying both ships.
struct FieldCase {
    int Command;
    int FieldId;
    bool IsCheckBox;
    int Format;
};

std::vector<FieldCase> EveryField() {
    std::vector<FieldCase> Cases;
    for (const OptionDialog& D : OptionDialogs())
        for (const FieldDescriptorStruct* F = D.Fields; F->Kind != NULL_CONTROL; ++F)
            Cases.push_back({D.Command, F->FieldId, F->Kind == CHECK_BOX_CONTROL, F->Flags & (INTEGER_VALUE | FLOAT_VALUE | KEY_CODE_VALUE)});
    return Cases;
}

std::vector<std::string> ExtremeValues(const FieldCase& C) {
    if (C.IsCheckBox) return {"toggled"};
    switch (C.Format) {
    case FLOAT_VALUE: return {"0", "-7", "1e38", "-1e38", "inf", "nan", "abc"};
    case KEY_CODE_VALUE: return {"0", "-7", "0xffffffff", "abc"};
    default: return {"0", "-7", "99999999999", "-99999999999", "abc"};
    }
}

// Plays games one after another, as the game thread does but without
// waiting for ticks, for Seconds of game time; returns the most objects
// that were in flight at once.
int Play(int Seconds) {
    ForceNewGame = 0;
    InitializeForGame();
    Cycle = 0;
    int MostAlive = 0;
    for (int Step = 0; Step < Seconds * CYCLES_PER_SECOND; ++Step) {
        if (RunOneCycle(0) != 0) {
            InitializeForGame();
            Cycle = 0;
            continue;
        }
        MostAlive = std::max(MostAlive, SizeOfList(ObjectList));
        Cycle = Cycle + 1;
    }
    ReturnAllObjects();
    return MostAlive;
}

class ExtremeValueTest : public OptionDialogTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(ExtremeValueTest, AMinuteOfDemoGoesOn) {
    const FieldCase& C = GetParam();
    for (const std::string& Value : ExtremeValues(C)) {
        SCOPED_TRACE(Value);
        ResetWorld();
        SetDefaults(Demo);
        RecordedBoxes.clear();
        bool Refused = false;
        Options(C.Command, [&] {
            if (C.IsCheckBox) {
                TabTo(C.FieldId);
                Press(Qt::Key_Space);
            } else {
                Enter(C.FieldId, Value);
            }
            Press(Qt::Key_Return);
            // A value the game cannot use is refused, the field focused
            // again; the player gives up on it.
            Refused = !RecordedBoxes.empty();
            if (Refused) {
                EXPECT_EQ(QApplication::focusWidget(), Control(C.FieldId));
                Press(Qt::Key_Escape);
            }
        });
        EXPECT_EQ(ForceNewGame, Refused ? 0 : 1);
        EXPECT_EQ(RecordedBoxes.size(), Refused ? 1u : 0u);
        EXPECT_LE(Play(60), MAX_LIVE_OBJECTS);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryField, ExtremeValueTest, ::testing::ValuesIn(EveryField()),
                         [](const ::testing::TestParamInfo<FieldCase>& Info) { return std::to_string(Info.param.FieldId); });

}  // namespace
