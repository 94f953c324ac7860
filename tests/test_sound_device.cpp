// The device side: notifications, opening and its failures, error texts,
// and the SDL wave device itself on SDL's dummy driver in real time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel.h"
#include "platform/wavedevice.h"
#include "platform/window.h"
#include "test_sound_support.h"

namespace {

// Drives the sound code's window procedure, device setup and error texts against a recording
// device that logs commands and returns chosen errors, then the SDL wave device against real time.
// The derived fixture opens the SDL device on a playlist the fixture owns; tests rewrite that
// list, start a play and pump the main loop until notifications arrive. PlaylistDone is the state
// the two sides share: a notification sets it, and the sound check then starts the next sound.
// Teardown finalizes sounds first, while the log and the window still exist, and resets the
// globals afterwards so that tests do not affect one another.
class SoundDevice : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartLog();
    }
    void TearDown() override {
        FinalizeSounds();
        StopLog();
        ResetSoundSubsystem();
        DestroySoundTestWindow();
        GameTest::TearDown();
    }
};

// One notification and its expected effect. MarksIdle is the value PlaylistDone must have
// afterwards, and it also decides whether the mutex lines are expected in the log.
struct NotificationCase {
    std::uint16_t Code;
    std::uint16_t Command;
    int MarksIdle;
    const char* Line;
};

TEST_F(SoundDevice, NotificationsMarkTheDeviceIdleOnlyForTheEndOfAPlayOrAPause) {
    // The flag is set for a play that ended or was aborted and for a completed pause. A superseded
    // play must leave it alone, because a newer play is then running and the device is not idle.
    const NotificationCase Cases[] = {
        {MCI_NOTIFY_SUCCESSFUL, MCI_PLAY, 1, "in 'ProcessMessagesForSound' - MM_MCINOTIFY - end of play list, flag set\n"},
        {MCI_NOTIFY_SUPERSEDED, MCI_PLAY, 0, "in 'ProcessMessagesForSound' - MM_MCINOTIFY - MCI_PLAY superseded, ignore\n"},
        {MCI_NOTIFY_ABORTED, MCI_PLAY, 1, "in 'ProcessMessagesForSound' - MM_MCINOTIFY - playlist stopped, flag set\n"},
        {MCI_NOTIFY_SUCCESSFUL, MCI_PAUSE, 1, "in 'ProcessMessagesForSound' - MM_MCINOTIFY - MCI_PAUSE - flag set\n"},
        {MCI_NOTIFY_SUCCESSFUL, MCI_STOP, 0, "in 'ProcessMessagesForSound' - MM_MCINOTIFY - MCI_STOP completion ignored\n"},
        {MCI_NOTIFY_ERROR, MCI_PLAY, 0, "in 'ProcessMessagesForSound' - MM_MCINOTIFY - other ***\n"},
        {MCI_NOTIFY_SUPERSEDED, MCI_PAUSE, 0, "in 'ProcessMessagesForSound' - MM_MCINOTIFY - other ***\n"},
    };
    StartSoundWithRecordingDevice();
    for (const NotificationCase& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        // Cleared for each case, or a flag left by an earlier case would hide one that was not
        // set.
        PlaylistDone = 0;
        // The log grows over all cases, so the comparison covers just the text added from this
        // offset on.
        const std::size_t LogStart = LogText().size();
        // The low word carries the notification code and the high word the user parameter. 98 is
        // 0x62, so the trace shows p1 as 62 followed by four digits of code.
        const std::uint32_t Parm1 = Case.Code | 98u << 16;
        // The low word is device id 1 and the high word the command that the notification answers.
        const std::uint32_t Parm2 = 1u | static_cast<std::uint32_t>(Case.Command) << 16;
        EXPECT_EQ(ProcessMessagesForSound(MainFrameWindow, MM_MCINOTIFY, Parm1, Parm2), 0u);
        EXPECT_EQ(PlaylistDone, Case.MarksIdle);
        char First[120];
        std::snprintf(First, sizeof First, "in 'ProcessMessagesForSound' - msg=500, p1=%x, p2=%x\n", Parm1, Parm2);
        std::string Expected = std::string(First) + "in 'ProcessMessagesForSound' - MM_MCINOTIFY\n";
        // Setting the flag happens under the mutex, so the case's line stands between grab and
        // free; the ignored notifications take no mutex.
        if (Case.MarksIdle != 0)
            Expected += std::string("in 'ProcessMessagesForSound' - grab mutex\n") + Case.Line +
                        "in 'ProcessMessagesForSound' - free mutex\n";
        else
            Expected += Case.Line;
        EXPECT_EQ(LogText().substr(LogStart), Expected);
    }
    // Handling a notification sends no command to the device; it changes the flag and the log at
    // most.
    EXPECT_TRUE(RecordedCommands.empty());
}

TEST_F(SoundDevice, CloseShutsTheDeviceAndOtherMessagesGoToTheDefaultProcedure) {
    StartSoundWithRecordingDevice();
    PlaylistDone = 0;
    // Neither message may set the flag or reach the device, which the two checks after them
    // confirm.
    EXPECT_EQ(ProcessMessagesForSound(MainFrameWindow, WM_ACTIVATE, 1, 0), 0u);
    EXPECT_EQ(ProcessMessagesForSound(MainFrameWindow, MM_MCIPASSDEVICE, 1, 0), 0u);
    EXPECT_EQ(PlaylistDone, 0);
    EXPECT_TRUE(RecordedCommands.empty());
    EXPECT_EQ(ProcessMessagesForSound(MainFrameWindow, WM_CLOSE, 0, 0), 0u);
    EXPECT_EQ(RecordedCommands, (std::vector<std::string>{"close 1"}));
    EXPECT_NE(LogText().find("in 'ProcessMessagesForSound' - WM_CLOSE\n"), std::string::npos);
    // The id stays recorded, so the final close tries again.
    FinalizeSounds();
    EXPECT_EQ(RecordedCommands, (std::vector<std::string>{"close 1", "close 1"}));
}

// A setup run with injected errors and all it must leave behind: return value, device id,
// commands, message boxes and log line. A null TraceLine means the log is not checked.
struct SetupCase {
    const char* Name;
    RecordingDeviceErrors Errors;
    int Result;
    // Stays 0 when the open fails, but is 1 when a later setting fails, since the device has been
    // opened by then.
    std::uint16_t DeviceId;
    std::vector<std::string> Commands;
    std::vector<std::string> Boxes;
    const char* TraceLine;
};

TEST_F(SoundDevice, SetupOpensTheDeviceInTheFirstSoundsFormatAndReportsFailures) {
    // Setup stops at the first failure, and the failing command is still recorded. With the rate
    // refused, the commands end at "set rate 11025" and the sample size is never sent.
    const std::vector<SetupCase> Cases = {
        {"all well", {}, 1, 1, {"open", "set channels 2", "set rate 11025", "set bits 8"}, {}, nullptr},
        {"the open fails", {WAVEERR_NO_OUTPUT, {}, 0, 0, 0, 0}, 0, 0, {"open"}, {"Warning: device error 5103"},
         "ERROR - device error 5103\n"},
        {"the rate cannot be set", {0, {0, WAVEERR_BAD_FORMAT, 0, 0}, 0, 0, 0, 0}, 0, 1,
         {"open", "set channels 2", "set rate 11025"}, {"Error: Cannot set WAVE device parameters"},
         "ERROR - Cannot set WAVE device parameters\n"},
    };
    for (const SetupCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ResetSoundSubsystem();
        WaveDevice = &RecordingWaveDevice;
        DeviceErrors = Case.Errors;
        // Three different values, so that a setting sent with another one's value would show in
        // the recorded commands.
        Sounds[BounceSound].Channels = 2;
        Sounds[BounceSound].SamplesPerSec = 11025;
        Sounds[BounceSound].BitsPerSample = 8;
        RecordedCommands.clear();
        RecordedBoxes.clear();
        const std::size_t LogStart = LogText().size();
        EXPECT_EQ(SetupToPlaySound(), Case.Result);
        EXPECT_EQ(MciOpenParams.usDeviceID, Case.DeviceId);
        EXPECT_EQ(MciOpenParams.pszElementName, PlayList);
        EXPECT_EQ(RecordedCommands, Case.Commands);
        std::vector<std::string> Boxes;
        for (const RecordedBox& Box : RecordedBoxes) Boxes.push_back(Box.Title + ": " + Box.Text);
        EXPECT_EQ(Boxes, Case.Boxes);
        if (Case.TraceLine != nullptr) {
            EXPECT_NE(LogText().substr(LogStart).find(Case.TraceLine), std::string::npos);
        }
    }
}

TEST_F(SoundDevice, AFailingVolumeIsReportedAndTheGameGoesOn) {
    StartSoundWithRecordingDevice();
    // Set is indexed by the setting, so the volume fails while the other settings keep succeeding.
    DeviceErrors.Set[WAVE_SET_VOLUME] = WAVEERR_OUTPUT_LOST;
    SoundLevel = 60;
    // The result is 1 although the device refused: a wrong volume must not stop the game.
    EXPECT_EQ(SetVolume(), 1);
    EXPECT_EQ(RecordedCommands, (std::vector<std::string>{"set volume 60"}));
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "Cannot set WAVE device volume");
    EXPECT_NE(LogText().find("ERROR - Cannot set WAVE device volume\n"), std::string::npos);
}

TEST_F(SoundDevice, ErrorTextsComeFromTheDeviceOrNameWhyThereIsNone) {
    StartSoundWithRecordingDevice();
    // Result is what the device's own error text function returns. 0 means its text is used; the
    // other values select a fixed text that says why there is none, with a catch-all for unlisted
    // values such as 1234.
    const struct {
        std::uint32_t Result;
        const char* Text;
    } Cases[] = {
        {0, "device error 5105"},
        {MCIERR_INVALID_DEVICE_ID, "Invalid device ID"},
        {MCIERR_OUTOFRANGE, "Error code out of range"},
        {MCIERR_INVALID_BUFFER, "Invalid buffer"},
        {1234, "Unknown return from 'mciGetErrorString'"},
    };
    for (const auto& Case : Cases) {
        DeviceErrors.ErrorStringResult = Case.Result;
        EXPECT_STREQ(GetMciError(WAVEERR_BAD_FORMAT), Case.Text);
    }
    // The SDL device's own texts.
    WaveDevice = &SdlWaveDevice;
    EXPECT_STREQ(GetMciError(WAVEERR_NOT_OPEN), "The wave device is not open");
    EXPECT_STREQ(GetMciError(WAVEERR_BAD_PLAYLIST), "The playlist has an unknown instruction or no exit");
    EXPECT_STREQ(GetMciError(42), "Error code out of range");
    // Room for seven characters and the terminator: the text is cut to "The wav" and the call
    // still reports success.
    char Small[8];
    EXPECT_EQ(SdlWaveDevice.GetErrorString(WAVEERR_NOT_OPEN, Small, sizeof Small), 0u);
    EXPECT_STREQ(Small, "The wav");
    EXPECT_EQ(SdlWaveDevice.GetErrorString(WAVEERR_NOT_OPEN, nullptr, 0), MCIERR_INVALID_BUFFER);
}

// ---------------------------------------------------------------------------
// The SDL device, on the dummy driver, in real time.

class SdlDevice : public SoundDevice {
protected:
    // The open comes last, and a failed assertion here keeps the test body from running.
    void SetUp() override {
        SoundDevice::SetUp();
        CreateSoundTestWindow();
        ReceivedNotifications.clear();
        ASSERT_EQ(SdlWaveDevice.Open(List, &Id), 0u);
    }
    // Closed before the base teardown destroys the window, since an unfinished play is reported to
    // that window on closing. The result is ignored because a test may have closed the device
    // already.
    void TearDown() override {
        SdlWaveDevice.Close(Id);
        SoundDevice::TearDown();
    }
    // Points the playlist at Frames frames of 16-bit mono samples.
    void Program(int Frames) {
        // The playlist holds a bare pointer into this vector, so the samples live in the fixture
        // to outlast the play. Calling this again replaces them.
        Samples = RampSamples(Frames);
        List[0] = PlayListCommand{DATA_OPERATION, {0}, static_cast<std::uint32_t>(Samples.size()), 0};
        List[0].Operand1.Ptr = Samples.data();
        List[1] = PlayListCommand{EXIT_OPERATION, {0}, 0, 0};
    }
    // Renders notifications as "play superseded 98": command, outcome, user parameter. The mask
    // keeps the index within the four outcome names.
    std::vector<std::string> Received() const {
        static const char* const Codes[] = {"successful", "superseded", "aborted", "error"};
        std::vector<std::string> Texts;
        for (const ReceivedNotification& N : ReceivedNotifications)
            Texts.push_back(std::string(N.Command == MCI_PLAY ? "play " : N.Command == MCI_PAUSE ? "pause " : "? ") +
                            Codes[N.Code & 3] + " " + std::to_string(N.User));
        return Texts;
    }
    // Returns once at least Count have arrived, or false after five seconds. More may have come,
    // so tests compare the whole list as well.
    bool WaitForNotifications(std::size_t Count) {
        return PumpUntil([Count] { return ReceivedNotifications.size() >= Count; }, 5000);
    }
    // The device is given this array when it is opened; Play takes no list, so rewriting the
    // entries is how a test chooses what sounds next.
    PlayListCommand List[PLAY_LIST_SIZE]{};
    std::vector<unsigned char> Samples;
    std::uint16_t Id = 0;
};

TEST_F(SdlDevice, APlayEndsSuccessfullyAboutTheSoundsLengthLater) {
    Program(4410);   // 200 ms
    const int Start = ClockMilliseconds();
    ASSERT_EQ(SdlWaveDevice.Play(Id, MainFrameWindow, 98), 0u);
    ASSERT_TRUE(WaitForNotifications(1));
    const int Elapsed = ReceivedNotifications[0].AtMilliseconds - Start;
    EXPECT_EQ(Received(), (std::vector<std::string>{"play successful 98"}));
    EXPECT_EQ(ReceivedNotifications[0].DeviceId, Id);
    // The lower bound shows that the notification waits for the sound and does not come at the
    // start; the wide upper bound allows for a slow machine.
    EXPECT_GE(Elapsed, 150);
    EXPECT_LT(Elapsed, 3000);
    // Nothing else follows.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(ReceivedNotifications.size(), 1u);
}

// Idle either way the device can be: its callback sleeping (the dummy
// driver), or its output paused.
TEST_F(SdlDevice, WhileNothingPlaysNothingIsMixedAndTheNextPlayStillEnds) {
    for (const bool Pausing : {false, true}) {
        SCOPED_TRACE(Pausing ? "paused" : "sleeping");
        SdlWaveDevice.Close(Id);
        // The choice has to be in place when the device is opened, hence the close before it. It
        // is put back right after the open so that later tests are unaffected.
        WaveDeviceIdleByPausing(Pausing);
        ASSERT_EQ(SdlWaveDevice.Open(List, &Id), 0u);
        WaveDeviceIdleByPausing(false);
        ReceivedNotifications.clear();
        for (int Play = 0; Play < 2; ++Play) {
            Program(441);   // 20 ms
            ASSERT_EQ(SdlWaveDevice.Play(Id, MainFrameWindow, static_cast<std::uint16_t>(Play)), 0u);
            ASSERT_TRUE(WaitForNotifications(static_cast<std::size_t>(Play) + 1));
            PumpUntil([] { return false; }, 30);   // the call that ended the play returns
            // An unchanged callback count over the following wait proves that the device has
            // really gone idle and is not mixing silence.
            const std::uint64_t Calls = WaveDeviceGetStatistics().Callbacks;
            PumpUntil([] { return false; }, 120);   // ten buffers' time
            EXPECT_EQ(WaveDeviceGetStatistics().Callbacks, Calls);
        }
        EXPECT_EQ(Received(), (std::vector<std::string>{"play successful 0", "play successful 1"}));
        // A pause while idle changes nothing but its own notification.
        ASSERT_EQ(SdlWaveDevice.Pause(Id, MainFrameWindow, 7), 0u);
        ASSERT_TRUE(WaitForNotifications(3));
        EXPECT_EQ(Received().back(), "pause successful 7");
    }
}

TEST_F(SdlDevice, APauseCompletesAndANewPlayReportsThePausedOneSuperseded) {
    Program(22050);  // a second
    ASSERT_EQ(SdlWaveDevice.Play(Id, MainFrameWindow, 98), 0u);
    PumpUntil([] { return false; }, 50);
    ASSERT_EQ(SdlWaveDevice.Pause(Id, MainFrameWindow, 0), 0u);
    ASSERT_TRUE(WaitForNotifications(1));
    EXPECT_EQ(Received(), (std::vector<std::string>{"pause successful 0"}));
    // A paused play does not go on by itself.
    PumpUntil([] { return false; }, 1200);
    // The wait was longer than the 950 ms or so left of the sound, so a play that had gone on
    // would have reported its end by now.
    EXPECT_EQ(ReceivedNotifications.size(), 1u);
    Program(441);
    ASSERT_EQ(SdlWaveDevice.Play(Id, MainFrameWindow, 99), 0u);
    ASSERT_TRUE(WaitForNotifications(3));
    // The paused play is reported when the next play replaces it, not at the pause, and so its
    // notification comes before the new play's end.
    EXPECT_EQ(Received(), (std::vector<std::string>{"pause successful 0", "play superseded 98", "play successful 99"}));
}

TEST_F(SdlDevice, APlayDuringAnOutstandingOneSupersedesItAndClosingAbortsAPlay) {
    Program(22050);
    // Nothing is pumped between the three plays, so two are replaced while outstanding; the third,
    // a second long, is still running when the device is closed.
    ASSERT_EQ(SdlWaveDevice.Play(Id, MainFrameWindow, 1), 0u);
    ASSERT_EQ(SdlWaveDevice.Play(Id, MainFrameWindow, 2), 0u);
    ASSERT_EQ(SdlWaveDevice.Play(Id, MainFrameWindow, 3), 0u);
    ASSERT_TRUE(WaitForNotifications(2));
    EXPECT_EQ(Received(), (std::vector<std::string>{"play superseded 1", "play superseded 2"}));
    ASSERT_EQ(SdlWaveDevice.Close(Id), 0u);
    ASSERT_TRUE(WaitForNotifications(3));
    EXPECT_EQ(Received().back(), "play aborted 3");
    // Closed: commands fail until it is opened again.
    EXPECT_EQ(SdlWaveDevice.Play(Id, MainFrameWindow, 4), WAVEERR_NOT_OPEN);
    EXPECT_EQ(SdlWaveDevice.Close(Id), WAVEERR_NOT_OPEN);
    // Reopened so that the teardown finds an open device again.
    ASSERT_EQ(SdlWaveDevice.Open(List, &Id), 0u);
}

TEST_F(SdlDevice, RefusesWhatItCannotPlay) {
    // A separate variable, so that the refused open cannot disturb the id the rest of the test
    // uses.
    std::uint16_t Other = 0;
    EXPECT_EQ(SdlWaveDevice.Open(List, &Other), WAVEERR_IN_USE);
    const struct {
        WaveSetting Setting;
        std::uint32_t Value;
        std::uint32_t Result;
    } Settings[] = {
        {WAVE_SET_CHANNELS, 0, WAVEERR_BAD_FORMAT},       {WAVE_SET_BITS_PER_SAMPLE, 24, WAVEERR_BAD_FORMAT},
        {WAVE_SET_SAMPLES_PER_SEC, 0, WAVEERR_BAD_FORMAT}, {WAVE_SET_SAMPLES_PER_SEC, 11025, 0},
        {WAVE_SET_BITS_PER_SAMPLE, 8, 0},                  {WAVE_SET_CHANNELS, 2, 0},
        {WAVE_SET_VOLUME, 150, 0},
    };
    for (const auto& S : Settings) EXPECT_EQ(SdlWaveDevice.Set(Id, S.Setting, S.Value), S.Result);
    // A wrong id is answered as if the device were not open, even though it is.
    EXPECT_EQ(SdlWaveDevice.Set(Id + 1, WAVE_SET_VOLUME, 50), WAVEERR_NOT_OPEN);
    // A playlist without an exit, or with an unknown instruction.
    for (PlayListCommand& C : List) C = PlayListCommand{DATA_OPERATION, {0}, 0, 0};
    EXPECT_EQ(SdlWaveDevice.Play(Id, MainFrameWindow, 98), WAVEERR_BAD_PLAYLIST);
    // The exit is now in place, which leaves the unknown instruction as the one reason to refuse.
    List[0].Operation = 3;
    List[1].Operation = EXIT_OPERATION;
    EXPECT_EQ(SdlWaveDevice.Play(Id, MainFrameWindow, 98), WAVEERR_BAD_PLAYLIST);
    // A data instruction without samples plays as nothing and ends at once.
    List[0] = PlayListCommand{DATA_OPERATION, {0}, 4000, 0};
    // The entry has a length but a null pointer; the exit set above still follows it.
    ASSERT_EQ(SdlWaveDevice.Play(Id, MainFrameWindow, 98), 0u);
    ASSERT_TRUE(WaitForNotifications(1));
    EXPECT_EQ(Received(), (std::vector<std::string>{"play successful 98"}));
}

TEST_F(SdlDevice, TheGamesPlayIsMarkedDoneWhenItsNotificationReachesTheMainThread) {
    // The device can be open once at a time, so the fixture's own open must go before the game
    // opens it.
    SdlWaveDevice.Close(Id);
    WriteSixWaveFiles();
    EnableSound = 1;
    SoundLevel = 100;
    InitializeSounds();
    ASSERT_TRUE(RecordedBoxes.empty());
    ASSERT_NE(MciOpenParams.usDeviceID, 0);
    // Lets the teardown close the device the game opened.
    Id = MciOpenParams.usDeviceID;
    InitializeSoundsForGame();
    Cycle = 3;
    PlaySound(ShotSound);
    SoundCheck();
    // Still 0, because the notification takes effect when the main loop is pumped, which has not
    // happened since the sound started.
    EXPECT_EQ(PlaylistDone, 0);
    ASSERT_TRUE(PumpUntil([] { return PlaylistDone != 0; }, 5000));
    EXPECT_NE(LogText().find("in 'ProcessMessagesForSound' - MM_MCINOTIFY - end of play list, flag set\n"),
              std::string::npos);
    // An explosion cuts a playing sound short through the pause.
    PlaySound(ShotSound);
    SoundCheck();
    PlaySound(ExplosionSound);
    // Set by the completed pause, not by the end of the shot, which frees the next check to start
    // the explosion.
    ASSERT_TRUE(PumpUntil([] { return PlaylistDone != 0; }, 5000));
    EXPECT_NE(LogText().find("MM_MCINOTIFY - MCI_PAUSE - flag set\n"), std::string::npos);
    SoundCheck();
    // Starting the explosion supersedes the paused shot. That notification is ignored, so this
    // wait ends with the explosion itself.
    ASSERT_TRUE(PumpUntil([] { return PlaylistDone != 0; }, 5000));
    EXPECT_NE(LogText().find("MCI_PLAY superseded, ignore\n"), std::string::npos);
    EXPECT_EQ(CurrentSound->Id, ExplosionSound);
}

}  // namespace
