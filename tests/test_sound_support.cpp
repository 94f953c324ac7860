/*
 * Replaces the wave device by functions that write each command as text into RecordedCommands and
 * return the code set for it in DeviceErrors. StartSoundWithRecordingDevice puts them in place
 * through WaveDevice and brings the sound code to a known start. Ends of plays do not come from
 * this device: a test sends them with DeliverNotification, or lets a window with
 * SoundTestProcedure receive them while PumpUntil runs the message loop. The trace log goes to a
 * temporary file that LogText can read back while it is still being written. All of this lives in
 * globals, so a test has to start afresh before it compares anything.
 */
#include "test_sound_support.h"

#include <cstdio>
#include <cstring>

#include "platform/kernel.h"
#include "platform/wavedevice.h"
#include "platform/window.h"

std::vector<std::string> RecordedCommands;
RecordingDeviceErrors DeviceErrors;
std::vector<ReceivedNotification> ReceivedNotifications;

namespace {

// Indexed by WaveSetting, as DeviceErrors.Set is, so the order of the names must match that enum.
const char* const SettingNames[] = {"channels", "rate", "bits", "volume"};
// The playlist handed over at the last successful open. A play call carries no list of its own, so
// RecordPlay looks here.
const PlayListCommand* RecordedPlayList = nullptr;

// Which sound a buffer belongs to, by its address.
std::string NameOfBuffer(const void* Data) {
    // Works because no two sounds share a buffer. Sounds without data are passed over, so a null
    // address gives "nothing" and not the name of an unloaded sound.
    for (const Sound& S : Sounds)
        if (S.Data != nullptr && S.Data == Data) return S.FileName;
    return Data == nullptr ? "nothing" : "unknown";
}

// The command is recorded before the error is looked at, so a failed open still shows as "open"
// but leaves the device id and the playlist untouched.
std::uint32_t RecordOpen(const PlayListCommand* List, std::uint16_t* DeviceId) {
    RecordedCommands.push_back("open");
    if (DeviceErrors.Open != 0) return DeviceErrors.Open;
    RecordedPlayList = List;
    *DeviceId = 1;
    return 0;
}

// A device id other than 1 adds " on" and the id to the text, so a command sent to the wrong
// device fails the comparison of the commands.
std::uint32_t RecordSet(std::uint16_t DeviceId, WaveSetting Setting, std::uint32_t Value) {
    RecordedCommands.push_back("set " + std::string(SettingNames[Setting]) + " " + std::to_string(Value) +
                               (DeviceId == 1 ? "" : " on " + std::to_string(DeviceId)));
    return DeviceErrors.Set[Setting];
}

std::uint32_t RecordPlay(std::uint16_t DeviceId, WindowId, std::uint16_t User) {
    // A play must start from a program of one data instruction and an exit.
    const bool Program = RecordedPlayList != nullptr && RecordedPlayList[0].Operation == DATA_OPERATION &&
                         RecordedPlayList[1].Operation == EXIT_OPERATION && User == 98 && DeviceId == 1;
    // The buffer is looked up at the moment of the play, so the instruction must already point at
    // the sound by then.
    const std::string Sound = NameOfBuffer(RecordedPlayList != nullptr ? RecordedPlayList[0].Operand1.Ptr : nullptr);
    RecordedCommands.push_back(std::to_string(Cycle) + " play " + Sound + (Program ? "" : " (bad program)"));
    return DeviceErrors.Play;
}

std::uint32_t RecordPause(std::uint16_t DeviceId, WindowId, std::uint16_t) {
    RecordedCommands.push_back(std::to_string(Cycle) + " pause" + (DeviceId == 1 ? "" : " on " + std::to_string(DeviceId)));
    return DeviceErrors.Pause;
}

std::uint32_t RecordClose(std::uint16_t DeviceId) {
    RecordedCommands.push_back("close " + std::to_string(DeviceId));
    return DeviceErrors.Close;
}

std::uint32_t RecordErrorString(std::uint32_t Error, char* Buffer, std::size_t Size) {
    std::snprintf(Buffer, Size, "device error %u", Error);
    return DeviceErrors.ErrorStringResult;
}

// Each parameter packs two 16-bit values, taken apart here into low and high half. The
// notification is recorded before it is passed on, so its time does not include what the sound
// code does with it.
MessageResult SoundTestProcedure(WindowId Handle, std::uint32_t Mess, MessageParam Parm1, MessageParam Parm2) {
    switch (Mess) {
    case MM_MCINOTIFY:
        ReceivedNotifications.push_back({static_cast<std::uint16_t>(Parm1 & 0xffff),
                                         static_cast<std::uint16_t>(Parm1 >> 16),
                                         static_cast<std::uint16_t>(Parm2 & 0xffff),
                                         static_cast<std::uint16_t>(Parm2 >> 16), ClockMilliseconds()});
        return ProcessMessagesForSound(Handle, Mess, Parm1, Parm2);
    case WM_CLOSE:
    case WM_ACTIVATE:
    case MM_MCIPASSDEVICE:
    case MM_MCIPLAYLISTMESSAGE:
        return ProcessMessagesForSound(Handle, Mess, Parm1, Parm2);
    default:
        return DefaultWindowProcedure(Handle, Mess, Parm1, Parm2);
    }
}

// Kept apart from LogFile so that StopLog can tell whether the log in use is still the one opened
// here.
std::FILE* TestLog = nullptr;

}  // namespace

const WaveDeviceModule RecordingWaveDevice = {RecordOpen, RecordSet, RecordPlay, RecordPause, RecordClose,
                                              RecordErrorString};

void StartSoundWithRecordingDevice(const RecordingDeviceErrors& Errors) {
    ResetSoundSubsystem();
    WaveDevice = &RecordingWaveDevice;
    // The errors must be in place before the two initialize calls, or a failing open could not be
    // tried during set-up.
    DeviceErrors = Errors;
    EnableSound = 1;
    SoundLevel = 80;
    InitializeSounds();
    // No wave files here: give each sound a small buffer of its own.
    for (Sound& S : Sounds) {
        // The contents do not matter; the address is what NameOfBuffer recognises a sound by.
        S.Data = static_cast<unsigned char*>(std::calloc(64, 1));
        S.Size = 64;
    }
    InitializeSoundsForGame();
    RecordedCommands.clear();
    RecordedBoxes.clear();
}

// Calls the sound code directly, without a window or message loop. The low half of the second
// parameter is device 1, the id RecordOpen gives out, and the user half of the first is 0.
void DeliverNotification(std::uint16_t Code, std::uint16_t Command) {
    ProcessMessagesForSound(MainFrameWindow, MM_MCINOTIFY, Code, static_cast<std::uint32_t>(Command) << 16 | 1u);
}

std::vector<std::string> QueueContents() {
    std::vector<std::string> Contents;
    for (const SoundQueueStruct* R = SoundQueueHead; R != nullptr; R = R->Next)
        Contents.push_back(std::string(Sounds[R->Id].FileName) + "@" + std::to_string(R->Cycle));
    return Contents;
}

int FreeListLength() {
    int Count = 0;
    for (const SoundQueueStruct* R = FreeSoundQueueElements; R != nullptr; R = R->Next) ++Count;
    return Count;
}

std::vector<unsigned char> RampSamples(int Frames, int Seed) {
    std::vector<unsigned char> Bytes;
    for (int I = 0; I < Frames; ++I) {
        // Values stay from 1000 to 20999, so they fit a signed 16-bit sample. The first frame with
        // Seed 1 is 1131, stored low byte first as 0x6b, 0x04.
        const int Value = 1000 + (I * 7 + Seed * 131) % 20000;
        Bytes.push_back(static_cast<unsigned char>(Value & 0xff));
        Bytes.push_back(static_cast<unsigned char>(Value >> 8));
    }
    return Bytes;
}

void WriteSixWaveFiles(std::uint32_t Rate, std::uint16_t Bits, std::uint16_t Channels) {
    int Seed = 0;
    for (const Sound& S : Sounds) {
        // 2205 frames make 4410 bytes, a tenth of a second in the default format. Seeds 1 to 6
        // give every file its own samples.
        const std::vector<unsigned char> Bytes = RampSamples(2205, ++Seed);
        ASSERT_EQ(WaveFileWrite(S.FileName, Rate, Bits, Channels, Bytes.data(),
                                static_cast<std::uint32_t>(Bytes.size())), 1);
    }
}

void StartLog() {
    TestLog = std::tmpfile();
    ASSERT_NE(TestLog, nullptr);
    LogFile = TestLog;
    EnableLogFile = 1;
}

void StopLog() {
    EnableLogFile = 0;
    // A log that something else has put in place since is left alone.
    if (LogFile == TestLog) LogFile = nullptr;
    if (TestLog != nullptr) std::fclose(TestLog);
    TestLog = nullptr;
}

std::string LogText() {
    std::string Text;
    if (TestLog == nullptr) return Text;
    std::fflush(TestLog);
    // The position equals the length, because writing goes on at the end and each call here
    // returns there before it leaves.
    const long End = std::ftell(TestLog);
    std::rewind(TestLog);
    Text.resize(static_cast<std::size_t>(End));
    const std::size_t Read = std::fread(Text.data(), 1, Text.size(), TestLog);
    Text.resize(Read);
    // Besides restoring the position, a seek is what C requires between reading a stream and
    // writing to it again.
    std::fseek(TestLog, 0, SEEK_END);
    return Text;
}

void CreateSoundTestWindow() {
    ASSERT_EQ(MainFrameWindow, 0u) << "a main window is left from elsewhere";
    ASSERT_EQ(CreateMainWindow("Tyrvane sound test", SoundTestProcedure, &MainFrameWindow, &MainClientWindow), 1);
}

void DestroySoundTestWindow() {
    if (MainFrameWindow == 0) return;
    DestroyMainWindow();
    MainFrameWindow = 0;
    MainClientWindow = 0;
    ReceivedNotifications.clear();
}

bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs) {
    const int Start = ClockMilliseconds();
    for (;;) {
        ProcessPendingMessages();
        // Asked after the messages are handled and before the time is checked, so Done gets at
        // least one try even with a limit of 0.
        if (Done()) return true;
        if (ClockMilliseconds() - Start > TimeoutMs) return false;
        SleepMilliseconds(1);
    }
}
