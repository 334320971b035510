#!/usr/bin/env bash
# scripts/tour_dir.sh against scratch folders: a new, empty or earlier tour's folder is made
# ready (the old pictures and logs gone); one holding anything else is refused with one line and
# left exactly as it was.
set -u
here=$(cd "$(dirname "$0")" && pwd)
prepare=$here/../../scripts/tour_dir.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A tour of one script: it writes a.png, b.png and demo_tour.log.
mkdir "$scratch/tours"
cat >"$scratch/tours/demo_tour.kvs" <<'KVS'
# snapshot not-a-picture.png is only a comment
check window "Main"
snapshot a.png
    snapshot b.png
KVS

failed=0
fail() {
    echo "FAIL $*" >&2
    failed=1
}

# name | files already in the folder ("-" for no folder at all) | accepted?
cases=(
    "new folder|-|yes"
    "empty folder||yes"
    "earlier tour|a.png b.png demo_tour.log|yes"
    "part of an earlier tour|b.png|yes"
    "foreign file|a.png notes.txt|no"
    "foreign hidden file|.keep|no"
    "log of no tour script|other.log|no"
    "a comment's picture|not-a-picture.png|no"
    "foreign folder|a.png photos/|no"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name files accepted <<<"$entry"
    folder="$scratch/case/tour"
    rm -rf "$scratch/case"
    mkdir -p "$scratch/case"
    if [ "$files" != "-" ]; then
        mkdir "$folder"
        for f in $files; do
            case $f in
            */) mkdir "$folder/$f" && echo keep >"$folder/$f/inside" ;;
            *) echo "$f" >"$folder/$f" ;;
            esac
        done
    fi
    before=$(cd "$scratch/case" && find . | sort)
    bash "$prepare" "$folder" "$scratch/tours" >"$scratch/out" 2>"$scratch/err"
    status=$?
    if [ "$accepted" = yes ]; then
        [ "$status" -eq 0 ] || fail "$name: refused (status $status): $(cat "$scratch/err")"
        [ -d "$folder" ] || fail "$name: no folder afterwards"
        [ -z "$(ls -A "$folder" 2>/dev/null)" ] || fail "$name: left $(ls -A "$folder")"
    else
        [ "$status" -ne 0 ] || fail "$name: accepted"
        [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "$name: not one line: $(cat "$scratch/err")"
        after=$(cd "$scratch/case" && find . | sort)
        [ "$before" = "$after" ] || fail "$name: the folder changed"
    fi
done

# A path naming a file is no folder to write into.
echo precious >"$scratch/file"
if bash "$prepare" "$scratch/file" "$scratch/tours" 2>/dev/null; then
    fail "a file: accepted"
fi
[ "$(cat "$scratch/file")" = precious ] || fail "a file: changed"

exit $failed
