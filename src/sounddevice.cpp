// The device side of the sound subsystem: loading the six wave files, opening
// the wave device on the playlist in the sounds' format, the volume, the
// device's completion notifications and its error texts.
//
// Start-up and the final close run on the main thread, the notifications
// too; SetupToPlaySound (revival) and SetVolume run on the game thread.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "messages.h"
#include "platform/kernel.h"
#include "platform/wavedevice.h"
#include "platform/window.h"
#include "sound_internal.h"
#include "utils.h"

// Loads the sound effects into memory, opens the wave device on a shared playlist and turns the
// device's completion messages into an idle flag. At start-up InitializeSounds creates the lock,
// reads the files and then opens the device, which takes its format from the first loaded sound,
// so loading has to come first. From then on the request queue points the playlist at one sound's
// bytes and clears PlaylistDone; the device's message comes back through ProcessMessagesForSound,
// which sets the flag again and so lets the next sound start. A failed open marks the device dead
// together with the sound settings of that moment, and a later change of those settings is what
// permits another try.
Sound Sounds[NUM_SOUNDS] = {
    {"bounce.wav", nullptr, 0, 0, 0, nullptr, 0, 0},
    {"explosin.wav", nullptr, 0, 0, 0, nullptr, 0, 0},
    {"shielddn.wav", nullptr, 0, 0, 0, nullptr, 0, 0},
    {"shieldup.wav", nullptr, 0, 0, 0, nullptr, 0, 0},
    {"shot.wav", nullptr, 0, 0, 0, nullptr, 0, 0},
    {"thrust.wav", nullptr, 0, 0, 0, nullptr, 0, 0},
};

MciOpenParms MciOpenParams{};
// The device is opened on this array and keeps playing from it. InitializeSoundsForGame puts a
// data command in entry 0 and an exit command in entry 1; PlayNextSound then refills only entry 0,
// so each play is one sound followed by the end of the list.
PlayListCommand PlayList[PLAY_LIST_SIZE]{};
std::uint32_t SoundMutex = 0;
// Starts as idle: SoundCheck starts nothing while this is 0, and no notification would come to set
// it before the first play.
Relaxed<int> PlaylistDone{1};
int DeviceDied = 0;
int DeviceDead = 0;
// The sound settings when the device died.
static int DeadEnableSound = 0;
static std::uint32_t DeadSoundLevel = 0;

// The settings are copied along with the flag because SoundSettingsChangedSinceDeath compares
// against them. A failed revival comes through here too, so the next try needs a change from the
// settings of that latest failure.
void MarkDeviceDead() {
    DeviceDead = 1;
    DeadEnableSound = EnableSound;
    DeadSoundLevel = SoundLevel;
}

int SoundSettingsChangedSinceDeath() {
    // Compares values, not events: a setting changed and put back before the next game starts
    // counts as unchanged, and the device stays dead.
    return DeadEnableSound != EnableSound || DeadSoundLevel != SoundLevel ? 1 : 0;
}

const WaveDeviceModule* WaveDevice = &PlatformWaveDevice;

// The one buffer for device error texts. It holds the device's own reason
// too, which may name a file by its whole path: 100 characters cut that off.
static char Buffer[640];

void SoundTrace(int Flush, const char* Format, ...) {
    if (EnableLogFile == 0 || LogFile == nullptr) return;
    va_list Arguments;
    va_start(Arguments, Format);
    std::vfprintf(LogFile, Format, Arguments);
    va_end(Arguments);
    if (Flush != 0) std::fflush(LogFile);
}

void GrabSoundMutex(const char* Function) {
    // Traced before the request, so the line is written even if the thread then has to wait for
    // the lock.
    SoundTrace(0, "in '%s' - grab mutex\n", Function);
    MutexRequest(SoundMutex);
}

void FreeSoundMutex(const char* Function) {
    SoundTrace(0, "in '%s' - free mutex\n", Function);
    MutexRelease(SoundMutex);
}

// ---------------------------------------------------------------------------
// Wave files

// Reports a loading failure: the trace line in the words of the log, when
// there is one, then the box, which adds the file and the reason.
static int LoadFailure(const char* TracePrefix, const char* Words, const std::string& Detail) {
    // A null TracePrefix means the failure has no trace line here, as when memory runs out. The
    // result is always 0, so that a caller can report and fail in one return statement.
    if (TracePrefix != nullptr) SoundTrace(1, "%s%s\n", TracePrefix, Words);
    MessageDisplayRoutine(SEV_ERROR, (Words + Detail).c_str());
    return 0;
}

static std::string Quoted(const char* Name) { return std::string(" '") + Name + "'"; }

// Callers clear errno before the operation, so 0 here means it failed without setting a reason.
// EIO then stands in, since the text for 0 would speak of success.
static std::string Reason(int Error) { return std::string(": ") + std::strerror(Error != 0 ? Error : EIO); }

// An unlisted result adds nothing, and the message then ends after the file name.
static std::string HeaderReason(int Result) {
    switch (Result) {
    case WAVEFILE_NOT_WAVE: return ": not a RIFF WAVE file";
    case WAVEFILE_NO_FORMAT: return ": no complete format chunk";
    case WAVEFILE_NOT_PCM: return ": not uncompressed PCM samples";
    case WAVEFILE_NO_DATA: return ": no data chunk";
    default: return "";
    }
}

// Gives, for example, "8-bit 11025 Hz mono"; a count other than 1 or 2 is spelled out, as in "4
// channels".
static std::string FormatOf(const Sound& S) {
    const std::string Channels = S.Channels == 1   ? "mono"
                                 : S.Channels == 2 ? "stereo"
                                                   : std::to_string(S.Channels) + " channels";
    return std::to_string(S.BitsPerSample) + "-bit " + std::to_string(S.SamplesPerSec) + " Hz " + Channels;
}

// Adding 0.5 before truncating rounds to the nearest cycle. For an 8-bit mono sound of 3000 bytes
// at 11025 Hz: 3000 samples last about 0.272 seconds, times 33 is 8.98, plus 0.5 is 9.48, so 9
// cycles. A result below 1 is stored as 0.
static std::uint32_t LengthInCycles(const Sound& S) {
    const float BytesPerSample = static_cast<float>(S.BitsPerSample) / 8.0f;
    const float Samples = static_cast<float>(S.Size) / BytesPerSample;
    const float Seconds = Samples / static_cast<float>(S.SamplesPerSec);
    const int Cycles = TruncateToInt(static_cast<double>(Seconds) * 33.0 + 0.5);
    return Cycles > 0 ? static_cast<std::uint32_t>(Cycles) : 0;
}

// For the failure paths, where the result of closing no longer matters. Clearing the handle keeps
// ResetSoundSubsystem from closing the file a second time.
static void CloseWaveFile(Sound& S) {
    WaveFileClose(S.FileHandle);
    S.FileHandle = nullptr;
}

// Stops at the first failure and returns 0; entries after the failing one keep the values they
// had. The handle is closed and cleared on every path that got as far as opening the file.
int ReadWaveFiles() {
    for (Sound& S : Sounds) {
        errno = 0;
        S.FileHandle = WaveFileOpen(S.FileName);
        if (S.FileHandle == nullptr)
            return LoadFailure("ERROR - ", "Cannot open WAVE file", Quoted(S.FileName) + Reason(errno));
        WaveFileHeader Header{};
        if (const int Result = WaveFileGetHeader(S.FileHandle, &Header); Result != WAVEFILE_OK) {
            CloseWaveFile(S);
            return LoadFailure("ERROR - ", "Cannot get waveform header", " of" + Quoted(S.FileName) + HeaderReason(Result));
        }
        S.Size = static_cast<std::int32_t>(Header.AudioLengthInBytes);
        S.SamplesPerSec = Header.SamplesPerSec;
        S.BitsPerSample = Header.BitsPerSample;
        S.Channels = Header.Channels;
        // Must follow the assignments above, since the length is worked out from Size,
        // BitsPerSample and SamplesPerSec.
        S.Cycles = LengthInCycles(S);
        // One byte at least, so that an empty sound is not taken for a failure.
        S.Data = static_cast<unsigned char*>(std::malloc(S.Size > 0 ? static_cast<std::size_t>(S.Size) : 1));
        if (S.Data == nullptr) {
            CloseWaveFile(S);
            return LoadFailure(nullptr, "Memory allocation failure", " for the samples of" + Quoted(S.FileName));
        }
        errno = 0;
        if (WaveFileRead(S.FileHandle, S.Data, S.Size) == -1) {
            // Saved before the file is closed, because closing may change errno and the report
            // would then give the wrong reason.
            const int Error = errno;
            CloseWaveFile(S);
            return LoadFailure("ERROR - ", "Cannot read WAVE file", Quoted(S.FileName) + Reason(Error));
        }
        errno = 0;
        // Closed directly and not through CloseWaveFile, because here the result counts: a nonzero
        // low 16 bits is a failure. The handle is cleared before that test, so it is gone either
        // way.
        const int Closed = WaveFileClose(S.FileHandle);
        S.FileHandle = nullptr;
        if ((Closed & 0xffff) != 0)
            return LoadFailure("ERROR - ", "Cannot close WAVE file", Quoted(S.FileName) + Reason(errno));
        // SetupToPlaySound sets the device's format once, from this entry, so a sound in another
        // format would play wrongly. On the first pass the entry is compared with itself and
        // matches.
        const Sound& First = Sounds[BounceSound];
        if (S.SamplesPerSec != First.SamplesPerSec || S.BitsPerSample != First.BitsPerSample ||
            S.Channels != First.Channels)
            return LoadFailure("WARNING - ", "WAVE files are different types",
                               ":" + Quoted(S.FileName) + " is " + FormatOf(S) + "," + Quoted(First.FileName) + " " +
                                   FormatOf(First));
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The device

// Without an audio device the game plays on silently and says so once, as a
// warning. At start-up the main thread would hold the first game behind that
// box, so the warning waits for the game thread, whose boxes are shown on the
// main thread without holding it up. Written by the main thread before the
// game thread starts, taken by the game thread.
static int DeferDeviceWarning = 0;
static std::string PendingDeviceWarning;

static void ReportMissingDevice(std::uint32_t Error) {
    const char* Text = GetMciError(Error);
    SoundTrace(1, "ERROR - %s\n", Text);
    // Text may point into the shared Buffer, which the next GetMciError overwrites; the string
    // keeps its own copy until the first game begins.
    if (DeferDeviceWarning != 0) PendingDeviceWarning = Text;
    else MessageDisplayRoutine(SEV_WARNING, Text);
}

void ReportPendingDeviceWarning() {
    if (PendingDeviceWarning.empty()) return;
    // Taken out and cleared before the box is shown, so the warning appears once. The explicit
    // clear is needed because a moved-from string need not be empty.
    const std::string Text = std::move(PendingDeviceWarning);
    PendingDeviceWarning.clear();
    MessageDisplayRoutine(SEV_WARNING, Text.c_str());
}

int InitializeSounds() {
    SoundMutex = MutexCreate();
    // Cleared before SetupToPlaySound and not with the flags below it, which would wipe out the
    // mark of an open that has just failed.
    DeviceDead = 0;
    ReadWaveFiles();
    DeferDeviceWarning = 1;
    SetupToPlaySound();
    DeferDeviceWarning = 0;
    PlaylistDone = 1;
    DeviceDied = 0;
    CurrentSound = nullptr;
    SoundQueueHead = nullptr;
    SoundQueueTail = nullptr;
    FreeSoundQueueElements = nullptr;
    return 1;
}

// Takes no lock itself: InitializeSoundsForGame calls it with SoundMutex already held, after
// closing the old device.
int SetupToPlaySound() {
    MciOpenParams.hwndCallback = MainFrameWindow;
    MciOpenParams.pszElementName = PlayList;
    // A local receives the id, so a failed open leaves the stored one as it was. A nonzero stored
    // id therefore does not prove that the device is open; DeviceDead tells that.
    std::uint16_t DeviceId = 0;
    if (const std::uint32_t Error = WaveDevice->Open(PlayList, &DeviceId)) {
        MarkDeviceDead();
        ReportMissingDevice(Error);
        return 0;
    }
    MciOpenParams.usDeviceID = DeviceId;
    // The device plays the format of the first sound; all share it.
    static const struct {
        WaveSetting Setting;
        // A pointer to a member: each row names the field of Sound that holds its setting's value,
        // and the loop reads that field from the first sound.
        std::uint32_t Sound::*Field;
    } FormatSettings[] = {
        {WAVE_SET_CHANNELS, &Sound::Channels},
        {WAVE_SET_SAMPLES_PER_SEC, &Sound::SamplesPerSec},
        {WAVE_SET_BITS_PER_SAMPLE, &Sound::BitsPerSample},
    };
    for (const auto& Row : FormatSettings) {
        if (WaveDevice->Set(DeviceId, Row.Setting, Sounds[BounceSound].*Row.Field) != 0) {
            SoundTrace(1, "ERROR - Cannot set WAVE device parameters\n");
            MessageDisplayRoutine(SEV_ERROR, "Cannot set WAVE device parameters");
            return 0;
        }
    }
    return 1;
}

// Takes SoundMutex itself, so InitializeSoundsForGame calls it only after releasing the lock.
// Returns 0 only when there is no device id; a refused volume is reported and still gives 1.
int SetVolume() {
    GrabSoundMutex("SetVolume");
    const std::uint16_t DeviceId = MciOpenParams.usDeviceID;
    if (DeviceId == 0) {
        SoundTrace(0, "in 'SetVolume' - we never opened device\n");
        FreeSoundMutex("SetVolume");
        return 0;
    }
    if (WaveDevice->Set(DeviceId, WAVE_SET_VOLUME, SoundLevel) != 0) {
        SoundTrace(1, "ERROR - Cannot set WAVE device volume\n");
        MessageDisplayRoutine(SEV_ERROR, "Cannot set WAVE device volume");
    }
    FreeSoundMutex("SetVolume");
    return 1;
}

// What a completion notification does: mark the device idle or not.
struct NotificationRow {
    std::uint16_t Code;
    std::uint16_t Command;
    int MarksIdle;
    const char* Trace;
};

// A superseded play must not mark the device idle, because a newer play has taken it over and the
// next request would cut that one off. A completed pause must: PlaySound pauses the current sound
// for an explosion, and SoundCheck starts the explosion only once the flag is set.
static const NotificationRow Notifications[] = {
    {MCI_NOTIFY_SUCCESSFUL, MCI_PLAY, 1, "in 'ProcessMessagesForSound' - MM_MCINOTIFY - end of play list, flag set\n"},
    {MCI_NOTIFY_SUPERSEDED, MCI_PLAY, 0, "in 'ProcessMessagesForSound' - MM_MCINOTIFY - MCI_PLAY superseded, ignore\n"},
    {MCI_NOTIFY_ABORTED, MCI_PLAY, 1, "in 'ProcessMessagesForSound' - MM_MCINOTIFY - playlist stopped, flag set\n"},
    {MCI_NOTIFY_SUCCESSFUL, MCI_PAUSE, 1, "in 'ProcessMessagesForSound' - MM_MCINOTIFY - MCI_PAUSE - flag set\n"},
    {MCI_NOTIFY_SUCCESSFUL, MCI_STOP, 0, "in 'ProcessMessagesForSound' - MM_MCINOTIFY - MCI_STOP completion ignored\n"},
};

static void HandleNotification(std::uint32_t Parm1, std::uint32_t Parm2) {
    // The code is the low half of Parm1 and the command the high half of Parm2; the other halves
    // are not looked at. A Parm2 of 0x00050001, for instance, gives command 5.
    const auto Code = static_cast<std::uint16_t>(Parm1 & 0xffff);
    const auto Command = static_cast<std::uint16_t>(Parm2 >> 16);
    for (const NotificationRow& Row : Notifications) {
        if (Row.Code != Code || Row.Command != Command) continue;
        // Nothing shared changes for such a row, so it is traced without taking the lock.
        if (Row.MarksIdle == 0) {
            SoundTrace(1, "%s", Row.Trace);
            return;
        }
        GrabSoundMutex("ProcessMessagesForSound");
        SoundTrace(1, "%s", Row.Trace);
        PlaylistDone = 1;
        FreeSoundMutex("ProcessMessagesForSound");
        return;
    }
    // A pair not in the table leaves PlaylistDone as it is.
    SoundTrace(1, "in 'ProcessMessagesForSound' - MM_MCINOTIFY - other ***\n");
}

std::uint32_t ProcessMessagesForSound(WindowId Handle, std::uint32_t Mess, std::uint32_t Parm1,
                                      std::uint32_t Parm2) {
    SoundTrace(1, "in 'ProcessMessagesForSound' - msg=%x, p1=%x, p2=%x\n", Mess, Parm1, Parm2);
    switch (Mess) {
    case WM_CLOSE:
        SoundTrace(1, "in 'ProcessMessagesForSound' - WM_CLOSE\n");
        if (MciOpenParams.usDeviceID != 0) WaveDevice->Close(MciOpenParams.usDeviceID);
        // The message still goes on to the default procedure after the device is closed, so the
        // window gets its normal close handling.
        return DefaultWindowProcedure(Handle, Mess, Parm1, Parm2);
    case MM_MCINOTIFY:
        SoundTrace(1, "in 'ProcessMessagesForSound' - MM_MCINOTIFY\n");
        HandleNotification(Parm1, Parm2);
        return 0;
    default:
        return DefaultWindowProcedure(Handle, Mess, Parm1, Parm2);
    }
}

int FinalizeSounds() {
    if (MciOpenParams.usDeviceID != 0) WaveDevice->Close(MciOpenParams.usDeviceID);
    return 1;
}

// The result is either a fixed text or the shared Buffer, whose contents last only until the next
// call; copy it to keep it longer.
const char* GetMciError(std::uint32_t Error) {
    switch (WaveDevice->GetErrorString(Error, Buffer, sizeof Buffer)) {
    case 0: return Buffer;
    case MCIERR_INVALID_DEVICE_ID: return "Invalid device ID";
    case MCIERR_OUTOFRANGE: return "Error code out of range";
    case MCIERR_INVALID_BUFFER: return "Invalid buffer";
    default: return "Unknown return from 'mciGetErrorString'";
    }
}

void ResetSoundSubsystem() {
    for (Sound& S : Sounds) {
        if (S.FileHandle != nullptr) WaveFileClose(S.FileHandle);
        std::free(S.Data);
        // Only the file name survives, so ReadWaveFiles can load the table again.
        S = Sound{S.FileName, nullptr, 0, 0, 0, nullptr, 0, 0};
    }
    // A request record is in one place at a time: the queue, the free list or CurrentSound.
    // Deleting from all three thus frees each record once, and the tail, which only points into
    // the queue, is just cleared.
    while (SoundQueueHead != nullptr) {
        SoundQueueStruct* Next = SoundQueueHead->Next;
        delete SoundQueueHead;
        SoundQueueHead = Next;
    }
    while (FreeSoundQueueElements != nullptr) {
        SoundQueueStruct* Next = FreeSoundQueueElements->Next;
        delete FreeSoundQueueElements;
        FreeSoundQueueElements = Next;
    }
    delete CurrentSound;
    CurrentSound = nullptr;
    SoundQueueTail = nullptr;
    MciOpenParams = MciOpenParms{};
    for (PlayListCommand& Command : PlayList) Command = PlayListCommand{};
    PlaylistDone = 1;
    DeviceDied = 0;
    DeviceDead = 0;
    PendingDeviceWarning.clear();
    WaveDevice = &PlatformWaveDevice;
}
