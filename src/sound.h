// sound: the six sound effects, the wave device and the queue of sound
// requests between the simulation and the device.
//
// The simulation asks for sounds with PlaySound; once per cycle SoundCheck
// starts the next queued one when the device is idle. The device reports the
// end of a play or pause by a message to the main window, which hands it to
// ProcessMessagesForSound on the main thread. SoundMutex guards the queue and
// the device state; the game thread is never suspended while holding it.
#pragma once

#include <cstdint>

#include "globals.h"

enum SoundId : int {
    BounceSound = 0,
    ExplosionSound = 1,
    ShieldDown = 2,
    ShieldUp = 3,
    ShotSound = 4,
    ThrustSound = 5,
    NUM_SOUNDS = 6,
};

int InitializeSounds();           // main thread, at start-up
int FinalizeSounds();             // main thread, after the message loop
std::uint32_t ProcessMessagesForSound(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1,
                                      std::uint32_t Parm2);

int PlaySound(SoundId Sound);     // game thread
int SoundCheck();                 // game thread, once per cycle
int InitializeSoundsForGame();    // game thread, at every game's start
