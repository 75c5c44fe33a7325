#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts it from the build tree, which is laid out
# as an installed suite (build/velmora/).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
"$raiz/scripts/dependencias.sh"
"$raiz/scripts/construir.sh" -DVELMORA_PRUEBAS=OFF -DVELMORA_BENCH=OFF
dir="${VELMORA_BUILD:-$raiz/build}/velmora"

echo "Programas construidos en $dir:"
for p in launcher Brimo/brimo Hexalvina/hexalvina Garuna/garuna; do
  [ -x "$dir/$p" ] && echo "  $p"
done
# The suite starts with the launcher, which starts the editors; should it be missing from the
# build, the most complete editor stands in.
for p in launcher Hexalvina/hexalvina Brimo/brimo Garuna/garuna; do
  if [ -x "$dir/$p" ]; then
    echo "Iniciando $p"
    exec "$dir/$p"
  fi
done
echo "Todavía no hay ningún programa para iniciar: se construyeron solo las bibliotecas."
