// Game controllers through SDL's game controller API: the controls a pad
// works become the five controls of a ship, as the keys are. The first
// controller plugged in is the green ship's, the second the red ship's;
// one plugged in while both have theirs is opened but not read, and takes
// the place of the first of the two that is pulled out. A controller keeps
// its ship for as long as it stays plugged in.
//
// SDL's events are read on the main thread on the window's timer ticks
// (GameControllersOnTick), which wake it anyway: on every tick while a
// controller is open, just before the tick reaches the window procedure, so
// that the cycle the tick starts sees what the controller holds then; every
// 250 ms while none is open, when only a controller plugged in is looked
// for. A timer of its own, once a second, only stands in for ticks that do
// not come: waking the main thread for the controllers alone (it was 100
// times a second with one plugged in) cost more than reading them. Controllers plugged in
// (those present at the start come the same way) are opened, those pulled
// out closed. Then the state of each ship's controller is read, and each
// control whose state differs from what the window procedure was last told
// for that ship is posted as WM_GAMECONTROLLER, a press or a release, like
// a key. So a controller that goes away releases what it held.
//
// SDL is told to install no signal handlers: SIGINT, SIGTERM and SIGHUP belong to
// the window layer.
#include <QCoreApplication>
#include <QTimer>

#include <array>
#include <chrono>
#include <vector>

#include "gamecontroller.h"
#include "window.h"
#include "sdl_library.h"
#include "window_internal.h"

namespace {

constexpr auto IDLE_POLL_INTERVAL = std::chrono::milliseconds(250);
constexpr int FALLBACK_MILLISECONDS = 1000;
// Half way for a stick, a quarter for a trigger, whose rest is 0.
constexpr int STICK_THRESHOLD = 16384;
constexpr int TRIGGER_THRESHOLD = 8192;

struct ButtonRow {
    SDL_GameControllerButton Button;
    PlayerControl Control;
};

const ButtonRow Buttons[] = {
    {SDL_CONTROLLER_BUTTON_A, CONTROL_FIRE},
    {SDL_CONTROLLER_BUTTON_B, CONTROL_SHIELD},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, CONTROL_ROTATE_CCW},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, CONTROL_ROTATE_CW},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, CONTROL_THRUST},
};

// A control held while the axis stands beyond the threshold on the side of
// Sign. SDL's y axes grow downward, so the stick pushed up is negative.
struct AxisRow {
    SDL_GameControllerAxis Axis;
    int Sign;
    int Threshold;
    PlayerControl Control;
};

const AxisRow Axes[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, -1, STICK_THRESHOLD, CONTROL_ROTATE_CCW},
    {SDL_CONTROLLER_AXIS_LEFTX, 1, STICK_THRESHOLD, CONTROL_ROTATE_CW},
    {SDL_CONTROLLER_AXIS_LEFTY, -1, STICK_THRESHOLD, CONTROL_THRUST},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1, TRIGGER_THRESHOLD, CONTROL_THRUST},
};

using Controls = std::array<bool, NUM_CONTROLS>;
constexpr int SHIPS = 2;   // the green ship's controller, then the red ship's

bool Started = false;
WindowId Target = 0;
std::uint32_t PauseCommand = 0;
QTimer* Timer = nullptr;
std::vector<SDL_GameController*> Open;   // in the order they were plugged in
SDL_GameController* ShipController[SHIPS] = {};   // null: that ship has none
Controls Told[SHIPS]{};   // what the window procedure was last told, per ship
bool StartHeld = false;
std::chrono::steady_clock::time_point LastPoll;   // of SDL's events

void OpenController(int DeviceIndex) {
    SDL_GameController* Controller = sdl::GameControllerOpen(DeviceIndex);
    if (Controller == nullptr) return;
    // The same device may be announced twice; SDL hands out one handle.
    for (SDL_GameController* Known : Open) {
        if (Known == Controller) {
            sdl::GameControllerClose(Controller);
            return;
        }
    }
    Open.push_back(Controller);
}

bool HasShip(const SDL_GameController* Controller) {
    for (const SDL_GameController* Assigned : ShipController)
        if (Assigned == Controller) return true;
    return false;
}

// A ship without a controller takes the first open one that has no ship.
void AssignShips() {
    for (SDL_GameController*& Assigned : ShipController) {
        if (Assigned != nullptr) continue;
        for (SDL_GameController* Controller : Open) {
            if (HasShip(Controller)) continue;
            Assigned = Controller;
            break;
        }
    }
}

void CloseController(SDL_JoystickID Instance) {
    for (auto It = Open.begin(); It != Open.end(); ++It) {
        if (sdl::JoystickInstanceID(sdl::GameControllerGetJoystick(*It)) != Instance) continue;
        for (SDL_GameController*& Assigned : ShipController)
            if (Assigned == *It) Assigned = nullptr;
        sdl::GameControllerClose(*It);
        Open.erase(It);
        return;
    }
}

void Tell(int Ship, const Controls& Now) {
    for (std::uint32_t Control = 0; Control < NUM_CONTROLS; ++Control) {
        if (Now[Control] == Told[Ship][Control]) continue;
        Told[Ship][Control] = Now[Control];
        PostWindowMessage(Target, WM_GAMECONTROLLER, static_cast<std::uint32_t>(Ship) << 16 | Control,
                          Now[Control] ? 1 : 0);
    }
}

void TellAllReleased() {
    for (int Ship = 0; Ship < SHIPS; ++Ship) Tell(Ship, Controls{});
}

}  // namespace

int StartGameControllers(WindowId Client, std::uint32_t Pause) {
    if (Started) return 1;
    if (!sdl::Load()) return 0;
    sdl::SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl::InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return 0;
    Started = true;
    Target = Client;
    PauseCommand = Pause;
    for (Controls& Ship : Told) Ship = Controls{};
    for (SDL_GameController*& Assigned : ShipController) Assigned = nullptr;
    StartHeld = false;
    Timer = new QTimer(QCoreApplication::instance());
    QObject::connect(Timer, &QTimer::timeout, [] { PollGameControllers(); });
    PollGameControllers();
    return 1;
}

void StopGameControllers() {
    if (!Started) return;
    TellAllReleased();
    delete Timer;
    Timer = nullptr;
    for (SDL_GameController* Controller : Open) sdl::GameControllerClose(Controller);
    Open.clear();
    for (SDL_GameController*& Assigned : ShipController) Assigned = nullptr;
    sdl::QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    Started = false;
    Target = 0;
}

void PollGameControllers() {
    if (!Started) return;
    SDL_Event Event;
    while (sdl::PollEvent(&Event) != 0) {
        if (Event.type == SDL_CONTROLLERDEVICEADDED) OpenController(Event.cdevice.which);
        else if (Event.type == SDL_CONTROLLERDEVICEREMOVED) CloseController(Event.cdevice.which);
    }
    AssignShips();
    bool Start = false;
    for (int Ship = 0; Ship < SHIPS; ++Ship) {
        Controls Now{};
        if (SDL_GameController* Controller = ShipController[Ship]) {
            for (const ButtonRow& Row : Buttons)
                if (sdl::GameControllerGetButton(Controller, Row.Button) != 0) Now[Row.Control] = true;
            for (const AxisRow& Row : Axes)
                if (Row.Sign * sdl::GameControllerGetAxis(Controller, Row.Axis) >= Row.Threshold) Now[Row.Control] = true;
            if (sdl::GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_START) != 0) Start = true;
        }
        Tell(Ship, Now);
    }
    if (Start && !StartHeld) PostWindowMessage(Target, WM_COMMAND, PauseCommand, 0);
    StartHeld = Start;
    LastPoll = std::chrono::steady_clock::now();
    if (Timer != nullptr) Timer->start(FALLBACK_MILLISECONDS);   // again from now: ticks keep it from firing
}

void GameControllersOnTick() {
    if (!Started) return;
    if (!Open.empty() || std::chrono::steady_clock::now() - LastPoll >= IDLE_POLL_INTERVAL) PollGameControllers();
}

int GameControllerCount() { return static_cast<int>(Open.size()); }
