#pragma once

#include <condition_variable>
#include <exception>
#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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
// when this returns.
template <typename R>
bool RunInOrder(int count, const std::function<bool(int)> &proceed, const std::function<R(int)> &work,
                const std::function<void(int, R &)> &take);

template <typename R>
class TOrderedWork
{
public:
    TOrderedWork(int count, const std::function<R(int)> &work, int workers)
        : fCount(count), fWork(work), fSlots(static_cast<size_t>(workers) * SlotsPerWorker)
    {
        fThreads.reserve(static_cast<size_t>(workers));
        for (int t = 0; t < workers; ++t)
            fThreads.emplace_back([this] { Serve(); });
    }

    ~TOrderedWork()
    {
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

    // The result of item i, the items being asked for in order; throws the item's exception.
    R Take(int i)
    {
        TSlot &slot = fSlots[static_cast<size_t>(i) % fSlots.size()];
        std::unique_lock lock(fMutex);
        fDone.wait(lock, [&] { return slot.Ready && slot.Item == i; });
        std::optional<R> value = std::move(slot.Value);
        const std::exception_ptr error = slot.Error;
        slot = TSlot{};
        fTaken = i + 1;
        lock.unlock();
        fFree.notify_all();
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }

private:
    // Enough items ahead to keep every thread busy while the caller takes one, few enough to keep
    // the memory of the results small.
    static constexpr int SlotsPerWorker = 3;

    struct TSlot
    {
        int Item = -1;
        bool Ready = false;
        std::optional<R> Value;
        std::exception_ptr Error;
    };

    void Serve()
    {
        for (;;) {
            int i = 0;
            {
                std::unique_lock lock(fMutex);
                fFree.wait(lock, [&] {
                    return fStop || fNext >= fCount || fNext < fTaken + static_cast<int>(fSlots.size());
                });
                if (fStop || fNext >= fCount)
                    return;
                i = fNext++;
            }
            std::optional<R> value;
            std::exception_ptr error;
            try {
                value.emplace(fWork(i));
            } catch (...) {
                error = std::current_exception();
            }
            {
                const std::lock_guard lock(fMutex);
                TSlot &slot = fSlots[static_cast<size_t>(i) % fSlots.size()];
                slot.Item = i;
                slot.Ready = true;
                slot.Value = std::move(value);
                slot.Error = error;
            }
            fDone.notify_all();
        }
    }

    const int fCount;
    const std::function<R(int)> &fWork;
    std::vector<TSlot> fSlots;
    std::vector<std::thread> fThreads;
    std::mutex fMutex;
    std::condition_variable fFree;   // a slot was taken, or the work stops
    std::condition_variable fDone;   // an item is ready
    int fNext = 0;
    int fTaken = 0;
    bool fStop = false;
};

template <typename R>
bool RunInOrder(int count, const std::function<bool(int)> &proceed, const std::function<R(int)> &work,
                const std::function<void(int, R &)> &take)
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
    TOrderedWork<R> pool(count, work, std::min(workers, count));
    for (int i = 0; i < count; ++i) {
        if (!proceed(i))
            return false;
        R value = pool.Take(i);
        take(i, value);
    }
    return true;
}
