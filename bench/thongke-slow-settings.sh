#!/usr/bin/env bash
# Whole-process CPU and wall seconds of kqxs-thongke on the settings users ask
# for that have been slow (sets of 5-10 lô over long windows, high thresholds,
# the mean gap), 500 rows, 2 workers, on the real draw history, and the share
# of the sets each run visited (--stats). With --before, each setting runs on
# both programs in turn, and the rows of the two are compared.
#
#   bench/thongke-slow-settings.sh [--bin DIR] [--before DIR] [--cap S]
#
#   --bin DIR      programs to time (default build/bin; kqxs-import is taken from it)
#   --before DIR   also time the kqxs-thongke of DIR, right after each run
#   --cap S        seconds a run may take (default 120)
set -euo pipefail

BIN=build/bin
BEFORE=
CAP=120
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) BIN=$2; shift 2 ;;
    --before) BEFORE=$2; shift 2 ;;
    --cap) CAP=$2; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x "$BIN/kqxs-thongke" ] || { echo "no $BIN/kqxs-thongke" >&2; exit 1; }
[ -z "$BEFORE" ] || [ -x "$BEFORE/kqxs-thongke" ] || { echo "no $BEFORE/kqxs-thongke" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$BIN/kqxs-import" data/xsmb.csv.gz --db "$tmp/KQXS.db" >/dev/null
newest=$(sqlite3 "$tmp/KQXS.db" "SELECT MAX(Ngay) FROM KQXS")
chosen=$(date -d "$newest + 1 day" +%F)
echo "history to $newest; chosen day $chosen; cap $CAP s"
printf '%-28s %-8s %10s %10s %-8s %s\n' setting program cpu wall rows visited

# k days threshold sort order (sort: 0 Số nháy ra, 1 Số ngày về, 2 Tỷ lệ ra đều).
settings=(
  "6 3000 2 1 0" "5 3000 1 1 0" "5 3000 2 1 0"
  "6 365 1 1 0" "7 365 1 1 0" "8 365 1 1 0" "9 365 1 1 0" "10 365 1 1 0"
  "8 365 1 1 1" "8 365 1 2 1" "8 90 1 2 0" "8 30 2 2 1" "8 30 5 1 0" "8 90 3 2 0"
  "6 365 1 2 0" "6 90 3 2 0" "7 90 3 2 0"
)
run() {
  local bin=$1 k=$2 days=$3 t=$4 sort=$5 order=$6 rc=0
  /usr/bin/time -f "%U %S %e" -o "$tmp/time" timeout -s KILL "$CAP" "$bin/kqxs-thongke" \
    --db "$tmp/KQXS.db" --date "$chosen" --days "$days" --k "$k" --threshold "$t" \
    --sort "$sort" --order "$order" --results 500 --workers 2 --format csv --stats \
    >"$tmp/rows" 2>"$tmp/stats" || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "capped"
  else
    awk '{ printf "%10.2f %10.2f ", $1 + $2, $3 }' "$tmp/time"
    # The share of the sets the run visited, from the --stats line.
    printf '%s %s\n' "$(md5sum <"$tmp/rows" | cut -c1-8)" \
      "$(grep -o '([^)]*%)' "$tmp/stats" | head -1 | tr -d '()')"
  fi
}
for s in "${settings[@]}"; do
  read -r k days t sort order <<<"$s"
  name="k=$k days=$days T=$t sort=$sort order=$order"
  printf '%-28s %-8s %s\n' "$name" after "$(run "$BIN" $k $days $t $sort $order)"
  [ -z "$BEFORE" ] || printf '%-28s %-8s %s\n' "" before "$(run "$BEFORE" $k $days $t $sort $order)"
done
