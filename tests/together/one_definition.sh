#!/usr/bin/env bash
# No function, variable or class of the project is defined in two of its shared libraries.
#   one_definition.sh LIB.so...
# Counted are the strong definitions only (nm types T, D, B, R): template instances, inline
# functions and the vtables and type records of classes with inline key functions are emitted
# weak (W, V, u) wherever they are used and may repeat. A class counts as defined in a library
# when a strong member of it is; one whose strong members lie in two libraries is two classes.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 LIB.so LIB.so..." >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for lib in "$@"; do
    [ -f "$lib" ] || { echo "no such library: $lib" >&2; exit 2; }
    name=$(basename "$lib")
    # "ADDRESS TYPE NAME" -> "NAME<TAB>LIBRARY" for the strong definitions; the markers the
    # linker puts in every object (_init, _fini, _edata, _end, __bss_start) are not the code's.
    nm -DC --defined-only "$lib" |
        awk -v lib="$name" '$2 ~ /^[TDBR]$/ {
            $1 = ""; $2 = ""; sub(/^  /, "")
            if ($0 ~ /^(_init|_fini|_edata|_end|__bss_start)$/) next
            print $0 "\t" lib }' | sort -u >"$work/$name.syms"
done
cat "$work"/*.syms >"$work/all"
status=0
# One symbol in two libraries.
cut -f1 "$work/all" | sort | uniq -d >"$work/twice"
if [ -s "$work/twice" ]; then
    echo "defined in two libraries:"
    grep -F -f "$work/twice" "$work/all" | sort
    status=1
fi
# One class with strong members in two libraries: the qualifier of each member function (the
# name before its argument list, up to the last "::"), skipping special names and operators
# whose qualifier is not a class.
awk -F'\t' '{
        n = $1
        if (n ~ /^(vtable|typeinfo|typeinfo name|VTT|construction vtable|guard variable|non-virtual thunk|virtual thunk) /) next
        p = index(n, "(")
        if (p == 0) next
        n = substr(n, 1, p - 1)
        # Only a qualifier ending in a plain identifier (a class or namespace, not a template).
        q = n
        if (match(q, /::[^:]*$/) == 0) next
        q = substr(q, 1, RSTART - 1)
        if (q ~ /[<>]/ || q == "" || q ~ /^std(::|$)/ || q ~ /^__gnu_cxx(::|$)/) next
        print q "\t" $2
    }' "$work/all" | sort -u >"$work/classes"
cut -f1 "$work/classes" | uniq -d >"$work/split"
if [ -s "$work/split" ]; then
    echo "classes with members defined in two libraries:"
    while read -r q; do
        printf '  %s:' "$q"
        awk -F'\t' -v q="$q" '$1 == q { printf " %s", $2 }' "$work/classes"
        echo
    done <"$work/split"
    status=1
fi
[ $status -ne 0 ] || echo "no symbol or class defined in two of $# libraries"
exit $status
