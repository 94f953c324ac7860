// The network duel in the running program: its dialog, its start and end,
// and its hold on the game thread.
#include "netplay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "controls.h"
#include "displays.h"
#include "gamethread.h"
#include "logfile.h"
#include "messages.h"
#include "netduel.h"
#include "options.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/kernel.h"
#include "platform/netlink.h"
#include "platform/window.h"
#include "replay.h"
#include "resources/resource_ids.h"
#include "resources/version.h"
#include "suspension.h"
#include "utils.h"

namespace {

// The session, shared by the main thread (the timer's service, start and
// end) and the game thread (the gate and the played hook), each holding
// the lock only for a call into it, never across a suspension.
std::mutex Lock;
NetDuel* Duel = nullptr;

// Main thread.
NetDuelRole Role = NETDUEL_HOST;
bool Started = false;   // the host's setup is in place, the duel's games run
int PausedHere = 0;
const char* BannerShown = nullptr;
std::string Waiting;    // the banner while the other side is awaited
struct LocalGame {
    std::string Scenario;
    int Changed = 0;
    EnemyFlyer Flyer = ENEMY_AUTOMATIC_PILOT;
    int AutoPlay = 0;
    int Wins = 0, Losses = 0, Drawn = 0;
} Before;

// Each side keeps the duel's games as replay files in the game directory,
// NAME-1.tyrreplay, NAME-2.tyrreplay, ...: every game as it ends, and at
// the duel's end, however it ends, the one it ended in as played so far.
// GamesBefore: the games kept (ReplayGamesKept) before the duel's first.
std::string ReplayName;
std::uint32_t GamesBefore = 0;
std::uint32_t GamesWritten = 0;

// What the player last typed in the dialog.
char PortText[8] = "27960";
char AddressText[128] = "";

// Game thread: the first cycle after the start only ends the local game
// (ForceNewGame); the duel's inputs begin with the game after it.
Relaxed<int> StartPending{0};
bool SkipPlayed = false;
CycleInput PairForCycle;

std::int64_t Clock() { return ClockMilliseconds(); }

// The duel's start and end in the log, when it is kept (main thread; the
// game thread writes its own lines between).
void Log(const std::string& Line) {
    if (EnableLogFile == 0 || LogFile == nullptr) return;
    std::fprintf(LogFile, "Network duel: %s\n", Line.c_str());
    CheckLogFile();
}

bool Gate() {
    if (StartPending.Load() != 0) {
        StartPending = 0;
        SkipPlayed = true;
        PairForCycle = CycleInput{};
        return true;
    }
    std::lock_guard<std::mutex> Guard(Lock);
    if (Duel == nullptr) return false;
    // What this side's player holds: the first player's controls, whichever
    // ship this side flies.
    const ShipControls Local = HeldCycleInput().Ship[GREEN_SHIP].Controls;
    return NetDuelNextInput(Duel, Local, &PairForCycle);
}

CycleInput Pair() { return PairForCycle; }

void Played() {
    if (SkipPlayed) {
        SkipPlayed = false;
        return;
    }
    std::lock_guard<std::mutex> Guard(Lock);
    if (Duel != nullptr) NetDuelPlayed(Duel, WorldHash());
}

void KeepDuelGame(const Replay& Game) {
    ++GamesWritten;
    WriteReplayFile((ReplayName + "-" + std::to_string(GamesWritten) + REPLAY_EXTENSION).c_str(), Game);
}

// The duel's games that have ended since the last look.
void KeepEndedDuelGames() {
    if (ReplayGamesKept() <= GamesBefore + GamesWritten) return;
    std::uint32_t Kept = 0;
    const std::vector<Replay> Recent = RecentReplays(&Kept);
    const std::size_t New = Kept - GamesBefore - GamesWritten;
    for (std::size_t I = New < Recent.size() ? Recent.size() - New : 0; I < Recent.size(); ++I) KeepDuelGame(Recent[I]);
    GamesWritten = Kept - GamesBefore;
}

// The host's setup in place, and the duel's first game started on both
// sides alike. With the game thread standing.
bool TakeSetup(std::string* Why) {
    NetDuelSetup Setup;
    {
        std::lock_guard<std::mutex> Guard(Lock);
        Setup = NetDuelSetupOf(Duel);
    }
    if (Role == NETDUEL_GUEST && TakeScenarioText(Setup.Scenario, Why) == 0) return false;
    const Rect Field{0, 0, Setup.FieldWidth, Setup.FieldHeight};
    // The texts are placed for the field at once, whenever the window
    // system gets to the window's new size (NetPlayTick).
    Screen.Store(Field);
    PlaceDisplays(Field);
    SeedRandom(Setup.Seed);
    PlayerWins = EnemyWins = Ties = 0;
    EnemyFlownBy = ENEMY_SECOND_PLAYER;
    EnableAutoPlay = 0;
    DuelScoreSide = Role == NETDUEL_HOST ? 1 : 2;
    SetFirstStartWaits(0);
    ForgetHeldControls();
    SetCycleInputSource(Pair);
    StartPending = 1;
    // The local game's last cycle, which only ends it, leaves its cycle in
    // the end-of-game timer, which the world's hash covers: both sides end
    // theirs at cycle 0, however long each had played.
    Cycle = 0;
    SetCycleGate(Gate, Played);
    ForceNewGame = 1;
    Log(std::string(Role == NETDUEL_HOST ? "started as the host" : "started as the guest") + ", field " +
        std::to_string(Setup.FieldWidth) + " x " + std::to_string(Setup.FieldHeight) + ", input delay " +
        std::to_string(Setup.InputDelay) + " cycles");
    // The local game ends in the next cycle; it is kept when it has cycles.
    GamesBefore = ReplayGamesKept() + (RunningReplay().Cycles > 0 ? 1 : 0);
    GamesWritten = 0;
    char Stamp[32] = "";
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    if (localtime_r(&Now, &Local) != nullptr) std::strftime(Stamp, sizeof Stamp, "%Y%m%d-%H%M%S", &Local);
    ReplayName = std::string("netduel-") + Stamp + (Role == NETDUEL_HOST ? "-host" : "-guest");
    return true;
}

// The local game as before the duel. With the game thread standing.
void RestoreLocalGame() {
    SetCycleGate(nullptr, nullptr);
    SetCycleInputSource(nullptr);
    StartPending = 0;
    SkipPlayed = false;
    if (!Started) return;
    std::string Why;
    TakeScenarioText(Before.Scenario, &Why);
    CfgChanged = Before.Changed;
    EnemyFlownBy = Before.Flyer;
    EnableAutoPlay = Before.AutoPlay;
    PlayerWins = Before.Wins;
    EnemyWins = Before.Losses;
    Ties = Before.Drawn;
    DuelScoreSide = 0;
    SetMainWindowFieldSize(0, 0);
    Screen.Store(QueryWindowRect(MainClientWindow));
    RepositionDisplays();
    ForceNewGame = 1;
}

// Why is this side's reason, Told the other side's (none when the duel
// has ended already).
void EndDuel(const std::string& Why, const std::string& Told, bool Tell) {
    SuspendGameThread();
    {
        std::lock_guard<std::mutex> Guard(Lock);
        if (Duel != nullptr && !Told.empty()) NetDuelEnd(Duel, Told);
        NetDuelFinish(Duel);   // closes the link: the host stops listening
        Duel = nullptr;
    }
    std::string Kept;
    if (Started) {
        KeepEndedDuelGames();
        const Replay Last = RunningReplay();
        if (Last.Cycles > 0 && ReplayGamesKept() >= GamesBefore) KeepDuelGame(Last);
        if (GamesWritten == 1) Kept = " This side's replay of it is kept as " + ReplayName + "-1" + REPLAY_EXTENSION + ".";
        if (GamesWritten > 1)
            Kept = " This side's replays of its " + std::to_string(GamesWritten) + " games are kept as " + ReplayName +
                   "-1" + REPLAY_EXTENSION + " to -" + std::to_string(GamesWritten) + REPLAY_EXTENSION + ".";
    }
    RestoreLocalGame();
    Started = false;
    Waiting.clear();
    SetClientBanner(nullptr);
    ResumeGameThread();
    Log("ended: " + Why);
    if (Tell) MessageDisplayRoutine(SEV_WARNING, ("The network duel has ended. " + Why + Kept).c_str());
}

bool ParsePort(const char* Text, std::uint16_t* Port) {
    char* End = nullptr;
    const long Value = std::strtol(Text, &End, 10);
    if (End == Text || !OnlyBlanks(End) || Value < 1 || Value > 65535) return false;
    *Port = static_cast<std::uint16_t>(Value);
    return true;
}

std::uint32_t NetDuelDialog(WindowId Dialog, std::uint32_t Mess, std::uint32_t Parm1, std::uint32_t Parm2) {
    switch (Mess) {
    case WM_INITDLG: {
        SetDialogItemText(Dialog, IDC_NET_PORT, PortText);
        SetDialogItemText(Dialog, IDC_NET_ADDRESS, AddressText);
        std::string Addresses = "This computer: ";
        const std::vector<std::string> Found = NetLinkLocalAddresses();
        for (std::size_t I = 0; I < Found.size() && I < 4; ++I) Addresses += (I > 0 ? ", " : "") + Found[I];
        SetDialogItemText(Dialog, IDC_NET_ADDRESSES, Addresses.c_str());
        return 0;
    }
    case WM_CONTROL: {
        // Enter hosts, but joins from the host's address: whoever types an
        // address there and presses Enter means to join it.
        const int Id = static_cast<int>(Parm1 & 0xffff);
        if ((Parm1 >> 16) == EN_SETFOCUS && (Id == IDC_NET_ADDRESS || Id == IDC_NET_PORT))
            SendDialogItemMessage(Dialog, Id == IDC_NET_ADDRESS ? IDC_NET_JOIN : IDC_NET_HOST, BM_SETDEFAULT, 0, 0);
        return 0;
    }
    case WM_COMMAND: {
        const int Id = static_cast<int>(Parm1 & 0xffff);
        if (Id == IDC_NET_HOST || Id == IDC_NET_JOIN) {
            QueryDialogItemText(Dialog, IDC_NET_PORT, sizeof PortText, PortText);
            QueryDialogItemText(Dialog, IDC_NET_ADDRESS, sizeof AddressText, AddressText);
            std::uint16_t Port = 0;
            if (!ParsePort(PortText, &Port)) {
                MessageDisplayRoutine(SEV_WARNING, "The port must be a whole number from 1 to 65535.");
                return 0;
            }
            if (Id == IDC_NET_JOIN && OnlyBlanks(AddressText)) {
                MessageDisplayRoutine(SEV_WARNING, "Type the address of the computer that hosts the game.");
                return 0;
            }
        }
        DismissDialog(Dialog, Id);
        return 0;
    }
    default:
        return DefaultDialogProcedure(Dialog, Mess, Parm1, Parm2);
    }
}

}   // namespace

NetDuelOptions ThisProgramsDuelOptions(NetDuelClock Clock) {
    NetDuelOptions Options;
    Options.ProgramVersion = TYRVANE_VERSION;
    Options.ScenarioFormat = static_cast<int>(ScenarioParameters().size());
    Options.Clock = Clock;
    return Options;
}

bool NetPlayRuns() { return Duel != nullptr; }
bool NetPlayHoldsField() { return Duel != nullptr && Started; }

bool NetPlayAllowsCommand(int Id) {
    if (Duel == nullptr) return true;
    switch (Id) {
    case IDM_NET_DUEL: case IDM_PAUSE: case IDM_EXIT: case IDM_FULL_SCREEN: case IDM_STATUS_LINE:
    case IDM_PAUSE_WHEN_INACTIVE: case IDM_SAVE:
        return true;
    default:
        if (Id >= IDM_HELP && Id <= IDM_PRODUCT_INFORMATION) return true;
        MessageDisplayRoutine(SEV_NOTE, "This cannot be done during a network duel: it would change the game on "
                                        "this side only. End the duel first (File, Network duel).");
        return false;
    }
}

void NetworkDuelCommand(WindowId Handle) {
    if (Duel != nullptr) {
        // A duel in play ends only when the player says so; a host still
        // waiting for the other player just stops listening.
        if (Started && RunDialog(Handle, IDD_NET_END, DefaultDialogProcedure) != DID_OK) return;
        if (Duel == nullptr) return;   // it ended meanwhile, and said why
        // The game thread stands (the command's suspension); EndDuel's nests.
        EndDuel("It was ended on this side.", "The other player ended it.", true);
        return;
    }
    const int Answer = RunDialog(Handle, IDD_NET_DUEL, NetDuelDialog);
    if (Answer != IDC_NET_HOST && Answer != IDC_NET_JOIN) return;
    std::uint16_t Port = NETLINK_DEFAULT_PORT;
    ParsePort(PortText, &Port);
    std::string Error;
    NetLink* Link = Answer == IDC_NET_HOST ? NetLinkHost(Port, &Error) : NetLinkConnect(AddressText, Port, &Error);
    if (Link == nullptr) {
        MessageDisplayRoutine(SEV_WARNING, ("No network duel: " + Error + ".").c_str());
        return;
    }
    Role = Answer == IDC_NET_HOST ? NETDUEL_HOST : NETDUEL_GUEST;
    Before = LocalGame{ScenarioText(), CfgChanged, EnemyFlownBy, EnableAutoPlay, PlayerWins, EnemyWins, Ties};
    const NetDuelOptions Options = ThisProgramsDuelOptions(Clock);
    {
        std::lock_guard<std::mutex> Guard(Lock);
        Duel = NetDuelBegin(Link, Role, Options);
        if (Role == NETDUEL_HOST) {
            const Rect Field = Screen.Load();
            NetDuelSetup Offer;
            Offer.Seed = static_cast<std::uint32_t>(Random()) ^ static_cast<std::uint32_t>(ClockMilliseconds());
            Offer.FieldWidth = Field.xRight - Field.xLeft;
            Offer.FieldHeight = Field.yTop - Field.yBottom;
            Offer.Scenario = Before.Scenario;
            NetDuelOffer(Duel, Offer);
        }
    }
    Started = false;
    Log(Role == NETDUEL_HOST ? "hosting on UDP port " + std::to_string(Port)
                             : "joining " + std::string(AddressText) + ", UDP port " + std::to_string(Port));
    Waiting = Role == NETDUEL_HOST ? "Waiting for the other player: listening on UDP port " + std::to_string(Port) +
                                         " (File, Network duel to stop)"
                                   : "Connecting to " + std::string(AddressText) + ", port " + std::to_string(Port);
    SetClientBanner(Waiting.c_str());
}

void NetPlayTick() {
    if (Duel == nullptr) return;
    NetDuelPhase Phase;
    std::string Why;
    bool PeerPaused = false;
    {
        std::lock_guard<std::mutex> Guard(Lock);
        NetDuelService(Duel);
        Phase = NetDuelPhaseOf(Duel);
        Why = NetDuelEndText(Duel);
        PeerPaused = NetDuelPeerPaused(Duel);
    }
    if (Phase == NETDUEL_ENDED) {
        EndDuel(Why, "", true);
        return;
    }
    if (Phase == NETDUEL_PLAYING && !Started) {
        SuspendGameThread();
        std::string Refused;
        const bool Taken = TakeSetup(&Refused);
        if (Taken) Started = true;
        ResumeGameThread();
        if (!Taken) {
            EndDuel("The host's scenario cannot be used here: " + Refused + ".",
                    "The other player's game cannot use this scenario: " + Refused + ".", true);
            return;
        }
        Waiting.clear();
        SetClientBanner(nullptr);
        // The window takes the host's field, scaled where the screen has
        // no room for it.
        int Width = 0, Height = 0;
        {
            std::lock_guard<std::mutex> Guard(Lock);
            Width = NetDuelSetupOf(Duel).FieldWidth;
            Height = NetDuelSetupOf(Duel).FieldHeight;
        }
        SetMainWindowFieldSize(Width, Height);
    }
    if (Started) KeepEndedDuelGames();
    // The other side's pause, unless this side's own says "Paused".
    const char* Banner = Started && PausedHere == 0 && PeerPaused ? "Paused by the other player" : nullptr;
    if (Started && PausedHere == 0 && Banner != BannerShown) SetClientBanner(Banner);
    BannerShown = Banner;
}

void NetPlayPaused(int Paused) {
    PausedHere = Paused;
    if (Paused == 0) BannerShown = nullptr;
    if (Duel == nullptr || !Started) return;
    std::lock_guard<std::mutex> Guard(Lock);
    NetDuelSetPaused(Duel, Paused != 0);
}

void EndNetPlay() {
    if (Duel == nullptr) return;
    // As any other ending: the duel's games are kept, and the local game
    // (its scenario above all, which a save at the end may write) is back.
    EndDuel("This side's program ends.", "The other player ended the program.", false);
}
