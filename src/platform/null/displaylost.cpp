// The null platform has no display to lose.
#include "../platform.h"

void SetDisplayLostHandler(void (*)()) {}
