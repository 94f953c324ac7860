// Two data races planted on purpose, to show that the ThreadSanitizer
// suppressions (tests/tsan.supp) still let races in our own code through
// where the stack passes through Qt or SDL. Built only with
// -DTYRVANE_PLANTED_RACES=ON, in a ThreadSanitizer build, and run by
// scripts/check-planted-races, which expects a report for each:
//
// 1. A window procedure's timer handler (reached through Qt's timer and its
//    event loop) and a second thread both change one plain int.
// 2. The main thread writes a sample buffer while SDL's audio thread mixes
//    it in the wave device's callback.
//
// Neither is in the game; the game's own procedures and callbacks must keep
// such values atomic or locked.
#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/kernel.h"
#include "platform/window.h"
#include "platform/wavedevice.h"

namespace {

int PlantedCounter = 0;   // shared without a lock: the planted fault
std::atomic<bool> StopWriter{false};

MessageResult PlantedTimerHandler(WindowId Handle, std::uint32_t Mess, MessageParam Parm1, MessageParam Parm2) {
    if (Mess == WM_TIMER) {
        ++PlantedCounter;
        return 0;
    }
    return DefaultWindowProcedure(Handle, Mess, Parm1, Parm2);
}

void PlantedCounterThread(std::uint32_t) {
    while (!StopWriter) {
        ++PlantedCounter;
        SleepMilliseconds(1);
    }
}

void PumpFor(int Milliseconds) {
    const int Start = ClockMilliseconds();
    while (ClockMilliseconds() - Start < Milliseconds) {
        ProcessPendingMessages();
        SleepMilliseconds(1);
    }
}

void PlantTimerRace() {
    WindowId Frame = 0, Client = 0;
    if (CreateMainWindow("Tyrvane planted races", PlantedTimerHandler, &Frame, &Client) == 0) return;
    StartTimer(Client, 1, 5);
    StartThread(PlantedCounterThread, 0, 256 * 1024);
    PumpFor(500);
    StopWriter = true;
    SleepMilliseconds(20);
    StopTimer(Client, 1);
    DestroyMainWindow();
}

void PlantedMixerWriter(std::vector<unsigned char>& Samples) {
    const int Start = ClockMilliseconds();
    for (unsigned char Value = 0; ClockMilliseconds() - Start < 500; ++Value) {
        for (unsigned char& Byte : Samples) Byte = Value;
        SleepMilliseconds(1);
    }
}

void PlantMixerRace() {
    static PlayListCommand List[PLAY_LIST_SIZE]{};
    std::vector<unsigned char> Samples(22050 * 2 * 2);   // two seconds
    List[0] = PlayListCommand{DATA_OPERATION, {0}, static_cast<std::uint32_t>(Samples.size()), 0};
    List[0].Operand1.Ptr = Samples.data();
    List[1] = PlayListCommand{EXIT_OPERATION, {0}, 0, 0};
    std::uint16_t Id = 0;
    if (SdlWaveDevice.Open(List, &Id) != 0) {
        std::fprintf(stderr, "planted races: no audio device\n");
        return;
    }
    SdlWaveDevice.Play(Id, 0, 1);
    PlantedMixerWriter(Samples);
    SdlWaveDevice.Close(Id);
}

}  // namespace

int main() {
    if (PlatformInitialize() == 0) return 1;
    PlantTimerRace();
    PlantMixerRace();
    std::printf("planted races: done\n");
    return 0;
}
