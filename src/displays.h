// displays: the texts over the playing field: the time, the score and the
// status lines (fuel in seconds, shells, shield) of the green ship and, in a
// game of two players, of the red ship. The score names the players by
// their ships' colours while a second player flies the red ship.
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
// The three score texts in Color: black erases them as they were drawn;
// another colour draws them with the titles of who plays now ("You",
// "Enemy"; "Green", "Red" for two players).
void ShowScore(int Color);
// The status lines as the ships now stand: each drawn while the line is
// switched on and its ship exists (the red ship's only while a second
// player flies it), erased before its values or place change and when it
// is no longer wanted.
void ShowPlayerStatus();
// The status line is no longer on the canvas (the field was filled): it is
// not erased before it is drawn next.
void ForgetPlayerStatus();

// Main thread: switches the status line; the game thread reads it each cycle.
void SetStatusLineShown(int Shown);
