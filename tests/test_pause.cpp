// What only the desktop version adds to the game frame: pause against a
// running game thread, pausing by itself, a menu that stands the game, the
// keys of menu commands and which key a scenario's control takes first,
// letter keys of any case, a game controller's controls beside the keys,
// full screen, and the player's status line.
#include <atomic>
#include <thread>
#include <vector>

#include "commands.h"
#include "controls.h"
#include "displays.h"
#include "gamethread.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/desktop.h"
#include "platform/gamecontroller.h"
#include "platform/kernel.h"
#include "platform/menu.h"
#include "platform/preferences.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "test_support.h"
#include "windowproc.h"

namespace {

MessageResult Send(std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2 = 0) {
    return MainWindowFunction(2, Mess, Parm1, Parm2);
}

void Command(int Id) { Send(WM_COMMAND, static_cast<std::uint32_t>(Id)); }
void KeyDown(std::uint16_t Code) { Send(WM_CHAR, 0, Code); }
void KeyRepeat(std::uint16_t Code) { Send(WM_CHAR, KC_PREVDOWN, Code); }
void KeyUp(std::uint16_t Code) { Send(WM_CHAR, KC_KEYUP, Code); }

class DesktopFrameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SetPreferencesDirectory(Directory.c_str());
        EnableSound = 0;
    }
    void TearDown() override {
        SetPaused(0);
        SetMainWindowFullScreen(0);
        SetClientBanner(nullptr);
        SetPreferencesDirectory(nullptr);
        GameTest::TearDown();
    }
};

// ---------------------------------------------------------------------------
// Against a running game thread, ticked one tick at a time.

class PauseWhileTheGameRuns : public DesktopFrameTest {
protected:
    void SetUp() override {
        DesktopFrameTest::SetUp();
        // Only the sun and the time: red is then only ever an overrun time text.
        EnableEnemy = 0;
        EnablePlayer = 0;
        EnableAsteroids = 0;
        DisplayTime = 1;
        // A window of the field's size, for the paint handler.
        WindowId Frame = 0, Client = 0;
        ASSERT_EQ(CreateMainWindow("Tyrvane", MainWindowFunction, &Frame, &Client), 1);
        DoNextCycle = EventSemCreate();
        GameThreadId = StartThread(GameThread, 0, 1024 * 1024);
        ASSERT_TRUE(Ticks(40));
    }
    void TearDown() override {
        SetPaused(0);
        StopThread(GameThreadId, DoNextCycle);
        GameThreadId = 0;
        DoNextCycle = 0;
        DestroyMainWindow();
        DesktopFrameTest::TearDown();
    }
    // Gives the game Count ticks, one at a time, each once the last was
    // taken; false when the game does not take them.
    bool Ticks(int Count) {
        for (int I = 0; I < Count; ++I) {
            const int Before = Cycle;
            EventSemPost(DoNextCycle);
            if (!Moves(Before)) return false;
        }
        return true;
    }
    static bool Moves(int From) {
        for (int I = 0; I < 10000; ++I) {
            if (Cycle != From) return true;
            SleepMilliseconds(1);
        }
        return false;
    }
    // Returns once the cycle under way has ended, its texts drawn: the game
    // thread counts a cycle as it leaves its safe point and enters it again
    // after the drawing, and SuspendThread returns once it stands there.
    static void AwaitEndOfCycle() {
        SuspendThread(GameThreadId);
        ResumeThread(GameThreadId);
    }
    // A cycle that must not run gets this long to show itself: there is no
    // event for one that does not come.
    static void GiveAStrayCycleTime() { SleepMilliseconds(20); }
};

TEST_F(PauseWhileTheGameRuns, NoCycleRunsThePictureStandsAndTheTimeGoesOnFromWhereItStood) {
    Command(IDM_PAUSE);
    EXPECT_EQ(GamePaused(), 1);
    EXPECT_STREQ(ClientBanner(), "Paused");
    EXPECT_EQ(IsMenuItemChecked(IDM_PAUSE), 1);
    const int Stood = Cycle;
    const CanvasPixels Picture = CanvasRead(MainPresentationSpace);
    for (int I = 0; I < 20; ++I) {
        EventSemPost(DoNextCycle);
        SleepMilliseconds(1);
    }
    GiveAStrayCycleTime();
    EXPECT_EQ(Cycle, Stood);
    EXPECT_EQ(CanvasRead(MainPresentationSpace).Colors, Picture.Colors);
    // Shown again after being minimised, the window keeps the picture.
    Send(WM_PAINT, 0);
    EXPECT_EQ(CanvasRead(MainPresentationSpace).Colors, Picture.Colors);

    Command(IDM_PAUSE);
    EXPECT_EQ(GamePaused(), 0);
    EXPECT_STREQ(ClientBanner(), "");
    EXPECT_EQ(IsMenuItemChecked(IDM_PAUSE), 0);
    // The cycle whose tick came before the pause runs; the ticks of the pause
    // are neither made up nor an overrun, so the time text stays white.
    ASSERT_TRUE(Moves(Stood));
    AwaitEndOfCycle();   // the cycle draws its texts after it has counted
    GiveAStrayCycleTime();
    EXPECT_EQ(Cycle, Stood + 1);
    EXPECT_EQ(CountPixels(CLR_RED), 0);
    EXPECT_GT(CountPixels(CLR_WHITE), 0);
    ASSERT_TRUE(Ticks(3));
    EXPECT_EQ(Cycle, Stood + 4);
}

// A new size while paused (F11, the window resized) shows the game as it
// stands, not an empty field, and keeps it for the pause; going on starts
// the new game a new size asks for, unless the field is back at its size.
TEST_F(PauseWhileTheGameRuns, ANewSizeWhilePausedShowsTheGameAndKeepsItForThePause) {
    const Rect Window = Screen.Load();   // the null window's client area
    const Rect Smaller{0, 0, Window.xRight - 160, Window.yTop - 120};
    for (bool BackAtItsSize : {false, true}) {
        SCOPED_TRACE(BackAtItsSize ? "back at its size" : "a new size");
        ASSERT_TRUE(Ticks(40));
        Command(IDM_PAUSE);
        const int Stood = Cycle;
        ASSERT_GT(CountPixels(SunPrototype.PrimaryColor), 0);
        // The window grows from Smaller to its size: a paint with a new size.
        Screen.Store(Smaller);
        Send(WM_PAINT, 0);
        EXPECT_GT(CountPixels(SunPrototype.PrimaryColor), 0) << "no sun after the resize";
        EXPECT_GT(CountPixels(CLR_WHITE), 0) << "no time text after the resize";
        EXPECT_EQ(ForceNewGame, 0);
        EXPECT_EQ(Cycle, Stood);
        // Shrunk again to Smaller (as the paint of that size leaves it).
        if (BackAtItsSize) Screen.Store(Smaller);
        Command(IDM_PAUSE);
        ASSERT_TRUE(Ticks(3));
        if (BackAtItsSize) EXPECT_GT(Cycle, Stood) << "the game was not kept";
        else EXPECT_LT(Cycle, Stood) << "no new game for the new size";
        Screen.Store(Window);
        ForceNewGame = 1;   // the game laid out for the window again
        ASSERT_TRUE(Ticks(3));
    }
}

TEST_F(PauseWhileTheGameRuns, FocusLossAndMinimisingPauseAndOnlyThePlayerResumes) {
    const struct {
        std::uint32_t Mess;
        std::uint32_t Parm1;
        bool Pauses;
    } Cases[] = {
        {WM_FOCUSCHANGE, 1, false},   // the focus came back
        {WM_FOCUSCHANGE, 0, true},    // another program took it
        {WM_MINMAXFRAME, 0, false},   // shown again
        {WM_MINMAXFRAME, 1, true},    // minimised
    };
    for (const int Preference : {1, 0}) {
        SetDesktopPreference(PREF_PAUSE_WHEN_INACTIVE, Preference);
        for (const auto& Case : Cases) {
            SCOPED_TRACE(testing::Message() << "message " << Case.Mess << " " << Case.Parm1 << ", preference "
                                            << Preference);
            Send(Case.Mess, Case.Parm1);
            EXPECT_EQ(GamePaused(), Case.Pauses && Preference != 0 ? 1 : 0);
            // Getting the focus back or the window shown again resumes nothing.
            Send(WM_FOCUSCHANGE, 1);
            Send(WM_MINMAXFRAME, 0);
            const int Stood = Cycle;
            EventSemPost(DoNextCycle);
            if (GamePaused() != 0) {
                GiveAStrayCycleTime();
                EXPECT_EQ(Cycle, Stood);
            } else {
                EXPECT_TRUE(Moves(Stood));
            }
            SetPaused(0);
        }
    }
    // The menu item switches the preference.
    SetDesktopPreference(PREF_PAUSE_WHEN_INACTIVE, 1);
    Command(IDM_PAUSE_WHEN_INACTIVE);
    EXPECT_EQ(DesktopPreferenceValue(PREF_PAUSE_WHEN_INACTIVE), 0);
    EXPECT_EQ(IsMenuItemChecked(IDM_PAUSE_WHEN_INACTIVE), 0);
}

TEST_F(PauseWhileTheGameRuns, AnOpenMenuStandsTheGameUntilItClosesAfterItsCommand) {
    Send(WM_INITMENU, IDM_FILE);
    const int Stood = Cycle;
    EventSemPost(DoNextCycle);
    GiveAStrayCycleTime();
    EXPECT_EQ(Cycle, Stood);
    EXPECT_EQ(GamePaused(), 0);
    Send(WM_MENUEND, IDM_FILE);
    EXPECT_TRUE(Ticks(2));

    // Pause chosen in the menu: the command comes before the menu's end.
    Send(WM_INITMENU, IDM_FILE);
    Command(IDM_PAUSE);
    Send(WM_MENUEND, IDM_FILE);
    const int Paused = Cycle;
    EventSemPost(DoNextCycle);
    GiveAStrayCycleTime();
    EXPECT_EQ(Cycle, Paused);
    // A stray end of a menu resumes nothing.
    Send(WM_MENUEND, IDM_FILE);
    EventSemPost(DoNextCycle);
    GiveAStrayCycleTime();
    EXPECT_EQ(Cycle, Paused);
    SetPaused(0);
    EXPECT_TRUE(Ticks(2));
}

TEST_F(PauseWhileTheGameRuns, AWindowOfItsOwnInFrontPausesUntilItGoesUnlessThePlayerPausedToo) {
    SetDesktopPreference(PREF_PAUSE_WHEN_INACTIVE, 1);
    const struct {
        const char* What;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> Before;   // messages before the window goes
        bool PausedAfter;
    } Cases[] = {
        {"the window alone", {}, false},
        {"paused by the player before", {{WM_COMMAND, IDM_PAUSE}, {WM_OWNWINDOW, 1}}, true},
        {"resumed by the player under it", {{WM_OWNWINDOW, 1}, {WM_COMMAND, IDM_PAUSE}}, false},
        {"paused again by the player under it",
         {{WM_OWNWINDOW, 1}, {WM_COMMAND, IDM_PAUSE}, {WM_COMMAND, IDM_PAUSE}}, true},
        {"out of sight under it", {{WM_OWNWINDOW, 1}, {WM_FOCUSCHANGE, 0}}, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        if (Case.Before.empty()) {
            Send(WM_OWNWINDOW, 1);
            EXPECT_EQ(GamePaused(), 1);
            EXPECT_STREQ(ClientBanner(), "Paused");
            const int Stood = Cycle;
            EventSemPost(DoNextCycle);
            SleepMilliseconds(20);
            EXPECT_EQ(Cycle, Stood);
        }
        for (const auto& [Mess, Parm1] : Case.Before) Send(Mess, Parm1);
        Send(WM_OWNWINDOW, 0);
        EXPECT_EQ(GamePaused(), Case.PausedAfter ? 1 : 0);
        const int Stood = Cycle;
        EventSemPost(DoNextCycle);
        if (Case.PausedAfter) {
            SleepMilliseconds(20);
            EXPECT_EQ(Cycle, Stood);
        } else {
            EXPECT_TRUE(Moves(Stood));
        }
        SetPaused(0);
        ForgetPause();
    }
}

// ---------------------------------------------------------------------------
// Keys and controls, without a game thread.

using KeysAndControls = DesktopFrameTest;

TEST_F(KeysAndControls, PTogglesThePauseOnceAPressUnlessAScenarioControlTakesIt) {
    InitializeForGame();
    KeyDown('p');
    EXPECT_EQ(GamePaused(), 1);
    KeyRepeat('p');
    KeyUp('p');
    EXPECT_EQ(GamePaused(), 1);
    KeyDown('P');   // Shift or Caps Lock
    EXPECT_EQ(GamePaused(), 0);

    for (int* KeyCode : {&KeyCodeThrust, &KeyCodeFire}) {
        SetDefaultOptions();
        *KeyCode = 'p';
        KeyDown('P');
        EXPECT_EQ(GamePaused(), 0);
        EXPECT_EQ(KeyCode == &KeyCodeThrust ? PlayerControls.Thrust.Load() : PlayerControls.Fire.Load(), 1);
        KeyUp('P');
        EXPECT_EQ(PlayerControls.Thrust + PlayerControls.Fire, 0);
        Command(IDM_PAUSE);   // the menu still pauses
        EXPECT_EQ(GamePaused(), 1);
        SetPaused(0);
    }
}

TEST_F(KeysAndControls, ALetterKeyWorksInEitherCase) {
    const struct {
        int KeyCode;
        std::uint16_t Pressed;
        bool Matches;
    } Cases[] = {
        {'f', 'f', true}, {'f', 'F', true}, {'F', 'f', true}, {'f', 'g', false},
        {'1', '1', true}, {'[', '{', false},   // not letters: exactly
        {0x20, 0x20, true}, {0x4800, 0x48, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "key code " << Case.KeyCode << ", pressed " << Case.Pressed);
        KeyCodeFire = Case.KeyCode;
        KeyDown(Case.Pressed);
        EXPECT_EQ(PlayerControls.Fire, Case.Matches ? 1 : 0);
        KeyUp(Case.Pressed);
        EXPECT_EQ(PlayerControls.Fire, 0);
    }
}

TEST_F(KeysAndControls, AControllerSetsTheSameControlsAndEitherSourceHoldsThem) {
    InitializeForGame();
    ObjectStruct* Ship = PlayerShip;
    int ObjectStruct::* const Fields[] = {&ObjectStruct::Fire, &ObjectStruct::RotateCCW,
                                                   &ObjectStruct::RotateCW, &ObjectStruct::Shield,
                                                   &ObjectStruct::Thrust};
    // What the ship takes at the start of the next cycle.
    auto Taken = [Ship](int ObjectStruct::*Field) {
        TakePlayerControls(Ship);
        return Ship->*Field;
    };
    for (std::uint32_t Control = 0; Control < NUM_CONTROLS; ++Control) {
        Send(WM_GAMECONTROLLER, Control, 1);
        for (std::uint32_t Other = 0; Other < NUM_CONTROLS; ++Other)
            EXPECT_EQ(Taken(Fields[Other]), Other == Control ? 1 : 0) << Control << " " << Other;
        Send(WM_GAMECONTROLLER, Control, 0);
        EXPECT_EQ(Taken(Fields[Control]), 0);
    }
    // The thrust key and the controller's thrust together: released only
    // when both are.
    KeyDown(KEY_CODE_DOWN);
    Send(WM_GAMECONTROLLER, CONTROL_THRUST, 1);
    KeyUp(KEY_CODE_DOWN);
    EXPECT_EQ(Taken(&ObjectStruct::Thrust), 1);
    Send(WM_GAMECONTROLLER, CONTROL_THRUST, 0);
    EXPECT_EQ(Taken(&ObjectStruct::Thrust), 0);
    // An explosion takes nothing.
    Ship->Kind = EXPLOSION;
    Send(WM_GAMECONTROLLER, CONTROL_FIRE, 1);
    EXPECT_EQ(Taken(&ObjectStruct::Fire), 0);
    Send(WM_GAMECONTROLLER, CONTROL_FIRE, 0);
}

TEST_F(KeysAndControls, F11TogglesFullScreenEscapeOnlyLeavesItAndTheChoiceIsKept) {
    KeyDown(KEY_CODE_ESCAPE);
    EXPECT_EQ(MainWindowFullScreen(), 0);
    KeyDown(KEY_CODE_F11);
    EXPECT_EQ(MainWindowFullScreen(), 1);
    EXPECT_EQ(IsMenuItemChecked(IDM_FULL_SCREEN), 1);
    EXPECT_EQ(DesktopPreferenceValue(PREF_FULL_SCREEN), 1);
    KeyRepeat(KEY_CODE_ESCAPE);
    EXPECT_EQ(MainWindowFullScreen(), 1);
    KeyDown(KEY_CODE_ESCAPE);
    EXPECT_EQ(MainWindowFullScreen(), 0);
    EXPECT_EQ(DesktopPreferenceValue(PREF_FULL_SCREEN), 0);
    Command(IDM_FULL_SCREEN);
    EXPECT_EQ(MainWindowFullScreen(), 1);
    KeyDown(KEY_CODE_F11);
    EXPECT_EQ(MainWindowFullScreen(), 0);
    // A control on F11 takes the key.
    KeyCodeShield = KEY_CODE_F11;
    KeyDown(KEY_CODE_F11);
    EXPECT_EQ(MainWindowFullScreen(), 0);
}

// ---------------------------------------------------------------------------
// The player's status line.

// White pixels in the band of the top texts, right of the time.
int StatusPixels() {
    const CanvasPixels Pixels = CanvasRead(MainPresentationSpace);
    int Count = 0;
    for (int Y = Pixels.Height - 30; Y < Pixels.Height; ++Y)
        for (int X = Pixels.Width / 2; X < Pixels.Width; ++X) Count += Pixels.At(X, Y) == CLR_WHITE;
    return Count;
}

using StatusLine = DesktopFrameTest;

TEST_F(StatusLine, OffUnlessSwitchedOnThenDrawnEveryCycleAndErasedExactly) {
    EnableEnemy = 0;
    EnableAsteroids = 0;
    PlaceDisplays(Rect{0, 0, 800, 600});
    InitializeForGame();
    for (int I = 0; I < 3; ++I) RunOneCycle(0);
    EXPECT_EQ(StatusPixels(), 0);

    Command(IDM_STATUS_LINE);
    EXPECT_EQ(DesktopPreferenceValue(PREF_STATUS_LINE), 1);
    EXPECT_EQ(IsMenuItemChecked(IDM_STATUS_LINE), 1);
    RunOneCycle(0);
    const int Full = StatusPixels();
    EXPECT_GT(Full, 0);
    // A paint clears the field; the next cycle draws the line again.
    CanvasFillRect(MainPresentationSpace, Screen.Load(), CLR_BLACK);
    RunOneCycle(0);
    EXPECT_EQ(StatusPixels(), Full);
    // Values that change: the old text goes before the new one comes.
    ObjectStruct* Player = PlayerShip;
    Player->Shells = 7;
    Player->ShieldCapacity = 1;
    Player->Fuel = 1;   // a last part of a second shows as 1
    RunOneCycle(0);
    const int Changed = StatusPixels();
    EXPECT_NE(Changed, Full);
    Command(IDM_STATUS_LINE);
    RunOneCycle(0);
    EXPECT_EQ(StatusPixels(), 0);
    // Drawn again with the same values, it sets the same pixels.
    Command(IDM_STATUS_LINE);
    RunOneCycle(0);
    EXPECT_EQ(StatusPixels(), Changed);
    Command(IDM_STATUS_LINE);
}

}  // namespace
