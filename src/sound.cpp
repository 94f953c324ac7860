// The sound request queue: between the simulation, which asks for sounds many
// times a second, and the wave device, which plays one at a time.
//
// Requests are stamped with the cycle they were made in. A repeat of the
// last queued request within 3.3 cycles is dropped; a request still queued
// 6.6 cycles later (an explosion 9.9) is thrown away when its turn comes.
// An explosion goes to the head of the queue and pauses the sound that
// plays; a second one while the first still waits only refreshes its stamp.
//
// Everything here runs on the game thread; the notification handler on the
// main thread only marks the device idle (PlaylistDone), under SoundMutex.
#include <new>

#include "messages.h"
#include "platform/kernel.h"
#include "platform/wavedevice.h"
#include "sound_internal.h"

SoundQueueStruct* SoundQueueHead = nullptr;
SoundQueueStruct* SoundQueueTail = nullptr;
SoundQueueStruct* FreeSoundQueueElements = nullptr;
SoundQueueStruct* CurrentSound = nullptr;

// Time windows in cycles: tenths of a second at the cycle rate.
constexpr double REPEAT_WINDOW_C = 0.1 * CYCLES_PER_SECOND;
constexpr double REQUEST_LIFE_C = 0.2 * CYCLES_PER_SECOND;
constexpr double EXPLOSION_LIFE_C = 0.3 * CYCLES_PER_SECOND;

// The user parameter of every play.
constexpr std::uint16_t PLAY_USER_PARAMETER = 98;

static void PushFree(SoundQueueStruct* Record) {
    Record->Next = FreeSoundQueueElements;
    FreeSoundQueueElements = Record;
}

static SoundQueueStruct* TakeRecord() {
    SoundQueueStruct* Record = FreeSoundQueueElements;
    if (Record != nullptr) {
        FreeSoundQueueElements = Record->Next;
        return Record;
    }
    return new (std::nothrow) SoundQueueStruct{};
}

static int ReleaseAndReturn(int Result) {
    FreeSoundMutex("PlaySound");
    return Result;
}

int PlaySound(SoundId Sound) {
    if (EnableSound == 0) return 1;
    const int Now = Cycle;
    SoundTrace(1, "in 'PlaySound' - file = %s, cycle = %d\n", Sounds[Sound].FileName, Now);
    GrabSoundMutex("PlaySound");
    int AddToHead = 0;
    if (Sound == ExplosionSound) {
        if (SoundQueueHead != nullptr && SoundQueueHead->Id == ExplosionSound) {
            SoundQueueHead->Cycle = static_cast<std::uint32_t>(Now);
            SoundTrace(1, "in 'PlaySound' - skipping explosion\n");
            return ReleaseAndReturn(1);
        }
        if (PlaylistDone == 0) {
            SoundTrace(1, "in 'PlaySound' - stopping current sound\n");
            WaveDevice->Pause(MciOpenParams.usDeviceID, MainFrameWindow, 0);
        }
        AddToHead = 1;
    } else if (SoundQueueHead != nullptr && SoundQueueTail != nullptr) {
        const std::uint32_t Age = static_cast<std::uint32_t>(Now) - SoundQueueTail->Cycle;
        if (static_cast<double>(Age) < REPEAT_WINDOW_C && SoundQueueTail->Id == Sound) {
            SoundTrace(1, "in 'PlaySound' - same as for cycle = %d so skip it\n",
                       static_cast<int>(SoundQueueTail->Cycle));
            return ReleaseAndReturn(1);
        }
    }
    SoundQueueStruct* Record = TakeRecord();
    if (Record == nullptr) {
        SoundTrace(1, "ERROR - Memory allocation failure\n");
        MessageDisplayRoutine(SEV_ERROR, "Memory allocation failure");
        return ReleaseAndReturn(0);
    }
    Record->Cycle = static_cast<std::uint32_t>(Now);
    Record->Id = Sound;
    if (AddToHead != 0) {
        if (SoundQueueHead == nullptr) SoundQueueTail = Record;
        Record->Next = SoundQueueHead;
        SoundQueueHead = Record;
    } else {
        if (SoundQueueHead == nullptr)
            SoundQueueHead = Record;
        else
            SoundQueueTail->Next = Record;
        SoundQueueTail = Record;
        Record->Next = nullptr;
    }
    return ReleaseAndReturn(1);
}

int SoundCheck() {
    if (PlaylistDone != 0 && SoundQueueHead != nullptr) PlayNextSound();
    return 1;
}

int PlayNextSound() {
    SoundTrace(1, "in 'PlayNextSound'\n");
    GrabSoundMutex("PlayNextSound");
    const int Now = Cycle;
    SoundQueueStruct* Found = nullptr;
    while (SoundQueueHead != nullptr) {
        SoundQueueStruct* Request = SoundQueueHead;
        SoundQueueHead = Request->Next;
        const double Life = Request->Id == ExplosionSound ? EXPLOSION_LIFE_C : REQUEST_LIFE_C;
        if (static_cast<double>(Now) >= static_cast<double>(Request->Cycle) + Life) {
            SoundTrace(1, "in 'PlayNextSound' - discarded %s, cycle = %d, actual = %d\n",
                       Sounds[Request->Id].FileName, static_cast<int>(Request->Cycle), Now);
            PushFree(Request);
            continue;
        }
        Found = Request;
        break;
    }
    if (CurrentSound != nullptr) {
        PushFree(CurrentSound);
        CurrentSound = nullptr;
    }
    if (Found != nullptr) {
        CurrentSound = Found;
        const Sound& S = Sounds[Found->Id];
        SoundTrace(1, "in 'PlayNextSound' - playing %s, cycle = %d, actual = %d\n", S.FileName,
                   static_cast<int>(Found->Cycle), Now);
        PlayList[0].Operand1.Ptr = S.Data;
        PlayList[0].Operand2 = static_cast<std::uint32_t>(S.Size);
        PlayList[0].Operand3 = 0;
        const std::uint16_t DeviceId = MciOpenParams.usDeviceID;
        if (DeviceId != 0 && DeviceDead == 0) {
            PlaylistDone = 0;
            if (const std::uint32_t Error = WaveDevice->Play(DeviceId, MainFrameWindow, PLAY_USER_PARAMETER)) {
                DeviceDied = 1;
                SoundTrace(1, "in 'PlayNextSound' - ERROR - %s\n", GetMciError(Error));
            }
        }
    }
    FreeSoundMutex("PlayNextSound");
    return 1;
}

int InitializeSoundsForGame() {
    ReportPendingDeviceWarning();
    // A changed sound setting is the user's cue to try a dead device again.
    if (DeviceDead != 0 && SoundSettingsChangedSinceDeath() != 0) {
        DeviceDead = 0;
        DeviceDied = 1;
    }
    if (EnableSound == 0) return 1;
    // After a play that failed to start no notification is coming.
    for (int Wait = 0; Wait < 10 && PlaylistDone == 0 && DeviceDied == 0; ++Wait) {
        SoundTrace(0, "in 'InitializeSoundsForGame' - waiting\n");
        SleepMilliseconds(100);
    }
    GrabSoundMutex("InitializeSoundsForGame");
    while (SoundQueueHead != nullptr) {
        SoundQueueStruct* Request = SoundQueueHead;
        SoundQueueHead = Request->Next;
        PushFree(Request);
    }
    SoundQueueTail = nullptr;
    if (CurrentSound != nullptr) {
        PushFree(CurrentSound);
        CurrentSound = nullptr;
    }
    PlayList[0] = PlayListCommand{DATA_OPERATION, {0}, 0, 0};
    PlayList[1] = PlayListCommand{EXIT_OPERATION, {0}, 0, 0};
    PlaylistDone = 1;
    if (DeviceDied != 0) {
        if (MciOpenParams.usDeviceID != 0) WaveDevice->Close(MciOpenParams.usDeviceID);
        SetupToPlaySound();
        DeviceDied = 0;
    }
    FreeSoundMutex("InitializeSoundsForGame");
    if (DeviceDead == 0) SetVolume();
    return 1;
}
