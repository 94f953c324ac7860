// The whole sound path in real time: the synthesised wave files, the queue
// driven cycle by cycle by a scripted game, the SDL device on its disk driver
// and the notifications through the main window. What the driver wrote must
// hold the sounds' samples exactly as they are in the files. Then the real
// program, whose game must make itself heard.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/wavedevice.h"
#include "test_process_support.h"
#include "test_sound_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadAll(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

Bytes SamplesOf(SoundId Id, int Volume) {
    Bytes B(Sounds[Id].Data, Sounds[Id].Data + Sounds[Id].Size);
    for (std::size_t I = 0; I + 1 < B.size(); I += 2) {
        const int Scaled = static_cast<std::int16_t>(B[I] | B[I + 1] << 8) * Volume / 100;
        B[I] = static_cast<unsigned char>(Scaled & 0xff);
        B[I + 1] = static_cast<unsigned char>((Scaled >> 8) & 0xff);
    }
    return B;
}

bool Contains(const Bytes& Haystack, const Bytes& Needle) {
    return std::search(Haystack.begin(), Haystack.end(), Needle.begin(), Needle.end()) != Haystack.end();
}

class SoundEndToEnd : public GameTest {
protected:
    void TearDown() override {
        FinalizeSounds();
        ResetSoundSubsystem();
        DestroySoundTestWindow();
        GameTest::TearDown();
    }
    // One game cycle: the requests of the script, the sound check, a tick.
    void RunCycles(int From, int To, const std::multimap<int, SoundId>& Script) {
        for (int C = From; C < To; ++C) {
            Cycle = C;
            const auto [First, Last] = Script.equal_range(C);
            for (auto It = First; It != Last; ++It) PlaySound(It->second);
            SoundCheck();
            PumpUntil([] { return false; }, 30);
        }
    }
};

TEST_F(SoundEndToEnd, ShotsAndExplosionsReachTheDiskDriverIntact) {
    const std::string Output = Directory + "/audio.raw";
    std::optional<ScopedEnvironment> Driver;
    Driver.emplace("SDL_AUDIODRIVER", "disk");
    const ScopedEnvironment File("SDL_DISKAUDIOFILE", Output);
    ASSERT_EQ(std::system(TYRVANE_BIN_DIR "/tyrvane-waves"), 0);
    CreateSoundTestWindow();
    EnableSound = 1;
    SoundLevel = 100;
    InitializeSounds();
    ASSERT_TRUE(RecordedBoxes.empty());
    InitializeSoundsForGame();

    std::multimap<int, SoundId> Script = {{5, ShotSound}, {30, ShotSound}, {45, ExplosionSound},
                                          {47, ExplosionSound}, {50, BounceSound}, {85, ShieldUp}};
    for (int C = 20; C < 40; ++C) Script.insert({C, ThrustSound});
    RunCycles(0, 100, Script);
    ASSERT_TRUE(PumpUntil([] { return PlaylistDone != 0; }, 5000));

    // The next game, at half the volume.
    SoundLevel = 50;
    InitializeSoundsForGame();
    RunCycles(0, 10, {{0, ShotSound}});
    ASSERT_TRUE(PumpUntil([] { return PlaylistDone != 0; }, 5000));
    PumpUntil([] { return false; }, 60);
    FinalizeSounds();
    Driver.reset();

    const Bytes Audio = ReadAll(Output);
    // The device writes nothing while nothing plays: the output begins with
    // the first shot, and every sound that played whole is in it. Only SDL
    // writes a few buffers of silence first while the output it has just
    // opened is still paused (more on a slow, sanitized build): far less
    // than the five idle cycles before the shot (6615 bytes) would make.
    ASSERT_GT(Audio.size(), static_cast<std::size_t>(Sounds[ShotSound].Size + Sounds[ExplosionSound].Size));
    const Bytes FirstShot = SamplesOf(ShotSound, 100);
    const auto Shot = std::search(Audio.begin(), Audio.end(), FirstShot.begin(), FirstShot.end());
    ASSERT_NE(Shot, Audio.end());
    EXPECT_LE(Shot - Audio.begin(), 8 * WAVE_BUFFER_FRAMES * 2) << "silence before the first shot";
    EXPECT_TRUE(std::all_of(Audio.begin(), Shot, [](unsigned char B) { return B == 0; }));
    EXPECT_TRUE(Contains(Audio, SamplesOf(ShotSound, 100)));
    EXPECT_TRUE(Contains(Audio, SamplesOf(ExplosionSound, 100)));
    EXPECT_TRUE(Contains(Audio, SamplesOf(ShieldUp, 100)));
    EXPECT_TRUE(Contains(Audio, SamplesOf(ShotSound, 50)));
    // The bounce waited behind the explosion beyond its life.
    EXPECT_FALSE(Contains(Audio, Bytes(Sounds[BounceSound].Data, Sounds[BounceSound].Data + 400)));
    const auto Loud = std::count_if(Audio.begin(), Audio.end(), [](unsigned char B) { return B != 0; });
    EXPECT_GT(Loud, 22050);
}

TEST_F(SoundEndToEnd, WithoutAnyAudioTheGameReportsItOnceAndPlaysSilently) {
    WriteSixWaveFiles();
    EnableSound = 1;
    {
        const ScopedEnvironment Driver("SDL_AUDIODRIVER", "nosuchdriver");
        InitializeSounds();
    }
    // Start-up does not stop for it: the first game says so, as a warning.
    EXPECT_TRUE(RecordedBoxes.empty());
    EXPECT_EQ(MciOpenParams.usDeviceID, 0);
    InitializeSoundsForGame();
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].Title, "Warning");
    EXPECT_EQ(RecordedBoxes[0].Text.rfind("The audio system cannot be started", 0), 0u) << RecordedBoxes[0].Text;
    for (int C = 0; C < 5; ++C) {
        Cycle = C;
        PlaySound(C % 2 == 0 ? ShotSound : ExplosionSound);
        SoundCheck();
        EXPECT_EQ(PlaylistDone, 1);
    }
    EXPECT_EQ(RecordedBoxes.size(), 1u);
}

TEST(SoundProgram, TheRunningGameIsHeardOnTheDiskDriver) {
    char Template[] = "/tmp/tyrvane-sound-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    const std::string Dir = Template;
    // Demo, which nobody steers: the first game starts without a key.
    std::ofstream(Dir + "/tyrvane.ini") << "configuration file=demo.cfg\nenable log file=1\nmaximize=0\n";
    std::filesystem::copy_file(TYRVANE_BIN_DIR "/run/demo.cfg", Dir + "/demo.cfg");
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        if (chdir(Template) != 0 || std::system(TYRVANE_BIN_DIR "/tyrvane-waves") != 0) _exit(99);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (Dir + "/audio.raw").c_str(), 1);
        execl(TYRVANE_BINARY, "tyrvane", static_cast<char*>(nullptr));
        _exit(98);
    }
    // Ended once a sound has been played to its end and written out.
    const auto Heard = [&Dir] {
        const std::string Log = ReadText(Dir + "/tyrvane.log");
        if (Log.find("in 'PlayNextSound' - playing ") == std::string::npos ||
            Log.find("MM_MCINOTIFY - end of play list, flag set\n") == std::string::npos)
            return false;
        const Bytes Audio = ReadAll(Dir + "/audio.raw");
        return std::count_if(Audio.begin(), Audio.end(), [](unsigned char B) { return B != 0; }) > 2000;
    };
    AwaitWhileRunning(Child, Heard);   // what never comes fails the checks below
    kill(Child, SIGTERM);
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    std::ifstream LogStream(Dir + "/tyrvane.log");
    const std::string Log((std::istreambuf_iterator<char>(LogStream)), std::istreambuf_iterator<char>());
    EXPECT_NE(Log.find("in 'PlayNextSound' - playing "), std::string::npos);
    EXPECT_NE(Log.find("MM_MCINOTIFY - end of play list, flag set\n"), std::string::npos);
    EXPECT_EQ(Log.find("ERROR"), std::string::npos);
    const Bytes Audio = ReadAll(Dir + "/audio.raw");
    EXPECT_GT(std::count_if(Audio.begin(), Audio.end(), [](unsigned char B) { return B != 0; }), 2000);
    std::filesystem::remove_all(Dir);
}

}  // namespace
