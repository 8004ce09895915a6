#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_image, SDL2_mixer, FreeType,
# SDL2_ttf, pugixml) for wasm from Debian's source packages, once: the result is cached by the
# package versions and this script's own hash, so later builds (and CI on the same machine) only
# link. Emscripten's ports are never used: they download their sources at build time.
#
#   scripts/build-web-deps.sh          prints the prefix (include/, lib/) on its last line
#
# QB_WEB_DEPS_CACHE overrides the cache folder (default ~/.cache/quibbleton/web-deps).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

sources=(libsdl2 libsdl2-image libsdl2-mixer freetype libsdl2-ttf pugixml)
versions=""
for s in "${sources[@]}"; do
  v=$(apt-cache showsrc "$s" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
  if [ -z "$v" ]; then
    echo "build-web-deps: no source package $s (run scripts/install-deps.sh --web)" >&2
    exit 1
  fi
  versions+="$s=$v "
done
key=$( (echo "$versions"; emcc --version | head -1; cat "$0") | sha256sum | cut -c1-16)
cache=${QB_WEB_DEPS_CACHE:-$HOME/.cache/quibbleton/web-deps}
prefix="$cache/$key"
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix"
log="$work/build.log"
echo "build-web-deps: building ${versions}into $prefix (log: $log)" >&2
(cd "$work/src" && apt-get source -qq "${sources[@]}" >>"$log" 2>&1) || {
  echo "build-web-deps: apt-get source failed, see $log" >&2
  exit 1
}

jobs=$(nproc)
common=(-DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix")

# build NAME SOURCE-GLOB CMAKE-ARGS...: configure, build and install one library.
build() {
  local name=$1 dir
  dir=$(ls -d "$work"/src/$2 | head -1)
  shift 2
  echo "build-web-deps: $name" >&2
  {
    emcmake cmake -S "$dir" -B "$work/build-$name" "${common[@]}" "$@" &&
      cmake --build "$work/build-$name" -j "$jobs" &&
      cmake --install "$work/build-$name"
  } >"$work/$name.log" 2>&1 || {
    echo "build-web-deps: $name failed, see $work/$name.log" >&2
    tail -20 "$work/$name.log" >&2
    return 1
  }
}

# SDL's configure runs long; the two that need nothing of it go beside it.
build sdl2 'libsdl2-2*/' -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF &
sdl=$!
build freetype 'freetype-2*/' -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON &
ft=$!
build pugixml 'pugixml-1*/' -DPUGIXML_BUILD_TESTS=OFF &
pugi=$!
failed=0
wait $sdl || failed=1
wait $ft || failed=1
wait $pugi || failed=1
[ $failed -eq 0 ] || exit 1

sdl_dir=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")
build sdl2_image 'libsdl2-image-2*/' "${sdl_dir[@]}" -DSDL2IMAGE_VENDORED=ON \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF &
img=$!
build sdl2_mixer 'libsdl2-mixer-2*/' "${sdl_dir[@]}" -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON &
mix=$!
build sdl2_ttf 'libsdl2-ttf-2*/' "${sdl_dir[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" \
  -DFREETYPE_INCLUDE_DIR_ft2build="$prefix/include/freetype2" \
  -DFREETYPE_INCLUDE_DIR_freetype2="$prefix/include/freetype2" &
ttf=$!
wait $img || failed=1
wait $mix || failed=1
wait $ttf || failed=1
[ $failed -eq 0 ] || exit 1

touch "$prefix/.done"
rm -rf "$work"
echo "$prefix"
