#!/usr/bin/env bash
# Installs the Debian 12 packages Quibbleton builds and tests with; only what is missing.
# With --web also what the browser build needs: Emscripten, Chromium for its test, and a deb-src
# entry so that the wasm libraries can be built from Debian's own sources.
set -euo pipefail

web=0
for arg in "$@"; do
  case "$arg" in
    --web) web=1 ;;
    *) echo "install-deps: unknown option $arg (only --web)" >&2; exit 2 ;;
  esac
done

packages=(
  build-essential cmake pkg-config clang clang-format libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  nlohmann-json3-dev libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-dev libcairo2-dev libstb-dev libmp3lame-dev libvorbis-dev
  fonts-dejavu-core xvfb xauth valgrind
)
if [ $web -eq 1 ]; then
  packages+=(emscripten binaryen chromium python3-websocket python3-fonttools dpkg-dev)
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

updated=0
if [ $web -eq 1 ] && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ &&
  ! grep -qs '^deb-src' /etc/apt/sources.list; then
  # The same archive as the binary packages, so that `apt-get source` gets the versions that
  # are installed natively.
  echo "install-deps: adding a deb-src entry for Debian's sources"
  src=/etc/apt/sources.list.d/quibbleton-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -n '/^Types:/,/^$/{s/^Types:.*/Types: deb-src/;p}' /etc/apt/sources.list.d/debian.sources |
      sed '/^$/q' | "${sudo_cmd[@]}" tee "$src" >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | head -1 | sed 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/quibbleton-src.list >/dev/null
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  updated=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if [ $updated -eq 0 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
fi
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
