#!/usr/bin/env bash
# Builds the plug-in, the tests and the benchmarks, then runs every test (the host test loads the built VST3);
# then builds the fuzz targets with clang and the sanitisers, which replay their corpora and fuzz briefly; last
# the Windows bundle and its tests under Wine (scripts/test-windows.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
# Every package the whole run needs, before any of it starts.
"$root/scripts/install-deps.sh" build tests fuzz windows wine

build="$root/build"
jobs=$(parallel_jobs 1280)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs"
# The host test opens the plug-in's editor in a real window: without a display, on a virtual one.
if [ -z "${DISPLAY:-}" ]; then
    source "$root/scripts/virtual-display.sh"
fi

ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

fuzz="$build/fuzz"
cmake -S "$root" -B "$fuzz" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCARVELLE_FUZZ=ON
cmake --build "$fuzz" -j"$jobs" --target StateFuzzer ModelFuzzer SettingsFuzzer
ctest --test-dir "$fuzz" --output-on-failure -j2

# The Windows bundle: cross-built, tested under Wine, and its render compared with the Linux bundle's.
"$root/scripts/test-windows.sh"
