#!/usr/bin/env bash
# Fails, naming the files, when clang-format would change a tracked C++ file.
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    rewrite the files in place
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=$(clang-format --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "clang-format would change these files (scripts/check-format.sh --fix):" >&2
  echo "$bad" >&2
  exit 1
fi
echo "Formatting: ${#files[@]} files as clang-format leaves them"
