// replay: every game recorded so that it can be played again exactly, the
// replay file (*.tyrreplay) and its reader, and the recent games of a run.
//
// A cycle is deterministic given the scenario's parameters, the field's size,
// the enemy's pilot skill, the random generator's state at the game's start
// and what each ship's controls were at each cycle. A recording holds those
// (the controls of both ships as one small value a cycle, run-length coded),
// the cycles at which the player paused, and every REPLAY_HASH_INTERVAL
// cycles a hash of the world, by which playback finds the first cycle at
// which it no longer plays the recorded game. docs/replay-format.md
// describes the file.
//
// The game thread records and plays back through two calls in RunOneCycle:
// ReplayPilotSkill before the pilots (the level this cycle flies at) and
// ReplayControls after the pilots and keys have set both ships' controls
// and before anything moves: recording takes the controls there, playback
// overwrites them there (the pilots have run anyway, so their random draws
// and their memory stay those of the recorded game). GameThread tells the
// recorder where games start and end. Without a recording or a playback
// both calls do nothing.
//
// Threads: the recorder and playback belong to the game thread (or to a
// program that runs cycles itself, headless). The recent games are read by
// the main thread under the module's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "globals.h"

constexpr const char* REPLAY_EXTENSION = ".tyrreplay";
constexpr std::uint32_t REPLAY_FORMAT_VERSION = 1;
// A replay file is outside input: read whole, from a regular file, up to this.
constexpr std::size_t MAX_REPLAY_FILE_BYTES = 16u * 1024u * 1024u;
// The world's hash is recorded at every cycle that is a multiple of this.
constexpr int REPLAY_HASH_INTERVAL = 256;
// The finished games a run keeps.
constexpr int REPLAYS_KEPT = 10;
// The longest game a replay may hold: a day of cycles.
constexpr std::uint32_t MAX_REPLAY_CYCLES = 24u * 3600u * CYCLES_PER_SECOND;

// Both ships' controls in one cycle: the player's five in bits 0 to 4, the
// enemy's in bits 5 to 9, each ship's in the order fire, turn
// counter-clockwise, turn clockwise, shield, thrust.
using CycleControls = std::uint16_t;
constexpr int CONTROL_BITS_PER_SHIP = 5;
constexpr CycleControls MAX_CYCLE_CONTROLS = (1u << (2 * CONTROL_BITS_PER_SHIP)) - 1;

// How the recorded game ended.
enum ReplayEnd : std::uint8_t {
    REPLAY_UNFINISHED = 0,   // still running when it was taken (or the run ended)
    REPLAY_ENDED = 1,        // by the rules, in cycle Cycles (which ran no controls)
    REPLAY_FORCED = 2,       // a new game was asked for at cycle Cycles
};

struct ReplayRun {
    CycleControls Controls;
    std::uint32_t Cycles;    // at least 1
};

struct ReplaySkillChange {
    std::uint32_t Cycle;     // from this cycle on
    std::int32_t Skill;
};

struct Replay {
    std::string ProgramVersion;
    // The scenario as the scenario file writes it, one "key=value" line per
    // parameter in the file's order; a float whose written form would not
    // read back as the same value is written with the digits it needs.
    std::vector<std::string> ParameterLines;
    // The values those lines give, four bytes each as the variables hold
    // them (filled by the reader and the recorder; not written to the file).
    std::vector<std::uint32_t> ParameterBits;
    Rect Field = {};                 // Screen
    std::int32_t Skill = 0;          // the enemy's pilot skill at the start
    std::int32_t TwoPlayer = 0;      // 0: the red ship is the pilot's; 1: a second player's
    std::uint32_t RandomState = 0;   // the generator's state before the game's first draw
    std::uint32_t Cycles = 0;        // cycles with controls: 0 .. Cycles - 1
    ReplayEnd End = REPLAY_UNFINISHED;
    std::vector<ReplayRun> Runs;     // their Cycles add up to Cycles
    std::vector<std::uint32_t> PauseCycles;          // ascending
    std::vector<ReplaySkillChange> SkillChanges;     // ascending cycles
    std::uint32_t HashInterval = REPLAY_HASH_INTERVAL;
    std::vector<std::uint64_t> Hashes;   // at cycles 0, HashInterval, ... below Cycles
    std::uint64_t FinalHash = 0;         // the world after the last cycle (after the end)
};

// ---------------------------------------------------------------------------
// The file

// The file's bytes: header, body, CRC-32.
std::string EncodeReplay(const Replay& R);
// The bytes of a replay file; false with *Why saying what is wrong ("it is
// truncated", "its checksum is wrong", ...), and *Out unchanged.
bool DecodeReplay(const std::string& Bytes, Replay* Out, std::string* Why);
// Reads and checks Name (a regular file, at most MAX_REPLAY_FILE_BYTES): 1
// when it holds a replay this version can play; else 0, reported in a box
// that names the file and what is wrong.
int ReadReplayFile(const char* Name, Replay* Out);
// Writes R as Name (replaced, never rewritten in place); 1 when written,
// failures reported.
int WriteReplayFile(const char* Name, const Replay& R);

// CRC-32 (IEEE 802.3, as zlib computes it).
std::uint32_t Crc32(const void* Data, std::size_t Size);

// ---------------------------------------------------------------------------
// The world and the parameters

// A 64-bit hash of the world as it stands: every object's kind, position,
// velocity, angle, fuel, shells, shield capacity and timers, in list order;
// the random generator's state; the end-of-game state and the next
// asteroid's cycle; and the score as it changed since the game began
// (Player/Enemy/TiesAtStart: the score then).
std::uint64_t WorldHash(int PlayerAtStart, int EnemyAtStart, int TiesAtStart);

// The scenario's parameters as a replay keeps them (lines and values).
void TakeCurrentParameters(Replay* R);
// The replay's parameters, field, seed and skill made the game's (with the
// per-cycle values derived again and the explosion image rebuilt). Only
// while the game thread stands (or runs no cycles). Lines that the reader
// accepted always apply.
void ApplyReplaySetting(const Replay& R);

// ---------------------------------------------------------------------------
// Recording (game thread)

// A game is about to be set up (before InitializeForGame): the recorder
// takes the parameters, the field, the skill and the random state.
void ReplayGameStarts(int Skill);
// The game has ended in this cycle (Forced: a new game was asked for); it
// goes among the recent games.
void ReplayGameEnds(int Forced);

// Main thread: the game is paused before the cycle it would run next (a
// pause while a replay plays belongs to no recording).
void ReplayNotePause();
// In RunOneCycle, before the pilots: the enemy's level for this cycle (the
// recorded one while playing back, else Skill, which a recording notes).
int ReplayPilotSkill(int Skill);
// Before the pilots: whether a second player flies the red ship this cycle
// (1) or the pilot (0), the recorded choice while a replay plays. A game
// keeps one choice (changing it starts a new game), so a recording notes
// it once, at its first cycle.
int ReplayTwoPlayers(int TwoPlayers);
// In RunOneCycle, after the keys and the pilots and before motion: records
// both ships' controls, or while playing back overwrites them.
void ReplayControls(ObjectStruct* Player, ObjectStruct* Enemy);

// The controls of a ship (0 unless it is a live ship) and setting them.
CycleControls ShipControlBits(const ObjectStruct* Ship);
void SetShipControlBits(ObjectStruct* Ship, CycleControls Bits);

// The last finished games, oldest first (at most REPLAYS_KEPT; with
// ReplayGamesKept as it was then in GamesKeptSoFar when given), and the
// running game as recorded so far (REPLAY_UNFINISHED; Cycles 0 when none
// is recorded). Any thread.
std::vector<Replay> RecentReplays(std::uint32_t* GamesKeptSoFar = nullptr);
Replay RunningReplay();
// The same, and the recording ends without being kept (a headless game
// stopped after so many cycles).
Replay TakeRunningReplay();
// How many games have gone among the recent ones since the run began (also
// those the recent games have since let go of). Any thread.
std::uint32_t ReplayGamesKept();
// Forgets the recent games and the running recording (tests).
void ForgetReplays();

// ---------------------------------------------------------------------------
// Playback (game thread)

enum PlaybackState { PLAYBACK_OFF, PLAYBACK_PLAYING, PLAYBACK_DONE, PLAYBACK_DIFFERS };

// Starts playing R back from its cycle 0: the caller has applied its
// setting (ApplyReplaySetting) and sets up the game (InitializeForGame)
// right after. R must stay alive while it plays.
void StartPlayback(const Replay* R);
// After each cycle the caller runs: whether playback goes on. PLAYBACK_DONE
// once the recorded cycles are played (and, for a game that ended by the
// rules, the game ended in the recorded cycle with the recorded world);
// PLAYBACK_DIFFERS at the first check that failed (PlaybackDiffersAt).
// Ended: what the cycle the caller just ran returned.
PlaybackState PlaybackAfterCycle(int Ended);
// Before each cycle, with Cycle the one about to run: the recorded game was
// ended by a request for a new game in this cycle, so the caller asks for
// one (ForceNewGame) before it runs the cycle.
bool PlaybackWantsForcedEnd();
PlaybackState CurrentPlaybackState();
// The cycle of the first failed check.
std::uint32_t PlaybackDiffersAt();
// "This replay was made by another version and plays differently from cycle N".
std::string PlaybackDiffersText();
void StopPlayback();
