// platform kernel: threads that can be suspended at a safe point, event
// semaphores, mutexes, sleeping and the program's clock. The same on both
// platforms (kernel.cpp), on the C++ library's threads.
//
// Threads: any.
#pragma once

#include <cstddef>
#include <cstdint>

using ThreadFunction = void (*)(std::uint32_t Parameter);

// Starts a thread with a stack of StackBytes; it runs Function(Parameter).
std::uint32_t StartThread(ThreadFunction Function, std::uint32_t Parameter, std::size_t StackBytes);

// Suspension takes effect only at a safe point of the thread: the stretch
// between ThreadEnterSafePoint and ThreadLeaveSafePoint, where it holds no
// lock. SuspendThread returns once the thread stands there (at once if it
// already does); ThreadLeaveSafePoint waits while the thread is suspended.
void SuspendThread(std::uint32_t Thread);
void ResumeThread(std::uint32_t Thread);
void ThreadEnterSafePoint();
// Returns 0 when the thread has been asked to stop and should return.
int ThreadLeaveSafePoint();
// Asks the thread to stop at its next safe point, posts WakeSemaphore (the
// one it may be waiting on there) and waits until the thread has returned.
void StopThread(std::uint32_t Thread, std::uint32_t WakeSemaphore);
// The id StartThread gave the calling thread; 0 on the main thread.
std::uint32_t ThisThreadId();
// Ends the calling thread (one that StartThread started) as if its function
// had returned, from however deep in it: the stack unwinds to its start.
[[noreturn]] void EndThisThread();

std::uint32_t EventSemCreate();
void EventSemPost(std::uint32_t Sem);
void EventSemWait(std::uint32_t Sem);
// Resets the semaphore and returns how often it was posted since the last reset.
std::uint32_t EventSemReset(std::uint32_t Sem);

std::uint32_t MutexCreate();
void MutexRequest(std::uint32_t Mutex);
void MutexRelease(std::uint32_t Mutex);

void SleepMilliseconds(int Milliseconds);

// Milliseconds since the program started.
int ClockMilliseconds();
