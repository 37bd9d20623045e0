#!/usr/bin/env bash
# Cross-builds Carvelle.vst3 for Windows x64 with Debian's MinGW-w64 and JUCE, into
# build/windows/plugin/Carvelle_artefacts/Release/VST3/Carvelle.vst3 (needs root to install missing packages):
#   scripts/build-windows.sh [target...]      (default: the plug-in, Carvelle_VST3)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
source "$root/scripts/jobs.sh"
# A MinGW compile of a JUCE module takes up to about 1.5 GB.
jobs=$(parallel_jobs 1536)

"$root/scripts/install-deps.sh" windows

"$root/scripts/build-windows-deps.sh" "$build/windows-deps"

cmake -S "$root" -B "$build/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCARVELLE_WINDOWS_DEPS="$build/windows-deps/prefix"
cmake --build "$build/windows" -j"$jobs" --target "${@:-Carvelle_VST3}"

echo "Built $build/windows/plugin/Carvelle_artefacts/Release/VST3/Carvelle.vst3"
