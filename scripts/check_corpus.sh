#!/usr/bin/env bash
# Checks the committed fuzz seeds against make_corpus: every file it writes must be committed as
# it writes it now (the date of a save file's header aside), and every save file it writes must
# restore (`obri info`).
#   scripts/check_corpus.sh MAKE_CORPUS OBRI
set -euo pipefail
cd "$(dirname "$0")/.."
make_corpus=${1:?usage: scripts/check_corpus.sh MAKE_CORPUS OBRI}
obri=${2:?usage: scripts/check_corpus.sh MAKE_CORPUS OBRI}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$make_corpus" "$out"
# The 24 characters of the date: after "NT 24 " in text, after the string item of 24 bytes
# that follows the platform in binary.
undated() { perl -0777 -pe 's/( NT 24 ).{24}/$1 . ("*" x 24)/se; s/(NT\x07\x18).{24}/$1 . ("*" x 24)/se' "$1"; }
passed=0 failed=0
while IFS= read -r -d '' made; do
  rel=${made#"$out"/}
  seed=fuzz/corpus/$rel
  if [ ! -f "$seed" ]; then
    echo "not committed: $seed"
    failed=$((failed + 1))
  elif ! cmp -s <(undated "$made") <(undated "$seed"); then
    echo "differs from what make_corpus writes: $seed"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
  case $rel in
  restore_text/* | restore_binary/* | restore_history/* | part_load/*)
    if "$obri" info "$made" >/dev/null 2>&1; then
      passed=$((passed + 1))
    else
      echo "does not restore: $rel ($("$obri" info "$made" 2>&1 | tail -n 1))"
      failed=$((failed + 1))
    fi
    ;;
  esac
done < <(find "$out" -type f -print0 | sort -z)
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
