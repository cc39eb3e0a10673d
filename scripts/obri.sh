#!/usr/bin/env bash
# Runs the obri program with the given arguments, first building what it needs: the packages
# when one is missing, the release tree's configuration when there is none, and the obri target
# with the libraries it links (not the tests and benchmarks; scripts/test.sh builds those).
# The steps are reported on standard error, so that standard output is the program's alone.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
dir=build/release
if ! bash scripts/install-deps.sh --check; then
  echo "obri.sh: installing packages" >&2
  bash scripts/install-deps.sh >&2
fi
# The same configuration as scripts/build.sh release, so that both share one tree.
if [ ! -f "$dir/build.ninja" ]; then
  echo "obri.sh: configuring $dir" >&2
  args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  command -v ccache >/dev/null && args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$dir" "${args[@]}" >/dev/null
fi
echo "obri.sh: building obri" >&2
cmake --build "$dir" --target obri -j "${JOBS:-$(nproc)}" >&2
exec "$dir/tools/obri/obri" "$@"
