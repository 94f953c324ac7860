// displays: the texts over the playing field: the time, the score and the
// status lines (fuel in seconds, shells, shield) of the green ship and, in a
// game of two players, of the red ship. The score names the players by
// their ships' colours while a second player flies the red ship.
//
// Each is laid out by the width the platform's font gives it
// (CanvasTextSize), with room for four digits of its number, so that
// nothing overlaps or runs off the field whatever the font's size; a longer
// number takes the room it needs. The main thread places them (PlaceDisplays, for a new size; the positions
// are Relaxed values of globals.h) and switches the status line; the game
// thread draws them every cycle, over themselves, and erases a text by
// drawing it again in black with what it was drawn with.
#pragma once

#include <string>
#include <vector>

#include "globals.h"

// Places the time and score texts for a client rectangle.
void PlaceDisplays(const Rect& Client);
// The same for the main window's client area as it stands.
void RepositionDisplays();
// The least width of a field in which the texts, with four digits each,
// stand side by side without touching: what a window's minimum size must
// give them. It grows with the font.
int DisplaysMinimumWidth();

// Game thread. Title and Number as one text at X, Y in Color.
void ShowNumber(const char* Title, int Number, int X, int Y, int Color);
// The three score texts in Color: black erases them as they were drawn;
// another colour draws them with the titles of who plays now ("You",
// "Enemy"; "Green", "Red" for two players); while a replay plays, the one
// text "Replay" in their place.
void ShowScore(int Color);
// Main thread, while the game thread stands: a replay plays (1) or not.
void SetScoreShowsReplay(int Replay);
// In a network duel, whose ship this side flies: 1 green, 2 red, 0 no duel
// (the main thread sets it while the game thread stands).
extern Relaxed<int> DuelScoreSide;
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

// The texts over the field as the game thread draws them now (time, score,
// status line, the round's closing line, the start card), each with the
// left end of its base line (tests, and checks of the layout).
struct PlacedText {
    std::string Text;
    Point At;
};
std::vector<PlacedText> DisplayTexts();

// How a ship of the game fared: whether it took part, whether it has been
// destroyed, and by what (as its collision noted it).
struct ShipFate {
    bool Present;
    bool Destroyed;
    DestroyCause Cause;
};
// The line that says how a round ended: who won ("You win: ", "Enemy wins: ",
// "Tie: ") and what destroyed the loser; without the other ship, only what
// happened ("You fell into the sun"). "" when nothing is decided.
std::string RoundOutcomeText(const ShipFate& Player, const ShipFate& Enemy);
// Game thread: Text centred in the lower half of the field, drawn every
// cycle over itself; the line drawn before is erased when the text or the
// field changes, and by "" or null.
void ShowRoundOutcome(const char* Text);
// The line is no longer on the canvas (the field was filled).
void ForgetRoundOutcome();

// Game thread: the card at the first start, its lines centred about the
// middle of the field; redrawn over itself, and erased exactly by
// EraseStartCard. ForgetStartCard: the field was filled, the card is gone.
void ShowStartCard(const std::vector<std::string>& Lines);
void EraseStartCard();
void ForgetStartCard();
