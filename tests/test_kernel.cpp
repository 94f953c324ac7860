// Suspension at the safe point, event semaphores.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/platform.h"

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

void TickFor(int Count) {
    for (int I = 0; I < Count; ++I) {
        EventSemPost(Tick);
        SleepMilliseconds(2);
    }
}

TEST(Kernel, SuspendStopsCyclesAndResumeRestartsThem) {
    Tick = EventSemCreate();
    const std::uint32_t Thread = StartThread(Loop, 0, 256 * 1024);
    TickFor(20);
    EXPECT_GT(Cycles.load(), 5);
    SuspendThread(Thread);
    const int AtSuspend = Cycles;
    TickFor(30);
    EXPECT_EQ(Cycles.load(), AtSuspend);   // no cycle runs while suspended
    ResumeThread(Thread);
    TickFor(20);
    EXPECT_GT(Cycles.load(), AtSuspend);
    StopThread(Thread, Tick);
    const int AtStop = Cycles;
    TickFor(5);
    EXPECT_EQ(Cycles.load(), AtStop);
}

TEST(Kernel, StopReachesASuspendedThread) {
    Tick = EventSemCreate();
    const std::uint32_t Thread = StartThread(Loop, 0, 256 * 1024);
    TickFor(3);
    SuspendThread(Thread);
    StopThread(Thread, Tick);   // returns only once the thread has ended
    SUCCEED();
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

}  // namespace
