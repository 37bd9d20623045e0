#!/usr/bin/env bash
# Installs the Debian packages of the named groups, only those that are missing (needs root):
#   scripts/install-deps.sh <group>...
#   build     the plug-in (CMake also finds GoogleTest and Google Benchmark when it configures the project)
#   tests     the Linux tests: python3 with numpy and torch for the training pipeline's tests, espeak-ng and sox
#             for their speech, the serial OpenBLAS (the networks' small products run about ten times faster
#             than on the reference BLAS), xvfb for the host test's editor window
#   fuzz      clang and its runtime libraries: libFuzzer, address and undefined-behaviour sanitisers
#   windows   the Windows cross-build: MinGW-w64's posix-thread compilers, MinGW's zlib, dpkg-dev for the image
#             libraries' Debian sources
#   wine      the Windows tests: Wine on a virtual display
# When another install holds the package manager's lock, this waits for it (up to CARVELLE_APT_WAIT seconds,
# 1800 by default) instead of failing.
set -euo pipefail

declare -A groups=(
    [build]="cmake g++ make pkg-config ccache juce-modules-source nlohmann-json3-dev libgtest-dev libbenchmark-dev"
    [tests]="python3 python3-numpy python3-torch espeak-ng sox libopenblas0-serial xvfb"
    [fuzz]="clang libclang-rt-14-dev"
    [windows]="cmake make ccache juce-modules-source nlohmann-json3-dev libgtest-dev g++-mingw-w64-x86-64-posix
               libz-mingw-w64-dev dpkg-dev"
    [wine]="wine64 xvfb xauth"
)

packages=()
for group in "$@"; do
    [ -n "${groups[$group]:-}" ] || { echo "install-deps.sh: unknown group '$group' (${!groups[*]})" >&2; exit 2; }
    read -r -a members <<<"$(echo ${groups[$group]})"
    packages+=("${members[@]}")
done

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -gt 0 ] || exit 0

# True while apt or dpkg runs (read from /proc: nothing to install for it).
package_manager_busy() {
    local comm
    for comm in /proc/[0-9]*/comm; do
        case "$(cat "$comm" 2>/dev/null)" in apt | apt-get | aptitude | dpkg | unattended-upgr) return 0 ;; esac
    done
    return 1
}

# apt-get that waits for another run's locks: dpkg's lock through apt's own timeout, the package lists' lock
# (which that timeout does not cover) by trying again while another run is busy.
apt_get() {
    local deadline=$((SECONDS + ${CARVELLE_APT_WAIT:-1800}))
    until apt-get -o DPkg::Lock::Timeout="${CARVELLE_APT_WAIT:-1800}" "$@"; do
        if [ $SECONDS -ge $deadline ] || ! package_manager_busy; then
            return 1
        fi
        echo "Waiting for another package install to finish" >&2
        sleep 10
    done
}

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_get update -qq
apt_get install -y -qq "${missing[@]}"
