// The time, score and status texts over the field, laid out by the widths
// the platform's font gives them.
#include "displays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "controls.h"
#include "platform/window.h"
#include "platform/canvas.h"
#include "utils.h"

namespace {

// Room between a text and the edge of the field, and between two texts.
constexpr int EDGE_MARGIN = 10;
constexpr int TEXT_GAP = 12;
// A counter is given room for this many digits, so that its text and its
// neighbours stay where they are while it counts; a longer value takes the
// room it needs.
constexpr const char* RESERVED_DIGITS = "0000";

constexpr const char* TIME_TITLE = "Time = ";
// The score's titles: for one player against the pilot, or naming the two
// players by their ships' colours. The places are laid out for the first,
// the wider.
constexpr const char* SCORE_TITLES[3] = {"You = ", "Enemy = ", "Ties = "};
constexpr const char* TWO_PLAYER_TITLES[3] = {"Green = ", "Red = ", "Ties = "};
// A network duel: each side's own ship is "You", the other side's "Opponent".
constexpr const char* DUEL_GREEN_TITLES[3] = {"You = ", "Opponent = ", "Ties = "};
constexpr const char* DUEL_RED_TITLES[3] = {"Opponent = ", "You = ", "Ties = "};
constexpr const char* STATUS_TITLES[3] = {"Fuel = ", "Shells = ", "Shield = "};

// Switched by the main thread, read by the game thread each cycle.
Relaxed<int> StatusLineShown{0};

// Each ship's status line, as last drawn, so that it can be erased: the
// green ship's, and the red ship's while a second player flies it. Game
// thread, and start-up before it runs.
struct StatusLine {
    bool Drawn;
    int X[3];
    int Y;
    int Values[3];
};
StatusLine Status[NUM_SHIPS];

// Which titles the field shows (game thread): 1 for two players, 2 and 3
// for the green and the red side of a network duel.
int ScoreTitlesShown = 0;

const char* const* ScoreTitles(int Titles) {
    switch (Titles) {
    case 1: return TWO_PLAYER_TITLES;
    case 2: return DUEL_GREEN_TITLES;
    case 3: return DUEL_RED_TITLES;
    default: return SCORE_TITLES;
    }
}

int WidthOf(const char* Text) { return CanvasTextSize(MainPresentationSpace, Text).Width; }

int WidthOf(const char* Title, int Number) {
    char Text[64];
    std::snprintf(Text, sizeof Text, "%s%d", Title, Number);
    return WidthOf(Text);
}

// The room a counter's text takes: its reserved digits, or more. Measured
// once per layout and thread: the game thread asks for it every cycle, and
// a text's measure takes the canvas lock and the font. A new layout (the
// main thread's PlaceDisplays, while the game thread may run) tells each
// thread's measures out of date by its number.
Relaxed<int> LayoutNumber{0};

struct ReservedRoom {
    const char* Title;
    int Width;
};
thread_local std::vector<ReservedRoom> ReservedRooms;
thread_local int ReservedRoomsLayout = -1;

int ReservedWidth(const char* Title) {
    if (ReservedRoomsLayout != LayoutNumber) {
        ReservedRooms.clear();
        ReservedRoomsLayout = LayoutNumber;
    }
    for (const ReservedRoom& Room : ReservedRooms)
        if (Room.Title == Title) return Room.Width;
    char Text[64];
    std::snprintf(Text, sizeof Text, "%s%s", Title, RESERVED_DIGITS);
    ReservedRooms.push_back({Title, WidthOf(Text)});
    return ReservedRooms.back().Width;
}

int RoomFor(const char* Title, int Number) {
    const int Reserved = ReservedWidth(Title);
    // Numbers up to the reserved digits take no more than the reserve.
    return Number >= 0 && Number <= 9999 ? Reserved : std::max(Reserved, WidthOf(Title, Number));
}

// Where the texts at the right end, the ties and the status line, end: the
// ties' place and their reserved room.
int RightEdgeX() { return TiesDisplayX + ReservedWidth(SCORE_TITLES[2]); }

// The status line's three texts from the right edge leftwards, each in the
// room its value needs.
void LayOutStatus(const int Values[3], int X[3]) {
    int Right = RightEdgeX();
    for (int I = 2; I >= 0; --I) {
        X[I] = Right - RoomFor(STATUS_TITLES[I], Values[I]);
        Right = X[I] - TEXT_GAP;
    }
}

// The red ship's line from the left edge rightwards, under the time.
void LayOutLeftStatus(const int Values[3], int X[3]) {
    int Left = TimeDisplayX;
    for (int I = 0; I < 3; ++I) {
        X[I] = Left;
        Left += RoomFor(STATUS_TITLES[I], Values[I]) + TEXT_GAP;
    }
}

// The ties stand at their place, or further left when their value needs
// more room than was reserved, so they never run off the field.
int TiesX(int Number) { return RightEdgeX() - RoomFor(SCORE_TITLES[2], Number); }

// A text drawn by the game thread, remembered so that it can be erased.
struct DrawnText {
    std::string Text;
    Point At;
};

// The round's closing line, and the card at the first start. Game thread.
DrawnText Outcome;
std::vector<DrawnText> Card;

void Draw(const DrawnText& T, int Color) {
    CanvasSetColor(MainPresentationSpace, Color);
    CanvasCharString(MainPresentationSpace, T.At, T.Text.c_str());
}

// What destroyed a ship, said of the player's ship and of the enemy's.
struct CausePhrases {
    DestroyCause Cause;
    const char* OfPlayer;
    const char* OfEnemy;
    const char* OfGreen;   // two players: the ships by their colours
    const char* OfRed;
};

constexpr CausePhrases CAUSE_PHRASES[] = {
    {CAUSE_NONE, "your ship was destroyed", "the enemy was destroyed", "the green ship was destroyed",
     "the red ship was destroyed"},
    {CAUSE_SUN, "you fell into the sun", "the enemy fell into the sun", "the green ship fell into the sun",
     "the red ship fell into the sun"},
    {CAUSE_ASTEROID, "your ship was hit by an asteroid", "the enemy was hit by an asteroid",
     "the green ship was hit by an asteroid", "the red ship was hit by an asteroid"},
    {CAUSE_SHIP, "the ships collided", "the ships collided", "the ships collided", "the ships collided"},
    {CAUSE_OWN_SHELL, "your ship was hit by your own shell", "the enemy was hit by its own shell",
     "the green ship was hit by its own shell", "the red ship was hit by its own shell"},
    {CAUSE_OTHER_SHELL, "your ship was hit by an enemy shell", "the enemy was hit by your shell",
     "the green ship was hit by a red shell", "the red ship was hit by a green shell"},
};

std::string PhraseOf(DestroyCause Cause, bool OfPlayer, bool TwoPlayers) {
    const CausePhrases* Found = &CAUSE_PHRASES[0];
    for (const CausePhrases& Row : CAUSE_PHRASES)
        if (Row.Cause == Cause) Found = &Row;
    if (TwoPlayers) return OfPlayer ? Found->OfGreen : Found->OfRed;
    return OfPlayer ? Found->OfPlayer : Found->OfEnemy;
}

std::string Capitalised(std::string Text) {
    if (!Text.empty() && Text[0] >= 'a' && Text[0] <= 'z') Text[0] = static_cast<char>(Text[0] - 'a' + 'A');
    return Text;
}

}  // namespace

void PlaceDisplays(const Rect& Client) {
    LayoutNumber = LayoutNumber + 1;   // the font may have changed with the screen
    const TextSize Line = CanvasTextSize(MainPresentationSpace, "Time = 0123456789 Enemy Ties Shield Fuel Shells");
    TimeDisplayX = Client.xLeft + EDGE_MARGIN;
    TimeDisplayY = Client.yTop - std::max(20, Line.Ascent + 4);
    const int Bottom = Client.yBottom + std::max(10, Line.Descent + 4);
    PlayerWinsDisplayX = Client.xLeft + EDGE_MARGIN;
    EnemyWinsDisplayX = (Client.xLeft + Client.xRight) / 2 - ReservedWidth(SCORE_TITLES[1]) / 2;
    TiesDisplayX = Client.xRight - EDGE_MARGIN - ReservedWidth(SCORE_TITLES[2]);
    PlayerWinsDisplayY = EnemyWinsDisplayY = TiesDisplayY = Bottom;
}

void RepositionDisplays() { PlaceDisplays(QueryWindowRect(MainClientWindow)); }

int DisplaysMinimumWidth() {
    int Top = 2 * EDGE_MARGIN + ReservedWidth(TIME_TITLE);
    for (const char* Title : STATUS_TITLES) Top += TEXT_GAP + ReservedWidth(Title);
    // The enemy's score is centred: each half holds half of it and the
    // text beside it.
    const int Side = std::max(ReservedWidth(SCORE_TITLES[0]), ReservedWidth(SCORE_TITLES[2]));
    const int Bottom = 2 * (EDGE_MARGIN + Side + TEXT_GAP) + ReservedWidth(SCORE_TITLES[1]);
    return std::max(Top, Bottom);
}

void ShowNumber(const char* Title, int Number, int X, int Y, int Color) {
    char Text[64];
    std::snprintf(Text, sizeof Text, "%s%d", Title, Number);
    CanvasSetColor(MainPresentationSpace, Color);
    CanvasCharString(MainPresentationSpace, Point{X, Y}, Text);
}

// Set by the main thread while the game thread stands; read each cycle.
static Relaxed<int> ScoreShowsReplay{0};

void SetScoreShowsReplay(int Replay) { ScoreShowsReplay = Replay; }

static void DrawScore(int Titles, int Color) {
    const char* const* Title = ScoreTitles(Titles);
    ShowNumber(Title[0], PlayerWins, PlayerWinsDisplayX, PlayerWinsDisplayY, Color);
    ShowNumber(Title[1], EnemyWins, EnemyWinsDisplayX, EnemyWinsDisplayY, Color);
    ShowNumber(Title[2], Ties, TiesX(Ties), TiesDisplayY, Color);
}

// Black erases the titles the field shows; another colour draws the titles
// of who plays now, erasing the others first.
void ShowScore(int Color) {
    if (ScoreShowsReplay != 0) {
        CanvasSetColor(MainPresentationSpace, Color);
        CanvasCharString(MainPresentationSpace, Point{PlayerWinsDisplayX, PlayerWinsDisplayY}, "Replay");
        return;
    }
    const int Duel = DuelScoreSide;
    const int Wanted = Duel != 0 ? 1 + Duel : SecondPlayerFliesRedShip() ? 1 : 0;
    if (Color != CLR_BLACK && Wanted != ScoreTitlesShown) {
        DrawScore(ScoreTitlesShown, CLR_BLACK);
        ScoreTitlesShown = Wanted;
    }
    DrawScore(ScoreTitlesShown, Color);
}

static void DrawStatus(const StatusLine& Line, int Color) {
    for (int I = 0; I < 3; ++I) ShowNumber(STATUS_TITLES[I], Line.Values[I], Line.X[I], Line.Y, Color);
}

// Fuel in seconds of thrust, the unit the player sets it in; a last part of
// a second still counts as one.
static int FuelSeconds(int FuelC) {
    const double Factor = Speed > 0.0f ? static_cast<double>(Speed) : 1.0;
    return TruncateToInt(std::ceil(static_cast<double>(FuelC) * Factor / CYCLES_PER_SECOND));
}

// What a ship has left, drawn every cycle over itself like the score, and
// erased with the values it was drawn with before they change or move, or
// when it is no longer wanted. Laid out from the right edge (the green
// ship's) or from the left (the red ship's).
static void ShowStatus(StatusLine& Line, const ObjectStruct* Ship, bool Wanted, bool FromLeft, int Y) {
    if (!Wanted && !Line.Drawn) return;
    const int Values[3] = {Wanted ? FuelSeconds(Ship->Fuel) : 0, Wanted ? Ship->Shells : 0,
                           Wanted ? Ship->ShieldCapacity : 0};
    int X[3];
    if (FromLeft) LayOutLeftStatus(Values, X);
    else LayOutStatus(Values, X);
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
    const bool Shown = StatusLineShown != 0;
    ShowStatus(Status[GREEN_SHIP], Player, Shown && Player != nullptr && Player->Kind == SHIP, false, TimeDisplayY);
    const ObjectStruct* Enemy = EnemyShip;
    const bool RedWanted = Shown && Enemy != nullptr && Enemy->Kind == SHIP && SecondPlayerFliesRedShip();
    if (!RedWanted && !Status[RED_SHIP].Drawn) return;
    const TextSize Line = CanvasTextSize(MainPresentationSpace, STATUS_TITLES[0]);
    ShowStatus(Status[RED_SHIP], Enemy, RedWanted, true, TimeDisplayY - std::max(20, Line.Ascent + Line.Descent + 4));
}

void ForgetPlayerStatus() {
    for (StatusLine& Line : Status) Line.Drawn = false;
}

void SetStatusLineShown(int Shown) { StatusLineShown = Shown; }

Relaxed<int> DuelScoreSide{0};

std::vector<PlacedText> DisplayTexts() {
    std::vector<PlacedText> Texts;
    char Text[64];
    const auto Add = [&](const char* Title, int Number, int X, int Y) {
        std::snprintf(Text, sizeof Text, "%s%d", Title, Number);
        Texts.push_back({Text, Point{X, Y}});
    };
    if (DisplayTime != 0) Add(TIME_TITLE, Cycle / CYCLES_PER_SECOND, TimeDisplayX, TimeDisplayY);
    if (KeepScore != 0) {
        const char* const* Title = ScoreTitles(ScoreTitlesShown);
        Add(Title[0], PlayerWins, PlayerWinsDisplayX, PlayerWinsDisplayY);
        Add(Title[1], EnemyWins, EnemyWinsDisplayX, EnemyWinsDisplayY);
        Add(Title[2], Ties, TiesX(Ties), TiesDisplayY);
    }
    for (const StatusLine& Line : Status)
        if (Line.Drawn)
            for (int I = 0; I < 3; ++I) Add(STATUS_TITLES[I], Line.Values[I], Line.X[I], Line.Y);
    if (!Outcome.Text.empty()) Texts.push_back({Outcome.Text, Outcome.At});
    for (const DrawnText& T : Card) Texts.push_back({T.Text, T.At});
    return Texts;
}

std::string RoundOutcomeText(const ShipFate& Player, const ShipFate& Enemy) {
    const bool Two = SecondPlayerFliesRedShip();
    if (Player.Destroyed && Enemy.Destroyed) {
        if (Player.Cause == CAUSE_SHIP && Enemy.Cause == CAUSE_SHIP) return "Tie: the ships collided";
        return "Tie: both ships were destroyed";
    }
    if (Player.Destroyed) {
        const std::string How = PhraseOf(Player.Cause, true, Two);
        return Enemy.Present ? (Two ? "Red wins: " : "Enemy wins: ") + How : Capitalised(How);
    }
    if (Enemy.Destroyed) {
        const std::string How = PhraseOf(Enemy.Cause, false, Two);
        return Player.Present ? (Two ? "Green wins: " : "You win: ") + How : Capitalised(How);
    }
    if (Player.Present && Enemy.Present) return "Tie: both ships are out of shells";
    return "";
}

void ShowRoundOutcome(const char* Text) {
    const Rect Field = Screen.Load();
    DrawnText Wanted{Text != nullptr ? Text : "", Point{0, 0}};
    if (!Wanted.Text.empty()) {
        const TextSize Size = CanvasTextSize(MainPresentationSpace, Wanted.Text.c_str());
        // Centred in the lower half, clear of the sun and of the "Paused"
        // banner, which stands in the upper half.
        Wanted.At = Point{(Field.xLeft + Field.xRight) / 2 - Size.Width / 2,
                          Field.yBottom + (Field.yTop - Field.yBottom) / 4};
    }
    if (!Outcome.Text.empty() && (Outcome.Text != Wanted.Text || Outcome.At.x != Wanted.At.x ||
                                  Outcome.At.y != Wanted.At.y)) {
        Draw(Outcome, CLR_BLACK);
        Outcome.Text.clear();
    }
    if (Wanted.Text.empty()) return;
    // Drawn every cycle over itself: what flies through it is drawn and
    // erased across it.
    Outcome = Wanted;
    Draw(Outcome, CLR_WHITE);
}

void ForgetRoundOutcome() { Outcome.Text.clear(); }

void ShowStartCard(const std::vector<std::string>& Lines) {
    const Rect Field = Screen.Load();
    std::vector<DrawnText> Wanted;
    int LineHeight = 0;
    for (const std::string& Line : Lines) {
        const TextSize Size = CanvasTextSize(MainPresentationSpace, Line.c_str());
        LineHeight = std::max(LineHeight, Size.Ascent + Size.Descent + 6);
    }
    // The lines centred, each on its own, the block about the field's centre.
    const int Count = static_cast<int>(Lines.size());
    const int TopLine = (Field.yBottom + Field.yTop) / 2 + (Count - 1) * LineHeight / 2;
    for (int I = 0; I < Count; ++I) {
        const std::string& Line = Lines[static_cast<std::size_t>(I)];
        const int Width = CanvasTextSize(MainPresentationSpace, Line.c_str()).Width;
        Wanted.push_back({Line, Point{(Field.xLeft + Field.xRight) / 2 - Width / 2, TopLine - I * LineHeight}});
    }
    bool Same = Wanted.size() == Card.size();
    for (std::size_t I = 0; Same && I < Card.size(); ++I)
        Same = Wanted[I].Text == Card[I].Text && Wanted[I].At.x == Card[I].At.x && Wanted[I].At.y == Card[I].At.y;
    if (!Same) EraseStartCard();
    Card = std::move(Wanted);
    for (const DrawnText& T : Card) Draw(T, CLR_WHITE);
}

void EraseStartCard() {
    for (const DrawnText& T : Card) Draw(T, CLR_BLACK);
    Card.clear();
}

void ForgetStartCard() { Card.clear(); }
