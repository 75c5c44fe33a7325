#!/usr/bin/env bash
# Configures and builds the suite into build/ (or $VELMORA_BUILD). Extra arguments go to cmake.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_BUILD:-$raiz/build}"
cmake -S "$raiz" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
