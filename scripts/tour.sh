#!/usr/bin/env bash
# The tour: each obri command once on an example model, its output kept under docs/tour/ (a
# text file per step: the command lines as typed, then what they printed) and for draw, and for
# hidden, the picture as PNG.
#   scripts/tour.sh [OBRI]          writes docs/tour/ again
#   scripts/tour.sh --check [OBRI]  makes it afresh elsewhere and fails on any difference
# OBRI is the program, build/release/tools/obri/obri when not given.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
exe="$(realpath "${1:-$root/build/release/tools/obri/obri}")"
work="$(mktemp -d /tmp/obri_tour_XXXXXX)"
trap 'rm -rf "$work"' EXIT
out="$work/tour"
mkdir -p "$out" "$work/run"
# The commands run where examples/ is the project's, so that they read as a user types them.
ln -s "$root/examples" "$work/run/examples"
cd "$work/run"
obri() { "$exe" "$@"; }

# step NAME COMMAND...: each command line shown after "$ " and followed by what it printed.
step() {
  local name=$1
  shift
  : >"$out/$name.txt"
  for line in "$@"; do
    printf '$ %s\n' "$line" >>"$out/$name.txt"
    eval "$line" >>"$out/$name.txt" 2>&1
  done
}

# picture NAME PPM: the picture a step drew, as PNG.
picture() {
  python3 "$root/scripts/ppm_png.py" write "$2" "$out/$1.png"
  rm -f "$2"
}

step 01-version 'obri version'
step 02-info 'obri info examples/block.txt'
step 03-convert 'obri convert examples/block.txt block.bin --binary' 'obri info block.bin | sed -n 1,2p'
step 04-mass 'obri mass examples/holed_block.txt'
step 05-contains 'obri contains examples/holed_block.txt 2 1.5 1' 'obri contains examples/holed_block.txt 0.5 0.5 1'
step 06-raytest 'obri raytest examples/holed_block.txt -1 1.5 1 1 0 0'
step 07-hidden 'obri hidden examples/block.txt 10,8,6 2,1.5,1' \
  'obri draw examples/block.txt hidden.ppm 320 240 --view 8,6.5,5'
picture 07-hidden hidden.ppm
step 08-draw 'obri draw examples/holed_block.txt holed_block.ppm' \
  'obri draw examples/torus.txt torus.ppm 400 300 --view 0,-1,1'
picture 08-draw holed_block.ppm
picture 08-draw-torus torus.ppm
step 09-skin 'obri skin examples/circles.txt vase.txt' 'obri info vase.txt | tail -1'
step 10-romulus 'obri romulus examples/cube.xmt'
step 11-rwscript 'obri rwscript examples/block.txt block.rw' 'head -12 block.rw'
step 12-render-info 'obri render-info'
step 13-options 'obri options | sed -n 1,12p'

if [ $check = 0 ]; then
  rm -rf "$root/docs/tour"
  mkdir -p "$root/docs"
  cp -r "$out" "$root/docs/tour"
  exit 0
fi
# Texts byte for byte, pictures pixel for pixel (PNG compression may differ between zlib
# versions, the pixels may not).
status=0
want="$root/docs/tour"
if [ "$(cd "$want" && ls)" != "$(cd "$out" && ls)" ]; then
  echo "tour: docs/tour holds other files than the tour makes" >&2
  diff <(cd "$want" && ls) <(cd "$out" && ls) >&2 || true
  status=1
fi
for f in "$out"/*; do
  name=$(basename "$f")
  [ -e "$want/$name" ] || continue
  case $name in
  *.png)
    python3 "$root/scripts/ppm_png.py" same "$want/$name" "$f" || { echo "tour: $name differs" >&2; status=1; } ;;
  *)
    diff -u "$want/$name" "$f" >&2 || { echo "tour: $name differs" >&2; status=1; } ;;
  esac
done
[ $status = 0 ] || echo "tour: remake docs/tour with scripts/tour.sh once the change is meant" >&2
exit $status
