// platform wave device: the waveform audio output the sound effects play
// on, built on SDL's audio subsystem.
//
// The device is opened once on a playlist in the program's memory: a short
// program of data instructions (play this buffer of samples) that ends with
// an exit instruction. A play runs that program from its start while the
// caller goes on; the program is read when the play is started, so the
// caller may rewrite the playlist for the next play at once, but the sample
// buffers must stay as they are for the run. A pause holds the play where it
// is. When a play or a pause has ended the device posts MM_MCINOTIFY to the
// window given with the command: Parm1 has the notification code in its low
// 16 bits and the command's user parameter in its high 16 bits, Parm2 the
// device id in its low 16 bits and the command that ended in its high 16
// bits. A play replaced by a newer one (while playing or paused) ends
// superseded, a play cut short by closing the device ends aborted; all other
// plays and every pause end successfully. Notifications are posted in the
// order in which the things they report happened.
//
// Commands return 0 or an error code whose text GetErrorString gives.
//
// Threads: commands may come from any thread. The samples are mixed on SDL's
// audio thread, which reads only the device's copy of the program and the
// sample buffers, and calls nothing of the program but PostWindowMessage.
// No command waits for the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "types.h"

// Messages the device posts to the window given with a command.
enum : std::uint32_t {
    MM_MCINOTIFY = 0x0500,
    MM_MCIPASSDEVICE = 0x0501,
    MM_MCIPLAYLISTMESSAGE = 0x0504,
};

// One playlist instruction.
enum : std::uint32_t { DATA_OPERATION = 0, EXIT_OPERATION = 5 };

struct PlayListCommand {
    std::uint32_t Operation;
    union {
        std::uintptr_t Num;
        const void* Ptr;       // a data instruction's samples
    } Operand1;
    std::uint32_t Operand2;    // a data instruction's length in bytes
    std::uint32_t Operand3;
};

// The device reads at most this many instructions of a playlist.
constexpr int PLAY_LIST_SIZE = 20;

// Commands, as named in the notifications.
enum : std::uint16_t { MCI_OPEN = 1, MCI_CLOSE = 2, MCI_PLAY = 4, MCI_STOP = 6, MCI_PAUSE = 7, MCI_SET = 12 };

// Notification codes.
enum : std::uint16_t {
    MCI_NOTIFY_SUCCESSFUL = 0,
    MCI_NOTIFY_SUPERSEDED = 1,
    MCI_NOTIFY_ABORTED = 2,
    MCI_NOTIFY_ERROR = 3,
};

// What Set changes. The sample format is that of the buffers the playlist
// points at: 8-bit samples are unsigned, 16-bit ones signed little-endian,
// channels interleaved. The volume is a percentage (at most 100) applied to
// every channel.
enum WaveSetting : int {
    WAVE_SET_CHANNELS,
    WAVE_SET_SAMPLES_PER_SEC,
    WAVE_SET_BITS_PER_SAMPLE,
    WAVE_SET_VOLUME,
};

// Error codes of the commands.
enum : std::uint32_t {
    WAVEERR_NOT_OPEN = 5101,          // the id is not that of the open device
    WAVEERR_NO_AUDIO_SYSTEM = 5102,   // SDL's audio subsystem cannot be started
    WAVEERR_NO_OUTPUT = 5103,         // no audio output can be opened
    WAVEERR_IN_USE = 5104,            // the device is open already
    WAVEERR_BAD_FORMAT = 5105,        // a sample format the device cannot play
    WAVEERR_BAD_PLAYLIST = 5106,      // an unknown instruction, or no exit
    WAVEERR_OUTPUT_LOST = 5107,       // the audio output went away
};

// Results of GetErrorString.
enum : std::uint32_t {
    MCIERR_INVALID_DEVICE_ID = 5001,
    MCIERR_OUTOFRANGE = 5026,
    MCIERR_INVALID_BUFFER = 5050,
};

// A wave device: the SDL one, or a stand-in that a test puts in its place.
struct WaveDeviceModule {
    // Opens the device on PlayList (PLAY_LIST_SIZE entries) for 16-bit mono
    // samples at 22050 per second and full volume; writes the device id.
    std::uint32_t (*Open)(const PlayListCommand* PlayList, std::uint16_t* DeviceId);
    std::uint32_t (*Set)(std::uint16_t DeviceId, WaveSetting Setting, std::uint32_t Value);
    // Starts the playlist from its first instruction; notifies Callback.
    std::uint32_t (*Play)(std::uint16_t DeviceId, WindowId Callback, std::uint16_t UserParameter);
    // Holds the play where it is; notifies Callback.
    std::uint32_t (*Pause)(std::uint16_t DeviceId, WindowId Callback, std::uint16_t UserParameter);
    std::uint32_t (*Close)(std::uint16_t DeviceId);
    // Writes the text of Error into Buffer; returns 0, MCIERR_OUTOFRANGE for
    // an unknown code or MCIERR_INVALID_BUFFER for no room.
    std::uint32_t (*GetErrorString)(std::uint32_t Error, char* Buffer, std::size_t Size);
};

// The platform's own device, the one the sound code opens unless a test puts
// another in its place: SDL's on the desktop platform; on the null platform
// a device that hears nothing and ends every play and pause at once.
extern const WaveDeviceModule& PlatformWaveDevice;

// The rest belongs to the desktop platform alone (its tests and benchmarks).

extern const WaveDeviceModule SdlWaveDevice;

// Frames per mixing buffer. A play is mixed as soon as it starts; SDL's
// audio thread sleeps while nothing plays.
constexpr int WAVE_BUFFER_FRAMES = 256;

// What the SDL device has done since it was first opened, for measurements.
struct WaveDeviceStatistics {
    std::uint64_t Plays;                   // plays whose first samples were mixed
    std::uint64_t StartLatencyNsTotal;     // from the play command to its first mixing
    std::uint64_t StartLatencyNsMax;
    std::uint64_t Callbacks;               // mixing calls (none while nothing plays)
    std::uint64_t CallbackCpuNsTotal;      // CPU time spent mixing, while timed
    std::uint64_t BytesPlayed;             // sample bytes taken from the playlists
};
WaveDeviceStatistics WaveDeviceGetStatistics();
// Benchmarks: whether the mixing calls measure their CPU time (off by default).
void WaveDeviceTimeMixing(bool On);
// Tests: outputs opened from now on are idle by pausing, whatever the driver
// (see wavedevice.cpp).
void WaveDeviceIdleByPausing(bool Pause);
