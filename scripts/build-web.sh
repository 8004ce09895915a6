#!/usr/bin/env bash
# The browser build after the native one:
#   scripts/build-web.sh ASSETS BUILD_DIR SITE_DIR [JOBS]    the game's site
#   scripts/build-web.sh --bare BUILD_DIR OUT_DIR [JOBS]     a bare SDL page, the yardstick of
#                                                            the load-time figure
# The wasm libraries come from scripts/build-web-deps.sh (built once, then cached).
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

if [ "${1:-}" = "--bare" ]; then
  build=$2 out=$3 jobs=${4:-$(nproc)}
  prefix=$(bash scripts/build-web-deps.sh | tail -1)
  mkdir -p "$out"
  emcmake cmake -S tests/web/bare -B "$build-bare" -DCMAKE_BUILD_TYPE=Release \
    -DQB_WEB_DEPS="$prefix" -DQB_BARE_OUT="$(realpath "$out")" >/dev/null
  cmake --build "$build-bare" -j "$jobs"
  exit 0
fi

assets=$1 build=$2 site=$3 jobs=${4:-$(nproc)}
prefix=$(bash scripts/build-web-deps.sh | tail -1)
mkdir -p "$site"
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQB_WERROR=ON -DQB_TESTS=OFF \
  -DQB_WEB_DEPS="$prefix" -DQB_WEB_ASSETS="$(realpath "$assets")" \
  -DQB_WEB_OUT="$(realpath "$site")" >/dev/null
cmake --build "$build" -j "$jobs"
echo "web: the site is in $site"
