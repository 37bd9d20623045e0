#!/usr/bin/env bash
# Renders the editor as a host first shows it (the default 463 x 600 window, a test tone playing) to docs/editor.png,
# the picture in the README. An optional argument is the window width (308 to 926).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
"$root/scripts/install-deps.sh" build

build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target CarvelleEditorShot -j"$(parallel_jobs 1280)"

mkdir -p "$root/docs"
"$build/tools/editorshot/CarvelleEditorShot" "$root/docs/editor.png" "$@"
