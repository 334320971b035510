#!/usr/bin/env bash
# A program started with a setting it cannot use, or without a display it can open, ends at
# once: status 2 and one line on standard error that names the variable.
#   bad_settings.sh PROGRAM
set -u
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# setting | text the one line holds
cases=(
    "KOVA_SCREEN=0x0|KOVA_SCREEN=0x0 is not a screen size: write WIDTHxHEIGHT from 1x1 to 16384x16384"
    "KOVA_SCREEN=99999x99999|KOVA_SCREEN=99999x99999 is not a screen size"
    "KOVA_SCREEN=-5x-5|KOVA_SCREEN=-5x-5 is not a screen size"
    "KOVA_SCREEN=abc|KOVA_SCREEN=abc is not a screen size"
    "KOVA_DPI=0|KOVA_DPI=0 is not a resolution: write dots per inch from 10 to 2400"
    "KOVA_DPI=-1|KOVA_DPI=-1 is not a resolution"
    "KOVA_DPI=99999999999999|KOVA_DPI=99999999999999 is not a resolution"
    "KOVA_DISPLAY=bogus|KOVA_DISPLAY=bogus names no display: use KOVA_DISPLAY=headless or KOVA_DISPLAY=x11"
    "KOVA_CLOCK=bogus|KOVA_CLOCK=bogus names no clock: use KOVA_CLOCK=virtual or KOVA_CLOCK=real"
    # No X display at all: the message says how to run without one.
    "KOVA_DISPLAY=x11|set KOVA_DISPLAY=headless"
)

failed=0
for entry in "${cases[@]}"; do
    setting=${entry%%|*}
    expected=${entry#*|}
    # The timeout only guards against a program that never ends.
    env -u DISPLAY -u KOVA_SCRIPT -u KOVA_TRACE -u KOVA_SCREEN -u KOVA_DPI -u KOVA_CLOCK \
        -u KOVA_FONTS KOVA_DISPLAY=headless "$setting" \
        timeout 120 "$program" >"$scratch/out" 2>"$scratch/err" </dev/null
    status=$?
    lines=$(wc -l <"$scratch/err")
    if [ "$status" -ne 2 ] || [ "$lines" -ne 1 ] || ! grep -qF -- "$expected" "$scratch/err"; then
        echo "FAIL $setting: status $status, $lines lines on standard error (wanted 2 and one" \
            "line holding \"$expected\"):" >&2
        head -n 5 "$scratch/err" | sed 's/^/    /' >&2
        failed=1
    fi
done
exit $failed
