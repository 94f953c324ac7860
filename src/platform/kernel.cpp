// Threads that can be suspended at a safe point, event semaphores, mutexes
// and the clock.
//
// A thread is suspended only where it has said it holds no lock: between
// ThreadEnterSafePoint and ThreadLeaveSafePoint. The game thread stands there
// while it waits for the next tick, so suspending it never stops it inside a
// cycle, never while it holds the sound lock, and never deadlocks against
// the timer that would wake it.
#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "kernel.h"

namespace {

struct ThreadRecord {
    pthread_t Handle{};
    ThreadFunction Function = nullptr;
    std::uint32_t Parameter = 0;
    std::uint32_t Id = 0;
    std::mutex Lock;
    std::condition_variable Changed;
    int SuspendCount = 0;
    bool StopRequested = false;
    bool AtSafePoint = true;   // until the thread first leaves it
    bool Finished = false;
};

struct EventSem {
    std::mutex Lock;
    std::condition_variable Posted;
    std::uint32_t PostCount = 0;
};

// Held for the life of the process and never destroyed: a thread that is
// still running at exit may use its record to the very end.
std::mutex& TablesLock = *new std::mutex;
auto& Threads = *new std::deque<std::unique_ptr<ThreadRecord>>;   // id = index + 1
auto& EventSems = *new std::deque<std::unique_ptr<EventSem>>;
auto& Mutexes = *new std::deque<std::unique_ptr<std::mutex>>;

thread_local ThreadRecord* CurrentThread = nullptr;
thread_local std::uint32_t CurrentThreadId = 0;

// What EndThisThread throws, caught at the thread's start.
struct ThreadEnd {};

template <typename T>
T* Lookup(std::deque<std::unique_ptr<T>>& Table, std::uint32_t Id) {
    std::lock_guard<std::mutex> Guard(TablesLock);
    return Id >= 1 && Id <= Table.size() ? Table[Id - 1].get() : nullptr;
}

void* ThreadStart(void* Argument) {
    auto* Record = static_cast<ThreadRecord*>(Argument);
    CurrentThread = Record;
    CurrentThreadId = Record->Id;
    try {
        if (ThreadLeaveSafePoint() != 0) Record->Function(Record->Parameter);
    } catch (const ThreadEnd&) {
    }
    std::lock_guard<std::mutex> Guard(Record->Lock);
    Record->Finished = true;
    Record->AtSafePoint = true;
    Record->Changed.notify_all();
    return nullptr;
}

const auto ProgramStart = std::chrono::steady_clock::now();

}  // namespace

std::uint32_t StartThread(ThreadFunction Function, std::uint32_t Parameter, std::size_t StackBytes) {
    auto Record = std::make_unique<ThreadRecord>();
    Record->Function = Function;
    Record->Parameter = Parameter;
    ThreadRecord* Raw = Record.get();
    std::uint32_t Id;
    {
        std::lock_guard<std::mutex> Guard(TablesLock);
        Threads.push_back(std::move(Record));
        Id = static_cast<std::uint32_t>(Threads.size());
        Raw->Id = Id;
    }
    pthread_attr_t Attributes;
    pthread_attr_init(&Attributes);
    // Nobody joins: StopThread waits for the record to say it has finished.
    pthread_attr_setdetachstate(&Attributes, PTHREAD_CREATE_DETACHED);
    const std::size_t Minimum = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    pthread_attr_setstacksize(&Attributes, StackBytes < Minimum ? Minimum : StackBytes);
    const int Result = pthread_create(&Raw->Handle, &Attributes, ThreadStart, Raw);
    pthread_attr_destroy(&Attributes);
    return Result == 0 ? Id : 0;
}

void SuspendThread(std::uint32_t Thread) {
    ThreadRecord* Record = Lookup(Threads, Thread);
    if (Record == nullptr || Record == CurrentThread) return;
    std::unique_lock<std::mutex> Guard(Record->Lock);
    ++Record->SuspendCount;
    Record->Changed.wait(Guard, [Record] { return Record->AtSafePoint; });
}

void ResumeThread(std::uint32_t Thread) {
    ThreadRecord* Record = Lookup(Threads, Thread);
    if (Record == nullptr) return;
    std::lock_guard<std::mutex> Guard(Record->Lock);
    if (Record->SuspendCount > 0) --Record->SuspendCount;
    Record->Changed.notify_all();
}

void ThreadEnterSafePoint() {
    ThreadRecord* Record = CurrentThread;
    if (Record == nullptr) return;
    std::lock_guard<std::mutex> Guard(Record->Lock);
    Record->AtSafePoint = true;
    Record->Changed.notify_all();
}

int ThreadLeaveSafePoint() {
    ThreadRecord* Record = CurrentThread;
    if (Record == nullptr) return 1;
    std::unique_lock<std::mutex> Guard(Record->Lock);
    Record->Changed.wait(Guard, [Record] { return Record->SuspendCount == 0 || Record->StopRequested; });
    if (Record->StopRequested) return 0;
    Record->AtSafePoint = false;
    return 1;
}

void StopThread(std::uint32_t Thread, std::uint32_t WakeSemaphore) {
    ThreadRecord* Record = Lookup(Threads, Thread);
    if (Record == nullptr || Record == CurrentThread) return;
    {
        std::lock_guard<std::mutex> Guard(Record->Lock);
        Record->StopRequested = true;
        Record->Changed.notify_all();
    }
    // The thread may be waiting for a tick inside its safe point.
    EventSemPost(WakeSemaphore);
    std::unique_lock<std::mutex> Guard(Record->Lock);
    Record->Changed.wait(Guard, [Record] { return Record->Finished; });
}

std::uint32_t ThisThreadId() { return CurrentThreadId; }

void EndThisThread() {
    if (CurrentThread == nullptr) std::abort();   // the main thread has no start to unwind to
    throw ThreadEnd{};
}

std::uint32_t EventSemCreate() {
    std::lock_guard<std::mutex> Guard(TablesLock);
    EventSems.push_back(std::make_unique<EventSem>());
    return static_cast<std::uint32_t>(EventSems.size());
}

void EventSemPost(std::uint32_t Sem) {
    EventSem* Record = Lookup(EventSems, Sem);
    if (Record == nullptr) return;
    {
        std::lock_guard<std::mutex> Guard(Record->Lock);
        ++Record->PostCount;
    }
    // Woken after the lock is free, a waiter need not wake only to wait for
    // it again (the tick's post would otherwise cost the game thread two
    // more sleeps a cycle). The record is never destroyed.
    Record->Posted.notify_all();
}

void EventSemWait(std::uint32_t Sem) {
    EventSem* Record = Lookup(EventSems, Sem);
    if (Record == nullptr) return;
    std::unique_lock<std::mutex> Guard(Record->Lock);
    Record->Posted.wait(Guard, [Record] { return Record->PostCount > 0; });
}

std::uint32_t EventSemReset(std::uint32_t Sem) {
    EventSem* Record = Lookup(EventSems, Sem);
    if (Record == nullptr) return 0;
    std::lock_guard<std::mutex> Guard(Record->Lock);
    const std::uint32_t Count = Record->PostCount;
    Record->PostCount = 0;
    return Count;
}

std::uint32_t MutexCreate() {
    std::lock_guard<std::mutex> Guard(TablesLock);
    Mutexes.push_back(std::make_unique<std::mutex>());
    return static_cast<std::uint32_t>(Mutexes.size());
}

void MutexRequest(std::uint32_t Mutex) {
    if (std::mutex* M = Lookup(Mutexes, Mutex)) M->lock();
}

void MutexRelease(std::uint32_t Mutex) {
    if (std::mutex* M = Lookup(Mutexes, Mutex)) M->unlock();
}

void SleepMilliseconds(int Milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

int ClockMilliseconds() {
    const auto Elapsed = std::chrono::steady_clock::now() - ProgramStart;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed).count());
}
