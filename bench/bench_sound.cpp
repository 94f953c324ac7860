// Measurements of the sound path on SDL's dummy driver (or whatever
// SDL_AUDIODRIVER names):
// - StartLatency: from PlayNextSound starting a sound to the device's first
//   mixing of its samples (the callback). Real outputs add their own
//   latency after that. /0: the sound replaces one that plays; /1: the
//   device was idle (the last play paused, as an explosion does, and its
//   end reported), as when SoundCheck starts the next queued sound.
// - MixingCpu: CPU per second of sound played, in the mixing callback and in
//   the whole process, at full volume (a copy) and at half (scaled).
// - IdleDevice: the open device while nothing plays: mixing calls and the
//   process's CPU per second.
// - QueueCycle: one cycle's PlaySound and SoundCheck against a device that
//   does nothing, and SoundCheck with nothing to do.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/kernel.h"
#include "platform/wavedevice.h"
#include "sound_internal.h"

namespace {

std::uint64_t NowNs(clockid_t Clock) {
    timespec T{};
    clock_gettime(Clock, &T);
    return static_cast<std::uint64_t>(T.tv_sec) * 1000000000u + static_cast<std::uint64_t>(T.tv_nsec);
}

// Six wave files of a second of 16-bit mono noise-like samples, in a
// directory of their own, loaded and the device opened once.
void StartSoundOnce() {
    static bool Started = false;
    if (Started) return;
    Started = true;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto Directory = std::filesystem::temp_directory_path() / ("tyrvane-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(Directory);
    std::filesystem::current_path(Directory);
    std::vector<unsigned char> Samples(22050 * 2);
    std::uint32_t State = 1;
    for (unsigned char& B : Samples) {
        State = State * 1664525u + 1013904223u;
        B = static_cast<unsigned char>(State >> 24);
    }
    for (const Sound& S : Sounds)
        WaveFileWrite(S.FileName, 22050, 16, 1, Samples.data(), static_cast<std::uint32_t>(Samples.size()));
    EnableSound = 1;
    SoundLevel = 100;
    WaveDeviceTimeMixing(true);
    InitializeSounds();
    InitializeSoundsForGame();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(Directory);
}

void StartLatency(benchmark::State& State) {
    StartSoundOnce();
    const bool FromIdle = State.range(0) != 0;
    double MaxMs = 0.0;
    for (auto _ : State) {
        if (FromIdle) {
            WaveDevice->Pause(MciOpenParams.usDeviceID, 0, 0);
            usleep(30000);   // longer than a mixing buffer
        }
        const WaveDeviceStatistics Before = WaveDeviceGetStatistics();
        Cycle = Cycle + 10;
        PlaySound(ShotSound);
        const std::uint64_t Start = NowNs(CLOCK_MONOTONIC);
        PlayNextSound();   // supersedes the sound before, playing or paused
        const std::uint64_t Started = NowNs(CLOCK_MONOTONIC);
        WaveDeviceStatistics After = WaveDeviceGetStatistics();
        while (After.Plays == Before.Plays) {
            usleep(100);
            After = WaveDeviceGetStatistics();
        }
        // The device's own time from the play command to the first mixing,
        // plus what PlayNextSound took to get to that command.
        const double Seconds = static_cast<double>(After.StartLatencyNsTotal - Before.StartLatencyNsTotal) * 1e-9 +
                               static_cast<double>(Started - Start) * 1e-9;
        MaxMs = std::max(MaxMs, Seconds * 1e3);
        State.SetIterationTime(Seconds);
        // Start the next play at an unrelated moment of the callback cycle.
        usleep(static_cast<useconds_t>(1000 + (Cycle * 977) % 9000));
    }
    State.counters["max_ms"] = MaxMs;
}
BENCHMARK(StartLatency)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void MixingCpu(benchmark::State& State) {
    StartSoundOnce();
    SoundLevel = static_cast<std::uint32_t>(State.range(0));
    SetVolume();
    double CallbackNsPerSecond = 0.0;
    double ProcessNsPerSecond = 0.0;
    for (auto _ : State) {
        const WaveDeviceStatistics Before = WaveDeviceGetStatistics();
        const std::uint64_t ProcessBefore = NowNs(CLOCK_PROCESS_CPUTIME_ID);
        // Two seconds of sound: the one-second explosion twice.
        for (int Time = 0; Time < 2; ++Time) {
            Cycle = Cycle + 100;
            PlaySound(ExplosionSound);
            PlayNextSound();
            usleep(1000000);
        }
        const WaveDeviceStatistics After = WaveDeviceGetStatistics();
        const double PlayedSeconds = static_cast<double>(After.BytesPlayed - Before.BytesPlayed) / (22050.0 * 2);
        CallbackNsPerSecond = static_cast<double>(After.CallbackCpuNsTotal - Before.CallbackCpuNsTotal) / PlayedSeconds;
        ProcessNsPerSecond = static_cast<double>(NowNs(CLOCK_PROCESS_CPUTIME_ID) - ProcessBefore) / PlayedSeconds;
        State.counters["callbacks_per_s"] = static_cast<double>(After.Callbacks - Before.Callbacks) / 2.0;
    }
    State.counters["mix_cpu_us_per_s"] = CallbackNsPerSecond / 1e3;
    State.counters["process_cpu_us_per_s"] = ProcessNsPerSecond / 1e3;
    SoundLevel = 100;
    SetVolume();
}
BENCHMARK(MixingCpu)->Arg(100)->Arg(50)->Iterations(2)->Unit(benchmark::kMillisecond);

void IdleDevice(benchmark::State& State) {
    StartSoundOnce();
    // Let the last play end.
    usleep(1200000);
    for (auto _ : State) {
        const WaveDeviceStatistics Before = WaveDeviceGetStatistics();
        const std::uint64_t ProcessBefore = NowNs(CLOCK_PROCESS_CPUTIME_ID);
        usleep(2000000);
        const WaveDeviceStatistics After = WaveDeviceGetStatistics();
        State.counters["callbacks_per_s"] = static_cast<double>(After.Callbacks - Before.Callbacks) / 2.0;
        State.counters["process_cpu_us_per_s"] =
            static_cast<double>(NowNs(CLOCK_PROCESS_CPUTIME_ID) - ProcessBefore) / 2.0 / 1e3;
    }
}
BENCHMARK(IdleDevice)->Iterations(1)->Unit(benchmark::kMillisecond);

// A device that accepts every command and plays nothing.
std::uint32_t Accept() { return 0; }
const WaveDeviceModule SilentDevice = {
    [](const PlayListCommand*, std::uint16_t* Id) { *Id = 1; return Accept(); },
    [](std::uint16_t, WaveSetting, std::uint32_t) { return Accept(); },
    [](std::uint16_t, WindowId, std::uint16_t) { return Accept(); },
    [](std::uint16_t, WindowId, std::uint16_t) { return Accept(); },
    [](std::uint16_t) { return Accept(); },
    [](std::uint32_t, char* Buffer, std::size_t) { Buffer[0] = '\0'; return Accept(); },
};

void QueueCycle(benchmark::State& State) {
    const WaveDeviceModule* Previous = WaveDevice;
    const std::uint16_t PreviousId = MciOpenParams.usDeviceID;
    WaveDevice = &SilentDevice;
    EnableSound = 1;
    if (SoundMutex == 0) SoundMutex = MutexCreate();
    MciOpenParams.usDeviceID = 1;
    for (auto _ : State) {
        Cycle = Cycle + 1;
        PlaySound(ThrustSound);
        PlaySound(ShotSound);
        PlaylistDone = 1;   // as if the last play had ended
        SoundCheck();
    }
    WaveDevice = Previous;
    MciOpenParams.usDeviceID = PreviousId;
}
BENCHMARK(QueueCycle);

void IdleSoundCheck(benchmark::State& State) {
    PlaylistDone = 0;
    for (auto _ : State) benchmark::DoNotOptimize(SoundCheck());
    PlaylistDone = 1;
}
BENCHMARK(IdleSoundCheck);

}  // namespace

BENCHMARK_MAIN();
