#!/usr/bin/env bash
# The import beside its ceiling: imports a mailbox (such as gen_mbox.py's,
# "gen_mbox.py 100000 FILE 7") with mbox_import_bench, then writes the rows
# it stored into the mail database again with sqlite_loop_bench, a plain
# SQLite loop with the same tables, indexes and durability and a commit
# after every 400 messages: once alone (the ceiling of the storing pass) and
# once reading and parsing the mailbox as it goes (the ceiling of the whole
# import, its conversion counted). Prints both shares.
# Both wait for the same syncs, whose time on a shared disk varies from run
# to run more than the two differ: with TMPDIR=/dev/shm (a tmpfs, where a
# sync costs nothing) the figures compare the work of the two alone.
#
#   bench/storing_ceiling.sh MAILBOX     (BUILD=build/release by default)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: bench/storing_ceiling.sh MAILBOX" >&2; exit 2; }
mailbox=$(realpath "$1")
build=${BUILD:-build/release}
work=$(mktemp -d "${TMPDIR:-/tmp}/vmceiling-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$build/bench/mbox_import_bench" --mbox "$mailbox" --dir "$work/home" 2>/dev/null | tee "$work/import.txt"
store=$(find "$work/home" -path '*/F*/vellamor.db' -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2)
"$build/bench/sqlite_loop_bench" "$store" "$work/loop.db" | tee "$work/loop.txt"
"$build/bench/sqlite_loop_bench" "$store" "$work/parsing.db" --mbox "$mailbox" | tee "$work/parsing.txt"

# Seconds of wall clock and of CPU: "in W s (C s CPU)".
wall() { sed -n "s/^$1.* in \([0-9.]*\) s.*(\([0-9.]*\) s CPU).*/\1/p" "$2"; }
cpu() { sed -n "s/^$1.* in \([0-9.]*\) s.*(\([0-9.]*\) s CPU).*/\2/p" "$2"; }
awk -v c="$(wall converted "$work/import.txt")" -v t="$(wall stored "$work/import.txt")" \
    -v cc="$(cpu converted "$work/import.txt")" -v ct="$(cpu stored "$work/import.txt")" \
    -v l="$(wall 'plain loop' "$work/loop.txt")" -v lc="$(cpu 'plain loop' "$work/loop.txt")" \
    -v p="$(wall 'plain loop' "$work/parsing.txt")" -v pc="$(cpu 'plain loop' "$work/parsing.txt")" 'BEGIN {
  s = t - c; sc = ct - cc
  printf "storing pass %.1f s (%.1f s CPU), plain loop %.1f s (%.1f s CPU): the storing pass runs at %.2f of its ceiling (%.2f in CPU)\n", s, sc, l, lc, l / s, lc / sc
  printf "whole import %.1f s (%.1f s CPU), plain loop parsing the mailbox %.1f s (%.1f s CPU): the import runs at %.2f of its ceiling (%.2f in CPU)\n", t, ct, p, pc, p / t, pc / ct
}'
