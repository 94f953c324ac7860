// Shared set-up for the sound tests: a wave device that records the commands
// it gets instead of playing, wave files made to order, and a main window
// whose procedure hands the device's notifications to the sound code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wavedevice.h"
#include "sound_internal.h"
#include "test_support.h"

// The recording device. Each command is written to RecordedCommands as text,
// with the game cycle it came in where that matters: "open", "set channels 1",
// "set volume 80", "12 play shot.wav", "14 pause", "close 1". The error
// fields make the matching command fail with that code.
struct RecordingDeviceErrors {
    std::uint32_t Open = 0;
    std::uint32_t Set[4] = {0, 0, 0, 0};   // by WaveSetting
    std::uint32_t Play = 0;
    std::uint32_t Pause = 0;
    std::uint32_t Close = 0;
    std::uint32_t ErrorStringResult = 0;   // what GetErrorString returns
};
extern std::vector<std::string> RecordedCommands;
extern RecordingDeviceErrors DeviceErrors;
extern const WaveDeviceModule RecordingWaveDevice;

// A fresh sound subsystem on the recording device, failing as Errors says:
// InitializeSounds, every sound given a buffer of its own so that a play
// shows which sound it was, and a game start with sound on. The boxes and
// commands of the set-up are cleared.
void StartSoundWithRecordingDevice(const RecordingDeviceErrors& Errors = {});

// Delivers a completion notification as the main window would.
void DeliverNotification(std::uint16_t Code, std::uint16_t Command);

// The queue as "file@cycle" texts, head first.
std::vector<std::string> QueueContents();
int FreeListLength();

// Sixteen-bit mono samples at 22050 per second: a rising ramp of Frames
// frames, none of them zero, so that they are easy to find in a recording.
std::vector<unsigned char> RampSamples(int Frames, int Seed = 0);

// Writes the six wave files into the current directory in one format.
void WriteSixWaveFiles(std::uint32_t Rate = 22050, std::uint16_t Bits = 16, std::uint16_t Channels = 1);

// A log file the trace lines go to, and its text so far; StopLog closes it
// and turns the log off again.
void StartLog();
void StopLog();
std::string LogText();

// Creates the main window with a procedure that records every MM_MCINOTIFY
// and hands the sound messages to ProcessMessagesForSound; the second call
// takes it down again (nothing when there is none).
struct ReceivedNotification {
    std::uint16_t Code;
    std::uint16_t User;
    std::uint16_t DeviceId;
    std::uint16_t Command;
    int AtMilliseconds;
};
extern std::vector<ReceivedNotification> ReceivedNotifications;
void CreateSoundTestWindow();
void DestroySoundTestWindow();

// Runs the message loop until Done holds or TimeoutMs have passed; returns
// whether Done held.
bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs);
