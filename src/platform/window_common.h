// What the desktop and the null window layers share.
#pragma once

#include "platform.h"

// When a test has set a message box hook, asks it and writes its answer;
// returns false when there is none.
bool AnswerMessageBoxByHook(const char* Title, const char* Text, MessageBoxIcon Icon, int* Answer);
