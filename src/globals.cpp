// The definitions of the shared state declared in globals.h: prototypes,
// base outlines, lists, parameters and handles.
#include "globals.h"

// Indexed by ObjectKind, so the order must follow that enum: SHELL is 6 and finds "shell". A new
// kind needs its name at the same index, and a missing one at the end would compile as a null
// pointer.
const char* const ObjNames[NUM_KINDS] = {
    "asteroid_xtra_large", "asteroid_large", "asteroid_medium", "asteroid_small", "explosion",
    "none", "shell", "ship", "sun",
};

// ---------------------------------------------------------------------------
// Image tables. Element 0 holds the base outline at angle 0; the rest is built
// at start-up. Points beyond an outline's count stay zero.

Image SunImage[NUM_ANGLES] = {
    {{12, 0},
     {{10, 4}, {12, 6}, {8, 8}, {6, 12}, {4, 10}, {0, 12}, {-4, 10}, {-6, 12}, {-8, 8}, {-12, 6},
      {-10, 4}, {-12, 0}, {-10, -4}, {-12, -6}, {-8, -8}, {-6, -12}, {-4, -10}, {0, -12}, {4, -10},
      {6, -12}, {8, -8}, {12, -6}, {10, -4}, {12, 0}}},
};

// The last two points are the thrust flame, drawn on from (-6, -2).
Image ShipImage[NUM_ANGLES] = {
    {{-6, -2},
     {{-12, -6}, {-2, -6}, {4, -2}, {14, -2}, {16, 0}, {14, 2}, {4, 2}, {-2, 6}, {-12, 6}, {-6, 2},
      {-6, -2}, {-24, 0}, {-6, 2}}},
};

// A one-pixel square: from (-1, 1) through four points back to (-1, 1), so the shell's count of 4
// closes it.
Image ShellImage[NUM_ANGLES] = {
    {{-1, 1}, {{0, 1}, {0, 0}, {-1, 0}, {-1, 1}}},
};

// The last point repeats OutlineStart, because only that closes the polyline. The eight points
// must match PrimaryNumCoords in the prototype: a smaller count leaves the rock open, a larger one
// draws on to the zero point at its centre. It spans 36 pixels across, x from -15 to 21.
Image AsteroidXtraLargeImage[NUM_ANGLES] = {
    {{-12, -12}, {{3, -15}, {15, -9}, {21, -3}, {9, 14}, {3, 16}, {-12, 9}, {-15, 3}, {-12, -12}}},
};

// Closed by its eighth point as above; 25 pixels across, x from -14 to 11.
Image AsteroidLargeImage[NUM_ANGLES] = {
    {{-8, -8}, {{0, -11}, {9, -7}, {11, 1}, {7, 9}, {-1, 11}, {-8, 8}, {-14, 1}, {-8, -8}}},
};

// 12 pixels across, x from -5 to 7.
Image AsteroidMediumImage[NUM_ANGLES] = {
    {{-4, -4}, {{1, -5}, {5, -3}, {7, -2}, {3, 6}, {1, 6}, {-4, 3}, {-5, 1}, {-4, -4}}},
};

// 6 pixels across, x from -3 to 3.
Image AsteroidSmallImage[NUM_ANGLES] = {
    {{-2, -2}, {{0, -3}, {2, -2}, {3, 0}, {2, 2}, {0, 3}, {-2, 2}, {-3, 0}, {-2, -2}}},
};

// A rough spiral from the centre outward: 11 inner and 11 outer points.
const Image ExplosionImagePrototype = {
    {0, -1},
    {{1, -1}, {2, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 1}, {-1, 0}, {1, -2}, {3, -1}, {3, 1}, {2, 3},
     {0, 3}, {-2, 2}, {-2, 0}, {0, -3}, {2, -3}, {4, -1}, {4, 1}, {2, 4}, {-1, 4}, {-3, 2}, {-2, -2}},
};

// All zero until start-up builds the frames from the prototype outline above; the index is an
// explosion's age, not a heading.
Image ExplosionImage[NUM_ANGLES];

// ---------------------------------------------------------------------------
// Prototypes. Every field not named is zero.

const ObjectStruct SunPrototype = {.Kind = SUN, .Position = {400.0f, 300.0f}, .Velocity = {},
    .Mass = 100.0f, .PrimaryColor = CLR_YELLOW, .SecondaryColor = CLR_BLACK,
    .TertiaryColor = CLR_BLACK, .PrimaryNumCoords = 24, .SecondaryNumCoords = 0, .Images = SunImage};
// 11 + 2 splits the 13 points of ShipImage: the first eleven draw the hull and end at (-6, -2),
// the last two draw the flame in the secondary colour. Changing the outline means changing both
// counts here and in the enemy's prototype.
const ObjectStruct PlayerShipPrototype = {.Kind = SHIP, .Position = {}, .Velocity = {},
    .Mass = 100.0f, .PrimaryColor = CLR_GREEN, .SecondaryColor = CLR_YELLOW,
    .TertiaryColor = CLR_YELLOW, .PrimaryNumCoords = 11, .SecondaryNumCoords = 2,
    .Images = ShipImage};
// Differs from the player's ship only in its primary and tertiary colours; both use the same image
// table.
const ObjectStruct EnemyShipPrototype = {.Kind = SHIP, .Position = {}, .Velocity = {},
    .Mass = 100.0f, .PrimaryColor = CLR_RED, .SecondaryColor = CLR_YELLOW,
    .TertiaryColor = CLR_PINK, .PrimaryNumCoords = 11, .SecondaryNumCoords = 2,
    .Images = ShipImage};
const ObjectStruct ShellPrototype = {.Kind = SHELL, .Position = {}, .Velocity = {},
    .Mass = 100.0f, .PrimaryColor = CLR_WHITE, .SecondaryColor = CLR_BLACK,
    .TertiaryColor = CLR_BLACK, .PrimaryNumCoords = 4, .SecondaryNumCoords = 0,
    .Images = ShellImage};
// The four asteroid prototypes differ only in Kind and Images; mass is 100 for each size, and the
// count of 8 fits all four outlines.
const ObjectStruct AsteroidXtraLargePrototype = {.Kind = ASTEROID_XTRA_LARGE, .Position = {},
    .Velocity = {}, .Mass = 100.0f, .PrimaryColor = CLR_BLUE, .SecondaryColor = CLR_BLACK,
    .TertiaryColor = CLR_BLACK, .PrimaryNumCoords = 8, .SecondaryNumCoords = 0,
    .Images = AsteroidXtraLargeImage};
const ObjectStruct AsteroidLargePrototype = {.Kind = ASTEROID_LARGE, .Position = {},
    .Velocity = {}, .Mass = 100.0f, .PrimaryColor = CLR_BLUE, .SecondaryColor = CLR_BLACK,
    .TertiaryColor = CLR_BLACK, .PrimaryNumCoords = 8, .SecondaryNumCoords = 0,
    .Images = AsteroidLargeImage};
const ObjectStruct AsteroidMediumPrototype = {.Kind = ASTEROID_MEDIUM, .Position = {},
    .Velocity = {}, .Mass = 100.0f, .PrimaryColor = CLR_BLUE, .SecondaryColor = CLR_BLACK,
    .TertiaryColor = CLR_BLACK, .PrimaryNumCoords = 8, .SecondaryNumCoords = 0,
    .Images = AsteroidMediumImage};
const ObjectStruct AsteroidSmallPrototype = {.Kind = ASTEROID_SMALL, .Position = {},
    .Velocity = {}, .Mass = 100.0f, .PrimaryColor = CLR_BLUE, .SecondaryColor = CLR_BLACK,
    .TertiaryColor = CLR_BLACK, .PrimaryNumCoords = 8, .SecondaryNumCoords = 0,
    .Images = AsteroidSmallImage};
// Never copied: an object becomes an explosion in place and takes the kind,
// colours and counts from here, and the frames of ExplosionImage.
const ObjectStruct ExplosionPrototype = {.Kind = EXPLOSION, .Position = {}, .Velocity = {},
    .Mass = 100.0f, .PrimaryColor = CLR_YELLOW, .SecondaryColor = CLR_RED,
    .TertiaryColor = CLR_BLACK, .PrimaryNumCoords = 11, .SecondaryNumCoords = 11,
    .Images = &ExplosionImagePrototype};

// Both lists start empty. Records link through their own Next and AuxNext fields, and spare ones
// stay in FreeList instead of going back to the heap.
ObjectStruct* ObjectList = nullptr;
ObjectStruct* FreeList = nullptr;
// Null also means disabled, so code must test these ship and sun pointers before following them.
ObjectStruct* Sun = nullptr;
ObjectStruct* PlayerShip = nullptr;
// Each control starts at 0, not held, through Relaxed's default constructor.
PlayerControlState PlayerControls;
PlayerControlState SecondPlayerControls;
ObjectStruct* EnemyShip = nullptr;

// Zero until filled at start-up. Index 90 stands for 90 * 6.28 / 360 = 1.57 radians, slightly
// under a true quarter turn; the rotated outlines use the same step, so heading and picture agree.
float Sin[NUM_ANGLES];
float Cos[NUM_ANGLES];

// ---------------------------------------------------------------------------
// Game state and display

Relaxed<int> Cycle{0};
// Set this only after Screen is written: the release store here, paired with the acquiring read,
// is what makes the four separately stored Screen fields visible together.
Published<int> ForceNewGame{0};
int EndGameStarted = 0;
int EndGameTimer = 0;
int AsteroidGenerationCycle = 0;
int PlayerWins = 0;
int EnemyWins = 0;
int Ties = 0;

// Initialised by position, so the order must stay that of SharedRect: left, bottom, right, top.
// The first field is 800 by 600, which puts the sun prototype's (400, 300) at its centre.
SharedRect Screen = {FIRST_SCREEN.xLeft, FIRST_SCREEN.yBottom, FIRST_SCREEN.xRight, FIRST_SCREEN.yTop};

Relaxed<int> TimeDisplayX{FIRST_TIME_DISPLAY.x}, TimeDisplayY{FIRST_TIME_DISPLAY.y};
Relaxed<int> PlayerWinsDisplayX{FIRST_PLAYER_WINS_DISPLAY.x}, PlayerWinsDisplayY{FIRST_PLAYER_WINS_DISPLAY.y};
Relaxed<int> EnemyWinsDisplayX{FIRST_ENEMY_WINS_DISPLAY.x}, EnemyWinsDisplayY{FIRST_ENEMY_WINS_DISPLAY.y};
Relaxed<int> TiesDisplayX{FIRST_TIES_DISPLAY.x}, TiesDisplayY{FIRST_TIES_DISPLAY.y};

// ---------------------------------------------------------------------------
// Window system and log

const char* const MainClass = "MainClass";
const char* const MainTitle = "Tyrvane";
WindowId MainFrameWindow = 0;
WindowId MainClientWindow = 0;
CanvasId MainPresentationSpace = 0;
WindowId WindowForMessages = 0;
std::uint32_t DoNextCycle = 0;
std::uint32_t GameThreadId = 0;
int Maximize = 0;

const char* const LogFileName = "tyrvane.log";
std::FILE* LogFile = nullptr;
int EnableLogFile = 0;

// ---------------------------------------------------------------------------
// Parameters. SetDefaultOptions gives them their values at start-up.

#define PARAMETER(Variable, Kind, Key, Defaults) PARAMETER_TYPE(Kind) Variable;
// Defines two variables per entry, the user's value and its per-cycle form. The types come from
// token pasting: Kind FLOAT gives float, Rule DURATION gives int. Key and Defaults are ignored
// here. The header expands the same list with extern, so declarations and definitions stay in
// step.
#define TIMED_PARAMETER(Variable, Kind, Key, Defaults, Rule, PerCycle) \
    PARAMETER_TYPE(Kind) Variable;                                     \
    PER_CYCLE_TYPE(Rule) PerCycle;
#include "parameters.inc"
#undef PARAMETER
#undef TIMED_PARAMETER

// Holds up to 4095 characters and the terminating zero.
char CfgFileName[CFG_FILE_NAME_SIZE] = "tyrvane.cfg";
int CfgChanged = 0;
// Indexed by the Game enum, so the order must match it: Rocks is 3 and gives "rocks.cfg".
const char* const GameFile[NUM_GAMES] = {
    "defender.cfg", "demo.cfg", "jockey.cfg", "rocks.cfg", "sitduck.cfg", "tyrvane.cfg",
};
const char* const IniFileName = "tyrvane.ini";
