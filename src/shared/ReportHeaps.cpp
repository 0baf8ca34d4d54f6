#include "shared/ReportHeaps.h"

#include <cstdlib>   // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define PELVARO_HUGE_PAGE_HEAPS 1
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#endif

#ifdef PELVARO_HUGE_PAGE_HEAPS
namespace {

constexpr std::uintptr_t HugePage = 2 * 1024 * 1024;
constexpr int HeapStep = 16 * 1024 * 1024;
// glibc reserves the heap of a thread's arena at an address aligned to its size (twice the
// largest mmap threshold: 64 MB on 64-bit systems).
constexpr std::uintptr_t ThreadHeapSize = 64 * 1024 * 1024;
// Linux 6.1 and later make huge pages of memory already touched; older kernels refuse it.
constexpr int AdviseCollapse = 25;   // MADV_COLLAPSE

// Where the main heap (grown with brk) began when it was prepared; 0 when it was not, or when the
// allocator does not grow it with brk (then nothing here touches the heaps).
std::atomic<std::uintptr_t> gMainHeapStart = 0;

std::uintptr_t HeapBreak()
{
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

// The advice takes whole pages: addresses rounded to them, hence the casts from integers.
void *AddressOf(std::uintptr_t at)
{
    return reinterpret_cast<void *>(at);   // NOLINT(performance-no-int-to-ptr)
}

void AdviseHugePages(std::uintptr_t from, std::uintptr_t to)
{
    from = (from + HugePage - 1) & ~(HugePage - 1);
    to &= ~(HugePage - 1);
    if (from < to)
        madvise(AddressOf(from), to - from, MADV_HUGEPAGE);
}

} // namespace
#endif

void PrepareReportHeaps()
{
#ifdef PELVARO_HUGE_PAGE_HEAPS
    // mallopt is not thread-safe, and needs not be: this runs once, before any thread. Blocks up to
    // 32 MB (a long report's list of lines) come from the heaps too, so from their 2 MB pages.
    mallopt(M_TOP_PAD, HeapStep);                // NOLINT(concurrency-mt-unsafe)
    mallopt(M_TRIM_THRESHOLD, 4 * HeapStep);     // NOLINT(concurrency-mt-unsafe)
    mallopt(M_MMAP_THRESHOLD, 2 * HeapStep);     // NOLINT(concurrency-mt-unsafe)
    // One step's block makes the heap grow at once, by the step and the pad: that much address
    // space, untouched, is what is advised.
    void *step = std::malloc(HeapStep);   // NOLINT(cppcoreguidelines-no-malloc)
    const auto at = reinterpret_cast<std::uintptr_t>(step);
    const std::uintptr_t end = HeapBreak();
    if (step != nullptr && at < end) {
        AdviseHugePages(at, end);
        gMainHeapStart.store(at, std::memory_order_relaxed);
    }
    std::free(step);   // NOLINT(cppcoreguidelines-no-malloc)
#endif
}

void PrepareWorkerHeap()
{
#ifdef PELVARO_HUGE_PAGE_HEAPS
    const std::uintptr_t mainStart = gMainHeapStart.load(std::memory_order_relaxed);
    if (mainStart == 0)
        return;
    void *probe = std::malloc(1);   // NOLINT(cppcoreguidelines-no-malloc)
    const auto at = reinterpret_cast<std::uintptr_t>(probe);
    // A thread that shares the main heap (more threads than arenas) has nothing of its own.
    if (probe != nullptr && (at < mainStart || at >= HeapBreak())) {
        const std::uintptr_t heap = at & ~(ThreadHeapSize - 1);
        AdviseHugePages(heap, heap + ThreadHeapSize);
        madvise(AddressOf(heap), HugePage, AdviseCollapse);
    }
    std::free(probe);   // NOLINT(cppcoreguidelines-no-malloc)
#endif
}
