// Replays: a recorded game plays back exactly (the world's hash agrees at
// every check, and at the end), a game that plays differently is caught at
// the first check after the change, the file reads back as written, bad
// files are refused with a message that names them and why, and the run
// keeps its last ten games.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "enemy.h"
#include "platform/desktop.h"
#include "platform/kernel.h"
#include "platform/window.h"
#include "replayplay.h"
#include "resources/resource_ids.h"
#include "windowproc.h"
#include "gamethread.h"
#include "objects.h"
#include "options.h"
#include "replay.h"
#include "replaycheck.h"
#include "scriptedplayer.h"
#include "test_support.h"
#include "utils.h"

namespace {

class ReplayTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ForgetReplays();
    }
    void TearDown() override {
        ForgetReplays();
        EnemyPilotSkill = SKILL_PILOT;
        GameTest::TearDown();
    }
};

struct GameCase {
    const char* Name;
    Game Scenario;
    ScriptedStrategy Strategy;
    PilotSkill Skill;
    std::uint32_t Seed;
    int MaxCycles;
};

// Scenarios with both pilots, the player's scripted strategies, the levels
// that draw random numbers and remember, and asteroids.
const GameCase GAMES[] = {
    {"demo", Demo, SCRIPT_IDLE, SKILL_PILOT, 11, 1500},
    {"duel-orbit-then-aim-trainee", Tyrvane, SCRIPT_ORBIT_THEN_AIM, SKILL_TRAINEE, 5, 1500},
    {"duel-rhythm-cadet", Tyrvane, SCRIPT_RHYTHM, SKILL_CADET, 6, 1500},
    {"duel-orbit-then-aim-ace", Tyrvane, SCRIPT_ORBIT_THEN_AIM, SKILL_ACE, 7, 1500},
    {"rocks", Rocks, SCRIPT_RHYTHM, SKILL_PILOT, 8, 1500},
    {"defender-idle", Defender, SCRIPT_IDLE, SKILL_PILOT, 9, 1500},
};

Replay Record(const GameCase& G) {
    SetDefaults(G.Scenario);
    return RecordScriptedGame(G.Strategy, G.Skill, G.Seed, G.MaxCycles);
}

TEST_F(ReplayTest, ARecordedGamePlaysBackWithTheSameWorldAtEveryCheck) {
    for (const GameCase& G : GAMES) {
        SCOPED_TRACE(G.Name);
        const Replay Recorded = Record(G);
        ASSERT_GT(Recorded.Cycles, 0u);
        EXPECT_EQ(Recorded.Hashes.size(), (Recorded.Cycles + REPLAY_HASH_INTERVAL - 1) / REPLAY_HASH_INTERVAL);
        // Through the file's bytes, as a saved replay goes.
        const std::string Bytes = EncodeReplay(Recorded);
        Replay Read;
        std::string Why;
        ASSERT_TRUE(DecodeReplay(Bytes, &Read, &Why)) << Why;
        EXPECT_EQ(EncodeReplay(Read), Bytes);
        // Another scenario and another random state meanwhile: the replay
        // brings its own.
        SetDefaults(Jockey);
        SeedRandom(12345);
        const HeadlessPlayback Played = PlayReplayHeadless(Read);
        EXPECT_EQ(Played.State, PLAYBACK_DONE) << "differs from cycle " << Played.DiffersAt;
        EXPECT_EQ(Played.CyclesRun, Recorded.End == REPLAY_ENDED ? Recorded.Cycles + 1 : Recorded.Cycles);
    }
}

TEST_F(ReplayTest, TheWorldHashSeesEveryKindOfChange) {
    SetDefaults(Tyrvane);
    InitializeForGame();
    const std::uint64_t Before = WorldHash(0, 0, 0);
    EXPECT_EQ(WorldHash(0, 0, 0), Before);
    const struct {
        const char* What;
        void (*Change)();
        void (*Undo)();
    } Changes[] = {
        {"a position", [] { PlayerShip->Position.x += 0.001f; }, [] { PlayerShip->Position.x -= 0.001f; }},
        {"a velocity", [] { EnemyShip->Velocity.y = 1e-6f; }, [] { EnemyShip->Velocity.y = 0.0f; }},
        {"an angle", [] { PlayerShip->Angle += 1; }, [] { PlayerShip->Angle -= 1; }},
        {"a kind", [] { EnemyShip->Kind = EXPLOSION; }, [] { EnemyShip->Kind = SHIP; }},
        {"the score", [] { ++Ties; }, [] { --Ties; }},
    };
    for (const auto& C : Changes) {
        SCOPED_TRACE(C.What);
        C.Change();
        EXPECT_NE(WorldHash(0, 0, 0), Before);
        C.Undo();
        EXPECT_EQ(WorldHash(0, 0, 0), Before);
    }
    const std::uint32_t State = RandomGeneratorState();
    Random();
    EXPECT_NE(WorldHash(0, 0, 0), Before) << "the random state";
    SeedRandom(State);
    EXPECT_EQ(WorldHash(0, 0, 0), Before);
}

// A recording whose controls or setting were changed plays differently, and
// playback stops at the first check after the change, whatever changed.
TEST_F(ReplayTest, AGameThatPlaysDifferentlyStopsAtTheFirstCheckAfterTheChange) {
    const Replay Recorded = Record(GAMES[4]);   // rocks: the full 1500 cycles
    ASSERT_GT(Recorded.Cycles, 3u * REPLAY_HASH_INTERVAL);
    // The player's thrust flipped in cycle 300 (and only there).
    Replay Changed = Recorded;
    Changed.Runs.clear();
    std::uint32_t At = 0;
    for (const ReplayRun& Run : Recorded.Runs) {
        for (std::uint32_t I = 0; I < Run.Cycles; ++I, ++At) {
            const CycleControls Bits = At == 300 ? static_cast<CycleControls>(Run.Controls ^ 16u) : Run.Controls;
            if (!Changed.Runs.empty() && Changed.Runs.back().Controls == Bits) ++Changed.Runs.back().Cycles;
            else Changed.Runs.push_back({Bits, 1});
        }
    }
    HeadlessPlayback Played = PlayReplayHeadless(Changed);
    EXPECT_EQ(Played.State, PLAYBACK_DIFFERS);
    // At the next check, or where the game ends otherwise than recorded,
    // whichever comes first.
    EXPECT_GT(Played.DiffersAt, 300u);
    EXPECT_LE(Played.DiffersAt, 2u * REPLAY_HASH_INTERVAL);
    StartPlayback(&Changed);
    EXPECT_EQ(PlaybackDiffersText(), "This replay was made by another version and plays differently from cycle 0");
    StopPlayback();

    // Another random state: the ships start elsewhere.
    Changed = Recorded;
    Changed.RandomState ^= 1u;
    Played = PlayReplayHeadless(Changed);
    EXPECT_EQ(Played.State, PLAYBACK_DIFFERS);
    EXPECT_EQ(Played.DiffersAt, 0u);

    // A rule of the world changed (stronger gravity): caught at the first
    // check after the ships have felt it.
    Changed = Recorded;
    for (std::size_t I = 0; I < ScenarioParameters().size(); ++I) {
        if (std::strcmp(ScenarioParameters()[I].Key, "gravity") != 0) continue;
        float Gravity = 0.0f;
        std::memcpy(&Gravity, &Changed.ParameterBits[I], sizeof Gravity);
        Gravity *= 1.01f;
        std::memcpy(&Changed.ParameterBits[I], &Gravity, sizeof Gravity);
    }
    Played = PlayReplayHeadless(Changed);
    EXPECT_EQ(Played.State, PLAYBACK_DIFFERS);
    EXPECT_EQ(Played.DiffersAt, static_cast<std::uint32_t>(REPLAY_HASH_INTERVAL));
}

TEST_F(ReplayTest, TheParametersAreKeptExactlyAndInTheScenarioFilesForm) {
    SetDefaults(Tyrvane);
    GravityPPSS = 1234.56789f;   // more digits than the file's six
    Replay R;
    TakeCurrentParameters(&R);
    ASSERT_EQ(R.ParameterLines.size(), ScenarioParameters().size());
    for (std::size_t I = 0; I < R.ParameterLines.size(); ++I) {
        const CfgRow& Row = ScenarioParameters()[I];
        EXPECT_EQ(R.ParameterLines[I].rfind(std::string(Row.Key) + "=", 0), 0u) << R.ParameterLines[I];
        if (std::strcmp(Row.Key, "gravity") != 0) {
            EXPECT_EQ(R.ParameterLines[I], ScenarioLine(Row));
        }
    }
    R.Field = Rect{0, 0, 800, 600};
    R.RandomState = 1;
    R.Cycles = 1;
    R.Runs = {{0, 1}};
    R.Hashes = {0};
    Replay Read;
    std::string Why;
    ASSERT_TRUE(DecodeReplay(EncodeReplay(R), &Read, &Why)) << Why;
    SetDefaults(Demo);
    ApplyReplaySetting(Read);
    EXPECT_EQ(GravityPPSS, 1234.56789f);
    EXPECT_EQ(EnableAutoPlay, 0);
}

// A finished game of a minute takes a few kilobytes.
TEST_F(ReplayTest, AMinuteOfAGameTakesAFewKilobytes) {
    SetDefaults(Demo);
    const Replay Recorded = RecordScriptedGame(SCRIPT_IDLE, SKILL_PILOT, 3, 60 * CYCLES_PER_SECOND);
    EXPECT_LT(EncodeReplay(Recorded).size(), 8u * 1024u) << Recorded.Cycles << " cycles";
}

TEST_F(ReplayTest, TheRunKeepsItsLastTenGames) {
    SetDefaults(Tyrvane);
    for (std::uint32_t Seed = 1; Seed <= 12; ++Seed) {
        SeedRandom(Seed);
        ReplayGameStarts(SKILL_PILOT);
        InitializeForGame();
        Cycle = 0;
        RunOneCycle(0);
        Cycle = 1;
        ForceNewGame = 1;
        ASSERT_EQ(RunOneCycle(0), 1);
        ReplayGameEnds(1);
    }
    const std::vector<Replay> Kept = RecentReplays();
    ASSERT_EQ(Kept.size(), 10u);
    for (const Replay& R : Kept) EXPECT_EQ(R.End, REPLAY_FORCED);
    // A forced end plays back as one.
    EXPECT_EQ(PlayReplayHeadless(Kept.back()).State, PLAYBACK_DONE);
    // No game is recorded now.
    EXPECT_EQ(RunningReplay().Cycles, 0u);
}

// The recorded games of tests/replays play as they were recorded, with the
// world's hash at every check and the last picture they left. When a change
// to the rules breaks one on purpose, tools/tyrvane-replays records them
// again and says which changed.
TEST_F(ReplayTest, TheTestReplaysPlayAsRecorded) {
    const std::filesystem::path Dir = std::filesystem::path(__FILE__).parent_path() / "replays";
    int Played = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
        if (Entry.path().extension() != REPLAY_EXTENSION) continue;
        SCOPED_TRACE(Entry.path().string());
        EXPECT_EQ(CheckReplayFixture(Entry.path().string()), "");
        ++Played;
    }
    EXPECT_GE(Played, 4) << "the test replays are missing from " << Dir;
    EXPECT_TRUE(RecordedBoxes.empty());
}

// ---------------------------------------------------------------------------
// In the window, against a running game thread

class ReplayInTheWindow : public ReplayTest {
protected:
    void SetUp() override {
        ReplayTest::SetUp();
        EnableSound = 0;
        WindowId Frame = 0, Client = 0;
        ASSERT_EQ(CreateMainWindow("Tyrvane", MainWindowFunction, &Frame, &Client), 1);
        MainClientWindow = Client;   // where the game thread posts the replay's end
        DoNextCycle = EventSemCreate();
    }
    void TearDown() override {
        EndReplayInWindow();   // a test that failed in the middle of one
        StopGame();
        SetClientBanner(nullptr);
        DestroyMainWindow();
        MainClientWindow = 0;
        DoNextCycle = 0;
        ReplayTest::TearDown();
    }
    void StartGame() { GameThreadId = StartThread(GameThread, 0, 1024 * 1024); }
    void StopGame() {
        if (GameThreadId == 0) return;
        StopThread(GameThreadId, DoNextCycle);
        GameThreadId = 0;
    }
    static void Key(std::uint16_t Code) { MainWindowFunction(2, WM_CHAR, 0, Code); }
    // One tick, once the game has taken the last; false when it does not
    // move on (Moves: whether the cycle count is to change).
    static bool Tick(bool Moves = true) {
        const int Before = Cycle;
        EventSemPost(DoNextCycle);
        for (int I = 0; I < 2000 && Moves; ++I) {
            if (Cycle != Before) return true;
            SleepMilliseconds(1);
        }
        if (!Moves) SleepMilliseconds(20);
        return !Moves;
    }
};

TEST_F(ReplayInTheWindow, AReplayPlaysWithItsKeysAndTheGameGoesOnExactlyWhereItWas) {
    // A replay of another scenario on another field.
    SetDefaults(Rocks);
    PrepareHeadlessField(Rect{0, 0, 640, 480});
    const Replay Watched = RecordScriptedGame(SCRIPT_RHYTHM, SKILL_PILOT, 21, 200);
    ASSERT_EQ(WriteReplayFile("watched.tyrreplay", Watched), 1);
    ResetWorld();
    SetDefaults(Tyrvane);
    EnableSound = 0;
    EndGameTimerAmountS = 1000.0f;   // the game stays this one
    RecomputeInternalParameters();
    StartGame();
    for (int I = 0; I < 60; ++I) ASSERT_TRUE(Tick());

    // As from the command line.
    const auto WatchedBefore = static_cast<std::uint32_t>(Cycle + 1);
    OpenReplayAtStart("watched.tyrreplay");
    OpenPendingReplay();
    ASSERT_EQ(ReplayInWindow(), 1);
    ASSERT_TRUE(Tick());
    SleepMilliseconds(50);   // the tick that starts it also runs its cycle 0
    EXPECT_EQ(Cycle, 1) << "the replay's first cycle ran";
    EXPECT_EQ(EnableEnemy, 0) << "the replay's parameters";
    for (int I = 0; I < 20; ++I) ASSERT_TRUE(Tick());
    EXPECT_EQ(Cycle, 21);
    // P stands it still; Right steps one cycle; P goes on; + doubles it.
    Key('p');
    EXPECT_STREQ(ClientBanner(), "Paused");
    ASSERT_TRUE(Tick(false));
    EXPECT_EQ(Cycle, 21);
    Key(KEY_CODE_RIGHT);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Cycle, 22);
    Key('p');
    Key('+');
    EXPECT_EQ(ReplaySpeed(), REPLAY_NORMAL_SPEED + 1);
    ASSERT_TRUE(Tick());
    SleepMilliseconds(20);
    EXPECT_EQ(Cycle, 24);
    Key('-');
    // The keys do not steer, so the replay plays to its recorded end.
    for (int I = 0; I < 400 && std::strcmp(ClientBanner(), "End of replay") != 0; ++I) {
        Key(KEY_CODE_UP);
        Tick(Cycle + 1 < static_cast<int>(Watched.Cycles));
        ProcessPendingMessages();
    }
    EXPECT_STREQ(ClientBanner(), "End of replay");
    EXPECT_EQ(Cycle, static_cast<int>(Watched.End == REPLAY_ENDED ? Watched.Cycles : Watched.Cycles - 1));
    EXPECT_TRUE(RecordedBoxes.empty());

    // Escape: the game that was kept aside goes on.
    Key(KEY_CODE_ESCAPE);
    EXPECT_EQ(ReplayInWindow(), 0);
    EXPECT_EQ(EnableEnemy, 1);
    EXPECT_EQ(Screen.Load().xRight, 800);
    // The pool counts the records of the game put back (the field's limit
    // is taken from that count).
    EXPECT_EQ(LiveObjectCount(), SizeOfList(ObjectList));
    // The game thread waited for its tick in the replay's loop: that tick
    // runs the game's next cycle, whose number is already set.
    const int Next = Cycle;
    EXPECT_GT(Next, 60);
    ASSERT_TRUE(Tick(false));
    ASSERT_TRUE(Tick());
    EXPECT_GT(Cycle, Next);
    for (int I = 0; I < 300; ++I) ASSERT_TRUE(Tick());
    // A pause is kept in the recording, at the cycle the game stood before.
    MainWindowFunction(2, WM_COMMAND, IDM_PAUSE, 0);
    const auto PausedBefore = static_cast<std::uint32_t>(Cycle + 1);
    MainWindowFunction(2, WM_COMMAND, IDM_PAUSE, 0);
    ASSERT_TRUE(Tick());
    // Ended, the game's recording plays back exactly: the replay in the
    // middle changed nothing of it.
    MainWindowFunction(2, WM_COMMAND, IDM_NEW_GAME, 0);
    ASSERT_TRUE(Tick());
    ASSERT_TRUE(Tick());
    StopGame();
    const std::vector<Replay> Games = RecentReplays();
    ASSERT_FALSE(Games.empty());
    EXPECT_GT(Games.back().Cycles, 360u);
    EXPECT_EQ(Games.back().End, REPLAY_FORCED);
    EXPECT_EQ(Games.back().PauseCycles, (std::vector<std::uint32_t>{WatchedBefore, PausedBefore}));
    PrepareHeadlessField(Games.back().Field);
    const HeadlessPlayback Played = PlayReplayHeadless(Games.back());
    EXPECT_EQ(Played.State, PLAYBACK_DONE) << "from cycle " << Played.DiffersAt;
}

// The run's first game waits behind its card for the player; a replay named
// on the command line must not wait there with it.
TEST_F(ReplayInTheWindow, AReplayFromTheCommandLinePlaysWhileTheFirstGameWaitsForThePlayer) {
    SetDefaults(Rocks);
    PrepareHeadlessField(Rect{0, 0, 800, 600});
    const Replay Watched = RecordScriptedGame(SCRIPT_RHYTHM, SKILL_PILOT, 23, 120);
    ASSERT_EQ(WriteReplayFile("watched.tyrreplay", Watched), 1);
    ResetWorld();
    SetDefaults(Tyrvane);   // a game the player steers: its card waits
    EnableSound = 0;
    SetFirstStartWaits(1);
    StartGame();
    ASSERT_TRUE(Tick(false));
    EXPECT_EQ(Cycle, 0) << "the first game ran without the player";
    OpenReplayAtStart("watched.tyrreplay");
    OpenPendingReplay();
    ASSERT_EQ(ReplayInWindow(), 1);
    for (int I = 0; I < 20; ++I) ASSERT_TRUE(Tick()) << "the replay does not play behind the card";
    // Escape: the game kept aside is the one that waits, from its first
    // cycle, until a control is pressed.
    Key(KEY_CODE_ESCAPE);
    EXPECT_EQ(ReplayInWindow(), 0);
    ASSERT_TRUE(Tick(false));
    ASSERT_TRUE(Tick(false));
    EXPECT_EQ(Cycle, 0) << "the first game went on without the player";
    MainWindowFunction(2, WM_CHAR, 0, static_cast<std::uint32_t>(KeyCodeShield));
    MainWindowFunction(2, WM_CHAR, KC_KEYUP, static_cast<std::uint32_t>(KeyCodeShield));
    ASSERT_TRUE(Tick(false));   // runs cycle 0
    ASSERT_TRUE(Tick()) << "the press did not start the game";
    SetFirstStartWaits(0);
    EXPECT_TRUE(RecordedBoxes.empty());
}

TEST_F(ReplayInTheWindow, AReplayThatPlaysDifferentlyStopsWithItsCycleAndTheGameGoesOn) {
    SetDefaults(Rocks);
    EndGameTimerAmountS = 30.0f;   // the field plays on after the ship is lost
    RecomputeInternalParameters();
    PrepareHeadlessField(Rect{0, 0, 800, 600});
    Replay Changed = RecordScriptedGame(SCRIPT_RHYTHM, SKILL_PILOT, 22, 600);
    ASSERT_EQ(Changed.Cycles, 600u);
    Changed.Hashes[1] ^= 1u;   // as if the world had been another at cycle 256
    ASSERT_EQ(WriteReplayFile("changed.tyrreplay", Changed), 1);
    ResetWorld();
    StartGame();
    for (int I = 0; I < 10; ++I) ASSERT_TRUE(Tick());
    const int Stood = Cycle;
    OpenReplayAtStart("changed.tyrreplay");
    OpenPendingReplay();
    Key('+');
    Key('+');
    Key('+');   // eight times
    for (int I = 0; I < 100 && RecordedBoxes.empty(); ++I) {
        Tick(false);
        ProcessPendingMessages();
    }
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "This replay was made by another version and plays differently from cycle 256");
    EXPECT_EQ(ReplayInWindow(), 0);
    // The game goes on with the cycle after the one it stood at: the first
    // tick runs it, the next counts on.
    EXPECT_EQ(Cycle, Stood + 1);
    ASSERT_TRUE(Tick(false));
    ASSERT_TRUE(Tick());
    EXPECT_GE(Cycle, Stood + 2);
}

// ---------------------------------------------------------------------------
// Bad files

std::string ValidBytes() {
    SetDefaults(Rocks);
    return EncodeReplay(RecordScriptedGame(SCRIPT_RHYTHM, SKILL_PILOT, 4, 300));
}

// The file's CRC made right again after a change to its body.
std::string Resealed(std::string Bytes) {
    Bytes.resize(Bytes.size() - 4);
    const std::uint32_t Crc = Crc32(Bytes.data(), Bytes.size());
    for (int I = 0; I < 4; ++I) Bytes += static_cast<char>((Crc >> (8 * I)) & 0xffu);
    return Bytes;
}

void PutU32At(std::string& Bytes, std::size_t At, std::uint32_t V) {
    for (int I = 0; I < 4; ++I) Bytes[At + I] = static_cast<char>((V >> (8 * I)) & 0xffu);
}

TEST_F(ReplayTest, BadFilesAreRefusedWithWhatIsWrong) {
    const std::string Good = ValidBytes();
    Replay Parsed;
    std::string Why;
    ASSERT_TRUE(DecodeReplay(Good, &Parsed, &Why)) << Why;
    // Where the body's fixed fields lie: after the version text and the lines.
    const struct {
        const char* What;
        std::string Bytes;
        const char* Expected;
    } Cases[] = {
        {"empty", "", "it is no Tyrvane replay"},
        {"another file", "[Desktop Entry]\n", "it is no Tyrvane replay"},
        {"truncated", Good.substr(0, Good.size() - 1), "it is truncated"},
        {"truncated header", Good.substr(0, 12), "it is truncated"},
        {"a byte more", Good + "x", "it has bytes after its end"},
        {"wrong checksum", [&] { std::string B = Good; B[40] ^= 1; return B; }(), "its checksum is wrong"},
        {"unknown version", [&] { std::string B = Good; PutU32At(B, 8, 7); return Resealed(B); }(),
         "it has format version 7, and this version of Tyrvane reads only 1"},
        {"absurd size", [&] { std::string B = Good; PutU32At(B, 12, 0xfffffff0u); return Resealed(B); }(),
         "it gives an absurd size of 4294967280 bytes"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Why.clear();
        Replay Untouched;
        EXPECT_FALSE(DecodeReplay(C.Bytes, &Untouched, &Why));
        EXPECT_EQ(Why, C.Expected);
        EXPECT_EQ(Untouched.Cycles, 0u);
    }
}

// Records that a correct header and checksum carry but that make no sense.
TEST_F(ReplayTest, RecordsThatMakeNoSenseAreRefused) {
    SetDefaults(Rocks);
    const Replay Good = RecordScriptedGame(SCRIPT_RHYTHM, SKILL_PILOT, 4, 300);
    const struct {
        const char* What;
        void (*Spoil)(Replay&);
        const char* Expected;
    } Cases[] = {
        {"controls past the end", [](Replay& R) { R.Runs.back().Cycles += 1; }, "it has controls for cycles past its end"},
        {"too few controls", [](Replay& R) { R.Runs.back().Cycles -= 1; if (R.Runs.back().Cycles == 0) R.Runs.pop_back(); },
         "it has controls for 299 of its 300 cycles"},
        {"absurd cycles", [](Replay& R) { R.Cycles = 0xffffffffu; }, "it gives an absurd length of 4294967295 cycles"},
        {"no cycles", [](Replay& R) { R.Cycles = 0; }, "it holds no cycles"},
        {"empty field", [](Replay& R) { R.Field.xRight = R.Field.xLeft; }, "its field is empty"},
        {"absurd field", [](Replay& R) { R.Field.yTop = 1 << 30; }, "its field has an absurd size"},
        {"unknown skill", [](Replay& R) { R.Skill = 9; }, "it names an unknown pilot skill 9"},
        {"two-player mark", [](Replay& R) { R.TwoPlayer = 2; }, "its two-player mark is neither 0 nor 1"},
        {"random state 0", [](Replay& R) { R.RandomState = 0; }, "its random state is 0, which the generator never has"},
        {"unknown end", [](Replay& R) { R.End = static_cast<ReplayEnd>(3); }, "it ends in an unknown way (3)"},
        {"controls beyond two ships", [](Replay& R) { R.Runs[0].Controls = 1024; }, "it gives controls of 1024, more than 1023"},
        {"a run of nothing", [](Replay& R) { R.Runs.push_back({0, 0}); }, "it has a run of no cycles"},
        {"too few checks", [](Replay& R) { R.Hashes.pop_back(); }, "it has 1 checks for its 300 cycles"},
        {"no interval", [](Replay& R) { R.HashInterval = 0; }, "it gives an absurd interval of 0 cycles between its checks"},
        {"a pause past the end", [](Replay& R) { R.PauseCycles = {5, 301}; }, "it has a pause past its end"},
        {"a skill change past the end", [](Replay& R) { R.SkillChanges = {{300, 1}}; }, "it has a skill change past its end"},
        {"another parameter list", [](Replay& R) { R.ParameterLines.pop_back(); }, "it has 43 parameters, and this version has 44"},
        {"a parameter out of place", [](Replay& R) { std::swap(R.ParameterLines[0], R.ParameterLines[1]); },
         "its parameters are not those of this version (\"asteroid breakup factor=3\" where \"asteroid breakup distance\" belongs)"},
        {"a parameter that is no value", [](Replay& R) { R.ParameterLines[0] = "asteroid breakup distance=many"; },
         "its parameter \"asteroid breakup distance=many\" is no value"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Replay Bad = Good;
        C.Spoil(Bad);
        Replay Untouched;
        std::string Why;
        EXPECT_FALSE(DecodeReplay(EncodeReplay(Bad), &Untouched, &Why));
        EXPECT_EQ(Why, C.Expected);
    }
}

TEST_F(ReplayTest, TheFileIsReadWithItsNameInTheMessageAndOnlyWhenRegular) {
    const std::string Good = ValidBytes();
    {
        std::ofstream("good.tyrreplay", std::ios::binary) << Good;
        std::ofstream("cut.tyrreplay", std::ios::binary) << Good.substr(0, Good.size() / 2);
    }
    Replay R;
    EXPECT_EQ(ReadReplayFile("good.tyrreplay", &R), 1);
    EXPECT_TRUE(RecordedBoxes.empty());
    EXPECT_EQ(ReadReplayFile("cut.tyrreplay", &R), 0);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "The replay 'cut.tyrreplay' cannot be played: it is truncated.");
    RecordedBoxes.clear();
    EXPECT_EQ(ReadReplayFile("/dev/zero", &R), 0);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_NE(RecordedBoxes[0].Text.find("/dev/zero"), std::string::npos) << RecordedBoxes[0].Text;
    RecordedBoxes.clear();
    EXPECT_EQ(ReadReplayFile("missing.tyrreplay", &R), 0);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_NE(RecordedBoxes[0].Text.find("missing.tyrreplay"), std::string::npos);
    // What was read before stays.
    EXPECT_EQ(EncodeReplay(R), Good);
    // Written and read back.
    EXPECT_EQ(WriteReplayFile("again.tyrreplay", R), 1);
    Replay Again;
    EXPECT_EQ(ReadReplayFile("again.tyrreplay", &Again), 1);
    EXPECT_EQ(EncodeReplay(Again), Good);
}

}  // namespace
