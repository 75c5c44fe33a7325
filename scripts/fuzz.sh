#!/usr/bin/env bash
# Builds every libFuzzer target with clang into build-fuzz/ and runs each for N seconds (default 60).
# Usage: scripts/fuzz.sh [segundos] [nombre-de-objetivo ...]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
segundos="${1:-60}"
shift || true
"$raiz/scripts/dependencias.sh" --fuzz
build="$raiz/build-fuzz"
rm -f "$build/fuzz/corpus.txt"
CC=clang CXX=clang++ VELMORA_BUILD="$build" "$raiz/scripts/construir.sh" \
  -DVELMORA_FUZZ=ON -DVELMORA_PRUEBAS=OFF -DVELMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
objetivos=("$@")
if [ "${#objetivos[@]}" -eq 0 ]; then
  for f in "$build"/fuzz/*; do
    [ -x "$f" ] && [ -f "$f" ] && objetivos+=("$(basename "$f")")
  done
fi
[ "${#objetivos[@]}" -gt 0 ] || { echo "No hay objetivos de fuzzing."; exit 0; }
for o in "${objetivos[@]}"; do
  trabajo="$build/corpus/$o"
  mkdir -p "$trabajo"
  semilla=$(awk -v o="$o" '$1 == o { print $2 }' "$build/fuzz/corpus.txt" 2>/dev/null || true)
  echo "== $o ($segundos s)"
  (cd "$build" && ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
     "$build/fuzz/$o" -max_total_time="$segundos" -rss_limit_mb=2048 -timeout=10 "$trabajo" $semilla)
done
