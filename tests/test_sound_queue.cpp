// The sound request queue against a device that records its commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wavedevice.h"
#include "test_sound_support.h"

namespace {

enum Action { ASK, CHECK, PLAY_ENDS, PAUSE_ENDS };

// Sound is read for ASK alone. The other three helpers put BounceSound there as a filler, so it
// does not say which sound was checked or ended.
struct Event {
    int Cycle;
    Action Do;
    SoundId Sound;
};

Event Ask(int C, SoundId S) { return {C, ASK, S}; }
Event Check(int C) { return {C, CHECK, BounceSound}; }
Event PlayEnds(int C) { return {C, PLAY_ENDS, BounceSound}; }
Event PauseEnds(int C) { return {C, PAUSE_ENDS, BounceSound}; }

// Commands and Queue are compared whole and in order, so an empty list asserts that nothing was
// sent or left waiting. TraceLines are only searched for: their order is not checked, and an empty
// list asserts nothing about the log.
struct QueueCase {
    const char* Name;
    std::vector<Event> Events;
    std::vector<std::string> Commands;     // what the device was told
    std::vector<std::string> Queue;        // what is left waiting
    std::vector<std::string> TraceLines;   // lines the log must hold
};

// Sends the events through the sound code one by one. Cycle has to be set before each call,
// because a request is stamped with it and the recording device writes it in front of play and
// pause. PlaySound must return 1 even for a request it drops as a repeat.
void RunEvents(const std::vector<Event>& Events) {
    for (const Event& E : Events) {
        Cycle = E.Cycle;
        switch (E.Do) {
        case ASK: EXPECT_EQ(PlaySound(E.Sound), 1); break;
        case CHECK: EXPECT_EQ(SoundCheck(), 1); break;
        // The recording device never reports an end by itself, so a play or pause stays
        // outstanding until its notification is delivered from here.
        case PLAY_ENDS: DeliverNotification(MCI_NOTIFY_SUCCESSFUL, MCI_PLAY); break;
        case PAUSE_ENDS: DeliverNotification(MCI_NOTIFY_SUCCESSFUL, MCI_PAUSE); break;
        }
    }
}

// The age limits are tried on both sides: a shot plays at age 6 (100 to 106) and is discarded at
// 7, an explosion plays at 9 and is discarded at 10. A second explosion renews the stamp of the
// waiting one: asked for at 11 and 14, it plays at 23 because 23 - 14 = 9, where the age from 11
// would be 12. In the case that pauses once, Check(13) sends nothing as the pause is still
// outstanding, and the thrust stamped 11 is 5 cycles old when it starts at 16.
const std::vector<QueueCase> QueueCases = {
    {"a repeat of the tail 0 to 3 cycles old is dropped, so held thrust queues every fourth cycle",
     {Ask(10, ThrustSound), Ask(10, ThrustSound), Ask(11, ThrustSound), Ask(13, ThrustSound),
      Ask(14, ThrustSound), Ask(17, ThrustSound), Ask(18, ThrustSound)},
     {},
     {"thrust.wav@10", "thrust.wav@14", "thrust.wav@18"},
     {"in 'PlaySound' - same as for cycle = 10 so skip it\n", "in 'PlaySound' - same as for cycle = 14 so skip it\n"}},
    {"only the tail is compared",
     {Ask(10, ThrustSound), Ask(10, ShotSound), Ask(11, ThrustSound)},
     {},
     {"thrust.wav@10", "shot.wav@10", "thrust.wav@11"},
     {}},
    {"a request already taken to be played is no repeat",
     {Ask(10, ShotSound), Check(10), Ask(11, ShotSound)},
     {"10 play shot.wav"},
     {"shot.wav@11"},
     {"in 'PlayNextSound' - playing shot.wav, cycle = 10, actual = 10\n"}},
    {"a shot stamped 100 still plays at 106",
     {Ask(100, ShotSound), Check(106)},
     {"106 play shot.wav"},
     {},
     {"in 'PlayNextSound' - playing shot.wav, cycle = 100, actual = 106\n"}},
    {"a shot stamped 100 is discarded at 107 and the next request plays",
     {Ask(100, ShotSound), Ask(104, ThrustSound), Check(107)},
     {"107 play thrust.wav"},
     {},
     {"in 'PlayNextSound' - discarded shot.wav, cycle = 100, actual = 107\n"}},
    {"an explosion stamped 100 still plays at 109",
     {Ask(100, ExplosionSound), Check(109)},
     {"109 play explosin.wav"},
     {},
     {}},
    {"an explosion stamped 100 is discarded at 110",
     {Ask(100, ExplosionSound), Check(110)},
     {},
     {},
     {"in 'PlayNextSound' - discarded explosin.wav, cycle = 100, actual = 110\n"}},
    {"an explosion pauses the playing sound once, jumps the queue and plays when the pause ends",
     {Ask(10, ShotSound), Check(10), Ask(11, ThrustSound), Ask(12, ExplosionSound), Ask(13, ExplosionSound),
      Check(13), PauseEnds(13), Check(14), PlayEnds(16), Check(16)},
     {"10 play shot.wav", "12 pause", "14 play explosin.wav", "16 play thrust.wav"},
     {},
     {"in 'PlaySound' - stopping current sound\n", "in 'PlaySound' - skipping explosion\n"}},
    {"a second explosion while the first waits restarts the waiting one's life",
     {Ask(10, ShotSound), Check(10), Ask(11, ExplosionSound), Ask(14, ExplosionSound), PauseEnds(14), Check(23)},
     {"10 play shot.wav", "11 pause", "23 play explosin.wav"},
     {},
     {"in 'PlayNextSound' - playing explosin.wav, cycle = 14, actual = 23\n"}},
    {"an explosion while an explosion plays pauses it and plays from the start",
     {Ask(10, ExplosionSound), Check(10), Ask(12, ExplosionSound), PauseEnds(12), Check(13)},
     {"10 play explosin.wav", "12 pause", "13 play explosin.wav"},
     {},
     {}},
    {"an explosion while the device is idle sends no pause",
     {Ask(10, ShotSound), Check(10), PlayEnds(12), Ask(13, ExplosionSound), Check(13)},
     {"10 play shot.wav", "13 play explosin.wav"},
     {},
     {}},
    {"behind a waiting explosion a request is compared with the shot at the tail",
     {Ask(5, BounceSound), Check(5), Ask(10, ShotSound), Ask(10, ExplosionSound), Ask(11, ShotSound),
      Ask(12, BounceSound)},
     {"5 play bounce.wav", "10 pause"},
     {"explosin.wav@10", "shot.wav@10", "bounce.wav@12"},
     {}},
    {"the next request starts at the first check after the play has ended",
     {Ask(10, ShotSound), Ask(10, ThrustSound), Check(10), Check(11), PlayEnds(12), Check(12)},
     {"10 play shot.wav", "12 play thrust.wav"},
     {},
     {}},
};

// The log is opened before the sound code starts, so lines traced during set-up have somewhere to
// go. It is closed before the reset, which therefore runs with logging turned off. The base class
// is set up first and torn down last.
class SoundQueue : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartLog();
        StartSoundWithRecordingDevice();
    }
    void TearDown() override {
        StopLog();
        ResetSoundSubsystem();
        GameTest::TearDown();
    }
};

TEST_F(SoundQueue, FollowsTheRulesOfTheTable) {
    for (const QueueCase& Case : QueueCases) {
        SCOPED_TRACE(Case.Name);
        // A fresh start for each case clears away requests, outstanding plays and recorded
        // commands of the case before. It comes ahead of LogStart so that its own trace lines are
        // not searched.
        StartSoundWithRecordingDevice();
        const std::size_t LogStart = LogText().size();
        RunEvents(Case.Events);
        EXPECT_EQ(RecordedCommands, Case.Commands);
        EXPECT_EQ(QueueContents(), Case.Queue);
        // The log runs on through all the cases. Without this cut, a line traced by an earlier
        // case could satisfy the search of a later one.
        const std::string Log = LogText().substr(LogStart);
        for (const std::string& Line : Case.TraceLines) EXPECT_NE(Log.find(Line), std::string::npos) << Line;
        EXPECT_TRUE(RecordedBoxes.empty());
    }
}

// The trace is compared as a whole, so an added, lost or reordered line fails the test. The
// playing line stands between the grab and the free of the mutex: the request is chosen while the
// lock is held.
TEST_F(SoundQueue, TracesEachStepWithTheLock) {
    const std::size_t LogStart = LogText().size();
    Cycle = 7;
    PlaySound(ShotSound);
    SoundCheck();
    EXPECT_EQ(LogText().substr(LogStart),
              "in 'PlaySound' - file = shot.wav, cycle = 7\n"
              "in 'PlaySound' - grab mutex\n"
              "in 'PlaySound' - free mutex\n"
              "in 'PlayNextSound'\n"
              "in 'PlayNextSound' - grab mutex\n"
              "in 'PlayNextSound' - playing shot.wav, cycle = 7, actual = 7\n"
              "in 'PlayNextSound' - free mutex\n");
    // Stays 0 because no end of the play has been delivered.
    EXPECT_EQ(PlaylistDone, 0);
    ASSERT_NE(CurrentSound, nullptr);
    EXPECT_EQ(CurrentSound->Id, ShotSound);
    // The data instruction points at the sound's samples.
    EXPECT_EQ(PlayList[0].Operand1.Ptr, Sounds[ShotSound].Data);
    // The 64 bytes are the buffer size that StartSoundWithRecordingDevice gives every sound.
    EXPECT_EQ(PlayList[0].Operand2, 64u);
}

// EnableSound counts when a request is made, not when a waiting one is played: the shot queued
// before the switch still reaches the device.
TEST_F(SoundQueue, WithSoundOffRequestsAreIgnoredButQueuedOnesStillPlay) {
    Cycle = 3;
    PlaySound(ShotSound);
    EnableSound = 0;
    const std::size_t LogStart = LogText().size();
    EXPECT_EQ(PlaySound(BounceSound), 1);
    EXPECT_EQ(LogText().size(), LogStart);   // not even a trace line
    EXPECT_EQ(QueueContents(), (std::vector<std::string>{"shot.wav@3"}));
    SoundCheck();
    EXPECT_EQ(RecordedCommands, (std::vector<std::string>{"3 play shot.wav"}));
    // A game start with sound off resets nothing and sets no volume.
    PlaySound(ThrustSound);
    // Sound is on just long enough to queue a thrust, so that the game start below has a request
    // it must leave alone.
    EnableSound = 1;
    PlaySound(ThrustSound);
    EnableSound = 0;
    InitializeSoundsForGame();
    EXPECT_EQ(QueueContents(), (std::vector<std::string>{"thrust.wav@3"}));
    EXPECT_EQ(RecordedCommands, (std::vector<std::string>{"3 play shot.wav"}));
}

// The explosion is asked for last but becomes current first; the shot and the thrust follow in the
// order they were asked for. The cycle runs from 1 to 3 meanwhile, so no request is older than 2
// when its turn comes.
TEST_F(SoundQueue, WithoutADeviceEveryRequestBecomesCurrentInTurnSilently) {
    RecordingDeviceErrors Errors;
    Errors.Open = WAVEERR_NO_OUTPUT;
    StartSoundWithRecordingDevice(Errors);
    // RecordOpen hands out an id only when it succeeds, so the id is still 0 here.
    EXPECT_EQ(MciOpenParams.usDeviceID, 0);
    Cycle = 1;
    PlaySound(ShotSound);
    PlaySound(ThrustSound);
    PlaySound(ExplosionSound);   // nothing plays, so nothing to pause
    for (SoundId Expected : {ExplosionSound, ShotSound, ThrustSound}) {
        SoundCheck();
        ASSERT_NE(CurrentSound, nullptr);
        EXPECT_EQ(CurrentSound->Id, Expected);
        // Nothing will ever send a notification without a device, so each sound must count as done
        // at once. If it did not, the second check would be stuck behind the explosion.
        EXPECT_EQ(PlaylistDone, 1);
        Cycle = Cycle + 1;
    }
    EXPECT_TRUE(QueueContents().empty());
    EXPECT_TRUE(RecordedCommands.empty());
    EXPECT_EQ(SetVolume(), 0);
    EXPECT_NE(LogText().find("in 'SetVolume' - we never opened device\n"), std::string::npos);
}

TEST_F(SoundQueue, AFailedPlayKillsTheDeviceUntilTheNextGameReopensIt) {
    DeviceErrors.Play = WAVEERR_OUTPUT_LOST;
    Cycle = 5;
    PlaySound(ShotSound);
    PlaySound(BounceSound);
    SoundCheck();
    EXPECT_EQ(DeviceDied, 1);
    // The failed play still counts as outstanding. That keeps the bounce from starting and is why
    // the explosion below sends a pause.
    EXPECT_EQ(PlaylistDone, 0);
    EXPECT_NE(LogText().find("in 'PlayNextSound' - ERROR - device error 5107\n"), std::string::npos);
    EXPECT_TRUE(RecordedBoxes.empty());
    // Dead: nothing more starts; an explosion still sends its pause.
    SoundCheck();
    PlaySound(ExplosionSound);
    EXPECT_EQ(RecordedCommands, (std::vector<std::string>{"5 play shot.wav", "5 pause"}));

    DeviceErrors.Play = 0;
    RecordedCommands.clear();
    const std::size_t LogStart = LogText().size();
    InitializeSoundsForGame();   // no notification is coming: no wait for one
    EXPECT_EQ(LogText().find("waiting\n", LogStart), std::string::npos);
    // The three zeros are the format of sounds that were given only Data and Size and were never
    // read from a file. The 80 is the SoundLevel of the set-up.
    EXPECT_EQ(RecordedCommands, (std::vector<std::string>{"close 1", "open", "set channels 0", "set rate 0",
                                                          "set bits 0", "set volume 80"}));
    EXPECT_EQ(DeviceDied, 0);
    EXPECT_EQ(PlaylistDone, 1);
    EXPECT_TRUE(QueueContents().empty());
    EXPECT_EQ(CurrentSound, nullptr);
    // One record each for the shot that was current, the waiting bounce and the waiting explosion.
    EXPECT_EQ(FreeListLength(), 3);
}

// A device that cannot be opened again: one report, then no more waits,
// reopens, volumes or plays at later game starts, until the user changes a
// sound setting.
TEST_F(SoundQueue, ADeadDeviceIsReportedOnceAndLeftAloneUntilASoundSettingChanges) {
    // These are set after the fixture has opened the device, so the first open has succeeded and
    // only the reopening fails.
    DeviceErrors.Play = WAVEERR_OUTPUT_LOST;
    DeviceErrors.Open = WAVEERR_NO_OUTPUT;
    Cycle = 5;
    PlaySound(ShotSound);
    SoundCheck();
    ASSERT_EQ(DeviceDied, 1);
    const std::size_t LogStart = LogText().size();
    // The first round does the one close and the one failing open. The other three must add
    // nothing, neither by the game start nor by the request and its two checks.
    for (int Game = 0; Game < 4; ++Game) {
        InitializeSoundsForGame();
        Cycle = 10 + Game;
        PlaySound(ShotSound);
        SoundCheck();
        SoundCheck();
    }
    EXPECT_EQ(RecordedCommands, (std::vector<std::string>{"5 play shot.wav", "close 1", "open"}));
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Text, "device error 5103");
    EXPECT_EQ(LogText().find("waiting\n", LogStart), std::string::npos);
    // DeviceDied was already 1 after the failed play; DeviceDead is 1 once the reopening has
    // failed as well.
    EXPECT_EQ(DeviceDead, 1);

    // Turning the sound off and on again, or another level, tries once more.
    DeviceErrors = RecordingDeviceErrors{};
    RecordedCommands.clear();
    // Each change of the setting is followed by a game start, yet the two starts together give one
    // close and one open.
    EnableSound = 0;
    InitializeSoundsForGame();
    EnableSound = 1;
    InitializeSoundsForGame();
    Cycle = 20;
    PlaySound(ShotSound);
    SoundCheck();
    EXPECT_EQ(RecordedCommands, (std::vector<std::string>{"close 1", "open", "set channels 0", "set rate 0",
                                                          "set bits 0", "set volume 80", "20 play shot.wav"}));
    EXPECT_EQ(DeviceDead, 0);
    EXPECT_EQ(RecordedBoxes.size(), 1u);
}

TEST_F(SoundQueue, AGameStartEmptiesTheQueueRebuildsThePlaylistAndSetsTheVolume) {
    Cycle = 50;
    PlaySound(ShotSound);
    SoundCheck();
    PlaySound(BounceSound);
    PlaySound(ThrustSound);
    // Ends the shot's play, so that the game start has no outstanding one to wait for.
    DeliverNotification(MCI_NOTIFY_SUCCESSFUL, MCI_PLAY);
    // Wiped on purpose: the EXIT_OPERATION expected below can then come only from a rebuilt
    // playlist.
    PlayList[1] = PlayListCommand{};
    SoundLevel = 35;
    RecordedCommands.clear();
    InitializeSoundsForGame();
    EXPECT_TRUE(QueueContents().empty());
    EXPECT_EQ(CurrentSound, nullptr);
    // The current shot and the two waiting requests all give their records back.
    EXPECT_EQ(FreeListLength(), 3);
    EXPECT_EQ(PlayList[0].Operation, DATA_OPERATION);
    EXPECT_EQ(PlayList[0].Operand1.Ptr, nullptr);
    EXPECT_EQ(PlayList[0].Operand2, 0u);
    EXPECT_EQ(PlayList[1].Operation, EXIT_OPERATION);
    // A device in working order is neither closed nor reopened at a game start; it only gets the
    // new level.
    EXPECT_EQ(RecordedCommands, (std::vector<std::string>{"set volume 35"}));
    // The records come back from the free list; none is made anew.
    Cycle = 0;
    PlaySound(ShotSound);
    PlaySound(BounceSound);
    // Three free records less the two just taken.
    EXPECT_EQ(FreeListLength(), 1);
}

// No notification arrives for the explosion, so only the time limit can end the wait. PlaylistDone
// is then set to 1 as if the play had ended, which lets the next check start a sound.
TEST_F(SoundQueue, AGameStartWithAPlayStillOutstandingGivesUpAfterASecond) {
    Cycle = 1;
    PlaySound(ExplosionSound);
    SoundCheck();
    ASSERT_EQ(PlaylistDone, 0);
    const std::size_t LogStart = LogText().size();
    InitializeSoundsForGame();
    EXPECT_EQ(PlaylistDone, 1);
    EXPECT_NE(LogText().substr(LogStart).find("in 'InitializeSoundsForGame' - waiting\n"), std::string::npos);
    // The next play supersedes the one that never ended.
    PlaySound(ShotSound);
    SoundCheck();
    EXPECT_EQ(RecordedCommands.back(), "1 play shot.wav");
}

}  // namespace
