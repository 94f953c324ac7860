// Compiled as a game file by the test Boundary.AGameFileThatIncludesSdlDoesNotBuild,
// which passes when this fails to build with the boundary's message.
#include <SDL2/SDL.h>
