#!/usr/bin/env bash
# Builds Carvelle.vst3 and installs it into ~/.vst3, where VST3 hosts on Linux look for plug-ins.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
"$root/scripts/install-deps.sh" build

build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target Carvelle_VST3 -j"$(parallel_jobs 1280)"

bundle="$build/plugin/Carvelle_artefacts/Release/VST3/Carvelle.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Carvelle.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Carvelle.vst3"
