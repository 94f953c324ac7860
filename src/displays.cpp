// The time, score and status texts over the field.
#include "displays.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls.h"
#include "platform/window.h"
#include "platform/canvas.h"
#include "utils.h"

// Switched by the main thread, read by the game thread each cycle.
static Relaxed<int> StatusLineShown{0};

// Each ship's status line, as last drawn, so that it can be erased: the
// green ship's, and the red ship's while a second player flies it. Game
// thread, and start-up before it runs.
struct StatusLine {
    bool Drawn;
    int X[3];
    int Y;
    int Values[3];
};
static StatusLine Status[NUM_SHIPS];

// The score's titles: for one player against the pilot, or naming the two
// players by their ships' colours; and which of them the field shows (game
// thread).
static const char* const ScoreTitles[2][3] = {{"You = ", "Enemy = ", "Ties = "}, {"Green = ", "Red = ", "Ties = "}};
static int ScoreTitlesShown = 0;

void PlaceDisplays(const Rect& Client) {
    TimeDisplayY = Client.yTop - 20;
    PlayerWinsDisplayX = Client.xLeft + 10;
    EnemyWinsDisplayX = (Client.xRight - Client.xLeft) / 2 - 30;
    TiesDisplayX = Client.xRight - 80;
}

void RepositionDisplays() { PlaceDisplays(QueryWindowRect(MainClientWindow)); }

void ShowNumber(const char* Title, int Number, int X, int Y, int Color) {
    char Text[64];
    std::snprintf(Text, sizeof Text, "%s%d", Title, Number);
    CanvasSetColor(MainPresentationSpace, Color);
    CanvasCharString(MainPresentationSpace, Point{X, Y}, Text);
}

static void DrawScore(int Titles, int Color) {
    ShowNumber(ScoreTitles[Titles][0], PlayerWins, PlayerWinsDisplayX, PlayerWinsDisplayY, Color);
    ShowNumber(ScoreTitles[Titles][1], EnemyWins, EnemyWinsDisplayX, EnemyWinsDisplayY, Color);
    ShowNumber(ScoreTitles[Titles][2], Ties, TiesDisplayX, TiesDisplayY, Color);
}

// Black erases the titles the field shows; another colour draws the titles
// of who plays now, erasing the others first.
void ShowScore(int Color) {
    const int Wanted = SecondPlayerFliesRedShip() ? 1 : 0;
    if (Color != CLR_BLACK && Wanted != ScoreTitlesShown) {
        DrawScore(ScoreTitlesShown, CLR_BLACK);
        ScoreTitlesShown = Wanted;
    }
    DrawScore(ScoreTitlesShown, Color);
}

static void DrawStatus(const StatusLine& Line, int Color) {
    static const char* const Titles[3] = {"Fuel = ", "Shells = ", "Shield = "};
    for (int I = 0; I < 3; ++I) ShowNumber(Titles[I], Line.Values[I], Line.X[I], Line.Y, Color);
}

// Fuel in seconds of thrust, the unit the player sets it in; a last part of
// a second still counts as one.
static int FuelSeconds(int FuelC) {
    const double Factor = Speed > 0.0f ? static_cast<double>(Speed) : 1.0;
    return TruncateToInt(std::ceil(static_cast<double>(FuelC) * Factor / CYCLES_PER_SECOND));
}

// What a ship has left, drawn every cycle over itself like the score, and
// erased with the values it was drawn with before they change or move, or
// when it is no longer wanted.
static void ShowStatus(StatusLine& Line, const ObjectStruct* Ship, bool Wanted, const int (&X)[3], int Y) {
    const int Values[3] = {Wanted ? FuelSeconds(Ship->Fuel) : 0, Wanted ? Ship->Shells : 0,
                           Wanted ? Ship->ShieldCapacity : 0};
    if (Line.Drawn && (!Wanted || std::memcmp(X, Line.X, sizeof X) != 0 || Line.Y != Y ||
                       std::memcmp(Values, Line.Values, sizeof Values) != 0)) {
        DrawStatus(Line, CLR_BLACK);
        Line.Drawn = false;
    }
    if (!Wanted) return;
    Line.Drawn = true;
    std::memcpy(Line.X, X, sizeof X);
    Line.Y = Y;
    std::memcpy(Line.Values, Values, sizeof Values);
    DrawStatus(Line, CLR_WHITE);
}

// The green ship's at the top right; the red ship's, while a second player
// flies it, on its own side: at the left, under the time. A ship that has
// exploded has nothing left, and its record may already serve another
// object: its line goes.
void ShowPlayerStatus() {
    const ObjectStruct* Player = PlayerShip;
    const int Right = TiesDisplayX - 10;
    const int GreenX[3] = {Right - 240, Right - 130, Right};
    const bool Shown = StatusLineShown != 0;
    ShowStatus(Status[GREEN_SHIP], Player, Shown && Player != nullptr && Player->Kind == SHIP, GreenX, TimeDisplayY);
    const ObjectStruct* Enemy = EnemyShip;
    const int Left = TimeDisplayX;
    const int RedX[3] = {Left, Left + 110, Left + 240};
    ShowStatus(Status[RED_SHIP], Enemy, Shown && Enemy != nullptr && Enemy->Kind == SHIP && SecondPlayerFliesRedShip(),
               RedX, TimeDisplayY - 20);
}

void ForgetPlayerStatus() {
    for (StatusLine& Line : Status) Line.Drawn = false;
}

void SetStatusLineShown(int Shown) { StatusLineShown = Shown; }
