// The null platform's wave device: it opens, takes every setting and hears
// nothing. A play ends at once, successfully, as does a pause, each with
// its notification posted to the caller's window, so the sound queue runs
// as it would with a real device.
#include <cstdio>
#include <mutex>

#include "../wavedevice.h"
#include "../window.h"

namespace {

std::mutex Lock;
std::uint16_t OpenId = 0;   // 0 while closed
std::uint16_t LastId = 0;

bool IsOpen(std::uint16_t DeviceId) {
    std::lock_guard<std::mutex> Guard(Lock);
    return DeviceId != 0 && DeviceId == OpenId;
}

void Notify(WindowId Window, std::uint16_t User, std::uint16_t DeviceId, std::uint16_t Command) {
    PostWindowMessage(Window, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL | static_cast<std::uint32_t>(User) << 16,
                      DeviceId | static_cast<std::uint32_t>(Command) << 16);
}

std::uint32_t Open(const PlayListCommand*, std::uint16_t* DeviceId) {
    std::lock_guard<std::mutex> Guard(Lock);
    if (OpenId != 0) return WAVEERR_IN_USE;
    if (++LastId == 0) LastId = 1;
    OpenId = LastId;
    *DeviceId = OpenId;
    return 0;
}

std::uint32_t Set(std::uint16_t DeviceId, WaveSetting, std::uint32_t) {
    return IsOpen(DeviceId) ? 0u : static_cast<std::uint32_t>(WAVEERR_NOT_OPEN);
}

std::uint32_t Play(std::uint16_t DeviceId, WindowId Callback, std::uint16_t UserParameter) {
    if (!IsOpen(DeviceId)) return WAVEERR_NOT_OPEN;
    Notify(Callback, UserParameter, DeviceId, MCI_PLAY);
    return 0;
}

std::uint32_t Pause(std::uint16_t DeviceId, WindowId Callback, std::uint16_t UserParameter) {
    if (!IsOpen(DeviceId)) return WAVEERR_NOT_OPEN;
    Notify(Callback, UserParameter, DeviceId, MCI_PAUSE);
    return 0;
}

std::uint32_t Close(std::uint16_t DeviceId) {
    std::lock_guard<std::mutex> Guard(Lock);
    if (DeviceId == 0 || DeviceId != OpenId) return WAVEERR_NOT_OPEN;
    OpenId = 0;
    return 0;
}

std::uint32_t GetErrorString(std::uint32_t Error, char* Buffer, std::size_t Size) {
    if (Buffer == nullptr || Size == 0) return MCIERR_INVALID_BUFFER;
    switch (Error) {
    case WAVEERR_NOT_OPEN: std::snprintf(Buffer, Size, "%s", "The wave device is not open"); return 0;
    case WAVEERR_IN_USE: std::snprintf(Buffer, Size, "%s", "The wave device is already in use"); return 0;
    default: return MCIERR_OUTOFRANGE;
    }
}

const WaveDeviceModule NullWaveDevice = {Open, Set, Play, Pause, Close, GetErrorString};

}  // namespace

const WaveDeviceModule& PlatformWaveDevice = NullWaveDevice;
