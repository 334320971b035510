#!/usr/bin/env bash
# Prepares the folder the headless tour of scripts/run.sh writes into: makes it, or takes out the
# files an earlier tour left there. The tour's own files are the pictures its scripts snapshot
# and one NAME.log per script NAME.kvs; a folder holding anything else is refused untouched, so
# that KOVA_TOUR_DIR naming a folder in use never costs a file.
#   scripts/tour_dir.sh FOLDER [TOUR_SCRIPTS_FOLDER]   (default: demos/tour)
set -euo pipefail
folder=$1
tours=${2:-$(cd "$(dirname "$0")/.." && pwd)/demos/tour}

declare -A own=()
for script in "$tours"/*.kvs; do
    [ -e "$script" ] || continue
    own["$(basename "$script" .kvs).log"]=1
    # "snapshot FILE" steps, the name possibly quoted.
    while IFS= read -r name; do
        name=${name#\"}
        name=${name%\"}
        [ -n "$name" ] && own["$name"]=1
    done < <(sed -n 's/^[[:space:]]*snapshot[[:space:]]\{1,\}\(.*[^[:space:]]\)[[:space:]]*$/\1/p' \
        "$script")
done

if [ -e "$folder" ] || [ -L "$folder" ]; then
    if [ ! -d "$folder" ]; then
        echo "tour: $folder is not a folder; name a new or empty folder in KOVA_TOUR_DIR" >&2
        exit 1
    fi
    shopt -s dotglob nullglob
    for entry in "$folder"/*; do
        name=$(basename "$entry")
        if [ -z "${own[$name]:-}" ] || [ ! -f "$entry" ] || [ -L "$entry" ]; then
            echo "tour: $folder holds $name, which the tour did not write; name a new or empty" \
                "folder in KOVA_TOUR_DIR" >&2
            exit 1
        fi
    done
    for entry in "$folder"/*; do
        rm -f -- "$entry"
    done
fi
mkdir -p -- "$folder"
