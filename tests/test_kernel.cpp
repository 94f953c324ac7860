// Suspension at the safe point, event semaphores.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/kernel.h"

namespace {

std::atomic<int> Cycles{0};
std::uint32_t Tick = 0;

// A loop shaped like the game thread: work, then wait for a tick inside the
// safe point.
void Loop(std::uint32_t) {
    for (;;) {
        ++Cycles;
        ThreadEnterSafePoint();
        EventSemWait(Tick);
        EventSemReset(Tick);
        if (ThreadLeaveSafePoint() == 0) return;
    }
}

// Ticks for Count ticks, 2 ms apart: the time a cycle that must not run
// has to show itself (there is no event for one that does not come).
void TickFor(int Count) {
    for (int I = 0; I < Count; ++I) {
        EventSemPost(Tick);
        SleepMilliseconds(2);
    }
}

// Ticks until the loop has run Count more cycles; false when it has not
// within ten seconds.
bool TickUntilCycles(int Count) {
    const int Target = Cycles + Count;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Cycles < Target) {
        if (std::chrono::steady_clock::now() > Deadline) return false;
        EventSemPost(Tick);
        SleepMilliseconds(1);
    }
    return true;
}

TEST(Kernel, SuspendStopsCyclesAndResumeRestartsThem) {
    Tick = EventSemCreate();
    const std::uint32_t Thread = StartThread(Loop, 0, 256 * 1024);
    ASSERT_TRUE(TickUntilCycles(5)) << "the thread does not take its ticks";
    SuspendThread(Thread);
    const int AtSuspend = Cycles;
    TickFor(30);
    EXPECT_EQ(Cycles.load(), AtSuspend);   // no cycle runs while suspended
    ResumeThread(Thread);
    EXPECT_TRUE(TickUntilCycles(1)) << "no cycle after ResumeThread";
    StopThread(Thread, Tick);
    const int AtStop = Cycles;
    TickFor(5);
    EXPECT_EQ(Cycles.load(), AtStop);
}

// Runs Work on a thread of its own and tells whether it returned within
// Milliseconds. A call that hangs is left behind on its thread, so the test
// fails at once instead of waiting for the runner's time-out.
bool ReturnsWithin(int Milliseconds, std::function<void()> Work) {
    struct Shared {
        std::mutex Lock;
        std::condition_variable Done;
        bool Returned = false;
    };
    auto State = std::make_shared<Shared>();
    std::thread([State, Work = std::move(Work)] {
        Work();
        std::lock_guard<std::mutex> Guard(State->Lock);
        State->Returned = true;
        State->Done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> Guard(State->Lock);
    return State->Done.wait_for(Guard, std::chrono::milliseconds(Milliseconds), [&] { return State->Returned; });
}

TEST(Kernel, StopReachesASuspendedThread) {
    Tick = EventSemCreate();
    const std::uint32_t Thread = StartThread(Loop, 0, 256 * 1024);
    ASSERT_TRUE(TickUntilCycles(1)) << "the thread does not take its ticks";
    SuspendThread(Thread);
    const int AtSuspend = Cycles;
    // StopThread returns only once the thread has ended.
    ASSERT_TRUE(ReturnsWithin(5000, [Thread] { StopThread(Thread, Tick); })) << "StopThread hangs";
    TickFor(5);
    EXPECT_EQ(Cycles.load(), AtSuspend);   // it ended without another cycle
}

TEST(Kernel, ResetReturnsThePostCount) {
    const std::uint32_t Sem = EventSemCreate();
    EXPECT_EQ(EventSemReset(Sem), 0u);
    EventSemPost(Sem);
    EventSemPost(Sem);
    EventSemPost(Sem);
    EventSemWait(Sem);   // posted: does not block
    EXPECT_EQ(EventSemReset(Sem), 3u);
    EXPECT_EQ(EventSemReset(Sem), 0u);
}

// Two threads hand a turn back and forth through two semaphores many
// times, each waking the other just as it goes to sleep: a post that slips
// between a waiter's look at the count and its sleep would leave both
// waiting. What the poster wrote before a post is what the waiter reads
// after its wait (plain data: a thread sanitizer build reports it if
// nothing orders the two).
TEST(Kernel, APostIsNeverLostBetweenTwoThreadsThatTakeTurns) {
    constexpr int TURNS = 20000;
    // Shared, so that threads left behind by a failure still have it.
    struct Turns {
        std::uint32_t Ping = EventSemCreate(), Pong = EventSemCreate();
        int Handed = 0;   // written by whichever thread has the turn
        bool Mismatch = false;
    };
    const auto T = std::make_shared<Turns>();
    const bool Finished = ReturnsWithin(60000, [T] {
        std::thread Other([T] {
            for (int I = 0; I < TURNS; ++I) {
                EventSemWait(T->Ping);
                EventSemReset(T->Ping);
                if (T->Handed != 2 * I + 1) T->Mismatch = true;
                ++T->Handed;
                EventSemPost(T->Pong);
            }
        });
        for (int I = 0; I < TURNS; ++I) {
            ++T->Handed;
            EventSemPost(T->Ping);
            EventSemWait(T->Pong);
            EventSemReset(T->Pong);
        }
        Other.join();
    });
    ASSERT_TRUE(Finished) << "a post was lost: both threads wait";
    EXPECT_FALSE(T->Mismatch);
    EXPECT_EQ(T->Handed, 2 * TURNS);
}

}  // namespace
