// The time, score and status texts over the field.
#include "displays.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/window.h"
#include "platform/canvas.h"
#include "utils.h"

// Switched by the main thread, read by the game thread each cycle.
static Relaxed<int> StatusLineShown{0};

// The player's status line, as last drawn, so that it can be erased. Game
// thread, and start-up before it runs.
static struct {
    bool Drawn;
    int X[3];
    int Y;
    int Values[3];
} Status;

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

// Set by the main thread while the game thread stands; read each cycle.
static Relaxed<int> ScoreShowsReplay{0};

void SetScoreShowsReplay(int Replay) { ScoreShowsReplay = Replay; }

void ShowScore(int Color) {
    if (ScoreShowsReplay != 0) {
        CanvasSetColor(MainPresentationSpace, Color);
        CanvasCharString(MainPresentationSpace, Point{PlayerWinsDisplayX, PlayerWinsDisplayY}, "Replay");
        return;
    }
    ShowNumber("You = ", PlayerWins, PlayerWinsDisplayX, PlayerWinsDisplayY, Color);
    ShowNumber("Enemy = ", EnemyWins, EnemyWinsDisplayX, EnemyWinsDisplayY, Color);
    ShowNumber("Ties = ", Ties, TiesDisplayX, TiesDisplayY, Color);
}

static void DrawStatus(int Color) {
    static const char* const Titles[3] = {"Fuel = ", "Shells = ", "Shield = "};
    for (int I = 0; I < 3; ++I) ShowNumber(Titles[I], Status.Values[I], Status.X[I], Status.Y, Color);
}

// Fuel in seconds of thrust, the unit the player sets it in; a last part of
// a second still counts as one.
static int FuelSeconds(int FuelC) {
    const double Factor = Speed > 0.0f ? static_cast<double>(Speed) : 1.0;
    return TruncateToInt(std::ceil(static_cast<double>(FuelC) * Factor / CYCLES_PER_SECOND));
}

// What the player's ship has left, at the top right: drawn every cycle over
// itself like the score, and erased with the values it was drawn with
// before they change or when it is switched off.
void ShowPlayerStatus() {
    const ObjectStruct* Player = PlayerShip;
    const bool Wanted = StatusLineShown != 0 && Player != nullptr;
    if (!Wanted && !Status.Drawn) return;
    const int Right = TiesDisplayX - 10;
    const int X[3] = {Right - 240, Right - 130, Right};
    const int Values[3] = {Wanted ? FuelSeconds(Player->Fuel) : 0, Wanted ? Player->Shells : 0,
                           Wanted ? Player->ShieldCapacity : 0};
    if (Status.Drawn && (!Wanted || std::memcmp(X, Status.X, sizeof X) != 0 || Status.Y != TimeDisplayY ||
                         std::memcmp(Values, Status.Values, sizeof Values) != 0)) {
        DrawStatus(CLR_BLACK);
        Status.Drawn = false;
    }
    if (!Wanted) return;
    Status.Drawn = true;
    std::memcpy(Status.X, X, sizeof X);
    Status.Y = TimeDisplayY;
    std::memcpy(Status.Values, Values, sizeof Values);
    DrawStatus(CLR_WHITE);
}

void ForgetPlayerStatus() { Status.Drawn = false; }

void SetStatusLineShown(int Shown) { StatusLineShown = Shown; }
