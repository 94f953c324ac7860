// The help window's layout of random valid help libraries. The input is
// made into a library within the reader's limits: its lines are split into
// panels at each line that begins with "%panel" (so a help library is an
// input as it is), and each panel gets a number of its own, a title (from
// its "%title" line, else "Panel N") and a level (from its "%level" line,
// held to at most one below the panel before it); every other line is text,
// with control characters and bytes that are not UTF-8 made blanks or "?",
// a "%" at its start escaped, words broken at the word limit, lines cut at
// the line limit and panels ended at their limits. The reader must take
// what comes of it (links unchecked: a link to a panel the library lacks is
// a link like any other to the layout). Then every panel and the index page
// are laid out and painted by the help window's own page code
// (LayOutHelpPage), at a page width taken from the input.
//
// The time a page takes is bounded by the run's -timeout (fuzz/CMakeLists.txt):
// an input of at most 16 KiB holds at most two panels at the panel limit, so
// an input that takes longer is a page whose layout is too slow.
//
// It runs on the Qt platform (offscreen), which is not instrumented: the
// coverage and the sanitizers see the game's reader and the help window.
#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "helplibrary.h"
#include "platform/helpwindow.h"

namespace {

[[noreturn]] void Fail(const std::string& Why) {
    std::fprintf(stderr, "help_layout: %s\n", Why.c_str());
    std::abort();
}

bool Blank(char C) { return C == ' ' || C == '\t'; }


// A line of text the reader takes: control characters blank, what is not
// UTF-8 "?", a blank after every HELP_WORD_MAX_BYTES bytes without one, at
// most Room bytes (whole characters), and no "](panel:" link without a
// valid number (its "panel" becomes "Panel", a link of another kind).
std::string CleanLine(std::string_view Raw, std::size_t Room) {
    std::string Line;
    std::size_t Word = 0;
    for (std::size_t I = 0; I < Raw.size();) {
        const auto C = static_cast<unsigned char>(Raw[I]);
        std::string_view Character;
        std::size_t Length = Utf8SequenceLength(Raw, I);
        if (Length == 0) {
            Character = "?";
            Length = 1;
        } else if ((C < 0x20 && C != '\t') || C == 0x7f) {
            Character = " ";
        } else {
            Character = Raw.substr(I, Length);
        }
        I += Length;
        const bool IsBlank = Character.size() == 1 && Blank(Character[0]);
        if (!IsBlank && Word + Character.size() > HELP_WORD_MAX_BYTES) {
            if (Line.size() + 1 > Room) break;
            Line += ' ';
            Word = 0;
        }
        if (Line.size() + Character.size() > Room) break;
        Line += Character;
        Word = IsBlank ? 0 : Word + Character.size();
    }
    for (const HelpLink& Link : FindHelpLinks(Line))
        if (Link.Target < 0) Line[Link.Offset] = 'P';
    return Line;
}

struct Draft {
    std::string Title;
    int Level = 1;
    std::string Text;      // its lines, each with its "\n"
    std::size_t Bytes = 0;
    int Lines = 0;
    bool Full = false;
};

// The number of a "%level" line, or 0.
int LevelOf(std::string_view Argument) {
    int Level = 0;
    for (const char C : Argument) {
        if (C < '0' || C > '9') return 0;
        Level = std::min(Level * 10 + (C - '0'), 100);
    }
    return Level;
}

std::string MakeLibrary(std::string_view Input) {
    std::vector<Draft> Panels;
    for (std::size_t Start = 0; Start < Input.size();) {
        std::size_t End = Input.find('\n', Start);
        if (End == std::string_view::npos) End = Input.size();
        std::string_view Line = Input.substr(Start, End - Start);
        Start = End + 1;
        if (Line.substr(0, 6) == "%panel" || Panels.empty()) {
            Panels.emplace_back();
            if (Line.substr(0, 6) == "%panel") continue;
        }
        Draft& Panel = Panels.back();
        if (Line.substr(0, 7) == "%title ") {
            Panel.Title = CleanLine(Line.substr(7), HELP_LINE_MAX_BYTES - 7);
            continue;
        }
        if (Line.substr(0, 7) == "%level ") {
            Panel.Level = LevelOf(Line.substr(7));
            continue;
        }
        if (Line.substr(0, 2) == "%#" || Line == HELP_LIBRARY_HEADER) continue;
        if (Panel.Full) continue;
        // One byte of the line's room for a "%" that escapes one at its start.
        std::string Text = CleanLine(Line, HELP_LINE_MAX_BYTES - 1);
        if (Panel.Bytes + Text.size() + 1 > HELP_PANEL_MAX_BYTES || Panel.Lines + 1 > HELP_PANEL_MAX_LINES) {
            Panel.Full = true;
            continue;
        }
        Panel.Bytes += Text.size() + 1;
        ++Panel.Lines;
        if (!Text.empty() && Text[0] == '%') Panel.Text += '%';
        Panel.Text += Text + "\n";
    }
    std::string Library = std::string(HELP_LIBRARY_HEADER) + "\n";
    int Previous = 0;
    for (std::size_t I = 0; I < Panels.size(); ++I) {
        const Draft& Panel = Panels[I];
        const int Number = static_cast<int>(I) + 1;
        std::string_view Title = Panel.Title;
        while (!Title.empty() && Blank(Title.front())) Title.remove_prefix(1);
        while (!Title.empty() && Blank(Title.back())) Title.remove_suffix(1);
        const int Level = std::clamp(Panel.Level, 1, std::min(Previous + 1, HELP_LEVEL_MAX));
        Previous = Level;
        Library += "%panel " + std::to_string(Number) + "\n%title " +
                   (Title.empty() ? "Panel " + std::to_string(Number) : std::string(Title)) + "\n%level " +
                   std::to_string(Level) + "\n" + Panel.Text;
    }
    return Library;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
    // Once, before any input: Qt's offscreen platform, no screen needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QApplication(*Argc, *Argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 2) return 0;
    // The page's width: from 40 pixels (a narrow index split) to 1063.
    const int Width = 40 + ((Data[0] << 8 | Data[1]) & 1023);
    const std::string Text = MakeLibrary(std::string_view(reinterpret_cast<const char*>(Data) + 2, Size - 2));
    HelpLibrary Library;
    std::string Error;
    if (!ParseHelpLibrary(Text, &Library, &Error, false))
        Fail("the reader refused a library within its limits: " + Error + "\n" + Text);
    for (const HelpPanel& Panel : Library.Panels) LayOutHelpPage(Library, Panel.Number, Width, 600);
    LayOutHelpPage(Library, HELP_INDEX_PAGE, Width, 600);
    return 0;
}

// fontconfig's caches, which Qt's first font makes and keeps: not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
