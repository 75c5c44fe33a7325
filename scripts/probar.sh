#!/usr/bin/env bash
# Installs what is missing, builds everything (tests and benchmarks included) and runs every test.
# --sanitizar: the same in an AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
"$raiz/scripts/dependencias.sh" --pruebas
opciones=(-DVELMORA_PRUEBAS=ON -DVELMORA_BENCH=ON)
build="${VELMORA_BUILD:-$raiz/build}"
if [ "${1:-}" = "--sanitizar" ]; then
  build="${VELMORA_BUILD:-$raiz/build-asan}"
  opciones=(-DVELMORA_PRUEBAS=ON -DVELMORA_SANITIZAR=ON -DVELMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi
VELMORA_BUILD="$build" "$raiz/scripts/construir.sh" "${opciones[@]}"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
