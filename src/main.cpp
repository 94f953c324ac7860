// The program's entry point; everything else is in the tyrvane library.
#include "tyrvane.h"

int main() { return TyrvaneMain(); }
