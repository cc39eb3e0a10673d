#!/usr/bin/env bash
# The installed tree as an application sees it. Installs the build tree (built already, nothing
# is compiled again) under a staging root, checks it, moves it, then builds examples/app against
# it with find_package(OBRI) and with pkg-config and runs both on examples/block.txt.
#   consumers.sh BUILD_DIR SOURCE_DIR CXX [LINK_FLAGS]
# LINK_FLAGS: what the tree's own links need (the sanitizer runtimes).
set -euo pipefail
build=$1
source=$2
cxx=$3
link_flags=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
run() {  # run LOG command...: the command's output goes to LOG, shown when it fails
    local log=$1
    shift
    "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "$*"; }
}

# Everything lands below the prefix (stripped, as the README installs: debug information names
# the folder it was compiled in).
DESTDIR="$work/root" run "$work/install.log" cmake --install "$build" --prefix /obri --strip
[ "$(ls -A "$work/root")" = obri ] || fail "installed outside the prefix: $(ls -A "$work/root")"
staged=$work/root/obri
if grep -rlF -e "$build" -e "$(cd "$build" && pwd -P)" "$staged"; then
    fail "the installed files above name the build directory"
fi
[ -f "$staged/include/obri/kernel/solidcore.h" ] || fail "no umbrella header kernel/solidcore.h"
for d in tests bench fuzz tools examples; do
    [ ! -e "$staged/include/obri/$d" ] || fail "headers of $d installed"
done
# Every header an installed header includes is installed.
(cd "$staged/include/obri" && grep -rhoE '^#include "[^"]+"' . | sed -E 's/^#include "(.*)"$/\1/' | sort -u |
    while read -r h; do [ -f "$h" ] || echo "$h"; done) >"$work/missing"
[ ! -s "$work/missing" ] || fail "included but not installed: $(tr '\n' ' ' <"$work/missing")"

# Moved: nothing may depend on where it was installed.
prefix=$work/moved
mv "$staged" "$prefix"
config_version=$(find "$prefix" -name OBRIConfigVersion.cmake)
package_version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$config_version")
obri_version=$("$prefix/bin/obri" version)
[[ "$package_version" == "${obri_version#Obri version }."* ]] ||
    fail "package version $package_version, program's \"$obri_version\""

expect=$'faces 6\nedges 12\nvertices 8\nvolume 24'
cmake_args=(-G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug)

# find_package
run "$work/app.log" cmake -S "$source/examples/app" -B "$work/app" "${cmake_args[@]}" -DCMAKE_EXE_LINKER_FLAGS="$link_flags"
run "$work/app.log" cmake --build "$work/app"
out=$("$work/app/app" "$source/examples/block.txt") || fail "the find_package application failed"
[ "$out" = "$expect" ] || fail "the find_package application printed: $out"

# pkg-config
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name obri-crossings.pc)")
pc_cflags=$(pkg-config --cflags obri-crossings)
pc_libs=$(pkg-config --libs obri-crossings)
pc_rpath=-Wl,-rpath,$(pkg-config --variable=libdir obri-crossings)
# shellcheck disable=SC2086
run "$work/pc.log" "$cxx" -std=c++20 $pc_cflags "$source/examples/app/main.cpp" -o "$work/pc-app" $link_flags $pc_libs "$pc_rpath"
out=$("$work/pc-app" "$source/examples/block.txt") || fail "the pkg-config application failed"
[ "$out" = "$expect" ] || fail "the pkg-config application printed: $out"

# Linked against crossings alone, calling only the core, with the linker dropping unused
# libraries: crossings is still loaded (both ways).
probe=$(dirname "$0")/probe
run "$work/probe.log" cmake -S "$probe" -B "$work/probe" "${cmake_args[@]}" -DCMAKE_EXE_LINKER_FLAGS="-Wl,--as-needed $link_flags"
run "$work/probe.log" cmake --build "$work/probe"
run "$work/probe.log" "$work/probe/probe"
# shellcheck disable=SC2086
run "$work/probe.log" "$cxx" -std=c++20 $pc_cflags "$probe/probe.cpp" -o "$work/pc-probe" -Wl,--as-needed $link_flags $pc_libs "$pc_rpath"
run "$work/probe.log" "$work/pc-probe"

# Each library used alone: an application that includes only its umbrella header and calls one
# function of it links and runs, with find_package and with pkg-config.
each=$(dirname "$0")/each
mkdir -p "$work/each-src"
while IFS='|' read -r lib header call; do
    case $lib in '' | '#'*) continue ;; esac
    printf '#include "%s"\n#include <cstdio>\nint main() {\n    if (%s) return 0;\n    std::puts("%s failed");\n    return 1;\n}\n' \
        "$header" "$call" "$lib" >"$work/each-src/use_$lib.cpp"
done <"$each/consumers.txt"
run "$work/each.log" cmake -S "$each" -B "$work/each" "${cmake_args[@]}" -DEACH_SOURCES="$work/each-src" -DCMAKE_EXE_LINKER_FLAGS="$link_flags"
run "$work/each.log" cmake --build "$work/each"
pids=()
for src in "$work"/each-src/use_*.cpp; do
    name=$(basename "$src" .cpp)
    lib=${name#use_}
    run "$work/each.log" "$work/each/$name"
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
    # shellcheck disable=SC2046,SC2086
    "$cxx" -std=c++20 $(pkg-config --cflags "obri-$lib") "$src" -o "$work/each-src/$name-pc" $link_flags \
        $(pkg-config --libs "obri-$lib") "$pc_rpath" >"$work/each-src/$name-pc.log" 2>&1 &
    pids+=($!)
done
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || true
done
for src in "$work"/each-src/use_*.cpp; do
    name=$(basename "$src" .cpp)
    [ -x "$work/each-src/$name-pc" ] || { cat "$work/each-src/$name-pc.log" >&2; fail "pkg-config: ${name#use_} alone does not build"; }
    run "$work/each.log" "$work/each-src/$name-pc"
done

# A library that is not installed, or another major version, fails the configure and says why.
if cmake -S "$probe" -B "$work/nosuch" "${cmake_args[@]}" -DPROBE_COMPONENTS="crossings;nosuchlib" >"$work/nosuch.log" 2>&1; then
    fail "a missing component configured"
fi
grep -q "OBRI has no library nosuchlib" "$work/nosuch.log" || { cat "$work/nosuch.log" >&2; fail "no clear message"; }
if cmake -S "$probe" -B "$work/v4" "${cmake_args[@]}" -DPROBE_VERSION=4 >"$work/v4.log" 2>&1; then
    fail "version 4 configured against $package_version"
fi
echo "installed, moved and used by find_package and pkg-config"
