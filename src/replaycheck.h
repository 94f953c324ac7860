// replaycheck: recording and playing back whole games headless, as fast as
// the cycles run: for the replay tests, the tool that records the test
// replays again (tools/tyrvane-replays.cpp) and the benchmark.
//
// The caller sets the parameters and gives a canvas as MainPresentationSpace
// (of the replay's field size for playback), as for PlayScriptedGame.
// Threads: a program without a game thread.
#pragma once

#include <cstdint>

#include "replay.h"
#include "scriptedplayer.h"

// One game of the present parameters on the present Screen from Seed, the
// player's ship flown by Strategy (or by the pilot where the scenario has
// auto play), the enemy at Skill, recorded: the game as it ended, or as it
// stood after MaxCycles. The world is left empty; the score is kept as it
// was.
Replay RecordScriptedGame(ScriptedStrategy Strategy, PilotSkill Skill, std::uint32_t Seed, int MaxCycles);

struct HeadlessPlayback {
    PlaybackState State = PLAYBACK_OFF;   // PLAYBACK_DONE or PLAYBACK_DIFFERS
    std::uint32_t DiffersAt = 0;
    std::uint32_t CyclesRun = 0;
};

// Plays R from its start with its own setting (which stays the game's
// afterwards) until it is done or differs. The picture of the last cycle
// stays on the canvas; the world is left empty and the score as it was.
// AfterCycle, when given, is called after every cycle with Context.
HeadlessPlayback PlayReplayHeadless(const Replay& R, void (*AfterCycle)(void* Context) = nullptr,
                                    void* Context = nullptr);

// ---------------------------------------------------------------------------
// The test replays (tests/replays/NAME.tyrreplay, each with NAME.expect)

// A black canvas of Field's size as MainPresentationSpace (the old one
// destroyed), Screen and the texts placed for it, the score at 0 and the
// world empty: where the test replays are recorded and played.
void PrepareHeadlessField(const Rect& Field);
// A 64-bit hash of every pixel of MainPresentationSpace.
std::uint64_t PictureHash();

// NAME.expect: the replay's length and end and the hash of the picture its
// playback leaves.
struct ReplayExpectation {
    std::uint32_t Cycles = 0;
    ReplayEnd End = REPLAY_UNFINISHED;
    std::uint64_t Picture = 0;
};
std::string FormatExpectation(const ReplayExpectation& E);
bool ParseExpectation(const std::string& Text, ReplayExpectation* E);

// Plays R on a prepared field and returns what its expectation holds.
HeadlessPlayback PlayForExpectation(const Replay& R, ReplayExpectation* Seen);
// Plays the test replay Path against its .expect beside it: "" when it
// plays as recorded and leaves the recorded picture, else what differs
// ("plays differently from cycle 412", "its last picture differs").
std::string CheckReplayFixture(const std::string& Path);
