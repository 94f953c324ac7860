// Writes the libFuzzer dictionary of the game's text files to the file its
// argument names: every key of the scenario file (from the game's own
// table) and of the settings file, followed by "=", and the pieces the
// values are made of.
#include <cstdio>

#include "options.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tyrvane_fuzz_dictionary FILE\n");
        return 2;
    }
    std::FILE* Out = std::fopen(argv[1], "w");
    if (Out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(Out, "# The keys of the scenario and settings files, and the pieces of their values.\n");
    for (const CfgRow& Row : ScenarioParameters()) std::fprintf(Out, "\"%s=\"\n", Row.Key);
    // The settings file's keys (tyrvane.ini).
    for (const char* Key : {"configuration file", "enable log file", "maximize"})
        std::fprintf(Out, "\"%s=\"\n", Key);
    for (const char* Piece : {"\\x0a", "\\x0d\\x0a", "0x", "0X", "'", "=", "-", "+", ".", "e+38", "e-45", "nan",
                              "inf", "2147483647", "-2147483648", "4294967295", "100", "360", ".cfg"})
        std::fprintf(Out, "\"%s\"\n", Piece);
    return std::fclose(Out) == 0 ? 0 : 1;
}
