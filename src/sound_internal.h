// sound_internal: what the two halves of the sound subsystem share with each
// other and with its tests.
//
// sounddevice.cpp loads the wave files and owns the device (its lock, the
// playlist, the idle flag and the notifications); sound.cpp is the request
// queue that feeds the device one sound at a time. Everything here except
// PlaylistDone and the device id is guarded by SoundMutex. SoundCheck reads
// SoundQueueHead without it: only the game thread ever changes the queue,
// so that read races with nothing, and the lock is taken once there is a
// sound to start. PlaylistDone is written under the lock by either thread
// and read without it; the device id is written on the main thread before
// the game thread runs, and on the game thread when it revives the device.
#pragma once

#include <cstdint>

#include "globals.h"
#include "platform/wavedevice.h"
#include "sound.h"
#include "wavefile.h"

// One loaded sound; the buffers belong to the table for the whole run.
struct Sound {
    const char* FileName;
    WaveFile* FileHandle;          // only while the file is being read
    std::uint32_t SamplesPerSec;
    std::uint32_t BitsPerSample;
    std::uint32_t Channels;
    unsigned char* Data;           // the raw sample bytes as stored in the file
    std::int32_t Size;             // bytes in Data
    std::uint32_t Cycles;          // length in game cycles, rounded
};
extern Sound Sounds[NUM_SOUNDS];

// One sound request.
struct SoundQueueStruct {
    std::uint32_t Cycle;           // when requested (an explosion: last refreshed)
    SoundId Id;
    SoundQueueStruct* Next;
};

// The queue (FIFO; SoundQueueTail means something only while the head is
// not null), the free list (a stack) and the sound last given to the device.
extern SoundQueueStruct* SoundQueueHead;
extern SoundQueueStruct* SoundQueueTail;
extern SoundQueueStruct* FreeSoundQueueElements;
extern SoundQueueStruct* CurrentSound;

// The device's open record. A device id of 0 means never opened; it is kept
// after a close.
struct MciOpenParms {
    WindowId hwndCallback;
    Relaxed<std::uint16_t> usDeviceID;
    PlayListCommand* pszElementName;
};
extern MciOpenParms MciOpenParams;
extern PlayListCommand PlayList[PLAY_LIST_SIZE];

extern std::uint32_t SoundMutex;
extern Relaxed<int> PlaylistDone;   // nonzero while no play is outstanding
extern int DeviceDied;              // starting a play failed in this game
// The device is known dead: opening it failed, at start-up or when a game
// start tried to revive it (which reported why, once). Until a sound setting
// changes (EnableSound, SoundLevel) no play, wait, reopen or volume is tried,
// so a dead device costs nothing and says nothing more. Game thread only,
// after start-up.
extern int DeviceDead;
void MarkDeviceDead();
// While the device is dead: whether a sound setting differs from the time it died.
int SoundSettingsChangedSinceDeath();

// The device every command goes to: PlatformWaveDevice unless a test puts its
// own in before InitializeSounds.
extern const WaveDeviceModule* WaveDevice;

int ReadWaveFiles();
int SetupToPlaySound();
int SetVolume();
const char* GetMciError(std::uint32_t Error);
// Shows the warning of a device that could not be opened at start-up, once;
// called by the game thread as a game begins.
void ReportPendingDeviceWarning();
int PlayNextSound();

// A trace line to the log when it is enabled; Flush forces it out at once.
void SoundTrace(int Flush, const char* Format, ...) __attribute__((format(printf, 2, 3)));

// Take and release SoundMutex, with the unflushed trace lines
// "in '<Function>' - grab mutex" and "... - free mutex".
void GrabSoundMutex(const char* Function);
void FreeSoundMutex(const char* Function);

// Back to the state before InitializeSounds (tests only): the loaded
// buffers and the request records released, the device forgotten without a
// close and PlatformWaveDevice put back.
void ResetSoundSubsystem();
