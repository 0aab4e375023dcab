#!/usr/bin/env bash
# The professional search beside notmuch and mairix on one corpus: the
# messages of prosearch_bench (N, default 100000, of W distinct words each,
# default 100), searched by it in their
# word index, and written as mail (a maildir for notmuch, a mailbox for
# mairix) for the other two, which index them and then run a three-word AND
# and a two-word phrase as whole commands (median of five runs). A program
# that is not installed is named and left out (Debian: apt-get install
# notmuch mairix); mairix has no phrase search.
#
#   bench/search_compare.sh [N] [W] [BUILD]     (BUILD: default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
messages=${1:-100000}
words=${2:-100}
build=${3:-build/release}
work=$(mktemp -d "${TMPDIR:-/tmp}/vmsearch-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$build/bench/prosearch_bench" --messages "$messages" --words "$words" "$work/vellamor"
"$build/bench/prosearch_bench" --messages "$messages" --words "$words" --export "$work/mail"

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

if command -v notmuch >/dev/null; then
  export NOTMUCH_CONFIG="$work/notmuch-config"
  printf '[database]\npath=%s\n[user]\nname=Bench\nprimary_email=owner@example.com\n[new]\ntags=\n[search]\nexclude_tags=\n' \
    "$work/mail/maildir" >"$NOTMUCH_CONFIG"
  t0=$(date +%s)
  notmuch new --quiet
  echo "notmuch: indexed $messages messages in $(($(date +%s) - t0)) s"
  echo "notmuch: AND, 3 words (q1 q2 q3)  $(notmuch count 'q1 and q2 and q3') found  $(median_ms notmuch search --output=files 'q1 and q2 and q3') ms"
  echo "notmuch: phrase \"q1 q2\"           $(notmuch count '"q1 q2"') found  $(median_ms notmuch search --output=files '"q1 q2"') ms"
else
  echo "notmuch: not installed"
fi

if command -v mairix >/dev/null; then
  printf 'base=%s\nmbox=mbox-*\ndatabase=%s\nmfolder=%s\nmformat=mbox\n' "$work/mail" "$work/mairix.db" \
    "$work/mairix-found" >"$work/mairixrc"
  t0=$(date +%s)
  mairix -f "$work/mairixrc" >/dev/null
  echo "mairix: indexed $messages messages in $(($(date +%s) - t0)) s"
  echo "mairix: AND, 3 words (b:q1,q2,q3)  $(median_ms mairix -f "$work/mairixrc" b:q1,q2,q3) ms"
  echo "mairix: phrase: no phrase search"
else
  echo "mairix: not installed"
fi
