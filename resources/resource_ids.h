// Ids of the program's resources, shared by the resources that carry them,
// the code that handles them and the tests.
#pragma once

// The main menu bar (tyrvane_menu.inc): its submenus and its commands, whose
// id arrives in the low 16 bits of a WM_COMMAND's first parameter. The
// option commands run from IDM_ASTEROID_OPTIONS to IDM_SOUND_OPTIONS and
// the help commands from IDM_HELP to IDM_PRODUCT_INFORMATION, in these
// ranges' order; the pilot skill items from IDM_SKILL_TRAINEE to
// IDM_SKILL_ACE in the order of the levels (enemy.h).
enum MenuId : int {
    IDM_FILE = 100,
    IDM_OPEN = 101,
    IDM_NEW = 102,
    IDM_SAVE = 103,
    IDM_SAVE_AS = 104,
    IDM_NEW_GAME = 105,
    IDM_EXIT = 106,
    IDM_PAUSE = 107,
    IDM_OPEN_REPLAY = 108,
    IDM_SAVE_REPLAY = 109,
    IDM_NET_DUEL = 127,

    // File > Scenarios: the six built-in scenarios, from IDM_SCENARIO_FIRST
    // to IDM_SCENARIO_LAST.
    IDM_SCENARIOS = 120,
    IDM_SCENARIO_DEMO = 121,
    IDM_SCENARIO_JOCKEY = 122,
    IDM_SCENARIO_SITDUCK = 123,
    IDM_SCENARIO_ROCKS = 124,
    IDM_SCENARIO_DEFENDER = 125,
    IDM_SCENARIO_TYRVANE = 126,
    IDM_SCENARIO_FIRST = IDM_SCENARIO_DEMO,
    IDM_SCENARIO_LAST = IDM_SCENARIO_TYRVANE,

    IDM_OPTIONS = 201,
    IDM_ASTEROID_OPTIONS = 202,
    IDM_DISPLAY_OPTIONS = 203,
    IDM_ENEMY_OPTIONS = 204,
    IDM_GENERAL_OPTIONS = 205,
    IDM_KEYS_OPTIONS = 206,
    IDM_PLAYER_OPTIONS = 207,
    IDM_SHIP_OPTIONS = 208,
    IDM_SOUND_OPTIONS = 209,
    IDM_DEFAULTS = 250,
    IDM_REVERT = 251,

    IDM_VIEW = 300,
    IDM_FULL_SCREEN = 301,
    IDM_STATUS_LINE = 302,
    IDM_PAUSE_WHEN_INACTIVE = 303,

    IDM_GAME = 400,
    IDM_PILOT_SKILL = 401,
    IDM_SKILL_TRAINEE = 402,
    IDM_SKILL_CADET = 403,
    IDM_SKILL_PILOT = 404,
    IDM_SKILL_ACE = 405,
    IDM_ENEMY_AUTOMATIC_PILOT = 410,
    IDM_ENEMY_SECOND_PLAYER = 411,
    IDM_SECOND_PLAYER_KEYS = 412,

    IDM_HELP = 500,
    IDM_HELP_INDEX = 501,
    IDM_GENERAL_HELP = 502,
    IDM_USING_HELP = 503,
    IDM_PRODUCT_INFORMATION = 504,
};

// The option dialogs (tyrvane_dialogs.inc) by resource id, in the order of
// their menu commands; a dialog's id is also the key of its help panel.
enum OptionDialogId : int {
    IDD_ASTEROID_OPTIONS = 10,
    IDD_DISPLAY_OPTIONS = 20,
    IDD_ENEMY_OPTIONS = 30,
    IDD_GENERAL_OPTIONS = 40,
    IDD_KEYS_OPTIONS = 50,
    IDD_PLAYER_OPTIONS = 60,
    IDD_SHIP_OPTIONS = 70,
    IDD_SOUND_OPTIONS = 80,
};

// The second player's keys (Game > Second player's keys), a dialog of the
// same kind outside the scenario: its keys are desktop preferences.
constexpr int IDD_SECOND_PLAYER_KEYS = 90;

// File > Network duel: host a game or join one, and its controls.
constexpr int IDD_NET_DUEL = 110;
constexpr int IDC_NET_PORT = 1110;
constexpr int IDC_NET_ADDRESS = 1111;
constexpr int IDC_NET_ADDRESSES = 1112;
constexpr int IDC_NET_HOST = 1113;
constexpr int IDC_NET_JOIN = 1114;
// The question before a running duel is ended (File > Network duel again).
constexpr int IDD_NET_END = 111;

// The product information box (Help > Product Information) and its text.
constexpr int IDD_PRODUCT_INFORMATION = 100;
constexpr int IDC_PRODUCT_VERSION = 82;
// The id every template gives its dialog's own window.
constexpr int DIALOG_FRAME_ID = 100;

// The push button of an option dialog that shows the dialog's help.
constexpr int DID_HELP_BUTTON = 99;
// The unit beside an option's entry field has the field's id plus this.
constexpr int IDC_UNIT_OFFSET = 100;

// The controls of the option dialogs: the templates (tyrvane_dialogs.inc)
// and the field tables (src/optiondialogs.cpp) both name them here. Each
// dialog's ids are 1000 plus its resource id plus the control's place, so
// no two dialogs share one and the eight can share one field map.
enum DialogControlId : int {
    // Asteroid Options (IDD_ASTEROID_OPTIONS)
    IDC_ASTEROID_BREAKUP_DISTANCE = 1010,
    IDC_ASTEROID_BREAKUP_FACTOR = 1011,
    IDC_ASTEROID_BREAKUP_VELOCITY = 1012,
    IDC_ASTEROID_GENERATION_DELAY = 1013,
    IDC_ASTEROID_GENERATION_START = 1014,
    IDC_ASTEROID_INITIAL_VELOCITY = 1015,
    IDC_ENABLE_ASTEROIDS = 1016,

    // Display Options (IDD_DISPLAY_OPTIONS)
    IDC_DISPLAY_TIME = 1020,
    IDC_KEEP_SCORE = 1021,
    IDC_WRAP_SCREEN = 1022,

    // Enemy Spaceship Options (IDD_ENEMY_OPTIONS)
    IDC_ENABLE_ENEMY = 1030,
    IDC_ENABLE_DEFENSE = 1031,
    IDC_ENABLE_OFFENSE = 1032,
    IDC_ENEMY_FUEL = 1033,
    IDC_ENEMY_SHELLS = 1034,
    IDC_ENEMY_SHIELD_CAPACITY = 1035,
    IDC_CAUTION_DISTANCE = 1036,
    IDC_DEFENSE_THRESHOLD = 1037,
    IDC_OFFENSE_THRESHOLD = 1038,

    // General Options (IDD_GENERAL_OPTIONS)
    IDC_COLLISION_DISTANCE = 1040,
    IDC_SPEED = 1041,
    IDC_END_GAME_TIMEOUT = 1042,
    IDC_EXPLOSION_LIFE = 1043,
    IDC_GRAVITY = 1044,
    IDC_ENABLE_SUN = 1045,

    // Control Keys (IDD_KEYS_OPTIONS)
    IDC_KEY_FIRE = 1050,
    IDC_KEY_ROTATE_CCW = 1051,
    IDC_KEY_ROTATE_CW = 1052,
    IDC_KEY_SHIELD = 1053,
    IDC_KEY_THRUST = 1054,

    // Player's Spaceship Options (IDD_PLAYER_OPTIONS)
    IDC_ENABLE_PLAYER = 1060,
    IDC_ENABLE_AUTO_PLAY = 1061,
    IDC_PLAYER_FUEL = 1062,
    IDC_PLAYER_SHELLS = 1063,
    IDC_PLAYER_SHIELD_CAPACITY = 1064,

    // Spaceship Parameters (IDD_SHIP_OPTIONS)
    IDC_MUZZLE_VELOCITY = 1070,
    IDC_RELEASE_DISTANCE = 1071,
    IDC_RELOAD_TIME = 1072,
    IDC_ROTATION_VELOCITY = 1073,
    IDC_THRUST_ACCELERATION = 1074,
    IDC_SHELL_LIFE = 1075,
    IDC_SHIELD_SIZE = 1076,

    // Sound Parameters (IDD_SOUND_OPTIONS)
    IDC_ENABLE_SOUND = 1080,
    IDC_SOUND_LEVEL = 1081,

    // Second Player's Keys (IDD_SECOND_PLAYER_KEYS), in the order of the
    // first player's
    IDC_SECOND_KEY_FIRE = 1090,
    IDC_SECOND_KEY_ROTATE_CCW = 1091,
    IDC_SECOND_KEY_ROTATE_CW = 1092,
    IDC_SECOND_KEY_SHIELD = 1093,
    IDC_SECOND_KEY_THRUST = 1094,
};

