// Threads that can be suspended at a safe point, event semaphores, mutexes
// and the clock.
//
// A thread is suspended only where it has said it holds no lock: between
// ThreadEnterSafePoint and ThreadLeaveSafePoint. The game thread stands there
// while it waits for the next tick, so suspending it never stops it inside a
// cycle, never while it holds the sound lock, and never deadlocks against
// the timer that would wake it.
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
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

// An event semaphore is its post count, which a waiter sleeps on as a
// futex: a tick's post and the wait for it cost one system call each (a
// wake only when someone waits), where a mutex and condition variable cost
// a mutex wake as well on the waiter's side each time (the condition
// variable takes its mutex back as contended). Posts and the reset are
// sequentially consistent with the waiter's registration in Waiters, so a
// poster either sees the waiter or the waiter sees the post; the kernel
// checks the count again as it puts the waiter to sleep. A post releases
// what the poster wrote before it to whoever sees the count it raised.
// (The count would wrap to 0 only after 2^32 posts without a reset; the
// tick's semaphore is reset every cycle.)
struct EventSem {
    std::atomic<std::uint32_t> PostCount{0};
    std::atomic<std::uint32_t> Waiters{0};
};
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the post count is the futex word");

std::uint32_t* FutexWord(std::atomic<std::uint32_t>& Count) { return reinterpret_cast<std::uint32_t*>(&Count); }

void FutexWaitWhile(std::atomic<std::uint32_t>& Count, std::uint32_t Value) {
    // An interrupted or spurious return is handled by the caller's loop.
    syscall(SYS_futex, FutexWord(Count), FUTEX_WAIT_PRIVATE, Value, nullptr, nullptr, 0);
}

void FutexWakeAll(std::atomic<std::uint32_t>& Count) {
    syscall(SYS_futex, FutexWord(Count), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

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
    Record->PostCount.fetch_add(1, std::memory_order_seq_cst);
    // The record is never destroyed: a wake that comes after the waiter
    // has gone on finds nobody and does no harm.
    if (Record->Waiters.load(std::memory_order_seq_cst) != 0) FutexWakeAll(Record->PostCount);
}

void EventSemWait(std::uint32_t Sem) {
    EventSem* Record = Lookup(EventSems, Sem);
    if (Record == nullptr) return;
    while (Record->PostCount.load(std::memory_order_acquire) == 0) {
        Record->Waiters.fetch_add(1, std::memory_order_seq_cst);
        if (Record->PostCount.load(std::memory_order_seq_cst) == 0) FutexWaitWhile(Record->PostCount, 0);
        Record->Waiters.fetch_sub(1, std::memory_order_seq_cst);
    }
}

std::uint32_t EventSemReset(std::uint32_t Sem) {
    EventSem* Record = Lookup(EventSems, Sem);
    if (Record == nullptr) return 0;
    return Record->PostCount.exchange(0, std::memory_order_acq_rel);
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
