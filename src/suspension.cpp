// Suspending and resuming the game thread, counted.
#include "suspension.h"

#include <atomic>

#include "globals.h"
#include "platform/kernel.h"

// How many suspensions are in force. Written by the main thread; an atomic
// so that a check from any thread reads a whole value.
static std::atomic<int> Suspensions{0};

// Set as a pause ends. Written by the main thread, taken by the game thread.
static std::atomic<int> PauseEnded{0};

void SuspendGameThread() {
    SuspendThread(GameThreadId);
    Suspensions.fetch_add(1, std::memory_order_relaxed);
}

void ResumeGameThread() {
    if (Suspensions.load(std::memory_order_relaxed) > 0) Suspensions.fetch_sub(1, std::memory_order_relaxed);
    ResumeThread(GameThreadId);
}

void ResumeGameThreadAfterPause() {
    EventSemReset(DoNextCycle);
    PauseEnded.store(1, std::memory_order_release);
    ResumeGameThread();
}

bool TakePauseEnded() { return PauseEnded.exchange(0, std::memory_order_acquire) != 0; }

bool GameThreadStands() { return GameThreadId == 0 || Suspensions.load(std::memory_order_relaxed) > 0; }
