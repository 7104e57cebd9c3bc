#!/usr/bin/env bash
# Whole-process times of kqxs-kiemdinh on the real draw history: the last 365
# stored days, N = 30, T = 1, "Số nháy ra" descending, R = 10, at k = 4 and 5
# (targets on 2 cores: under 5 s and under 15 s), next to one kqxs-thongke run
# of the same setting for scale.
#
#   bench/kiemdinh-bench.sh [ARCHIVE.csv(.gz)]    (from the source folder, after a build)
#
# The archive (default: the shipped history) is imported into a temporary results file first. BIN (default
# build/bin), RUNS (default 5) and WORKERS (default: the machine's processors)
# change what is run. On a shared machine run it under the CPU lock.
set -euo pipefail

BIN=${BIN:-build/bin}
RUNS=${RUNS:-5}
ARCHIVE=${1:-data/xsmb.csv.gz}
WORKERS_OPTION=()
[ -n "${WORKERS:-}" ] && WORKERS_OPTION=(--workers "$WORKERS")

command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }
[ -f "$ARCHIVE" ] || { echo "no archive at $ARCHIVE" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$BIN/kqxs-import" "$ARCHIVE" --db "$tmp/KQXS.db" >/dev/null
newest=$(sqlite3 "$tmp/KQXS.db" "SELECT MAX(Ngay) FROM KQXS")

echo "machine: $(nproc) logical processors; history to $newest"
backtest="$BIN/kqxs-kiemdinh --db $tmp/KQXS.db --days 30 --top 10 --format csv ${WORKERS_OPTION[*]}"
hyperfine --warmup 1 --runs "$RUNS" --style basic \
  "$BIN/kqxs-thongke --db $tmp/KQXS.db --date $newest --k 4 --days 30 --results 10 --format csv" \
  "$backtest --k 4" \
  "$backtest --k 5"

# The summary of the k = 4 backtest, as it comes out.
$backtest --k 4 | tail -n 2
