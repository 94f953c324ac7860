// The object pool, the tables, the start of a game, the end-of-game rule,
// the keys and the display positions.
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "controls.h"
#include "displays.h"
#include "gamethread.h"
#include "objects.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/kernel.h"
#include "platform/window.h"
#include "test_support.h"
#include "tyrvane.h"
#include "utils.h"
#include "windowproc.h"

namespace {

using GameFrameTest = GameTest;

TEST(Tables, SinAndCosUseTheStepOf628Over360) {
    FillSinCosTables();
    EXPECT_EQ(Cos[0], 1.0f);
    EXPECT_EQ(Sin[0], 0.0f);
    EXPECT_FLOAT_EQ(Sin[90], 0.9999997f);
    EXPECT_NE(Sin[90], 1.0f);
    EXPECT_NEAR(Cos[90], 0.00079627f, 1e-8);
    EXPECT_FLOAT_EQ(Cos[180], -0.9999987f);
    EXPECT_NEAR(Sin[359], -0.020628f, 1e-6);
}

TEST_F(GameFrameTest, NewObjectTakesTheHeapWhenFreeListIsEmptyAndReusesOtherwise) {
    ObjectStruct* Fresh = NewObject(&ShellPrototype);
    EXPECT_EQ(FreeList, nullptr);
    // A used record, full of its former life, goes back to the free list.
    Fresh->Fire = 1;
    Fresh->Thrust = 1;
    Fresh->ShieldLastCycle = 1;
    Fresh->ThrustLastCycle = 1;
    Fresh->Next = Fresh;
    Fresh->AuxNext = Fresh;
    Fresh->Fuel = 77;
    FreeList = Fresh;
    Fresh->Next = nullptr;
    ObjectStruct* Asteroid = NewObject(&AsteroidLargePrototype);
    EXPECT_EQ(Asteroid, Fresh);
    EXPECT_EQ(FreeList, nullptr);
    EXPECT_EQ(Asteroid->Kind, ASTEROID_LARGE);
    EXPECT_EQ(Asteroid->Images, AsteroidLargeImage);
    EXPECT_EQ(Asteroid->Fire + Asteroid->Thrust + Asteroid->ShieldLastCycle + Asteroid->ThrustLastCycle, 0);
    EXPECT_EQ(Asteroid->Fuel, 0);
    EXPECT_EQ(Asteroid->Next, nullptr);
    EXPECT_EQ(Asteroid->AuxNext, nullptr);
    ObjectList = Asteroid;   // the pool's, to be released with it
}

TEST_F(GameFrameTest, NewObjectDuplicatesALiveObjectWithControlsCleared) {
    ObjectStruct* Rock = NewObject(&AsteroidMediumPrototype);
    Rock->Position = {12.5f, -3.0f};
    Rock->Velocity = {1.0f, 2.0f};
    Rock->Angle = 123;
    Rock->RotateCW = 1;
    Rock->Shield = 1;
    ObjectStruct* Copy = NewObject(Rock);
    Copy->Next = Rock;
    ObjectList = Copy;   // the pool's, to be released with it
    EXPECT_EQ(Copy->Kind, ASTEROID_MEDIUM);
    EXPECT_EQ(Copy->Position.x, 12.5f);
    EXPECT_EQ(Copy->Velocity.y, 2.0f);
    EXPECT_EQ(Copy->Angle, 123);
    EXPECT_EQ(Copy->PrimaryColor, CLR_BLUE);
    EXPECT_EQ(Copy->RotateCW, 0);
    EXPECT_EQ(Copy->Shield, 0);
}

TEST_F(GameFrameTest, AGameStartsWithSunAndShipsAroundTheCentre) {
    ResetWorld(1000, 700);
    InitializeForGame();
    EXPECT_EQ(SizeOfList(ObjectList), 3);
    ObjectStruct* Player = PlayerShip;
    ASSERT_EQ(ObjectList, EnemyShip);
    ASSERT_EQ(EnemyShip->Next, Player);
    ASSERT_EQ(Player->Next, Sun);
    EXPECT_EQ(Sun->Position.x, 500.0f);
    EXPECT_EQ(Sun->Position.y, 350.0f);
    EXPECT_GE(Player->Position.x, 700.0f);
    EXPECT_LE(Player->Position.x, 799.0f);
    EXPECT_GE(EnemyShip->Position.x, 201.0f);
    EXPECT_LE(EnemyShip->Position.x, 300.0f);
    for (const ObjectStruct* Ship : {static_cast<const ObjectStruct*>(Player), static_cast<const ObjectStruct*>(EnemyShip)}) {
        EXPECT_GE(Ship->Position.y, 250.0f);
        EXPECT_LE(Ship->Position.y, 449.0f);
        EXPECT_GE(Ship->Angle, 0);
        EXPECT_LT(Ship->Angle, 360);
        EXPECT_EQ(Ship->Velocity.x, 0.0f);
        EXPECT_EQ(Ship->Fuel, PlayerFuelC);
        EXPECT_EQ(Ship->Shells, 9999);
        EXPECT_EQ(Ship->ShieldCapacity, 10);
    }
    // The draws come in the order x, y, angle, player first.
    SeedRandom(RANDOM_DEFAULT_SEED);
    const int Rx = Random(), Ry = Random(), Ra = Random();
    EXPECT_EQ(Player->Position.x, static_cast<float>(500 + Rx % 100 + 200));
    EXPECT_EQ(Player->Position.y, static_cast<float>(350 + Ry % 200 - 100));
    EXPECT_EQ(Player->Angle, Ra % 360);
    EXPECT_EQ(AsteroidGenerationCycle, AsteroidGenerationStartC);
}

TEST_F(GameFrameTest, WithoutTheSunTheShipsStillStandAroundTheCentre) {
    EnableSun = 0;
    InitializeForGame();
    EXPECT_EQ(Sun, nullptr);
    EXPECT_EQ(SizeOfList(ObjectList), 2);
    EXPECT_GE(PlayerShip->Position.x, 600.0f);
}

struct EndCase {
    const char* Name;
    bool Player, Enemy;                 // enabled
    bool PlayerHit, EnemyHit;           // destroyed
    bool NoShells;
    int KeepScoreOn;
    int PlayerWon, EnemyWon, Tied;      // the score after the delay
};

TEST_F(GameFrameTest, EndOfGameOutcomes) {
    const EndCase Cases[] = {
        {"player destroyed", true, true, true, false, false, 1, 0, 1, 0},
        {"enemy destroyed", true, true, false, true, false, 1, 1, 0, 0},
        {"both destroyed", true, true, true, true, false, 1, 0, 0, 1},
        {"both out of shells", true, true, false, false, true, 1, 0, 0, 1},
        {"alone enemy destroyed", false, true, false, true, false, 1, 1, 0, 0},
        {"no score kept", true, true, true, false, false, 0, 0, 0, 0},
    };
    for (const EndCase& Case : Cases) {
        ResetWorld();
        KeepScore = Case.KeepScoreOn;
        EnablePlayer = Case.Player;
        EnableEnemy = Case.Enemy;
        InitializeForGame();
        const int Records = SizeOfList(ObjectList);
        ObjectStruct* Player = PlayerShip;
        if (Case.PlayerHit) Player->Kind = EXPLOSION;
        if (Case.EnemyHit) EnemyShip->Kind = EXPLOSION;
        if (Case.NoShells) Player->Shells = EnemyShip->Shells = 0;
        Cycle = 40;
        EXPECT_EQ(CheckForEndOfGame(), 0) << Case.Name;
        EXPECT_EQ(EndGameStarted, 1) << Case.Name;
        Cycle = 40 + EndGameTimerAmountC - 1;
        EXPECT_EQ(CheckForEndOfGame(), 0) << Case.Name;
        Cycle = 40 + EndGameTimerAmountC;
        EXPECT_EQ(CheckForEndOfGame(), 1) << Case.Name;
        EXPECT_EQ(PlayerWins, Case.PlayerWon) << Case.Name;
        EXPECT_EQ(EnemyWins, Case.EnemyWon) << Case.Name;
        EXPECT_EQ(Ties, Case.Tied) << Case.Name;
        EXPECT_EQ(ObjectList, nullptr);
        EXPECT_EQ(SizeOfList(FreeList), Records);
        EXPECT_EQ(PlayerShip, nullptr);
    }
}

TEST_F(GameFrameTest, TheStateAtTheEndOfTheDelayCounts) {
    InitializeForGame();
    ObjectStruct* Player = PlayerShip;
    Player->Shells = EnemyShip->Shells = 0;
    CheckForEndOfGame();
    EnemyShip->Kind = EXPLOSION;   // destroyed during the delay
    Cycle = EndGameTimer;
    EXPECT_EQ(CheckForEndOfGame(), 1);
    EXPECT_EQ(PlayerWins, 1);
    EXPECT_EQ(Ties, 0);
}

TEST_F(GameFrameTest, AnEndOfGameDelayBeyondTheIntRangeNeverRunsOut) {
    EndGameTimerAmountS = 1e8f;   // saturates at the int limit in cycles
    RecomputeInternalParameters();
    InitializeForGame();
    PlayerShip->Kind = EXPLOSION;
    Cycle = 10;
    EXPECT_EQ(CheckForEndOfGame(), 0);   // the delay starts
    EXPECT_EQ(EndGameTimer, INT_MAX);
    Cycle = 11;
    EXPECT_EQ(CheckForEndOfGame(), 0) << "the game went on ending";
}

TEST_F(GameFrameTest, ForceNewGameEndsAtOnceWithoutScoring) {
    InitializeForGame();
    PlayerShip->Kind = EXPLOSION;
    Cycle = 10;
    CheckForEndOfGame();           // the delay runs
    ForceNewGame = 1;
    Cycle = 11;
    EXPECT_EQ(CheckForEndOfGame(), 1);
    EXPECT_EQ(PlayerWins + EnemyWins + Ties, 0);
    EXPECT_EQ(ForceNewGame, 0);
}

// The main thread may ask for a new game at any moment, also while the game
// thread is ending a game by the rules. Each request must end exactly one
// game unscored, and every other game is scored: a request is neither lost
// nor taken for a game it did not end.
std::atomic<int> RequestsMade{0};
std::atomic<bool> RequestsDone{false};
constexpr int REQUESTS = 1500;

void MakeRequests(std::uint32_t) {
    std::uint32_t Pause = 1;
    for (int I = 0; I < REQUESTS; ++I) {
        while (ForceNewGame != 0) std::this_thread::yield();   // taken: the next may come
        // At some moment of the game thread's next call or two, not always
        // just after it took the last one.
        Pause = Pause * 1103515245u + 12345u;
        std::this_thread::sleep_for(std::chrono::microseconds((Pause >> 16) % 400));
        ForceNewGame = 1;
        ++RequestsMade;
    }
    RequestsDone = true;
}

TEST_F(GameFrameTest, EveryNewGameRequestEndsOneGameUnscoredAndNoOther) {
    KeepScore = 1;
    RequestsMade = 0;
    RequestsDone = false;
    StartThread(MakeRequests, 0, 256 * 1024);
    int Games = 0, Unscored = 0;
    while (!RequestsDone || ForceNewGame != 0) {
        InitializeForGame();
        EnemyShip->Kind = EXPLOSION;   // a game that ends by the rules in this very call
        EndGameStarted = 1;
        EndGameTimer = Cycle;
        const int Scored = PlayerWins + EnemyWins + Ties;
        ASSERT_EQ(CheckForEndOfGame(), 1);
        ++Games;
        if (PlayerWins + EnemyWins + Ties == Scored) ++Unscored;
    }
    EXPECT_EQ(RequestsMade, REQUESTS);
    EXPECT_EQ(Unscored, REQUESTS) << "of " << Games << " games";
    EXPECT_EQ(PlayerWins, Games - Unscored);
}

TEST_F(GameFrameTest, WithBothShipsDisabledOnlyForceNewGameEndsTheGame) {
    EnablePlayer = EnableEnemy = 0;
    InitializeForGame();
    for (Cycle = 0; Cycle < 5000; Cycle = Cycle + 1) ASSERT_EQ(CheckForEndOfGame(), 0);
    const int FreeBefore = SizeOfList(FreeList);
    ForceNewGame = 1;
    EXPECT_EQ(CheckForEndOfGame(), 1);
    EXPECT_EQ(SizeOfList(FreeList), FreeBefore + 1);   // the sun
}

struct KeyCase {
    const char* Name;
    int Fire, CCW, CW, Shield, Thrust;   // the key codes
    std::uint16_t Code;                  // the key event
    int ExpectFire, ExpectCCW, ExpectCW, ExpectShield, ExpectThrust;
};

TEST_F(GameFrameTest, KeyEventsSetAndClearTheControls) {
    const KeyCase Cases[] = {
        {"space with any high byte", 0x4800, 0x4b00, 0x4d00, 0x20, 0x5000, 0x3920, 0, 0, 0, 1, 0},
        {"up arrow exactly", 0x4800, 0x4b00, 0x4d00, 0x20, 0x5000, 0x4800, 1, 0, 0, 0, 0},
        {"a code above 255 needs the whole code", 0x4800, 0x4b00, 0x4d00, 0x20, 0x5000, 0x4801, 0, 0, 0, 0, 0},
        {"fire and thrust on one key", 'f', 0x4b00, 0x4d00, 0x20, 'f', 'f', 1, 0, 0, 0, 1},
        {"ccw and shield on one key", 0x4800, 's', 0x4d00, 's', 0x5000, 's', 0, 1, 0, 0, 0},
    };
    for (const KeyCase& Case : Cases) {
        InitializeForGame();
        KeyCodeFire = Case.Fire;
        KeyCodeRotateCCW = Case.CCW;
        KeyCodeRotateCW = Case.CW;
        KeyCodeShield = Case.Shield;
        KeyCodeThrust = Case.Thrust;
        ObjectStruct* Ship = PlayerShip;
        MainWindowFunction(2, WM_CHAR, 0, Case.Code);
        MainWindowFunction(2, WM_CHAR, 0, Case.Code);   // a repeat
        TakePlayerControls(Ship);                       // what the next cycle does first
        EXPECT_EQ(Ship->Fire, Case.ExpectFire) << Case.Name;
        EXPECT_EQ(Ship->RotateCCW, Case.ExpectCCW) << Case.Name;
        EXPECT_EQ(Ship->RotateCW, Case.ExpectCW) << Case.Name;
        EXPECT_EQ(Ship->Shield, Case.ExpectShield) << Case.Name;
        EXPECT_EQ(Ship->Thrust, Case.ExpectThrust) << Case.Name;
        MainWindowFunction(2, WM_CHAR, KC_KEYUP, Case.Code);
        TakePlayerControls(Ship);
        EXPECT_EQ(Ship->Fire + Ship->RotateCCW + Ship->RotateCW + Ship->Shield + Ship->Thrust, 0) << Case.Name;
        ForceNewGame = 1;
        CheckForEndOfGame();
    }
}

// The key handler runs on the main thread while the game thread may have
// recycled the player's record as a shell or an asteroid: it writes no
// record, only PlayerControls, which the game thread copies into the ship
// at the start of each cycle while it is a ship.
TEST_F(GameFrameTest, KeysNeverWriteAnObjectRecord) {
    InitializeForGame();
    ObjectStruct* Ship = PlayerShip;
    MainWindowFunction(2, WM_CHAR, 0, KEY_CODE_DOWN);
    EXPECT_EQ(Ship->Thrust, 0) << "written behind the game thread's back";
    EXPECT_EQ(PlayerControls.Thrust, 1);
    RunOneCycle(0);
    EXPECT_EQ(Ship->Thrust, 1);
    EXPECT_EQ(Ship->ThrustLastCycle, 1) << "the ship thrust in this cycle";

    // A record that is no longer a ship takes nothing.
    Ship->Kind = SHELL;
    Ship->Thrust = 0;
    TakePlayerControls(Ship);
    EXPECT_EQ(Ship->Thrust, 0);

    // A key let go while there is no ship is up for the next one.
    PlayerShip = nullptr;
    MainWindowFunction(2, WM_CHAR, KC_KEYUP, KEY_CODE_DOWN);
    ForceNewGame = 1;
    CheckForEndOfGame();
    InitializeForGame();
    RunOneCycle(0);
    EXPECT_EQ(PlayerShip->Thrust, 0);
    EXPECT_EQ(PlayerShip->ThrustLastCycle, 0);
}

// With auto play the pilot still has the last word on the player's controls.
TEST_F(GameFrameTest, AutoPlayRewritesWhatTheKeysHold) {
    EnableAutoPlay = 1;
    InitializeForGame();
    PlayerShip->OrbitAchieved = 1;
    EnableDefense = EnableOffense = 0;   // the pilot then clears everything
    MainWindowFunction(2, WM_CHAR, 0, KEY_CODE_UP);
    MainWindowFunction(2, WM_CHAR, 0, KEY_CODE_DOWN);
    RunOneCycle(0);
    EXPECT_EQ(PlayerShip->Fire + PlayerShip->Thrust, 0);
}

using Displays = GameTest;

// The box a text covers on the canvas, client pixels, inclusive.
struct TextBox {
    int Left, Bottom, Right, Top;
};
TextBox BoxOf(const PlacedText& T) {
    const TextSize Size = CanvasTextSize(MainPresentationSpace, T.Text.c_str());
    return {T.At.x, T.At.y - Size.Descent, T.At.x + Size.Width - 1, T.At.y + Size.Ascent};
}

// Every text over the field, laid out by its measured width, stands inside
// the field and clear of every other: at the least width the texts ask for
// and wider, with counters of every length (a shield of a billion made the
// status line run off the field when it stood at fixed offsets).
TEST_F(Displays, TextsStandApartAndInsideTheFieldAtEveryWidth) {
    // Fuel seconds, shells, shield, wins, ties and seconds of time alike.
    const int Cases[] = {0, 10, 9999, 123456, 1000000000};
    const int Least = DisplaysMinimumWidth();
    ASSERT_GT(Least, 0);
    for (const int Width : {Least, Least + 1, 800, 1920})
        for (const int Case : Cases) {
            ResetWorld(Width, 480);
            SetDefaults(Tyrvane);
            DisplayTime = 1;
            PlaceDisplays(Rect{0, 0, Width, 480});
            SetStatusLineShown(1);
            PlayerFuelC = Case > 1000000 ? 1000000 * 33 : Case * 33;
            PlayerShells = PlayerShieldCapacity = Case;
            PlayerWins = EnemyWins = Ties = Case;
            Cycle = Case > 1000000 ? 1000000 : Case;
            InitializeForGame();
            ShowPlayerStatus();
            const std::vector<PlacedText> Texts = DisplayTexts();
            ASSERT_EQ(Texts.size(), 7u);
            const bool Reserved = Case <= 9999;
            // Counters beyond the reserved four digits may crowd the least
            // width; within it, and in a wider field, nothing may touch.
            if (!Reserved && Width < 800) continue;
            for (std::size_t I = 0; I < Texts.size(); ++I) {
                const TextBox A = BoxOf(Texts[I]);
                EXPECT_GE(A.Left, 0) << Texts[I].Text << " at width " << Width;
                EXPECT_LT(A.Right, Width) << Texts[I].Text << " at width " << Width;
                EXPECT_GE(A.Bottom, 0) << Texts[I].Text;
                EXPECT_LT(A.Top, 480) << Texts[I].Text;
                for (std::size_t J = I + 1; J < Texts.size(); ++J) {
                    const TextBox B = BoxOf(Texts[J]);
                    const bool Apart = A.Right < B.Left || B.Right < A.Left || A.Top < B.Bottom || B.Top < A.Bottom;
                    EXPECT_TRUE(Apart) << Texts[I].Text << " and " << Texts[J].Text << " at width " << Width;
                }
            }
        }
    SetStatusLineShown(0);
}

// The score's line at the bottom, the time at the top left, the enemy's
// count in the middle.
TEST_F(Displays, PlacedForTheClientArea) {
    PlaceDisplays(Rect{0, 0, 1000, 700});
    EXPECT_EQ(TimeDisplayX, 10);
    EXPECT_EQ(TimeDisplayY, 680);
    EXPECT_EQ(PlayerWinsDisplayX, 10);
    EXPECT_EQ(PlayerWinsDisplayY, 10);
    const int EnemyWidth = CanvasTextSize(MainPresentationSpace, "Enemy = 0000").Width;
    EXPECT_EQ(EnemyWinsDisplayX, 500 - EnemyWidth / 2);
    EXPECT_EQ(TiesDisplayX, 990 - CanvasTextSize(MainPresentationSpace, "Ties = 0000").Width);
    EXPECT_EQ(TiesDisplayY, 10);
}

TEST_F(Displays, StartWhereTheyStandBeforeTheFirstPlacement) {
    EXPECT_EQ(TimeDisplayX, 10);
    EXPECT_EQ(TimeDisplayY, 10);
    EXPECT_EQ(PlayerWinsDisplayX, 180);
    EXPECT_EQ(EnemyWinsDisplayX, 250);
    EXPECT_EQ(TiesDisplayX, 330);
}

// Red pixels within the time text's area at the top left.
int RedInTimeText() {
    const CanvasPixels Pixels = CanvasRead(MainPresentationSpace);
    int Count = 0;
    for (int Y = TimeDisplayY - 4; Y < TimeDisplayY + 20; ++Y)
        for (int X = 0; X < 150; ++X) Count += Pixels.At(X, Y) == CLR_RED;
    return Count;
}

TEST_F(GameFrameTest, AnOverrunTickTurnsTheNextTimeTextRed) {
    SetDefaults(Jockey);   // time shown, no enemy (red) ship
    FillSinCosTables();
    PlaceDisplays(Screen.Load());
    InitializeForGame();
    Cycle = 0;
    RunOneCycle(0);
    EXPECT_EQ(RedInTimeText(), 0);
    Cycle = 1;
    RunOneCycle(1);
    EXPECT_GT(RedInTimeText(), 0);
    Cycle = 2;
    RunOneCycle(0);
    EXPECT_EQ(RedInTimeText(), 0);
}

TEST_F(GameFrameTest, ShowNumberDrawsTitleAndSignedDecimal) {
    const struct {
        int Number;
        const char* Text;
    } Cases[] = {{-5, "T-5"}, {0, "T0"}, {1234, "T1234"}};
    for (const auto& Case : Cases) {
        ResetWorld(200, 50);
        ShowNumber("T", Case.Number, 5, 20, CLR_WHITE);
        const CanvasPixels Shown = CanvasRead(MainPresentationSpace);
        const CanvasId Expected = CanvasCreate(200, 50);
        CanvasSetColor(Expected, CLR_WHITE);
        CanvasCharString(Expected, Point{5, 20}, Case.Text);
        EXPECT_EQ(Shown.Colors, CanvasRead(Expected).Colors) << Case.Text;
        CanvasDestroy(Expected);
    }
}

TEST_F(GameFrameTest, PrintObjectListWritesKindNamesOnlyWithTheLog) {
    InitializeForGame();
    EnableLogFile = 0;
    PrintObjectList("never\n");
    LogFile = std::fopen("objects.log", "w");
    EnableLogFile = 1;
    PrintObjectList("objects: ");
    std::fclose(LogFile);
    LogFile = nullptr;
    EnableLogFile = 0;
    std::ifstream In("objects.log");
    std::stringstream Text;
    Text << In.rdbuf();
    EXPECT_EQ(Text.str(), "objects: ship ship sun \n");
    EXPECT_EQ(SizeOfList(nullptr), 0);
}

}  // namespace
