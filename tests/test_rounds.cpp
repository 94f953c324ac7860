// How a round begins and ends for the player: the first game waits with a
// card of the keys until a control is pressed, and the end-of-game delay
// shows a line saying who won and how, from the cause each ship's
// collision noted.
#include <string>
#include <vector>

#include "controls.h"
#include "displays.h"
#include "gamethread.h"
#include "objects.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/kernel.h"
#include "platform/window.h"
#include "test_world.h"
#include "tyrvane.h"
#include "windowproc.h"

namespace {

// ---------------------------------------------------------------------------
// What the collision notes, and the line it makes.

using RoundCauses = WorldTest;

// Each kind that can destroy a ship, met where the world's rules put them,
// noted on the ship that became an explosion, in either list order.
TEST_F(RoundCauses, TheCollisionNotesWhatDestroyedTheShip) {
    const struct {
        const ObjectStruct* Hit;
        bool OwnShell;
        DestroyCause Expected;
    } Cases[] = {
        {&SunPrototype, false, CAUSE_SUN},
        {&AsteroidSmallPrototype, false, CAUSE_ASTEROID},
        {&AsteroidXtraLargePrototype, false, CAUSE_ASTEROID},
        {&EnemyShipPrototype, false, CAUSE_SHIP},
        {&ShellPrototype, false, CAUSE_OTHER_SHELL},
        {&ShellPrototype, true, CAUSE_OWN_SHELL},
    };
    for (const auto& Case : Cases)
        for (const bool ShipFirst : {true, false}) {
            ResetWorld();
            EnableSun = 0;
            ObjectStruct* Ship = nullptr;
            ObjectStruct* Hit = nullptr;
            if (ShipFirst) Ship = Spawn(PlayerShipPrototype, {100, 100});
            Hit = Spawn(*Case.Hit, {103, 102});
            if (!ShipFirst) Ship = Spawn(PlayerShipPrototype, {100, 100});
            Hit->ShellLife = 1000;
            Hit->FiredBy = Case.OwnShell ? Ship : nullptr;
            CheckForCollisions();
            EXPECT_EQ(Ship->Kind, EXPLOSION);
            EXPECT_EQ(Ship->Cause, Case.Expected) << ObjNames[Case.Hit->Kind] << (ShipFirst ? " after" : " before");
            if (Case.Expected == CAUSE_SHIP) {
                EXPECT_EQ(Hit->Cause, CAUSE_SHIP);
            }
        }
}

// A shell knows who fired it: the ship's own shell, turned back on it by
// the sun, is told apart from the enemy's.
TEST_F(RoundCauses, AFiredShellCarriesItsShip) {
    ObjectStruct* Ship = Spawn(PlayerShipPrototype, {100, 100});
    Ship->Shells = 5;
    Ship->Fire = 1;
    FireShells(Ship);
    ASSERT_EQ(ObjectList->Kind, SHELL);
    EXPECT_EQ(ObjectList->FiredBy, Ship);
    // A record that comes back from the pool as another shell forgets it.
    ObjectStruct* Again = NewObject(&ShellPrototype);
    EXPECT_EQ(Again->FiredBy, nullptr);
    FreeObject(Again);
}

// The table of causes by who lost, and the ties.
TEST(RoundOutcome, SaysWhoWonAndHow) {
    const ShipFate Alive{true, false, CAUSE_NONE}, Absent{false, false, CAUSE_NONE};
    const auto Lost = [](DestroyCause Cause) { return ShipFate{true, true, Cause}; };
    const struct {
        ShipFate Player, Enemy;
        const char* Text;
    } Cases[] = {
        {Lost(CAUSE_OTHER_SHELL), Alive, "Enemy wins: your ship was hit by an enemy shell"},
        {Lost(CAUSE_OWN_SHELL), Alive, "Enemy wins: your ship was hit by your own shell"},
        {Lost(CAUSE_SUN), Alive, "Enemy wins: you fell into the sun"},
        {Lost(CAUSE_ASTEROID), Alive, "Enemy wins: your ship was hit by an asteroid"},
        {Lost(CAUSE_NONE), Alive, "Enemy wins: your ship was destroyed"},
        {Alive, Lost(CAUSE_OTHER_SHELL), "You win: the enemy was hit by your shell"},
        {Alive, Lost(CAUSE_OWN_SHELL), "You win: the enemy was hit by its own shell"},
        {Alive, Lost(CAUSE_SUN), "You win: the enemy fell into the sun"},
        {Alive, Lost(CAUSE_ASTEROID), "You win: the enemy was hit by an asteroid"},
        {Lost(CAUSE_SHIP), Lost(CAUSE_SHIP), "Tie: the ships collided"},
        {Lost(CAUSE_SUN), Lost(CAUSE_OTHER_SHELL), "Tie: both ships were destroyed"},
        {Alive, Alive, "Tie: both ships are out of shells"},
        // Alone in the field there is nobody to win.
        {Lost(CAUSE_SUN), Absent, "You fell into the sun"},
        {Lost(CAUSE_ASTEROID), Absent, "Your ship was hit by an asteroid"},
        {Absent, Lost(CAUSE_SUN), "The enemy fell into the sun"},
        {Alive, Absent, ""},
    };
    for (const auto& Case : Cases) EXPECT_EQ(RoundOutcomeText(Case.Player, Case.Enemy), Case.Text);
}

// White pixels in the lower half's band where the closing line stands.
int WhiteInOutcomeBand() {
    const CanvasPixels Pixels = CanvasRead(MainPresentationSpace);
    const int Y0 = Pixels.Height / 4;
    int Count = 0;
    for (int Y = Y0 - 12; Y < Y0 + 12; ++Y)
        for (int X = 0; X < Pixels.Width; ++X) Count += Pixels.At(X, Y) == CLR_WHITE;
    return Count;
}

// During the delay the line is drawn every cycle; the next game's start
// takes it away.
TEST_F(RoundCauses, TheLineStandsThroughTheDelayAndGoesWithTheNextGame) {
    SetDefaults(Tyrvane);
    EnableAsteroids = 0;
    InitializeForGame();
    RunOneCycle(0);
    EXPECT_EQ(WhiteInOutcomeBand(), 0);
    // The enemy into the sun, as the collision test finds it.
    EnemyShip->Position = Sun->Position;
    CheckForCollisions();
    ASSERT_EQ(EnemyShip->Kind, EXPLOSION);
    RunOneCycle(0);
    ASSERT_EQ(EndGameStarted, 1);
    RunOneCycle(0);
    EXPECT_GT(WhiteInOutcomeBand(), 0);
    const CanvasId Expected = CanvasCreate(800, 600);
    const std::string Text = "You win: the enemy fell into the sun";
    CanvasSetColor(Expected, CLR_WHITE);
    CanvasCharString(Expected,
                     Point{400 - CanvasTextSize(Expected, Text.c_str()).Width / 2, 150}, Text.c_str());
    int Same = 0;
    const CanvasPixels Want = CanvasRead(Expected), Have = CanvasRead(MainPresentationSpace);
    for (std::size_t I = 0; I < Want.Colors.size(); ++I)
        Same += Want.Colors[I] == CLR_WHITE && Have.Colors[I] == CLR_WHITE;
    EXPECT_EQ(Same, WhiteInOutcomeBand());
    CanvasDestroy(Expected);
    // The delay runs out; the next game starts without the line.
    int Guard = 0;
    while (RunOneCycle(0) == 0 && ++Guard < 1000) Cycle = Cycle + 1;
    InitializeForGame();
    RunOneCycle(0);
    EXPECT_EQ(WhiteInOutcomeBand(), 0);
}

// ---------------------------------------------------------------------------
// The first game waits for the player.

MessageResult Send(std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2 = 0) {
    return MainWindowFunction(2, Mess, Parm1, Parm2);
}

class FirstStart : public GameTest {
protected:
    void Start(Game Scenario) {
        SetDefaults(Scenario);
        EnableSound = 0;
        EnableAsteroids = 0;
        WindowId Frame = 0, Client = 0;
        ASSERT_EQ(CreateMainWindow("Tyrvane", MainWindowFunction, &Frame, &Client), 1);
        Send(WM_PAINT, 0);
        DoNextCycle = EventSemCreate();
        SetFirstStartWaits(1);
        GameThreadId = StartThread(GameThread, 0, 1024 * 1024);
        Running = true;
    }
    void TearDown() override {
        if (Running) {
            StopThread(GameThreadId, DoNextCycle);
            GameThreadId = 0;
            DoNextCycle = 0;
            DestroyMainWindow();
        }
        SetFirstStartWaits(0);
        GameTest::TearDown();
    }
    // Posts Count ticks, a few milliseconds apart: time enough for the
    // thread to take each; a waiting game must not run a cycle on any.
    static void Ticks(int Count) {
        for (int I = 0; I < Count; ++I) {
            EventSemPost(DoNextCycle);
            SleepMilliseconds(3);
        }
    }
    static bool CycleReaches(int Count) {
        for (int I = 0; I < 2000; ++I) {
            if (Cycle >= Count) return true;
            EventSemPost(DoNextCycle);
            SleepMilliseconds(2);
        }
        return false;
    }
    // White pixels in the middle of the field, where the card stands (and
    // nothing white flies while the ships only raise shields).
    static int WhiteInTheMiddle() {
        const CanvasPixels Pixels = CanvasRead(MainPresentationSpace);
        int Count = 0;
        for (int Y = Pixels.Height / 4; Y < Pixels.Height * 3 / 4; ++Y)
            for (int X = Pixels.Width / 2 - 150; X < Pixels.Width / 2 + 150; ++X)
                Count += Pixels.At(X, Y) == CLR_WHITE;
        return Count;
    }
    static bool CardShown() {
        for (int I = 0; I < 2000; ++I) {
            if (WhiteInTheMiddle() > 0) return true;
            SleepMilliseconds(2);
        }
        return false;
    }
    bool Running = false;
};

TEST_F(FirstStart, TheCardNamesTheScenariosKeys) {
    SetDefaults(Tyrvane);
    const std::vector<std::string> Lines = StartCardLines();
    ASSERT_EQ(Lines.size(), 6u);
    EXPECT_EQ(Lines[0], "Up arrow: fire");
    EXPECT_EQ(Lines[1], "Left arrow, Right arrow: turn");
    EXPECT_EQ(Lines[2], "Down arrow: thrust");
    EXPECT_EQ(Lines[3], "Space: shield");
    EXPECT_EQ(Lines[4], "P: pause    F1: help");
    EXPECT_EQ(Lines[5], "Press any game key to start");
    KeyCodeFire = 'f';
    KeyCodeThrust = 0x3b00 + 0x100 * 3;   // F4
    EXPECT_EQ(StartCardLines()[0], "F: fire");
    EXPECT_EQ(StartCardLines()[2], "F4: thrust");
}

TEST_F(FirstStart, AGameThePlayerSteersWaitsForAControlAndLaterGamesDoNot) {
    Start(Tyrvane);
    ASSERT_TRUE(CardShown());
    Ticks(20);
    EXPECT_EQ(Cycle, 0) << "the first game ran without the player";
    // A new size while the card is up: a new game, which waits as well.
    ForceNewGame = 1;
    Ticks(20);
    EXPECT_EQ(Cycle, 0);
    ASSERT_TRUE(CardShown());
    // A tap of the shield key (down and up between two ticks) starts it.
    Send(WM_CHAR, 0, static_cast<std::uint32_t>(KeyCodeShield));
    Send(WM_CHAR, KC_KEYUP, static_cast<std::uint32_t>(KeyCodeShield));
    ASSERT_TRUE(CycleReaches(5));
    EXPECT_EQ(WhiteInTheMiddle(), 0) << "the card was not erased";
    // Every later game starts at once.
    ForceNewGame = 1;
    ASSERT_TRUE(CycleReaches(1));
    const int Now = Cycle;
    ASSERT_TRUE(CycleReaches(Now + 5));
}

TEST_F(FirstStart, AutoPlayStartsAtOnce) {
    Start(Demo);
    ASSERT_TRUE(CycleReaches(5));
}

}  // namespace
