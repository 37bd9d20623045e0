#!/usr/bin/env bash
# Renders the editor as a host first shows it (the default 463 x 600 window, a test tone playing) to docs/editor.png,
# the picture in the README. An optional argument is the window width (308 to 926).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target CarvelleEditorShot -j"$(nproc)"

mkdir -p "$root/docs"
"$build/tools/editorshot/CarvelleEditorShot" "$root/docs/editor.png" "$@"
