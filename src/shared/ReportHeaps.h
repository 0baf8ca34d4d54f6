#pragma once

// The heap of a program that builds reports. A report touches some megabytes of fresh memory, and
// each fresh 4 KB page costs a fault (about 10 µs on a virtual machine: a periodic report took
// 2,800 of them); with glibc the heaps are asked for 2 MB pages instead, where the kernel has them
// (transparent huge pages "madvise" or "always"), and nothing is resident before it is used.
// Elsewhere, and under a sanitizer's own allocator, both calls do nothing.

// Called once, at the start of the program, before any thread: the main heap grows in steps of
// 16 MB of address space (each step was a system call), keeps up to 64 MB it no longer uses, and
// its first step is asked for 2 MB pages.
void PrepareReportHeaps();

// Called by each report thread before its work: the heap its allocations come from (glibc gives a
// thread a heap of its own) is asked for 2 MB pages, its first 2 MB, already touched, included.
void PrepareWorkerHeap();
