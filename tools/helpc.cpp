// helpc: builds the help library from its sources.
//
//   helpc OUTPUT SOURCE...
//
// Each source is a help library of its own (helplibrary.h), whose links may
// lead into the others. The sources are joined in the order given, which is
// the order of the index, and the whole is checked as the game will read it:
// a fault is reported with the source file and line, and nothing is written.
// The output replaces the old one only once it is complete.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "helplibrary.h"

namespace {

struct Part {
    std::string Name;
    int FirstLine;   // where its second line lands in the output
    int Lines;       // how many of its lines the output holds
};

int Fail(const std::string& Text) {
    std::fprintf(stderr, "helpc: %s\n", Text.c_str());
    return 1;
}

bool ReadWhole(const std::string& Path, std::string* Text) {
    std::ifstream In(Path, std::ios::binary);
    if (!In) return false;
    std::ostringstream Buffer;
    Buffer << In.rdbuf();
    *Text = Buffer.str();
    return !In.bad();
}

// "line N: why" in the output, told as "source:line: why".
std::string Locate(const std::string& Error, const std::vector<Part>& Parts) {
    int Line = 0;
    if (std::sscanf(Error.c_str(), "line %d:", &Line) != 1) return Error;
    const std::string Why = Error.substr(Error.find(':') + 2);
    for (const Part& P : Parts)
        if (Line >= P.FirstLine && Line < P.FirstLine + P.Lines)
            return P.Name + ":" + std::to_string(Line - P.FirstLine + 2) + ": " + Why;
    return Error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Fail("usage: helpc OUTPUT SOURCE...");
    const std::string Output = argv[1];
    std::string Joined = std::string(HELP_LIBRARY_HEADER) + "\n";
    int Line = 2;
    std::vector<Part> Parts;
    std::map<int, std::string> DefinedAt;   // panel number -> "source:line"
    for (int I = 2; I < argc; ++I) {
        const std::string Source = argv[I];
        std::string Text, Error;
        if (!ReadWhole(Source, &Text)) return Fail("cannot read " + Source);
        HelpLibrary Alone;
        if (!ParseHelpLibrary(Text, &Alone, &Error, false)) return Fail(Source + ": " + Error);
        for (const HelpPanel& Panel : Alone.Panels) {
            const std::string Here = Source + ":" + std::to_string(Panel.Line);
            const auto [At, New] = DefinedAt.emplace(Panel.Number, Here);
            if (!New)
                return Fail(Here + ": panel " + std::to_string(Panel.Number) + " is defined twice, first at " +
                            At->second);
        }
        if (Text.back() != '\n') Text.push_back('\n');
        const std::string Rest = Text.substr(Text.find('\n') + 1);
        int Count = 0;
        for (const char C : Rest) Count += C == '\n';
        Parts.push_back({Source, Line, Count});
        Joined += Rest;
        Line += Count;
    }
    HelpLibrary Library;
    std::string Error;
    if (!ParseHelpLibrary(Joined, &Library, &Error)) return Fail(Locate(Error, Parts));
    if (Joined.size() > HELP_LIBRARY_MAX_BYTES)
        return Fail("the library is " + std::to_string(Joined.size()) + " bytes long; the game reads at most " +
                    std::to_string(HELP_LIBRARY_MAX_BYTES));

    const std::string Temporary = Output + ".tmp";
    {
        std::ofstream Out(Temporary, std::ios::binary | std::ios::trunc);
        Out << Joined;
        Out.close();
        if (!Out) return Fail("cannot write " + Temporary);
    }
    std::error_code Failure;
    std::filesystem::rename(Temporary, Output, Failure);
    if (Failure) return Fail("cannot replace " + Output + ": " + Failure.message());
    return 0;
}
