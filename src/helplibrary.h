// helplibrary: the help library file, tyrvane.hlp, and its reader.
//
// The library is a UTF-8 text file of panels that a person can read, edit
// and compare:
//
//   %tyrvane-help 1              first line: what the file is, format 1
//   %# a comment                 ignored, anywhere
//   %panel 3402                  a panel begins: its number, 1 to 65535
//   %title Asteroid Options      its title (required, once per panel)
//   %level 2                     its depth in the index, 1 to 9 (default 1)
//   Markdown text ...            every other line: the panel's text
//   %%rest                       a text line that begins with "%" ("%rest")
//
// The panels' order in the file is the index order; a panel may be at most
// one level deeper than the one before it, and the first is at level 1. A
// link to another panel is a Markdown link whose target is "panel:NUMBER",
// such as [Gravity](panel:3432); every link must name a panel of the library.
//
// The file is input that a user may edit, so the reader trusts nothing in
// it: it is read only up to a size limit, its panels, lines and words have
// limits of their own (below), it must be valid UTF-8 without control
// characters, and any fault is reported as one line that names the
// place and the reason. Plain data and free functions; no window system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/helptypes.h"

constexpr const char* HELP_LIBRARY_HEADER = "%tyrvane-help 1";
constexpr int HELP_PANEL_MIN = 1;
constexpr int HELP_PANEL_MAX = 65535;
constexpr int HELP_LEVEL_MAX = 9;
// What a help text needs, and what the help window lays out at once: its
// layout time grows faster than the text, with a table's rows and with the
// length of a word it cannot break, so each has a limit. The game's own
// library (about 50 KiB) has panels of up to 3 KiB and 105 lines, lines of up
// to 115 bytes and words of up to 32.
constexpr std::size_t HELP_LIBRARY_MAX_BYTES = 1024 * 1024;   // a larger file is not read at all
constexpr std::size_t HELP_PANEL_MAX_BYTES = 8 * 1024;         // of a panel's text
constexpr int HELP_PANEL_MAX_LINES = 300;                      // of a panel's text
constexpr std::size_t HELP_LINE_MAX_BYTES = 1000;              // of any line of the file
constexpr std::size_t HELP_WORD_MAX_BYTES = 200;               // of a run of text without a blank

// The panel with this number, or null.
const HelpPanel* FindHelpPanel(const HelpLibrary& Library, int Number);

// Parses a whole library. On success fills *Library and returns true; on
// the first fault returns false with *Error saying where and why ("line 12:
// panel 2100 is defined twice, first at line 3") and leaves *Library empty.
// With CheckLinks false, links to panels that are not in the text are
// allowed (a part of a library that other parts complete).
bool ParseHelpLibrary(std::string_view Text, HelpLibrary* Library, std::string* Error,
                      bool CheckLinks = true);

enum HelpReadResult {
    HELP_READ_OK,
    HELP_READ_MISSING,     // no such file, not a plain file, or not readable
    HELP_READ_MALFORMED,   // too large or not a valid library: *Error says why
};

// Reads and parses the file at Path. A FIFO or a device is never opened for
// reading, so a stray special file cannot block or flood the reader.
HelpReadResult ReadHelpLibrary(const char* Path, HelpLibrary* Library, std::string* Error);

// The targets of the panel links in a Markdown text, in order of appearance,
// each with the offset of its "panel:" in the text. A target that is not a
// valid number is given as -1.
struct HelpLink {
    int Target;
    std::size_t Offset;
};
std::vector<HelpLink> FindHelpLinks(std::string_view Markdown);

// Length of the valid UTF-8 sequence at Text[I] (I < Text.size()), or 0
// when there is none: no overlong forms, no surrogates, nothing above
// U+10FFFF. What the reader takes as text.
std::size_t Utf8SequenceLength(std::string_view Text, std::size_t I);
