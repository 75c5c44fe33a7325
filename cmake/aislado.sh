#!/bin/sh
# Runs one test process with its own home and temporary folders, so nothing reads or writes the
# real ones, and widgets on the offscreen platform.
base=$(mktemp -d "${TMPDIR:-/tmp}/velmora-prueba.XXXXXX") || exit 1
trap 'rm -rf "$base"' EXIT INT TERM
mkdir -p "$base/home" "$base/cache" "$base/datos" "$base/config" "$base/tmp" "$base/runtime"
chmod 700 "$base/runtime"
export HOME="$base/home"
export XDG_CACHE_HOME="$base/cache"
export XDG_DATA_HOME="$base/datos"
export XDG_CONFIG_HOME="$base/config"
export XDG_RUNTIME_DIR="$base/runtime"
export TMPDIR="$base/tmp"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
unset ZORV_SIMBOLOS ProgramData
"$@"
