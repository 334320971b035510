#!/usr/bin/env bash
# The main job: installs what is missing, builds KOVA and runs its demonstration program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
if [ -x build/release/demos/twinlist ]; then
    exec build/release/demos/twinlist "$@"
fi
echo "KOVA is built (build/release). The demonstration programs twinlist and rightclick"
echo "are not part of this version yet; they arrive with the user-interface layer."
