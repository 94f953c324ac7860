// Whole games recorded and played back headless.
#include "replaycheck.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "displays.h"
#include "gamethread.h"
#include "platform/canvas.h"
#include "safefile.h"
#include "objects.h"
#include "utils.h"

namespace {

// Runs whole games in a plain loop around RunOneCycle, either recording one flown by a script or
// playing a replay back, and checks stored replays against their expectation. Both loops work on
// the game's globals (score, Cycle, the ships, the random state), so SavedScore copies the score
// when constructed and its destructor puts it back on every return. A fixture check goes from file
// to prepared field to playback, then compares the picture left on the canvas.
struct SavedScore {
    int Player = PlayerWins, Enemy = EnemyWins, Tied = Ties;
    ~SavedScore() {
        PlayerWins = Player;
        EnemyWins = Enemy;
        Ties = Tied;
    }
};

// What a game that did not end leaves: its records back in the pool.
void ClearUnfinishedGame() {
    ReturnAllObjects();
    EndGameStarted = 0;
    // These would otherwise still point at records that have gone back to the pool.
    Sun = PlayerShip = EnemyShip = nullptr;
}

}  // namespace

Replay RecordScriptedGame(ScriptedStrategy Strategy, PilotSkill Skill, std::uint32_t Seed, int MaxCycles) {
    const SavedScore Score;
    const PilotSkill SavedSkill = EnemyPilotSkill;
    EnemyPilotSkill = Skill;
    // Has to come before ReplayGameStarts, which takes the random state as the recording's start.
    SeedRandom(Seed);
    ScriptedPlayer Player;
    Player.Strategy = Strategy;
    StartScriptedGame(Player);
    ReplayGameStarts(Skill);
    InitializeForGame();
    Cycle = 0;
    Replay Recorded;
    bool Ended = false;
    for (int Cycles = 0; Cycles < MaxCycles; ++Cycles) {
        SetPlayerControls(NextScriptedControls(Player, PlayerShip, EnemyShip));
        if (RunOneCycle(0) != 0) {
            Ended = true;
            break;
        }
        // Cycle stays at the last cycle run, as in PlayReplayHeadless, which leaves its loop
        // before the increment: with MaxCycles 3 both end at 2.
        if (Cycles + 1 < MaxCycles) Cycle = SaturatingAdd(Cycle, 1);
    }
    if (Ended) {
        ReplayGameEnds(0);
        // The recent games are listed oldest first, so the game just ended is the last.
        Recorded = RecentReplays().back();
    } else {
        Recorded = TakeRunningReplay();
        ClearUnfinishedGame();
    }
    SetPlayerControls(0);
    EnemyPilotSkill = SavedSkill;
    return Recorded;
}

HeadlessPlayback PlayReplayHeadless(const Replay& R, void (*AfterCycle)(void* Context), void* Context) {
    const SavedScore Score;
    HeadlessPlayback Result;
    ApplyReplaySetting(R);
    SetPlayerControls(0);
    StartPlayback(&R);
    InitializeForGame();
    Cycle = 0;
    int Ended = 0;
    for (;;) {
        if (PlaybackWantsForcedEnd()) ForceNewGame = 1;
        Ended = RunOneCycle(0);
        ++Result.CyclesRun;
        if (AfterCycle != nullptr) AfterCycle(Context);
        Result.State = PlaybackAfterCycle(Ended);
        // An ended game stops the loop whatever the playback state, since there is no game left to
        // run another cycle of.
        if (Result.State != PLAYBACK_PLAYING || Ended != 0) break;
        Cycle = SaturatingAdd(Cycle, 1);
    }
    Result.DiffersAt = PlaybackDiffersAt();
    StopPlayback();
    if (Ended == 0) ClearUnfinishedGame();
    return Result;
}

void PrepareHeadlessField(const Rect& Field) {
    if (MainPresentationSpace != 0) CanvasDestroy(MainPresentationSpace);
    MainPresentationSpace = CanvasCreate(Field.xRight - Field.xLeft, Field.yTop - Field.yBottom);
    Screen.Store(Field);
    PlaceDisplays(Field);
    PlayerWins = EnemyWins = Ties = 0;
    ClearUnfinishedGame();
    ForgetPlayerStatus();
}

std::uint64_t PictureHash() {
    const CanvasPixels Pixels = CanvasRead(MainPresentationSpace);
    std::uint64_t H = 0xcbf29ce484222325ull;
    auto Mix = [&H](std::uint32_t Word) {
        // Low byte first by shifting, so the hash does not depend on the machine's byte order:
        // 0x00112233 goes in as 33, 22, 11, 00.
        for (int I = 0; I < 4; ++I) {
            H ^= (Word >> (8 * I)) & 0xffu;
            H *= 0x100000001b3ull;
        }
    };
    // The size goes in first, so the same colors in another shape (2 by 8, 4 by 4) are different
    // input.
    Mix(static_cast<std::uint32_t>(Pixels.Width));
    Mix(static_cast<std::uint32_t>(Pixels.Height));
    for (int Color : Pixels.Colors) Mix(static_cast<std::uint32_t>(Color));
    return H;
}

// Indexed by ReplayEnd, for writing and parsing alike: the order must follow the enum's values.
static const char* const EndNames[] = {"unfinished", "ended", "forced"};

std::string FormatExpectation(const ReplayExpectation& E) {
    char Text[160];
    // The longest text is 58 characters, well within the buffer; an End beyond the enum is written
    // as "unfinished".
    std::snprintf(Text, sizeof Text, "cycles %" PRIu32 "\nend %s\npicture %016" PRIx64 "\n", E.Cycles,
                  EndNames[E.End <= REPLAY_FORCED ? E.End : 0], E.Picture);
    return Text;
}

bool ParseExpectation(const std::string& Text, ReplayExpectation* E) {
    std::istringstream In(Text);
    std::string Key, End;
    ReplayExpectation Read;
    bool HaveCycles = false, HaveEnd = false, HavePicture = false;
    // Lines may come in any order, and a repeated key overwrites the earlier value. A number that
    // fails to parse stops the stream and leaves its flag false.
    while (In >> Key) {
        if (Key == "cycles") HaveCycles = static_cast<bool>(In >> Read.Cycles);
        else if (Key == "picture") HavePicture = static_cast<bool>(In >> std::hex >> Read.Picture >> std::dec);
        else if (Key == "end" && In >> End) {
            for (int I = 0; I <= REPLAY_FORCED; ++I)
                if (End == EndNames[I]) {
                    Read.End = static_cast<ReplayEnd>(I);
                    HaveEnd = true;
                }
        } else {
            std::getline(In, Key);   // a comment or another line: skipped
        }
    }
    // *E is assigned only once all three values were read, so a failure leaves it unchanged.
    if (!HaveCycles || !HaveEnd || !HavePicture) return false;
    *E = Read;
    return true;
}

HeadlessPlayback PlayForExpectation(const Replay& R, ReplayExpectation* Seen) {
    PrepareHeadlessField(R.Field);
    const HeadlessPlayback Played = PlayReplayHeadless(R);
    // Length and end are copied from the replay, not measured; only the picture comes from the
    // playback.
    Seen->Cycles = R.Cycles;
    Seen->End = R.End;
    Seen->Picture = PictureHash();
    return Played;
}

std::string CheckReplayFixture(const std::string& Path) {
    Replay R;
    if (ReadReplayFile(Path.c_str(), &R) == 0) return "it cannot be read";
    // Path must end in the extension, as only its length is cut off: "a/b.tyrreplay" gives
    // "a/b.expect".
    const std::string ExpectPath = Path.substr(0, Path.size() - std::strlen(REPLAY_EXTENSION)) + ".expect";
    WholeFile ExpectFile;
    ReplayExpectation Expected;
    if (ReadWholeFile(ExpectPath.c_str(), MAX_GAME_FILE_BYTES, &ExpectFile) != READ_WHOLE ||
        !ParseExpectation(ExpectFile.Bytes, &Expected))
        return "its expectation " + ExpectPath + " cannot be read";
    ReplayExpectation Seen;
    const HeadlessPlayback Played = PlayForExpectation(R, &Seen);
    // Checked first, because the cycle of divergence tells more than the differing picture it may
    // lead to.
    if (Played.State != PLAYBACK_DONE) return "it plays differently from cycle " + std::to_string(Played.DiffersAt);
    if (Seen.Cycles != Expected.Cycles || Seen.End != Expected.End) return "it is not the game its expectation names";
    if (Seen.Picture != Expected.Picture) return "its last picture differs";
    return {};
}
