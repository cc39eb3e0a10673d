#!/usr/bin/env bash
# Configures and builds one tree: scripts/build.sh [release|sanitize] [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
# Share the compiler cache between build trees of one checkout.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
kind=${1:-release}
dir=${2:-build/$kind}
args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
command -v ccache >/dev/null && args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
[ "$kind" = sanitize ] && args+=(-DOBRI_SANITIZE=ON)
cmake -S . -B "$dir" "${args[@]}" >/dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}"
