// options: the game parameters, their built-in scenarios, the scenario files
// and the settings file.
//
// Each parameter has a per-second form (what the user sets and the files
// store) and a per-cycle form (what the simulation reads), derived with the
// cycle rate of 33 and the factor Speed by RecomputeInternalParameters.
// Everything here runs on the main thread, before the game thread exists or
// while it is suspended.
//
// Both files are read whole and replaced, never rewritten in place, and only
// while they are regular files (safefile.h). A failed write leaves the old
// file as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "globals.h"

// The scenario parameters (parameters.inc), one row each in the fixed line
// order of a scenario file: the file's key, how the value is stored, the
// variable, and the variable's name. The same rows drive reading and
// writing the file; whatever else must cover every parameter (the option
// dialogs' fields) can be checked against them.
enum CfgKind { CFG_INT, CFG_FLAG, CFG_FLOAT, CFG_KEY_CODE, CFG_SOUND_LEVEL };

struct CfgRow {
    const char* Key;
    CfgKind Kind;
    void* Variable;   // an int, a float (CFG_FLOAT) or a std::uint32_t (CFG_SOUND_LEVEL)
    const char* Name;
};

std::span<const CfgRow> ScenarioParameters();

// What the game can use of a numeric parameter, and its unit
// (parameter_ranges.inc): the option dialogs hold typed values to it.
struct ParameterRange {
    const void* Variable;
    double Least;
    double Most;
    const char* Unit;   // "" for none
};
std::span<const ParameterRange> ParameterRanges();
// The range of the parameter at Variable, or null for one without (a flag).
const ParameterRange* RangeOf(const void* Variable);
// For replays, which keep a scenario as the file's lines: Row's line as the
// scenario file writes it (without its line end), and a value read as the
// reader reads it into Variable (which has Row's kind) instead of Row's
// own variable; true when the whole value was taken.
std::string ScenarioLine(const CfgRow& Row);
bool ReadScenarioValue(const CfgRow& Row, const char* Value, void* Variable);

int SetDefaultOptions();          // the Tyrvane scenario; returns 1
int SetDefaults(Game G);          // one built-in scenario; returns 1 (0 for no scenario)

// Derives every per-cycle value from its per-second value and Speed. A Speed
// of 0 or below (or not a number) is taken as 1 here, so durations never
// divide by zero; Speed itself keeps the value the user gave it. Durations
// saturate at the int limits.
int RecomputeInternalParameters();

// Explosion frames 0 .. ExplosionLifeC - 1: scaled copies of the prototype's image.
void BuildExplosionImage(const ObjectStruct* Prototype, Image* Table);

// 1 when read; 0 when the file cannot be opened ("Unable to open file") or
// read ("Unable to read file": not a regular file, larger than
// MAX_GAME_FILE_BYTES, a read error), and then nothing changes. The file is
// read whole, in one go (safefile.h). Keys are matched without regard to
// case, values are taken as written. A line that cannot be used (no "=",
// an unknown key, a value that is not wholly a number, a line too long to
// be one of ours) changes nothing and is noted for PrepareCfgRewrite.
int ReadCfgFile();
// What ReadCfgFile does with a file's bytes, on a text in memory (the same
// line loop): the lines taken, the unusable ones noted. Returns how many
// could not be used. For the start-up rewrite it counts as a read of a file
// that did not exist: PrepareCfgRewrite backs up this text, and
// RewriteCfgFileAtStartUp replaces no file that exists.
std::size_t ReadCfgText(std::string_view Text);
// At start-up, between ReadCfgFile and writing the file back: 1 when the
// write may go ahead. When the file held lines that could not be read, the
// bytes that were read are first copied to NAME.bak and a warning names the
// lines; when it exists but could not be read, or the copy fails, it is
// left alone (0).
int PrepareCfgRewrite();
// The start-up rewrite, which gives the scenario its written form (Exists:
// whether there was a file to read). Only a file in the working directory
// (the game's own) is written, and only while it is still the one
// ReadCfgFile read, or still missing; a scenario elsewhere is written only
// by the user's own saves. 1 when written.
int RewriteCfgFileAtStartUp(int Exists);
// After File > Open or Options > Revert has read a scenario: a warning that
// names the lines ReadCfgFile could not use, as a save would drop them.
void WarnOfUnreadCfgLines();
// 1 when written; 0 when the file cannot be created, or a write, the close
// or the replacement fails: "Unable to write file '...': " and the system's
// reason. CfgChanged is cleared only on success.
int WriteCfgFile();
// Asks for a scenario file name in the file dialog (Kind: FILE_DIALOG_OPEN,
// FILE_DIALOG_SAVE_AS or FILE_DIALOG_NEW of platform/filedialog.h) and makes
// it CfgFileName, relative to the working directory when the file lies in
// it; cancelled, the name stays. The settings file is refused with a message
// naming it, and the name stays. Returns 1; *Chosen (when given) tells
// whether a name was taken.
int GetCfgFileName(int Kind, int* Chosen = nullptr);
void CreateBuiltinConfigFiles();  // the six scenario files, in the current directory

// 1 when read, 0 when it cannot be opened or read. A "configuration file"
// value is taken as written, up to the longest name CfgFileName holds; one
// that names the settings file itself is refused with a message.
int ReadIniFile();
// What ReadIniFile does with the file's bytes, on a text in memory.
void ReadIniText(std::string_view Text);
// Same outcomes as WriteCfgFile. Without a main window (at start-up) the
// "maximize" line carries Maximize as read. While another copy of the game
// has the directory (gamedirectory.h) nothing is written, and 1 returned.
int WriteIniFile();
// What WriteIniFile writes (without the check for another copy of the game).
std::string IniText();

// The present scenario as the lines a scenario file holds: what WriteCfgFile
// writes, and what a network duel's host hands its guest.
std::string ScenarioText();
// Takes a scenario from such lines: every parameter once, each line usable;
// 1 when taken (the per-cycle values derived again). Otherwise 0, the
// reason in Why, and nothing has changed.
int TakeScenarioText(const std::string& Text, std::string* Why);

// ---------------------------------------------------------------------------
// The option dialogs (optiondialogs.cpp): one per Options command, each a
// template and a table of fields, served by one dialog procedure.

struct FieldDescriptorStruct;

struct OptionDialog {
    int Command;                          // the menu command, IDM_ASTEROID_OPTIONS ...
    int ResourceId;                       // the template, also the key of its help panel
    const FieldDescriptorStruct* Fields;  // ending with a NULL_CONTROL entry
};

// The eight, in the order of their commands.
std::span<const OptionDialog> OptionDialogs();

// Runs the dialog of an Options command (Handle: the main window, its
// owner) and returns 1 after OK, 0 after Cancel, when the dialog cannot be
// shown, or for any other command. Afterwards the volume is limited to 100,
// the per-cycle values are derived again and, after the General dialog, the
// explosion image is rebuilt. OK marks the scenario changed and starts a
// new game; Cancel changes nothing.
int ModifyOptions(WindowId Handle, int Command);
// Runs the dialog of the second player's keys (Game menu) on the same
// procedure as the option dialogs: 1 after OK, which has stored the keys in
// SecondPlayerKeyCodes (controls.h), else 0. The scenario is not touched.
// OK in this dialog or in Control Keys refuses, with a message naming the
// key and both uses, a key that the other player has.
int ModifySecondPlayerKeys(WindowId Handle);

// The procedure of all eight dialogs.
std::uint32_t DialogFunction(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2);
