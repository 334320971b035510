#!/usr/bin/env bash
# The main job: installs what is missing, builds KOVA and shows its demonstration programs.
# With an X display that answers, twinlist runs on it (arguments go to twinlist). Without one,
# a scripted tour of twinlist and rightclick runs on the headless display and leaves its
# pictures in build/tour/ (or KOVA_TOUR_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh

# An X server that answers (DISPLAY alone may name a server that is gone). Without one, the tour
# folder is checked before the build, so a folder that is refused is refused at once.
on_x=0
if [ -n "${DISPLAY:-}" ] && timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
    on_x=1
else
    tour_dir=${KOVA_TOUR_DIR:-build/tour}
    # Only an earlier tour's files are taken out; a folder holding others is refused.
    bash scripts/tour_dir.sh "$tour_dir"
    tour_dir=$(cd "$tour_dir" && pwd)
fi

# Only the libraries and the two programs: the test suite is the test command's to build.
KOVA_TARGETS="twinlist rightclick" bash scripts/build.sh release

demos=build/release/demos
for program in twinlist rightclick; do
    if [ ! -x "$demos/$program" ]; then
        echo "run.sh: $demos/$program was not built" >&2
        exit 1
    fi
done

if [ "$on_x" = 1 ]; then
    echo "Starting twinlist on X display $DISPLAY"
    exec env KOVA_DISPLAY=x11 "$demos/twinlist" "$@"
fi

echo "No X display answers (DISPLAY=${DISPLAY:-unset}): touring both programs headless."
status=0
for program in twinlist rightclick; do
    for script in demos/tour/"$program"_*.kvs; do
        name=$(basename "$script" .kvs)
        echo "  $program: $script"
        if ! (cd "$tour_dir" &&
            env KOVA_DISPLAY=headless KOVA_SCREEN=720x560 KOVA_SCRIPT="$root/$script" \
                "$root/$demos/$program" >"$name.log" 2>&1); then
            echo "  $name failed; see $tour_dir/$name.log" >&2
            status=1
        fi
    done
done
echo
echo "Tour pictures (PNG, one per step of the tour):"
ls -1 "$tour_dir"/*.png 2>/dev/null | sed 's/^/  /' || true
echo "They are in $tour_dir"
exit $status
