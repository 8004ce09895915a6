#!/usr/bin/env bash
# Fails when an include crosses a module edge the wrong way (docs/engine.md, "Module edges"):
# the engine knows nothing of the game, only its platform, render and audio code sees SDL, and
# each folder of game/ includes only the folders below it in the table.
set -euo pipefail
cd "$(dirname "$0")/.."

failed=0
# forbid FOLDER REGEX WHY: no source under FOLDER may include a path matching REGEX.
forbid() {
    local hits
    hits=$(git ls-files -- "$1" | grep -E '\.(h|cpp)$' |
        xargs -r grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($2)" || true)
    if [ -n "$hits" ]; then
        while IFS= read -r hit; do
            echo "$hit: $3"
        done <<<"$hits"
        failed=1
    fi
}

forbid engine 'game/|tests/|tools/' 'the engine knows nothing of the game'
for folder in actions bridge core input scene schedule storage ui; do
    forbid "engine/$folder" 'SDL' "engine/$folder stays clear of SDL (platform, render and audio only)"
done

# What each folder of game/ may include besides the engine and itself.
declare -A may=(
    [common]=''
    [kit]=''
    [screens]='common'
    [frame]='common screens'
    [levels]='common kit frame'
    [app]='common screens'
    [automation]='common kit screens frame levels app'
)
for folder in "${!may[@]}"; do
    allowed=" $folder ${may[$folder]} "
    others=()
    for other in "${!may[@]}"; do
        [[ $allowed == *" $other "* ]] || others+=("$other")
    done
    [ ${#others[@]} -eq 0 ] && continue
    pattern="game/($(IFS='|'; echo "${others[*]}"))/"
    # The program's entry points (native, browser, the browser's walkthrough player) stand
    # above every folder.
    hits=$(git ls-files -- "game/$folder" | grep -E '\.(h|cpp)$' |
        grep -vE '^game/app/(main|webmain|webplay)\.cpp$' |
        xargs -r grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$pattern" || true)
    if [ -n "$hits" ]; then
        while IFS= read -r hit; do
            echo "$hit: game/$folder may include only ${may[$folder]:-the engine}"
        done <<<"$hits"
        failed=1
    fi
done
unknown=$(git ls-files -- game | cut -d/ -f2 | sort -u | while read -r f; do
    [[ -n ${may[$f]+set} || $f == *.* ]] || echo "$f"
done)
if [ -n "$unknown" ]; then
    echo "game/$unknown: a folder without a row in the table of scripts/check-module-edges.sh"
    failed=1
fi
[ $failed -eq 0 ] && echo "module edges: fine"
exit $failed
