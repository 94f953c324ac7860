// Ids of the program's resources, shared by the resources that carry them,
// the code that handles them and the tests.
#pragma once

// The main menu bar (tyrvane_menu.inc): its submenus and its commands, whose
// id arrives in the low 16 bits of a WM_COMMAND's first parameter. The
// option commands run from IDM_ASTEROID_OPTIONS to IDM_SOUND_OPTIONS and
// the help commands from IDM_HELP to IDM_PRODUCT_INFORMATION, in these
// ranges' order.
enum MenuId : int {
    IDM_FILE = 100,
    IDM_OPEN = 101,
    IDM_NEW = 102,
    IDM_SAVE = 103,
    IDM_SAVE_AS = 104,
    IDM_NEW_GAME = 105,
    IDM_EXIT = 106,
    IDM_PAUSE = 107,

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

// The push button of an option dialog that shows the dialog's help.
constexpr int DID_HELP_BUTTON = 99;
