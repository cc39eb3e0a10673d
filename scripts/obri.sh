#!/usr/bin/env bash
# Installs what is needed, builds, and runs the obri program with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh" >&2
bash "$here/scripts/build.sh" release >&2
exec "$here/build/release/tools/obri/obri" "$@"
