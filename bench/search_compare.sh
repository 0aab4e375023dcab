#!/usr/bin/env bash
# Searchable sooner and searches beside notmuch, mairix and mu, on one
# mailbox of generated mail (such as gen_mbox.py's: "gen_mbox.py 100000 FILE
# 7", and "gen_mbox.py 100 NEW 8" for new messages):
#  - until searchable: our import and full indexing run through the real
#    windows (searchable_bench), notmuch new over a maildir of the same mail,
#    mairix over mailboxes of it, mu index over the maildir;
#  - each NEW mailbox: the new messages made searchable (import and partial
#    run; notmuch new, mairix, mu index after the new mail was added);
#  - the searches of prosearch_bench (one word, three-word AND and OR, a
#    prefix, a two-word phrase; the words it picks from our word list): ours
#    in the process (prosearch_bench) and as whole commands (prosearch_bench
#    --count), beside notmuch count, mairix with its plain words (and with
#    b: for the body) and mu find, each a whole command, median of five.
# A program that is not installed is named and left out (Debian: apt-get
# install notmuch mairix maildir-utils); mairix has no phrase search.
#
#   bench/search_compare.sh MAILBOX [NEW ...]     (BUILD=build/release by default)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: bench/search_compare.sh MAILBOX [NEW ...]" >&2; exit 2; }
mailbox=$(realpath "$1")
shift
added=()
for f in "$@"; do added+=("$(realpath "$f")"); done
build=${BUILD:-build/release}
work=$(mktemp -d "${TMPDIR:-/tmp}/vmsearch-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Wall-clock seconds of a command, with three decimals.
seconds() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  awk -v d=$((t1 - t0)) 'BEGIN { printf "%.3f", d / 1e9 }'
}

# The median wall-clock milliseconds of five runs of a command.
median_ms() {
  local runs=()
  for _ in 1 2 3 4 5; do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    runs+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p | awk '{printf "%.1f", $1 / 1000}'
}

# The messages of mailboxes as maildir files (DIR/cur), numbered from FIRST;
# and as mailboxes of at most 50000 messages each (mairix reads no more from
# one), named PREFIX-1, PREFIX-2, ...
to_maildir() {
  python3 - "$@" <<'EOF'
import os, sys
out, first = sys.argv[1], int(sys.argv[2])
os.makedirs(out + "/cur", exist_ok=True); os.makedirs(out + "/new", exist_ok=True); os.makedirs(out + "/tmp", exist_ok=True)
n = first
for path in sys.argv[3:]:
    msg = None
    for line in open(path, "rb"):
        if line.startswith(b"From "):
            if msg is not None:
                open("%s/cur/%d:2," % (out, n), "wb").write(b"".join(msg)); n += 1
            msg = []
        elif msg is not None:
            msg.append(line)
    if msg is not None:
        open("%s/cur/%d:2," % (out, n), "wb").write(b"".join(msg)); n += 1
print(n)
EOF
}
to_mboxes() {
  python3 - "$@" <<'EOF'
import sys
prefix, paths = sys.argv[1], sys.argv[2:]
part, count, out = 0, 0, None
for path in paths:
    for line in open(path, "rb"):
        if line.startswith(b"From "):
            if out is None or count == 50000:
                part += 1; count = 0
                if out: out.close()
                out = open("%s-%d" % (prefix, part), "wb")
            count += 1
        if out: out.write(line)
if out: out.close()
EOF
}

echo "== ours"
add_args=()
for f in "${added[@]}"; do add_args+=(--add "$f"); done
"$build/bench/searchable_bench" --mbox "$mailbox" "${add_args[@]}" --dir "$work/vellamor" 2>/dev/null |
  grep -E "^(import|full|partial|until|new)"
"$build/bench/prosearch_bench" "$work/vellamor"
mapfile -t queries < <("$build/bench/prosearch_bench" "$work/vellamor" --words)
echo "whole commands, median of five:"
for q in "${queries[@]}"; do
  read -r -a w <<<"$q"
  printf '  %-8s %-40s %8s found %8s ms\n' "${w[0]}" "${w[*]:1}" \
    "$("$build/bench/prosearch_bench" "$work/vellamor" --count "${w[@]}")" \
    "$(median_ms "$build/bench/prosearch_bench" "$work/vellamor" --count "${w[@]}")"
done

# The words joined by a separator.
join() {
  local sep=$1 out=$2
  shift 2
  for w in "$@"; do out+="$sep$w"; done
  echo "$out"
}

# The queries in the others' words (lower case).
query_of() {  # PROGRAM KIND WORD...
  local program=$1 kind=$2
  shift 2
  local words=("${@,,}")
  case "$program:$kind" in
    notmuch:and | mu:and) join " and " "${words[@]}" ;;
    notmuch:or | mu:or) join " or " "${words[@]}" ;;
    notmuch:prefix | mu:prefix) echo "${words[0]}*" ;;
    notmuch:phrase | mu:phrase) echo "\"$(join " " "${words[@]}")\"" ;;
    mairix:and) join "," "${words[@]}" ;;
    mairix:or) join "/" "${words[@]}" ;;
    mairix:prefix) echo "^${words[0]}=" ;;
  esac
}

total=$(to_maildir "$work/maildir" 1 "$mailbox")
to_mboxes "$work/mbox" "$mailbox"

if command -v notmuch >/dev/null; then
  echo "== notmuch"
  export NOTMUCH_CONFIG="$work/notmuch-config"
  printf '[database]\npath=%s\n[user]\nname=Bench\nprimary_email=owner@example.net\n[new]\ntags=\n[search]\nexclude_tags=\n' \
    "$work/maildir" >"$NOTMUCH_CONFIG"
  echo "until searchable: $(seconds notmuch new --quiet) s"
  next=$total
  for f in "${added[@]}"; do
    next=$(to_maildir "$work/maildir" "$next" "$f")
    echo "new messages searchable: $(seconds notmuch new --quiet) s"
  done
  for q in "${queries[@]}"; do
    read -r -a w <<<"$q"
    query=$(query_of notmuch "${w[@]}")
    printf '  %-8s %-40s %8s found %8s ms\n' "${w[0]}" "$query" "$(notmuch count "$query")" \
      "$(median_ms notmuch count "$query")"
  done
else
  echo "notmuch: not installed"
fi

if command -v mairix >/dev/null; then
  echo "== mairix"
  printf 'base=%s\nmbox=mbox-*\ndatabase=%s\nmfolder=%s\nmformat=mbox\n' "$work" "$work/mairix.db" \
    "$work/mairix-found" >"$work/mairixrc"
  echo "until searchable: $(seconds mairix -f "$work/mairixrc") s"
  part=$(ls "$work"/mbox-* | wc -l)
  for f in "${added[@]}"; do
    part=$((part + 1))
    cp "$f" "$work/mbox-$part"
    echo "new messages searchable: $(seconds mairix -f "$work/mairixrc") s"
  done
  for q in "${queries[@]}"; do
    read -r -a w <<<"$q"
    [ "${w[0]}" = phrase ] && { echo "  phrase: no phrase search"; continue; }
    query=$(query_of mairix "${w[@]}")
    for where in "" "b:"; do
      printf '  %-8s %-40s %8s found %8s ms\n' "${w[0]}" "$where$query" \
        "$(mairix -f "$work/mairixrc" -r "$where$query" | wc -l)" \
        "$(median_ms mairix -f "$work/mairixrc" -r "$where$query")"
    done
  done
else
  echo "mairix: not installed"
fi

if command -v mu >/dev/null; then
  echo "== mu"
  rm -rf "$work/maildir-mu"
  total=$(to_maildir "$work/maildir-mu" 1 "$mailbox")
  mu init --muhome="$work/mu" --maildir="$work/maildir-mu" >/dev/null
  echo "until searchable: $(seconds mu index --muhome="$work/mu") s"
  next=$total
  for f in "${added[@]}"; do
    next=$(to_maildir "$work/maildir-mu" "$next" "$f")
    echo "new messages searchable: $(seconds mu index --muhome="$work/mu") s"
  done
  for q in "${queries[@]}"; do
    read -r -a w <<<"$q"
    query=$(query_of mu "${w[@]}")
    printf '  %-8s %-40s %8s found %8s ms\n' "${w[0]}" "$query" \
      "$(mu find --muhome="$work/mu" --fields=l "$query" 2>/dev/null | wc -l)" \
      "$(median_ms mu find --muhome="$work/mu" --fields=l "$query")"
  done
else
  echo "mu: not installed"
fi
