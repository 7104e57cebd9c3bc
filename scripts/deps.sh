#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need,
# but only those that are missing; silent when everything is there.
set -euo pipefail

KQXS_PACKAGES=(
  cmake make g++ pkg-config
  qt6-base-dev libqt6sql6-sqlite qt6-qpa-plugins libgl-dev
  qt6-charts-dev libqt6opengl6-dev
  qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  sqlite3 libsqlite3-dev fonts-dejavu-core fonts-noto-core
  zlib1g-dev dpkg-dev desktop-file-utils
  libxlsxwriter-dev unzip clang-format
  # the CSV read back by a spreadsheet, in a Vietnamese locale made for it
  gnumeric locales
  # the manual pages, and the checks of the package and its metadata
  help2man appstream lintian
)

kqxs_install_deps() {
  local missing=()
  for p in "${KQXS_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# kqxs_forget_foreign_cache DIR: a build folder that was copied or moved with
# its checkout still names the old source and build folders in its CMake cache,
# which CMake refuses to use. Such a cache is dropped, so that DIR is configured
# afresh; the programs and their files in DIR/bin (KQXS.db among them) stay.
kqxs_forget_foreign_cache() {
  local dir=$1 cache=$1/CMakeCache.txt
  [ -f "$cache" ] || return 0
  local source build
  source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  build=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
  if [ "$(kqxs_real_dir "$source")" != "$(kqxs_real_dir "$KQXS_ROOT")" ] ||
    [ "$(kqxs_real_dir "$build")" != "$(kqxs_real_dir "$dir")" ]; then
    echo "$dir was configured for $source; configuring it afresh" >&2
    rm -rf "$cache" "$dir/CMakeFiles"
  fi
}

# The physical path of a folder, or nothing when it does not exist.
kqxs_real_dir() {
  [ -n "$1" ] && (cd "$1" 2>/dev/null && pwd -P)
}

# kqxs_build DIR [TARGET...]: configures DIR in Release and builds the targets
# (all of them when none is named); the compiler's output goes to DIR/build.log
# and its warnings are shown. With CI=true warnings are errors. Extra CMake
# options can be given in KQXS_CMAKE_ARGS (an array-free string of -D options).
kqxs_build() {
  local dir=$1
  shift
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  local werror=OFF
  [ "${CI:-}" = "true" ] && werror=ON
  kqxs_forget_foreign_cache "$dir"
  # shellcheck disable=SC2086
  cmake -S "$KQXS_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKQXS_WERROR=$werror \
    ${KQXS_CMAKE_ARGS:-} >/dev/null
  cmake --build "$dir" -j"$(nproc)" "${targets[@]}" >"$dir/build.log" 2>&1 || {
    cat "$dir/build.log"
    echo "Build failed" >&2
    return 1
  }
  kqxs_show_warnings "$dir/build.log"
}

# Prints the compiler's warnings of a build log, each with its context lines.
kqxs_show_warnings() {
  local count
  count=$(grep -c 'warning:' "$1" || true)
  [ "$count" -eq 0 ] && return 0
  echo "Compiler warnings ($count):" >&2
  grep -A3 'warning:' "$1" >&2
}
