// The null platform has no display to lose.
#include "../window.h"

void SetDisplayLostHandler(void (*)()) {}
