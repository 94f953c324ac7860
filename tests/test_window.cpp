// The main window as the client procedure sees it: the menu bar, keys with
// auto-repeat and focus loss, paint requests (ticks send none),
// close, messages posted from other threads, and the maximised state.
#include <QActionGroup>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "options.h"
#include "platform/canvas.h"
#include "platform/wavedevice.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "test_recorder.h"
#include "test_support.h"
#include "tyrvane.h"
#include "test_qt_support.h"
#include "windowproc.h"

namespace {

int CountOf(std::uint32_t Mess) { return static_cast<int>(Only(Mess).size()); }

// Key downs and key ups both arrive as WM_CHAR; the KC_KEYUP bit in Parm1 tells them apart.
std::vector<Received> Keys() { return Only(WM_CHAR); }

// Opens a real main window whose procedure is Recorder, so that each test can compare what it did
// to the window with the entries in Messages. Most tests clear Messages just before the action
// they check, because creating and showing the window has already left entries there.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the window is created, not after: creation itself sends WM_CREATE, which
        // one test expects at the front.
        Messages.clear();
        ASSERT_EQ(CreateMainWindow("Tyrvane", Recorder, &FrameId, &ClientId), 1);
        ShowMainWindow(0);
        Pump(50);
        Client = MainFrame()->centralWidget();
    }
    void TearDown() override { DestroyMainWindow(); }

    // Hands the event straight to the client widget, whether or not it has the focus. sendEvent
    // returns after the event is handled, so the tests can look at the messages without pumping.
    // No modifier is ever set; a capital letter differs only in its Text.
    void Key(QEvent::Type Type, int Key, const QString& Text, bool Repeat) {
        QKeyEvent Event(Type, Key, Qt::NoModifier, Text, Repeat);
        QCoreApplication::sendEvent(Client, &Event);
    }

    WindowId FrameId = 0, ClientId = 0;
    // Belongs to the frame, so it must not be used after DestroyMainWindow.
    QWidget* Client = nullptr;
};

TEST_F(WindowTest, CreationComesFirstAndTheMenuBarFollowsTheTable) {
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.front().Mess, WM_CREATE);
    QMainWindow* Main = MainFrame();
    EXPECT_EQ(Main->windowTitle(), "Tyrvane");
    EXPECT_FALSE(Main->windowIcon().isNull());
    // An item that opens a dialog ends with an ellipsis; shortcuts follow a
    // bar, a checkable item is marked [ ] and a radio item ( ), a key only
    // shown follows a tab; a submenu's items are indented under it.
    std::vector<std::string> Shown;
    // A std::function, because the lambda calls itself by name for submenus.
    std::function<void(QMenu*, const std::string&)> List = [&](QMenu* Menu, const std::string& Indent) {
        for (QAction* Item : Menu->actions()) {
            // A separator is listed without indent at whatever depth it stands.
            if (Item->isSeparator()) {
                Shown.push_back("-");
                continue;
            }
            std::string Line = Indent + Item->text().toStdString();
            if (!Item->shortcut().isEmpty()) Line += " | " + Item->shortcut().toString().toStdString();
            // Only an exclusive action group makes a radio item; a checkable item in no group, or
            // in one that is not exclusive, gets the square brackets.
            if (Item->isCheckable())
                Line += Item->actionGroup() != nullptr && Item->actionGroup()->isExclusive() ? " ( )" : " [ ]";
            Shown.push_back(Line);
            // A submenu follows directly after the item that opens it, two spaces deeper, so
            // "S&cenarios" stands at two spaces and its entries at four.
            if (Item->menu() != nullptr) List(Item->menu(), Indent + "  ");
        }
    };
    for (QAction* Menu : Main->menuBar()->actions()) {
        Shown.push_back(Menu->text().toStdString());
        List(Menu->menu(), "  ");
    }
    // Compared as a whole: a menu entry that is added, moved or reworded, even in its & mark, has
    // to change here at the same place.
    const std::vector<std::string> Expected = {
        "&File", "  &Open… | Ctrl+O", "  S&cenarios",
        "    &Demo — the pilot flies both ships: watch how it is done",
        "    &Jockey — you alone with the sun: learn to orbit (easiest)",
        "    &SitDuck — an enemy that never shoots: target practice (easy)",
        "    &Rocks — you among the asteroids, timed (harder)",
        "    D&efender — an enemy that shoots down what comes at it (harder)",
        "    &Tyrvane — the full duel, score kept (hardest)", "  &New…", "  &Save | Ctrl+S", "  Save &As… | Ctrl+Shift+S", "-",
        "  Open &Replay…", "  Save Rep&lay…", "-", "  New &Game | Ctrl+N", "  Network &duel\u2026", "  &Pause\tP [ ]", "  &Exit | Ctrl+Q",
        "&Game", "  Pilot &skill", "    &Trainee ( )", "    &Cadet ( )", "    &Pilot ( )", "    &Ace ( )", "-",
        "  Enemy: &automatic pilot ( )", "  Enemy: second &player ( )", "-", "  Second player's &keys…",
        "&Options", "  &Asteroids…", "  &Display…", "  &Enemy…", "  &General…", "  &Keys…", "  &Player…",
        "  &Spaceship…", "  &Sound…", "-", "  &Defaults", "  &Revert",
        "&View", "  &Full screen\tF11 [ ]", "  &Status line [ ]", "-", "  &Pause when inactive [ ]",
        "&Help", "  Help &index", "  &General help", "  &Using help", "-", "  &Product information…",
    };
    EXPECT_EQ(Shown, Expected);
    // File > Scenarios: the six built-in scenarios, each with its line.
    QMenu* Scenarios = Main->menuBar()->actions().at(0)->menu()->actions().at(1)->menu();
    // Found by position, as item 1 of the first menu; the assertion stops the test before a null
    // menu is used if the order has changed.
    ASSERT_NE(Scenarios, nullptr);
    std::vector<std::string> Items;
    for (QAction* Item : Scenarios->actions()) Items.push_back(Item->text().toStdString());
    const std::vector<std::string> ExpectedItems = {
        "&Demo — the pilot flies both ships: watch how it is done",
        "&Jockey — you alone with the sun: learn to orbit (easiest)",
        "&SitDuck — an enemy that never shoots: target practice (easy)",
        "&Rocks — you among the asteroids, timed (harder)",
        "D&efender — an enemy that shoots down what comes at it (harder)",
        "&Tyrvane — the full duel, score kept (hardest)",
    };
    EXPECT_EQ(Items, ExpectedItems);
    Messages.clear();
    Scenarios->actions().at(2)->trigger();
    ASSERT_EQ(CountOf(WM_COMMAND), 1);
    // The command's id is in the low 16 bits of Parm1, so the rest is masked off.
    EXPECT_EQ(Messages.back().Parm1 & 0xffff, static_cast<std::uint32_t>(IDM_SCENARIO_SITDUCK));
}

// Items are reached by position, and separators count as positions too, so moving an entry in the
// menu table can make these indices point at another command.
TEST_F(WindowTest, MenuItemsSendTheirCommandIds) {
    Messages.clear();
    QAction* Options = MainFrame()->menuBar()->actions().at(2);
    Options->menu()->actions().at(0)->trigger();
    ASSERT_EQ(CountOf(WM_COMMAND), 1);
    EXPECT_EQ(Messages.back().Parm1 & 0xffff, static_cast<std::uint32_t>(IDM_ASTEROID_OPTIONS));
    // An item of a submenu in a submenu.
    Messages.clear();
    QAction* Game = MainFrame()->menuBar()->actions().at(1);
    // Game is menu 1 and Pilot skill its item 0; in that submenu Trainee is 0, Cadet 1, Pilot 2
    // and Ace 3.
    Game->menu()->actions().at(0)->menu()->actions().at(3)->trigger();
    ASSERT_EQ(CountOf(WM_COMMAND), 1);
    EXPECT_EQ(Messages.back().Parm1 & 0xffff, static_cast<std::uint32_t>(IDM_SKILL_ACE));
}

// A key with text sends the character, so the same Key_A gives 'a' or 'A' depending on the text.
// Arrows and function keys have no text and send a code whose low byte is zero, such as 0x4800 for
// Up, which cannot be mistaken for a character. The release has to carry the same code as the
// press.
TEST_F(WindowTest, KeysCarryTheirCharacterCodes) {
    const struct {
        int QtKey;
        const char* Text;
        std::uint32_t Code;
    } Cases[] = {
        {Qt::Key_Up, "", 0x4800},   {Qt::Key_Left, "", 0x4b00}, {Qt::Key_Right, "", 0x4d00},
        {Qt::Key_Down, "", 0x5000}, {Qt::Key_F1, "", 0x3b00},   {Qt::Key_Space, " ", 0x20},
        {Qt::Key_A, "a", 'a'},      {Qt::Key_A, "A", 'A'},      {Qt::Key_Escape, "\x1b", 0x1b},
    };
    for (const auto& Case : Cases) {
        Messages.clear();
        Key(QEvent::KeyPress, Case.QtKey, Case.Text, false);
        Key(QEvent::KeyRelease, Case.QtKey, Case.Text, false);
        const auto Seen = Keys();
        ASSERT_EQ(Seen.size(), 2u) << Case.Code;
        EXPECT_EQ(Seen[0].Parm2, Case.Code);
        EXPECT_EQ(Seen[0].Parm1 & KC_KEYUP, 0u);
        EXPECT_EQ(Seen[1].Parm2, Case.Code);
        EXPECT_EQ(Seen[1].Parm1 & KC_KEYUP, KC_KEYUP);
    }
}

// One press and three repeats make four key downs, and the last release makes the single key up:
// five messages. The releases inside the auto-repeat pairs must not appear, or a held control
// would flicker off and on.
TEST_F(WindowTest, AHeldKeyRepeatsAsKeyDownsAndGoesUpOnce) {
    Messages.clear();
    Key(QEvent::KeyPress, Qt::Key_Down, "", false);
    for (int I = 0; I < 3; ++I) {   // Qt's auto-repeat: release and press pairs
        Key(QEvent::KeyRelease, Qt::Key_Down, "", true);
        Key(QEvent::KeyPress, Qt::Key_Down, "", true);
    }
    Key(QEvent::KeyRelease, Qt::Key_Down, "", false);
    const auto Seen = Keys();
    ASSERT_EQ(Seen.size(), 5u);
    for (int I = 0; I < 4; ++I) EXPECT_EQ(Seen[static_cast<std::size_t>(I)].Parm1 & KC_KEYUP, 0u);
    EXPECT_EQ(Seen[4].Parm1 & KC_KEYUP, KC_KEYUP);
}

TEST_F(WindowTest, LosingTheFocusReleasesEveryHeldKey) {
    Key(QEvent::KeyPress, Qt::Key_Up, "", false);
    Key(QEvent::KeyPress, Qt::Key_Space, " ", false);
    // Drops the two key downs, so that what is counted below comes from the focus loss alone.
    Messages.clear();
    QFocusEvent Out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(Client, &Out);
    auto Seen = Keys();
    ASSERT_EQ(Seen.size(), 2u);
    std::vector<std::uint32_t> Codes = {Seen[0].Parm2, Seen[1].Parm2};
    // Sorted because the order in which the held keys are released is not fixed by this test.
    std::sort(Codes.begin(), Codes.end());
    EXPECT_EQ(Codes, (std::vector<std::uint32_t>{0x20, 0x4800}));
    for (const Received& R : Seen) EXPECT_EQ(R.Parm1 & KC_KEYUP, KC_KEYUP);
    Messages.clear();
    Key(QEvent::KeyRelease, Qt::Key_Up, "", false);   // already up: nothing more
    EXPECT_TRUE(Keys().empty());
}

TEST_F(WindowTest, TicksSendNoPaintRequestsAndResizingAsksForPaint) {
    EXPECT_GE(CountOf(WM_PAINT), 1);
    // Showing the window has already asked for paint, so the checks below compare with this count
    // and not with zero.
    const int Paints = CountOf(WM_PAINT);
    StartTimer(ClientId, 1, 30);
    Pump(200);
    // A loose lower bound, since timers may run late on a busy machine; it only proves that ticks
    // did arrive.
    EXPECT_GE(CountOf(WM_TIMER), 3);
    EXPECT_EQ(CountOf(WM_PAINT), Paints);
    MainFrame()->resize(640, 520);
    Pump(50);
    EXPECT_GT(CountOf(WM_PAINT), Paints);
    const Rect Area = QueryWindowRect(ClientId);
    EXPECT_EQ(Area.xRight, Client->width());
    // The canvas has to follow the client area's new size as well, not just the rectangle reported
    // for it.
    EXPECT_EQ(CanvasRead(CanvasForWindow(ClientId)).Width, Client->width());
}

// The frame only passes the request on as WM_CLOSE. Recorder does not destroy the window, so it
// must still be visible afterwards.
TEST_F(WindowTest, ClosingTheFrameAsksTheProcedureInsteadOfClosing) {
    Messages.clear();
    MainFrame()->close();
    EXPECT_EQ(CountOf(WM_CLOSE), 1);
    EXPECT_TRUE(MainFrame()->isVisible());
}

TEST_F(WindowTest, MessagesPostedFromAnotherThreadArriveInOrder) {
    Messages.clear();
    std::thread Poster([this] {
        for (std::uint32_t I = 0; I < 100; ++I) PostWindowMessage(FrameId, MM_MCINOTIFY, I, 0);
    });
    // Joined before pumping: this thread is blocked until all 100 messages are posted, so they
    // must wait in a queue and come out in the order they went in.
    Poster.join();
    Pump(20);
    std::vector<std::uint32_t> Order;
    for (const Received& R : Messages)
        if (R.Mess == MM_MCINOTIFY) Order.push_back(R.Parm1);
    // Checked first because the loop below indexes up to 99.
    ASSERT_EQ(Order.size(), 100u);
    for (std::uint32_t I = 0; I < 100; ++I) EXPECT_EQ(Order[I], I);
}

// With the game's own procedure: a changed client area ends the game unscored.
TEST(MainWindow, ResizingStartsANewGameLaidOutForTheNewSize) {
    ResetWorld();
    WindowId FrameId, ClientId;
    ASSERT_EQ(CreateMainWindow("Tyrvane", MainWindowFunction, &FrameId, &ClientId), 1);
    MainClientWindow = ClientId;
    // The game now draws on the window's own canvas in place of the one ResetWorld made.
    MainPresentationSpace = CanvasForWindow(ClientId);
    ShowMainWindow(0);
    Pump(50);
    // Showing the window may have raised the flag already; cleared here, it can only be set again
    // by the resize.
    ForceNewGame = 0;
    MainFrame()->resize(900, 700);
    Pump(50);
    // Asked from the window, not taken as 900 by 700, because the menu bar uses part of the frame.
    const Rect Client = QueryWindowRect(ClientId);
    EXPECT_EQ(ForceNewGame, 1);
    EXPECT_EQ(Screen.Load().xRight, Client.xRight);
    EXPECT_EQ(Screen.Load().yTop, Client.yTop);
    // The y axis runs upwards, so the time stands 20 below the top edge: a client 600 high puts it
    // at 580.
    EXPECT_EQ(TimeDisplayY, Client.yTop - 20);
    // A paint without a change of size only clears the field.
    ForceNewGame = 0;
    MainWindowFunction(ClientId, WM_PAINT, 0, 0);
    EXPECT_EQ(ForceNewGame, 0);
    DestroyMainWindow();
    MainClientWindow = 0;
    // The window's canvas is no longer the game's to use, and a later ResetWorld would destroy
    // whatever this still named.
    MainPresentationSpace = 0;
    ResetGame();
}

}  // namespace

namespace {

// Takes the maximised state through the ini file and back: maximise a window, write the file,
// destroy the window, read the file and open a second window from what was read.
TEST(MainWindow, AMaximisedWindowIsRememberedAndOpensMaximisedNextTime) {
    char Template[] = "/tmp/tyrvane-max-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    const std::string Old = std::filesystem::current_path().string();
    std::filesystem::current_path(Template);
    WindowId FrameId, ClientId;
    ASSERT_EQ(CreateMainWindow("Tyrvane", Recorder, &FrameId, &ClientId), 1);
    MainFrameWindow = FrameId;
    ShowMainWindow(0);
    MainFrame()->showMaximized();
    Pump(50);
    // Written while the maximised window still exists. The test has not set Maximize itself, so
    // the 1 read back further down stems from the window's state.
    ASSERT_EQ(WriteIniFile(), 1);
    DestroyMainWindow();
    MainFrameWindow = 0;
    // Set to 0 so that the 1 expected after reading can come only from the file.
    Maximize = 0;
    ASSERT_EQ(ReadIniFile(), 1);
    EXPECT_EQ(Maximize, 1);
    ASSERT_EQ(CreateMainWindow("Tyrvane", Recorder, &FrameId, &ClientId), 1);
    ShowMainWindow(Maximize);
    Pump(50);
    EXPECT_EQ(MainWindowMaximized(), 1);
    DestroyMainWindow();
    // Maximize is a global and would otherwise carry over into later tests.
    Maximize = 0;
    // The old directory is restored before the temporary one, until now the current directory, is
    // deleted.
    std::filesystem::current_path(Old);
    std::filesystem::remove_all(Template);
}

}  // namespace
