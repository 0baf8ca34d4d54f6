#pragma once

#include <condition_variable>
#include <exception>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QtGlobal>

#include "shared/ReportHeaps.h"

// Threads for the items of one report: as many as the machine has cores (PELVARO_WORKERS, when
// set to a number from 1, overrides it; 1 runs everything on the calling thread).
int ReportWorkerCount();

// Runs work(i) for the items 0..count-1 on a few threads, a bounded number of items ahead, and
// hands each result to take(i, result) on the calling thread, in the order of the items, so a
// report built in take is the same as one built item by item. proceed(i) is asked on the calling
// thread before item i is taken (the place for progress and the stop flag); false stops: no
// further item is started, those under way are finished and dropped, and false is returned. An
// exception of work(i) is thrown from here when item i's turn comes, after the items before it
// were taken; one of proceed or take passes through at once. Either way the threads have ended
// when this returns. Items are handed to the threads in runs of up to longestRun consecutive
// ones (see WorkRunLength); items that each hold much memory until taken (whole copies) ask for
// runs of one.
template <typename R>
bool RunInOrder(int count, const std::function<bool(int)> &proceed, const std::function<R(int)> &work,
                const std::function<void(int, R &)> &take, int longestRun = 8);

// Items are handed out in runs of a few consecutive ones, so that a thread wakes and waits once
// per run instead of once per item (a medium's report is thousands of small items). A thread that
// is free takes the next run, so a thread that gets less of the processor (the caller shares one)
// holds no other back; a run goes into slot run % slots, and the caller takes the results in place.
// When it gives a run back, the run's results go to the thread that made them, which frees them
// before its next run: freed by the caller, the frees waited for the allocator's lock of the busy
// thread (most of a periodic report's futex calls, and 5 % of its time).
template <typename R>
class TOrderedWork
{
public:
    TOrderedWork(int count, const std::function<R(int)> &work, int workers, int run)
        : fCount(count), fRun(run), fWork(work), fSlots(static_cast<size_t>(workers) * SlotsPerWorker),
          fSpent(static_cast<size_t>(workers))
    {
        fThreads.reserve(static_cast<size_t>(workers));
        for (int t = 0; t < workers; ++t)
            fThreads.emplace_back([this, t] { Serve(t); });
    }

    ~TOrderedWork()
    {
        Stop();
        {
            const std::lock_guard lock(fMutex);
            if (fHeld >= 0)
                GiveBack(SlotOf(fHeld));
            fStop = true;
        }
        fFree.notify_all();
        for (std::thread &t : fThreads)
            t.join();
    }

    TOrderedWork(const TOrderedWork &) = delete;
    TOrderedWork &operator=(const TOrderedWork &) = delete;

    // Asks the threads to leave the runs under way at their next item (the caller stops).
    void Stop() { fStopping.store(true, std::memory_order_relaxed); }

    // The result of item i, the items being asked for in order; throws the item's exception. The
    // result stays the caller's until an item of a later run is asked for.
    R &Take(int i)
    {
        const int run = i / fRun;
        const size_t k = static_cast<size_t>(i - run * fRun);
        TSlot &slot = SlotOf(run);
        if (fHeld != run) {
            std::unique_lock lock(fMutex);
            if (fHeld >= 0) {
                // The run held so far is taken whole: its slot is free for the run that many
                // slots later, which one thread may now start.
                GiveBack(SlotOf(fHeld));
                fTaken = fHeld + 1;
                fFree.notify_one();
            }
            if (!slot.Ready || slot.Run != run) {
                fAwaited = run;
                fDone.wait(lock, [&] { return slot.Ready && slot.Run == run; });
                fAwaited = -1;
            }
            fHeld = run;
        }
        // The slot is the caller's until its run is given back: no thread writes it meanwhile.
        if (k < slot.Values.size())
            return slot.Values[k];
        Q_ASSERT(slot.Error);   // a run is cut short only by an error or by a stop
        std::rethrow_exception(slot.Error);
    }

private:
    // Enough runs ahead to keep every thread busy while the caller takes one, few enough to keep
    // the memory of the results small.
    static constexpr int SlotsPerWorker = 3;

    struct TSlot
    {
        int Run = -1;
        bool Ready = false;
        int Maker = -1;             // the thread that made the run
        std::vector<R> Values;      // of the run's items from its first on; fewer when one failed
        std::exception_ptr Error;   // of the item after the last value
    };

    int Runs() const { return (fCount + fRun - 1) / fRun; }
    int RunEnd(int run) const { return std::min(fCount, (run + 1) * fRun); }
    TSlot &SlotOf(int run) { return fSlots[static_cast<size_t>(run) % fSlots.size()]; }

    // Under the lock: the slot's results go to their maker's list, to be freed on its thread.
    void GiveBack(TSlot &slot)
    {
        slot.Ready = false;
        slot.Error = nullptr;
        if (!slot.Values.empty())
            fSpent[static_cast<size_t>(slot.Maker)].push_back(std::exchange(slot.Values, {}));
    }

    // The next run this thread may start, or -1 when the work is over; what it made and the
    // caller gave back meanwhile is handed over in spent.
    int NextRun(int thread, std::vector<std::vector<R>> &spent)
    {
        std::unique_lock lock(fMutex);
        fFree.wait(lock, [&] { return fStop || (fNext < Runs() && fNext < fTaken + static_cast<int>(fSlots.size())); });
        spent.swap(fSpent[static_cast<size_t>(thread)]);
        return fStop ? -1 : fNext++;
    }

    void Serve(int thread)
    {
        PrepareWorkerHeap();
        std::vector<std::vector<R>> spent;
        for (int run = NextRun(thread, spent); run >= 0; run = NextRun(thread, spent)) {
            spent.clear();   // freed here, unlocked
            std::vector<R> values;
            std::exception_ptr error;
            values.reserve(static_cast<size_t>(fRun));
            for (int i = run * fRun; i < RunEnd(run) && !fStopping.load(std::memory_order_relaxed); ++i) {
                try {
                    values.push_back(fWork(i));
                } catch (...) {
                    error = std::current_exception();
                    break;
                }
            }
            bool awaited = false;
            {
                const std::lock_guard lock(fMutex);
                TSlot &slot = SlotOf(run);
                slot.Run = run;
                slot.Ready = true;
                slot.Maker = thread;
                slot.Values = std::move(values);
                slot.Error = error;
                awaited = fAwaited == run;
            }
            // The caller sleeps only for the run it takes next: a wake-up for any other would
            // cost both threads a switch for nothing.
            if (awaited)
                fDone.notify_one();
        }
        spent.clear();
    }

    const int fCount;
    const int fRun;
    const std::function<R(int)> &fWork;
    std::vector<TSlot> fSlots;
    std::vector<std::vector<std::vector<R>>> fSpent;   // of each thread: runs given back, to free
    std::vector<std::thread> fThreads;
    std::mutex fMutex;
    std::condition_variable fFree;   // a slot was given back, or the work stops
    std::condition_variable fDone;   // the run the caller waits for is ready
    int fAwaited = -1;               // that run; -1 while the caller does not wait
    int fNext = 0;                   // the next run a thread starts
    int fTaken = 0;                  // runs taken whole
    int fHeld = -1;                  // the run the caller takes from (caller's thread only)
    bool fStop = false;
    std::atomic<bool> fStopping = false;
};

// Items per run: up to longestRun, so that a stop still lands within a few items, and never so
// many that a short list keeps a thread without work.
int WorkRunLength(int count, int workers, int longestRun);

template <typename R>
bool RunInOrder(int count, const std::function<bool(int)> &proceed, const std::function<R(int)> &work,
                const std::function<void(int, R &)> &take, int longestRun)
{
    const int workers = ReportWorkerCount();
    if (workers <= 1 || count <= 1) {
        for (int i = 0; i < count; ++i) {
            if (!proceed(i))
                return false;
            R value = work(i);
            take(i, value);
        }
        return true;
    }
    const int threads = std::min(workers, count);
    TOrderedWork<R> pool(count, work, threads, WorkRunLength(count, threads, longestRun));
    for (int i = 0; i < count; ++i) {
        if (!proceed(i)) {
            pool.Stop();
            return false;
        }
        take(i, pool.Take(i));
    }
    return true;
}
