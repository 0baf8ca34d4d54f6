#!/bin/sh
# Runs each layout case in its own process, so each peak memory figure is that case's alone.
# Usage: bench/render/run.sh [build folder]
build=${1:-build}
prog="$build/bench/render/bench_render"
for n in 12500 25000 50000 100000; do
    for bm in BM_BlockModeToPdf BM_BlockModeToKeptPages; do
        "$prog" --benchmark_filter="^$bm/$n\$" --benchmark_repetitions=1 2>/dev/null | grep "^$bm"
    done
done
