#!/usr/bin/env bash
# Pictures of the windows for a person to look at: builds kqxs_window_shots
# and runs it on a real display (Xvfb with a window manager) over a copy of
# the shipped history.
#   scripts/window-shots.sh [OUT-DIR] [gtest options, e.g. --gtest_filter=*Chance*]
# The PNGs go to OUT-DIR (default build/shots).
set -euo pipefail
KQXS_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$KQXS_ROOT/scripts/deps.sh"
kqxs_install_deps xvfb xauth openbox
kqxs_build "$KQXS_ROOT/build" kqxs_window_shots kqxs_db
out=${1:-"$KQXS_ROOT/build/shots"}
shift || true
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill "${wm:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$KQXS_ROOT/build/bin/KQXS.db" "$work/KQXS.db"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
wm=$!
sleep 1
DISPLAY=$display QT_QPA_PLATFORM=xcb KQXS_SHOT_DB="$work/KQXS.db" KQXS_SHOT_DIR="$out" \
  "$KQXS_ROOT/build/bin/kqxs_window_shots" "$@"
echo "Pictures in $out"
