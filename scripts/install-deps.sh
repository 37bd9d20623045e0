#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing (needs root).
set -euo pipefail

# python3 with numpy and torch runs the training pipeline's tests, espeak-ng and sox render their speech, and the
# serial OpenBLAS runs the networks' small products about ten times faster than the reference BLAS; clang and its
# runtime libraries build the fuzz targets (libFuzzer, address and undefined-behaviour sanitisers); xvfb gives the
# editor's host test a display.
packages=(cmake g++ make pkg-config ccache juce-modules-source nlohmann-json3-dev libgtest-dev libbenchmark-dev
          python3 python3-numpy python3-torch espeak-ng sox libopenblas0-serial clang libclang-rt-14-dev xvfb)
# A caller's own packages, such as the Windows cross-build's (scripts/build-windows.sh).
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
fi
