#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in their
# own tree and runs each for a given time from its seed corpus.
#   scripts/fuzz.sh SECONDS [TARGET...]     (default: every target of fuzz/ci_targets; SECONDS 0
#   only builds)
# New inputs go to build/fuzz/work/TARGET, faults to build/fuzz/crashes/; the run fails when
# a target finds one. JOBS sets the build's parallelism, FUZZ_ARGS adds libFuzzer options.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' fuzz/ci_targets)
dir=build/fuzz
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  -DOBRI_SANITIZE=ON -DOBRI_FUZZ=ON)
command -v ccache >/dev/null && args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" "${args[@]}" >/dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target $(printf 'fuzz_%s ' "${targets[@]}")
[ "$seconds" -gt 0 ] || exit 0
mkdir -p "$dir/crashes"
# Leaks are checked at every input's end by the targets themselves (free lists); the
# sanitizers stop at the first fault.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for t in "${targets[@]}"; do
  work="$dir/work/$t"
  mkdir -p "$work"
  echo "== fuzz $t: ${seconds}s"
  # The work folder first: libFuzzer adds what it finds there, the seeds stay as they are.
  if ! "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$dir/crashes/$t-" ${FUZZ_ARGS:-} \
      "$work" "fuzz/corpus/$t" >"$dir/$t.log" 2>&1; then
    status=1
    echo "fuzz $t found a fault: see $dir/$t.log and $dir/crashes/"
    tail -n 40 "$dir/$t.log"
  fi
  grep -E '^(#[0-9]+ +DONE|stat::(number_of_executed_units|average_exec_per_sec|new_units_added))' "$dir/$t.log" |
    awk '!seen[$0]++' || true
done
exit $status
