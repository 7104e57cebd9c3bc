#!/usr/bin/env bash
# Builds the engine and update tests with a sanitizer in a folder of their own
# and runs them:
#   scripts/sanitize.sh address   AddressSanitizer + UndefinedBehaviorSanitizer,
#                                 every update test and the engine's tests but
#                                 its five slowest differential ones
#   scripts/sanitize.sh thread    ThreadSanitizer, the engine's tests whose
#                                 code runs threads of its own (runs, backtests,
#                                 chance histories, the shared limit and queue).
#                                 The update's threads are Qt's (QThread,
#                                 QtConcurrent, GLib's event loop); Debian's Qt
#                                 is not built for ThreadSanitizer, which then
#                                 reports orderings made inside Qt and the C
#                                 library that it cannot see, so the update's
#                                 tests run under the address build only.
# Extra arguments go to the test programs (e.g. --gtest_filter=...).
set -euo pipefail
KQXS_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$KQXS_ROOT/scripts/deps.sh"
kind=${1:?"usage: scripts/sanitize.sh address|thread [gtest options]"}
shift
case "$kind" in
  address | thread) ;;
  *) echo "Unknown sanitizer: $kind (address or thread)" >&2; exit 2 ;;
esac
kqxs_install_deps
dir="$KQXS_ROOT/build-$kind"
KQXS_CMAKE_ARGS="-DKQXS_SANITIZE=$kind -DKQXS_BUILD_BENCH=OFF" \
  kqxs_build "$dir" kqxs_engine_tests $([ "$kind" = address ] && echo kqxs_update_tests)
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt's and fontconfig's own allocations that live as long as the process are
# not ours to report.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:strict_string_checks=0
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$KQXS_ROOT/scripts/tsan.supp"
# The two programs run side by side, one a core; each prints when it ends.
run() {
  local log="$dir/$1.log"
  if "$dir/bin/$@" >"$log" 2>&1; then
    tail -n 3 "$log"
  else
    cat "$log"
    echo "FAILED under the $kind sanitizer: $1" >&2
    return 1
  fi
}
status=0
if [ "$kind" = address ]; then
  # Every engine test but the five slowest differential ones, which walk the
  # same kernels over billions of sets and would take half the CI run here;
  # the lighter differential tests cover the same paths.
  run kqxs_engine_tests --gtest_brief=1 \
    --gtest_filter='-StatisticRun.SharedWorkOfSixLoEqualsTheFullWalk'\
':StatisticRun.DefaultRowsEqualTheFullWalkOnSampledSettings'\
':StatisticRun.CollectionUsesTheSelectionOfCollectionTime'\
':BlockWorker.FullBufferKeepsTheFirstFiftyThousandOfALargerBlock'\
':BlockWorker.SkippingLargeSetsKeepsTheSameSetsOnRealDraws' "$@" &
  engine=$!
  run kqxs_update_tests --gtest_brief=1 "$@" || status=1
else
  # The threaded tests, less the differential ones that walk many sets (they
  # run under the address build, and ten times slower here).
  run kqxs_engine_tests --gtest_brief=1 \
    --gtest_filter='StatisticRun.*:Backtest.*:ChanceRun.*:SharedLimit*:SubtreeQueue*'\
'-StatisticRun.DefaultRowsEqualTheFullWalkOnSampledSettings'\
':StatisticRun.SharedWorkOfSixLoEqualsTheFullWalk'\
':StatisticRun.CollectionUsesTheSelectionOfCollectionTime'\
':StatisticRun.SkippingSubtreesShowsTheSameRows'\
':StatisticRun.SkippingByTheLeastMeanGapShowsTheSameRows'\
':ChanceRun.OneLoAgreesWithASeparatePlainSimulation' "$@" &
  engine=$!
fi
wait "$engine" || status=1
exit $status
