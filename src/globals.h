// globals: the shared state of the game.
//
// Every module reads the world, the parameters and the display geometry from
// here. The object record, its kinds and prototypes, the image tables, the
// object lists, the game parameters (per-second and per-cycle forms), the
// scenario file name and the window handles are plain global variables.
//
// Threads: the main thread changes parameters, file names and images only
// before the game thread exists or while it is suspended (suspension.h;
// debug builds check it), so those need no lock. The object records belong
// to the game thread alone. The few values that one thread writes while the
// other reads them are Relaxed<>, relaxed atomics that read and assign like
// plain values: the main thread writes PlayerControls, SecondPlayerControls, Screen and the
// display positions; the game thread counts Cycle, which the main thread's
// tick handler reads for the log. ForceNewGame is Published<>: setting it
// publishes the Screen written before it.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "platform/types.h"

// A value shared between the two threads without a lock. Loads and stores
// are relaxed atomics (plain moves on the machines we run on); copying a
// record that holds one copies the value.
template <typename T>
struct Relaxed {
    std::atomic<T> Value;

    constexpr Relaxed(T V = T{}) noexcept : Value(V) {}
    Relaxed(const Relaxed& Other) noexcept : Value(Other.Load()) {}
    Relaxed& operator=(const Relaxed& Other) noexcept { Store(Other.Load()); return *this; }
    Relaxed& operator=(T V) noexcept { Store(V); return *this; }
    operator T() const noexcept { return Load(); }
    T Load() const noexcept { return Value.load(std::memory_order_relaxed); }
    void Store(T V) noexcept { Value.store(V, std::memory_order_relaxed); }
    T operator->() const noexcept requires std::is_pointer_v<T> { return Load(); }
};

// A value one thread sets to hand the other thread what it wrote before:
// stores release, loads acquire, and Take reads and resets it in one step.
template <typename T>
struct Published {
    std::atomic<T> Value;

    constexpr Published(T V = T{}) noexcept : Value(V) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;
    Published& operator=(T V) noexcept { Value.store(V, std::memory_order_release); return *this; }
    operator T() const noexcept { return Value.load(std::memory_order_acquire); }
    T Take() noexcept { return Value.exchange(T{}, std::memory_order_acq_rel); }
};

// ---------------------------------------------------------------------------
// Geometry and colours

struct Vector {
    float x;
    float y;
};

// Point, Rect and the colour indices (CLR_*) come from platform/types.h.

// ---------------------------------------------------------------------------
// Objects

enum ObjectKind : std::int32_t {
    ASTEROID_XTRA_LARGE = 0,
    ASTEROID_LARGE = 1,
    ASTEROID_MEDIUM = 2,
    ASTEROID_SMALL = 3,
    EXPLOSION = 4,
    NONE = 5,
    SHELL = 6,
    SHIP = 7,
    SUN = 8,
};

constexpr int NUM_KINDS = 9;
extern const char* const ObjNames[NUM_KINDS];

constexpr int MAX_OUTLINE_POINTS = 30;
constexpr int NUM_ANGLES = 360;
// NUM_ANGLES steps of the angle index make this many radians: 6.28, not
// 2 pi, in the sine and cosine tables and the rotated outlines alike, so a
// heading always agrees with its picture (index 359 is a turn of about
// 358.8 degrees). The tables compute in double, the outlines in float.
constexpr double ANGLE_INDEX_TURN = 6.28;
constexpr float ANGLE_INDEX_TURN_F = 6.28f;

// One outline at one angle: a move to OutlineStart, then a polyline through
// the first PrimaryNumCoords points and, continuing it, SecondaryNumCoords
// more in the secondary colour. Offsets in pixels from the object position.
struct Image {
    Point OutlineStart;
    Point Outline[MAX_OUTLINE_POINTS];
};

// What destroyed a ship, noted where its collision is resolved, for the line
// that says how a round ended.
enum DestroyCause : std::int32_t {
    CAUSE_NONE = 0,      // not destroyed, or by nothing the game names
    CAUSE_SUN,
    CAUSE_ASTEROID,
    CAUSE_SHIP,          // the two ships collided
    CAUSE_OWN_SHELL,     // a shell the ship fired itself
    CAUSE_OTHER_SHELL,   // a shell the other ship fired
};

// Every field starts at zero; the prototypes name only what differs.
struct ObjectStruct {
    ObjectKind Kind = {};
    Vector Position = {};
    Vector Velocity = {};
    float Mass = 0.0f;
    int PrimaryColor = 0;
    int SecondaryColor = 0;
    int TertiaryColor = 0;
    int PrimaryNumCoords = 0;
    int SecondaryNumCoords = 0;
    const Image* Images = nullptr;        // first of 360
    int Fire = 0;                   // the five controls: the cycle's input (controls.h)
    int RotateCCW = 0;
    int RotateCW = 0;
    int Shield = 0;
    int ShieldLastCycle = 0;
    int Thrust = 0;
    int ThrustLastCycle = 0;
    int OrbitAchieved = 0;
    int ReloadTime = 0;
    int Angle = 0;                  // heading 0..359, or an explosion's age
    int ExplosionLife = 0;
    int Fuel = 0;
    int ShieldCapacity = 0;
    int Shells = 0;
    int ShellLife = 0;
    int TimeToImpact = 0;
    DestroyCause Cause = CAUSE_NONE;           // a ship that has become an explosion: what did it
    const ObjectStruct* FiredBy = nullptr;     // a shell: the ship that fired it (compared, never read)
    ObjectStruct* Next = nullptr;
    ObjectStruct* AuxNext = nullptr;
};

extern const ObjectStruct SunPrototype;
extern const ObjectStruct PlayerShipPrototype;
extern const ObjectStruct EnemyShipPrototype;
extern const ObjectStruct ShellPrototype;
extern const ObjectStruct AsteroidXtraLargePrototype;
extern const ObjectStruct AsteroidLargePrototype;
extern const ObjectStruct AsteroidMediumPrototype;
extern const ObjectStruct AsteroidSmallPrototype;
extern const ObjectStruct ExplosionPrototype;

// Element 0 of each rotated table is the stored base outline; elements 1 to
// 359 are built at start-up. The two ships share ShipImage.
extern Image SunImage[NUM_ANGLES];
extern Image ShipImage[NUM_ANGLES];
extern Image ShellImage[NUM_ANGLES];
extern Image AsteroidXtraLargeImage[NUM_ANGLES];
extern Image AsteroidLargeImage[NUM_ANGLES];
extern Image AsteroidMediumImage[NUM_ANGLES];
extern Image AsteroidSmallImage[NUM_ANGLES];
// The base explosion outline and the frames built from it, indexed by age.
extern const Image ExplosionImagePrototype;
extern Image ExplosionImage[NUM_ANGLES];

extern ObjectStruct* ObjectList;   // live objects of this game (game thread)
extern ObjectStruct* FreeList;     // spare records, never returned to the heap
extern ObjectStruct* Sun;          // null when disabled
extern ObjectStruct* PlayerShip;   // null when disabled

// A player's five controls as the keys and the game controllers hold them:
// PlayerControls the green ship's, SecondPlayerControls the red ship's. The
// window procedure sets them on the main thread (controls.h); every cycle
// the game thread reads them into the cycle's input and copies that into
// the ships while they are ships. The main thread never touches an object
// record.
struct PlayerControlState {
    Relaxed<int> Fire;
    Relaxed<int> RotateCCW;
    Relaxed<int> RotateCW;
    Relaxed<int> Shield;
    Relaxed<int> Thrust;
};
extern PlayerControlState PlayerControls;
extern PlayerControlState SecondPlayerControls;
extern ObjectStruct* EnemyShip;

// Angle index d stands for d * ANGLE_INDEX_TURN / NUM_ANGLES radians.
extern float Sin[NUM_ANGLES];
extern float Cos[NUM_ANGLES];

// ---------------------------------------------------------------------------
// Game state and display

extern Relaxed<int> Cycle;          // cycle of the running game, from 0
// The main thread asks to end the game unscored (after writing Screen, for a
// new size); the game thread takes the request once per cycle.
extern Published<int> ForceNewGame;
extern int EndGameStarted;
extern int EndGameTimer;
extern int AsteroidGenerationCycle;
extern int PlayerWins;
extern int EnemyWins;
extern int Ties;

struct SharedRect {
    Relaxed<std::int32_t> xLeft;
    Relaxed<std::int32_t> yBottom;
    Relaxed<std::int32_t> xRight;
    Relaxed<std::int32_t> yTop;
    Rect Load() const { return Rect{xLeft, yBottom, xRight, yTop}; }
    void Store(const Rect& R) { xLeft = R.xLeft; yBottom = R.yBottom; xRight = R.xRight; yTop = R.yTop; }
};
extern SharedRect Screen;           // the playing field, copied on paint

// The field and the text positions until the first paint places them.
constexpr Rect FIRST_SCREEN = {0, 0, 800, 600};
constexpr Point FIRST_TIME_DISPLAY = {10, 10};
constexpr Point FIRST_PLAYER_WINS_DISPLAY = {180, 10};
constexpr Point FIRST_ENEMY_WINS_DISPLAY = {250, 10};
constexpr Point FIRST_TIES_DISPLAY = {330, 10};

extern Relaxed<int> TimeDisplayX, TimeDisplayY;
extern Relaxed<int> PlayerWinsDisplayX, PlayerWinsDisplayY;
extern Relaxed<int> EnemyWinsDisplayX, EnemyWinsDisplayY;
extern Relaxed<int> TiesDisplayX, TiesDisplayY;

// ---------------------------------------------------------------------------
// Window system (WindowId and CanvasId come from platform/types.h)

extern const char* const MainClass;
extern const char* const MainTitle;
extern WindowId MainFrameWindow;
extern WindowId MainClientWindow;
extern CanvasId MainPresentationSpace;
extern WindowId WindowForMessages;
extern std::uint32_t DoNextCycle;   // event semaphore
extern std::uint32_t GameThreadId;
extern int Maximize;

// ---------------------------------------------------------------------------
// Log file. Both threads write it (the tick handler; the game thread's "New
// Game" line and the sound traces), one whole formatted line per call, which
// the C library's stream lock keeps whole.

extern const char* const LogFileName;
extern std::FILE* LogFile;
extern int EnableLogFile;

// ---------------------------------------------------------------------------
// Game parameters (parameters.inc): what the user sets (per second) and what
// the simulation reads (per cycle). Only options.cpp writes the per-cycle
// forms.

enum Game : int { Defender = 0, Demo = 1, Jockey = 2, Rocks = 3, SitDuck = 4, Tyrvane = 5, NUM_GAMES = 6 };
// The nominal cycle rate, which the 30 ms window timer gives: the per-cycle
// parameters, the time display and the sound queue's time windows use it.
constexpr int CYCLES_PER_SECOND = 33;

// The parameters and their per-cycle forms, declared from the one list.
#define PARAMETER_TYPE(Kind) PARAMETER_TYPE_##Kind
#define PARAMETER_TYPE_INT int
#define PARAMETER_TYPE_FLAG int
#define PARAMETER_TYPE_FLOAT float
#define PARAMETER_TYPE_KEY_CODE int
#define PARAMETER_TYPE_SOUND_LEVEL std::uint32_t
#define PER_CYCLE_TYPE(Rule) PER_CYCLE_TYPE_##Rule
#define PER_CYCLE_TYPE_VELOCITY float
#define PER_CYCLE_TYPE_ACCELERATION float
#define PER_CYCLE_TYPE_WHOLE_VELOCITY int
#define PER_CYCLE_TYPE_DURATION int

#define PARAMETER(Variable, Kind, Key, Defaults) extern PARAMETER_TYPE(Kind) Variable;
#define TIMED_PARAMETER(Variable, Kind, Key, Defaults, Rule, PerCycle) \
    extern PARAMETER_TYPE(Kind) Variable;                              \
    extern PER_CYCLE_TYPE(Rule) PerCycle;
#include "parameters.inc"
#undef PARAMETER
#undef TIMED_PARAMETER

// The current scenario file. Any path the system allows fits.
constexpr int CFG_FILE_NAME_SIZE = 4096;
extern char CfgFileName[CFG_FILE_NAME_SIZE];
extern int CfgChanged;
extern const char* const GameFile[NUM_GAMES];
extern const char* const IniFileName;
