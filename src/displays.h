// displays: the texts over the playing field: the time, the score and the
// player's status line (fuel in seconds, shells, shield).
//
// The main thread places them (PlaceDisplays, for a new size; the positions
// are Relaxed values of globals.h) and switches the status line; the game
// thread draws them every cycle, over themselves, and erases a text by
// drawing it again in black with what it was drawn with.
#pragma once

#include "globals.h"

// Places the time and score texts for a client rectangle.
void PlaceDisplays(const Rect& Client);
// The same for the main window's client area as it stands.
void RepositionDisplays();

// Game thread. Title and Number as one text at X, Y in Color.
void ShowNumber(const char* Title, int Number, int X, int Y, int Color);
// The three score texts in Color (black erases them); while a replay
// plays, the one text "Replay" in their place.
void ShowScore(int Color);
// Main thread, while the game thread stands: a replay plays (1) or not.
void SetScoreShowsReplay(int Replay);
// The status line as the player's ship now stands: drawn while it is
// switched on and the ship exists, erased before its values or place
// change and when it is switched off.
void ShowPlayerStatus();
// The status line is no longer on the canvas (the field was filled): it is
// not erased before it is drawn next.
void ForgetPlayerStatus();

// Main thread: switches the status line; the game thread reads it each cycle.
void SetStatusLineShown(int Shown);
