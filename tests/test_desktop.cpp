// The desktop services of the window layer as the client procedure sees
// them: the title, the banner over the field, full screen, the messages of
// an open menu and of minimising, held keys released on request, checked
// items, the preferences file, and game controllers through SDL's virtual
// joystick.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <SDL2/SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/canvas.h"
#include "platform/desktop.h"
#include "platform/gamecontroller.h"
#include "platform/menu.h"
#include "platform/preferences.h"
#include "platform/window.h"
#include "platform/window_internal.h"
#include "resources/resource_ids.h"
#include "test_cfg_support.h"
#include "test_recorder.h"
#include "test_support.h"
#include "test_qt_support.h"
#include "commands.h"
#include "controls.h"
#include "enemy.h"

namespace {

class DesktopWindow : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SetPreferencesDirectory(Directory.c_str());
        Messages.clear();
        ASSERT_EQ(CreateMainWindow("Tyrvane", Recorder, &FrameId, &ClientId), 1);
        ShowMainWindow(0);
        Pump(50);
        Client = MainFrame()->centralWidget();
    }
    void TearDown() override {
        DestroyMainWindow();
        SetPreferencesDirectory(nullptr);
        GameTest::TearDown();
    }
    QImage Shown() { return Client->grab().toImage(); }

    WindowId FrameId = 0, ClientId = 0;
    QWidget* Client = nullptr;
};

TEST_F(DesktopWindow, TheTitleNamesTheScenarioFileAndMarksUnsavedChanges) {
    auto Title = [] { return MainFrame()->windowTitle().replace(QStringLiteral("[*]"), QString()).toStdString(); };
    const std::string Old = CfgFileName;
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "demo.cfg");
    CfgChanged = 0;
    UpdateWindowTitle();
    EXPECT_EQ(Title(), "Tyrvane \u2014 demo.cfg");
    EXPECT_FALSE(MainFrame()->isWindowModified());
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "scenarios/mine.cfg");
    CfgChanged = 1;
    UpdateWindowTitle();
    EXPECT_EQ(Title(), "Tyrvane \u2014 mine.cfg");
    EXPECT_TRUE(MainFrame()->isWindowModified());
    CfgChanged = 0;
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Old.c_str());
}

// Where the player looks for the opponent: any but the plain pilot is named.
TEST_F(DesktopWindow, TheTitleNamesAnOpponentOtherThanThePlainPilot) {
    auto Title = [] { return MainFrame()->windowTitle().replace(QStringLiteral("[*]"), QString()).toStdString(); };
    const std::string Old = CfgFileName;
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", "tyrvane.cfg");
    const struct {
        PilotSkill Skill;
        EnemyFlyer Flyer;
        int AutoPlay;
        const char* Title;
    } Cases[] = {
        {SKILL_PILOT, ENEMY_AUTOMATIC_PILOT, 0, "Tyrvane \u2014 tyrvane.cfg"},
        {SKILL_TRAINEE, ENEMY_AUTOMATIC_PILOT, 0, "Tyrvane \u2014 tyrvane.cfg \u2014 Enemy: Trainee"},
        {SKILL_ACE, ENEMY_AUTOMATIC_PILOT, 0, "Tyrvane \u2014 tyrvane.cfg \u2014 Enemy: Ace"},
        {SKILL_CADET, ENEMY_SECOND_PLAYER, 0, "Tyrvane \u2014 tyrvane.cfg \u2014 Two players"},
        // Auto play flies both ships: the pilot is the opponent again.
        {SKILL_CADET, ENEMY_SECOND_PLAYER, 1, "Tyrvane \u2014 tyrvane.cfg \u2014 Enemy: Cadet"},
    };
    for (const auto& Case : Cases) {
        EnemyPilotSkill = Case.Skill;
        EnemyFlownBy = Case.Flyer;
        EnableAutoPlay = Case.AutoPlay;
        UpdateWindowTitle();
        EXPECT_EQ(Title(), Case.Title);
    }
    std::snprintf(CfgFileName, sizeof CfgFileName, "%s", Old.c_str());
}

TEST_F(DesktopWindow, TheBannerLiesOverThePictureAndLeavesItExactlyAsItWas) {
    const CanvasId Canvas = CanvasForWindow(ClientId);
    CanvasFillRect(Canvas, Rect{0, 0, 800, 600}, CLR_BLACK);
    CanvasSetColor(Canvas, CLR_GREEN);
    CanvasMove(Canvas, Point{0, 0});
    const Point Across[] = {{799, 599}};
    CanvasPolyLine(Canvas, 1, Across);
    CanvasFrameDone(Canvas);
    Client->repaint();
    const QImage Before = Shown();
    const std::vector<int> Picture = CanvasRead(Canvas).Colors;
    SetClientBanner("Paused");
    Client->repaint();
    EXPECT_STREQ(ClientBanner(), "Paused");
    EXPECT_NE(Shown(), Before);
    EXPECT_EQ(CanvasRead(Canvas).Colors, Picture);   // never in the picture
    SetClientBanner(nullptr);
    Client->repaint();
    EXPECT_EQ(Shown(), Before);
}

// A network duel's guest plays on the host's field: its client area takes
// the field's size where the screen has room for it; where not, the game
// still sees the whole field in its own coordinates and the client shows
// it scaled down, in its proportions, within the screen; so it does when
// the window is made smaller later. Size 0 gives the field back to the
// window.
TEST_F(DesktopWindow, TheClientTakesAFieldsSizeOrShowsItScaledToFitTheScreen) {
    const QRect Screen = MainFrame()->screen()->availableGeometry();
    const CanvasId Canvas = CanvasForWindow(ClientId);
    const struct {
        int Width, Height;
        bool Fits;
    } Cases[] = {
        {Screen.width() / 2, Screen.height() / 2, true},
        {Screen.width() / 2 + 37, Screen.height() / 3, true},
        {Screen.width() * 2, Screen.height() * 2, false},
        {Screen.width() * 3, Screen.height(), false},   // wider than the screen's proportions
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Width) + " x " + std::to_string(Case.Height));
        SetMainWindowFieldSize(Case.Width, Case.Height);
        Pump(30);
        // The game's coordinates: the whole field, whatever the client's size.
        const Rect Field = QueryWindowRect(ClientId);
        EXPECT_EQ(Field.xRight, Case.Width);
        EXPECT_EQ(Field.yTop, Case.Height);
        EXPECT_EQ(CanvasRead(Canvas).Width, Case.Width);
        EXPECT_EQ(CanvasRead(Canvas).Height, Case.Height);
        if (Case.Fits) {
            EXPECT_EQ(Client->size(), QSize(Case.Width, Case.Height));
            EXPECT_EQ(MainWindowFieldScale(), 1.0);
            continue;
        }
        const double Scale = MainWindowFieldScale();
        EXPECT_LT(Scale, 1.0);
        EXPECT_LE(MainFrame()->width(), Screen.width());
        EXPECT_LE(MainFrame()->height(), Screen.height());
        // The field fills the client along one side, the proportions kept.
        EXPECT_NEAR(std::max(Case.Width * Scale / Client->width(), Case.Height * Scale / Client->height()), 1.0,
                    0.01);
        // The field's quarter at the right and the bottom, drawn in the
        // game's coordinates (y upward), shows there in the client, scaled.
        CanvasFillRect(Canvas, Field, CLR_BLACK);
        CanvasFillRect(Canvas, Rect{Case.Width / 2, 0, Case.Width, Case.Height / 2}, CLR_GREEN);
        CanvasFrameDone(Canvas);
        Client->repaint();
        const QImage Image = Shown();
        const double Ratio = Image.devicePixelRatio();
        const auto At = [&](double X, double Y) {   // field coordinates, from the top
            return QColor(Image.pixel(static_cast<int>(X * Scale * Ratio), static_cast<int>(Y * Scale * Ratio)));
        };
        const double W = Case.Width, H = Case.Height;
        EXPECT_EQ(At(W * 0.75, H * 0.75), QColor(Qt::green));
        EXPECT_EQ(At(W * 0.98, H * 0.98), QColor(Qt::green));
        EXPECT_EQ(At(W * 0.25, H * 0.75), QColor(Qt::black));
        EXPECT_EQ(At(W * 0.75, H * 0.25), QColor(Qt::black));
        EXPECT_EQ(At(W * 0.25, H * 0.25), QColor(Qt::black));
    }
    // A field that fitted, in a window made smaller afterwards: the game
    // keeps its field, now shown scaled.
    SetMainWindowFieldSize(Screen.width() / 2, Screen.height() / 2);
    Pump(30);
    ASSERT_EQ(MainWindowFieldScale(), 1.0);
    MainFrame()->resize(Screen.width() / 4, Screen.height() / 3);
    Pump(30);
    EXPECT_EQ(QueryWindowRect(ClientId).xRight, Screen.width() / 2);
    EXPECT_EQ(QueryWindowRect(ClientId).yTop, Screen.height() / 2);
    EXPECT_LT(MainWindowFieldScale(), 1.0);
    SetMainWindowFieldSize(0, 0);
    Pump(30);
    EXPECT_EQ(MainWindowFieldScale(), 1.0);
    const Rect Own = QueryWindowRect(ClientId);
    EXPECT_EQ(QSize(Own.xRight, Own.yTop), Client->size());
    EXPECT_EQ(CanvasRead(Canvas).Width, Client->width());
}

TEST_F(DesktopWindow, FullScreenHidesTheMenuBarsRoomAndGoesBackToTheWindow) {
    MainFrame()->resize(700, 500);
    Pump(30);
    const int Bar = MainFrame()->menuBar()->height();
    ASSERT_GT(Bar, 0);
    SetMainWindowFullScreen(1);
    Pump(30);
    EXPECT_EQ(MainWindowFullScreen(), 1);
    EXPECT_EQ(MainFrame()->menuBar()->height(), 0);
    EXPECT_TRUE(MainFrame()->menuBar()->isVisible());   // Alt still reaches it
    EXPECT_EQ(QueryWindowRect(ClientId).yTop, Client->height());
    SetMainWindowFullScreen(0);
    Pump(30);
    EXPECT_EQ(MainWindowFullScreen(), 0);
    EXPECT_EQ(MainFrame()->menuBar()->height(), Bar);
    EXPECT_FALSE(MainFrame()->isMaximized());
}

TEST_F(DesktopWindow, MinimisingAndShowingAgainAreReported) {
    Messages.clear();
    MainFrame()->showMinimized();
    Pump(30);
    MainFrame()->showNormal();
    Pump(30);
    const auto Seen = Only(WM_MINMAXFRAME);
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].Parm1, 1u);
    EXPECT_EQ(Seen[1].Parm1, 0u);
}

TEST_F(DesktopWindow, AMenuReportsItsOpeningAndItsEndAfterTheCommandChosenInIt) {
    QMenu* File = MainFrame()->menuBar()->actions().at(0)->menu();
    Messages.clear();
    emit File->aboutToShow();
    emit File->aboutToHide();
    File->actions().at(0)->trigger();   // the command is delivered at once
    Pump(20);                           // the end comes by the queue, after it
    std::vector<std::uint32_t> Order;
    for (const Received& R : Messages)
        if (R.Mess == WM_INITMENU || R.Mess == WM_MENUEND || R.Mess == WM_COMMAND) Order.push_back(R.Mess);
    EXPECT_EQ(Order, (std::vector<std::uint32_t>{WM_INITMENU, WM_COMMAND, WM_MENUEND}));
}

TEST_F(DesktopWindow, HeldKeysGoUpOnRequestAndRepeatsAreMarked) {
    for (bool Repeat : {false, true}) {
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), Repeat);
        QCoreApplication::sendEvent(Client, &Press);
    }
    Messages.clear();
    ReleaseHeldKeys();
    auto Keys = Only(WM_CHAR);
    ASSERT_EQ(Keys.size(), 1u);
    EXPECT_EQ(Keys[0].Parm1 & KC_KEYUP, KC_KEYUP);
    EXPECT_EQ(Keys[0].Parm2, 0x5000u);
    Messages.clear();
    QKeyEvent First(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"), false);
    QKeyEvent Again(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"), true);
    QCoreApplication::sendEvent(Client, &First);
    QCoreApplication::sendEvent(Client, &Again);
    Keys = Only(WM_CHAR);
    ASSERT_EQ(Keys.size(), 2u);
    EXPECT_EQ(Keys[0].Parm1 & KC_PREVDOWN, 0u);
    EXPECT_EQ(Keys[1].Parm1 & KC_PREVDOWN, KC_PREVDOWN);
    ReleaseHeldKeys();
}

TEST_F(DesktopWindow, CheckedItemsShowTheStateTheGameGivesThem) {
    for (int Id : {IDM_PAUSE, IDM_FULL_SCREEN, IDM_STATUS_LINE, IDM_PAUSE_WHEN_INACTIVE}) {
        CheckMenuItem(Id, 1);
        EXPECT_EQ(IsMenuItemChecked(Id), 1) << Id;
        CheckMenuItem(Id, 0);
        EXPECT_EQ(IsMenuItemChecked(Id), 0) << Id;
    }
    EXPECT_EQ(IsMenuItemChecked(IDM_FILE), -1);   // a submenu is no item
    EXPECT_EQ(IsMenuItemChecked(999), -1);
}

TEST_F(DesktopWindow, PreferencesStartAtTheirDefaultsAndAreWrittenWhenTheyChange) {
    EXPECT_EQ(DesktopPreferenceValue(PREF_STATUS_LINE), 0);
    EXPECT_EQ(DesktopPreferenceValue(PREF_PAUSE_WHEN_INACTIVE), 1);
    EXPECT_EQ(DesktopPreferenceValue(PREF_FULL_SCREEN), 0);
    const std::string File = Directory + "/tyrvane/desktop.ini";
    EXPECT_FALSE(std::filesystem::exists(File));   // nothing changed, nothing written
    SetDesktopPreference(PREF_STATUS_LINE, 1);
    SetDesktopPreference(PREF_PAUSE_WHEN_INACTIVE, 0);
    std::stringstream Text;
    Text << std::ifstream(File).rdbuf();
    EXPECT_NE(Text.str().find("statusLine=1"), std::string::npos) << Text.str();
    EXPECT_NE(Text.str().find("pauseWhenInactive=0"), std::string::npos) << Text.str();
    // Read again from the file, as at the next start.
    SetPreferencesDirectory(Directory.c_str());
    EXPECT_EQ(DesktopPreferenceValue(PREF_STATUS_LINE), 1);
    EXPECT_EQ(DesktopPreferenceValue(PREF_PAUSE_WHEN_INACTIVE), 0);
    // A value that is no number is the default.
    std::ofstream(File) << "[window]\nstatusLine=yes\n";
    SetPreferencesDirectory(Directory.c_str());
    EXPECT_EQ(DesktopPreferenceValue(PREF_STATUS_LINE), 0);
    // The Game menu's: a level and key codes within their ranges, else the
    // defaults (Pilot; W for the second player's fire).
    EXPECT_EQ(DesktopPreferenceValue(PREF_PILOT_SKILL), 2);
    EXPECT_EQ(DesktopPreferenceValue(PREF_SECOND_KEY_FIRE), 'w');
    SetDesktopPreference(PREF_PILOT_SKILL, 0);
    SetDesktopPreference(PREF_SECOND_KEY_THRUST, 0x4800);
    SetDesktopPreference(PREF_SECOND_PLAYER, 1);
    SetPreferencesDirectory(Directory.c_str());
    EXPECT_EQ(DesktopPreferenceValue(PREF_PILOT_SKILL), 0);
    EXPECT_EQ(DesktopPreferenceValue(PREF_SECOND_KEY_THRUST), 0x4800);
    EXPECT_EQ(DesktopPreferenceValue(PREF_SECOND_PLAYER), 1);
    std::ofstream(File) << "[game]\npilotSkill=7\n[secondPlayerKeys]\nfire=70000\n";
    SetPreferencesDirectory(Directory.c_str());
    EXPECT_EQ(DesktopPreferenceValue(PREF_PILOT_SKILL), 2);
    EXPECT_EQ(DesktopPreferenceValue(PREF_SECOND_KEY_FIRE), 'w');
}

// Preferences that cannot be written (a configuration directory that
// cannot be made: here, as a file stands in the way, which holds for root
// too) are kept for the run, and the first failure is told once.
TEST_F(DesktopWindow, PreferencesThatCannotBeWrittenAreToldOnce) {
    WriteText("blocked", "a file where the directory would be\n");
    SetPreferencesDirectory((Directory + "/blocked").c_str());
    RecordedBoxes.clear();
    SetDesktopPreference(PREF_STATUS_LINE, 1);
    SetDesktopPreference(PREF_FULL_SCREEN, 1);
    EXPECT_EQ(DesktopPreferenceValue(PREF_STATUS_LINE), 1);
    EXPECT_EQ(DesktopPreferenceValue(PREF_FULL_SCREEN), 1);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Title, "Warning");
    EXPECT_EQ(RecordedBoxes[0].Text, "Unable to write file '" + Directory +
                                         "/blocked/tyrvane/desktop.ini': the desktop preferences (status line, "
                                         "pause when inactive, full screen) are kept for this run only");
}

// ---------------------------------------------------------------------------
// Game controllers, on SDL's virtual joystick: the buttons and axes of a
// game controller in SDL's order.

class Controllers : public DesktopWindow {
protected:
    void SetUp() override {
        DesktopWindow::SetUp();
        ASSERT_EQ(StartGameControllers(ClientId, IDM_PAUSE), 1);
    }
    void TearDown() override {
        Unplug();
        StopGameControllers();
        DesktopWindow::TearDown();
    }
    void Plug() {
        Index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(Index, 0) << SDL_GetError();
        Pad = SDL_JoystickOpen(Index);
        ASSERT_NE(Pad, nullptr) << SDL_GetError();
        // A virtual axis starts in the middle of its range; a trigger at
        // rest stands at its end.
        for (int Trigger : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
            SDL_JoystickSetVirtualAxis(Pad, Trigger, -32768);
    }
    void Unplug() {
        if (Pad == nullptr) return;
        SDL_JoystickClose(Pad);
        Pad = nullptr;
        SDL_JoystickDetachVirtual(Index);
    }
    // Reads the controllers and delivers what they posted.
    std::vector<Received> Read() {
        Messages.clear();
        PollGameControllers();
        Pump(0);
        std::vector<Received> Result;
        for (const Received& R : Messages)
            if (R.Mess == WM_GAMECONTROLLER || R.Mess == WM_COMMAND) Result.push_back(R);
        return Result;
    }
    int Index = -1;
    SDL_Joystick* Pad = nullptr;
};

TEST_F(Controllers, EachInputWorksItsControlAndStartPauses) {
    Plug();
    Read();
    ASSERT_EQ(GameControllerCount(), 1);
    const struct {
        const char* What;
        int Button;   // or -1 for an axis
        int Axis;
        Sint16 Value;
        std::uint32_t Mess;
        std::uint32_t Control;
    } Cases[] = {
        {"A", SDL_CONTROLLER_BUTTON_A, 0, 0, WM_GAMECONTROLLER, CONTROL_FIRE},
        {"B", SDL_CONTROLLER_BUTTON_B, 0, 0, WM_GAMECONTROLLER, CONTROL_SHIELD},
        {"D-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, WM_GAMECONTROLLER, CONTROL_ROTATE_CCW},
        {"D-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 0, WM_GAMECONTROLLER, CONTROL_ROTATE_CW},
        {"D-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, WM_GAMECONTROLLER, CONTROL_THRUST},
        {"stick left", -1, SDL_CONTROLLER_AXIS_LEFTX, -30000, WM_GAMECONTROLLER, CONTROL_ROTATE_CCW},
        {"stick right", -1, SDL_CONTROLLER_AXIS_LEFTX, 30000, WM_GAMECONTROLLER, CONTROL_ROTATE_CW},
        {"stick up", -1, SDL_CONTROLLER_AXIS_LEFTY, -30000, WM_GAMECONTROLLER, CONTROL_THRUST},
        {"right trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000, WM_GAMECONTROLLER, CONTROL_THRUST},
        {"Start", SDL_CONTROLLER_BUTTON_START, 0, 0, WM_COMMAND, IDM_PAUSE},
    };
    auto Rest = [](int Axis) -> Sint16 { return Axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? -32768 : 0; };
    EXPECT_TRUE(Read().empty());
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        auto Set = [&](bool On) {
            if (Case.Button >= 0) SDL_JoystickSetVirtualButton(Pad, Case.Button, On ? 1 : 0);
            else SDL_JoystickSetVirtualAxis(Pad, Case.Axis, On ? Case.Value : Rest(Case.Axis));
        };
        Set(true);
        auto Seen = Read();
        ASSERT_EQ(Seen.size(), 1u);
        EXPECT_EQ(Seen[0].Mess, Case.Mess);
        EXPECT_EQ(Seen[0].Parm1, Case.Control);
        if (Case.Mess == WM_GAMECONTROLLER) {
            EXPECT_EQ(Seen[0].Parm2, 1u);
        }
        EXPECT_TRUE(Read().empty());   // held: nothing new
        Set(false);
        Seen = Read();
        if (Case.Mess == WM_COMMAND) {
            EXPECT_TRUE(Seen.empty());   // a pause for each press, none for the release
        } else {
            ASSERT_EQ(Seen.size(), 1u);
            EXPECT_EQ(Seen[0].Parm1, Case.Control);
            EXPECT_EQ(Seen[0].Parm2, 0u);
        }
    }
    // A stick barely moved does nothing.
    SDL_JoystickSetVirtualAxis(Pad, SDL_CONTROLLER_AXIS_LEFTX, 8000);
    EXPECT_TRUE(Read().empty());
}

// The controllers are read on the window's timer ticks, not on wake-ups of
// their own: an open one on every tick, the look for one plugged in at
// most every 250 ms.
TEST_F(Controllers, TheTicksReadThem) {
    Read();
    Plug();
    std::this_thread::sleep_for(std::chrono::milliseconds(260));
    GameControllersOnTick();
    EXPECT_EQ(GameControllerCount(), 1);
    Unplug();
    GameControllersOnTick();
    EXPECT_EQ(GameControllerCount(), 0);
}

// What a controller holds reaches the window procedure before the tick that
// starts the next cycle, so that the cycle sees it.
TEST_F(Controllers, APressComesBeforeTheTickAfterIt) {
    Plug();
    Read();
    constexpr std::uint32_t TIMER = 7;
    SDL_JoystickSetVirtualButton(Pad, SDL_CONTROLLER_BUTTON_A, 1);
    Messages.clear();
    StartTimer(ClientId, TIMER, 30);
    auto FirstOf = [](auto Is) {
        for (std::size_t I = 0; I < Messages.size(); ++I)
            if (Is(Messages[I])) return I;
        return Messages.size();
    };
    auto IsTick = [](const Received& R) { return R.Mess == WM_TIMER && R.Parm1 == TIMER; };
    auto IsPress = [](const Received& R) { return R.Mess == WM_GAMECONTROLLER && R.Parm2 == 1; };
    for (int Waited = 0; Waited < 5000 && FirstOf(IsTick) == Messages.size(); Waited += 10) Pump(10);
    StopTimer(ClientId, TIMER);
    const std::size_t Tick = FirstOf(IsTick), Press = FirstOf(IsPress);
    ASSERT_LT(Tick, Messages.size()) << "no tick came";
    EXPECT_LT(Press, Tick) << "the press came after the tick, or not at all";
}

// The first controller plugged in is the green ship's, the second the red
// ship's; a third waits until one of them goes, and then takes its ship.
TEST_F(Controllers, TheFirstIsTheGreenShipsTheSecondTheRedShipsAThirdWaits) {
    struct VirtualPad {
        int Index;   // when it was plugged in
        SDL_Joystick* Joystick;
    };
    std::vector<VirtualPad> Pads;
    auto PlugAnother = [&] {
        const int At = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(At, 0) << SDL_GetError();
        SDL_Joystick* Joystick = SDL_JoystickOpen(At);
        ASSERT_NE(Joystick, nullptr) << SDL_GetError();
        for (int Trigger : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
            SDL_JoystickSetVirtualAxis(Joystick, Trigger, -32768);
        Pads.push_back({At, Joystick});
        Read();
    };
    // What pressing fire on a pad reports: the ship, or none at all.
    auto ShipOf = [&](std::size_t Which) -> int {
        SDL_JoystickSetVirtualButton(Pads[Which].Joystick, SDL_CONTROLLER_BUTTON_A, 1);
        const auto Pressed = Read();
        SDL_JoystickSetVirtualButton(Pads[Which].Joystick, SDL_CONTROLLER_BUTTON_A, 0);
        const auto Released = Read();
        if (Pressed.empty()) return -1;
        EXPECT_EQ(Pressed.size(), 1u);
        EXPECT_EQ(Pressed[0].Parm1 & 0xffff, static_cast<std::uint32_t>(CONTROL_FIRE));
        EXPECT_EQ(Pressed[0].Parm2, 1u);
        EXPECT_EQ(Released.size(), 1u);
        return static_cast<int>(Pressed[0].Parm1 >> 16);
    };
    for (int I = 0; I < 3; ++I) PlugAnother();
    ASSERT_EQ(Pads.size(), 3u);
    EXPECT_EQ(GameControllerCount(), 3);
    EXPECT_EQ(ShipOf(0), 0);
    EXPECT_EQ(ShipOf(1), 1);
    EXPECT_EQ(ShipOf(2), -1) << "a third controller is not read";
    // Both players hold their controls together.
    SDL_JoystickSetVirtualButton(Pads[0].Joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualButton(Pads[1].Joystick, SDL_CONTROLLER_BUTTON_B, 1);
    auto Both = Read();
    ASSERT_EQ(Both.size(), 2u);
    EXPECT_EQ(Both[0].Parm1, static_cast<std::uint32_t>(CONTROL_ROTATE_CCW));
    EXPECT_EQ(Both[1].Parm1, 1u << 16 | CONTROL_SHIELD);
    // The green ship's controller is pulled out with a control held: it goes
    // up, the red ship keeps its controller, and the waiting one takes green.
    SDL_JoystickClose(Pads[0].Joystick);
    SDL_JoystickDetachVirtual(Pads[0].Index);
    Pads.erase(Pads.begin());
    const auto Gone = Read();
    ASSERT_EQ(Gone.size(), 1u);
    EXPECT_EQ(Gone[0].Parm1, static_cast<std::uint32_t>(CONTROL_ROTATE_CCW));
    EXPECT_EQ(Gone[0].Parm2, 0u);
    EXPECT_EQ(ShipOf(1), 0);
    SDL_JoystickSetVirtualButton(Pads[0].Joystick, SDL_CONTROLLER_BUTTON_B, 0);
    Read();
    EXPECT_EQ(ShipOf(0), 1);
    // Device indices close up behind a detached device: the last first.
    for (std::size_t I = Pads.size(); I-- > 0;) {
        SDL_JoystickClose(Pads[I].Joystick);
        SDL_JoystickDetachVirtual(static_cast<int>(I));
    }
    Read();
    EXPECT_EQ(GameControllerCount(), 0);
}

TEST_F(Controllers, PluggedInWhileRunningAndPulledOutWithAControlHeld) {
    EXPECT_TRUE(Read().empty());
    EXPECT_EQ(GameControllerCount(), 0);
    Plug();
    Read();
    EXPECT_EQ(GameControllerCount(), 1);
    SDL_JoystickSetVirtualButton(Pad, SDL_CONTROLLER_BUTTON_A, 1);
    ASSERT_EQ(Read().size(), 1u);
    Unplug();
    const auto Seen = Read();
    EXPECT_EQ(GameControllerCount(), 0);
    ASSERT_EQ(Seen.size(), 1u);   // what it held goes up
    EXPECT_EQ(Seen[0].Parm1, static_cast<std::uint32_t>(CONTROL_FIRE));
    EXPECT_EQ(Seen[0].Parm2, 0u);
}

}  // namespace
