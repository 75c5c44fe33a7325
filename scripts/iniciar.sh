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
# Without a desktop Qt aborts on its first window: say so instead.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Se construyó todo, pero no hay una sesión gráfica (DISPLAY o WAYLAND_DISPLAY) donde abrir una ventana."
  exit 1
fi
# A document named on the command line opens in its editor; otherwise the suite starts with the
# launcher, which starts the editors (the most complete editor stands in should it be missing).
orden=(launcher Hexalvina/hexalvina Brimo/brimo Garuna/garuna)
case "${1:-}" in
  *.hxv|*.HXV) orden=(Hexalvina/hexalvina) ;;
  *.brm|*.BRM|*.brp|*.BRP) orden=(Brimo/brimo) ;;
  *.grz|*.GRZ) orden=(Garuna/garuna) ;;
esac
for p in "${orden[@]}"; do
  if [ -x "$dir/$p" ]; then
    echo "Iniciando $p"
    exec "$dir/$p" "$@"
  fi
done
echo "Todavía no hay ningún programa para iniciar: se construyeron solo las bibliotecas."
