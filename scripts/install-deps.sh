#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks use (--bench: and the peer).
# --check installs nothing: its status says whether every package is present.
set -euo pipefail
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
# clang and libclang-rt-dev (the runtimes of -fsanitize=fuzzer for the default clang) build
# the fuzz targets; pkgconf builds the test application against the installed libraries.
# gllink draws through Mesa: GL and GLU headers, and the off-screen OSMesa that carries GL.
# python3 turns the tour's pictures into PNG files and compares them (scripts/ppm_png.py).
pkgs=(cmake ninja-build g++ ccache libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev pkgconf
  libgl1-mesa-dev libglu1-mesa-dev libosmesa6-dev python3)
# --bench: also the peer kernel that bench/peer compares against (its topology headers include
# one that Debian ships with the visualization package).
if [ "${1:-}" = "--bench" ]; then
  pkgs+=(libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev libocct-visualization-dev libtbb-dev)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ $check = 1 ]; then
  [ ${#missing[@]} -eq 0 ]
  exit
fi
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi
