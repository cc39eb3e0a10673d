#!/usr/bin/env bash
# Installs what is needed, builds the normal and the sanitizer trees and runs every test in both,
# then runs each fuzz target of fuzz/ci_targets for a minute from a fixed seed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
status=0
for kind in release sanitize; do
  bash scripts/build.sh "$kind"
  echo "== tests: $kind"
  ctest --test-dir "build/$kind" -j "$(nproc)" --output-on-failure --timeout 300 || status=1
done
mapfile -t fuzz_targets < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' fuzz/ci_targets)
if [ ${#fuzz_targets[@]} -gt 0 ]; then
  echo "== fuzz: ${fuzz_targets[*]}"
  # A fixed seed: the run judges the tree, not the luck of one draw of mutations; a run of the
  # same seed for longer here finds first what this one would.
  FUZZ_ARGS="${FUZZ_ARGS:--seed=1}" bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}" "${fuzz_targets[@]}" || status=1
fi
exit $status
