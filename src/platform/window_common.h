// What the desktop and the null window layers share.
#pragma once

#include "platform.h"

// Answers a box that is not to be shown and returns true: after
// SetMessageBoxesShown(0) by writing its text to standard error (MBID_ERROR),
// else when a test has set a hook by asking the hook. False when the box is
// to be shown.
bool AnswerMessageBoxWithoutShowing(const char* Title, const char* Text, MessageBoxIcon Icon, int* Answer);

// "Title: text" (or the text alone without a title) on standard error.
void ReportOnStandardError(const char* Title, const char* Text);
