#!/usr/bin/env bash
# Whole-process times of kqxs-thongke over a fixed grid of settings on the real
# draw history: k 6, 8, 10; 7, 30, 90, 365 and 3000 days; thresholds 0-3 and 5;
# the five measures in both orders; 1, 500 and 50000 rows (2250 runs). Prints the
# distribution of the times and names the slowest settings. Each run is capped
# (a capped run counts as the cap and is marked ">="), so that a bad setting
# cannot hold the grid for hours.
#
#   bench/thongke-grid.sh [options]        (from the source folder, after a build)
#
#   --bin DIR         programs to time (default build/bin)
#   --before DIR      also time the kqxs-thongke of DIR on every setting, right
#                     after the first (alternating, so both meet the same load),
#                     and check that both print the same rows where both finish
#   --cap S           seconds a run may take (default 10)
#   --k LIST          set sizes (default "6 8 10"); likewise --days, --thresholds,
#                     --sorts (0-4), --orders (0 1) and --results
#   --sample M        a fixed subset of M settings spread over the grid (the same
#                     M settings on every call)
#   --workers W       worker threads (default: the machine's processors)
#   --slowest S       settings to name (default 15)
#   --archive FILE    history to import (default data/xsmb.csv.gz)
#   --out FILE        keep every run as tab-separated lines
#
# On a shared machine run it under the CPU lock.
set -euo pipefail

BIN=build/bin
BEFORE=
CAP=10
KS="6 8 10"
DAYS="7 30 90 365 3000"
THRESHOLDS="0 1 2 3 5"
SORTS="0 1 2 3 4"
ORDERS="0 1"
RESULTS="1 500 50000"
SAMPLE=0
WORKERS=
SLOWEST=15
ARCHIVE=data/xsmb.csv.gz
OUT=

while [ $# -gt 0 ]; do
  case "$1" in
    --bin) BIN=$2; shift 2 ;;
    --before) BEFORE=$2; shift 2 ;;
    --cap) CAP=$2; shift 2 ;;
    --k) KS=$2; shift 2 ;;
    --days) DAYS=$2; shift 2 ;;
    --thresholds) THRESHOLDS=$2; shift 2 ;;
    --sorts) SORTS=$2; shift 2 ;;
    --orders) ORDERS=$2; shift 2 ;;
    --results) RESULTS=$2; shift 2 ;;
    --sample) SAMPLE=$2; shift 2 ;;
    --workers) WORKERS=$2; shift 2 ;;
    --slowest) SLOWEST=$2; shift 2 ;;
    --archive) ARCHIVE=$2; shift 2 ;;
    --out) OUT=$2; shift 2 ;;
    -h|--help) sed -n '2,27p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

[ -x "$BIN/kqxs-thongke" ] || { echo "no $BIN/kqxs-thongke" >&2; exit 1; }
[ -z "$BEFORE" ] || [ -x "$BEFORE/kqxs-thongke" ] || { echo "no $BEFORE/kqxs-thongke" >&2; exit 1; }
[ -f "$ARCHIVE" ] || { echo "no archive at $ARCHIVE" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$BIN/kqxs-import" "$ARCHIVE" --db "$tmp/KQXS.db" >/dev/null
newest=$(sqlite3 "$tmp/KQXS.db" "SELECT MAX(Ngay) FROM KQXS")
# The chosen day is the day after the newest stored one: every window ends there.
chosen=$(date -d "$newest + 1 day" +%F)
workerOption=()
[ -n "$WORKERS" ] && workerOption=(--workers "$WORKERS")

settings=()
for k in $KS; do for days in $DAYS; do for t in $THRESHOLDS; do
  for sort in $SORTS; do for order in $ORDERS; do for n in $RESULTS; do
    settings+=("$k $days $t $sort $order $n")
  done; done; done
done; done; done
total=${#settings[@]}
if [ "$SAMPLE" -gt 0 ] && [ "$SAMPLE" -lt "$total" ]; then
  # A fixed spread: setting i is taken when (i * 7919) mod total falls below M.
  picked=()
  for i in "${!settings[@]}"; do
    [ $(( (i * 7919) % total )) -lt "$SAMPLE" ] && picked+=("${settings[$i]}")
  done
  settings=("${picked[@]}")
fi

# One timed run: prints "seconds status" (status ok, cap or the exit code) and
# leaves the rows in $3.
timed() {
  local bin=$1 args=$2 rows=$3 start end rc=0
  start=$(date +%s%N)
  timeout -s KILL "$CAP" "$bin/kqxs-thongke" --db "$tmp/KQXS.db" --date "$chosen" \
    ${workerOption[@]+"${workerOption[@]}"} $args --format csv >"$rows" 2>/dev/null || rc=$?
  end=$(date +%s%N)
  local seconds
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
  if [ "$rc" -eq 137 ]; then echo "$CAP cap"; elif [ "$rc" -ne 0 ]; then echo "$seconds rc$rc"; else echo "$seconds ok"; fi
}

echo "machine: $(nproc) logical processors; history to $newest; chosen day $chosen"
echo "settings: ${#settings[@]} of $total; cap ${CAP} s${BEFORE:+; before: $BEFORE}"
results="$tmp/results.tsv"
: >"$results"
mismatches=0
n=0
for s in "${settings[@]}"; do
  read -r k days t sort order count <<<"$s"
  args="--k $k --days $days --threshold $t --sort $sort --order $order --results $count"
  read -r after afterStatus < <(timed "$BIN" "$args" "$tmp/after.csv")
  line="$k	$days	$t	$sort	$order	$count	$after	$afterStatus"
  if [ -n "$BEFORE" ]; then
    read -r before beforeStatus < <(timed "$BEFORE" "$args" "$tmp/before.csv")
    same=-
    if [ "$afterStatus" = ok ] && [ "$beforeStatus" = ok ]; then
      if cmp -s "$tmp/after.csv" "$tmp/before.csv"; then same=same; else same=DIFFERENT; mismatches=$((mismatches + 1)); fi
    fi
    line="$line	$before	$beforeStatus	$same"
  fi
  echo "$line" >>"$results"
  n=$((n + 1))
  [ $((n % 50)) -eq 0 ] && echo "  $n runs done" >&2
done
[ -n "$OUT" ] && cp "$results" "$OUT"

# Distribution and slowest settings of one time column (7: this build, 9: before).
report() {
  local column=$1 title=$2
  echo
  echo "== $title: whole-process seconds over ${#settings[@]} settings"
  cut -f"$column" "$results" | sort -g | awk -v cap="$CAP" '
    { t[NR] = $1; sum += $1 }
    function pct(p,  i) { i = int(p * NR + 0.999999); if (i < 1) i = 1; if (i > NR) i = NR; return t[i] }
    END {
      if (NR == 0) exit
      printf "min %.3f  p50 %.3f  p90 %.3f  p95 %.3f  p99 %.3f  max %.3f  sum %.1f\n",
        t[1], pct(0.5), pct(0.9), pct(0.95), pct(0.99), t[NR], sum
      split("0.1 0.5 1 2 5 10 60", edges, " ")
      line = ""
      for (e = 1; e <= 7; e++) {
        c = 0; for (i = 1; i <= NR; i++) if (t[i] < edges[e]) c++
        if (edges[e] <= cap) line = line sprintf("  <%ss %d", edges[e], c)
      }
      c = 0; for (i = 1; i <= NR; i++) if (t[i] >= cap) c++
      print "runs" line "  capped " c
    }'
  awk -F'\t' -v c="$column" '{ print $1 }' "$results" | sort -un | while read -r k; do
    awk -F'\t' -v c="$column" -v k="$k" -v cap="$CAP" '$1 == k { n++; if ($c < 1) a++; if ($c < 10) b++; if ($c >= cap) x++; if ($c > m) m = $c }
      END { printf "  k=%s: %d runs, under 1 s %d, under 10 s %d, capped %d, slowest %.3f\n", k, n, a, b, x, m }' "$results"
  done
  echo "slowest $SLOWEST (k days threshold sort order results: seconds):"
  # head closes the pipe early: sort's SIGPIPE must not end the script.
  { sort -t$'\t' -k"$column,$column"gr "$results" || true; } | head -n "$SLOWEST" |
    awk -F'\t' -v c="$column" -v cap="$CAP" '{ printf "  k=%s days=%s T=%s sort=%s order=%s N=%s: %s%.3f\n",
      $1, $2, $3, $4, $5, $6, ($c >= cap ? ">=" : ""), $c }'
}

report 7 "$BIN"
if [ -n "$BEFORE" ]; then
  report 9 "$BEFORE (before)"
  echo
  echo "rows compared where both finished: $(awk -F'\t' '$11 != "-"' "$results" | wc -l), different: $mismatches"
fi
