#!/usr/bin/env bash
# Cross-builds the Windows bundle and the Windows tests, then runs them under Wine on a virtual display. The host
# test compares the Windows bundle's render with the Linux bundle's, which the Linux host test writes: run
# scripts/test.sh, or the Linux host test alone as the README shows, before this script.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
linux_render="$build/tests/host/render-linux.f32"

# One Wine server for the whole run, so each test program starts in a fraction of a second instead of booting
# Wine anew. Runs on the virtual display: JUCE's message thread needs a display, even in console programs.
run_tests_under_wine() {
    /usr/lib/wine/wineserver -p
    /usr/lib/wine/wine64 wineboot --init
    local status=0
    ctest --test-dir "$build/windows" --output-on-failure -j"$(nproc)" || status=$?
    /usr/lib/wine/wineserver -k
    return $status
}

if [ "${1:-}" = --under-display ]; then
    run_tests_under_wine
    exit
fi

if [ ! -f "$linux_render" ]; then
    echo "$linux_render is missing: the Linux host test writes it. Run scripts/test.sh, or the Linux host test" \
         "alone (see the README), first." >&2
    exit 1
fi

"$root/scripts/install-deps.sh" wine
"$root/scripts/build-windows.sh" Carvelle_VST3 CarvelleTests CarvelleHostTest

# A Wine prefix of its own for every run (whatever the tests write under the user's folders lands in it), without
# the .NET and HTML engines Wine would otherwise offer to download when it creates the prefix.
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export CARVELLE_REFERENCE_RENDER="Z:$linux_render"
trap 'rm -rf "$WINEPREFIX"' EXIT

xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$0" --under-display
