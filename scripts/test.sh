#!/usr/bin/env bash
# Builds the plug-in, the tests and the benchmarks, then runs every test (the host test loads the built VST3).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

# The Windows bundle: cross-built, tested under Wine, and its render compared with the Linux bundle's.
"$root/scripts/test-windows.sh"
