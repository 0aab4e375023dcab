#!/usr/bin/env bash
# The storing pass beside its ceiling: imports a generated mailbox of N
# messages (default 100000) with mbox_import_bench, then writes the rows it
# stored into the mail database again with sqlite_loop_bench, a plain SQLite
# loop with the same tables, indexes and durability and a commit after every
# 400 messages. Prints both and the storing pass's share of the ceiling.
#
#   bench/storing_ceiling.sh [N] [BUILD]     (BUILD: default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
messages=${1:-100000}
build=${2:-build/release}
work=$(mktemp -d "${TMPDIR:-/tmp}/vmceiling-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$build/bench/mbox_import_bench" --messages "$messages" --dir "$work/home" 2>/dev/null | tee "$work/import.txt"
store=$(find "$work/home" -path '*/F*/vellamor.db' -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2)
"$build/bench/sqlite_loop_bench" "$store" "$work/loop.db" | tee "$work/loop.txt"

# Storing = the whole import less its conversion.
# Seconds of wall clock and of CPU: "in W s (C s CPU)".
wall() { sed -n "s/^$1.* in \([0-9.]*\) s.*(\([0-9.]*\) s CPU).*/\1/p" "$2"; }
cpu() { sed -n "s/^$1.* in \([0-9.]*\) s.*(\([0-9.]*\) s CPU).*/\2/p" "$2"; }
awk -v c="$(wall converted "$work/import.txt")" -v t="$(wall stored "$work/import.txt")" \
    -v cc="$(cpu converted "$work/import.txt")" -v ct="$(cpu stored "$work/import.txt")" \
    -v l="$(wall 'plain loop' "$work/loop.txt")" -v lc="$(cpu 'plain loop' "$work/loop.txt")" 'BEGIN {
  s = t - c; sc = ct - cc
  printf "storing pass %.1f s (%.1f s CPU), plain loop %.1f s (%.1f s CPU): the storing pass runs at %.2f of the ceiling (%.2f in CPU)\n", s, sc, l, lc, l / s, lc / sc
}'
