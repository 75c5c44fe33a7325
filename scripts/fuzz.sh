#!/usr/bin/env bash
# Builds every libFuzzer target with clang into build-fuzz/ and runs each for N seconds (default 60).
# Usage: scripts/fuzz.sh [segundos] [nombre-de-objetivo ...]   (VELMORA_TRABAJOS: build jobs, default 4)
# Several runs may go at once: the build is taken in turns (a lock in build-fuzz/), and each run
# reads its own list of seed folders from the source tree instead of one file the build rewrites.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
segundos="${1:-60}"
shift || true
"$raiz/scripts/dependencias.sh" --fuzz
build="$raiz/build-fuzz"
mkdir -p "$build"
objetivos=("$@")
(
  flock 9
  CC=clang CXX=clang++ cmake -S "$raiz" -B "$build" -G Ninja \
    -DVELMORA_FUZZ=ON -DVELMORA_PRUEBAS=OFF -DVELMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  # Only the targets asked for, when some are named.
  cmake --build "$build" --parallel "${VELMORA_TRABAJOS:-4}" ${objetivos[@]:+--target "${objetivos[@]}"}
) 9>"$build/.construyendo"
if [ "${#objetivos[@]}" -eq 0 ]; then
  for f in "$build"/fuzz/*; do
    [ -x "$f" ] && [ -f "$f" ] && objetivos+=("$(basename "$f")")
  done
fi
[ "${#objetivos[@]}" -gt 0 ] || { echo "No hay objetivos de fuzzing."; exit 0; }
# This run's seed folders: <programa>/<capa>/corpus/<objetivo>/, as cmake/velmora.cmake names them.
lista="$(mktemp "${TMPDIR:-/tmp}/fuzz-semillas.XXXXXX")"
trap 'rm -f "$lista"' EXIT
find "$raiz" -path "$raiz/build*" -prune -o -type d -path '*/corpus/fuzz_*' -print |
  while read -r d; do echo "$(basename "$d") $d"; done >"$lista"
for o in "${objetivos[@]}"; do
  trabajo="$build/corpus/$o"
  mkdir -p "$trabajo"
  semilla=$(awk -v o="$o" '$1 == o { print $2 }' "$lista")
  [ -n "$semilla" ] || echo "($o: sin semillas)"
  echo "== $o ($segundos s)"
  (cd "$build" && ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
     "$build/fuzz/$o" -max_total_time="$segundos" -rss_limit_mb=2048 -timeout=10 "$trabajo" $semilla)
done
