#!/bin/sh
# Configures and builds into build/ (or the folder given as $1, with any
# further arguments passed to CMake).
set -e
dir="${1:-build}"
[ $# -gt 0 ] && shift
cmake -S "$(dirname "$0")/.." -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$dir" -j2
