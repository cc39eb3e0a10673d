#!/usr/bin/env bash
# Installs what is needed, builds the normal and the sanitizer trees and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
status=0
for kind in release sanitize; do
  bash scripts/build.sh "$kind"
  echo "== tests: $kind"
  ctest --test-dir "build/$kind" -j "$(nproc)" --output-on-failure --timeout 300 || status=1
done
exit $status
