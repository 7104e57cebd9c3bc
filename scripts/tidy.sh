#!/usr/bin/env bash
# Runs clang-tidy (the short list of checks in .clang-tidy) over our own
# sources, with the compile commands of the build folder.
#   scripts/tidy.sh [PATH-REGEX]    e.g. scripts/tidy.sh 'engine/'
set -euo pipefail
KQXS_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$KQXS_ROOT/scripts/deps.sh"
kqxs_install_deps clang-tidy
KQXS_CMAKE_ARGS="-DCMAKE_EXPORT_COMPILE_COMMANDS=ON" kqxs_build "$KQXS_ROOT/build"
filter=${1:-'(core|engine|update|ui|app|tools)/'}
run-clang-tidy -quiet -p "$KQXS_ROOT/build" "$KQXS_ROOT/$filter.*\.cpp$" 2>/dev/null |
  grep -E 'warning:|error:' | sort -u || true
