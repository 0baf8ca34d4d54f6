#pragma once

#include <condition_variable>
#include <exception>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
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
// per run instead of once per item (a medium's report is thousands of small items). Run r is made
// by thread r % threads into slot r % slots (slots a multiple of threads), and the caller takes
// the results in place: the thread that next fills the slot frees them. Each result is so freed
// by the thread whose heap it came from; freed by the caller, its frees waited for the allocator's
// lock of the busy thread (most of a periodic report's futex calls, and 5 % of its time).
template <typename R>
class TOrderedWork
{
public:
    TOrderedWork(int count, const std::function<R(int)> &work, int workers, int run)
        : fCount(count), fRun(run), fWorkers(workers), fWork(work),
          fSlots(static_cast<size_t>(workers) * SlotsPerWorker)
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
                // The run held so far is taken whole: its slot goes back to its thread.
                SlotOf(fHeld).Ready = false;
                fTaken = fHeld + 1;
                fFree.notify_all();
            }
            fDone.wait(lock, [&] { return slot.Ready && slot.Run == run; });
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
        std::vector<R> Values;      // of the run's items from its first on; fewer when one failed
        std::exception_ptr Error;   // of the item after the last value
    };

    int Runs() const { return (fCount + fRun - 1) / fRun; }
    int RunEnd(int run) const { return std::min(fCount, (run + 1) * fRun); }
    TSlot &SlotOf(int run) { return fSlots[static_cast<size_t>(run) % fSlots.size()]; }

    void Serve(int thread)
    {
        PrepareWorkerHeap();
        for (int run = thread; run < Runs(); run += fWorkers) {
            TSlot &slot = SlotOf(run);
            std::vector<R> values;
            {
                std::unique_lock lock(fMutex);
                fFree.wait(lock, [&] { return fStop || run < fTaken + static_cast<int>(fSlots.size()); });
                if (fStop)
                    return;
                // What the caller took from this slot, made by this thread: freed here, unlocked.
                values.swap(slot.Values);
                slot.Error = nullptr;
            }
            values.clear();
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
            {
                const std::lock_guard lock(fMutex);
                slot.Run = run;
                slot.Ready = true;
                slot.Values.swap(values);
                slot.Error = error;
            }
            fDone.notify_all();
        }
    }

    const int fCount;
    const int fRun;
    const int fWorkers;
    const std::function<R(int)> &fWork;
    std::vector<TSlot> fSlots;
    std::vector<std::thread> fThreads;
    std::mutex fMutex;
    std::condition_variable fFree;   // a slot was given back, or the work stops
    std::condition_variable fDone;   // a run is ready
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
