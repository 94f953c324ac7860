// The program's entry point; everything else is in the tyrvane library.
#include <cstdio>
#include <cstring>

#include "replayplay.h"
#include "tyrvane.h"

// The one argument the game takes: a replay to play once it runs (given on
// the command line, or by the file manager through the desktop entry).
int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (argv[1][0] == '-' || argv[1][0] == '\0'))) {
        std::fprintf(stderr, "usage: %s [REPLAY.tyrreplay]\n", argv[0]);
        return 2;
    }
    if (argc == 2) OpenReplayAtStart(argv[1]);
    return TyrvaneMain();
}
