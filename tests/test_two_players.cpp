// Two players at one computer and the Game menu: both players' keys through
// the window procedure, who writes the red ship's controls, the cycle's one
// input value and a source that replaces it, the score and status texts of
// two players, the Game menu's radio items and preferences, and the refusal
// of a key given to both players.
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "controls.h"
#include "displays.h"
#include "enemy.h"
#include "gamethread.h"
#include "objects.h"
#include "options.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/gamecontroller.h"
#include "platform/menu.h"
#include "platform/preferences.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "test_support.h"
#include "utils.h"
#include "windowproc.h"

namespace {

class TwoPlayers : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SetPreferencesDirectory(Directory.c_str());
        EnableAsteroids = 0;
    }
    void TearDown() override {
        SetDialogHook(nullptr);
        SetCycleInputSource(nullptr);
        SetPreferencesDirectory(nullptr);
        GameTest::TearDown();
    }
    static void Command(int Id) { MainWindowFunction(2, WM_COMMAND, static_cast<std::uint32_t>(Id), 0); }
    static void Key(std::uint16_t Code, bool Down) {
        MainWindowFunction(2, WM_CHAR, Down ? 0 : KC_KEYUP, Code);
    }
    // A new game, begun as the game thread begins one.
    static void NewGame() {
        ForceNewGame = 1;
        CheckForEndOfGame();
        InitializeForGame();
        Cycle = 0;
    }
};

TEST_F(TwoPlayers, EachPlayersKeysSteerOnlyTheirOwnShipAndWorkHeldTogether) {
    EnemyFlownBy = ENEMY_SECOND_PLAYER;
    const struct {
        const char* What;
        std::vector<std::uint16_t> Keys;   // pressed together, in this order
        ShipControls Green, Red;
    } Cases[] = {
        {"the arrows and Space", {KEY_CODE_UP, KEY_CODE_LEFT, ' '}, SHIP_FIRE | SHIP_ROTATE_CCW | SHIP_SHIELD, 0},
        {"W A S Q", {'w', 'a', 's', 'q'}, 0, SHIP_FIRE | SHIP_ROTATE_CCW | SHIP_THRUST | SHIP_SHIELD},
        {"both players at once, Caps Lock on",
         {KEY_CODE_DOWN, KEY_CODE_RIGHT, 'W', 'D', ' ', 'Q'},
         SHIP_THRUST | SHIP_ROTATE_CW | SHIP_SHIELD,
         SHIP_FIRE | SHIP_ROTATE_CW | SHIP_SHIELD},
        {"no key of either", {'x', 'e'}, 0, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        NewGame();
        for (std::uint16_t Code : Case.Keys) Key(Code, true);
        ObjectStruct* Green = PlayerShip;
        ObjectStruct* Red = EnemyShip;
        EXPECT_EQ(ShipControlsOf(*Red), 0) << "written behind the game thread's back";
        RunOneCycle(0);
        EXPECT_EQ(ShipControlsOf(*Green), Case.Green);
        EXPECT_EQ(ShipControlsOf(*Red), Case.Red);
        for (std::uint16_t Code : Case.Keys) Key(Code, false);
        RunOneCycle(0);
        EXPECT_EQ(ShipControlsOf(*Green), 0);
        EXPECT_EQ(ShipControlsOf(*Red), 0);
    }
}

TEST_F(TwoPlayers, TheSecondPlayersKeysAreNoControlsWhileThePilotFlies) {
    EXPECT_TRUE(KeyIsControl(KEY_CODE_UP));
    EXPECT_FALSE(KeyIsControl('w'));
    Key('w', true);
    EXPECT_EQ(SecondPlayerControls.Fire, 0);
    // A key held as the second player leaves goes up when released.
    EnemyFlownBy = ENEMY_SECOND_PLAYER;
    EXPECT_TRUE(KeyIsControl('W'));
    Key('w', true);
    EXPECT_EQ(SecondPlayerControls.Fire, 1);
    EnemyFlownBy = ENEMY_AUTOMATIC_PILOT;
    Key('w', false);
    EXPECT_EQ(SecondPlayerControls.Fire, 0);
    // A key both players have is the first player's.
    SecondPlayerKeyCodes[CONTROL_THRUST] = KEY_CODE_UP;
    EnemyFlownBy = ENEMY_SECOND_PLAYER;
    Key(KEY_CODE_UP, true);
    EXPECT_EQ(PlayerControls.Fire, 1);
    EXPECT_EQ(SecondPlayerControls.Thrust, 0);
}

// A controller's press comes for a ship: the second controller's for the red
// ship, which the keys hold apart from.
TEST_F(TwoPlayers, EachControllerSteersItsOwnShipBesideTheKeys) {
    EnemyFlownBy = ENEMY_SECOND_PLAYER;
    auto Pad = [](int Side, std::uint32_t Control, int Down) {
        MainWindowFunction(2, WM_GAMECONTROLLER, static_cast<std::uint32_t>(Side) << 16 | Control, Down);
    };
    Pad(RED_SHIP, CONTROL_THRUST, 1);
    Pad(GREEN_SHIP, CONTROL_FIRE, 1);
    Key('s', true);   // the red ship's thrust by key as well
    EXPECT_EQ(HeldCycleInput().Ship[GREEN_SHIP].Controls, SHIP_FIRE);
    EXPECT_EQ(HeldCycleInput().Ship[RED_SHIP].Controls, SHIP_THRUST);
    Pad(RED_SHIP, CONTROL_THRUST, 0);
    EXPECT_EQ(HeldCycleInput().Ship[RED_SHIP].Controls, SHIP_THRUST) << "the key still holds it";
    Key('s', false);
    Pad(GREEN_SHIP, CONTROL_FIRE, 0);
    EXPECT_EQ(HeldCycleInput().Ship[RED_SHIP].Controls, 0);
    EXPECT_EQ(HeldCycleInput().Ship[GREEN_SHIP].Controls, 0);
    Pad(5, CONTROL_FIRE, 1);   // no such ship
    Pad(RED_SHIP, NUM_CONTROLS, 1);
    EXPECT_EQ(HeldCycleInput().Ship[RED_SHIP].Controls, 0);
}

// The pilot would turn and thrust the red ship into orbit from the first
// cycle; with the second player at the keys nothing but the keys moves it.
TEST_F(TwoPlayers, ThePilotNeverWritesTheRedShipWhileTheSecondPlayerFlies) {
    EnemyFlownBy = ENEMY_SECOND_PLAYER;
    NewGame();
    ObjectStruct* Red = EnemyShip;
    for (int I = 0; I < 200 && Red->Kind == SHIP; ++I) {
        Key('d', I % 50 < 25);
        const ShipControls Held = I % 50 < 25 ? SHIP_ROTATE_CW : 0;
        RunOneCycle(0);
        ASSERT_EQ(ShipControlsOf(*Red), Held) << "cycle " << I;
        ASSERT_EQ(Red->OrbitAchieved, 0) << "cycle " << I;
        Cycle = Cycle + 1;
    }
    Key('d', false);

    // The pilot: it ignores the keys, and flies the red ship into orbit.
    for (const auto& [Flyer, AutoPlay] : {std::pair{ENEMY_AUTOMATIC_PILOT, 0}, std::pair{ENEMY_SECOND_PLAYER, 1}}) {
        SCOPED_TRACE(AutoPlay != 0 ? "auto play with a second player" : "the automatic pilot");
        EnemyFlownBy = Flyer;
        EnableAutoPlay = AutoPlay;
        NewGame();
        Red = EnemyShip;
        Key('q', true);   // the second player's shield: the pilot never raises it
        bool PilotFlew = false;
        for (int I = 0; I < 300 && Red->Kind == SHIP; ++I) {
            RunOneCycle(0);
            EXPECT_EQ(Red->Shield, 0) << "cycle " << I;
            PilotFlew = PilotFlew || (Red->Thrust != 0 && Red->OrbitAchieved == 0) || Red->OrbitAchieved != 0;
            Cycle = Cycle + 1;
        }
        Key('q', false);
        EXPECT_TRUE(PilotFlew);
    }
}

// What one game's cycles took, to be given back by a replay, and the input
// the source gave last.
std::vector<CycleInput> Recorded;
std::size_t Replayed = 0;
CycleInput LastGiven;

CycleInput RecordHeld() {
    // A fixed two-player pattern, the keys' values.
    CycleInput Input;
    const int Now = Cycle;
    Input.Ship[GREEN_SHIP].Controls = static_cast<ShipControls>((Now % 40 < 30 ? SHIP_THRUST : 0) |
                                                                (Now % 7 == 0 ? SHIP_FIRE : 0) | (Now % 90 < 20 ? SHIP_ROTATE_CCW : 0));
    Input.Ship[RED_SHIP].Controls =
        static_cast<ShipControls>((Now % 30 < 20 ? SHIP_THRUST : 0) | (Now % 11 == 0 ? SHIP_FIRE : 0) | (Now % 60 < 15 ? SHIP_ROTATE_CW : 0));
    Recorded.push_back(Input);
    LastGiven = Input;
    return Input;
}

CycleInput Replay() {
    LastGiven = Replayed < Recorded.size() ? Recorded[Replayed++] : CycleInput{};
    return LastGiven;
}

// A game is its seed and its cycles' inputs: what a source recorded plays
// the same game again when another source hands it back.
TEST_F(TwoPlayers, ACycleTakesBothShipsInputFromOneSourceThatARecordingCanReplace) {
    EnemyFlownBy = ENEMY_SECOND_PLAYER;
    Key(KEY_CODE_UP, true);   // held keys do not count while another source feeds the cycles
    struct End {
        Vector Green, Red;
        int GreenShells, RedShells, Cycles;
    };
    auto Play = [](CycleInputSource Source) {
        SetCycleInputSource(Source);
        SeedRandom(7);
        NewGame();
        int Cycles = 0;
        while (Cycles < 400 && RunOneCycle(0) == 0) {
            for (const auto& [Ship, Side] : {std::pair{PlayerShip, GREEN_SHIP}, std::pair{EnemyShip, RED_SHIP}})
                if (Ship->Kind == SHIP) {
                    EXPECT_EQ(ShipControlsOf(*Ship), LastGiven.Ship[Side].Controls);
                }
            Cycle = Cycle + 1;
            ++Cycles;
        }
        End E{};
        if (PlayerShip != nullptr && EnemyShip != nullptr)
            E = End{PlayerShip->Position, EnemyShip->Position, PlayerShip->Shells, EnemyShip->Shells, Cycles};
        else
            E.Cycles = Cycles;
        return E;
    };
    Recorded.clear();
    const End First = Play(RecordHeld);
    ASSERT_GT(Recorded.size(), 100u);
    Replayed = 0;
    const End Again = Play(Replay);
    EXPECT_EQ(Again.Cycles, First.Cycles);
    EXPECT_EQ(std::memcmp(&Again, &First, sizeof First), 0) << "the replay went another way";
    Key(KEY_CODE_UP, false);
}

// White pixels of a band of the field, read from the bottom.
std::vector<int> Band(int Bottom, int Top, int Left, int Right) {
    const CanvasPixels Pixels = CanvasRead(MainPresentationSpace);
    std::vector<int> Row;
    for (int Y = Bottom; Y < Top; ++Y)
        for (int X = Left; X < Right; ++X) Row.push_back(Pixels.At(X, Y) == CLR_WHITE ? 1 : 0);
    return Row;
}

// The same band with only these texts drawn on a black field.
std::vector<int> BandOf(const std::vector<std::pair<std::string, Point>>& Texts, int Bottom, int Top) {
    const CanvasId Saved = MainPresentationSpace;
    MainPresentationSpace = CanvasCreate(800, 600);
    CanvasFillRect(MainPresentationSpace, Rect{0, 0, 800, 600}, CLR_BLACK);
    for (const auto& [Text, At] : Texts) ShowNumber(Text.c_str(), 0, At.x, At.y, CLR_WHITE);
    std::vector<int> Result = Band(Bottom, Top, 0, 800);
    CanvasDestroy(MainPresentationSpace);
    MainPresentationSpace = Saved;
    return Result;
}

TEST_F(TwoPlayers, TheScoreNamesThePlayersAndEachShipsStatusIsOnItsOwnSide) {
    KeepScore = 1;
    DisplayTime = 0;
    PlaceDisplays(Rect{0, 0, 800, 600});
    const Point Score[3] = {{PlayerWinsDisplayX, PlayerWinsDisplayY}, {EnemyWinsDisplayX, EnemyWinsDisplayY},
                            {TiesDisplayX, TiesDisplayY}};
    NewGame();
    RunOneCycle(0);
    EXPECT_EQ(Band(0, 30, 0, 800), BandOf({{"You = ", Score[0]}, {"Enemy = ", Score[1]}, {"Ties = ", Score[2]}}, 0, 30));
    // Chosen in the menu, the names change with the new game it starts, and
    // the old ones are gone.
    Command(IDM_ENEMY_SECOND_PLAYER);
    RunOneCycle(0);   // ends the game
    InitializeForGame();
    RunOneCycle(0);
    EXPECT_EQ(Band(0, 30, 0, 800), BandOf({{"Green = ", Score[0]}, {"Red = ", Score[1]}, {"Ties = ", Score[2]}}, 0, 30));
    // Without a new game in between, too.
    EnemyFlownBy = ENEMY_AUTOMATIC_PILOT;
    RunOneCycle(0);
    EXPECT_EQ(Band(0, 30, 0, 800), BandOf({{"You = ", Score[0]}, {"Enemy = ", Score[1]}, {"Ties = ", Score[2]}}, 0, 30));

    // The status lines: the red ship's at the left under the time, only
    // for two players.
    EnemyFlownBy = ENEMY_SECOND_PLAYER;
    SetStatusLineShown(1);
    auto LeftStatus = [] { return Band(TimeDisplayY - 25, TimeDisplayY - 5, 0, 400); };
    auto RightStatus = [] { return Band(TimeDisplayY - 5, TimeDisplayY + 15, 400, 800); };
    const std::vector<int> Nothing(20 * 400, 0);
    RunOneCycle(0);
    EXPECT_NE(LeftStatus(), Nothing);
    EXPECT_NE(RightStatus(), Nothing);
    EnemyShip->Shells = 3;
    RunOneCycle(0);
    const std::vector<int> Three = LeftStatus();
    EnemyFlownBy = ENEMY_AUTOMATIC_PILOT;
    RunOneCycle(0);
    EXPECT_EQ(LeftStatus(), Nothing) << "erased exactly";
    EXPECT_NE(RightStatus(), Nothing);
    EnemyFlownBy = ENEMY_SECOND_PLAYER;
    RunOneCycle(0);
    EXPECT_EQ(LeftStatus(), Three);
    // An exploded ship's record may serve another object: no line for it.
    EnemyShip->Kind = EXPLOSION;
    RunOneCycle(0);
    EXPECT_EQ(LeftStatus(), Nothing);
    SetStatusLineShown(0);
}

TEST_F(TwoPlayers, TheGameMenusRadioItemsSetTheirPreferencesAndStartAnUncountedGame) {
    ShowDesktopState();
    EXPECT_EQ(IsMenuItemChecked(IDM_SKILL_PILOT), 1);
    EXPECT_EQ(IsMenuItemChecked(IDM_ENEMY_AUTOMATIC_PILOT), 1);
    const int Items[NUM_PILOT_SKILLS] = {IDM_SKILL_TRAINEE, IDM_SKILL_CADET, IDM_SKILL_PILOT, IDM_SKILL_ACE};
    for (int Skill = SKILL_TRAINEE; Skill < NUM_PILOT_SKILLS; ++Skill) {
        SCOPED_TRACE(PilotSkillTable[Skill].Name);
        ForceNewGame = 0;
        Command(Items[Skill]);
        EXPECT_EQ(static_cast<PilotSkill>(EnemyPilotSkill), Skill);
        EXPECT_EQ(DesktopPreferenceValue(PREF_PILOT_SKILL), Skill);
        for (int Other = SKILL_TRAINEE; Other < NUM_PILOT_SKILLS; ++Other)
            EXPECT_EQ(IsMenuItemChecked(Items[Other]), Other == Skill ? 1 : 0);
        EXPECT_EQ(ForceNewGame, 1);
    }
    for (int Id : {IDM_ENEMY_SECOND_PLAYER, IDM_ENEMY_AUTOMATIC_PILOT}) {
        ForceNewGame = 0;
        Command(Id);
        const bool Second = Id == IDM_ENEMY_SECOND_PLAYER;
        EXPECT_EQ(EnemyFlownBy == ENEMY_SECOND_PLAYER, Second);
        EXPECT_EQ(DesktopPreferenceValue(PREF_SECOND_PLAYER), Second ? 1 : 0);
        EXPECT_EQ(IsMenuItemChecked(IDM_ENEMY_SECOND_PLAYER), Second ? 1 : 0);
        EXPECT_EQ(IsMenuItemChecked(IDM_ENEMY_AUTOMATIC_PILOT), Second ? 0 : 1);
        EXPECT_EQ(ForceNewGame, 1);
    }
    // At the next start the preferences are what the game takes.
    SetDesktopPreference(PREF_PILOT_SKILL, SKILL_CADET);
    SetDesktopPreference(PREF_SECOND_PLAYER, 1);
    SetDesktopPreference(PREF_SECOND_KEY_SHIELD, 'e');
    EnemyPilotSkill = SKILL_PILOT;
    EnemyFlownBy = ENEMY_AUTOMATIC_PILOT;
    ShowDesktopState();
    EXPECT_EQ(static_cast<PilotSkill>(EnemyPilotSkill), SKILL_CADET);
    EXPECT_EQ(EnemyFlownBy, ENEMY_SECOND_PLAYER);
    EXPECT_EQ(SecondPlayerKeyCodes[CONTROL_SHIELD], 'e');
    EXPECT_EQ(IsMenuItemChecked(IDM_SKILL_CADET), 1);
    EXPECT_EQ(IsMenuItemChecked(IDM_ENEMY_SECOND_PLAYER), 1);
    // Values out of their range are the defaults.
    SetDesktopPreference(PREF_PILOT_SKILL, 7);
    SetDesktopPreference(PREF_SECOND_KEY_FIRE, 0);
    EXPECT_EQ(DesktopPreferenceValue(PREF_PILOT_SKILL), SKILL_PILOT);
    EXPECT_EQ(DesktopPreferenceValue(PREF_SECOND_KEY_FIRE), 'w');
}

// The key dialogs: a key given to both players is refused with a message
// naming the key and both uses, and the dialog stays open; a free key is
// taken and kept as a preference.
TEST_F(TwoPlayers, AKeyGivenToBothPlayersIsRefusedWithAMessage) {
    const struct {
        const char* What;
        int Command;
        int Field;
        const char* Text;
        const char* Message;   // empty: taken
    } Cases[] = {
        {"the first player's fire key for the second player's thrust", IDM_SECOND_PLAYER_KEYS, IDC_SECOND_KEY_THRUST,
         "0x4800",
         "The key Up arrow is the first player's Fire Shells key, so it cannot also be the second player's Thrust "
         "key. Choose another key for one of them."},
        {"the second player's W, in capitals, for the first player's shield", IDM_KEYS_OPTIONS, IDC_KEY_SHIELD, "'W'",
         "The key W is the second player's Fire Shells key, so it cannot also be the first player's Shield key. "
         "Choose another key for one of them."},
        {"a free key", IDM_SECOND_PLAYER_KEYS, IDC_SECOND_KEY_SHIELD, "'e'", ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        RecordedBoxes.clear();
        int Dialogs = 0;
        bool StayedOpen = false;
        SetDialogHook([&](WindowId Dialog, int) {
            ++Dialogs;
            SetDialogItemText(Dialog, Case.Field, Case.Text);
            SendDialogItemMessage(Dialog, DID_OK, BM_CLICK, 0, 0);
            if (RecordedBoxes.empty()) return;   // taken: the dialog has ended
            StayedOpen = true;
            SendDialogItemMessage(Dialog, DID_CANCEL, BM_CLICK, 0, 0);
        });
        const int ShieldBefore = KeyCodeShield;
        CfgChanged = 0;
        Command(Case.Command);
        EXPECT_EQ(Dialogs, 1);
        if (Case.Message[0] != '\0') {
            ASSERT_EQ(RecordedBoxes.size(), 1u);
            EXPECT_EQ(RecordedBoxes[0].Title, "Warning");
            EXPECT_EQ(RecordedBoxes[0].Text, Case.Message);
            EXPECT_TRUE(StayedOpen);
            EXPECT_EQ(SecondPlayerKeyCodes[CONTROL_THRUST], 's');
            EXPECT_EQ(KeyCodeShield, ShieldBefore);
        } else {
            EXPECT_TRUE(RecordedBoxes.empty());
            EXPECT_EQ(SecondPlayerKeyCodes[CONTROL_SHIELD], 'e');
            EXPECT_EQ(DesktopPreferenceValue(PREF_SECOND_KEY_SHIELD), 'e');
            EXPECT_EQ(CfgChanged, 0) << "the second player's keys are not the scenario's";
        }
    }
}

}  // namespace
