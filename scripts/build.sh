#!/usr/bin/env bash
# Configures and builds earndecomp (program, tools and tests) in build/ (or $BUILD_DIR), with
# $JOBS parallel jobs (default: the core count).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
