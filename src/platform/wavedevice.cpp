// The wave device on SDL's audio subsystem.
//
// An SDL audio output stays open from the open to the close, but while
// nothing plays it is idle, in one of two ways by driver (SleepingDrivers):
// - SDL's audio thread sleeps inside the mixing callback, on MixWake, and
//   neither mixes nor wakes; a play wakes it and its samples are mixed at
//   once. The output is not fed meanwhile, which those drivers take as
//   silence.
// - Elsewhere the callback pauses its output when it has nothing more to
//   mix: SDL then feeds the output silence without calling back, and a play
//   unpauses it, to be mixed at SDL's next turn, within one buffer.
// SDL converts from the samples' format to whatever the output needs.
//
// Two locks: CommandLock serialises the commands of both threads, including
// opening and closing the SDL output; MixLock guards what the callback shares
// with the commands (the play's program, position, state and the volume). A
// command takes CommandLock first. SDL's own device lock, which SDL's thread
// holds while it runs, or sleeps in, the callback, is taken here only to
// unpause (SDL_PauseAudioDevice takes it), never with MixLock held and never
// while the callback may sleep; the callback takes it again, as SDL allows,
// to pause its own output. The close first tells the callback to return for
// good, then joins SDL's thread while holding CommandLock only, which the
// callback never takes.
#include "wavedevice.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "window.h"
#include "sdl_library.h"

namespace {

enum PlayState { STOPPED, PLAYING, PAUSED };

struct Step {
    const unsigned char* Data;
    std::uint32_t Length;      // whole frames only
};

struct Format {
    std::uint32_t SamplesPerSec;
    std::uint32_t BitsPerSample;
    std::uint32_t Channels;
    bool operator==(const Format&) const = default;
};

constexpr Format DEFAULT_FORMAT{22050, 16, 1};

// Drivers whose output may go unfed while nothing plays. Not ALSA, which
// reports every underrun on standard error, nor PipeWire, whose own thread
// runs the callback and must not stop.
constexpr const char* SleepingDrivers[] = {"pulseaudio", "dummy", "disk"};

bool DriverMaySleep() {
    const char* Driver = sdl::GetCurrentAudioDriver();
    if (Driver == nullptr) return false;
    for (const char* Name : SleepingDrivers)
        if (std::strcmp(Driver, Name) == 0) return true;
    return false;
}

// Guarded by CommandLock.
std::mutex CommandLock;
bool AudioStarted = false;
SDL_AudioDeviceID Output = 0;
std::uint16_t OpenId = 0;             // 0 while closed
std::uint16_t LastId = 0;
const PlayListCommand* OpenPlayList = nullptr;
Format CurrentFormat = DEFAULT_FORMAT;
char SdlError[512] = "";

// They live for the whole process: SDL's thread may still sleep on them when
// the process ends.
std::mutex& MixLock = *new std::mutex;
std::condition_variable& MixWake = *new std::condition_variable;

// Guarded by MixLock; the callback's state.
struct Mixer {
    PlayState State = STOPPED;
    Step Program[PLAY_LIST_SIZE];
    int ProgramLength = 0;
    int ProgramStep = 0;
    std::uint32_t Offset = 0;
    bool PlayOutstanding = false;
    WindowId PlayCallback = 0;
    std::uint16_t PlayUser = 0;
    std::uint16_t DeviceId = 0;
    std::uint32_t Volume = 100;
    bool EightBit = false;
    bool Closing = false;        // the output is being closed: the callback must not sleep
    bool Sleeps = false;         // idle by sleeping in the callback, else by pausing
    bool Running = false;        // the output is unpaused
    SDL_AudioDeviceID Device = 0;
    bool WaitingForFirstMix = false;
    std::chrono::steady_clock::time_point PlayStarted;
    WaveDeviceStatistics Statistics{};
};
Mixer Mix;

// Set by a test: idle by pausing whatever the driver.
std::atomic<bool> ForcePause{false};

// Set by the sound benchmark: the mixing's own CPU time is measured. Reading
// a thread's CPU clock is a system call, two per mixing call, which a game
// that only plays has no use for.
std::atomic<bool> TimeMixing{false};

// Set at exit: SDL's thread may still run while the process ends, and then
// it must not post into a window system that is going away.
std::atomic<bool> Exiting{false};

void Notify(WindowId Window, std::uint16_t Code, std::uint16_t User, std::uint16_t DeviceId,
            std::uint16_t Command) {
    if (Exiting.load()) return;
    PostWindowMessage(Window, MM_MCINOTIFY, Code | static_cast<std::uint32_t>(User) << 16,
                      DeviceId | static_cast<std::uint32_t>(Command) << 16);
}

std::uint64_t ThreadCpuNs() {
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return static_cast<std::uint64_t>(Now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(Now.tv_nsec);
}

// Copies Bytes bytes of samples at the volume; both ends hold whole samples.
void CopySamples(Uint8* To, const unsigned char* From, std::uint32_t Bytes) {
    const int Volume = static_cast<int>(Mix.Volume);
    if (Volume >= 100) {
        std::memcpy(To, From, Bytes);
    } else if (Mix.EightBit) {
        for (std::uint32_t I = 0; I < Bytes; ++I) To[I] = static_cast<Uint8>(128 + (From[I] - 128) * Volume / 100);
    } else {
        for (std::uint32_t I = 0; I + 1 < Bytes; I += 2) {
            const int Sample = static_cast<std::int16_t>(From[I] | From[I + 1] << 8);
            const int Scaled = Sample * Volume / 100;
            To[I] = static_cast<Uint8>(Scaled & 0xff);
            To[I + 1] = static_cast<Uint8>((Scaled >> 8) & 0xff);
        }
    }
}

void SDLCALL MixCallback(void*, Uint8* Stream, int Length) {
    std::unique_lock<std::mutex> Lock(MixLock);
    // Nothing to mix: sleep until a play or the close.
    if (Mix.Sleeps) MixWake.wait(Lock, [] { return Mix.State == PLAYING || Mix.Closing; });
    const bool Timed = TimeMixing.load(std::memory_order_relaxed);
    const std::uint64_t CpuStart = Timed ? ThreadCpuNs() : 0;
    const std::uint32_t Room = static_cast<std::uint32_t>(Length);
    std::uint32_t Done = 0;
    if (Mix.State == PLAYING && Mix.WaitingForFirstMix) {
        Mix.WaitingForFirstMix = false;
        const auto Latency = std::chrono::steady_clock::now() - Mix.PlayStarted;
        const auto Ns = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Latency).count());
        ++Mix.Statistics.Plays;
        Mix.Statistics.StartLatencyNsTotal += Ns;
        Mix.Statistics.StartLatencyNsMax = std::max(Mix.Statistics.StartLatencyNsMax, Ns);
    }
    while (Mix.State == PLAYING) {
        if (Mix.ProgramStep == Mix.ProgramLength) {
            // The exit instruction: the play has ended.
            Mix.State = STOPPED;
            Mix.PlayOutstanding = false;
            Notify(Mix.PlayCallback, MCI_NOTIFY_SUCCESSFUL, Mix.PlayUser, Mix.DeviceId, MCI_PLAY);
            break;
        }
        if (Done == Room) break;
        const Step& Current = Mix.Program[Mix.ProgramStep];
        const std::uint32_t Bytes = std::min(Current.Length - Mix.Offset, Room - Done);
        if (Bytes > 0) CopySamples(Stream + Done, Current.Data + Mix.Offset, Bytes);
        Done += Bytes;
        Mix.Offset += Bytes;
        Mix.Statistics.BytesPlayed += Bytes;
        if (Mix.Offset == Current.Length) {
            ++Mix.ProgramStep;
            Mix.Offset = 0;
        }
    }
    std::memset(Stream + Done, Mix.EightBit ? 0x80 : 0, Room - Done);
    ++Mix.Statistics.Callbacks;
    if (Timed) Mix.Statistics.CallbackCpuNsTotal += ThreadCpuNs() - CpuStart;
    if (Mix.Sleeps || Mix.State == PLAYING || !Mix.Running) return;
    // Nothing more to mix: no more calls until the next play.
    Mix.Running = false;
    const SDL_AudioDeviceID Device = Mix.Device;
    Lock.unlock();
    sdl::PauseAudioDevice(Device, 1);
}

void KeepSdlError() { std::snprintf(SdlError, sizeof SdlError, "%s", sdl::GetError()); }

// Opens the SDL output for a format; CommandLock held, no output open.
std::uint32_t OpenOutput(const Format& F) {
    SDL_AudioSpec Wanted{};
    Wanted.freq = static_cast<int>(F.SamplesPerSec);
    Wanted.format = F.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    Wanted.channels = static_cast<Uint8>(F.Channels);
    Wanted.samples = WAVE_BUFFER_FRAMES;
    Wanted.callback = MixCallback;
    SDL_AudioSpec Obtained{};
    const SDL_AudioDeviceID Device = sdl::OpenAudioDevice(nullptr, 0, &Wanted, &Obtained, 0);
    if (Device == 0) {
        KeepSdlError();
        return WAVEERR_NO_OUTPUT;
    }
    Output = Device;
    CurrentFormat = F;
    // The callback does not run before the unpause below; then it sleeps
    // until the first play.
    Mix.State = STOPPED;
    Mix.PlayOutstanding = false;
    Mix.EightBit = F.BitsPerSample == 8;
    Mix.Closing = false;
    Mix.Sleeps = DriverMaySleep() && !ForcePause;
    Mix.Running = true;
    Mix.Device = Device;
    sdl::PauseAudioDevice(Output, 0);
    return 0;
}

// Ends the play, if any, with the code and closes the SDL output.
void CloseOutput(std::uint16_t Code) {
    MixLock.lock();
    if (Mix.PlayOutstanding) Notify(Mix.PlayCallback, Code, Mix.PlayUser, Mix.DeviceId, MCI_PLAY);
    Mix.PlayOutstanding = false;
    Mix.State = STOPPED;
    Mix.Closing = true;
    MixLock.unlock();
    MixWake.notify_all();
    sdl::CloseAudioDevice(Output);
    Output = 0;
}

// The audio system runs only while the device is open, so an open after a
// close starts it afresh, on the driver the environment names then.
void StopAudio() {
    if (!AudioStarted) return;
    sdl::QuitSubSystem(SDL_INIT_AUDIO);
    AudioStarted = false;
}

std::uint32_t Open(const PlayListCommand* PlayList, std::uint16_t* DeviceId) {
    std::lock_guard<std::mutex> Guard(CommandLock);
    if (OpenId != 0) return WAVEERR_IN_USE;
    if (!AudioStarted) {
        if (!sdl::Load()) {
            std::snprintf(SdlError, sizeof SdlError, "%s", sdl::LoadError());
            return WAVEERR_NO_AUDIO_SYSTEM;
        }
        sdl::SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (sdl::InitSubSystem(SDL_INIT_AUDIO) != 0) {
            KeepSdlError();
            return WAVEERR_NO_AUDIO_SYSTEM;
        }
        AudioStarted = true;
        static const bool AtExitSet = std::atexit([] { Exiting.store(true); }) == 0;
        static_cast<void>(AtExitSet);
    }
    if (const std::uint32_t Error = OpenOutput(DEFAULT_FORMAT)) {
        StopAudio();
        return Error;
    }
    if (++LastId == 0) LastId = 1;
    OpenId = LastId;
    MixLock.lock();
    Mix.DeviceId = OpenId;
    Mix.Volume = 100;
    MixLock.unlock();
    OpenPlayList = PlayList;
    *DeviceId = OpenId;
    return 0;
}

std::uint32_t Set(std::uint16_t DeviceId, WaveSetting Setting, std::uint32_t Value) {
    std::lock_guard<std::mutex> Guard(CommandLock);
    if (DeviceId == 0 || DeviceId != OpenId) return WAVEERR_NOT_OPEN;
    if (Output == 0) return WAVEERR_OUTPUT_LOST;
    Format Wanted = CurrentFormat;
    switch (Setting) {
    case WAVE_SET_VOLUME:
        MixLock.lock();
        Mix.Volume = std::min<std::uint32_t>(Value, 100);
        MixLock.unlock();
        return 0;
    case WAVE_SET_CHANNELS:
        if (Value < 1 || Value > 8) return WAVEERR_BAD_FORMAT;
        Wanted.Channels = Value;
        break;
    case WAVE_SET_SAMPLES_PER_SEC:
        if (Value < 1000 || Value > 384000) return WAVEERR_BAD_FORMAT;
        Wanted.SamplesPerSec = Value;
        break;
    case WAVE_SET_BITS_PER_SAMPLE:
        if (Value != 8 && Value != 16) return WAVEERR_BAD_FORMAT;
        Wanted.BitsPerSample = Value;
        break;
    default:
        return WAVEERR_BAD_FORMAT;
    }
    if (Wanted == CurrentFormat) return 0;
    // SDL takes the format only when an output opens: open it again.
    const Format Previous = CurrentFormat;
    MixLock.lock();
    const std::uint32_t Volume = Mix.Volume;
    MixLock.unlock();
    CloseOutput(MCI_NOTIFY_ABORTED);
    std::uint32_t Error = OpenOutput(Wanted);
    if (Error != 0 && OpenOutput(Previous) != 0) return WAVEERR_OUTPUT_LOST;
    MixLock.lock();
    Mix.Volume = Volume;
    MixLock.unlock();
    return Error != 0 ? static_cast<std::uint32_t>(WAVEERR_BAD_FORMAT) : 0u;
}

std::uint32_t Play(std::uint16_t DeviceId, WindowId Callback, std::uint16_t UserParameter) {
    std::lock_guard<std::mutex> Guard(CommandLock);
    if (DeviceId == 0 || DeviceId != OpenId) return WAVEERR_NOT_OPEN;
    // SDL stops calling back for an output that went away (a device
    // unplugged): a play there would never end, so it fails, and the caller
    // may close the device and open it again.
    if (Output == 0 || sdl::GetAudioDeviceStatus(Output) == SDL_AUDIO_STOPPED) return WAVEERR_OUTPUT_LOST;
    // Read the program now, so that the playlist may change while it plays.
    Step Program[PLAY_LIST_SIZE];
    int Length = 0;
    const std::uint32_t FrameBytes = CurrentFormat.BitsPerSample / 8 * CurrentFormat.Channels;
    for (;; ++Length) {
        if (Length == PLAY_LIST_SIZE) return WAVEERR_BAD_PLAYLIST;
        const PlayListCommand& Command = OpenPlayList[Length];
        if (Command.Operation == EXIT_OPERATION) break;
        if (Command.Operation != DATA_OPERATION) return WAVEERR_BAD_PLAYLIST;
        // A buffer without samples plays as nothing; a partial last frame
        // is left out so that every later sample stays whole.
        const auto* Data = static_cast<const unsigned char*>(Command.Operand1.Ptr);
        Program[Length] = {Data, Data == nullptr ? 0 : Command.Operand2 - Command.Operand2 % FrameBytes};
    }
    MixLock.lock();
    if (Mix.PlayOutstanding) Notify(Mix.PlayCallback, MCI_NOTIFY_SUPERSEDED, Mix.PlayUser, OpenId, MCI_PLAY);
    std::copy(Program, Program + Length, Mix.Program);
    Mix.ProgramLength = Length;
    Mix.ProgramStep = 0;
    Mix.Offset = 0;
    Mix.State = PLAYING;
    Mix.PlayOutstanding = true;
    Mix.PlayCallback = Callback;
    Mix.PlayUser = UserParameter;
    Mix.WaitingForFirstMix = true;
    Mix.PlayStarted = std::chrono::steady_clock::now();
    const bool Unpause = !Mix.Running;
    Mix.Running = true;
    MixLock.unlock();
    MixWake.notify_all();
    if (Unpause) sdl::PauseAudioDevice(Output, 0);
    return 0;
}

std::uint32_t Pause(std::uint16_t DeviceId, WindowId Callback, std::uint16_t UserParameter) {
    std::lock_guard<std::mutex> Guard(CommandLock);
    if (DeviceId == 0 || DeviceId != OpenId) return WAVEERR_NOT_OPEN;
    if (Output == 0) return WAVEERR_OUTPUT_LOST;
    MixLock.lock();
    if (Mix.State == PLAYING) Mix.State = PAUSED;
    Notify(Callback, MCI_NOTIFY_SUCCESSFUL, UserParameter, OpenId, MCI_PAUSE);
    MixLock.unlock();
    return 0;
}

std::uint32_t Close(std::uint16_t DeviceId) {
    std::lock_guard<std::mutex> Guard(CommandLock);
    if (DeviceId == 0 || DeviceId != OpenId) return WAVEERR_NOT_OPEN;
    if (Output != 0) CloseOutput(MCI_NOTIFY_ABORTED);
    OpenId = 0;
    OpenPlayList = nullptr;
    StopAudio();
    return 0;
}

struct ErrorText {
    std::uint32_t Error;
    const char* Text;
    bool WithSdlError;
};

const ErrorText ErrorTexts[] = {
    {WAVEERR_NOT_OPEN, "The wave device is not open", false},
    {WAVEERR_NO_AUDIO_SYSTEM, "The audio system cannot be started", true},
    {WAVEERR_NO_OUTPUT, "No audio output can be opened", true},
    {WAVEERR_IN_USE, "The wave device is already in use", false},
    {WAVEERR_BAD_FORMAT, "The wave device cannot play this sample format", false},
    {WAVEERR_BAD_PLAYLIST, "The playlist has an unknown instruction or no exit", false},
    {WAVEERR_OUTPUT_LOST, "The audio output has been lost", false},
};

std::uint32_t GetErrorString(std::uint32_t Error, char* Buffer, std::size_t Size) {
    if (Buffer == nullptr || Size == 0) return MCIERR_INVALID_BUFFER;
    for (const ErrorText& Entry : ErrorTexts) {
        if (Entry.Error != Error) continue;
        std::lock_guard<std::mutex> Guard(CommandLock);
        if (Entry.WithSdlError && SdlError[0] != '\0')
            std::snprintf(Buffer, Size, "%s (%s)", Entry.Text, SdlError);
        else
            std::snprintf(Buffer, Size, "%s", Entry.Text);
        return 0;
    }
    return MCIERR_OUTOFRANGE;
}

}  // namespace

const WaveDeviceModule SdlWaveDevice = {Open, Set, Play, Pause, Close, GetErrorString};
const WaveDeviceModule& PlatformWaveDevice = SdlWaveDevice;

void WaveDeviceIdleByPausing(bool Pause) { ForcePause.store(Pause); }

void WaveDeviceTimeMixing(bool On) { TimeMixing.store(On); }

WaveDeviceStatistics WaveDeviceGetStatistics() {
    std::lock_guard<std::mutex> Guard(MixLock);
    return Mix.Statistics;
}
