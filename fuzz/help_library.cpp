// Fuzzes the help library reader with whatever a user's tyrvane.hlp may
// hold. A text it takes must be a library the help window can rely on:
// panels with numbers from 1 to 65535, each once, a title without blanks at
// either end, index levels that start at 1 and grow one at a time, no blank
// line at either end of a text, and every link leading to a panel. A text it
// refuses must get a report and leave no panels. Links checked or not, the
// same text must give the same panels when both take it. A libFuzzer target
// (clang -fsanitize=fuzzer) on the game and the null platform;
// its seeds are fuzz/seeds/help_library and the built help library.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "helplibrary.h"

namespace {

void Check(bool Holds) {
    if (!Holds) std::abort();
}

bool Blank(char C) { return C == ' ' || C == '\t'; }

bool BlankLine(std::string_view Line) {
    for (const char C : Line)
        if (!Blank(C)) return false;
    return true;
}

void CheckLibrary(const HelpLibrary& Library, bool LinksChecked) {
    Check(!Library.Panels.empty());
    std::set<int> Numbers;
    int Previous = 0;
    for (const HelpPanel& Panel : Library.Panels) {
        Check(Panel.Number >= HELP_PANEL_MIN && Panel.Number <= HELP_PANEL_MAX);
        Check(Numbers.insert(Panel.Number).second);
        Check(FindHelpPanel(Library, Panel.Number) == &Panel);
        Check(!Panel.Title.empty() && !Blank(Panel.Title.front()) && !Blank(Panel.Title.back()));
        Check(Panel.Level >= 1 && Panel.Level <= HELP_LEVEL_MAX && Panel.Level <= Previous + 1);
        Previous = Panel.Level;
        const std::string_view Body = Panel.Body;
        // Within the limits that keep its layout quick.
        Check(Body.size() <= HELP_PANEL_MAX_BYTES && Panel.Title.size() <= HELP_LINE_MAX_BYTES);
        std::size_t Lines = 1, Line = 0, Word = 0;
        for (const char C : Body) {
            Lines += C == '\n';
            Line = C == '\n' ? 0 : Line + 1;
            Word = C == '\n' || Blank(C) ? 0 : Word + 1;
            Check(Line <= HELP_LINE_MAX_BYTES && Word <= HELP_WORD_MAX_BYTES);
        }
        Check(Lines <= static_cast<std::size_t>(HELP_PANEL_MAX_LINES));
        if (!Body.empty()) {
            Check(!BlankLine(Body.substr(0, Body.find('\n'))));
            Check(!BlankLine(Body.substr(Body.rfind('\n') + 1)));
        }
    }
    for (const HelpPanel& Panel : Library.Panels)
        for (const HelpLink& Link : FindHelpLinks(Panel.Body))
            Check(Link.Target > 0 && (!LinksChecked || Numbers.count(Link.Target) == 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    HelpLibrary Checked, Unchecked;
    std::string CheckedError, UncheckedError;
    const bool TakenChecked = ParseHelpLibrary(Text, &Checked, &CheckedError, true);
    // Without a link the reader has nothing to check or leave unchecked:
    // the second read, half of the time, is for texts that hold one.
    if (Text.find("](panel:") == std::string_view::npos) {
        if (TakenChecked) CheckLibrary(Checked, true);
        else Check(!CheckedError.empty() && Checked.Panels.empty());
        return 0;
    }
    const bool TakenUnchecked = ParseHelpLibrary(Text, &Unchecked, &UncheckedError, false);
    if (TakenChecked) {
        CheckLibrary(Checked, true);
        Check(TakenUnchecked && Unchecked.Panels.size() == Checked.Panels.size());
        for (std::size_t I = 0; I < Checked.Panels.size(); ++I) {
            Check(Unchecked.Panels[I].Number == Checked.Panels[I].Number);
            Check(Unchecked.Panels[I].Body == Checked.Panels[I].Body);
        }
    } else {
        Check(!CheckedError.empty() && Checked.Panels.empty());
    }
    if (TakenUnchecked) CheckLibrary(Unchecked, false);
    else Check(!UncheckedError.empty() && Unchecked.Panels.empty());
    return 0;
}
